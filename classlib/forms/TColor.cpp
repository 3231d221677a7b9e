/*
 * Turns a TColor into a QColor: the listed system colours follow the given palette, and other
 * values are split into their bytes.
 */
#include "TColor.h"

#include <QColor>
#include <QPalette>

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    switch (static_cast<std::uint32_t>(color)) {
    case static_cast<std::uint32_t>(clWindow): return palette.color(QPalette::Base);
    case static_cast<std::uint32_t>(clWindowText): return palette.color(QPalette::Text);
    case static_cast<std::uint32_t>(clBtnFace): return palette.color(QPalette::Button);
    case static_cast<std::uint32_t>(clBtnText): return palette.color(QPalette::ButtonText);
    case static_cast<std::uint32_t>(clHighlight): return palette.color(QPalette::Highlight);
    case static_cast<std::uint32_t>(clHighlightText): return palette.color(QPalette::HighlightedText);
    default: break;
    }
    const auto rgb = static_cast<std::uint32_t>(color);
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // ignored.
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}
