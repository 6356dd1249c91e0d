// An ordered list of named regular-expression rules, held as ten parallel
// text columns, with the matching, row operations and hive storage of lists.
#pragma once

#include "core/platform/Errors.h"

#include <array>
#include <cstddef>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class THive;

enum TRuleColumn : std::size_t {
    kColumnRE = 0,   // the expression with its modifier group
    kColumnNAF = 1,  // name in French
    kColumnNAE = 2,  // name in English
    kColumnCOF = 3,  // description in French
    kColumnCOE = 4,  // description in English
    kColumnAT = 5,   // rule type letter
    kColumnAU = 6,   // author
    kColumnWB = 7,   // author's web site
    kColumnML = 8,   // author's e-mail address
    kColumnEN = 9,   // "1" enabled, anything else disabled
    kColumnCount = 10,
};

// The registry code of each column, in column order.
extern const std::array<const char *, kColumnCount> kRuleColumnCodes;

using TRuleRow = std::array<std::string, kColumnCount>;

// An enabled rule whose expression does not compile, or whose match ran out
// of the thread's match stack (which a larger stack cures); names the rule
// and carries the engine's message.
class ERuleError : public ESkiffmarkError {
public:
    ERuleError(std::string ruleName, std::string engineMessage, bool stackExhausted);
    const std::string &RuleName() const { return m_ruleName; }
    const std::string &EngineMessage() const { return m_engineMessage; }
    bool StackExhausted() const { return m_stackExhausted; }

private:
    std::string m_ruleName;
    std::string m_engineMessage;
    bool m_stackExhausted;
};

// A rule whose match gave up on the engine's backtracking, depth or heap
// limit: on that text it counted as not matching.
struct TRuleGaveUp {
    std::string ruleName;
    std::string engineMessage;
};

// Rows change on the GUI thread (and in the rule upgrade) while walkers read;
// every operation takes the list's lock, shared for reading.
class TManagedRegEx {
public:
    static constexpr int kMaxStoredRows = 999;

    TManagedRegEx() = default;
    TManagedRegEx(const TManagedRegEx &) = delete;
    TManagedRegEx &operator=(const TManagedRegEx &) = delete;

    // Rows of column RE.
    int Count() const;
    int ColumnCount(TRuleColumn column) const;
    std::string Cell(int row, TRuleColumn column) const;
    TRuleRow Row(int row) const;
    std::vector<std::string> Column(TRuleColumn column) const;
    void SetColumn(TRuleColumn column, std::vector<std::string> cells);
    void Clear();
    void AppendRow(const TRuleRow &row);

    // True when an enabled rule finds a match anywhere in text. A rule that
    // gives up on the engine's limits counts as not matching and is added to
    // gaveUp when given. Raises ERuleError for an enabled rule that cannot be
    // compiled or that runs out of match stack.
    bool Matches(std::string_view text, std::vector<TRuleGaveUp> *gaveUp = nullptr) const;
    // The same decision, telling which rule made it: the first enabled row
    // that matches, or -1.
    int MatchingRow(std::string_view text, std::vector<TRuleGaveUp> *gaveUp = nullptr) const;
    // Pads EN with "1" up to the length of RE and re-enables system rules.
    void Normalize();

    int AppendNewRule(int language, bool createDisabled);
    int AppendCopyOfRule(int row, bool duplicateDisabled);
    void RemoveRule(int row);
    void SwapRules(int row1, int row2);
    void ToggleRule(int row);
    void StoreRule(int row, const TRuleRow &cells);

    void SaveRuleList(THive &hive, const std::string &key) const;
    void LoadRuleList(THive &hive, const std::string &key);

    // The rule's name in language, or in the other language when empty.
    std::string RuleName(int row, int language) const;

private:
    std::string CellLocked(int row, TRuleColumn column) const;

    mutable std::shared_mutex m_lock;
    std::array<std::vector<std::string>, kColumnCount> m_columns;
};

bool Matches(std::string_view text, const TManagedRegEx &list, std::vector<TRuleGaveUp> *gaveUp = nullptr);

// Column storage: the path is key + "\" + code (key alone for an empty code),
// values named code + row number with at least three digits.
void SaveColumn(THive &hive, const std::vector<std::string> &strings, const std::string &key, const std::string &code);
void LoadColumn(THive &hive, std::vector<std::string> &strings, const std::string &key, const std::string &code);

}  // namespace skiffmark
