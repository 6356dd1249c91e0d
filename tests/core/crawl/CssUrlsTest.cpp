// The url() addresses of CSS texts, read as a browser's CSS reader reads them.
#include "core/crawl/CssUrls.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// One row: a label for the trace, the CSS text, and the addresses expected in order of appearance,
// unquoted and unescaped.
struct TCssCase {
    const char *name;
    std::string css;
    std::vector<std::string> addresses;
};

TEST(CssUrlsTest, ReadsUrlFunctionsAsBrowsersDo)
{
    // "url(" must begin a name of its own, so a letter, "-" or "_" before it makes it text. In an
    // unquoted address, a blank, quote, "(" or escaped line end spoils the whole url(), which then
    // yields nothing. A hex escape takes up to six digits and one blank, as "\62\000063" gives
    // "bc". It is written as UTF-8, and "\0" or a final backslash gives the replacement character.
    // An address cut off at the end of input is still returned.
    const std::vector<TCssCase> cases = {
        {"empty", "", {}},
        {"no url", "color: red; margin: 0", {}},
        {"unquoted", "background:url(a.png)", {"a.png"}},
        {"double quotes", "background: url(\"a b.png\")", {"a b.png"}},
        {"single quotes", "background: url('a.png')", {"a.png"}},
        {"blanks inside the parentheses", "url(  a.png  ) url(\n 'b.png' \t)", {"a.png", "b.png"}},
        {"any letter case", "URL(a.png) Url(b.png)", {"a.png", "b.png"}},
        {"several in one declaration", "background: url(a.png), url(b.png) no-repeat", {"a.png", "b.png"}},
        {"empty ones give nothing", "url() url('') url(\"\")", {}},
        {"data: address with commas and semicolons",
         "url(data:image/png;base64,iVB,OR)",
         {"data:image/png;base64,iVB,OR"}},
        {"quoted data: address with a parenthesis",
         "url(\"data:image/svg+xml;utf8,<svg>(x)</svg>\")",
         {"data:image/svg+xml;utf8,<svg>(x)</svg>"}},
        {"query string", "url(/img.php?a=1&b=2)", {"/img.php?a=1&b=2"}},
        {"escaped parenthesis and blank unquoted", R"(url(a\)b\ c.png))", {"a)b c.png"}},
        {"hex escape with its blank", R"(url(\61 .png) url('\62\000063.png'))", {"a.png", "bc.png"}},
        {"hex escape of a non-ASCII letter", R"(url(caf\e9.png))", {"caf\xC3\xA9.png"}},
        {"null escape becomes the replacement", R"(url(\0 x))", {"\xEF\xBF\xBDx"}},
        {"escaped quote in a string", R"(url("a\"b.png"))", {"a\"b.png"}},
        {"escaped line end continues a string", "url('a\\\nb.png')", {"ab.png"}},
        {"line end breaks a string, the rest is read on", "url('a\nb.png) url(c.png)", {"c.png"}},
        {"its closing quote then opens a string", "url('a\nb.png') url(c.png)", {}},
        {"comment hides a url", "/* url(no.png) */ url(yes.png)", {"yes.png"}},
        {"comment between declarations", "a{b:url(x.png)/*c*/;d:url(y.png)}", {"x.png", "y.png"}},
        {"unterminated comment hides the rest", "url(a.png) /* url(b.png)", {"a.png"}},
        {"url inside another string is text", "content: \"url(no.png)\"; x: url(yes.png)", {"yes.png"}},
        {"part of a longer name", "myurl(no.png) -url(no2.png) _url(no3.png)", {}},
        {"blank inside an unquoted address", "url(a b.png) url(c.png)", {"c.png"}},
        {"quote inside an unquoted address", "url(a'b.png) url(c.png)", {"c.png"}},
        {"parenthesis inside an unquoted address", "url(a(b.png) url(c.png)", {"c.png"}},
        {"something after the string", "url('a.png' x) url(c.png)", {"c.png"}},
        {"unterminated unquoted at the end", "background: url(a.png", {"a.png"}},
        {"unterminated string at the end", "background: url('a.png", {"a.png"}},
        {"backslash at the very end", "url(a\\", {"a\xEF\xBF\xBD"}},
        {"escaped line end in an unquoted address", "url(a\\\nb) url(c.png)", {"c.png"}},
        {"import with url", "@import url(\"theme.css\") screen;", {"theme.css"}},
        {"font sources", "src: url(f.woff2) format('woff2'), url(f.woff) format('woff')", {"f.woff2", "f.woff"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The trace names the failing row, since all rows run in one test.
        EXPECT_EQ(FindCssUrls(row.css), row.addresses);
    }
}

}  // namespace
