/*
 * Keeps the latest frame and signals each change; flushing an empty layer signals nothing.
 */
#include "CaptureLayer.h"

namespace Zadizo {

void CaptureLayer::enqueue(CaptureFrame frame)
{
    m_frame = std::move(frame);
    Q_EMIT changed();
}

void CaptureLayer::flush()
{
    if (m_frame.image.isNull())
        return;
    m_frame = {};
    Q_EMIT changed();
}

} // namespace Zadizo
