// One page's collected items on their way from a walker to the result store:
// the walker works out each item's hash and category on its own thread, so
// that the GUI thread only looks up and appends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace skiffmark {

struct TFoundItem {
    std::string_view item;  // the producer keeps the text alive during the hand-over
    std::uint64_t hash;     // HashText(item)
    std::int32_t category;
    std::uint8_t linkSource = 0;  // a TLinkSource: the tag and attribute it came from, 0 when not told
};

struct TFoundItems {
    std::string_view pageURL;
    std::uint64_t pageHash = 0;  // HashText(pageURL)
    std::vector<TFoundItem> items;  // in the order handed over
};

} // namespace skiffmark
