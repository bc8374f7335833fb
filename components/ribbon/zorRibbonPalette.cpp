/*
 * Fills each colour field of a default TRibbonPalette and returns it; the two text-state pointers
 * keep their null defaults.
 */
#include "zorRibbonPalette.h"

// A light blue ribbon.
TRibbonPalette LightBlueRibbonPalette()
{
    // Glass records take four colours; for Back the first two paint a band's upper part and the
    // last two its lower part, and the other records follow the same four-colour layout.
    TRibbonPalette P;
    P.Back = {0xFCF5EE, 0xF7E9DC, 0xF1DDCB, 0xF8EEE4};
    P.BrdBot5 = 0xE7D2BE;
    P.BrdBot4_Brd_ = 0xC9A888;
    P.BrdBot4_Brd_ForDropDown = 0xB08E6E;
    P.BrdBot3 = 0xF3E6DA;
    P.BrdBot2 = 0xEDDCCC;
    P.BrdBot1 = 0xE4CFBC;
    P.BrdTop_ = 0xD6BA9E;
    P.BrdTop_ForDropDown = 0xB08E6E;
    P.LineSep1 = 0xDCC2A8;
    P.LineSep2 = 0xFFFBF7;
    P.TabPasBack = 0xF7ECE1;
    P.Light = {0xFFFFFF, 0xFBF5EF, 0xF7EDE3, 0xFFFFFF};
    P.Shadow = {0xE2CDB8, 0xD4B89C, 0xCBAA8A, 0xE2CDB8};
    P.SmoothLigh = 0xF7EDE3;
    P.SmoothShadow = 0xD4B89C;
    P.HotLight = 0xFFFFFF;
    P.HotShadow = 0xB8946F;
    P.SepWithCapFont = 0x6E4A2A;
    P.SepWithCap = {0xF3E6D8, 0xEAD6C2, 0xE4CCB4, 0xF0E2D4};
    P.SepWithCap_Hot = {0xD8F4FF, 0xB0E6FF, 0x8ED8FF, 0xC8EEFF};
    P.Resizer_BrdGlass = {0x4090E0, 0x2070C0, 0x1060B0, 0x3080D0};
    P.Resizer_BackGlass = {0xFFF4E8, 0xFCE6D0, 0xF8DCC0, 0xFCEEE0};
    P.HintBack = 0xE1FFFF;
    return P;
}
