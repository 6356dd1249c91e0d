/*
 * Computes lowercase hex SHA-256 digests of a buffer, or of a file read in 64 KiB chunks, through
 * OpenSSL's EVP interface. It also compares digests regardless of letter case. A unique_ptr owns
 * the context, so it is freed on every return and on the exceptions thrown when SHA-256 cannot be
 * set up or finished.
 */
#include "core/update/Sha256.h"

#include <openssl/evp.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace skiffmark {

namespace {

struct TDigestContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using TDigestContext = std::unique_ptr<EVP_MD_CTX, TDigestContextFree>;

TDigestContext NewContext()
{
    TDigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return context;
}

std::string Finish(EVP_MD_CTX *context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        throw std::runtime_error("SHA-256 could not be computed");
    static const char *const kHex = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    // For SHA-256 the length is 32, giving 64 characters, high nibble first.
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes)
{
    TDigestContext context = NewContext();
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    return Finish(context.get());
}

std::optional<std::string> FileSha256Hex(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    TDigestContext context = NewContext();
    std::vector<char> buffer(1 << 16);
    // The last short read sets eof and fail, but gcount still counts its bytes, so they are hashed
    // before the loop ends. An empty file gives the digest of no bytes.
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (file.gcount() > 0)
            EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(file.gcount()));
    }
    // bad() tells a read error apart from the normal end of the file.
    if (file.bad())
        return std::nullopt;
    return Finish(context.get());
}

bool SameDigest(std::string_view a, std::string_view b)
{
    // Empty input never matches, so an empty expected digest rejects every file.
    if (a.size() != b.size() || a.empty())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace skiffmark
