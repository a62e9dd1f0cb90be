// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// A window is designed for a font whose line is 19 pixels high on a 96 dpi screen. On
// another screen the window font first follows the dpi; when a line of the font that the
// system then gives is not 19 pixels high, the whole window follows the measured height.
class FormScale
{
public:
    static constexpr int DesignDpi = 96;
    static constexpr int DesignLineHeight = 19;

    // The window font's pixel height on a screen of the given dpi.
    static int FontPixelsForDpi(int designPixels, int dpi);

    explicit FormScale(int measuredLineHeight = DesignLineHeight);

    int MeasuredLineHeight() const { return m_measured; }
    int operator()(int designValue) const;
    QRect operator()(const QRect &design) const;
    QSize operator()(const QSize &design) const;

private:
    int m_measured;
};

// Rounds a * numerator / denominator to the nearest integer, halves away from zero.
int MulDivRounded(int a, int numerator, int denominator);

// Where a window of the given outer size sits when centred on the whole desktop: the
// result is never left of or above the desktop's corner.
QPoint DesktopCentredPosition(const QRect &desktop, const QSize &outerSize);
