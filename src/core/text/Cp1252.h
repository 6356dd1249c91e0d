// Windows code page 1252 and UTF-8: files of earlier versions were written in
// code page 1252; everything here is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

bool IsValidUtf8(std::string_view text);
// Bytes of the valid UTF-8 sequence that begins at index; 0 when none does.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t index);
std::string Cp1252ToUtf8(std::string_view text);
// Valid UTF-8 sequences are kept; every other byte is taken as code page
// 1252, so one stray byte does not turn the rest of a text into mojibake.
std::string ToUtf8(std::string_view text);
// Valid UTF-8 sequences are kept; every other byte is read as Latin-1 (the
// character U+00XX of byte XX), as the XML export reads it, so that what is
// written is valid UTF-8 whatever the text held.
std::string Latin1ForInvalidUtf8(std::string_view text);
// Bytes that are not part of a valid UTF-8 sequence, and the bytes listed in
// alsoEncode, become "%XX" (upper-case hex); everything else is kept.
std::string PercentEncodeNonUtf8(std::string_view text, std::string_view alsoEncode = {});

}  // namespace skiffmark
