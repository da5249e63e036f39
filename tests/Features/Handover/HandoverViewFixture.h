#pragma once

#include "DesignSystem/Theme.h"
#include "FakePowerSource.h"
#include "Features/Handover/HandoverNote.h"
#include "PanelFixture.h"
#include "Services/MacPower.h"

#include <QDir>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <memory>

// The handover's views over the panel fixture, a fake power source, and a host at the panel's width.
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

struct HandoverViews : Panel
{
    std::shared_ptr<FakePowerSource> power = std::make_shared<FakePowerSource>();
    MacPower mac{power};
    // The panel's column: 380 wide on the panel's ground, the view inside its padding. Declared last, so
    // the views go before the models they read.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

    HandoverViews()
    {
        power->reading = {true, false};
        QPalette ground = host->palette();
        ground.setColor(QPalette::Window, Theme::bgBase);
        host->setPalette(ground);
        host->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(host.get());
        const int padding = static_cast<int>(Theme::panelPadding);
        column->setContentsMargins(padding, padding, padding, padding);
    }
    ~HandoverViews() { host.reset(); }

    template<class View> View* place(View* view)
    {
        host->layout()->addWidget(view);
        return view;
    }
    // Shown as the panel would show it; the host itself stays off screen.
    bool shows(const QWidget* widget) const { return widget->isVisibleTo(host.get()); }
    // The panel's width, and the height the content takes at it.
    void fit() const
    {
        TestClock::settle();
        const int width = static_cast<int>(Theme::controlPanelWidth);
        QLayout* column = host->layout();
        column->activate();
        host->resize(width, column->hasHeightForWidth() ? column->heightForWidth(width)
                                                        : column->sizeHint().height());
        column->activate();
    }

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

    // The texts of the notes on show, top to bottom.
    QStringList notes() const
    {
        QStringList shown;
        for (const auto* note : host->findChildren<HandoverNote*>())
            if (shows(note))
                shown.append(note->text());
        return shown;
    }

    // Writes what the host shows as panel-<name>.png into the test output.
    void shot(const QString& name) const
    {
        fit();
        const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
        QVERIFY(host->grab().save(dir + QStringLiteral("/panel-") + name + QStringLiteral(".png")));
    }
};

} // namespace Zadizo::Test
