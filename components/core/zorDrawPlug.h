#pragma once
// Appearance types that the painted controls share: the two-band glass gradient and the surface states that
// index every per-state appearance array.
#include "Graphics.h"

// Color1 to Color2 down the upper band, Color3 to Color4 down the lower band.
struct TGlassRec {
    TColor Color1 = 0;
    TColor Color2 = 0;
    TColor Color3 = 0;
    TColor Color4 = 0;
    friend bool operator==(const TGlassRec &, const TGlassRec &) = default;
};

enum TDrawSurfaceState {
    dssSimple, dssHot, dssHotPas, dssDown, dssHotDown, dssHotDownPas, dssUnderClick, dssDisabled, dssDisabledHot
};
inline constexpr int DrawSurfaceStateCount = dssDisabledHot + 1;
