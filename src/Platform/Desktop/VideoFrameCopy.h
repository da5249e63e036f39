#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>

namespace Zadizo {

// One frame of a shared-memory video buffer: four bytes a pixel, rows stride bytes apart.
struct VideoBufferLayout
{
    // Byte order in memory; the fourth byte is padding or alpha and is ignored.
    enum class Order { BGRx, RGBx };

    Order order = Order::BGRx;
    QSize size;
    int stride = 0;
    // The part that holds the picture; an empty one means all of it.
    QRect crop;
};

// The picture out of the buffer, copied once, opaque: a producer's alpha or padding byte never makes it
// see-through. Null when the buffer is too small for its layout or the crop lies outside it.
QImage copyVideoFrame(const unsigned char* data, std::size_t size, const VideoBufferLayout& layout);

} // namespace Zadizo
