/*
 * Forwards each measuring and drawing call of the default text device to the canvas or to the free
 * drawing function of the same name. A subclass can therefore override any one call and leave the
 * others as they are.
 */
#include "zorUtilsLib_TextDevice.h"

#include "zorUtilsLib_Bitmaps.h"

Integer TTextDevice::TextWidth(const TCanvas &Canvas, const QString &Text) const { return Canvas.TextWidth(Text); }

TTextMetric TTextDevice::FontMetrics(const TCanvas &Canvas) const { return Canvas.Font.Metrics(); }

void TTextDevice::TextOut(TCanvas &Canvas, Integer X, Integer Y, const QString &Text) const
{
    Canvas.TextOut(X, Y, Text);
}

void TTextDevice::DrawTextAligned(TCanvas &Canvas, const QString &Text, TRect &Rect, UINT Flags) const
{
    ::DrawTextAligned(Canvas, Text, Rect, Flags);
}

void TTextDevice::DrawTextWithEffect(TCanvas &Canvas, const QString &Text, TRect Rect, UINT Flags, TTextEffect Effect,
                                     TColor Color2, TColor Color1, Integer CloudOpaque) const
{
    ::DrawTextWithEffect(Canvas, Text, Rect, Flags, Effect, Color2, Color1, CloudOpaque);
}

const TTextDevice &DefaultTextDevice()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and shared by every caller for the program's life.
    static const TTextDevice device;
    return device;
}
