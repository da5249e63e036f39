#pragma once

#include "Database.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Zadizo {

// One running event's lineup as the service holds it in memory: the source of its frames, written through to
// the database by every change. Each row keeps its serialised form until it changes, so a frame costs what
// changed plus copying the rest.
struct LineupState
{
    struct Event
    {
        QString id;
        QString name;
        QString status;
        bool audienceJoining = true;
        QString joinCode;
        std::optional<qint64> launchedAt;
        std::optional<qint64> endedAt;
        std::optional<qint64> endsBy;
        std::optional<qint64> capAt;
        std::optional<QString> sponsor;
    };
    struct Presenter
    {
        QString id;
        std::optional<QString> email;
        std::optional<QString> name;
        QString status;
        bool joined = false;
        QString linkToken;
        qint64 position = 0;
        QByteArray json;
    };
    // An open or dismissed request; admitted ones have left the lineup.
    struct Request
    {
        QString id;
        QString name;
        qint64 requestedAt = 0;
        std::optional<bool> askedAgain;
        bool open = true;
        QByteArray json;
    };
    struct Remote
    {
        QString id;
        QString label;
        QString code;
        QString status;
        bool connected = false;
        std::optional<qint64> approvedAt;
        QByteArray json;
    };
    struct Live
    {
        QString presenterId;
        qint64 startedAt = 0;
        QString screen;
        QString leg;
    };

    qint64 hostId = 0;
    qint64 revision = 0;
    Event event;
    QList<Presenter> presenters; // in queue order
    QList<Request> requests;     // in the order they were asked
    QList<Remote> remotes;       // in the order they paired
    std::optional<Live> live;
    // The last frame written from this state; empty once anything changed.
    QString frame;
    QByteArray eventJson;

    // The event's lineup as stored; null when the event is gone or a statement failed.
    static std::unique_ptr<LineupState> load(Database& db, qint64 hostId, const QString& eventId,
                                             qint64 revision);

    Presenter* presenter(const QString& id);
    Request* request(const QString& id);
    Remote* remote(const QString& id);
    bool phoneHoldsControls() const;
    static bool queued(const QString& presenterStatus);
};

} // namespace Zadizo
