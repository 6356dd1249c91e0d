// One page's collected items on their way from a walker to the result store:
// the walker works out each item's hash and category on its own thread, so
// that the GUI thread only looks up and appends.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace skiffmark {

class TSiteWalkerCapabilities;

struct TFoundItem {
    std::string_view item;  // the producer keeps the text alive during the hand-over
    std::uint64_t hash;     // HashText(item)
    std::int32_t category;
    std::uint8_t linkSource = 0;  // a TLinkSource: the tag and attribute it came from, 0 when not told
    // The walker took it into its frontier: its own fetch will tell the
    // item's status, no check is needed (only told when links are checked).
    bool walkerFetches = false;
};

struct TFoundItems {
    std::string_view pageURL;
    std::uint64_t pageHash = 0;     // HashText(pageURL)
    std::vector<TFoundItem> items;  // in the order handed over
    // The settings the items are checked with; null when their site does not check its links.
    std::shared_ptr<const TSiteWalkerCapabilities> checkSettings;
};

}  // namespace skiffmark
