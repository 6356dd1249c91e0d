/*
 * Reports what the installed libcurl offers by reading its runtime feature bits, after making sure
 * the library's global setup has run. The two version queries read the same info block without
 * that setup.
 */
#include "core/platform/HttpLibrary.h"

#include <curl/curl.h>

#include <mutex>

namespace skiffmark {

void InitialiseHttpLibrary()
{
    // call_once runs the global setup exactly once, even when several threads ask for it at the
    // same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::vector<std::string> DecodedContentEncodings()
{
    InitialiseHttpLibrary();
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    std::vector<std::string> encodings;
    if (!info)
        return encodings;
    // One zlib feature bit covers both deflate and gzip, so both names are added together.
    if (info->features & CURL_VERSION_LIBZ) {
        encodings.emplace_back("deflate");
        encodings.emplace_back("gzip");
    }
    if (info->features & CURL_VERSION_BROTLI)
        encodings.emplace_back("br");
    if (info->features & CURL_VERSION_ZSTD)
        encodings.emplace_back("zstd");
    return encodings;
}

bool Http2Available()
{
    InitialiseHttpLibrary();
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_HTTP2) != 0;
}

bool TlsAvailable()
{
    InitialiseHttpLibrary();
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

std::string HttpLibraryVersion()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    // Gives an empty string when the info block or its field is null, because building a
    // std::string from a null pointer is undefined.
    return info && info->version ? info->version : "";
}

std::string TlsLibraryVersion()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version ? info->ssl_version : "";
}

}  // namespace skiffmark
