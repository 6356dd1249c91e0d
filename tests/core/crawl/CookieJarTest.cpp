/*
 * Tests TCookieJar, which takes the text of a Set-Cookie header for the page that sent it and
 * reports what it did as a TOutcome. HeaderFor then builds the Cookie header for a later request.
 * Take also fills a TCookie with the parsed cookie. Every call gets the fixed time kNow, or a time
 * derived from it, so expiry does not depend on the clock.
 */
#include "core/crawl/CookieJar.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// Seconds: a Max-Age of 10 has run out at kNow + 11, the 1970 date lies before kNow and the 2100
// date after it.
constexpr std::int64_t kNow = 1'800'000'000;

// One row: a header sent by setBy, the outcome expected from Take, and the Cookie header expected
// for a request to sentTo.
struct TSetCase {
    const char *header;
    const char *setBy;
    TCookieJar::TOutcome outcome;
    const char *sentTo;  // the Cookie header for a request there afterwards
    const char *sent;
};

TEST(CookieJarTest, CookiesGoBackWhereTheyApply)
{
    using O = TCookieJar::TOutcome;
    // Without Path, a cookie from "/a/page.html" applies under "/a" only. Without Domain, it goes
    // only to the exact host that set it. "Path=/a" does not cover "/ab". A Domain that is too
    // broad or that does not cover the sender is ignored. A Secure cookie is stored but sent only
    // over https. Max-Age=0 or a past Expires is ignored. The port never matters, as 8080 against
    // 9090 shows.
    const TSetCase kCases[] = {
        {"sid=1", "http://www.site.example/a/page.html", O::Stored, "http://www.site.example/a/other", "sid=1"},
        {"sid=1", "http://www.site.example/a/page.html", O::Stored, "http://www.site.example/b/", ""},
        {"sid=1", "http://www.site.example/a/page.html", O::Stored, "http://other.site.example/a/", ""},
        {"sid=1; Path=/", "http://www.site.example/a/page.html", O::Stored, "http://www.site.example/b/", "sid=1"},
        {"sid=1; Path=/a", "http://www.site.example/", O::Stored, "http://www.site.example/ab", ""},
        {"sid=1; Domain=.site.example; Path=/", "http://www.site.example/", O::Stored, "http://img.site.example/",
         "sid=1"},
        {"sid=1; Domain=example; Path=/", "http://www.site.example/", O::Ignored, "http://www.site.example/", ""},
        {"sid=1; Domain=elsewhere.example", "http://www.site.example/", O::Ignored, "http://elsewhere.example/", ""},
        {"sid=1; Path=/; Secure", "http://www.site.example/", O::Stored, "http://www.site.example/", ""},
        {"sid=1; Path=/; Secure", "https://www.site.example/", O::Stored, "https://www.site.example/x", "sid=1"},
        {"sid=1; Path=/; Max-Age=0", "http://www.site.example/", O::Ignored, "http://www.site.example/", ""},
        {"sid=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "http://www.site.example/", O::Ignored,
         "http://www.site.example/", ""},
        {"sid=1; Path=/; Expires=Fri, 01 Jan 2100 00:00:00 GMT", "http://www.site.example/", O::Stored,
         "http://www.site.example:8080/", "sid=1"},
        {"no equals sign", "http://www.site.example/", O::Ignored, "http://www.site.example/", ""},
        {"c=1; Path=/", "http://127.0.0.1:8080/", O::Stored, "http://127.0.0.1:9090/x", "c=1"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.header << " from " << c.setBy);
        // A new jar for each row, so no case sees another's cookies.
        TCookieJar jar;
        TCookie cookie;
        EXPECT_EQ(jar.Take(c.header, c.setBy, kNow, cookie), c.outcome);
        EXPECT_EQ(jar.HeaderFor(c.sentTo, kNow), c.sent);
    }
}

TEST(CookieJarTest, RefreshUpdatesAndExpiryRemoves)
{
    TCookieJar jar;
    TCookie cookie;
    const char *page = "http://www.site.example/";
    EXPECT_EQ(jar.Take("sid=1; Path=/; Expires=Fri, 01 Jan 2100 00:00:00 GMT", page, kNow, cookie),
              TCookieJar::TOutcome::Stored);
    EXPECT_EQ(cookie.expiresText, "Fri, 01 Jan 2100 00:00:00 GMT");
    // Without a Domain attribute the cookie's domain is the sender's host.
    EXPECT_EQ(cookie.domain, "www.site.example");
    // Same name, path and host replaces the value; the cookie keeps its place ahead of "other".
    EXPECT_EQ(jar.Take("sid=2; Path=/", page, kNow, cookie), TCookieJar::TOutcome::Refreshed);
    EXPECT_EQ(jar.Take("other=x; Path=/", page, kNow, cookie), TCookieJar::TOutcome::Stored);
    EXPECT_EQ(jar.HeaderFor(page, kNow), "sid=2; other=x");
    // A Max-Age of 0 for a cookie already held deletes it rather than being ignored.
    EXPECT_EQ(jar.Take("sid=; Path=/; Max-Age=0", page, kNow, cookie), TCookieJar::TOutcome::Removed);
    EXPECT_EQ(jar.HeaderFor(page, kNow), "other=x");
    // A cookie with a lifetime is dropped once it has passed.
    EXPECT_EQ(jar.Take("short=x; Path=/; Max-Age=10", page, kNow, cookie), TCookieJar::TOutcome::Stored);
    EXPECT_EQ(jar.HeaderFor(page, kNow + 11), "other=x");
}

TEST(CookieJarTest, LongerPathsGoFirst)
{
    TCookieJar jar;
    TCookie cookie;
    jar.Take("a=root; Path=/", "http://h.example/", kNow, cookie);
    jar.Take("b=deep; Path=/x/y", "http://h.example/", kNow, cookie);
    jar.Take("c=mid; Path=/x", "http://h.example/", kNow, cookie);
    // Cookies whose path is longer come first, whatever order they were set in.
    EXPECT_EQ(jar.HeaderFor("http://h.example/x/y/z", kNow), "b=deep; c=mid; a=root");
}

TEST(CookieJarTest, DistinctCookiesAreBoundedAndRefreshesCostNothing)
{
    TCookieJar jar;
    TCookie cookie;
    const char *page = "http://www.site.example/";
    // A session cookie sent again with every page, far more often than the bound.
    for (std::size_t i = 0; i < 3 * TCookieJar::kMaxCookies; ++i)
        ASSERT_NE(jar.Take("session=s" + std::to_string(i) + "; Path=/", page, kNow, cookie),
                  TCookieJar::TOutcome::Refused);
    // Each repeat replaces the one session cookie, so 3 * kMaxCookies refreshes still leave a
    // count of 1.
    EXPECT_EQ(jar.Count(), 1u);
    for (std::size_t i = 1; i < TCookieJar::kMaxCookies; ++i)
        ASSERT_EQ(jar.Take("c" + std::to_string(i) + "=v; Path=/", page, kNow, cookie), TCookieJar::TOutcome::Stored);
    // Session plus c1 to c(kMaxCookies-1) fill the bound exactly, so one more new name is refused.
    EXPECT_EQ(jar.Take("one-too-many=v; Path=/", page, kNow, cookie), TCookieJar::TOutcome::Refused);
    // Past the bound the cookies held still go back and still refresh.
    EXPECT_EQ(jar.Take("session=last; Path=/", page, kNow, cookie), TCookieJar::TOutcome::Refreshed);
    const std::string header = jar.HeaderFor(page, kNow);
    // The header must start with the refreshed session value, still in its first place, followed
    // by c1.
    EXPECT_EQ(header.rfind("session=last; c1=v", 0), 0u) << header.substr(0, 40);
    EXPECT_EQ(header.find("one-too-many"), std::string::npos);
}

}  // namespace
