// A rule's expression as Java's regular expressions (java.util.regex) must
// be written to find the same URLs, for the URL filters of crawlers written
// in Java. Only constructs both engines read alike pass; anything else is
// refused with the reason, never changed silently.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

struct TJavaPattern {
    bool ok = false;
    std::string pattern;  // when ok: the expression for Java
    std::string reason;   // when not: why Java would read it differently
};

// The rule syntax is first made explicit (the g modifier becomes lazy or
// greedy quantifiers, as the engine here reads it). The line-break settings
// of a rule ("." matches line breaks, "^" and "$" match at them) are left
// out: a URL holds no line break, so they cannot change what it matches.
TJavaPattern JavaPatternOf(std::string_view ruleExpression);

// text with every character that is not a letter or digit escaped, for both
// engines ("\" before a character that is not a letter is that character).
std::string QuoteForJava(std::string_view text);

}  // namespace skiffmark
