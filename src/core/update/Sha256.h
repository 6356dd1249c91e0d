// SHA-256 digests, as the update document gives them: 64 lowercase
// hexadecimal digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skiffmark {

std::string Sha256Hex(std::string_view bytes);
// The digest of a file's content; nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::string &path);
// The same digest, whatever the case of its letters.
bool SameDigest(std::string_view a, std::string_view b);

}  // namespace skiffmark
