#pragma once

#include <QString>

#include <memory>

namespace Zadizo {

// What the system is asked to hold off while a hold lasts.
enum class Inhibit {
    sleepAndIdle, // idle sleep of the computer
    lidSwitch,    // sleeping when the lid closes
    screenBlank,  // the desktop blanking or locking the screen when idle
};

// One hold; dropping it releases it.
class InhibitHold
{
public:
    virtual ~InhibitHold() = default;
};

class Inhibitors
{
public:
    virtual ~Inhibitors() = default;
    // Never fails: a system that cannot hold is reported (once per service) and the hold does nothing.
    virtual std::unique_ptr<InhibitHold> hold(Inhibit what, const QString& reason) = 0;
};

} // namespace Zadizo
