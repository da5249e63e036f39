#pragma once

#include "Core/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>
#include <utility>

class QLabel;
class QMenu;

namespace Zadizo {

class ControlPanelModel;
class HandOverButton;
class HandoverNote;
class MacPower;
class MarkedLabel;
class PanelCheckbox;
class RowTitle;
class StyledButton;
struct PanelState;

// The host checks the phone that asks, picks when the event ends by itself and hands over.
class CheckStep : public QWidget
{
    Q_OBJECT

public:
    // Time moves on under an open step: the end time, its offers and the warnings are judged again this
    // often.
    static constexpr std::chrono::seconds recheckEvery{2};

    CheckStep(ControlPanelModel& model, const MacPower& power, QWidget* parent = nullptr);
    ~CheckStep() override;

    // Shows the asking phone of the state, judged at the clock's present and the power source's reading.
    void render(const PanelState& state);
    // While active the whole step is rendered again every recheckEvery from a fresh state, so "Hand over"
    // sends exactly the end time on show, never one that went stale under the host's eyes.
    void setActive(bool active);

private:
    void tick();
    void handOver();
    void setMenuItems(QList<std::pair<QDateTime, QString>> items);

    ControlPanelModel& m_model;
    const MacPower& m_power;
    Clock& m_clock;
    std::optional<Clock::TimerId> m_timer;

    RowTitle* m_phone;
    QLabel* m_code;
    StyledButton* m_endButton;
    MarkedLabel* m_endLabel;
    QMenu* m_endMenu;
    QList<std::pair<QDateTime, QString>> m_menuItems;
    QList<HandoverNote*> m_warnings;
    HandoverNote* m_agreement;
    PanelCheckbox* m_acknowledge;
    HandOverButton* m_handOver;
    HandoverNote* m_failed;
    HandoverNote* m_fullDay;

    // What is on show, and so what "Hand over" sends.
    QString m_phoneId;
    std::optional<QDateTime> m_shownEnd;
};

} // namespace Zadizo
