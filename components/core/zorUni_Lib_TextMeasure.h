#pragma once
// Measuring text in a canvas's current font.
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QString>

#include <functional>

// The rectangle DrawText computes for the text from (0, 0, 0, 0): line breaks start new lines, there is no word
// wrap, and "&" is an ordinary character.
TRect CalcTextRect(TCanvas &canvas, const QString &text);
Integer CalcTextRectHeight(TCanvas &canvas, const QString &text);
Integer CalcTextRectWidth(TCanvas &canvas, const QString &text); // the right edge
// The height DrawText reports for the same measuring.
Integer CalcTextHeight(TCanvas &canvas, const QString &text);

// The extent of the whole text on one line; 0 x 0 for an empty text.
void MeasureTextSize(const TCanvas &canvas, const QString &text, TSize &size);
Integer MeasureTextWidth(const TCanvas &canvas, const QString &text);

// The text's extent grown by the parts of its first and last glyph that lean out of their cells (italic text);
// leftOverhang is the part on the left. An empty text gives 0 x 0 and 0.
void GetTextExtentABC(const TCanvas &canvas, const QString &text, TSize &size, Integer &leftOverhang);

using TCharWidthFunc = std::function<Integer(QChar)>;

// Adds up the widths of the characters from fromIndex (1-based) until one would pass limit pixels. limit then
// receives that character's index (0 when all fit); with trimBlanks the blanks (code 32 and below) right before it
// are taken off again, back to fromIndex at most. The result is the sum, plus extra when the sum is above 0.
Integer FitTextWidth(const TCanvas &canvas, const QString &text, Integer fromIndex, bool trimBlanks, Integer extra,
                     Integer &limit);
// The same with each character's width from charWidth.
Integer FitTextWidth(const TCharWidthFunc &charWidth, const QString &text, Integer fromIndex, bool trimBlanks,
                     Integer extra, Integer &limit);
