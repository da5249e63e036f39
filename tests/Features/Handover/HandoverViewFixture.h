#pragma once

#include "FakePowerSource.h"
#include "Features/Handover/HandoverNote.h"
#include "PanelFixture.h"
#include "PanelViewProbe.h"
#include "Services/MacPower.h"

#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <memory>

// The handover's views over the panel fixture and a fake power source.
namespace Zadizo::Test {

// Times of day read the same on every machine: UTC, in a 24-hour locale.
inline void fixTimesOfDay()
{
    qputenv("TZ", "UTC");
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

inline QDateTime at(const QString& isoUtc)
{
    return QDateTime::fromString(isoUtc, Qt::ISODateWithMs);
}

inline Wire::Remote remote(const QString& id, const QString& label, Wire::Remote::Status status,
                           bool connected = true)
{
    return {id, label, QStringLiteral("4821"), status, connected};
}

// The texts of the handover's notes that show, top to bottom.
inline QStringList notes(QWidget& view)
{
    QStringList shown;
    for (QWidget* note :
         shownInOrder(view, [](QWidget* w) { return qobject_cast<HandoverNote*>(w) != nullptr; }))
        shown.append(static_cast<HandoverNote*>(note)->text());
    return shown;
}

struct HandoverViews : Panel
{
    std::shared_ptr<FakePowerSource> power = std::make_shared<FakePowerSource>();
    MacPower mac{power};

    HandoverViews() { power->reading = {true, false}; }

    // A live event whose lineup holds these phones; endsBy and capAt as the service writes them.
    void phones(QList<Wire::Remote> remotes, std::optional<QString> endsBy = {},
                std::optional<QString> capAt = {})
    {
        LineupSnapshot snapshot;
        snapshot.event = anEvent();
        snapshot.event->endsBy = std::move(endsBy);
        snapshot.event->capAt = std::move(capAt);
        snapshot.remotes = std::move(remotes);
        live(std::move(snapshot));
    }
};

} // namespace Zadizo::Test
