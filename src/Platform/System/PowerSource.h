#pragma once

#include <QObject>

#include <optional>

namespace Zadizo {

// What the system says about the power supply and the built-in display's lid; empty where it cannot tell.
struct PowerReading
{
    // True unless the machine draws from its battery.
    std::optional<bool> onPower;
    std::optional<bool> lidClosed;
    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};

class PowerSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Answers on the calling thread without waiting long on the system.
    virtual PowerReading read() = 0;

Q_SIGNALS:
    // What read() answers may have changed.
    void changed();
};

} // namespace Zadizo
