/*
 * Keeps a rule list as ten parallel column vectors behind one reader-writer lock, so walker
 * threads can match text while the GUI edits rows. Each public method takes the lock itself.
 * CellLocked is the unlocked helper they share; it reads a missing cell as empty, which lets
 * columns differ in length. Matching walks the enabled rows in order, compiles each expression on
 * every call, and turns compile failures and stack exhaustion into ERuleError. Each column is
 * stored in the hive under its own subkey with numbered values, and loading ends with Normalize.
 */
#include "core/rules/ManagedRegEx.h"

#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/regex/Regex.h"
#include "core/text/StringUtil.h"

#include <mutex>

namespace skiffmark {

// Index order must follow TRuleColumn, because each code names its column's hive subkey and
// prefixes its value names.
const std::array<const char *, kColumnCount> kRuleColumnCodes = {"RE", "NAF", "NAE", "COF", "COE",
                                                                 "AT", "AU",  "WB",  "ML",  "EN"};

ERuleError::ERuleError(std::string ruleName, std::string engineMessage, bool stackExhausted)
    : ESkiffmarkError("rule \"" + ruleName + "\": " + engineMessage), m_ruleName(std::move(ruleName)),
      m_engineMessage(std::move(engineMessage)), m_stackExhausted(stackExhausted)
{
}

int TManagedRegEx::Count() const
{
    std::shared_lock guard(m_lock);
    return static_cast<int>(m_columns[kColumnRE].size());
}

int TManagedRegEx::ColumnCount(TRuleColumn column) const
{
    std::shared_lock guard(m_lock);
    return static_cast<int>(m_columns[column].size());
}

std::string TManagedRegEx::CellLocked(int row, TRuleColumn column) const
{
    const auto &cells = m_columns[column];
    // Out of range, including a column shorter than RE, reads as empty text. The caller must
    // already hold m_lock.
    if (row < 0 || row >= static_cast<int>(cells.size()))
        return {};
    return cells[static_cast<std::size_t>(row)];
}

std::string TManagedRegEx::Cell(int row, TRuleColumn column) const
{
    std::shared_lock guard(m_lock);
    return CellLocked(row, column);
}

TRuleRow TManagedRegEx::Row(int row) const
{
    // One shared lock covers all ten cells, so a concurrent edit cannot tear the row.
    std::shared_lock guard(m_lock);
    TRuleRow cells;
    for (std::size_t column = 0; column < kColumnCount; ++column)
        cells[column] = CellLocked(row, static_cast<TRuleColumn>(column));
    return cells;
}

std::vector<std::string> TManagedRegEx::Column(TRuleColumn column) const
{
    std::shared_lock guard(m_lock);
    // Returns a copy, which the caller keeps after the lock is released.
    return m_columns[column];
}

void TManagedRegEx::SetColumn(TRuleColumn column, std::vector<std::string> cells)
{
    std::unique_lock guard(m_lock);
    m_columns[column] = std::move(cells);
}

void TManagedRegEx::Clear()
{
    std::unique_lock guard(m_lock);
    for (auto &column : m_columns)
        column.clear();
}

void TManagedRegEx::AppendRow(const TRuleRow &row)
{
    std::unique_lock guard(m_lock);
    for (std::size_t column = 0; column < kColumnCount; ++column)
        m_columns[column].push_back(row[column]);
}

std::string TManagedRegEx::RuleName(int row, int language) const
{
    std::shared_lock guard(m_lock);
    const std::string french = CellLocked(row, kColumnNAF);
    const std::string english = CellLocked(row, kColumnNAE);
    if (language == kLanguageFrench)
        return french.empty() ? english : french;
    return english.empty() ? french : english;
}

bool TManagedRegEx::Matches(std::string_view text, std::vector<TRuleGaveUp> *gaveUp) const
{
    return MatchingRow(text, gaveUp) >= 0;
}

int TManagedRegEx::MatchingRow(std::string_view text, std::vector<TRuleGaveUp> *gaveUp) const
{
    std::shared_lock guard(m_lock);
    const auto &expressions = m_columns[kColumnRE];
    const auto &enabled = m_columns[kColumnEN];
    for (std::size_t row = 0; row < expressions.size(); ++row) {
        // A row with no EN cell, or any value but "1", is disabled and never compiled, so a broken
        // disabled rule raises nothing.
        if (row >= enabled.size() || enabled[row] != "1")
            continue;
        std::string error;
        // Compiled anew on every call; nothing is cached between texts.
        const auto regex = TRegex::TryCompile(expressions[row], &error);
        // Prefers the English name whatever the interface language, unlike RuleName.
        auto name = [&] {
            const std::string english = CellLocked(static_cast<int>(row), kColumnNAE);
            return english.empty() ? CellLocked(static_cast<int>(row), kColumnNAF) : english;
        };
        // Thrown under the shared lock, which the guard releases while unwinding.
        if (!regex)
            throw ERuleError(name(), error, false);
        try {
            if (regex->Matches(text))
                return static_cast<int>(row);
        } catch (const ERegexLimit &limit) {
            // Only stack exhaustion escapes. Every other limit is recorded when gaveUp is given,
            // and the loop goes on to the next row.
            if (limit.StackExhausted())
                throw ERuleError(name(), limit.what(), true);
            // A larger stack would not help: the rule just does not match here.
            if (gaveUp)
                gaveUp->push_back({name(), limit.what()});
        }
    }
    return -1;
}

bool Matches(std::string_view text, const TManagedRegEx &list, std::vector<TRuleGaveUp> *gaveUp)
{
    return list.Matches(text, gaveUp);
}

void TManagedRegEx::Normalize()
{
    std::unique_lock guard(m_lock);
    auto &enabled = m_columns[kColumnEN];
    while (enabled.size() < m_columns[kColumnRE].size())
        enabled.emplace_back("1");
    // Rules of type "S" are forced on here, and ToggleRule refuses to switch them off, so they
    // stay enabled.
    const auto &types = m_columns[kColumnAT];
    for (std::size_t row = 0; row < types.size() && row < enabled.size(); ++row) {
        if (types[row] == "S")
            enabled[row] = "1";
    }
}

int TManagedRegEx::AppendNewRule(int language, bool createDisabled)
{
    TRuleRow row;
    row[kColumnRE] = "(?i)";
    row[kColumnAT] = "U";
    row[kColumnEN] = createDisabled ? "0" : "1";
    if (language == kLanguageFrench) {
        row[kColumnNAF] = "Nouvelle règle";
        row[kColumnCOF] = "-";
    } else {
        row[kColumnNAE] = "New rule";
        row[kColumnCOE] = "-";
    }
    // The new row's index is the RE count before appending: with three rules the new one is row 3.
    // The other language's name stays empty, and RuleName falls back to the filled one.
    const int index = Count();
    AppendRow(row);
    return index;
}

int TManagedRegEx::AppendCopyOfRule(int row, bool duplicateDisabled)
{
    // An out-of-range row reads as all-empty cells. The copy then has an empty expression and,
    // unless duplicateDisabled is set, an empty EN, which counts as disabled.
    const TRuleRow source = Row(row);
    TRuleRow copy;
    copy[kColumnRE] = source[kColumnRE];
    copy[kColumnCOF] = source[kColumnCOF];
    copy[kColumnCOE] = source[kColumnCOE];
    copy[kColumnNAF] = source[kColumnNAF].empty() ? "" : "Copie de " + source[kColumnNAF];
    copy[kColumnNAE] = source[kColumnNAE].empty() ? "" : "Copy of " + source[kColumnNAE];
    // A copy is always a user rule, even when the source is a system rule, so it can be toggled.
    // Author, site and e-mail are left empty.
    copy[kColumnAT] = "U";
    copy[kColumnEN] = duplicateDisabled ? "0" : source[kColumnEN];
    const int index = Count();
    AppendRow(copy);
    return index;
}

void TManagedRegEx::RemoveRule(int row)
{
    std::unique_lock guard(m_lock);
    // Each column loses the row only if it is long enough to hold it.
    for (auto &column : m_columns) {
        if (row >= 0 && row < static_cast<int>(column.size()))
            column.erase(column.begin() + row);
    }
}

void TManagedRegEx::SwapRules(int row1, int row2)
{
    std::unique_lock guard(m_lock);
    for (auto &column : m_columns) {
        const int size = static_cast<int>(column.size());
        // A column where either index is out of range is left unchanged.
        if (row1 >= 0 && row2 >= 0 && row1 < size && row2 < size)
            std::swap(column[static_cast<std::size_t>(row1)], column[static_cast<std::size_t>(row2)]);
    }
}

void TManagedRegEx::ToggleRule(int row)
{
    std::unique_lock guard(m_lock);
    if (CellLocked(row, kColumnAT) == "S")
        return;
    auto &enabled = m_columns[kColumnEN];
    if (row < 0 || row >= static_cast<int>(enabled.size()))
        return;
    std::string &flag = enabled[static_cast<std::size_t>(row)];
    flag = flag == "1" ? "0" : "1";
}

void TManagedRegEx::StoreRule(int row, const TRuleRow &cells)
{
    std::unique_lock guard(m_lock);
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        auto &values = m_columns[column];
        // Only existing rows are overwritten; a row past the end is not appended.
        if (row >= 0 && row < static_cast<int>(values.size()))
            values[static_cast<std::size_t>(row)] = cells[column];
    }
}

void TManagedRegEx::SaveRuleList(THive &hive, const std::string &key) const
{
    THive::TTransaction transaction(hive);
    for (std::size_t column = 0; column < kColumnCount; ++column)
        SaveColumn(hive, Column(static_cast<TRuleColumn>(column)), key, kRuleColumnCodes[column]);
    transaction.Commit();
}

void TManagedRegEx::LoadRuleList(THive &hive, const std::string &key)
{
    THive::TTransaction transaction(hive);
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        // The column now held is passed in as the default. LoadColumn writes it to a missing key;
        // otherwise it replaces it with what the hive holds.
        std::vector<std::string> cells = Column(static_cast<TRuleColumn>(column));
        LoadColumn(hive, cells, key, kRuleColumnCodes[column]);
        SetColumn(static_cast<TRuleColumn>(column), std::move(cells));
    }
    transaction.Commit();
    // Corrects a stored EN column shorter than RE, or a system rule stored as disabled.
    Normalize();
}

namespace {

std::string ColumnPath(const std::string &key, const std::string &code)
{
    return code.empty() ? key : key + "\\" + code;
}

}  // namespace

void SaveColumn(THive &hive, const std::vector<std::string> &strings, const std::string &key, const std::string &code)
{
    const std::string path = ColumnPath(key, code);
    THive::TTransaction transaction(hive);
    // Deleting first removes the values of a longer earlier list. Row 0 of column RE is written as
    // "RE001".
    hive.DeleteKey(path);
    if (!hive.OpenKey(path, true))
        return;
    for (std::size_t row = 0; row < strings.size(); ++row)
        hive.WriteString(path, code + ZeroPadded(static_cast<long long>(row) + 1, 3), strings[row]);
    transaction.Commit();
}

void LoadColumn(THive &hive, std::vector<std::string> &strings, const std::string &key, const std::string &code)
{
    const std::string path = ColumnPath(key, code);
    if (!hive.KeyExists(path))
        SaveColumn(hive, strings, key, code);
    if (!hive.KeyExists(path))
        return;
    strings.clear();
    // Reads at most kMaxStoredRows values and stops at the first missing one. An unreadable value
    // is kept as an empty cell so rows stay aligned across columns.
    for (int row = 1; row <= TManagedRegEx::kMaxStoredRows; ++row) {
        const auto read = hive.ReadString(path, code + ZeroPadded(row, 3));
        if (read.status == THiveReadStatus::Missing)
            break;
        strings.push_back(read.Ok() ? read.value : std::string());
    }
}

}  // namespace skiffmark
