/*
 * Builds the file-type catalogue from an embedded text table and the hive, and classifies
 * extensions against it. The table is parsed once into entries per category name. Each
 * TExtensionList then loads its entries from its own hive key, or seeds and writes the built-ins
 * when that key is absent, and keeps a set beside its ordered list for exact lookups.
 * TExtensionManager registers the lists in kCategories order, which is both their index and the
 * order ClassifyExtension tries them in. One process-wide manager is published through an atomic
 * pointer.
 */
#include "core/rules/ExtensionManager.h"

#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <map>

extern const char kExtensionData[];
extern const std::size_t kExtensionDataSize;

namespace skiffmark {

namespace {

// Each row holds the hive subkey appended to the manager's key, the category name used by the
// built-in table and by accepted-types lists, the message id of its label, and the kind code
// ClassifyExtension returns.
struct TCategoryInfo {
    const char *subkey;
    const char *name;
    int label;
    int code;
};

constexpr TCategoryInfo kCategories[] = {
    {"\\Web", "web", 2260, 73},         {"\\Font", "font", 2245, 43},
    {"\\Bitmap", "bitmap", 2237, 35},   {"\\Audio", "audio", 2238, 39},
    {"\\Video", "video", 2239, 41},     {"\\Vector", "vector", 2256, 69},
    {"\\CAD", "cad", 2253, 63},         {"\\DB", "db", 2257, 71},
    {"\\Compressed", "comp", 2250, 55}, {"\\Encoded", "enc", 2252, 57},
    {"\\Executable", "exe", 2249, 53},  {"\\Disk", "disk", 2251, 61},
    {"\\System", "system", 2247, 49},   {"\\Settings", "settings", 2248, 51},
    {"\\Plugin", "plugin", 2246, 47},   {"\\Backup", "backup", 2254, 65},
    {"\\Game", "game", 2255, 67},       {"\\Document", "doc", 2258, 37},
    {"\\Datas", "data", 2259, 45},      {"\\Dev", "dev", 2262, 59},
    {"\\Emul", "emul", 2261, 75},       {"\\Bin", "bin", 2263, 77},
};

using TBuiltInData = std::map<std::string, std::vector<std::string>, std::less<>>;

// Data file: "[name]" opens a category; every other line that is neither
// empty nor a comment is one entry, taken verbatim (trailing blanks included).
TBuiltInData ParseBuiltInData(std::string_view data)
{
    TBuiltInData result;
    // Points into the map, whose nodes do not move as categories are added. Lines before the first
    // "[name]" are dropped while it is null, and a name seen twice keeps appending to the same
    // entries.
    std::vector<std::string> *current = nullptr;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        std::string_view line = data.substr(start, end - start);
        start = end + 1;
        // Accepts CRLF line ends as well as LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &result[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        if (current)
            current->emplace_back(line);
    }
    return result;
}

const TBuiltInData &BuiltInData()
{
    // Parsed once, on first use; C++ makes the initialisation of a static local thread-safe.
    static const TBuiltInData data = ParseBuiltInData(std::string_view(kExtensionData, kExtensionDataSize));
    return data;
}

std::string ValueName(std::size_t position)
{
    // The hive value name of a 1-based entry position, zero-padded by ZeroPadded to width four.
    return ZeroPadded(static_cast<long long>(position), 4);
}

// Readers load this raw pointer, while g_ownedManager keeps the object alive.
std::atomic<const TExtensionManager *> g_manager{nullptr};
std::unique_ptr<TExtensionManager> g_ownedManager;

}  // namespace

const std::vector<std::string> &BuiltInExtensionEntries(std::string_view categoryName)
{
    // Unknown names get this empty vector, so the returned reference stays valid.
    static const std::vector<std::string> none;
    const auto found = BuiltInData().find(categoryName);
    return found == BuiltInData().end() ? none : found->second;
}

TExtensionList::TExtensionList(std::string key, std::string name, int code, int label)
    : m_key(std::move(key)), m_name(std::move(name)), m_code(code), m_label(label)
{
}

void TExtensionList::Append(std::string entry)
{
    // The set backs HoldsActive. The vector keeps order and any duplicates, and Save writes it
    // back as it is.
    m_entrySet.insert(entry);
    m_entries.push_back(std::move(entry));
}

void TExtensionList::AddBuiltIn(std::string_view entry)
{
    const std::string lowered = ToLowerAscii(entry);
    // Drops the first character (the state digit) from the new entry and from each held one before
    // comparing. With "1/html" held, "0/htm" gives "/htm"; "/html" begins with it, so the new
    // entry is dropped. An empty entry is dropped as soon as anything is held.
    const std::string_view tail = std::string_view(lowered).substr(lowered.empty() ? 0 : 1);
    for (const auto &held : m_entries) {
        if (std::string_view(held).substr(held.empty() ? 0 : 1).starts_with(tail))
            return;
    }
    Append(lowered);
}

bool TExtensionList::HoldsActive(std::string_view extension) const
{
    // Exact, case-sensitive lookup. Built-ins are stored lower-cased, so an extension passed in
    // another case does not match them.
    std::string entry = "1/";
    entry.append(extension);
    return m_entrySet.count(entry) > 0;
}

void TExtensionList::Load(THive &hive, const std::vector<std::string> &builtIns)
{
    // Cleared first so that loading again does not add the entries twice.
    m_entries.clear();
    m_entrySet.clear();
    if (!hive.KeyExists(m_key)) {
        for (const auto &entry : builtIns)
            AddBuiltIn(entry);
        Save(hive);
        return;
    }
    // Reads positions 1, 2, and so on until the first missing value, with no upper bound. A value
    // that exists but cannot be read is kept as an empty entry, so later positions keep their
    // numbers.
    for (std::size_t position = 1;; ++position) {
        const auto read = hive.ReadString(m_key, ValueName(position));
        if (read.status == THiveReadStatus::Missing)
            break;
        Append(read.Ok() ? read.value : std::string());
    }
}

void TExtensionList::Save(THive &hive) const
{
    THive::TTransaction transaction(hive);
    // Deleting the key first drops values left over from a longer earlier list.
    hive.DeleteKey(m_key);
    if (!hive.OpenKey(m_key, true))
        return;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        hive.WriteString(m_key, ValueName(i + 1), m_entries[i]);
    transaction.Commit();
}

TExtensionManager::TExtensionManager(THive &hive, std::string key) : m_key(std::move(key))
{
    // One transaction spans every category's load, including the writes made by categories that
    // seed their built-ins.
    THive::TTransaction transaction(hive);
    m_categories.reserve(std::size(kCategories));
    for (const auto &info : kCategories) {
        m_categories.emplace_back(m_key + info.subkey, info.name, info.code, info.label);
        m_categories.back().Load(hive, BuiltInExtensionEntries(info.name));
    }
    transaction.Commit();
}

std::string TExtensionManager::CategoryName(int index) const
{
    if (index < 0 || index >= CategoryCount())
        return {};
    return Category(index).Name();
}

std::string TExtensionManager::CategoryLabel(int index) const
{
    if (index < 0 || index >= CategoryCount())
        return "-";
    return MessageText(Category(index).Label());
}

int TExtensionManager::CategoryCodeOf(int index, std::string_view extension) const
{
    if (index < 0 || index >= CategoryCount())
        return kCategoryNotFound;
    return Category(index).HoldsActive(extension) ? Category(index).Code() : kCategoryNotFound;
}

int TExtensionManager::CategoryIndexOf(std::string_view extension) const
{
    for (int index = 0; index < CategoryCount(); ++index) {
        if (CategoryCodeOf(index, extension) != kCategoryNotFound)
            return index;
    }
    return -1;
}

int TExtensionManager::ClassifyExtension(std::string_view extension, std::string_view acceptedTypes, bool secured,
                                         int fallback) const
{
    // Only the exact text "all" accepts every type. Otherwise acceptedTypes is a '|'-separated
    // list of names such as "dir", "unknown" and category names.
    const bool acceptsAll = acceptedTypes == "all";
    const std::vector<std::string> names = Split(acceptedTypes, '|', false);
    const auto accepts = [&](std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    if (extension.empty())
        return (acceptsAll || accepts("dir")) ? fallback : kRejectedKind;

    int verdict = kCategoryNotFound;
    for (const auto &category : m_categories) {
        // Stops at the first accepted category that holds the extension. A category that holds it
        // but is not accepted only leaves kRejectedKind, and a later accepted category still
        // overrides that. For an extension held by web (not accepted) and doc (accepted), the
        // result is doc's code.
        if (verdict != kCategoryNotFound && verdict != kRejectedKind)
            break;
        if (!category.HoldsActive(extension))
            continue;
        verdict = (acceptsAll || accepts(category.Name())) ? category.Code() : kRejectedKind;
    }
    if (verdict == kRejectedKind)
        return kRejectedKind;
    // Secured adds one to a category code; the fallback is never changed.
    if (verdict != kCategoryNotFound)
        return secured ? verdict + 1 : verdict;
    return (acceptsAll || accepts("unknown")) ? fallback : kRejectedKind;
}

std::vector<TTypeChoice> TExtensionManager::TypeChoices() const
{
    std::vector<TTypeChoice> choices = {{MessageText(Msg::UntypedOrDirectory), "dir"},
                                        {MessageText(Msg::UnknownType), "unknown"}};
    for (int index = 0; index < CategoryCount(); ++index)
        choices.push_back({CategoryLabel(index), CategoryName(index)});
    return choices;
}

const TExtensionManager *ExtensionManager()
{
    return g_manager.load();
}

void SetExtensionManager(std::unique_ptr<TExtensionManager> manager)
{
    // Replaced only by a start-up load, while no walker runs.
    g_manager.store(manager.get());
    // The previous manager is destroyed by this assignment, only after the pointer has been
    // switched to the new one.
    g_ownedManager = std::move(manager);
}

}  // namespace skiffmark
