#pragma once
// Tools dragged out of a ribbon and dropped into one (of this process or of another copy of the program), and
// files dropped onto a ribbon to become buttons: the tool block that a tool drag carries and its data object, the
// drop effects, the search for the insertion place on a laid-out list and the marker that shows it, and what a drop
// inserts. User-interface thread only.
#include "WinOle.h"
#include "zorBar.h"
#include "zorFileDrop.h"

#include <QMimeData>
#include <QStringList>

#include <functional>
#include <memory>

// Messages of the ribbon's window: the refresh after a drop (an odd lParam waits one more pass through the queue),
// opening the list of the tool of index wParam while something is dragged over its drop part, and closing the
// open lists while dragging.
inline constexpr UINT WM_RibAfterDrop = WM_USER + 10;
inline constexpr UINT WM_RibDropDownWhileDrag = WM_USER + 14;
inline constexpr UINT WM_RibCloseDropDownsWhileDrag = WM_USER + 15;
// The window timer that watches the not-fitting-tools list a hover opened.
inline constexpr int RibNotHitTimerId = 1;

// ---- The tool block ----
//
// Little-endian: the id of the main thread of the process that made it (32 bits), N the length of the tools text in
// bytes and M the length of the bar file name in UTF-16 code units (32-bit signed each), the tools text (the tools'
// own text form, no terminator), the file name (UTF-16, no terminator). A block comes from any process: it is
// checked before use.

inline constexpr qsizetype ToolBlockHeadSize = 12;
// No bar's tools come near this; a larger block is refused unread.
inline constexpr qsizetype MaxToolBlockSize = qsizetype(64) << 20;

struct TToolBlock {
    DWORD ThreadId = 0;
    QByteArray ToolsText;
    QString FileNameW;
};

QByteArray EncodeToolBlock(const TToolBlock &Block);
// False for a block shorter than its head, with N or M negative, whose text and name do not fit in it, or larger
// than MaxToolBlockSize; bytes after the name are ignored.
bool DecodeToolBlock(const QByteArray &Block, TToolBlock &Out);

// The id of the process's main thread, which a tool block carries: the process id, which the main thread's id
// equals on Linux, so that two processes never share it.
DWORD MainThreadID();

// The data object of a tool drag: one format, ToolFormat2 when the tools include a group, else ToolFormat1; its
// block is made when a receiver asks for it.
class THDropTool : public QMimeData {
public:
    THDropTool(const QString &iFileNameW, const QByteArray &iToolsText, bool iIsIncludeGroup);

    Word Format() const { return FIsIncludeGroup ? ToolFormat2 : ToolFormat1; }

    // S_OK for aspect content, exactly TYMED_HGLOBAL and the object's format; else DV_E_FORMATETC.
    HRESULT QueryGetData(const FORMATETC &formatetc) const;
    // The medium is cleared; then the block for a request QueryGetData accepts (S_OK), else DV_E_FORMATETC.
    HRESULT GetData(const FORMATETC &formatetcIn, QByteArray &medium) const;
    HRESULT GetDataHere(const FORMATETC &, QByteArray &) const { return DV_E_FORMATETC; }
    HRESULT SetData(const FORMATETC &, const QByteArray &) { return E_NOTIMPL; }
    // DATADIR_GET: the one entry of the object's format; other directions E_NOTIMPL.
    HRESULT EnumFormatEtc(DWORD dwDirection, std::unique_ptr<TEnumFormatEtc> &Enum) const;

    QStringList formats() const override;
    bool hasFormat(const QString &MimeType) const override;

    const QByteArray FToolsText;
    const QString FFileNameW;
    const bool FIsIncludeGroup;

protected:
    QVariant retrieveData(const QString &MimeType, QMetaType Type) const override;
};

// ---- Drop effects ----

// The effect a ribbon offers when a drag enters (iIsEnter) or moves over it: none when it cannot take a drop (no
// tools or a read-only bar); copy for files or with Ctrl held, else move; copy or move for tools dragged with the
// right button. Moving over also offers link.
Integer RibDragEffect(bool iIsEnter, bool iCanDrop, TWhatNowDrag iWhat, bool iIsLeftButton, bool iIsCtrl);
// The effect of dropping tools: the host's menu choice (iMenuEffect) with the right button, else move unless Ctrl
// is held (copy).
Integer ToolDropEffect(bool iIsLeftButton, bool iIsCtrl, Integer iMenuEffect);

// The kinds of tool that files can be dropped onto.
bool IsDropOnToolType(TToolType iType);

// ---- The insertion place ----

// Where dropped tools go: before list index Index (-1: nowhere), fitted into the sub-lines SubLineTop ..
// SubLineTop + SubLineHeight - 1 (height 0: down to the bottom), and the marker at (X, Y) with height H.
struct TInsertPlace {
    Integer Index = -1;
    Integer SubLineTop = 0;
    Integer SubLineHeight = 0;
    Integer X = 0;
    Integer Y = 0;
    Integer H = 0;
};

// The place beside one tool: before it, or after it (iIsFindGroupEnd: after its whole range; after a group
// otherwise: as its first member). iSubLineCount_Directly 0 or above gives the sub-line count instead of the tool's.
void SetX_Y_H_Ind_SubTop_SubHeight_ForInsertPos(const TTools &L, TTool *iTool, bool iIsAfter, bool iIsFindGroupEnd,
                                                bool iIsFirstLine, Integer iSubLineCount_Directly, TInsertPlace &Place);
// A place in the empty space of a line, or of a group's member area (iGroup, its first box or its second).
bool FindInsertInArea(const TTools &L, TTool *iGroup, bool iIsFirst, TPoint P, TInsertPlace &Place);
// The tool just before the index is a group or a group member.
bool CheckIsDragIntoGroup(const TTools &L, Integer iIndex);
// The insertion place for ribbon point P (raised to the left margin); iTool gets the tool under P. A group dragged
// into a group finds nothing.
bool CalcInsertPlace(const TTools &L, TPoint P, bool iIsAlwaysShowInsert, TWhatNowDrag iWhat, TTool *&iTool,
                     TInsertPlace &Place);

// ---- What a drop inserts ----

// The outcome of a tool drop into L at Place: the effect, which loses the move flag unless the tools were
// inserted (so that the source deletes nothing that did not arrive), whether they came from another process (or
// from another program posing as one) and the list that shows them.
struct TToolDropResult {
    Integer Effect = DROPEFFECT_NONE;
    bool IsForeign = false;
    bool IsInserted = false;
    TTools *Tools = nullptr;
    // The list lies in a panel dropped from a bar of the drag source's host while the source bar is active: that
    // bar shows its tools again after the drop.
    bool IsIntoSourcePanel = false;
};
// Inserts the tools of a dropped block; iEffect is the effect chosen. A block that does not decode, a text that the
// reader cannot take whole (nested deeper than a bar may be, or more tools than the bar has room for, where the tools
// that a move within the bar takes out again count once) or that CheckCanInsertDroppedW refuses (dropped into its own
// drop-down list: the host says so) inserts nothing.
// iSaveAddedTools receives the new tools' ids. After an insertion the main bars host reads its other bars again.
TToolDropResult InsertDroppedTools(TTools &L, const QByteArray &iBlock, const TInsertPlace &Place, Integer iEffect,
                                   TStringArray *iSaveAddedTools);

// The dropped items that AddDroppedFiles makes buttons of.
struct TDroppedItem {
    QString Path;
    QString DisplayName; // the hint; empty: the file's title
    QByteArray Pidl;     // a shell item's id list; empty for a plain path
};
// Makes a button of every item at Place, in order: an item that is neither file nor folder is put to iMessageFunc
// (stop, skip, or take it as a file; stop without one). The host's progress runs across the items and may stop
// them; it is always finished. iIsTargetAlive is asked before each item: a target gone stops. True when every item
// was handled; more items than the bar has room for (BarHasRoomFor) are refused whole.
bool AddDroppedFiles(TTools &L, const QList<TDroppedItem> &iItems, const TInsertPlace &Place, bool iIsAutoCaptions,
                     const QString &iDirectlyFileName, const TMessageFunc &iMessageFunc,
                     const std::function<bool()> &iIsTargetAlive, TStringArray *iSaveAddedTools);

// A tool text by its head lines as they stand (no cap): the longest nesting of drop-down lists.
struct TToolTextShape {
    Integer Depth = 0;
};
TToolTextShape ToolTextShape(const QByteArray &iText);

// ---- The state of a tool drag in this process ----

// A list as long as it lives: nil once it is destroyed.
class TToolsRef {
public:
    TToolsRef() = default;
    explicit TToolsRef(TTools *iTools) : FTools(iTools), FLife(iTools ? iTools->LifeToken() : std::weak_ptr<char>()) {}
    TTools *get() const { return FLife.expired() ? nullptr : FTools; }

private:
    TTools *FTools = nullptr;
    std::weak_ptr<char> FLife;
};
struct TToolDragState {
    // The simple order string of the bar a running tool drag started from; the drop that reads it clears it.
    QString DragSourceBarOrderName;
    // The ribbon a tool drag started from, and the ribbon handling a drop (nil when none, or gone).
    QPointer<TRibBack> DragSourceRibbon;
    QPointer<TRibBack> DropTargetRibbon;
    // False while a tool drag is near where it started: its image may cover the source ribbon.
    bool DragLeftSource = true;
    // The list shown again after the last drop, and the list a running tool drag started from.
    TToolsRef AfterDropTools;
    TToolsRef DragSourceTools;
    // Counts the tool drops that a list of this process took. The drop effect that reaches a drag's source cannot
    // tell whether the drop went into another process: a drag whose count did not grow went outside.
    quint64 ToolDropsTakenHere = 0;
};
TToolDragState &ToolDrag();

// The part of the ribbon a tool's drag image captures, in ribbon coordinates: iWorkAreaWidth / 3 wide around the
// left of the pressed tool's rectangle and 52 px above and below it, kept inside the ribbon's top left, then cut to
// the rectangles of the selected tools.
TRect DragImageCapture(const TRect &iPressed, Integer iWorkAreaWidth, const QList<TRect> &iSelected);

// ---- A tool's command ----

// The argument vector of a tool's command: a command "cd <folder>" gives {"cd", folder} with the folder as it
// stands (blanks and all); otherwise the command is the program, whole, less one pair of enclosing double quotes,
// and ParamsW gives the arguments: words parted by blanks, kept whole inside double quotes. The words are data: no
// character in them has a meaning of its own. Empty for an empty command.
QStringList ToolCommandArgv(const QString &iCmdW, const QString &iParamsW);
// Hands the tool's command, its host variables replaced, to the host as an argument vector with its working folder.
// False when the tool has no command or no host.
bool RunToolCommand(TTool *iTool);
