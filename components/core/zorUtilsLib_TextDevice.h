#pragma once
// The text effects and the text device through which the colour-text mark-up and the label measure and
// draw their text. A control holds a device (the default one unless a test or a host sets another), so
// layout can run on a fixed-width measurer and drawing can be recorded.
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QString>

enum TTextEffect { teNone, teShadow, teCloud };

class TTextDevice {
public:
    virtual ~TTextDevice() = default;

    // The text's width in the canvas font as TextOut draws it: the advance of the whole run.
    virtual Integer TextWidth(const TCanvas &Canvas, const QString &Text) const;
    // The canvas font's height, ascent and descent.
    virtual TTextMetric FontMetrics(const TCanvas &Canvas) const;
    // The text with the top-left of its cell at X, Y, in the canvas font and font colour.
    virtual void TextOut(TCanvas &Canvas, Integer X, Integer Y, const QString &Text) const;
    // A text block in Rect placed by DT_CENTER, DT_RIGHT, DT_VCENTER and DT_BOTTOM; with DT_CALCRECT only
    // measured, the placed rectangle returned in Rect.
    virtual void DrawTextAligned(TCanvas &Canvas, const QString &Text, TRect &Rect, UINT Flags) const;
    // teShadow: the text in Color2 over a copy in Color1 at +1, +1 (the font colour ends as Color2);
    // teCloud: the text in the font colour with a halo in Color2 blended by CloudOpaque (0..100);
    // otherwise plain. DT_CALCRECT only measures.
    virtual void DrawTextWithEffect(TCanvas &Canvas, const QString &Text, TRect Rect, UINT Flags, TTextEffect Effect,
                                    TColor Color2, TColor Color1, Integer CloudOpaque) const;
};

// The device that measures with the canvas font and draws on the canvas.
const TTextDevice &DefaultTextDevice();
