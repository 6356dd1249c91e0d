// The site list of the workspace: its rows, the filter that shows them, the
// selection and the site clipboard.
#pragma once

#include "core/forms/UserInterface.h"
#include "core/session/ZOLXManager.h"
#include "core/workspace/SiteRow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiffmark {

class TOptions;
class TWorkspace;

class TSiteList final {
public:
    explicit TSiteList(TWorkspace &workspace);
    ~TSiteList();
    TSiteList(const TSiteList &) = delete;
    TSiteList &operator=(const TSiteList &) = delete;

    // The one way rows are made. position -1 appends.
    bool InsertSite(bool interactive, bool force, bool select, int position, std::uint8_t level,
                    const TSiteWalkerCapabilities &settings, const std::string &url);
    void AddSite();
    // One selected site: its address and settings; several: their settings as a group.
    void EditSite();
    void DeleteSite();
    void CopySite();
    void CutSite();
    void PasteSite();
    void ReinjectSite();
    bool BulkAddSites(const std::string &title, const std::string &text, char separator);
    // A line of the last bulk addition that gave no site, and why.
    struct TRefusedLine {
        int line;  // from 1
        std::string text;
        std::string alertCode;  // the site list's alert code; empty for a line without a URL
        std::string reason;     // the alert's text, filled
    };
    // The lines the last bulk addition (or import) refused, in order.
    const std::vector<TRefusedLine> &RefusedLines() const { return m_refusedLines; }
    // The selection commands work on the rows the site filter shows.
    void SelectAll();
    void SelectNone();
    void SelectInvert();
    // A hidden row cannot be selected.
    void SelectRow(std::size_t index, bool selected);
    // A change of selection made by the user in a view: the command states
    // follow at once.
    void SelectionChanged();
    void Explore();
    void ExplorePage();

    // The site filter: only the rows whose address or progress holds text
    // (letter case ignored) are shown; an empty text shows them all. A row
    // the filter hides loses its selection, so that every command that acts
    // on selected rows acts on rows the user sees.
    void SetSiteFilter(const std::string &text);
    const std::string &SiteFilter() const { return m_siteFilter; }
    std::size_t ShownRowCount() const;
    // Progress texts change during a run: the filter looks at the rows again.
    void ReapplySiteFilter();

    // Gives every site the store's current value of a per-site option, as a
    // site made now would get it; false while a run is under way or when the
    // option is not one a site keeps.
    bool ApplyOptionToSites(std::string_view optionName);

    // The rows' texts in the current language (after a language switch);
    // rows a walker owns follow at its next refresh.
    void RelabelRows();

    std::size_t RowCount() const { return m_rows.size(); }
    const TSiteRow &Row(std::size_t index) const { return *m_rows[index]; }
    // Every row; their sites are the walkers' to change.
    const std::vector<std::unique_ptr<TSiteRow>> &Rows() const { return m_rows; }
    std::size_t SelectedCount() const;
    // The sites as the session file holds them.
    std::vector<TSessionSite> Sites(bool selectedOnly) const;
    // Lets every walker go and empties the list.
    void Clear();

private:
    void EditSelectedSites();
    void ClampSiteToLimits(TSiteItem &site);
    int InsertionPositionFromSelection();
    void RemoveRow(std::size_t index);
    bool PassesSiteFilter(const TSiteRow &row) const;
    // Shows or hides every row by the filter; hidden rows lose their selection.
    void ApplySiteFilter();
    std::size_t HiddenRowCount() const { return m_rows.size() - ShownRowCount(); }
    // The catalogue's question with how many sites the command takes
    // (countMessage, none when 0) and how many the filter keeps out of it.
    std::string CountedContent(int message, std::size_t taken, int countMessage, int hiddenMessage) const;
    TSiteRow *FindDuplicate(const std::string &siteRoot) const;
    void ShowURLError(const char *code, int message, const std::string &url);

    TWorkspace &m_workspace;
    TOptions &m_options;
    TUserInterface &m_ui;
    std::vector<std::unique_ptr<TSiteRow>> m_rows;
    struct TLastRefusal {
        std::string code;
        std::string reason;
    };
    TLastRefusal m_lastRefusal;  // why the last InsertSite refused its URL
    std::vector<TRefusedLine> m_refusedLines;
    std::unordered_map<std::string, int> m_siteRoots;  // how many rows hold each site root
    std::string m_siteFilter;                          // as typed
    std::string m_lowerSiteFilter;
    TZOLXClipBoardManager m_clipboard;
};

}  // namespace skiffmark
