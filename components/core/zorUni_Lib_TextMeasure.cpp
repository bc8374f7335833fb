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
    return FitTextWidth([&](QChar c) { return canvas.TextWidth(QString(c)); }, text, fromIndex, trimBlanks, extra,
                        limit);
}

Integer FitTextWidth(const TCharWidthFunc &charWidth, const QString &text, Integer fromIndex, bool trimBlanks,
                     Integer extra, Integer &limit)
{
    const qsizetype first = std::max(fromIndex, 1) - 1;
    int64_t sum = 0;
    const Integer available = limit;
    limit = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const Integer w = charWidth(text[i]);
        if (sum + w > available) {
            limit = Integer(i + 1);
            // Blanks before the break are no part of the line; those before fromIndex were never counted.
            for (qsizetype j = i - 1; trimBlanks && j >= first && text[j].unicode() <= 32; --j)
                sum -= charWidth(text[j]);
            break;
        }
        sum += w;
    }
    return Integer(sum > 0 ? sum + extra : sum);
}
