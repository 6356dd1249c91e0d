// What the HTTP library of this build can do, and the versions of it and of
// its TLS library. Facts of the installed system, asked by the walkers and
// shown by the windows.
#pragma once

#include <string>
#include <vector>

namespace skiffmark {

// Readies the library once per process; every use of it comes after.
void InitialiseHttpLibrary();

// True when the HTTP library can speak TLS (https).
bool TlsAvailable();
// Whether the installed libcurl speaks HTTP/2.
bool Http2Available();
// The content encodings the installed libcurl decodes, in the order it offers them.
std::vector<std::string> DecodedContentEncodings();

// The versions of the HTTP and TLS libraries in use, for the About box.
std::string HttpLibraryVersion();
std::string TlsLibraryVersion();

}  // namespace skiffmark
