/*
 * Checks the extension catalogue that TExtensionManager builds in a temporary hive: twenty-two
 * categories in a fixed order, each with a numeric code and a list of entries written as a flag
 * digit, a slash and an extension. The fixture builds the hive first and then the manager on it.
 * The tests cover category order and rough sizes, which extensions are active where,
 * ClassifyExtension against an accepted-types string, labels and the dialog listing, how
 * TExtensionList drops entries, and how entries edited in the store are read back.
 */
#include "core/i18n/Messages.h"
#include "core/rules/ExtensionManager.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class ExtensionManagerTest : public testing::Test {
protected:
    // m_temp is declared before m_manager, so it is built first and its hive already exists when
    // the manager is constructed on it; swapping the two declarations would hand the manager an
    // unbuilt hive.
    ExtensionManagerTest() : m_manager(m_temp.Hive()) {}
    TTempHive m_temp;
    TExtensionManager m_manager;
};

// One expected category: its name, its code, and its entry count, which is only approximate.
struct TCategoryCount {
    const char *name;
    int code;
    int entries;
};

TEST_F(ExtensionManagerTest, CategoriesInOrderWithTheirCodesAndAboutTheirCounts)
{
    // Listed in the order the manager reports categories, so the row index here is the category
    // index. The entry counts add up to 7389, the total checked at the end.
    constexpr TCategoryCount kCategories[] = {
        {"web", 73, 109},    {"font", 43, 64},  {"bitmap", 35, 341}, {"audio", 39, 626},    {"video", 41, 319},
        {"vector", 69, 59},  {"cad", 63, 307},  {"db", 71, 213},     {"comp", 55, 430},     {"enc", 57, 148},
        {"exe", 53, 136},    {"disk", 61, 145}, {"system", 49, 182}, {"settings", 51, 471}, {"plugin", 47, 141},
        {"backup", 65, 228}, {"game", 67, 659}, {"doc", 37, 803},    {"data", 45, 1243},    {"dev", 59, 614},
        {"emul", 75, 83},    {"bin", 77, 68},
    };
    ASSERT_EQ(m_manager.CategoryCount(), 22);
    int total = 0;
    for (int index = 0; index < 22; ++index) {
        const auto &expected = kCategories[index];
        const TExtensionList &category = m_manager.Category(index);
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(category.Name(), expected.name);
        EXPECT_EQ(category.Code(), expected.code);
        const int count = static_cast<int>(category.Entries().size());
        // Each count may differ by a twentieth of the expected size plus two, using integer
        // division. For example, bitmap expects 341, so 341 / 20 + 2 = 19 and any count from 322
        // to 360 passes.
        EXPECT_LE(std::abs(count - expected.entries), expected.entries / 20 + 2);
        total += count;
    }
    EXPECT_NEAR(total, 7389, 150);
}

TEST_F(ExtensionManagerTest, NamedExtensionsSitInTheirCategories)
{
    // Pairs of category name and extension that must be active. One extension may sit in several
    // categories, such as zip in comp and game, exe in comp and exe, and html in web and doc.
    const std::pair<const char *, const char *> kActive[] = {
        {"web", "htm"},      {"web", "html"},    {"web", "shtml"},  {"web", "xhtml"},  {"web", "php"},
        {"web", "css"},      {"web", "js"},      {"web", "rss"},    {"web", "asp"},    {"web", "aspx"},
        {"bitmap", "jpg"},   {"bitmap", "jpeg"}, {"bitmap", "gif"}, {"bitmap", "png"}, {"bitmap", "pdf"},
        {"bitmap", "bmp"},   {"audio", "mp3"},   {"audio", "wav"},  {"video", "avi"},  {"video", "mpg"},
        {"video", "swf"},    {"comp", "zip"},    {"comp", "rar"},   {"comp", "7z"},    {"comp", "exe"},
        {"comp", "doc"},     {"exe", "exe"},     {"exe", "bat"},    {"exe", "cgi"},    {"disk", "iso"},
        {"settings", "ini"}, {"backup", "bak"},  {"doc", "txt"},    {"doc", "rtf"},    {"doc", "xls"},
        {"doc", "html"},     {"emul", "nes"},    {"emul", "rom"},   {"dev", "java"},   {"dev", "c"},
        {"dev", "cpp"},      {"bin", "bin"},     {"game", "zip"},
    };
    for (const auto &[name, extension] : kActive) {
        bool found = false;
        for (int index = 0; index < m_manager.CategoryCount(); ++index) {
            // CategoryCodeOf yields kCategoryNotFound when the extension is absent from that
            // category or only held inactive, so found is true only for an active entry.
            if (m_manager.CategoryName(index) == name)
                found = m_manager.CategoryCodeOf(index, extension) != kCategoryNotFound;
        }
        EXPECT_TRUE(found) << name << " " << extension;
    }
}

TEST_F(ExtensionManagerTest, InactiveEntriesAreKeptButNeverMatch)
{
    // Category index and stored entry. A leading "0/" marks an entry as inactive. By the table
    // order above, indexes 1, 3 and 4 are font, audio and video.
    const std::pair<int, const char *> kInactive[] = {
        {1, "0/chm"}, {3, "0/temp"}, {3, "0/txt"}, {3, "0/vb"}, {4, "0/bin"}};
    for (const auto &[index, entry] : kInactive) {
        const auto &entries = m_manager.Category(index).Entries();
        EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry;
        // substr(2) strips the "0/" flag so the bare extension is looked up. It must not match,
        // even though the entry is stored.
        EXPECT_EQ(m_manager.CategoryCodeOf(index, std::string(entry).substr(2)), kCategoryNotFound) << entry;
    }
}

// One call of ClassifyExtension: the extension, a '|'-separated list of accepted category names
// (or "all", "dir", "unknown"), the secured flag and the expected result.
struct TClassifyCase {
    const char *extension;
    const char *accepted;
    bool secured;
    int expected;
};

TEST_F(ExtensionManagerTest, ClassifyExtension)
{
    // The cases show that a match returns the code of the first category in order that holds the
    // extension, plus one when secured (jpg gives 35 or 36). -1 means rejected. Matching is
    // case-sensitive, so "JPG" is unknown and gives 1 under "all". An empty extension needs "dir"
    // (1), or 2 under "all" when secured. zip under "bitmap|game" gives game's 67 because comp is
    // not accepted, and under "bin|unknown" it is rejected because it is a known type. Empty
    // pieces in "|bitmap||" are ignored.
    constexpr TClassifyCase kCases[] = {
        {"jpg", "all", false, 35},         {"jpg", "all", true, 36},
        {"pdf", "all", false, 35},         {"JPG", "all", false, 1},
        {"JPG", "bitmap", false, -1},      {"", "bitmap", false, -1},
        {"", "bitmap|dir", false, 1},      {"", "all", true, 2},
        {"zip", "bitmap", false, -1},      {"zip", "bitmap|game", false, 67},
        {"zip", "bin|unknown", false, -1}, {"zzqx", "bin|unknown", false, 1},
        {"txt", "all", false, 37},         {"html", "all", false, 73},
        {"exe", "all", false, 55},         {"exe", "exe", true, 54},
        {"doc", "doc", false, 37},         {"jpg", "|bitmap||", false, 35},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.extension << " / " << c.accepted);
        // The fourth argument follows the secured flag: 2 when set, 1 otherwise.
        EXPECT_EQ(m_manager.ClassifyExtension(c.extension, c.accepted, c.secured, c.secured ? 2 : 1), c.expected);
    }
}

TEST_F(ExtensionManagerTest, LabelsIndexesAndTheDialogListing)
{
    // Labels come from the message tables, so the language is fixed before comparing text.
    SetLanguage(kLanguageEnglish);
    // Indexes outside 0..21 give the placeholder "-" instead of failing.
    EXPECT_EQ(m_manager.CategoryLabel(-1), "-");
    EXPECT_EQ(m_manager.CategoryLabel(22), "-");
    EXPECT_EQ(m_manager.CategoryLabel(0), "[ web files ]");
    // pdf sits in bitmap, index 2, as the kActive table above also requires.
    EXPECT_EQ(m_manager.CategoryIndexOf("pdf"), 2);
    EXPECT_EQ(m_manager.CategoryIndexOf("no-such-type"), -1);
    // Index 22 is one past the last category, and the lookup reports not found instead of reading
    // out of range.
    EXPECT_EQ(m_manager.CategoryCodeOf(22, "jpg"), kCategoryNotFound);
    const auto choices = m_manager.TypeChoices();
    // 24 choices: the twenty-two categories after two leading pseudo-types, "dir" and "unknown".
    ASSERT_EQ(choices.size(), 24u);
    EXPECT_EQ(choices[0].name, "dir");
    EXPECT_EQ(choices[0].label, "[ untyped / directory ]");
    EXPECT_EQ(choices[1].name, "unknown");
    EXPECT_EQ(choices[23].name, "bin");
}

// Traced: "1/bm" is dropped because the stored "bmp" begins with "bm". "1/BMPX" is lowercased and
// kept. "1/txt" and "1/tx" are dropped because "txt" is already held, even though only as
// inactive. Surrounding spaces are not trimmed, so "axp " matches only with its trailing space.
// The constructor arguments play no part in these checks.
TEST(ExtensionListTest, AddRuleDropsEntriesThatAPrefixAlreadyHolds)
{
    TExtensionList list("\\K", "x", 35, 2237);
    for (const char *entry : {"1/bmp", "1/bm", "1/BMPX", "0/txt", "1/txt", "1/tx", "1/axp "})
        list.AddBuiltIn(entry);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"1/bmp", "1/bmpx", "0/txt", "1/axp "}));
    EXPECT_TRUE(list.HoldsActive("axp "));
    EXPECT_FALSE(list.HoldsActive("axp"));
}

// The first manager fills the store with the built-in lists; the store is then edited by hand and
// read by a second manager.
TEST(ExtensionManagerStorageTest, StoredEntriesAreUsedAsTheyAre)
{
    TTempHive temp;
    const std::string dataKey = std::string(TExtensionManager::kDefaultKey) + "\\Datas";
    std::size_t dataCount = 0;
    {
        // The inner scope ends the first manager before the hive is edited underneath it.
        TExtensionManager first(temp.Hive());
        dataCount = first.Category(18).Entries().size();
        // Each category has its own subkey, with entries under four-digit numbered values starting
        // at "0001".
        EXPECT_EQ(temp.Hive().ReadString(std::string(TExtensionManager::kDefaultKey) + "\\Web", "0001").value, "1/adr");
    }
    // Edited by hand: a capital entry, a removed category, an emptied one.
    temp.Hive().WriteString(std::string(TExtensionManager::kDefaultKey) + "\\Bin", "0001", "1/ZZZ");
    temp.Hive().DeleteKey(std::string(TExtensionManager::kDefaultKey) + "\\Font");
    temp.Hive().DeleteKey(std::string(TExtensionManager::kDefaultKey) + "\\Emul");
    // Recreates Emul as an existing but empty key, unlike Font, which stays deleted.
    temp.Hive().OpenKey(std::string(TExtensionManager::kDefaultKey) + "\\Emul", true);

    // Stored entries are taken as written: Datas keeps its size, and the capitalised "1/ZZZ" is
    // neither lowercased nor pruned and matches Bin's code 77 exactly. The missing Font key is
    // refilled from the built-ins, while the empty Emul key stays empty.
    TExtensionManager second(temp.Reopen());
    EXPECT_EQ(second.Category(18).Entries().size(), dataCount);
    EXPECT_EQ(second.Category(21).Entries().front(), "1/ZZZ");
    EXPECT_EQ(second.CategoryCodeOf(21, "ZZZ"), 77);
    EXPECT_FALSE(second.Category(1).Entries().empty());  // written afresh
    EXPECT_TRUE(second.Category(20).Entries().empty());
}

}  // namespace
