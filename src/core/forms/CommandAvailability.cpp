/*
 * Turns one snapshot of the session's state into a flag for each main-window command, computed
 * fresh on every call with no stored state. While the ribbon is disabled only the help links stay
 * on; every other command is decided only after that check.
 */
#include "core/forms/CommandAvailability.h"

namespace skiffmark {

TCommandStates CommandAvailability(const TWorkspaceFacts &facts)
{
    TCommandStates states;
    states.HelpLinks = true;
    if (!facts.ribbonEnabled)
        return states;  // a busy operation keeps everything else out
    const bool idle = !facts.running;
    // After a run has ended, adding, pasting, deleting and executing stay off even when idle. The
    // session and option commands depend on idle alone.
    const bool open = !facts.running && !facts.runEnded;
    const bool oneSelected = facts.selectedRows == 1;
    const bool anySelected = facts.selectedRows > 0;
    states.NewSession = states.SaveSession = states.OpenSession = states.AddSession = idle;
    states.SaveSessionAs = true;
    states.AddSite = states.PasteSite = open;
    states.DeleteSite = states.CutSite = open && anySelected;
    states.CopySite = idle && anySelected;
    // Several selected sites are edited as a group.
    states.EditSite = anySelected;
    states.Explore = oneSelected;
    states.ExplorePage = oneSelected && facts.selectedRowHasScannedPage;
    states.ReinjectSite = idle && facts.siteRows > 0;
    states.Execute = open && facts.siteRows > 0;
    states.Stop = facts.running;
    states.Options = states.RuleLists = states.ModeLists = idle;
    states.SiteExportMenu = facts.siteRows > 0;
    states.ResultExportMenu = facts.resultRows > 0;
    states.SiteImportMenu = open;
    // The selection commands work on the rows shown.
    states.SelectAll = states.SelectInvert = facts.shownRows > 0;
    states.SelectNone = anySelected;
    states.RefreshRates = states.Display = states.Close = states.About = states.WhatsNew = true;
    states.Update = idle;
    return states;
}

}  // namespace skiffmark
