/*
 * Checks the message catalogue through MessageText by id and language, the one-argument form that
 * follows SetLanguage, the id list from MessageIds with HasMessage, the screen size set by
 * SetScreenSize, and CapitaliseWords. Table-driven cases pin single entries character for
 * character. A catalogue-wide test compares each English text with its French one by placeholder
 * order, emptiness and absence of leftover composition markers. SetLanguage and SetScreenSize
 * change state that later lookups read, so the language test ends with English set again.
 */
#include "core/i18n/Messages.h"

#include <gtest/gtest.h>

#include <regex>

using namespace skiffmark;

namespace {

// One lookup and its expected result; comparing against a std::string means the whole text must
// match, so an empty literal demands an empty result.
struct TMessageCase {
    int id;
    int language;
    const char *text;
};

// Texts the system must show word for word, including the catalogue's own spellings.
constexpr TMessageCase kExactTexts[] = {
    {1, kLanguageEnglish, "OK"},
    {1, kLanguageFrench, "OK"},
    {2, kLanguageEnglish, "Cancel"},
    {9, kLanguageEnglish, "##########"},
    {9, kLanguageFrench, "##########"},
    {204, kLanguageEnglish, ""},
    {204, kLanguageFrench, ""},
    {5099, kLanguageFrench, ""},
    {60, kLanguageEnglish, "Export URLs as text file"},
    {3009, kLanguageEnglish, "URLs search"},
    {3104, kLanguageEnglish, "   total"},
    {3103, kLanguageEnglish, "Sites :"},
    {52, kLanguageEnglish, "Regular expresion processor initialization . . ."},
    {57, kLanguageEnglish, "Orvendel Trekline session file (*.zolx)|*.ZOLX"},
    {200, kLanguageEnglish, "Unable to save the rule \"%s\" because it does not contains any regular expression...\\n"},
    {501, kLanguageEnglish, "Detected URL : "},
    {511, kLanguageEnglish, " scanned. Found : %d link(s), %d page(s), %d URL(s)."},
    {520, kLanguageEnglish,
     " : storing a cookie with parameters : path=\"%s\" domain=\"%s\" expires=\"%s\" value=\"%s\""},
    {2008, kLanguageEnglish, "URL"},
    {2082, kLanguageEnglish, "\"[cdata[..]]\" fields support"},
    {2129, kLanguageEnglish, "Skiffmark"},
    {3063, kLanguageEnglish, "File %s already exists !\r\n\r\nExporting process will erase all datas..."},
    {3090, kLanguageEnglish,
     "Skiffmark has walked trought %d sites and %d pages has been scanned.\\n\\nThe total number of collected "
     "URLs is : %d."},
    {3100, kLanguageEnglish, "SLL support"},
    {3137, kLanguageEnglish, "** EXECUTION BEGIN"},
    {3138, kLanguageEnglish, "** EXECUTION END"},
    {5035, kLanguageEnglish,
     "This file is not for Skiffmark. Even if the extension is *. zolx, it is not a session file...\\n"},
    // The table of telling entries, in both languages.
    {1000, kLanguageEnglish, "queued"},
    {1000, kLanguageFrench, "mis en file d'attente"},
    {1001, kLanguageFrench, "en cours"},
    {1002, kLanguageFrench, "terminé"},
    {1003, kLanguageEnglish, "inaccessible : no response"},
    {1003, kLanguageFrench, "inaccessible : ne répond pas"},
    {1004, kLanguageFrench, "refusé : liste noire"},
    {1005, kLanguageFrench, "refusé : règles de parcours"},
    {1006, kLanguageFrench, "en pause"},
    {1007, kLanguageFrench, "annulé"},
    {1008, kLanguageFrench, "abandonné : temps de traitement dépassé"},
    {1009, kLanguageFrench, "interdit"},
    {1010, kLanguageFrench, "inconnu"},
    {1011, kLanguageFrench, "Règle générique"},
    {1012, kLanguageFrench, "Règle personnelle"},
    {1013, kLanguageFrench, "Règle communautaire"},
    {1014, kLanguageFrench, "Règle système"},
    {1015, kLanguageEnglish, "refused : option(s) on root media"},
    {1015, kLanguageFrench, "refusé : option(s) sur le média racine"},
    {1016, kLanguageFrench, "redirigé"},
    {1017, kLanguageFrench, "en tête inaccessible"},
    {1018, kLanguageFrench, "recyclage"},
    {3000, kLanguageFrench, "Fichier"},
    {3001, kLanguageFrench, "Edition"},
    {3002, kLanguageFrench, "Affichage"},
    {3005, kLanguageFrench, "Contrôle"},
    {3006, kLanguageFrench, "Paramétrage"},
    {3007, kLanguageFrench, "Recherche de liens"},
    {3008, kLanguageFrench, "Liens indirects"},
    {3011, kLanguageFrench, "Ajouter un site"},
    {3012, kLanguageFrench, "Ouvrir une session"},
    {3013, kLanguageFrench, "Enregistrer la session"},
    {3016, kLanguageFrench, "Nouvelle session"},
    {3017, kLanguageFrench, "Exécuter"},
    {3019, kLanguageFrench, "Arrêter"},
    {3022, kLanguageFrench, "Couper"},
    {3023, kLanguageFrench, "Réinjecter"},
    {3024, kLanguageFrench, "Copier"},
    {3025, kLanguageFrench, "Fenêtre de journalisation"},
    {3026, kLanguageFrench, "Vitesse élevée"},
    {3027, kLanguageFrench, "Vitesse moyenne"},
    {3028, kLanguageFrench, "Vitesse faible"},
    {3031, kLanguageFrench, "Supprimer le site"},
    {3032, kLanguageFrench, "Modifier le site"},
    {3033, kLanguageFrench, "Explorer le site"},
    {3034, kLanguageFrench, "Exclusion de page"},
    {3035, kLanguageFrench, "Inclusion de page"},
    {3040, kLanguageFrench, "Liste noire"},
    {3041, kLanguageFrench, "Détecteur de liens scriptés"},
    {3042, kLanguageFrench, "Nettoyeur de liens scriptés"},
    {3047, kLanguageFrench, "Aide en ligne"},
    {3049, kLanguageFrench, "Mise à jour en ligne"},
};

// Each case is traced with its id and language, so a failing entry can be found among the many
// rows of the table.
TEST(MessagesTest, ExactTexts)
{
    for (const auto &c : kExactTexts) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " language " << c.language);
        EXPECT_EQ(MessageText(c.id, c.language), c.text);
    }
}

// The one-argument overload reads the language last passed to SetLanguage; the test ends on
// English so any later test using that overload sees English texts.
TEST(MessagesTest, LookupFollowsTheCurrentLanguage)
{
    SetLanguage(kLanguageFrench);
    EXPECT_EQ(MessageText(Msg::Paused), "en pause");
    // The French composed text takes the genitive item word.
    EXPECT_NE(MessageText(Msg::RejectedInSearch).find("d'URL"), std::string::npos);
    // No '{' may remain, so every marker in the French composed text was replaced.
    EXPECT_EQ(MessageText(Msg::RejectedInSearch).find("{"), std::string::npos);
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(MessageText(Msg::Paused), "paused");
    // The English composed text is exact, its three leading spaces included.
    EXPECT_EQ(MessageText(Msg::RejectedInSearch), "   rejected (URLs searching)");
}

// Collects the %s and %d conversions of a text in order, so two translations can be compared by
// the kind and order of their arguments; for example "%d of %s" gives {"%d", "%s"}, while other
// conversions such as %u are not seen.
std::vector<std::string> Placeholders(const std::string &text)
{
    // Static, so the pattern is built once for all calls.
    static const std::regex placeholder("%[sd]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

TEST(MessagesTest, EveryEnglishTextHasAFrenchOneWithTheSamePlaceholders)
{
    const std::vector<int> ids = MessageIds();
    // Requiring more than 800 ids keeps an empty or cut-short list from letting the loop pass
    // without checking anything.
    ASSERT_GT(ids.size(), 800u);
    for (int id : ids) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        // ASSERT ends the test at the first id lacking a text in either language, since the
        // comparisons below would mean nothing for it.
        ASSERT_TRUE(HasMessage(id, kLanguageEnglish));
        ASSERT_TRUE(HasMessage(id, kLanguageFrench));
        const std::string english = MessageText(id, kLanguageEnglish);
        const std::string french = MessageText(id, kLanguageFrench);
        // The same placeholder sequence keeps formatting with one argument list valid in both
        // languages; "%s ... %d" against "%d ... %s" fails here.
        EXPECT_EQ(Placeholders(english), Placeholders(french));
        // An id is empty in both languages or in neither.
        EXPECT_EQ(english.empty(), french.empty());
        // A listed id must never yield the unknown-message text.
        EXPECT_NE(english, kUnknownMessage);
        // No marker survives composition.
        EXPECT_EQ(english.find("{"), std::string::npos) << english;
        EXPECT_EQ(french.find("{"), std::string::npos) << french;
    }
}

// Ids from several ranges of the catalogue that must hold empty text in both languages, beside the
// few empty entries in the exact-text table.
TEST(MessagesTest, EmptyRangesAreEmptyInBothLanguages)
{
    for (int id :
         {206, 207, 323, 339, 414, 429, 2358, 2369, 3246, 3251, 3271, 3275, 3277, 3281, 3309, 5073, 5075, 5078}) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        EXPECT_EQ(MessageText(id, kLanguageEnglish), "");
        EXPECT_EQ(MessageText(id, kLanguageFrench), "");
    }
}

TEST(MessagesTest, ScreenSizeIsFilledIntoTheResolutionWarning)
{
    // The stored size is composed into the warning: 1024 and 768 appear as "1024x768" at the start
    // of the English text.
    SetScreenSize(1024, 768);
    const std::string text = MessageText(Msg::LowResolutionWarning, kLanguageEnglish);
    // rfind with position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind("Your screen resolution is 1024x768. Skiffmark can work", 0), 0u) << text;
    EXPECT_NE(text.find("<a href=\""), std::string::npos);
}

// Help entries in both languages must begin with the https scheme and end with the character '$'.
TEST(MessagesTest, HelpAddressesEndWithTheQueryMark)
{
    for (int id : {3218, 3219, 3220, 3221, 3222, 3230, 3231, 3232, 3233, 3247}) {
        for (int language : {kLanguageEnglish, kLanguageFrench}) {
            const std::string address = MessageText(id, language);
            SCOPED_TRACE(address);
            EXPECT_EQ(address.rfind("https://", 0), 0u);
            EXPECT_EQ(address.back(), '$');
        }
    }
}

// The first letter of each word is upper-cased and the rest kept as is: a hyphen starts a new
// word, a digit does not, and "URL" stays unchanged.
TEST(MessagesTest, CapitaliseWordsUpperCasesEveryWordStart)
{
    EXPECT_EQ(CapitaliseWords("URL"), "URL");
    EXPECT_EQ(CapitaliseWords("e-mail address"), "E-Mail Address");
    EXPECT_EQ(CapitaliseWords("im2go x"), "Im2go X");
}

}  // namespace
