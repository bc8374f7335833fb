#pragma once
// The shared button presets start zeroed (a styled button on them paints black); a host fills them before it
// creates styled buttons. A test that plays the host fills them with this for its own length.
#include "ZorBut.h"
#include "zorButStyles.h"

// Light surfaces, a little lighter under the mouse and darker while pressed; the previous presets come back at
// the end of the scope.
class THostButtonPresets {
public:
    static constexpr TColor Rest = 0xECE4DC, Hot = 0xFFF4E8, Pressed = 0xC0B0A0;
    THostButtonPresets() : FOld1(ButStylePresets().StyleColors1), FOld2(ButStylePresets().StyleColors2)
    {
        for (TButtonColorsRec *C : {&ButStylePresets().StyleColors1, &ButStylePresets().StyleColors2})
            for (int s = 0; s < DrawSurfaceStateCount; ++s) {
                const TDrawSurfaceState state = TDrawSurfaceState(s);
                const TColor c = IsPressedLook(state) ? Pressed : state == dssHot ? Hot : Rest;
                C->SurfaceColors[s] = TGlassRec3{c, c, c, c, c, c};
            }
    }
    ~THostButtonPresets()
    {
        ButStylePresets().StyleColors1 = FOld1;
        ButStylePresets().StyleColors2 = FOld2;
    }
    THostButtonPresets(const THostButtonPresets &) = delete;
    THostButtonPresets &operator=(const THostButtonPresets &) = delete;

private:
    TButtonColorsRec FOld1, FOld2;
};
