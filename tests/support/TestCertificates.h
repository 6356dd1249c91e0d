// Certificates made for one test: a certificate authority, a server
// certificate for 127.0.0.1 it signed, and an unrelated authority that
// trusts nothing the server shows. Written as PEM files into a folder the
// test owns, so that a client trusts the server only through CaFile().
#pragma once

#include <string>

namespace skiffmark::test {

class TTestCertificates {
public:
    // Writes the files into folder, which must exist; throws
    // std::runtime_error when a key or certificate cannot be made or written.
    explicit TTestCertificates(const std::string &folder);

    // The authority that signed the server certificate.
    const std::string &CaFile() const { return m_caFile; }
    // An authority of its own: trusting only it must fail against the server.
    const std::string &OtherCaFile() const { return m_otherCaFile; }
    // The server certificate, for 127.0.0.1 and localhost.
    const std::string &CertificateFile() const { return m_certificateFile; }
    // The server certificate's private key, unencrypted.
    const std::string &KeyFile() const { return m_keyFile; }

private:
    std::string m_caFile;
    std::string m_otherCaFile;
    std::string m_certificateFile;
    std::string m_keyFile;
};

}  // namespace skiffmark::test
