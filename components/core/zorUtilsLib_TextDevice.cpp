#include "zorUtilsLib_TextDevice.h"

Integer TTextDevice::CharWidth(const TCanvas &Canvas, QChar Ch) const { return Canvas.TextWidth(QString(Ch)); }

TTextMetric TTextDevice::FontMetrics(const TCanvas &Canvas) const { return Canvas.Font.Metrics(); }

void TTextDevice::TextOut(TCanvas &Canvas, Integer X, Integer Y, const QString &Text) const
{
    Canvas.TextOut(X, Y, Text);
}

void TTextDevice::DrawTextAligned(TCanvas &Canvas, const QString &Text, TRect &Rect, UINT Flags) const
{
    DrawTextW(Canvas, Text, Rect, Flags);
}

void TTextDevice::DrawTextWithEffect(TCanvas &Canvas, const QString &Text, TRect Rect, UINT Flags,
                                     TTextEffect Effect, TColor Color2, TColor, Integer) const
{
    if (Effect == teShadow && !(Flags & DT_CALCRECT))
        Canvas.Font.SetColor(Color2);
    DrawTextAligned(Canvas, Text, Rect, Flags);
}

const TTextDevice &DefaultTextDevice()
{
    static const TTextDevice device;
    return device;
}
