#pragma once

#include "TColor.h"

#include <string>

class QFont;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A font as the stored description gives it. A negative Height is the character height in pixels.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    int Charset = 1; // kept for the description; Qt picks glyphs by Unicode

    // The Qt font: the named family at the pixel height, a sans-serif font of that size where the family is missing.
    QFont ToQFont() const;
    bool operator==(const TFont&) const = default;
};
