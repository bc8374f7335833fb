#pragma once
// The colours a ribbon and its tools' controls are painted in, and the light blue set a new ribbon starts with.
#include "Graphics.h"
#include "zorButLib.h"

// The ribbon's colours. The ribbon uses Back and the border and separator colours; the tool controls
// the rest.
struct TRibbonPalette {
    TGlassRec Back; // Color1, Color2: upper part of a line band; Color3, Color4: lower part
    TColor BrdBot5 = 0;
    TColor BrdBot4_Brd_ = 0;
    TColor BrdBot4_Brd_ForDropDown = 0;
    TColor BrdBot3 = 0;
    TColor BrdBot2 = 0;
    TColor BrdBot1 = 0;
    TColor BrdTop_ = 0;
    TColor BrdTop_ForDropDown = 0;
    TColor LineSep1 = 0;
    TColor LineSep2 = 0;
    TColor TabPasBack = 0;
    TPButtonTextStates PTextStates = nullptr;
    TPButtonTextStates PTextStates_WithHot = nullptr;
    TGlassRec Light;
    TGlassRec Shadow;
    TColor SmoothLigh = 0;
    TColor SmoothShadow = 0;
    TColor HotLight = 0;
    TColor HotShadow = 0;
    TColor SepWithCapFont = 0;
    TGlassRec SepWithCap;
    TGlassRec SepWithCap_Hot;
    TGlassRec Resizer_BrdGlass;
    TGlassRec Resizer_BackGlass;
    TColor HintBack = 0;
    friend bool operator==(const TRibbonPalette &, const TRibbonPalette &) = default;
};
using TPRibbonPalette = TRibbonPalette *;
// The colours of a light blue ribbon, which a new ribbon starts with.
TRibbonPalette LightBlueRibbonPalette();
