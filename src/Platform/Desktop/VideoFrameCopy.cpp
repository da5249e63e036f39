#include "Platform/Desktop/VideoFrameCopy.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Zadizo {

// The padding byte is the top one of a pixel read as a 32-bit number.
static_assert(std::endian::native == std::endian::little);

QImage copyVideoFrame(const unsigned char* data, std::size_t size, const VideoBufferLayout& layout)
{
    const QRect whole(QPoint(0, 0), layout.size);
    const QRect area = layout.crop.isEmpty() ? whole : layout.crop;
    if (!data || area.isEmpty() || !whole.contains(area) || layout.stride < 4 * layout.size.width())
        return {};
    const std::size_t needed =
        std::size_t(layout.stride) * std::size_t(layout.size.height() - 1) + 4 * std::size_t(layout.size.width());
    if (size < needed)
        return {};

    // Both orders keep the padding byte last, which is where the two image formats keep their alpha.
    QImage image(area.size(),
                 layout.order == VideoBufferLayout::Order::BGRx ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
    if (image.isNull())
        return {};
    const int width = area.width();
    for (int y = 0; y < area.height(); ++y) {
        const unsigned char* row = data + std::size_t(layout.stride) * std::size_t(area.y() + y) + 4 * std::size_t(area.x());
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            out[x] = pixel | 0xff000000u;
        }
    }
    return image;
}

} // namespace Zadizo
