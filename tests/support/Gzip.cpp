/*
 * Compresses a text with zlib into gzip-framed bytes in one deflate call, then trims the buffer to
 * the bytes actually written.
 */
#include "support/Gzip.h"

#include <zlib.h>

namespace skiffmark::test {

std::string GzipOf(const std::string &text, int level)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The 64 bytes beyond compressBound leave room for gzip's larger header and trailer, so one
    // Z_FINISH call completes the stream.
    std::string out(compressBound(static_cast<uLong>(text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace skiffmark::test
