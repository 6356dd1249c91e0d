// The maker's update server for one test: an https site on 127.0.0.1,
// trusted only through the test's own certificate authority, serving the
// update document and the installers of a release, with a folder for the
// downloaded installer.
#pragma once

#include "core/update/UpdateSettings.h"
#include "support/TempHive.h"
#include "support/TestCertificates.h"
#include "support/TestSite.h"

#include <memory>
#include <string>
#include <vector>

namespace skiffmark::test {

class TUpdateServer {
public:
    TUpdateServer();
    ~TUpdateServer();
    TUpdateServer(const TUpdateServer &) = delete;
    TUpdateServer &operator=(const TUpdateServer &) = delete;

    // Publishes release id with the two installers (the one that installs at
    // once and the one for the exit); their digests go into the document
    // unless given. Call before Start.
    void Publish(const std::string &id, const std::string &installer, const std::string &installerAtExit,
                 const std::string &parameters = "--quiet", const std::string &announcedDigest = {});
    // The document as it stands, or one of the test's own.
    void SetDocument(const std::string &document);
    const std::string &Document() const { return m_document; }
    TTestSite &Site() { return *m_site; }
    void Start();

    // Settings that reach this server and trust it, with instant pauses.
    TUpdateSettings Settings() const;
    // A folder of the test's own, removed with the server.
    const std::string &Folder() const { return m_folder.Path(); }
    std::string InstallerFolder() const { return m_folder.Path() + "/install/"; }

    // An installer that writes its arguments, one per line, into marker.
    static std::string MarkerScript(const std::string &marker);
    // Waits for a file to appear; if it never does, the test runner's time-out ends the test.
    static void WaitForFile(const std::string &path);

private:
    TTempDirectory m_folder;
    std::unique_ptr<TTestCertificates> m_certificates;
    std::unique_ptr<TTestSite> m_site;
    struct TRelease {
        std::string id, path, parameters, sha256, sha256AtExit;
    };
    std::vector<TRelease> m_releases;
    std::string m_document;
    bool m_customDocument = false;
};

}  // namespace skiffmark::test
