#include "CaptureBackend.h"

#include <cmath>

namespace Zadizo {

CaptureConfiguration CaptureConfiguration::forContent(const CaptureContent& content)
{
    CaptureConfiguration configuration;
    // Whole pixels, cut rather than rounded, so the stream never asks for more than the content has.
    configuration.pixelSize =
        QSize(static_cast<int>(std::trunc(content.size.width() * content.pointPixelScale)),
              static_cast<int>(std::trunc(content.size.height() * content.pointPixelScale)));
    return configuration;
}

} // namespace Zadizo
