#include "TColor.h"

#include "Exceptions.h"

#include <QColor>
#include <QPalette>

#include <array>
#include <utility>

namespace {

struct NamedColor {
    const char* name;
    TColor color;
};

constexpr std::array kNamedColors{
    NamedColor{"clBlack", clBlack},         NamedColor{"clWhite", clWhite},
    NamedColor{"clWindow", clWindow},       NamedColor{"clWindowText", clWindowText},
    NamedColor{"clBtnFace", clBtnFace},     NamedColor{"clBtnText", clBtnText},
    NamedColor{"clHighlight", clHighlight}, NamedColor{"clHighlightText", clHighlightText},
};

} // namespace

TColor ColorFromIdent(const std::string& ident)
{
    for (const NamedColor& c : kNamedColors)
        if (ident == c.name)
            return c.color;
    throw Exception("Ungültiger Eigenschaftswert: " + ident);
}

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
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}
