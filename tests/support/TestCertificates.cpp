/*
 * Creates a small certificate chain with OpenSSL for TLS tests: a self-signed authority, a server
 * certificate it signs, and a second self-signed authority unrelated to the server, each with a
 * fresh P-256 key. Every OpenSSL object is held by a unique_ptr whose deleter calls the matching
 * free function. Every step goes through Check, which throws with OpenSSL's first queued error
 * added. The constructor makes all keys and certificates before writing any file.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <span>
#include <stdexcept>

namespace skiffmark::test {

namespace {

// Turns a free function given as a template argument into a unique_ptr deleter, so each alias
// below frees with its own function.
template <auto Free>
struct TFree {
    template <typename T>
    void operator()(T *object) const
    {
        Free(object);
    }
};

using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY_free>>;
using TCertificate = std::unique_ptr<X509, TFree<X509_free>>;
using TExtension = std::unique_ptr<X509_EXTENSION, TFree<X509_EXTENSION_free>>;
using TBignum = std::unique_ptr<BIGNUM, TFree<BN_free>>;
using TBio = std::unique_ptr<BIO, TFree<BIO_free>>;

constexpr long kDaySeconds = 24L * 60 * 60;

[[noreturn]] void Fail(const std::string &what)
{
    std::string message = "test certificates: " + what;
    // Only the oldest queued error is added to the message.
    if (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof(text));
        message += ": ";
        message += text;
    }
    // Left in the queue, the errors would show up in the next, unrelated TLS failure.
    ERR_clear_error();
    throw std::runtime_error(message);
}

void Check(bool ok, const std::string &what)
{
    if (!ok)
        Fail(what);
}

TKey MakeKey()
{
    // An elliptic-curve key on P-256, made in the default library context.
    TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Check(key != nullptr, "cannot make a key");
    return key;
}

struct TExtensionText {
    int nid;
    const char *value;
};

// Both key identifiers are there because a strict verifier asks for them.
constexpr TExtensionText kAuthorityExtensions[] = {
    {NID_basic_constraints, "critical,CA:TRUE"},
    {NID_key_usage, "critical,keyCertSign,cRLSign"},
    {NID_subject_key_identifier, "hash"},
};
// The server extensions mark it as no authority, usable for signing and server authentication
// only, and name both loopback forms; keyid:always makes a missing issuer key identifier an error.
constexpr TExtensionText kServerExtensions[] = {
    {NID_basic_constraints, "critical,CA:FALSE"},
    {NID_key_usage, "critical,digitalSignature"},
    {NID_ext_key_usage, "serverAuth"},
    {NID_subject_alt_name, "IP:127.0.0.1, DNS:localhost"},
    {NID_subject_key_identifier, "hash"},
    {NID_authority_key_identifier, "keyid:always"},
};

// Without an issuer the certificate signs itself with its own key.
TCertificate MakeCertificate(const char *commonName, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey,
                             std::span<const TExtensionText> extensions)
{
    TCertificate certificate(X509_new());
    Check(certificate != nullptr, "cannot make a certificate");
    X509 *made = certificate.get();
    Check(X509_set_version(made, X509_VERSION_3) == 1, "cannot set the certificate version");

    // Random, so that no two runs hand out the same issuer and serial pair.
    TBignum serial(BN_new());
    // 127 random bits with the top one set give a positive serial of exactly 127 bits, which fits
    // in 16 bytes.
    Check(serial != nullptr && BN_rand(serial.get(), 127, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(made)) != nullptr,
          "cannot set a serial number");

    // A day back, so that a clock a little behind still finds it valid.
    Check(X509_gmtime_adj(X509_getm_notBefore(made), -kDaySeconds) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(made), 30 * kDaySeconds) != nullptr,
          "cannot set the validity");

    X509_NAME *subject = X509_get_subject_name(made);
    Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName),
                                     -1, -1, 0) == 1,
          "cannot set the subject");
    // A self-signed certificate names itself as issuer; any other takes the issuer's subject.
    Check(X509_set_issuer_name(made, issuer ? X509_get_subject_name(issuer) : subject) == 1, "cannot set the issuer");
    // Before the extensions: the subject key identifier is a hash of it.
    Check(X509_set_pubkey(made, key) == 1, "cannot set the public key");

    for (const auto &[nid, value] : extensions) {
        X509V3_CTX context{};
        // The context names the issuer, so the authority key identifier is read from the issuer's
        // subject key identifier; a self-signed certificate names itself.
        X509V3_set_ctx(&context, issuer ? issuer : made, made, nullptr, nullptr, 0);
        TExtension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        Check(extension != nullptr && X509_add_ext(made, extension.get(), -1) == 1,
              std::string("cannot add the extension ") + value);
    }

    // Signed with SHA-256 by the issuer's key when one is given, otherwise by its own key.
    Check(X509_sign(made, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "cannot sign the certificate");
    return certificate;
}

TBio OpenForWriting(const std::string &path)
{
    TBio file(BIO_new_file(path.c_str(), "w"));
    Check(file != nullptr, "cannot create " + path);
    return file;
}

// Flushed here: BIO_free would close the file without saying whether the write failed.
void Close(TBio &file, const std::string &path)
{
    // If the flush fails, Check throws before reset, and the unique_ptr still frees the file.
    Check(BIO_ctrl(file.get(), BIO_CTRL_FLUSH, 0, nullptr) > 0, "cannot write " + path);
    file.reset();
}

void WriteCertificate(const std::string &path, X509 *certificate)
{
    TBio file = OpenForWriting(path);
    Check(PEM_write_bio_X509(file.get(), certificate) == 1, "cannot write " + path);
    Close(file, path);
}

void WriteKey(const std::string &path, EVP_PKEY *key)
{
    TBio file = OpenForWriting(path);
    // No cipher and no passphrase, so the key is written unencrypted.
    Check(PEM_write_bio_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write " + path);
    Close(file, path);
}

}  // namespace

// The four file names are fixed, so a second instance on the same folder overwrites them.
TTestCertificates::TTestCertificates(const std::string &folder)
    : m_caFile(folder + "/ca.pem"), m_otherCaFile(folder + "/other-ca.pem"), m_certificateFile(folder + "/server.pem"),
      m_keyFile(folder + "/server-key.pem")
{
    const TKey caKey = MakeKey();
    const TCertificate ca = MakeCertificate("Skiffmark Test CA", caKey.get(), nullptr, nullptr, kAuthorityExtensions);

    const TKey serverKey = MakeKey();
    const TCertificate server = MakeCertificate("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), kServerExtensions);

    const TKey otherKey = MakeKey();
    const TCertificate other =
        MakeCertificate("Skiffmark Other Test CA", otherKey.get(), nullptr, nullptr, kAuthorityExtensions);

    // A failure while making keys or certificates leaves no file, but a failure while writing can
    // leave the earlier files behind.
    WriteCertificate(m_caFile, ca.get());
    WriteCertificate(m_otherCaFile, other.get());
    WriteCertificate(m_certificateFile, server.get());
    WriteKey(m_keyFile, serverKey.get());
}

}  // namespace skiffmark::test
