/*
 * Builds the protocol and file-type check lists from the scheme choices and the extension manager,
 * and sorts each by a folded form of its caption. It also converts between a list's check marks
 * and the stored setting value. CheckedItems parses a stored value into one flag per item, and
 * AcceptedValue turns the flags back into a value. Both match flags to items by position, so they
 * must be given the same item vector in the same order. The sort is stable, so items whose keys
 * are equal keep the order their source gave them.
 */
#include "core/config/CheckItems.h"

#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

namespace {

// The base letter of a Latin-1 letter written in UTF-8 as C3 xx, or 0.
char LatinBase(unsigned char second)
{
    // The table has two halves of 32 entries, for second bytes 80..9F and A0..BF. A '.' marks a
    // position that has no base letter.
    static const char kBases[] = "aaaaaaaceeeeiiii"
                                 "dnooooo.ouuuuyts"  // C3 80..9F
                                 "aaaaaaaceeeeiiii"
                                 "dnooooo.ouuuuyty";  // C3 A0..BF
    // Only second bytes 80..BF are in the table. For any other byte, 0 is returned and SortKey
    // keeps the C3 byte as it is.
    if (second < 0x80 || second > 0xBF)
        return 0;
    const char base = kBases[second - 0x80];
    return base == '.' ? 0 : base;
}

// Case and Latin accents folded, punctuation and spaces before digits and
// letters, so that the bracketed entries come first and "Émulateurs" sorts
// among the e's, as in a sorted list box.
std::string SortKey(const std::string &caption)
{
    std::string key;
    key.reserve(caption.size());
    for (std::size_t at = 0; at < caption.size(); ++at) {
        const auto byte = static_cast<unsigned char>(caption[at]);
        // The at + 1 guard keeps a C3 in the last position from reading past the end; such a byte
        // is handled like any other byte of 0x80 or above.
        if (byte == 0xC3 && at + 1 < caption.size()) {
            if (const char base = LatinBase(static_cast<unsigned char>(caption[at + 1]))) {
                key.push_back(base);
                // The second byte was folded together with the first, so it is skipped.
                ++at;
                continue;
            }
        }
        const bool alphanumeric = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                                  (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
        // Every ASCII byte other than a digit or letter becomes 1..32, below '0' (48), so
        // punctuation and spaces sort first. For example, ' ' (0x20) becomes 1 and '[' (0x5B)
        // becomes 28. Different signs can share a key: '@' (0x40) also becomes 1. Bytes of 0x80
        // and above go through the alphanumeric branch.
        key.push_back(alphanumeric ? ToLowerAscii(caption[at]) : static_cast<char>(1 + (byte & 0x1F)));
    }
    return key;
}

void SortByCaption(std::vector<TCheckItem> &items)
{
    // Both keys are recomputed at every comparison. Because the sort is stable, items whose keys
    // are equal keep their source order.
    std::stable_sort(items.begin(), items.end(),
                     [](const TCheckItem &a, const TCheckItem &b) { return SortKey(a.caption) < SortKey(b.caption); });
}

}  // namespace

std::vector<TCheckItem> ProtocolItems()
{
    std::vector<TCheckItem> items;
    for (const TSchemeChoice &choice : SchemeChoices())
        items.push_back({choice.scheme, choice.description});
    SortByCaption(items);
    return items;
}

std::vector<TCheckItem> FileTypeItems()
{
    std::vector<TCheckItem> items;
    // When there is no extension manager, the list is empty.
    if (const TExtensionManager *manager = ExtensionManager()) {
        for (const TTypeChoice &choice : manager->TypeChoices())
            items.push_back({choice.name, choice.label});
    }
    SortByCaption(items);
    return items;
}

std::vector<bool> CheckedItems(const std::vector<TCheckItem> &items, const std::string &accepted)
{
    // The match with "all" is exact, so a value of "All" is parsed as a name.
    std::vector<bool> checked(items.size(), accepted == "all");
    if (accepted == "all")
        return checked;
    std::vector<std::string> names;
    std::size_t start = 0;
    // The loop runs while start <= size, so the part after the last bar is read. Empty parts are
    // skipped. For example, "a|b": the bar at 1 gives "a" and start becomes 2; find returns npos,
    // which is clamped to 3, giving "b"; start becomes 4 and the loop ends. "http||ftp|" gives
    // {"http", "ftp"}.
    while (start <= accepted.size()) {
        const std::size_t bar = std::min(accepted.find('|', start), accepted.size());
        if (bar > start)
            names.push_back(accepted.substr(start, bar - start));
        start = bar + 1;
    }
    for (std::size_t item = 0; item < items.size(); ++item)
        checked[item] = std::find(names.begin(), names.end(), items[item].name) != names.end();
    return checked;
}

std::string AcceptedValue(const std::vector<TCheckItem> &items, const std::vector<bool> &checked)
{
    // When every flag is set the result is "all", so a value of "all" survives a round trip. With
    // no items, the result is the empty string.
    if (!items.empty() && std::all_of(checked.begin(), checked.end(), [](bool on) { return on; }))
        return "all";
    std::string value;
    // The loop stops at the shorter of the two vectors. For items a, b, c with flags true, false,
    // true, the result is "a|c".
    for (std::size_t item = 0; item < items.size() && item < checked.size(); ++item) {
        if (!checked[item])
            continue;
        if (!value.empty())
            value += '|';
        value += items[item].name;
    }
    return value;
}

}  // namespace skiffmark
