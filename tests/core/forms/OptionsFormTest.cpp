/*
 * Tests the options pages: their static tables of pages and controls, the date, port and
 * proxy-host checks, and TOptionsFormValues, the editable copy of TOptions that a form shows and
 * writes back with Apply. The fixture builds TOptions over a temporary hive and an in-memory
 * secret store, for a machine with four processors. Restart drops the options, reopens the hive
 * and builds them again, so a test can check what actually reached storage. Apply is expected to
 * write all changes or none, and to report bad input or an unwritable file; changes made to the
 * form stay out of TOptions until then.
 */
#include "core/forms/OptionsForm.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/DateTime.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>

namespace skiffmark {
namespace {

class OptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // The extension manager shares the temporary hive with the options, and the schemes take
        // their captions after the language is set.
        SetExtensionManager(std::make_unique<TExtensionManager>(m_temp.Hive()));
        ApplyLanguageToSchemes();
        Start();
    }
    // Restores English because some tests switch the process-wide language.
    void TearDown() override { SetLanguage(kLanguageEnglish); }

    void Start() { m_options = std::make_unique<TOptions>(m_temp.Hive(), m_secrets, Machine()); }
    void Restart()
    {
        // The options are released before the hive is reopened, since they were built over it;
        // building them again reads back only what was stored.
        m_options.reset();
        m_temp.Reopen();
        Start();
    }
    static TOptionEnvironment Machine()
    {
        TOptionEnvironment machine;
        // Four processors are available to both the process and the system, matching the default
        // 0b1111 that Form passes.
        machine.processMask = machine.systemMask = 0b1111;
        return machine;
    }
    TOptionsFormValues Form(std::uint32_t systemMask = 0b1111)
    {
        // The form is a copy of the current options; changing it reaches m_options only through
        // Apply.
        return TOptionsFormValues(*m_options, systemMask, true);
    }
    const TOptionControl &Control(const std::string &option)
    {
        for (const TOptionControl &control : OptionsControls()) {
            if (control.option == option)
                return control;
        }
        // Throwing makes a misspelt option name fail the test instead of returning a missing
        // control.
        throw std::runtime_error("no control for " + option);
    }

    test::TTempHive m_temp;
    TMemorySecretStore m_secrets;
    std::unique_ptr<TOptions> m_options;
};

TEST(OptionsPagesTest, ThirteenPagesShowAndEveryControlBelongsToOne)
{
    int shown = 0;
    for (const TOptionsPage &page : OptionsPages())
        shown += page.hidden ? 0 : 1;
    // Pages 11 and 14 are hidden, and each control must name a page that exists and is shown.
    EXPECT_EQ(shown, 13);
    EXPECT_TRUE(FindOptionsPage(11)->hidden);
    EXPECT_TRUE(FindOptionsPage(14)->hidden);
    for (const TOptionControl &control : OptionsControls()) {
        ASSERT_NE(FindOptionsPage(control.page), nullptr) << control.option;
        EXPECT_FALSE(FindOptionsPage(control.page)->hidden) << control.option;
    }
}

TEST(OptionsPagesTest, CompleteDateFormatsInBothLanguages)
{
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 1;
    parts.tm_mday = 3;
    parts.tm_hour = 5;
    parts.tm_min = 4;
    parts.tm_sec = 9;
    // tm_isdst -1 lets mktime decide daylight saving, so the moment is the given local wall-clock
    // time and the expected hours hold in any time zone.
    parts.tm_isdst = -1;
    const std::time_t moment = std::mktime(&parts);
    const struct {
        int format, language;
        const char *text;
    } cases[] = {
        {0, 0, "2/3/2026 05:04"},
        {1, 0, "2/3/2026 05:04:09"},
        {2, 0, "Tuesday, February 3, 2026 05:04"},
        {3, 0, "Tuesday, February 3, 2026 05:04:09"},
        {0, 1, "03/02/2026 05:04"},
        {3, 1, "mardi 3 f\xC3\xA9vrier 2026 05:04:09"},
    };
    // Formats 1 and 3 add seconds, and formats 2 and 3 spell the date out. Language 0 gives the
    // English month/day order and language 1 the French day/month order with lowercase names.
    for (const auto &c : cases)
        EXPECT_EQ(CompleteDateText(moment, c.format, c.language), c.text) << c.format << " " << c.language;
}

TEST(OptionsPagesTest, CallersOpenTheirPage)
{
    const struct {
        const char *name;
        int page;
        TBlinkTarget blink;
        bool collapsed;
    } cases[] = {{"processors", 3, TBlinkTarget::Processors, true},
                 {"threads", 3, TBlinkTarget::Threads, true},
                 {"scanning", 10, TBlinkTarget::None, true},
                 {"collecting", 15, TBlinkTarget::None, true},
                 {"", 0, TBlinkTarget::None, false}};
    // Processors and threads open page 3 and blink their own control, the other names open a page
    // without blinking, and an empty name gives page 0, no blink and not collapsed.
    for (const auto &c : cases) {
        const TOptionsOpening opening = OptionsOpeningFor(c.name);
        EXPECT_EQ(opening.page, c.page) << c.name;
        EXPECT_EQ(opening.blink, c.blink) << c.name;
        EXPECT_EQ(opening.collapsed, c.collapsed) << c.name;
    }
}

TEST(OptionsPagesTest, ProxyFieldsAcceptWhatAProxyCanBe)
{
    const struct {
        const char *text;
        bool port, host;
    } cases[] = {
        {"8080", true, true},
        {"80a", false, true},
        {"", false, false},
        {"0", false, true},
        {"65535", true, true},
        {"65536", false, true},
        {"-1", false, true},
        {"8 080", false, false},
        {"proxy.example.org", false, true},
        {"http://proxy.example.org/", false, true},
        {"[::1]", false, true},
        {"192.168.1.10", false, true},
        {"proxy example", false, false},
        {"://x", false, false},
        {"a;rm -rf", false, false},
    };
    // Each text is checked as a port and as a host. The port check accepts only digits from 1 to
    // 65535. The host check refuses empty text, spaces, a bare scheme separator and ';', but
    // accepts names, URLs, dotted numbers and bracketed forms.
    for (const auto &c : cases) {
        EXPECT_EQ(ValidPortText(c.text), c.port) << c.text;
        EXPECT_EQ(ValidProxyHost(c.text), c.host) << c.text;
    }
}

TEST_F(OptionsFormTest, ProcessorBoxesFollowTheMasks)
{
    // Mask 14 is binary 1110, so processors 1 to 3 are checked; only the four processors in the
    // system mask are enabled.
    m_options->SetParameter(Opt::AffinityMask, std::int32_t{14});
    TOptionsFormValues form = Form(0b1111);
    for (int cpu = 0; cpu < 16; ++cpu) {
        EXPECT_EQ(form.ProcessorEnabled(cpu), cpu < 4) << cpu;
        EXPECT_EQ(form.ProcessorChecked(cpu), cpu >= 1 && cpu <= 3) << cpu;
    }
    // Checking processor 0 gives 1111 and clearing processor 3 gives 0111, so the mask read back
    // is 7.
    form.SetProcessor(0, true);
    form.SetProcessor(3, false);
    EXPECT_EQ(form.Integer(Opt::AffinityMask), 7);
    EXPECT_TRUE(form.Enabled(Control("AlertOnAffinity")));
    // With a one-processor system mask the affinity alert control is disabled.
    EXPECT_FALSE(Form(0b1).Enabled(Control("AlertOnAffinity")));
}

TEST_F(OptionsFormTest, AdaptiveListShowsTheFactorAndWritesItsStep)
{
    m_options->SetParameter(Opt::AgentAdaptativeUse, true);
    m_options->SetParameter(Opt::AgentAdaptativeFactor, std::int32_t{50});
    TOptionsFormValues form = Form();
    // A stored factor of 50 shows as choice 2, and applying without changes writes that choice's
    // step, 40, not the original 50.
    EXPECT_EQ(form.AdaptiveChoice(), 2);
    ASSERT_EQ(form.Apply(*m_options), TApplyResult::Applied);
    EXPECT_EQ(m_options->Integer(Opt::AgentAdaptativeFactor), 40);

    // Choice 0 turns adaptive use off and writes factor 0.
    form.SetAdaptiveChoice(0);
    ASSERT_EQ(form.Apply(*m_options), TApplyResult::Applied);
    EXPECT_FALSE(m_options->Boolean(Opt::AgentAdaptativeUse));
    EXPECT_EQ(m_options->Integer(Opt::AgentAdaptativeFactor), 0);
}

TEST_F(OptionsFormTest, DependentControlsFollowTheirCheckBox)
{
    TOptionsFormValues form = Form();
    const struct {
        const char *governor;
        const char *dependent;
    } pairs[] = {{"ProxyUse", "ProxyServer"},
                 {"ProxyUse", "ProxyPassword"},
                 {"AgentHumanBehaviour", "AgentHumanMaxWait"},
                 {"ScannerLimitSize", "ScannerMaxSize"},
                 {"AgentHandleRedirects", "AgentMaxRedirects"},
                 {"CheckForAlert", "AlertOnDataFormat"},
                 {"CheckForAlert", "ResetNotifications"},
                 {"SiteSlow", "SiteSlowAdapt"}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.dependent);
        // Each dependent control is enabled only while its governing check box is set in the form.
        form.Set(pair.governor, true);
        EXPECT_TRUE(form.Enabled(Control(pair.dependent)));
        form.Set(pair.governor, false);
        EXPECT_FALSE(form.Enabled(Control(pair.dependent)));
    }
}

TEST_F(OptionsFormTest, UncheckingSlowSitesUnchecksTheirAdaptation)
{
    TOptionsFormValues form = Form();
    form.Set("SiteSlow", true);
    form.Set("SiteSlowAdapt", true);
    EXPECT_TRUE(form.Enabled(Control("SiteSlowAdaptMaxFactor")));
    // Clearing SiteSlow also clears SiteSlowAdapt in the form, so setting SiteSlow again still
    // leaves the maximum factor disabled.
    form.Set("SiteSlow", false);
    EXPECT_FALSE(form.Boolean(Opt::SiteSlowAdapt));
    EXPECT_FALSE(form.Enabled(Control("SiteSlowAdaptMaxFactor")));
    form.Set("SiteSlow", true);
    EXPECT_FALSE(form.Enabled(Control("SiteSlowAdaptMaxFactor"))) << "adaptation stays off until checked again";
}

TEST_F(OptionsFormTest, PortTextRefusedKeepsTheOldOne)
{
    TOptionsFormValues form = Form();
    ASSERT_TRUE(form.SetPortText("3128"));
    // A refused port returns false and leaves both the text and the integer at 3128.
    EXPECT_FALSE(form.SetPortText("80a"));
    EXPECT_EQ(form.PortText(), "3128");
    EXPECT_EQ(form.Integer(Opt::ProxyPort), 3128);
}

TEST_F(OptionsFormTest, ApplyWritesWhatIsShownAndItSurvivesARestart)
{
    const std::int32_t retryBefore = m_options->Integer(Opt::AgentRetry);
    TOptionsFormValues form = Form();
    form.Set("AgentReadTimeOut", std::int32_t{9000});
    form.Set("LoggingShowBox", false);
    form.Set("ColorScheme", std::int32_t{2});
    std::vector<bool> protocols = form.CheckedProtocols();
    protocols[0] = false;
    form.SetProtocols(protocols);
    // Four changes: the three options set by name, plus the protocol list, which is stored in
    // AcceptedPrototypes.
    EXPECT_EQ(form.ChangedOptions().size(), 4u);
    ASSERT_EQ(form.Apply(*m_options), TApplyResult::Applied);

    // After Restart the values come from the reopened hive, and AgentRetry, which was never
    // touched, keeps its earlier value.
    Restart();
    EXPECT_EQ(m_options->Integer(Opt::AgentReadTimeOut), 9000);
    EXPECT_FALSE(m_options->Boolean(Opt::LoggingShowBox));
    EXPECT_EQ(m_options->Integer(Opt::ColorScheme), 2);
    EXPECT_NE(m_options->String(Opt::AcceptedPrototypes), "all");
    EXPECT_EQ(m_options->Integer(Opt::AgentRetry), retryBefore);
    EXPECT_EQ(Form().CheckedProtocols(), protocols);
}

TEST_F(OptionsFormTest, ProxyPasswordNeverReachesTheSettingsFile)
{
    const std::string secret = "s3cret-Proxy-Pass";
    TOptionsFormValues form = Form();
    EXPECT_FALSE(form.HasStoredPassword());
    form.Set("ProxyUse", true);
    form.Set("ProxyServer", std::string("proxy.example.org"));
    form.SetPassword(secret);
    ASSERT_EQ(form.Apply(*m_options), TApplyResult::Applied);
    // The options return the password through the secret store. The form check passes when its
    // value holds no string, or a string other than the secret.
    EXPECT_EQ(m_options->String(Opt::ProxyPassword), secret);
    EXPECT_FALSE(form.Value("ProxyPassword").index() == 2 &&
                 std::get<std::string>(form.Value("ProxyPassword")) == secret);

    // A second form knows there is one, without holding it.
    const TOptionsFormValues again = Form();
    EXPECT_TRUE(again.HasStoredPassword());
    EXPECT_TRUE(again.String(Opt::ProxyPassword).empty());

    // The options are released and the hive closed so the file on disk is complete before its raw
    // bytes are searched for the secret. The hive is then reopened and the options rebuilt for the
    // rest of the fixture.
    m_options.reset();
    m_temp.Close();
    std::ifstream file(m_temp.FilePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str().find(secret), std::string::npos);
    m_temp.Reopen();
    Start();
}

TEST_F(OptionsFormTest, BadProxyHostWritesNothing)
{
    TOptionsFormValues form = Form();
    form.Set("ProxyUse", true);
    form.Set("ProxyServer", std::string("not a host"));
    form.Set("AgentRetry", std::int32_t{11});
    // The bad host refuses the whole Apply, so neither ProxyUse nor the valid retry count is
    // written.
    EXPECT_EQ(form.Apply(*m_options), TApplyResult::BadProxyHost);
    EXPECT_FALSE(m_options->Boolean(Opt::ProxyUse));
    EXPECT_NE(m_options->Integer(Opt::AgentRetry), 11);
}

TEST_F(OptionsFormTest, RobotsTokenIsCheckedAsTheOptionIs)
{
    const struct {
        const char *token;
        bool accepted;
    } cases[] = {{"Polite-Bot_2", false}, {"Polite-Bot_", true}, {"", false},
                 {"two words", false},    {"Skiffmark", true},   {"caf\xc3\xa9", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token);
        TOptionsFormValues form = Form();
        form.Set("RobotsAgentToken", std::string(c.token));
        form.Set("SitemapUse", true);
        // A refused token also keeps SitemapUse from being written: Apply writes nothing when any
        // check fails.
        EXPECT_EQ(form.Apply(*m_options), c.accepted ? TApplyResult::Applied : TApplyResult::BadRobotsToken);
        EXPECT_EQ(m_options->String(Opt::RobotsAgentToken), c.accepted ? c.token : "Skiffmark");
        EXPECT_EQ(m_options->Boolean(Opt::SitemapUse), c.accepted) << "a refused token writes nothing";
        // Resets both options so the next case starts from the same state.
        m_options->SetParameter(Opt::SitemapUse, false);
        m_options->SetParameter(Opt::RobotsAgentToken, std::string("Skiffmark"));
    }
}

TEST_F(OptionsFormTest, PolitenessControlsSitOnTheWalkingPage)
{
    for (const char *option :
         {"RobotsMode", "RobotsAgentToken", "SitemapUse", "ModernLinkSources", "CheckCollectedLinks"}) {
        SCOPED_TRACE(option);
        const auto &controls = OptionsControls();
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const TOptionControl &control) { return control.option == option; });
        ASSERT_NE(found, controls.end());
        // Each of the five options must have a control, and all of them must sit on the same page
        // and section.
        EXPECT_EQ(found->page, 8);
        EXPECT_EQ(found->section, 2370);
    }
}

TEST_F(OptionsFormTest, ASettingsFileThatCannotBeWrittenIsReportedAndKeepsItsValues)
{
    const std::int32_t before = m_options->Integer(Opt::AgentMaxPause);
    // Another process holds the file for writing.
    auto other = THive::Open(m_temp.FilePath(), 50);
    auto holder = std::make_unique<THive::TTransaction>(*other);
    other->WriteInteger("\\Software\\Orvendel\\Other", "x", 1);
    m_temp.Reopen(50);
    Start();
    TOptionsFormValues form = Form();
    form.Set("AgentMaxPause", std::int32_t{before + 100});
    // Apply reports NotSaved rather than returning Applied.
    EXPECT_EQ(form.Apply(*m_options), TApplyResult::NotSaved);
    // The transaction is committed and released before the hive it refers to, so Restart can open
    // the file again.
    holder->Commit();
    holder.reset();
    other.reset();

    Restart();
    // After Restart the old value is read, so the refused save left nothing behind.
    EXPECT_EQ(m_options->Integer(Opt::AgentMaxPause), before);
}

TEST_F(OptionsFormTest, ResetNotificationsTouchesOnlyTheCopyUntilApply)
{
    m_options->SetParameter(Opt::AlertOnDeletion, false);
    TOptionsFormValues form = Form();
    // Resetting notifications sets the alert flags in the form only.
    form.ResetNotifications();
    EXPECT_TRUE(form.Boolean(Opt::AlertOnDeletion));
    EXPECT_FALSE(m_options->Boolean(Opt::AlertOnDeletion));
    ASSERT_EQ(form.Apply(*m_options), TApplyResult::Applied);
    EXPECT_TRUE(m_options->Boolean(Opt::AlertOnDeletion));
}

TEST_F(OptionsFormTest, LanguageChangeSwitchesTheCatalogueOnApply)
{
    TOptionsFormValues form = Form();
    form.Set("Language", std::int32_t{kLanguageFrench});
    // The language chosen in the form does not take effect before Apply.
    EXPECT_EQ(CurrentLanguage(), kLanguageEnglish);
    ASSERT_EQ(form.Apply(*m_options), TApplyResult::Applied);
    EXPECT_EQ(CurrentLanguage(), kLanguageFrench);
    // After Apply the form's protocol captions come in French; the first protocol is the unknown
    // one.
    EXPECT_EQ(form.Protocols().front().caption, MessageText(Msg::UnknownProtocol, kLanguageFrench));
}

TEST(ProxyPortTextTest, ARefusedPortSaysWhetherItIsNoNumberOrOutOfRange)
{
    const struct {
        const char *text;
        TPortTextProblem problem;
    } cases[] = {
        {"8080", TPortTextProblem::None},        {"1", TPortTextProblem::None},
        {"65535", TPortTextProblem::None},       {"0", TPortTextProblem::OutOfRange},
        {"70000", TPortTextProblem::OutOfRange}, {"99999999999", TPortTextProblem::OutOfRange},
        {"80a", TPortTextProblem::NotANumber},   {"", TPortTextProblem::NotANumber},
        {"-1", TPortTextProblem::NotANumber},    {"8 080", TPortTextProblem::NotANumber},
    };
    // 0 and numbers past 65535, even one too long for 32 bits, are out of range; empty text, a
    // sign or a space make the text not a number.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PortTextProblem(c.text), c.problem);
        // ValidPortText agrees with PortTextProblem on every case.
        EXPECT_EQ(ValidPortText(c.text), c.problem == TPortTextProblem::None);
    }
}

}  // namespace
}  // namespace skiffmark
