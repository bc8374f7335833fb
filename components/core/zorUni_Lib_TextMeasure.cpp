#include "zorUni_Lib_TextMeasure.h"

#include <algorithm>

TRect CalcTextRect(TCanvas &canvas, const QString &text)
{
    TRect r{0, 0, 0, 0};
    DrawTextW(canvas, text, r, DT_CALCRECT | DT_NOPREFIX);
    return r;
}

Integer CalcTextRectHeight(TCanvas &canvas, const QString &text) { return CalcTextRect(canvas, text).Height(); }

Integer CalcTextRectWidth(TCanvas &canvas, const QString &text) { return CalcTextRect(canvas, text).Right; }

Integer CalcTextHeight(TCanvas &canvas, const QString &text)
{
    TRect r{0, 0, 0, 0};
    return DrawTextW(canvas, text, r, DT_CALCRECT | DT_NOPREFIX);
}

void MeasureTextSize(const TCanvas &canvas, const QString &text, TSize &size)
{
    size = text.isEmpty() ? TSize{0, 0} : canvas.TextExtent(text);
}

Integer MeasureTextWidth(const TCanvas &canvas, const QString &text)
{
    TSize size;
    MeasureTextSize(canvas, text, size);
    return size.cx;
}

void GetTextExtentABC(const TCanvas &canvas, const QString &text, TSize &size, Integer &leftOverhang)
{
    leftOverhang = 0;
    MeasureTextSize(canvas, text, size);
    if (text.isEmpty())
        return;
    const Integer a = canvas.CharABCWidths(text.front()).abcA;
    if (a < 0) {
        size.cx -= a;
        leftOverhang = -a;
    }
    const Integer c = canvas.CharABCWidths(text.back()).abcC;
    if (c < 0)
        size.cx -= c;
}

Integer FitTextWidth(const TCanvas &canvas, const QString &text, Integer fromIndex, bool trimBlanks, Integer extra,
                     Integer &limit)
{
    const TTextWidthFunc textWidth = [&](const QString &run) { return MeasureTextWidth(canvas, run); };
    return FitTextWidth(textWidth, text, fromIndex, trimBlanks, extra, limit);
}

Integer FitTextWidth(const TTextWidthFunc &textWidth, const QString &text, Integer fromIndex, bool trimBlanks,
                     Integer extra, Integer &limit)
{
    const qsizetype first = std::min<qsizetype>(std::max(fromIndex, 1) - 1, text.size());
    const qsizetype rest = text.size() - first;
    const Integer available = limit;
    const auto widthOf = [&](qsizetype n) { return n > 0 ? textWidth(text.mid(first, n)) : 0; };
    qsizetype fits = 0;        // the longest run known to fit
    Integer fitsWidth = 0;     // and its width
    qsizetype over = rest + 1; // the shortest run known to pass (rest + 1: none)
    const auto measure = [&](qsizetype n) {
        const Integer width = widthOf(n);
        if (width > available) {
            over = n;
        } else {
            fits = n;
            fitsWidth = width;
        }
    };
    // The shortest run that passes the limit, found by doubling and then halving, so that the work grows with
    // what fits on the line and not with the rest of the text. Once the rest at the average width so far would
    // fit and is at most MaxGuessFactor times what fits, it is measured whole, once: a long line then costs
    // about one measuring rather than two, and a wrong guess no more than that factor times what fits.
    constexpr qsizetype MaxGuessFactor = 64;
    bool guessed = false;
    for (qsizetype n = 1; n < over && fits < rest; n = std::min(n * 2, rest)) {
        measure(n);
        if (!guessed && over > rest && fits < rest && rest <= MaxGuessFactor * fits &&
            int64_t(fitsWidth) * rest <= int64_t(available) * fits) {
            guessed = true;
            measure(rest);
        }
    }
    while (over - fits > 1)
        measure(fits + (over - fits) / 2);
    limit = fits < rest ? Integer(first + fits + 1) : 0;
    qsizetype line = fits;
    // Blanks before the break are no part of the line; those before fromIndex were never counted.
    while (fits < rest && trimBlanks && line > 0 && text[first + line - 1].unicode() <= 32)
        --line;
    const Integer width = line == fits ? fitsWidth : widthOf(line);
    return width > 0 ? width + extra : width;
}
