#pragma once

#include "CaptureBackend.h"

#include <QObject>

namespace Zadizo {

// Where captured frames go to be shown: it holds the newest frame until a newer one or a flush replaces
// it, and tells the views that draw it. It outlives any view, so a view made anew shows the picture at once.
// Main thread only.
class CaptureLayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void enqueue(CaptureFrame frame);
    // Removes the shown picture.
    void flush();

    const CaptureFrame& frame() const { return m_frame; }

Q_SIGNALS:
    void changed();

private:
    CaptureFrame m_frame;
};

} // namespace Zadizo
