#pragma once
// Ready-made kinds of tool button: a plain button, one that keeps its content still when pressed, a button in a
// group of tools, buttons with a drop part at the right or at the bottom, and a button that is a drop part as a
// whole. A style points the button at shared presets; the colour presets start zeroed and a host fills them
// before it creates styled buttons. One glass-band table per button height is shared by every styled button.
#include "zorButLib.h"

#include <array>

// The button's place in a run of joined tool buttons.
enum TGroupBrdType { gbtNone, gbtStartGroup, gbtMiddleInGroup, gbtEndGroup, gbtWholeGroup };

// One shared glass-band table of the cache, for one height.
struct TGlassSizesByHeight {
    Integer Height = 0;
    bool IsSimpleGlass = false;
    TPButtonGlassSizes PSizes = nullptr;
    TPButtonFrameGlassHeights PFrameSizes = nullptr;
};

// ---- Shared presets; they live until the process ends ----

inline constexpr size_t StyleBorderFormCount = 22;

extern TButtonColorsRec StyleColors1;
extern TButtonColorsRec StyleColors2;
// Only entry 1 is filled here (InitBordersFormFlags).
extern std::array<TBordersFormRec, StyleBorderFormCount> StyleBorderForms;
extern TTriangleColors StyleTriangleColors;
// Where the drop triangle of a styled button sits.
extern TButtonTrianglePos ButTrianglePos;
extern TButtonTextStates StyleTextStates;
extern TBlendSpeed StyleBlendSpeed;
extern TButtonFrameGlassHeights StyleFrameGlassHeights;
// No 3D frame; nothing changes it.
extern TButtonFrameForm StyleFrameForm;

inline constexpr TTriangleZone ZoneNone{0, false, false};
inline constexpr TTriangleZone ZoneWhole{1, true, false};
inline constexpr TTriangleZone ZoneRight{13, false, true};
inline constexpr TTriangleZone ZoneBottom{10, false, false};

extern const TButtonTextDesc TextDescCentered;
extern const TButtonTextDesc TextDescCenteredWrap;
extern const TButtonTextDesc TextDescRightOfPic;
extern const TButtonTextDesc TextDescDropPart;

// The shared glass-band table for buttons of Height. With WithFrameSizes a table of frame glass heights comes
// with it (each state's upper band), else PFrameSizes is nullptr; IsSimpleGlass gives every state the normal
// bands.
void GetGlassSizesByHeight(Integer Height, bool IsSimpleGlass, TPButtonGlassSizes &PSizes, bool WithFrameSizes,
                           TPButtonFrameGlassHeights &PFrameSizes);
