#pragma once
// A text device for layout tests: a character is half as wide as its font is high; ascent and
// descent are three quarters and one quarter of the height. A text block is as wide as its longest
// line (no wrapping) and one font height per line. Everything drawn is recorded.
#include "zorUtilsLib_TextDevice.h"

#include <QStringList>

#include <cstdlib>
#include <vector>

struct Drawn {
    QString text;
    Integer x = 0;
    Integer y = 0;
    TColor color = 0;  // the text colour (Color2 for a shadow, the font colour otherwise)
    TColor color1 = 0; // the shadow colour, or the font colour under a cloud
    TTextEffect effect = teNone;
    Integer opaque = 0;
    Integer pixelHeight = 0;
    UINT flags = 0;
};

class FixedWidthDevice : public TTextDevice {
public:
    mutable std::vector<Drawn> draws;

    static Integer PixelHeight(const TCanvas &c) { return std::abs(c.Font.Height()); }
    static Integer CharWidth(const TCanvas &c) { return PixelHeight(c) / 2; }
    Integer TextWidth(const TCanvas &c, const QString &Text) const override
    {
        return Integer(Text.size()) * CharWidth(c);
    }
    TTextMetric FontMetrics(const TCanvas &c) const override
    {
        TTextMetric tm;
        tm.tmHeight = PixelHeight(c);
        tm.tmAscent = tm.tmHeight * 3 / 4;
        tm.tmDescent = tm.tmHeight - tm.tmAscent;
        return tm;
    }
    void TextOut(TCanvas &c, Integer X, Integer Y, const QString &Text) const override
    {
        draws.push_back({Text, X, Y, c.Font.Color(), c.Font.Color(), teNone, 0, PixelHeight(c), 0});
    }
    void DrawTextAligned(TCanvas &c, const QString &Text, TRect &R, UINT Flags) const override
    {
        if (!(Flags & DT_CALCRECT)) {
            draws.push_back({Text, R.Left, R.Top, c.Font.Color(), c.Font.Color(), teNone, 0, PixelHeight(c), Flags});
            return;
        }
        const QStringList lines = QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
        qsizetype longest = 0;
        for (const QString &line : lines)
            longest = std::max(longest, line.size());
        R.Right = R.Left + Integer(longest) * CharWidth(c);
        R.Bottom = R.Top + Integer(lines.size()) * PixelHeight(c);
    }
    void DrawTextWithEffect(TCanvas &c, const QString &Text, TRect R, UINT Flags, TTextEffect Effect, TColor Color2,
                            TColor Color1, Integer Opaque) const override
    {
        draws.push_back({Text, R.Left, R.Top, Color2, Color1, Effect, Opaque, PixelHeight(c), Flags});
    }
};
