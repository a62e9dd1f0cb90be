// SPDX-License-Identifier: MIT
#include "FormScale.h"

#include <algorithm>
#include <cstdlib>

// Scales design measurements with one rounded multiply-and-divide: fonts by dpi over 96,
// everything else by the measured line height over 19. Rectangles and sizes pass value by value
// through the integer operator; centring a window scales nothing.
int MulDivRounded(int a, int numerator, int denominator)
{
    const long long product = static_cast<long long>(a) * numerator;
    // Rounding works on magnitudes, so negatives mirror positives: 10 * 20 / 19 gives (200 + 9) /
    // 19 = 11.
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int FormScale::FontPixelsForDpi(int designPixels, int dpi)
{
    return MulDivRounded(designPixels, dpi, DesignDpi);
}

// A height of zero or less falls back to 19, which leaves design values unchanged.
FormScale::FormScale(int measuredLineHeight)
    : m_measured(measuredLineHeight > 0 ? measuredLineHeight : DesignLineHeight)
{
}

int FormScale::operator()(int designValue) const
{
    return MulDivRounded(designValue, m_measured, DesignLineHeight);
}

QRect FormScale::operator()(const QRect &design) const
{
    // Width and height are scaled apart from the position, so equal design widths stay equal
    // wherever they lie.
    return QRect((*this)(design.left()), (*this)(design.top()), (*this)(design.width()),
                 (*this)(design.height()));
}

QSize FormScale::operator()(const QSize &design) const
{
    return QSize((*this)(design.width()), (*this)(design.height()));
}

QPoint DesktopCentredPosition(const QRect &desktop, const QSize &outerSize)
{
    const int left = desktop.left() + desktop.width() / 2 - outerSize.width() / 2;
    const int top = desktop.top() + desktop.height() / 2 - outerSize.height() / 2;
    // A window larger than the desktop overhangs only at the right and bottom.
    return QPoint(std::max(left, desktop.left()), std::max(top, desktop.top()));
}
