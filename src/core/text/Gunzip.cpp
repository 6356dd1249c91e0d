/*
 * Decompresses one or more gzip members in a row with zlib, handing the input over in slices and
 * draining the output through a fixed stack buffer into a string capped at maxBytes. The loop
 * stops at the cap, at the end of the last member, or when zlib reports an error or can make no
 * progress. Which of these happened decides whether cut or damaged is set.
 */
#include "core/text/Gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace skiffmark {

bool LooksGzipped(std::string_view data)
{
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

TGunzipResult Gunzip(std::string_view data, std::size_t maxBytes)
{
    TGunzipResult result;
    if (!LooksGzipped(data)) {
        result.damaged = true;
        return result;
    }
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a bare zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        result.damaged = true;
        return result;
    }
    // zlib counts in unsigned int: the input is handed over in slices.
    constexpr std::size_t kSlice = UINT_MAX / 2;
    std::size_t consumed = 0;
    char buffer[64 * 1024];
    bool ended = false;
    while (true) {
        if (stream.avail_in == 0 && consumed < data.size()) {
            const std::size_t slice = std::min(kSlice, data.size() - consumed);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data() + consumed));
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof(buffer);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof(buffer) - stream.avail_out;
        // text never grows past maxBytes, so room cannot wrap. E.g. maxBytes 100 with 80 held and
        // 50 produced appends 20 and sets cut; output that ends exactly at maxBytes is not cut.
        const std::size_t room = maxBytes - result.text.size();
        result.text.append(buffer, std::min(produced, room));
        if (produced > room) {
            result.cut = true;
            break;
        }
        if (status == Z_STREAM_END) {
            // Counts the unused bytes of the current slice plus those never handed over.
            // inflateReset keeps next_in and avail_in, so the next member is read from where the
            // last one stopped.
            const std::size_t left = stream.avail_in + (data.size() - consumed);
            const std::string_view rest = data.substr(data.size() - left);
            // Another member follows, or the end (padding after the last member is ignored).
            if (!LooksGzipped(rest)) {
                ended = true;
                break;
            }
            inflateReset(&stream);
            continue;
        }
        // No progress: the input ends inside a member (or zlib is stuck, which is no better).
        if (status == Z_BUF_ERROR && (stream.avail_in > 0 || consumed == data.size()))
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    if (!ended && !result.cut)
        result.damaged = true;
    return result;
}

}  // namespace skiffmark
