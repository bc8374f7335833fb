#pragma once
// Appearance records and a button whose drop list is only counted, for the two-part button's tests; the zones
// are those of the styles.
#include "ZorBut.h"
#include "zorButStyles.h"

#include <QCursor>
#include <QWidget>

// Flat, opaque, borderless looks: state S paints colour 0x10 * (S + 1) in red and S in green.
inline TColor StateColor(TDrawSurfaceState S) { return RGB(Byte(0x10 * (S + 1)), Byte(S), 0); }

struct TButLooks {
    TButtonColorsRec Colors;
    TBordersFormRec Forms{};
    TButtonGlassSizes Sizes{};
    TTriangleColors TriColors{};
    TButtonTrianglePos TriPos{true, -1, -1, 0, 0, 0, 3};
    TButLooks()
    {
        for (int s = 0; s < DrawSurfaceStateCount; ++s) {
            const TColor c = StateColor(TDrawSurfaceState(s));
            Colors.SurfaceColors[s] = TGlassRec3{c, c, c, c, c, c};
            TriColors[s] = TTriangleColor{RGB(0, 0, Byte(0x80 + s)), clNone};
            Sizes[s] = TGlassSizes{3, 2};
        }
    }
    void ApplyTo(TZorBut &But, TTriangleZone Zone, TColor *ParentColor = nullptr)
    {
        But.SetZorButAllDescs(nullptr, ParentColor, &Colors, &Forms, Zone, &TriPos, &Colors, &Forms, &TriColors,
                              TButtonTextDesc{}, TButtonTextDesc{}, nullptr, nullptr, &Sizes, nullptr, nullptr,
                              nullptr);
    }
    // The same look as a record, for painting without a widget.
    TZorButLook Look(TTriangleZone Zone, TColor *ParentColor = nullptr)
    {
        TZorButLook look;
        look.PParentColor = ParentColor;
        look.Surf.PColorsDescs = look.Surf.PTriangleZoneColors = &Colors;
        look.Surf.TriangleZone = Zone;
        look.Surf.PGlassSizes = &Sizes;
        look.PBrdFormDescs = look.PTriangleBrdFormDescs = &Forms;
        look.PTrianglePos = &TriPos;
        look.PTriangleColors = &TriColors;
        return look;
    }
};

class TTestBut : public TZorBut {
public:
    using TZorBut::TZorBut;
    DWORD ButTick() const override { return Now ? Now : TZorBut::ButTick(); }
    void DropList(bool iIsDirectlyDrop) override
    {
        ++Drops;
        LastDirect = iIsDirectlyDrop;
        PressedWhenDropped = State().FIsMouseDown;
    }
    void MakeFocusable() { SetCanFocusing(true); }
    // What a list button does when its list opens and closes.
    void SetListOpen(bool Open) { FState.FDownListExist = Open; }
    void SetTimeClose(DWORD Tick) { FState.FTimeClose = Tick; }
    // Above 0: the tick count the button reads.
    DWORD Now = 0;
    int Drops = 0;
    bool LastDirect = true;
    bool PressedWhenDropped = false;
};
