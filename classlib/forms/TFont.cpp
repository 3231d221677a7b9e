/*
 * Turns the stored font description into a QFont, with a generic family where the named one isn't
 * installed.
 */
#include "TFont.h"

#include <QFont>
#include <QFontDatabase>

#include <cstdlib>

QFont TFont::ToQFont() const
{
    QFont font;
    const QString family = QString::fromStdString(Name);
    // Asking for a missing family would leave the choice to fontconfig's aliases.
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    else
        font.setFamily(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // The sign is dropped, so -11 and 11 give the same size, and 0 becomes 11.
    font.setPixelSize(Height == 0 ? 11 : std::abs(Height));
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    return font;
}
