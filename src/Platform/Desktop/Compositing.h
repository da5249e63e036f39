#pragma once

#include <QObject>

namespace Zadizo {

// Whether the desktop composites its windows: only then do a window's clear pixels show what lies beneath it;
// without, X shows them black.
class Compositing : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool active() const = 0;

Q_SIGNALS:
    // A compositing manager came or went.
    void changed();
};

} // namespace Zadizo
