#pragma once
// Appearance types that the painted controls share: the two-band glass gradient, the surface states that
// index every per-state appearance array, and the drawing record and painters of tab strips.
#include "Classes.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinIcons.h"

#include <QObject>
#include <QString>

#include <functional>

// Color1 to Color2 down the upper band, Color3 to Color4 down the lower band.
struct TGlassRec {
    TColor Color1 = 0;
    TColor Color2 = 0;
    TColor Color3 = 0;
    TColor Color4 = 0;
    friend bool operator==(const TGlassRec &, const TGlassRec &) = default;
};

enum TDrawSurfaceState {
    dssSimple,
    dssHot,
    dssHotPas,
    dssDown,
    dssHotDown,
    dssHotDownPas,
    dssUnderClick,
    dssDisabled,
    dssDisabledHot
};
inline constexpr int DrawSurfaceStateCount = dssDisabledHot + 1;

// ---- Tab strips ----

enum TTabPosition { pptpTop, pptpBottom, pptpLeft, pptpRight };
enum TColorCateg { ccNone, ccRed, ccOrange, ccYellow, ccGreen, ccBlue, ccGray };

// A host's painting of a tab's text in iTextR; leaving iIsDefaultDrawText True asks for the usual text as well.
using TOnDrawTextCommon =
    std::function<void(QObject *iTab, TCanvas &iCanvas, TRect iTextR, uint32_t iTxtFlag, bool &iIsDefaultDrawText)>;

// Everything a tab, sheet-background or strip-corner painter needs; the tab control fills it before each call.
struct TDPData_Tab_Draw {
    TCanvas *canvas = nullptr;
    QString caption;
    QObject *tab = nullptr;
    std::function<void(TCanvas &Canvas)> onDraw; // the tab's own extra painting; empty when it has none
    TOnDrawTextCommon common_onDrawText;
    const TFont *Font = nullptr;
    HICON iconHandle = 0;
    Integer iconWidth = 0, iconHeight = 0;
    TPoint screenTopLeft;
    Integer tabLeft = 0, tabTop = 0, tabWidth = 0, tabHeight = 0;
    TColor backColor = clBtnFace;
    Integer timerBlendPercent = 0;
    TColor common_sepColor2 = clDefault, common_sepColor1 = clDefault, common_sepColor0 = clDefault;
    TColor tab_sepColor2 = clDefault, tab_sepColor1 = clDefault, tab_sepColor0 = clDefault;
    TColor common_sepColorPas = clDefault, common_sepColorGlass = clNone, common_sepColorGlassPas = clNone;
    TColor tab_sepColorPas = clDefault, tab_sepColorGlass = clDefault, tab_sepColorGlassPas = clDefault;
    TColor leftSepColor = clNone, rightSepColor = clNone;
    TColor common_flameColorAct = clNone, common_flameColorPas = clNone;
    TColor tab_flameColorAct = clDefault, tab_flameColorPas = clDefault;
    Integer common_pasTabIsolationMarg = 0;
    Integer common_tabMarg = 0;
    Integer common_tabMarg_ForActTab = 0;
    TColor common_tabColor = clBtnFace, common_tabColorPas = clNone;
    TColor common_tabColorFont = clWindowText, common_tabColorFontPas = clWindowText;
    TColor colorFontPas = clNone, colorSepInAct = clNone, colorSepInPas = clNone, hotFontColor = clNone;
    Integer common_textLeftMarg = 0, common_textRightMarg = 0;
    TGlassRec common_TabActGlass, common_tabPasGlass;
    TGlassRec tabActGlass, tabPasGlass;
    TColor tabActFlat = clNone, tabPasFlat = clNone;
    TColor tabActBorder = clNone, tabPasBorder = clNone;
    TColor tabBrushLeft = clNone, tabBrushRight = clNone;
    TColor tabOtherBorderLeft = clNone, tabOtherBorderRight = clNone;
    TColorCateg tabOtherColorCategLeft = ccNone, tabOtherColorCategRight = ccNone;
    TTabPosition common_tabPosition = pptpTop;
    TAlignment Alignment = taCenter;
    Integer common_imagesWidth = 0, common_imagesHeight = 0;
    bool common_isFlameInCenter_ForVertTabs = false;
    bool common_isUseTabActGlass = false, common_isUseTabPasGlass = false, common_isTabPasGlass_OnlyOnHot = false;
    bool common_wrapTabs = false;
    bool common_isCanDrawSepLine_BetweenTabs = false;
    bool common_isFolderTabsStyle = false;
    Integer addedSpaceOfThisTab = 0, addedSpaceOfNextTab = 0;
    bool isLastVisibleTab = false;
    bool isActiveTab = false;
    Integer thisTabInd = -1;
    Integer activeTabInd = -1;
    Integer firstVisibleTabInd = -1;
    Integer tabCount = 0;
    TColorCateg tabColorCateg = ccNone;
    bool isMouseInControl_Directly = false;
    bool isAsMenu = false;
    bool isUseTabSelfActGlass = false, isUseTabSelfPasGlass = false;
    bool showCloseButton = false, mouseOnCloseButton = false, closeButtonDown = false;
    bool IsIconYCenter = false;
    bool IsExistTabImage = false;
    bool common_isOnlyTabs = false;
    TColor tabBrushColor = clNone;
    Integer sheetLeft = 0, sheetTop = 0, sheetWidth = 0, sheetHeight = 0;
    Integer borderSheetWidth = 0;
    Integer common_activePageIndex = -1;
    TColor common_calcSepColor0 = clNone, common_calcSepColor1 = clNone, common_calcSepColor2 = clNone;
    Integer common_tabsSepThickness = 0;
    bool byActTab_IsDrawSepOut = false;
    Integer actTab_Left = 0, actTab_Top = 0, actTab_Width = 0, actTab_Height = 0;
    TColor actTab_BrushColor = clWhite;
    bool common_IsActTabAboveOtherTabs = false;
    Integer common_textTopMarg = 0;
    bool common_IsDrawTabsCorner_AtTabOutside = false;
};

// The painters a host installs; empty until then. Third is always True.
using TDPTabDrawProc = std::function<void(TDPData_Tab_Draw &D)>;
using TDPTabsCornerProc = std::function<void(TDPData_Tab_Draw &D, bool IsListButton, bool Third)>;
struct TDrawPlugOptions {
    TDPTabDrawProc DPTabDraw, DPTabDraw_Folder;
    TDPTabDrawProc DPSheetsDraw, DPSheetsDraw_Folder;
    TDPTabsCornerProc DPTabsCorner, DPTabsCorner_Folder;
};
inline TDrawPlugOptions &DrawPlugOptions()
{
    static TDrawPlugOptions Options;
    return Options;
}
// No painter installed.
inline void ResetDrawPlugOptions() { DrawPlugOptions() = {}; }
