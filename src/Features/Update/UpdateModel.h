#pragma once

#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "Core/UrlOpener.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace Zadizo {

// Compares the running version with the service's version manifest.
class UpdateModel
{
public:
    struct Release
    {
        QString version;
        QUrl url;
        friend bool operator==(const Release&, const Release&) = default;
    };

    static constexpr std::chrono::milliseconds defaultTransferTimeout{60000};

    // runningVersion absent means nothing is ever checked; a fetch gives up when no data moved for
    // transferTimeout.
    UpdateModel(const QUrl& apiBaseURL, QNetworkAccessManager* network, UrlOpener& opener,
                std::optional<QString> runningVersion = buildVersion(),
                std::chrono::milliseconds transferTimeout = defaultTransferTimeout);
    ~UpdateModel();
    UpdateModel(const UpdateModel&) = delete;
    UpdateModel& operator=(const UpdateModel&) = delete;

    Tracked<std::optional<Release>> available;
    Tracked<std::optional<Release>> required;
    // The last download address handed to openDownload was not a web address and was not opened.
    Tracked<bool> downloadRefused{false};

    // Opens the release's download page with the desktop's handler, only when it is an http or https address.
    void openDownload(const Release& release);

    // Fetches the manifest and updates both fields; a call while one is in flight is dropped.
    Task<> checkIfDue();

    const QUrl& manifest() const { return m_manifest; }
    static bool isNewer(const QString& a, const QString& than);
    static QUrl manifestURL(const QUrl& apiBaseURL);
    // The version this program was built as.
    static std::optional<QString> buildVersion();

private:
    QUrl m_manifest;
    std::optional<QString> m_runningVersion;
    QNetworkAccessManager* m_network;
    UrlOpener& m_opener;
    std::chrono::milliseconds m_transferTimeout;
    bool m_checking = false;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
