// gzip bodies decompressed with a bound on what comes out, so that a small
// file cannot grow into gigabytes in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skiffmark {

// True when data begins with the gzip magic bytes.
bool LooksGzipped(std::string_view data);

struct TGunzipResult {
    std::string text;
    bool cut = false;      // more would have come out than maxBytes: text holds the first maxBytes
    bool damaged = false;  // not gzip, or broken or ending early: text holds what came out before
};

// Each member of a multi-member file in turn.
TGunzipResult Gunzip(std::string_view data, std::size_t maxBytes);

}  // namespace skiffmark
