#pragma once

#include "Core/Task.h"
#include "Core/Tracked.h"

#include <QString>
#include <QUrl>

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

    // runningVersion is the build's version; absent means nothing is ever checked.
    UpdateModel(const QUrl& apiBaseURL, std::optional<QString> runningVersion,
                QNetworkAccessManager* network);

    Tracked<std::optional<Release>> available;
    Tracked<std::optional<Release>> required;

    // Fetches the manifest and updates both fields; a call while one is in flight is dropped.
    Task<> checkIfDue();

    const QUrl& manifest() const { return m_manifest; }
    static bool isNewer(const QString& a, const QString& than);
    static QUrl manifestURL(const QUrl& apiBaseURL);

private:
    QUrl m_manifest;
    std::optional<QString> m_runningVersion;
    QNetworkAccessManager* m_network;
    bool m_checking = false;
};

} // namespace Zadizo
