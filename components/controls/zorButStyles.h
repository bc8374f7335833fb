#pragma once
// Ready-made kinds of tool button: a plain button, one that keeps its content still when pressed, a button in a
// group of tools, buttons with a drop part at the right or at the bottom, and a button that is a drop part as a
// whole. A style points the button at shared presets; the colour presets start zeroed and a host fills them
// before it creates styled buttons. One glass-band table per button height is shared by every styled button.
#include "Classes.h"
#include "Graphics.h"
#include "WinIcons.h"
#include "zorButLib.h"

#include <QString>

#include <array>

class QWidget;
class TCustomImageList;
class TZorBut;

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

// The border forms a styled button starts with: only entry 1 is filled (InitBordersFormFlags).
std::array<TBordersFormRec, StyleBorderFormCount> StartStyleBorderForms();

// The presets that styled buttons point to.
struct TButStylePresets {
    TButtonColorsRec StyleColors1;
    TButtonColorsRec StyleColors2;
    std::array<TBordersFormRec, StyleBorderFormCount> StyleBorderForms = StartStyleBorderForms();
    TTriangleColors StyleTriangleColors;
    // Where the drop triangle of a styled button sits.
    TButtonTrianglePos ButTrianglePos;
    TButtonTextStates StyleTextStates;
    TBlendSpeed StyleBlendSpeed;
    TButtonFrameGlassHeights StyleFrameGlassHeights;
    // No 3D frame; nothing changes it.
    TButtonFrameForm StyleFrameForm{0, 0};
};
// The one record, at one address for the life of the process: buttons keep pointers into it.
TButStylePresets &ButStylePresets();
// The presets back to their start values, in place.
void ResetButStylePresets();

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

// Creates a button of Kind owned by Parent (a list button for kinds 2 to 4, focusable with IsFocusable),
// places it and styles it.
TZorBut *CreateZorButOfKind(bool IsFocusable, Byte Kind, TBitmap **PBmpPattern, TColor *PParentColor, Integer Left,
                            Integer Top, Integer Width, Integer Height, TGroupBrdType GroupBrdType,
                            const QString &Caption, bool IsTextVariant, const TNotifyEvent &OnClick, QWidget *Parent,
                            HICON Icon, Integer IconSize, TCustomImageList *ImageList, Integer ImageIndex);
// Points the button at the presets of Kind (none above 5; glass bands for its height less its top and bottom
// margins, so its height must be set first), then gives it the picture, OnClick, Parent and last the caption.
void ApplyZorButStyle(TZorBut &Res, Byte Kind, TBitmap **PBmpPattern, TColor *PParentColor, TGroupBrdType GroupBrdType,
                      const QString &Caption, bool IsTextVariant, const TNotifyEvent &OnClick, QWidget *Parent,
                      HICON Icon, Integer IconSize, TCustomImageList *ImageList, Integer ImageIndex);
