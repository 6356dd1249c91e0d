/*
 * Builds a test update server: an https TTestSite with certificates made in the server's temporary
 * folder, serving two installers per published release and an XML update document that lists them.
 * Publish must come before Start, because Start writes the document from the releases known then
 * and only then knows the site's port for their addresses. Settings hands the update code the
 * document address, the certificate authority file and the installer folder.
 */
#include "support/UpdateServer.h"

#include "core/update/Sha256.h"

#include <filesystem>
#include <thread>

namespace skiffmark::test {

TUpdateServer::TUpdateServer()
{
    std::filesystem::create_directories(InstallerFolder());
    // The certificates are written into Folder and read by the site's constructor, so they must
    // exist before the site is made.
    m_certificates = std::make_unique<TTestCertificates>(Folder());
    m_site = std::make_unique<TTestSite>(*m_certificates);
}

TUpdateServer::~TUpdateServer() = default;

void TUpdateServer::Publish(const std::string &id, const std::string &installer, const std::string &installerAtExit,
                            const std::string &parameters, const std::string &announcedDigest)
{
    const std::string base = "/releases/skiffmark-" + id;
    m_site->Page(base + kInstallSuffix, TTestPage(200, installer, "application/octet-stream"));
    m_site->Page(base + kDownloadOnlySuffix, TTestPage(200, installerAtExit, "application/octet-stream"));
    // With no announced digest, each installer's own SHA-256 goes into the document; a given
    // digest is announced for both installers alike, whatever their contents.
    m_releases.push_back({id, base, parameters, announcedDigest.empty() ? Sha256Hex(installer) : announcedDigest,
                          announcedDigest.empty() ? Sha256Hex(installerAtExit) : announcedDigest});
}

void TUpdateServer::SetDocument(const std::string &document)
{
    m_document = document;
    m_customDocument = true;
}

void TUpdateServer::Start()
{
    m_site->Start();
    // The addresses hold the port, known only now.
    if (!m_customDocument) {
        m_document = "<updates>\n<software name=\"Skiffmark 3.7\">\n";
        for (const TRelease &release : m_releases) {
            m_document += "<release>\n<id>" + release.id + "</id>\n<url>" + m_site->URL(release.path) +
                          "</url>\n<param>" + release.parameters + "</param>\n<name><gb>Skiffmark " + release.id +
                          "</gb><fr>Skiffmark " + release.id + " (français)</fr></name>\n<sha256>" + release.sha256 +
                          "</sha256>\n<sha256nr>" + release.sha256AtExit + "</sha256nr>\n</release>\n";
        }
        m_document += "</software>\n</updates>\n";
    }
    // Added after the site has started, and served both for a built document and for one given to
    // SetDocument, which stays as given.
    m_site->Page("/Skiffmark.xml", TTestPage(200, m_document, "text/xml"));
}

TUpdateSettings TUpdateServer::Settings() const
{
    TUpdateSettings settings;
    settings.documentAddress = m_site->URL("/Skiffmark.xml");
    settings.displayName = "Skiffmark 3.7";
    settings.releaseCode = "R002";
    settings.caFile = m_certificates->CaFile();
    settings.installerFolder = InstallerFolder();
    settings.userAgent = UpdateUserAgent();
    // Pauses return at once, so any waits between attempts cost the test no time.
    settings.pause = [](std::chrono::milliseconds) {};
    return settings;
}

std::string TUpdateServer::MarkerScript(const std::string &marker)
{
    return "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" + marker + ".part'\nmv '" +
           marker + ".part' '" + marker + "'\n";
}

void TUpdateServer::WaitForFile(const std::string &path)
{
    while (!std::filesystem::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace skiffmark::test
