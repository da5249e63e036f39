/*
 * Hashes a code into seven digits and turns those digits, at a time t, into the two edges of a
 * ring. edges() chains the steps: swings() gives one value per digit plus a reference, profile()
 * spreads them smoothly around the circle, and the result sets the ring's thickness. Nothing is
 * kept between calls, so equal input gives an equal ring.
 */
#include "Features/Venue/JoinMarkCode.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Zadizo::JoinMarkCode {

Digits digits(QStringView code)
{
    const QByteArray utf8 = code.toUtf8();
    std::uint32_t h = 0x811c9dc5u;
    // Bytes as unsigned: a signed char would sign-extend every byte of a non-ASCII character.
    for (const char c : utf8) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    const std::uint32_t folded = ((h >> 14) ^ (h >> 28) ^ h) & 0x3fffu;
    Digits result{};
    // Two bits per digit use up the 14 folded bits: a folded value of 27 gives 3, 2, 1, 0, 0, 0,
    // 0.
    for (int i = 0; i < 7; ++i)
        result[static_cast<std::size_t>(i)] = static_cast<int>((folded >> (2 * i)) & 3u);
    return result;
}

std::vector<double> swings(double t, double beat, std::span<const int> digits)
{
    constexpr double pi = std::numbers::pi;
    const double p = 2 * pi * t / beat;
    std::vector<double> result;
    result.reserve(digits.size() + 1);
    result.push_back(std::sin(p));
    // Digit 0 moves with the reference and digit 2 mirrors it; at t = 0 digit 1 stands at 1 and
    // digit 3 at -1.
    for (const int d : digits)
        result.push_back(std::sin(p + d * 2 * pi * 0.25));
    return result;
}

std::vector<double> profile(std::span<const double> values, int samples)
{
    constexpr double pi = std::numbers::pi;
    const auto n = static_cast<double>(values.size());
    // For an even count, sin(n x) / sin(x) changes sign after a full turn; the cosine changes sign
    // too, which keeps the curve closed. Seven digits and the reference make eight values, so
    // edges() takes this path.
    const bool even = values.size() % 2 == 0;
    std::vector<double> out(static_cast<std::size_t>(std::max(samples, 0)), 0.0);
    for (int i = 0; i < samples; ++i) {
        double sum = 0;
        for (std::size_t j = 0; j < values.size(); ++j) {
            const double x = i * pi / samples - static_cast<double>(j) * pi / n;
            const double s = std::sin(x);
            double kernel = 1;
            // Where a sample falls on a value's own position, the quotient would be 0 / 0; its
            // limit is the 1 set above. With 8 values and 120 samples that happens at sample 15 j.
            if (std::abs(s) > 1e-9) {
                kernel = std::sin(n * x) / (n * s);
                if (even)
                    kernel *= std::cos(x);
            }
            sum += values[j] * kernel;
        }
        out[static_cast<std::size_t>(i)] = sum;
    }
    return out;
}

Edges edges(double t, double beat, std::span<const int> digits)
{
    const std::vector<double> swing = swings(t, beat, digits);
    const std::vector<double> v = profile(swing, ringSamples);
    Edges result;
    result.outer.reserve(v.size());
    result.inner.reserve(v.size());
    for (const double value : v) {
        // A value of 1 gives radii 0.645 and 0.355, a value of -1 gives 0.535 and 0.465.
        const double halfWidth = (value * 0.11 + 0.18) * 0.5;
        result.outer.push_back(0.5 + halfWidth);
        result.inner.push_back(0.5 - halfWidth);
    }
    return result;
}

} // namespace Zadizo::JoinMarkCode
