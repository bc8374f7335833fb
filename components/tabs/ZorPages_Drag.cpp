// Tab drag and drop: a tab dragged to another place of its strip or onto another tab control of the process,
// the strip as a drop target for other data (lighting and activating the tab under it), and the strip's
// scrolling while something hovers over its scroll buttons.
#include "ZorPages.h"

#include "WinKeys.h"
#include "zorControlsLib.h"
#include "zorDragForm.h"
#include "zorFileDrop.h"
#include "zorScopedFlag.h"
#include "zorTablet.h"
#include "zorUni_LibControls.h"
#include "zorUni_LibControls_TimerThread.h"
#include "zorUni_Lib_Window.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <unistd.h>

const Word TabDragFormat = RegisterClipboardFormatW(QStringLiteral("Zorvane Tab Format"));
const Word TabDragInnerFormat = RegisterClipboardFormatW(QStringLiteral("Zorvane Tab Inner Format"));

namespace {

// The drag data is a 24-byte block: these four marker bytes, then the tab's number (8 bytes), the
// thread id (4 bytes) and the process id (8 bytes), each little-endian.
constexpr char DragTabMagic[4] = {'Z', 'T', 'a', 'b'};
constexpr qsizetype DragTabBlockSize = 4 + 8 + 4 + 8;

// The mouse has to leave a square this far around the press point before a drag starts.
constexpr Integer DragStartDistance = 10;
constexpr TColor DragImageMaskColor = 0x123456;
// A hover over a scroll button waits the first delay before its first scroll, then moves on to the
// shorter repeat; a tab under other dragged data is activated after the longest wait.
constexpr DWORD HoverScrollFirstDelay = 500;
constexpr DWORD HoverScrollRepeatDelay = 200;
constexpr DWORD HoverActivateDelay = 750;

// FindDraggedTab compares this id with the one carried in the data, so only the thread that
// started a drag can resolve its tab.
DWORD CurrentThreadId() { return DWORD(gettid()); }
int64_t CurrentProcessId() { return getpid(); }

// The tabs whose drag is running, by the number their drag data carries (user-interface thread only).
struct TDraggedTabs {
    // A QPointer turns null when its tab is destroyed, so a tab freed during its drag is found as
    // null rather than as a dangling pointer.
    std::map<uint64_t, QPointer<TTab>> Tabs;
    uint64_t LastId = 0;
};
TDraggedTabs &DraggedTabs()
{
    static TDraggedTabs Tabs;
    return Tabs;
}

// Lists a tab for the time of its drag; numbers are never given twice.
class TDraggedTabEntry {
public:
    // LastId is raised before it is used, so the first number is 1, and 0 is never listed.
    explicit TDraggedTabEntry(TTab *Tab) : FId(++DraggedTabs().LastId) { DraggedTabs().Tabs[FId] = Tab; }
    // The entry lives until StartTabDrag returns, which is after the drag loop ends, so a drop
    // handled inside the loop can still find the tab.
    ~TDraggedTabEntry() { DraggedTabs().Tabs.erase(FId); }
    TDraggedTabEntry(const TDraggedTabEntry &) = delete;
    TDraggedTabEntry &operator=(const TDraggedTabEntry &) = delete;
    uint64_t Id() const { return FId; }

private:
    const uint64_t FId;
};

} // namespace

// ---- Drag data ----

QByteArray EncodeDragTabInfo(const TDragTabInfo &Info)
{
    // The zero-filled block is allocated at its final size, and each field is written at its fixed
    // offset.
    QByteArray block(DragTabBlockSize, '\0');
    char *p = block.data();
    std::memcpy(p, DragTabMagic, sizeof DragTabMagic);
    qToLittleEndian<quint64>(Info.TabId, p + 4);
    qToLittleEndian<quint32>(Info.MainThreadId, p + 12);
    qToLittleEndian<qint64>(Info.ProcessId, p + 16);
    return block;
}

// A block of the wrong size or without the marker is refused with false, and Info is then left
// unchanged.
bool DecodeDragTabInfo(const QByteArray &Block, TDragTabInfo &Info)
{
    if (Block.size() != DragTabBlockSize || std::memcmp(Block.constData(), DragTabMagic, sizeof DragTabMagic) != 0)
        return false;
    const char *p = Block.constData();
    Info.TabId = qFromLittleEndian<quint64>(p + 4);
    Info.MainThreadId = qFromLittleEndian<quint32>(p + 12);
    Info.ProcessId = qFromLittleEndian<qint64>(p + 16);
    return true;
}

// The tab is returned only if the block decodes, was made in this process and on this thread, and
// names an entry that is still listed and alive; any other case gives nullptr.
TTab *FindDraggedTab(const QByteArray &Block)
{
    TDragTabInfo info;
    if (!DecodeDragTabInfo(Block, info) || info.ProcessId != CurrentProcessId() ||
        info.MainThreadId != CurrentThreadId())
        return nullptr;
    const auto found = DraggedTabs().Tabs.find(info.TabId);
    return found == DraggedTabs().Tabs.end() ? nullptr : found->second.data();
}

THDropTab::THDropTab(const TDragTabInfo &iInfo, Integer iMainFormatNum)
    : DragTabInfo(iInfo), FMainFormatNum(iMainFormatNum)
{
}

HRESULT THDropTab::QueryGetData(const FORMATETC &formatetc) const
{
    // Only the control's main drag format is answered, through the shared HGLOBAL check.
    return QueryHGlobalContent(formatetc, FMainFormatNum);
}

HRESULT THDropTab::GetData(const FORMATETC &formatetcIn, QByteArray &medium) const
{
    // The medium is cleared first, so a refused request leaves it empty.
    medium.clear();
    if (QueryGetData(formatetcIn) != S_OK)
        return DV_E_FORMATETC;
    medium = EncodeDragTabInfo(DragTabInfo);
    return S_OK;
}

HRESULT THDropTab::EnumFormatEtc(DWORD dwDirection, std::unique_ptr<TEnumFormatEtc> &Enum) const
{
    return EnumOneFormat(dwDirection, TabDragFormat, Enum);
}

namespace {

// The record a receiver asks with for a MIME type: the format's number, 0 for a type that names none we offer.
FORMATETC FormatEtcOfMime(const QString &MimeType, Integer Offered)
{
    FORMATETC f;
    // For example, a MIME type equal to the offered format's own type yields that format's number;
    // any other type yields 0, which QueryGetData then refuses.
    f.cfFormat = MimeType == ClipboardFormatMimeType(Word(Offered)) ? Word(Offered) : Word(0);
    return f;
}

} // namespace

QStringList THDropTab::formats() const
{
    std::unique_ptr<TEnumFormatEtc> formatEnum;
    QList<FORMATETC> listed;
    // Next is called until it stops returning S_OK, and each call adds its format to listed.
    if (EnumFormatEtc(DATADIR_GET, formatEnum) == S_OK)
        while (formatEnum->Next(1, listed) == S_OK) {
        }
    QStringList mimes;
    for (const FORMATETC &f : listed)
        mimes << ClipboardFormatMimeType(f.cfFormat);
    return mimes;
}

bool THDropTab::hasFormat(const QString &MimeType) const
{
    // QMimeData queries are turned into the format records that QueryGetData and GetData expect.
    return QueryGetData(FormatEtcOfMime(MimeType, FMainFormatNum)) == S_OK;
}

QVariant THDropTab::retrieveData(const QString &MimeType, QMetaType) const
{
    QByteArray medium;
    if (GetData(FormatEtcOfMime(MimeType, FMainFormatNum), medium) != S_OK)
        return {};
    return medium;
}

// ---- The drop target ----

void TZorPages::SetDragTabsType(TDragTabsType Value)
{
    // Setting the same type again does nothing, so the existing drop target is kept.
    if (Value == FDragTabsType)
        return;
    FDragTabsType = Value;
    // The drop target follows the type: none without a drag, else one for the type's format.
    if (Value != dttNone)
        CreateTabsDropTarget();
    else
        FreeTabsDropTarget();
}

void TZorPages::FreeTabsDropTarget()
{
    // Resetting the main format to 0 is what makes the format checks in the drag handlers fail
    // once the target is gone.
    FState.FMainDragFormat = 0;
    if (FTabsBackPanel && FTabsBackPanel->FDropTarget) {
        FTabsBackPanel->FDropTarget->UnLockAndDestroy(); // later when it is running a handler of ours
        FTabsBackPanel->FDropTarget = nullptr;
    }
}

bool TZorPages::CreateTabsDropTarget()
{
    // Without a strip panel there is nothing to register, and this still counts as success.
    if (!FTabsBackPanel)
        return true;
    // Any earlier target is freed first, so the panel never holds two targets.
    FreeTabsDropTarget();
    FState.FMainDragFormat = FDragTabsType == dttInner ? TabDragInnerFormat : TabDragFormat;
    // The lambdas adapt the target's callback signatures to this control's handlers and drop the
    // arguments those handlers do not use.
    auto *target = new TFileDropTarget(
        FTabsBackPanel,
        [this](Word iFormatNum, std::unique_ptr<TDragDropInfo> &DDI, const QByteArray &Medium, TPoint DropPoint,
               bool IsDragByLeftButton,
               Integer &dwEffect) { OnTabsDrop(iFormatNum, DDI, Medium, DropPoint, IsDragByLeftButton, dwEffect); },
        [this](const QMimeData *dataObj, Integer, TPoint pt, Integer &dwEffect, bool) {
            OnTabsDragEnter(dataObj, pt, dwEffect);
        },
        [this](Integer, TPoint pt, Integer &, bool) { OnTabsDragOver(pt); }, [this] { OnTabsDragLeave(); },
        CodePage_OnDrag, FState.FMainDragFormat, false, false);
    FTabsBackPanel->FDropTarget = target;
    // The result is the host's OnCreateDropTarget answer, which also gets to see the new target.
    return CallOut(this, OnCreateDropTarget, target);
}

bool TZorPages::IsTabFormatDragged() const
{
    // The data is taken as a dragged tab only when the format the target is currently handling is
    // this control's main tab format.
    return FTabsBackPanel && FTabsBackPanel->FDropTarget &&
           FTabsBackPanel->FDropTarget->CurrentFormat == FState.FMainDragFormat;
}

// ---- Moving a page ----

void TZorPages::MovePage(Integer iFromInd, Integer iToInd)
{
    const Integer count = TabCount();
    // Out-of-range indexes and a move onto the tab's own place are ignored.
    if (iFromInd < 0 || iFromInd >= count || iToInd < 0 || iToInd >= count || iFromInd == iToInd)
        return;
    const auto from = FTabs.begin() + iFromInd;
    const auto to = FTabs.begin() + iToInd;
    // For example, with tabs a B c d e, moving 1 to 3 rotates [1,4) to give a c d B e, and moving
    // 3 to 1 in a b c D e gives a D b c e.
    if (iFromInd < iToInd)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);

    // The active index follows the tabs: in the 1-to-3 example above, an active tab at 2 moves
    // back to 1, and in the 3-to-1 example an active tab at 1 moves up to 2.
    const Integer active = D.activeTabInd;
    Integer moved = active;
    if (active == iFromInd)
        moved = iToInd;
    else if (iFromInd < iToInd && active > iFromInd && active <= iToInd)
        moved = active - 1;
    else if (iFromInd > iToInd && active >= iToInd && active < iFromInd)
        moved = active + 1;
    D.activeTabInd = moved;
    // The tabs are laid out again, and the corners are repainted only when the active tab's index
    // actually changed.
    if (SetTabSizesAndCoords(0) && moved != active)
        RepaintTabsCorners();
}

// ---- Starting a drag ----

void TZorPages::PrepareTabDrag(TTab *iTab, const TPoint &ScreenPoint)
{
    // A drag needs some drag type set; with fewer than two tabs there is nothing to reorder, so
    // only dttOuter, which can take a tab to another control, still allows one.
    if (FDragTabsType == dttNone || (TabCount() < 2 && FDragTabsType != dttOuter))
        return;
    FState.FIsWaitDrag = true;
    FState.FDraggingTab = iTab;
    FState.FStartDragPoint = ScreenPoint;
    ForgetTabInsertPlace();
}

void TZorPages::EndTabDragWait()
{
    FState.FIsWaitDrag = false;
    FState.FDraggingTab = nullptr;
}

// The waiting state ends once the cursor leaves the square around the press point. For example,
// with a press at (100,100), moving to (111,100) starts the drag, and this happens only if a mouse
// button is still down.
void TZorPages::CheckTabDragStart(const TPoint &CursorPos)
{
    if (!FState.FIsWaitDrag)
        return;
    if (std::abs(CursorPos.X - FState.FStartDragPoint.X) <= DragStartDistance &&
        std::abs(CursorPos.Y - FState.FStartDragPoint.Y) <= DragStartDistance)
        return;
    FState.FIsWaitDrag = false;
    if ((IsKeyDown(VK_LBUTTON) || IsKeyDown(VK_RBUTTON)) && FState.FDraggingTab)
        StartTabDrag(FState.FDraggingTab);
}

void TZorPages::StartTabDrag(TTab *iTab)
{
    // QPointer is used because the host's OnStartDragTab may free the tab; the tab is checked
    // again after that call.
    QPointer<TTab> tab(iTab);
    if (!tab)
        return;
    bool allow = true;
    if (!CallOut(this, OnStartDragTab, tab.data(), allow) || !allow || !tab)
        return;

    QPointer<TZorPages> self(this);
    // The feedback goes also when the drag fails; a control freed meanwhile leaves only the process's feedback.
    const auto endFeedback = qScopeGuard([&self] {
        if (self) {
            self->EndTabDragFeedback();
        } else {
            EndDragImage();
            FreeInserter();
        }
    });

    // The image is anchored horizontally at the point where the press was made inside the tab.
    const QPoint hot = tab->mapFromGlobal(FState.FStartDragPoint.toQPoint());
    FState.FDraggingTab = tab;
    {
        // The picture is drawn into its own scope, so the bitmap is freed once BeginDragImage has
        // taken it.
        TBitmap image(tab->width(), tab->height());
        tab->DrawTabTo(image.Canvas());
        BeginDragImage(image, DragImageMaskColor, hot.x(), 0, nullptr);
    }
    if (FTabsBackPanel)
        CreateInserter(this, FTabsBackPanel, FTabsBackPanel->height());

    // The entry's number is what the drop side resolves back to the tab through FindDraggedTab.
    const TDraggedTabEntry entry(tab);
    const TDragTabInfo info{entry.Id(), CurrentThreadId(), CurrentProcessId()};
    const TFileDropSource source;
    Integer effect = DROPEFFECT_NONE;
    // A copy: the host may free the control, and its loop with it, during the drag.
    const TTabDragLoop loop = TabDragLoop ? TabDragLoop : TTabDragLoop(DoDragDropAndPurgeInput);
    // The loop blocks until the drag ends. Only a move is offered, and the resulting effect is not
    // used afterwards.
    loop(std::make_unique<THDropTab>(info, FState.FMainDragFormat), tab, source, DROPEFFECT_MOVE, effect);
}

void TZorPages::EndTabDragFeedback()
{
    FState.FDraggingTab = nullptr;
    EndDragImage();
    FreeInserter();
}

// ---- Insertion place and feedback ----

bool TZorPages::CanInsertTabAt(Integer iInsertAfterInd, bool &iIsCanInsert)
{
    // allow starts as true, so the place is allowed unless the host says otherwise; a false return
    // from the host stops the caller.
    iIsCanInsert = true;
    return CallOut(this, OnCanInsertTab, this, iInsertAfterInd, iIsCanInsert);
}

// For example, with horizontal tabs covering 0..50 and 50..100, v=70 passes the first tab and
// falls before the second tab's middle (75), giving the insert-after index 0 and a mark at 50.
// v=80 gives index 1 and a mark at 100, and a v before the first tab gives -1.
bool TZorPages::CalcTabInsertPlace(Integer &MarkPos, Integer X, Integer Y)
{
    if (!FTabsBackPanel)
        return false;
    const QPoint p = FTabsBackPanel->mapFromGlobal(QPoint(X, Y));
    const bool h = IsHorizontal();
    const Integer v = h ? p.x() : p.y();
    Integer lastPassedEnd = 0;
    Integer lastPassed = -1;
    bool placed = false;
    for (Integer i = 0; i < TabCount() && !placed; ++i) {
        const TTab *tab = GetTabByInd(i);
        if (!tab || tab->isHidden())
            continue;
        const Integer start = h ? tab->x() : tab->y();
        const Integer length = h ? tab->width() : tab->height();
        if (v >= start + length) {
            lastPassed = i;
            lastPassedEnd = start + length;
            continue;
        }
        const bool afterMiddle = v > start + length / 2;
        FState.FInsertAfterInd = afterMiddle ? i : i - 1;
        MarkPos = afterMiddle ? start + length : start;
        placed = true;
    }
    if (!placed) {
        // If the loop placed nothing and no tab was passed, there is no visible tab at all.
        if (lastPassed < 0)
            return false;
        FState.FInsertAfterInd = lastPassed;
        MarkPos = lastPassedEnd;
    }
    // Inserting right after the dragged tab, or right before it, would leave it where it is, so
    // once the drag has really started those places are refused.
    if (FState.FDraggingTab && !FState.FIsWaitDrag) {
        const Integer dragged = GetTabIndByTab(FState.FDraggingTab);
        if (dragged >= 0 && (FState.FInsertAfterInd == dragged || FState.FInsertAfterInd == dragged - 1))
            return false;
    }
    bool allow;
    return CanInsertTabAt(FState.FInsertAfterInd, allow) && allow;
}

void TZorPages::ShowTabDropFeedback(Integer X, Integer Y, bool IsTab, Integer Kind)
{
    // Kind is 0 on enter, 2 on move and 1 on leave, as passed by the drop handlers.
    if (Kind == 1) {
        HideInserter();
        LeaveDragImage(nullptr);
        return;
    }
    // A dragged tab's image slides along the strip at the control's top.
    const Integer imageY = IsTab ? mapToGlobal(QPoint(0, 0)).y() : Y;
    Integer mark = 0;
    // The host's answer on the place may free the control.
    const QPointer<TZorPages> self(this);
    const bool canInsert = CalcTabInsertPlace(mark, X, Y);
    if (!self)
        return;
    // The marker stands between tabs side by side; stacked tabs get no marker.
    if (canInsert && IsHorizontal()) {
        SetInserterParent(FTabsBackPanel);
        ShowInserter(mark, 0, -1);
    } else {
        HideInserter();
    }
    if (Kind == 0) {
        EnterDragImage(nullptr, X, imageY);
    } else if (IsTab || !FTabsBackPanel) {
        // Tab data, or a strip with no panel, moves the image without bounds; other data passes
        // the panel's screen rectangle.
        MoveDragImage(X, imageY, 0, 0, 0, 0);
    } else {
        const QPoint origin = FTabsBackPanel->mapToGlobal(QPoint(0, 0));
        MoveDragImage(X, imageY, origin.x(), origin.y(), FTabsBackPanel->width(), FTabsBackPanel->height());
    }
}

Integer TZorPages::TabIndexAtStripPoint(const QPoint &P) const
{
    // P is in strip-panel coordinates, and the first visible tab whose geometry contains it is
    // returned.
    for (Integer i = 0; i < TabCount(); ++i)
        if (const TTab *tab = GetTabByInd(i); tab && !tab->isHidden() && tab->geometry().contains(P))
            return i;
    return -1;
}

void TZorPages::ClearTabsHot(TTab *iExcept)
{
    // Only tabs that are currently hot are touched, and iExcept keeps the tab under the cursor
    // lit.
    for (const TTabCluster &c : FTabs)
        if (TTab *tab = c.FTabPanel; tab && tab != iExcept && tab->State().MouseInControl)
            tab->SetHotAtOnce(false);
}

// ---- Drop target handlers ----

void TZorPages::OnTabsDragEnter(const QMimeData *dataObj, TPoint pt, Integer &dwEffect)
{
    // Data that is not a tab skips the checks and only gets the feedback.
    const bool isTab = IsTabFormatDragged();
    if (isTab) {
        // Tab data from elsewhere, or naming a tab that is gone, is refused at once.
        if (!FindDraggedTab(dataObj->data(ClipboardFormatMimeType(Word(FState.FMainDragFormat))))) {
            // A refused tab also gets no feedback, because the function returns before
            // ShowTabDropFeedback.
            dwEffect = DROPEFFECT_NONE;
            return;
        }
        // A place left from an earlier drag must not be taken for this one.
        ForgetTabInsertPlace();
    }
    ShowTabDropFeedback(pt.X, pt.Y, isTab, 0);
}

void TZorPages::OnTabsDragOver(TPoint pt)
{
    const QPoint screen = pt.toQPoint();
    const bool overScrollPanel = FUpDownPanel && IsControlShowing(FUpDownPanel) &&
                                 FUpDownPanel->rect().contains(FUpDownPanel->mapFromGlobal(screen));
    if (overScrollPanel) {
        for (const bool forward : {false, true}) {
            TZorBut *button = forward ? static_cast<TZorBut *>(FDownButton) : static_cast<TZorBut *>(FUpButton);
            // Checking FTimerThreadObj keeps repeated moves over the same button from restarting
            // its timer, so the first delay can actually run out.
            if (button && IsControlShowing(button) && button->rect().contains(button->mapFromGlobal(screen)) &&
                FState.FTimerThreadObj != button)
                StartTabTimerThread(button, HoverScrollFirstDelay, [this, forward] { ScrollByHover(forward, 1); });
        }
    }
    const bool isTab = IsTabFormatDragged();
    if (!isTab) {
        // Over the scroll panel, or without a strip, the index -1 is used and no tab is looked up.
        const Integer ind =
            overScrollPanel || !FTabsBackPanel ? -1 : TabIndexAtStripPoint(FTabsBackPanel->mapFromGlobal(screen));
        if (TTab *tab = GetTabByInd(ind)) {
            ClearTabsHot(tab);
            tab->SetHotAtOnce(true);
            // Dragged tabs never light or activate the tab they are over; only other data does.
            if (IsActivateTabOnDragOver && FState.FTimerThreadObj != tab)
                StartTabTimerThread(tab, HoverActivateDelay,
                                    [this, target = QPointer<TTab>(tab)] { ActivateTabByHover(target); });
        } else {
            ClearTabsHot(nullptr);
        }
    }
    ShowTabDropFeedback(pt.X, pt.Y, isTab, 2);
}

void TZorPages::OnTabsDragLeave()
{
    ClearTabsHot(nullptr);
    // Leaving clears the hot state, hides the marker and the image, and stops any pending scroll
    // or activation.
    ShowTabDropFeedback(0, 0, IsTabFormatDragged(), 1);
    DisconnectTabTimerThread();
}

void TZorPages::OnTabsDrop(Word iFormatNum, std::unique_ptr<TDragDropInfo> &DropInfo, const QByteArray &Medium,
                           TPoint DropPoint, bool IsDragByLeftButton, Integer &dwEffect)
{
    QPointer<TZorPages> self(this);
    ClearTabsHot(nullptr);
    // The hover is over: a scroll or activation must not go on after the drop.
    DisconnectTabTimerThread();
    if (iFormatNum != FState.FMainDragFormat) {
        // Dropped outer data is never moved, so the source keeps its copy. If the host's
        // OnDropOuterDataOnTab returns false, the handler stops before the feedback is ended.
        dwEffect &= ~DROPEFFECT_MOVE;
        if (FTabsBackPanel) {
            const QPoint client = FTabsBackPanel->mapFromGlobal(DropPoint.toQPoint());
            if (!CallOut(this, OnDropOuterDataOnTab, TabIndexAtStripPoint(client), iFormatNum, DropInfo, Medium,
                         TPoint::fromQPoint(client), IsDragByLeftButton, dwEffect))
                return;
        }
    } else if (TTab *tab = FindDraggedTab(Medium)) {
        const Integer i = GetTabIndByTab(tab);
        bool allow = false;
        // When FInsertAfterInd is below -1 the host is not asked and allow stays false, so nothing
        // moves.
        if (FState.FInsertAfterInd >= -1 && !CanInsertTabAt(FState.FInsertAfterInd, allow))
            return;
        if (allow && i >= 0 && FState.FInsertAfterInd != i) {
            // Removing the tab shifts later places down by one. For example, tab 1 dropped after
            // tab 3 becomes MovePage(1,3), which leaves it right after the old tab 3.
            if (i < FState.FInsertAfterInd)
                --FState.FInsertAfterInd;
            MovePage(i, FState.FInsertAfterInd + 1);
        } else if (allow && i < 0 && !CallOut(this, OnDropTabFromOther, this, FState.FInsertAfterInd, tab)) {
            return;
        }
    }
    // The host's callbacks may have freed this control.
    if (!self)
        return;
    // Any negative place is normalized to -1 before the AfterTabDrop call.
    if (FState.FInsertAfterInd < 0)
        FState.FInsertAfterInd = -1;
    EndTabDragFeedback();
    CallOut(this, AfterTabDrop, this);
}

// ---- Delayed actions ----

void TZorPages::DisconnectTabTimerThread(bool Wait)
{
    // The lock guards FTimerThread and FTimerThreadObj as a pair. With Wait set, the call waits
    // for the timer's disconnect to complete before the fields are cleared.
    const std::lock_guard lock(TimerThreadLock());
    if (FState.FTimerThread) {
        if (Wait)
            FState.FTimerThread->DisconnectTimerAndWait();
        else
            FState.FTimerThread->DisconnectTimer();
        FState.FTimerThread = nullptr;
        FState.FTimerThreadObj = nullptr;
    }
}

void TZorPages::StartTabTimerThread(QWidget *Obj, DWORD Delay, std::function<void()> Action)
{
    const std::lock_guard lock(TimerThreadLock());
    // Only one delayed action runs at a time; starting a new one disconnects the previous one.
    DisconnectTabTimerThread();
    FState.FTimerThread = CreateZorThread<TTimerThread>(
        Delay, std::move(Action),
        [this](TTimerThread *) {
            FState.FTimerThread = nullptr;
            FState.FTimerThreadObj = nullptr;
        },
        false, nullptr, 0, 0, DragTimerClock);
    FState.FTimerThreadObj = Obj;
}

void TZorPages::ScrollByHover(bool IsForward, Integer Stage)
{
    // The timer that called this is disconnected, and scrolling goes on only while the cursor is
    // still over a shown, enabled button.
    DisconnectTabTimerThread();
    TZorBut *button = IsForward ? static_cast<TZorBut *>(FDownButton) : static_cast<TZorBut *>(FUpButton);
    if (!button || !IsControlShowing(button) || !button->isEnabled() || !IsMouseOverControl(button, false))
        return;
    // The strip scrolls one step in the chosen direction, and a failed layout stops the repeat.
    if (!SetTabSizesAndCoords(IsForward ? 1 : -1))
        return;
    // The layout may have removed the scroll panel.
    button = IsForward ? static_cast<TZorBut *>(FDownButton) : static_cast<TZorBut *>(FUpButton);
    if (!button)
        return;
    // Stage 1 waits the first delay again, then later stages wait the repeat delay. From a hover
    // this gives a wait of 500, a scroll, another 500, a scroll, then scrolls every 200, with
    // Stage held at 3.
    const DWORD pause = Stage == 1 ? HoverScrollFirstDelay : HoverScrollRepeatDelay;
    const Integer next = std::min<Integer>(Stage + 1, 3);
    StartTabTimerThread(button, pause, [this, IsForward, next] { ScrollByHover(IsForward, next); });
}

void TZorPages::ActivateTabByHover(const QPointer<TTab> &Tab)
{
    DisconnectTabTimerThread();
    // The tab may have been freed, or taken from its pages, while the delay ran.
    if (!Tab || !Tab->FPanelPages)
        return;
    TZorPages *pages = Tab->FPanelPages;
    // The flag is set only while the page is activated, so handlers running during activation can
    // tell it came from a drag hover; it is reset when the scope ends.
    const TScopedFlag byDragOver(pages->FState.IsActivated_ByDragOver, pages);
    if (Tab->CanActive())
        pages->SetActivePageIndex(pages->GetTabIndByTab(Tab));
}
