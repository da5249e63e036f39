/*
 * Turns a rendered QR code into a clean black and white picture, hands it to zbar and returns the
 * decoded text, or a fixed marker text when nothing is found.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <zbar.h>

#include <functional>
#include <memory>

namespace Zadizo::Test {

// Reads a QR code back out of an image with zbar, which wants dark modules on a light ground: the pixels
// isModule picks become black, all others white, inside a quiet zone of white.
inline QString decodeQr(const QImage& code, const std::function<bool(QRgb)>& isModule)
{
    // The margin grows with the code: a width of 120 gives 20 + 8 = 28 pixels on each side, 176 in
    // all.
    const int quiet = code.width() / 6 + 8;
    QImage grey(code.width() + 2 * quiet, code.height() + 2 * quiet, QImage::Format_Grayscale8);
    grey.fill(255);
    // This gives 32 bits per pixel, so a line can be read as QRgb. Colours reach isModule
    // premultiplied by their alpha.
    const QImage argb = code.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (isModule(line[x]))
                grey.scanLine(y + quiet)[x + quiet] = 0;
    }
    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // The order matters: ZBAR_NONE addresses all symbologies and turns them off, then QR alone is
    // turned on again.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                                   &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(grey.width()),
                              static_cast<unsigned>(grey.height()));
    // zbar expects rows without gaps, while QImage pads each to a multiple of four bytes: a row
    // 177 pixels wide takes up 180. So only the pixels are copied.
    QByteArray bytes;
    for (int y = 0; y < grey.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    // zbar does not copy the data, and without a cleanup handler it does not free it either, so
    // bytes must live until the scan is over.
    zbar::zbar_image_set_data(image.get(), bytes.constData(), static_cast<unsigned long>(bytes.size()),
                              nullptr);
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return QStringLiteral("<nothing decoded>");
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
    return QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                             static_cast<int>(zbar::zbar_symbol_get_data_length(symbol)));
}

} // namespace Zadizo::Test
