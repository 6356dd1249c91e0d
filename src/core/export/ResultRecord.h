// A result as the CSV and JSON Lines exports write it: values that do not
// change with the interface language (scheme and category names, not their
// captions), so that scripts can read them.
#pragma once

#include "core/results/LinkStatus.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace skiffmark {

struct TResultRecord {
    std::string url;
    std::int32_t category = 0;  // the kind code of the result view
    std::string protocol;       // the scheme name: "http", "mailto", "unknown"
    std::string type;           // the file-type category name ("bitmap", "web"...); empty when none
    std::string host;           // the item's host; empty when none
    std::string domain;         // the host without its first label (two dots or more), else the host
    std::string tld;            // the text after the host's last dot
    TLinkStatus status;         // a check's or a walk's; NotChecked when none was told
};

// The record of an item of the result view (texts as the store holds them).
TResultRecord ResultRecordOf(std::string_view item, std::int32_t category, const TLinkStatus &status = {});

}  // namespace skiffmark
