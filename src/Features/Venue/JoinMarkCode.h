#pragma once

#include <QStringView>

#include <array>
#include <span>
#include <vector>

// The join ring's code: phones read the ring, so every constant and the order of every step here is a
// format they rely on. Pure functions; all arithmetic on the hash wraps at 32 bits, all maths in double.
namespace Zadizo::JoinMarkCode {

using Digits = std::array<int, 7>;

struct Edges
{
    std::vector<double> outer;
    std::vector<double> inner;
};

// The samples each edge has around the ring.
inline constexpr int ringSamples = 120;

// Seven base-4 digits, lowest bits first, from the FNV-1a hash of the code's UTF-8 bytes folded to 14 bits.
Digits digits(QStringView code);
// The reference swing, then one per digit, each a quarter beat later per step of the digit.
std::vector<double> swings(double t, double beat, std::span<const int> digits);
// Periodic band-limited interpolation of the values to the given number of samples around the circle.
std::vector<double> profile(std::span<const double> values, int samples);
// The ring's outer and inner radii, as fractions of the disc's radius, at ringSamples points clockwise from
// the top.
Edges edges(double t, double beat, std::span<const int> digits);

} // namespace Zadizo::JoinMarkCode
