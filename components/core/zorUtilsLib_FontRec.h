#pragma once
// A font kept as a plain record (name, size in points, style), for fonts that a program sets once and
// many windows take on.
#include "Graphics.h"
#include "WinTypes.h"

#include <QString>

struct TFontRec {
    QString Name;
    Integer Size = 8; // points
    TFontStyles Style;
    friend bool operator==(const TFontRec &, const TFontRec &) = default;
};

// Sets the font's name, size and style from the record.
void AssignFontRec(TFont &Font, const TFontRec &FontRec);
