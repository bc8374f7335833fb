#pragma once
// The records of the ribbon unit's globals that the tools and the ribbon keep: the host's options for every ribbon,
// what the ribbons share, the presses, the selecting and the rename in progress; and the reset of every record of
// the unit. The tool drag's, the hosts' and the drop-down panel's records sit beside their code (zorBar_Drop.h,
// zorBars.h); zorRibbonState.cpp holds every accessor. User-interface thread only.
#include "ControlEvents.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTypes.h"
#include "zorRibbonPalette.h"
#include "zorUtilsLib_FontRec.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class TTool;
class TZorFreqHintWindow;
class TZorMemo;
class TZorSelector;

// ---- What the host sets ----

struct TSpecIdent {
    Integer SpecId = 0;
    Integer ContextNum = 0;
    friend bool operator==(const TSpecIdent &, const TSpecIdent &) = default;
};

// Set by a host that fetches pictures: given the icon source (a file or an address), it may fetch a picture into a
// local file, name it in PictureFileName and answer True; it sets IsCreated when it made that file, which is then
// deleted after use. A file it did not make (the dropped file itself, say) is never deleted.
using TPictureFetchHook =
    std::function<bool(QWidget *iParentForm, QString &IconSource, QString &PictureFileName, bool &IsCreated)>;

// The sub-line height for the resolution of the primary screen (96 dpi without one).
Integer ScreenSubLineHeight();
// The sub-line height that the ribbon-height drag steps by at a screen resolution.
Integer DefaultSubLineHeightForDpi(Integer iPixelsPerInch);

// What the host sets for every ribbon of the process.
struct TRibbonOptions {
    // The host's ribbon designer edits the ribbon: changes go into the parent bar instead of files.
    bool RibbonDesignerMode = false;
    // A button made for a dropped file always keeps its icon images.
    bool IsSaveIconsOfNewButtons = true;
    // Assign copies the current icon handle; else the copy starts without one.
    bool IsCopyIconOnAssign = true;
    // The ribbon properties used when neither the bar nor the host's defaults set one; one-line widening has
    // no fallback (unset is off).
    bool DefOneLine_ShrinkPanel = false;
    Integer DefSubLine_MinCount = 3;
    Integer DefSubLine_MaxCount = 8;
    Integer DefLine_MinCount = 1;
    Integer DefLine_MaxCount = 2;
    // The tool font, which the host fills; each layout gives it to the ribbon.
    TFontRec ToolFontRec;
    // The icon of the button for the tools that did not fit; the host fills it (none by default).
    HICON NotHitIcon = 0;
    Integer NotHitIconWidth = 0;
    Integer NotHitIconHeight = 0;
    // Set by the host once its ribbon is set up; while set, a size change re-shows the tools.
    bool IsRibbonReady = false;
    // Tables the host fills: special tools shown pressed (per context), disabled, main part disabled.
    QList<TSpecIdent> DownSpecIds;
    QList<Integer> DisabledSpecIds;
    QList<Integer> DisabledMainPartSpecIds;
    // The colours a new ribbon starts with; the host may point PPalette elsewhere.
    TRibbonPalette DefaultRibbonPalette = LightBlueRibbonPalette();
    // The sub-line height that the ribbon-height drag steps by, set at start from the screen's resolution.
    Integer DefaultSubLineHeight = ScreenSubLineHeight();
    TPictureFetchHook PictureFetchHook;
};
TRibbonOptions &RibbonOptions();
// The index of a special tool in the options' tables above (-1: not there).
Integer FindDownSpecId(Integer iSpecId, Integer iContextNum);
Integer FindDisabledSpecId(Integer iSpecId);
Integer FindDisabledMainPartSpecId(Integer iSpecId);

// ---- What the ribbons share, and what is in progress ----

// What the ribbons of the process share.
struct TRibbonShared {
    // The height of a group's caption band, which the ribbon works out once.
    Integer GroupCapHeight = 0;
    // Ribbons that sit in an additional dropped window.
    Integer DroppedRibbonCount = 0;
    // The hint window shared by the tool hints, the resize hints and the ribbon-height hint.
    QPointer<TZorFreqHintWindow> ToolHintWindow;
};
TRibbonShared &RibbonShared();

// The selecting in progress.
struct TRibSelectState {
    // Held while the selection changes in bulk, so that the host hears of it once.
    bool SelProcLock = false;
    // The rubber band in progress (nil: none).
    QPointer<TZorSelector> RibSelector;
    // The group pressed when the band started (nil: none); checked against the list before use.
    TTool *SelectStartTool = nullptr;
    bool SelectShiftAtStart = false;
    bool SelectCleared = false;
};
TRibSelectState &RibSelect();
// Ends the rubber band in progress: hidden now, freed from the event loop.
void FreeRibSelector();

// A press on a tool's control, waiting for its posted message to reach the ribbon.
struct TToolMouseDown {
    TTool *Tool = nullptr; // cleared when the tool goes
    QByteArray Tool_UniqId;
    QPointer<QWidget> Sender;
    TMouseButton Button = mbLeft;
    TShiftState Shift = 0;
    Integer X = 0; // in the control
    Integer Y = 0;
    bool IsFirstLine = false; // the tool's first control
};

// The presses, resizes and the height drag in progress.
struct TRibMouseState {
    // The tool that got the last press (cleared when it goes); nil after a press on the empty ribbon.
    TTool *MouseDownTool = nullptr;
    bool IsMouseDownPending = false;
    bool WasToolSelectedAtMouseDown = false;
    TToolMouseDown PendingToolMouseDown;
    // A release that came before its press reached the ribbon: handled right after that press.
    TToolMouseDown PendingToolMouseUp;
    // The press on a selected tool was on its first control (see PressedToolUniqId).
    bool PressIsFirstControl = false;
    // The resize frame was pressed below the middle of the tool.
    bool ResizePressLow = false;
    // What the running resize would give.
    int8_t NewSubLineTop = 0;
    int8_t NewSubLineCount = 0;
    Integer NewToolWidth = 0;
    // The ribbon's height drag.
    bool HeightDragActive = false;
    Integer HeightDragStartY = 0; // screen
    Integer HeightDragStartSubLines = 0;
    TPoint HeightHintPoint; // screen
    // The tool pressed last (empty: none) and where, in ribbon coordinates; a move of 6 px starts a drag.
    QByteArray PressedToolUniqId;
    TPoint PressPoint;
};
TRibMouseState &RibMouse();

// The in-place rename of a group's caption (at most one). It takes at most MaxGroupCaptionLength characters:
// more than any ribbon can show, few enough to measure at every key.
inline constexpr Integer MaxGroupCaptionLength = 1024;
struct TRibRenameState {
    QPointer<TZorMemo> RenameMemo;
    QByteArray RenameToolUniqId;
    Integer RenameMemoCenterX = 0;
    Integer RenameMemoMinWidth = 0;
};
TRibRenameState &RibRename();

// Every record of the ribbon unit back to its start values: the options, the shared state, the presses, the
// selection, the rename, the tool drag, the hosts and the drop-down panel. The rubber band and the hint window are
// freed from the event loop; other windows the records name belong to a ribbon or host and are only forgotten: call
// it when no host lives.
void ResetRibbonState();
