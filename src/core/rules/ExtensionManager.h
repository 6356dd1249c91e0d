// The file-type catalogue: 22 categories of file extensions, kept in the hive,
// that classify a found link by the extension of its document.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace skiffmark {

class THive;

inline constexpr int kCategoryNotFound = -999;
inline constexpr int kRejectedKind = -1;

class TExtensionList {
public:
    TExtensionList(std::string key, std::string name, int code, int label);

    const std::string &Key() const { return m_key; }
    const std::string &Name() const { return m_name; }
    int Code() const { return m_code; }
    int Label() const { return m_label; }
    const std::vector<std::string> &Entries() const { return m_entries; }

    // The built-in add rule: lower-cased, and dropped when an entry already
    // held equals it or begins with it (the state digit aside).
    void AddBuiltIn(std::string_view entry);
    // Holds the active entry "1/" + extension (exact comparison).
    bool HoldsActive(std::string_view extension) const;

    // From the hive when its key exists (values taken as stored), else the
    // built-in entries, which are then written.
    void Load(THive &hive, const std::vector<std::string> &builtIns);
    void Save(THive &hive) const;

private:
    void Append(std::string entry);

    std::string m_key;
    std::string m_name;
    int m_code;
    int m_label;
    std::vector<std::string> m_entries;
    std::unordered_set<std::string> m_entrySet;
};

struct TTypeChoice {
    std::string label;
    std::string name;
};

class TExtensionManager {
public:
    static constexpr const char *kDefaultKey = "\\Software\\Orvendel\\Common Settings\\ExtensionManager";

    // Registers the 22 categories in order; each loads itself from the hive.
    TExtensionManager(THive &hive, std::string key = kDefaultKey);

    int CategoryCount() const { return static_cast<int>(m_categories.size()); }
    const TExtensionList &Category(int index) const { return m_categories[static_cast<std::size_t>(index)]; }
    std::string CategoryName(int index) const;
    // The label in the interface language; "-" for an index that is no category.
    std::string CategoryLabel(int index) const;
    // The category's code when it holds the extension actively, else -999.
    int CategoryCodeOf(int index, std::string_view extension) const;
    // The first category holding the extension, -1 for none.
    int CategoryIndexOf(std::string_view extension) const;
    // A kind code, the fallback, or -1 when the link is refused.
    int ClassifyExtension(std::string_view extension, std::string_view acceptedTypes, bool secured, int fallback) const;
    // "dir", "unknown", then every category, as the accepted-types lists show them.
    std::vector<TTypeChoice> TypeChoices() const;

    const std::string &Key() const { return m_key; }

private:
    std::string m_key;
    std::vector<TExtensionList> m_categories;
};

// The built-in entries of each category by name, in registration order.
const std::vector<std::string> &BuiltInExtensionEntries(std::string_view categoryName);

// The one catalogue of the process, created by the option store's start-up.
const TExtensionManager *ExtensionManager();
void SetExtensionManager(std::unique_ptr<TExtensionManager> manager);

inline constexpr const char *kExtensionManagerTitle = "Extension Manager";
inline constexpr const char *kExtensionManagerVersion = "1.00";

}  // namespace skiffmark
