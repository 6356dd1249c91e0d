/*
 * Checks CommandAvailability against a table of workspace facts, one case per session state named
 * in its trace, comparing every command flag it returns with the expected value. Some flags have
 * no column of their own: PasteSite must equal AddSite, CutSite must equal DeleteSite, HelpLinks
 * is on in every case, and SaveSessionAs follows the ribbonEnabled fact.
 */
#include "core/forms/CommandAvailability.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// The twelve booleans after facts are the expected states, in the order the loop reads them, from
// Execute through Options.
struct TAvailabilityCase {
    const char *name;
    TWorkspaceFacts facts;
    bool execute, stop, addSite, deleteSite, copySite, editSite, explorePage, reinject, saveSession, siteExport,
        resultExport, options;
};

TEST(CommandAvailabilityTest, FollowsTheStateOfTheSession)
{
    // In the busy case, where the first fact is false, every listed command is expected off. The
    // running case turns Stop on and Execute off, while editing, exploring and both export menus
    // stay on.
    const TAvailabilityCase kCases[] = {
        {"empty",
         {true, false, false, 0, 0, 0, false},
         false,
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         true},
        {"sites, none selected",
         {true, false, false, 3, 0, 0, false},
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         false,
         true},
        {"one selected, walked page",
         {true, false, false, 3, 1, 2, true},
         true,
         false,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true},
        {"two selected",
         {true, false, false, 3, 2, 0, true},
         true,
         false,
         true,
         true,
         true,
         true,
         false,
         true,
         true,
         true,
         false,
         true},
        {"running",
         {true, true, false, 3, 1, 5, true},
         false,
         true,
         false,
         false,
         false,
         true,
         true,
         false,
         false,
         true,
         true,
         false},
        {"run ended",
         {true, false, true, 3, 1, 5, false},
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         true,
         true,
         true,
         true,
         true},
        {"busy",
         {false, false, false, 3, 1, 5, true},
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const TCommandStates states = CommandAvailability(c.facts);
        EXPECT_EQ(states.Execute, c.execute);
        EXPECT_EQ(states.Stop, c.stop);
        EXPECT_EQ(states.AddSite, c.addSite);
        // Paste and cut share the add and delete expectations rather than having columns of their
        // own.
        EXPECT_EQ(states.PasteSite, c.addSite);
        EXPECT_EQ(states.DeleteSite, c.deleteSite);
        EXPECT_EQ(states.CutSite, c.deleteSite);
        EXPECT_EQ(states.CopySite, c.copySite);
        EXPECT_EQ(states.EditSite, c.editSite);
        EXPECT_EQ(states.ExplorePage, c.explorePage);
        EXPECT_EQ(states.ReinjectSite, c.reinject);
        EXPECT_EQ(states.SaveSession, c.saveSession);
        EXPECT_EQ(states.SiteExportMenu, c.siteExport);
        EXPECT_EQ(states.ResultExportMenu, c.resultExport);
        EXPECT_EQ(states.Options, c.options);
        EXPECT_TRUE(states.HelpLinks);
        EXPECT_EQ(states.SaveSessionAs, c.facts.ribbonEnabled);
    }
}

}  // namespace
