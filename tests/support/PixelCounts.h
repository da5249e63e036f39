#pragma once

#include <QImage>

// How many pixels of a picture are not black, and how many differ between two pictures of the same size:
// enough to tell a picture that shows and moves from one that is dark or stands still.
namespace Zadizo::Test {

inline int lit(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 16;
    return count;
}

inline int changed(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace Zadizo::Test
