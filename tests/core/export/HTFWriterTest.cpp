#include "core/config/HTFSpec.h"
#include "core/export/HTFWriter.h"
#include "core/i18n/Messages.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

std::string Record(const THTFSpec &layout, int count, const std::vector<std::string> &values,
                   const std::vector<int> &widths = {})
{
    THTFWriter writer(layout);
    writer.BeginFile();
    writer.WriteRecord(count, values, widths);
    writer.EndFile();
    return writer.Output();
}

THTFSpec Padded(int justify, int length, const char *fill)
{
    THTFSpec layout;
    layout.FieldJustify = justify;
    layout.FieldLength = length;
    layout.FieldTrim = fill;
    return layout;
}

TEST(HTFWriterTest, BuiltInTemplates)
{
    const auto templates = BuiltInTemplates();
    ASSERT_EQ(templates.size(), 5u);
    // CSV neither quotes nor escapes: the inner comma makes four parts.
    EXPECT_EQ(Record(templates[0], 3, {"a", "b,c", "d"}), "a,b,c,d\r\n");
    EXPECT_EQ(Record(templates[1], 2, {"a", "b"}), "a;b\r\n");
    // Printer file: widths 5 and 3, values of 2 and 4 characters.
    EXPECT_EQ(Record(templates[3], 2, {"ab", "wxyz"}, {5, 3}), "ab    wxy\r\n");
    EXPECT_EQ(Record(templates[2], 1, {"R&D \xC3\xA9t\xC3\xA9"}),
              "<table>\r\n\t<tr>\r\n\t\t<td>R&amp;D &eacute;t&eacute;</td>\r\n\t</tr>\r\n</table>");
    EXPECT_EQ(Record(templates[4], 2, {"x", "y"}), "\txy");
    // One field asked for out of seven: no separator.
    EXPECT_EQ(Record(templates[0], 1, {"1", "2", "3", "4", "5", "6", "7"}), "1\r\n");
}

struct TJustifyCase {
    int justify;
    int length;
    const char *fill;
    const char *value;
    std::vector<int> widths;
    const char *expected;
};

TEST(HTFWriterTest, JustificationAndWidths)
{
    const TJustifyCase kCases[] = {
        {2, 4, "0", "7", {}, "0007"},
        {1, 0, "*", "ab", {6}, "**ab**"},
        {1, 0, "*", "ab", {5}, "*ab**"},
        {0, 3, ".", "abcdef", {}, "abc"},
        {2, 3, ".", "abcdef", {}, "def"},
        {0, 5, "-=", "a", {}, "a-=-="},      // a whole fill text can pass the width
        {0, 4, "", "ab", {}, "ab"},          // no fill text: nothing to pad with
        {0, 4, "\xA4\xA4", "ab", {}, "ab"},  // a fill text without a whole character: same
        {2, 4, "\xA4", "ab", {}, "ab"},
        {1, 6, "\x80", "ab", {}, "ab"},
        {2, 5, "-=", "a", {}, "-=-=a"},
        {0, 0, " ", "long value", {}, "long value"},
        {7, 4, "_", "ab", {}, "ab__"},                              // unknown justification: left
        {2, 3, " ", "\xC3\xA9t\xC3\xA9", {}, "\xC3\xA9t\xC3\xA9"},  // three characters, five bytes
        // Centred and wider than the field: the middle is kept.
        {1, 3, ".", "abcdef", {}, "bcd"},
        {1, 4, ".", "abcdefg", {}, "bcde"},
        {1, 0, ".", "abcdef", {3}, "bcd"},
        {1, 1, " ", "\xC3\xA9t\xC3\xA9", {}, "t"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Record(Padded(c.justify, c.length, c.fill), 1, {c.value}, c.widths), c.expected);
    }
}

TEST(HTFWriterTest, EscapesAndHtmlEncoding)
{
    EXPECT_EQ(DecodeTemplateEscapes("#013#010|#009|#032|#233"), "\r\n|\t| |\xC3\xA9");
    EXPECT_EQ(DecodeTemplateEscapes("#035010"), "\n");  // a decoded "#" whose code comes later
    EXPECT_EQ(DecodeTemplateEscapes("#999#1"), "#999#1");
    // Existing entities are not doubled; markup from a page cannot pass.
    EXPECT_EQ(HtmlEncodeField("a &amp; b &eacute; <script>\"x\"</script>"),
              "a &amp; b &eacute; &lt;script&gt;&quot;x&quot;&lt;/script&gt;");
    EXPECT_EQ(HtmlEncodeField("\xC2\xA0\xC3\xBF\xE2\x82\xAC"), "&nbsp;&yuml;\xE2\x82\xAC");
}

TEST(HTFWriterTest, HtmlEncodingTakesBytesThatAreNotUtf8AsLatin1)
{
    struct TCase {
        const char *name;
        std::string_view field;
        std::string_view encoded;
    };
    const TCase cases[] = {
        {"a Latin-1 letter from a page", "caf\xE9", "caf&eacute;"},
        {"the same letter in UTF-8", "caf\xC3\xA9", "caf&eacute;"},
        {"both in one field", "\xE9t\xC3\xA9", "&eacute;t&eacute;"},
        {"no-break space and y diaeresis", "\xA0\xFF", "&nbsp;&yuml;"},
        {"a control byte of Latin-1",
         "a\x85"
         "b",
         "a\xC2\x85"
         "b"},
        {"a cut UTF-8 sequence", "x\xC3", "x&Atilde;"},
        {"markup next to a stray byte", "<\xE9>", "&lt;&eacute;&gt;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlEncodeField(c.field), c.encoded);
    }
    // The HTML template turns them into entities like the rest.
    EXPECT_EQ(Record(BuiltInTemplates()[2], 1, {"caf\xE9"}),
              "<table>\r\n\t<tr>\r\n\t\t<td>caf&eacute;</td>\r\n\t</tr>\r\n</table>");
}

TEST(HTFSpecListTest, UserTemplatesFollowTheBuiltInOnes)
{
    TTempHive temp;
    const std::string key = "\\Software\\Orvendel\\Common Settings\\Hybrid TextFile";
    auto addUser = [&](int number, const std::string &name) {
        const std::string user = key + "\\filter-" + (number < 10 ? "0" : "") + std::to_string(number);
        temp.Hive().WriteString(user, "HTFName", name);
        for (const char *text : {"FileBegin", "FileEnd", "RecordBegin", "RecordEnd", "FieldBegin", "FieldEnd",
                                 "FieldSeparator", "FieldTrim"})
            temp.Hive().WriteString(user, text, "");
        for (const char *value : {"FieldJustify", "FieldLength", "Encode"})
            temp.Hive().WriteInteger(user, value, 0);
    };
    for (int i = 0; i < 10; ++i)
        addUser(i, "User " + std::to_string(i));
    THTFSpecList ten(temp.Hive(), key);
    EXPECT_EQ(ten.Count(), 15);
    EXPECT_EQ(ten.Name(5, kLanguageFrench), "User 0");
    EXPECT_EQ(ten.Name(0, kLanguageFrench), "Fichier CSV avec séparateur \",\" - Extension recommandée : *.csv");
    EXPECT_EQ(ten.Name(15, kLanguageEnglish), "");
    EXPECT_EQ(ten.Template(15), nullptr);

    // An empty name or a missing value leaves a template out; a gap ends the list.
    addUser(10, "");
    addUser(11, "Broken");
    temp.Hive().DeleteValue(key + "\\filter-11", "Encode");
    addUser(12, "Kept");
    addUser(14, "After the gap");
    THTFSpecList filtered(temp.Hive(), key);
    EXPECT_EQ(filtered.Count(), 16);
    EXPECT_EQ(filtered.Name(15, kLanguageEnglish), "Kept");
}

}  // namespace
