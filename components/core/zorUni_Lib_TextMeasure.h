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

// The width of a run of text as it is drawn: the whole run's advance, which can differ from the sum of its
// characters' rounded widths by a pixel or more.
using TTextWidthFunc = std::function<Integer(const QString &)>;

// Measures the text from fromIndex (1-based) growing by one character at a time until the run would pass limit
// pixels. limit then receives the index of the character that made it pass (0 when all fit); with trimBlanks the
// blanks (code 32 and below) right before it are taken off again, back to fromIndex at most. The result is the
// run's width as it is drawn, plus extra when that is above 0.
Integer FitTextWidth(const TCanvas &canvas, const QString &text, Integer fromIndex, bool trimBlanks, Integer extra,
                     Integer &limit);
// The same with each run's width from textWidth, which must not shrink as the run grows.
Integer FitTextWidth(const TTextWidthFunc &textWidth, const QString &text, Integer fromIndex, bool trimBlanks,
                     Integer extra, Integer &limit);
