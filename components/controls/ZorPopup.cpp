/*
 * Runs a stack of cascading drop-down lists described by a lister (TListsDescription): each shown
 * list is an entry of PLister->FListStack holding its form, its list control and the item of the
 * previous list that opened it. ShowListForm pushes an entry, creates and prepares its controls,
 * places and shows it, and CheckChangeListStack cuts the stack and opens sublists as items are
 * entered or hovered. CloseLists records the choice and sends or posts a message to the TTMPWC
 * object, whose event handler calls HandleChoose, HandleCloseAfter or HandleFocusNewest; a focus
 * hook feeds WatchKillFocus, which refocuses, trims or closes the lists. Host handlers run through
 * CallOut, and a false result, a dropped lister or a vanished entry ends the current step at once.
 * FState carries the flags these methods share.
 */
#include "ZorPopup.h"

#include "WinTime.h"
#include "WinTimers.h"
#include "zorDragForm.h"
#include "zorScopedFlag.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_FontRec.h"
#include "zorUtilsLib_Geometry.h"
#include "zorUtilsLib_Url.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QWindow>

#include <algorithm>

namespace {

// Registered through AddHookForFocus; the cast yields null for any object that isn't a popup, and
// the message is then dropped.
void WatchKillFocusHook(QObject *iObject, PCWPStruct Msg)
{
    if (auto *P = dynamic_cast<TZorPopup *>(iObject))
        P->WatchKillFocus(Msg);
}

// W and the widgets inside it that are a T (the controls carry no meta-object of their own).
template <class T>
std::vector<T *> ControlsIn(QWidget *W)
{
    std::vector<T *> R;
    if (!W)
        return R;
    // W itself comes first; findChildren searches all descendants recursively, so controls nested
    // in inner widgets are found too.
    if (auto *Own = dynamic_cast<T *>(W))
        R.push_back(Own);
    for (QWidget *C : W->findChildren<QWidget *>())
        if (auto *Control = dynamic_cast<T *>(C))
            R.push_back(Control);
    return R;
}

// Work area for lists embedded in the owner's form; an empty rectangle when the application has no
// primary screen.
TRect PrimaryWorkArea()
{
    const QScreen *S = QGuiApplication::primaryScreen();
    return S ? TRect::fromQRect(S->availableGeometry()) : TRect{};
}

// The length of the character (a letter with its marks, a pair of surrogates) that starts at index I of Text.
qsizetype CharacterLength(const QString &Text, qsizetype I)
{
    // The grapheme finder yields -1 when no boundary follows, and the text's end is used instead;
    // e.g. "e" plus a combining accent then "x", at index 0, gives 2.
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Text);
    Finder.setPosition(I);
    const qsizetype End = Finder.toNextBoundary();
    return (End < 0 ? Text.size() : End) - I;
}

// Text without its single "&" marks; a literal "&&" stays, and so does an "&" at the end, which marks nothing.
QString WithoutAccelMarks(const QString &Text)
{
    QString R;
    R.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // A trailing "&" fails the bound check and is copied as it is; e.g. "&File && E&" becomes
        // "File && E&".
        if (Text[I] == u'&' && I + 1 < Text.size()) {
            ++I;
            // After a doubled mark the first "&" is written here and the second by the line below,
            // so the pair stays a literal.
            if (Text[I] == u'&')
                R += u'&';
        }
        R += Text[I];
    }
    return R;
}

} // namespace

// ---- Pure decisions ----

TItemChoice DecideItemChoice(Integer E, bool Split, bool InRight, bool HasSub, bool Open)
{
    // Traced: E=0, Split=false, HasSub=true, Open=false skips this line and returns icOpenSubList
    // below; with Open=true it falls to icNothing. A split item (sublist only through its right
    // field) is chosen when entered outside that field.
    if (E == 0 && !InRight && (!HasSub || Split))
        return icChoose;
    if (E != 1 && HasSub && (!Split || InRight) && !Open)
        return icOpenSubList;
    return E != 0 ? icCloseDeeper : icNothing;
}

// Gives each item a unique accelerator across one list, compared case-insensitively, in item
// order; an earlier item keeps its mark, and a later one that collides moves to its first free
// printable character. E.g. "&Open" then "&Options": the first takes "O", the second becomes
// "O&ptions". Items without a mark are skipped and reserve nothing.
void AssignListAccelerators(TListDescription &LD)
{
    std::vector<QString> Taken;
    auto IsTaken = [&](const QString &C) {
        return std::any_of(Taken.begin(), Taken.end(),
                           [&C](const QString &T) { return C.compare(T, Qt::CaseInsensitive) == 0; });
    };
    for (TItemDescription &ID : LD.ItemDescs) {
        // Only one text per item is considered: the left text when ifLeftAccel is set, otherwise
        // the right one with ifRightAccel, otherwise none.
        QString *Text = ID.Flags.Contains(ifLeftAccel)    ? &ID.LeftT
                        : ID.Flags.Contains(ifRightAccel) ? &ID.RightT
                                                          : nullptr;
        // GetAccelCharPos is read as 1-based here, with 0 for no mark, so the accelerator starts
        // at Pos - 1.
        const Integer Pos = Text ? GetAccelCharPos(*Text) : 0;
        if (Pos == 0)
            continue;
        const QString Accel = Text->mid(Pos - 1, CharacterLength(*Text, Pos - 1));
        if (!IsTaken(Accel)) {
            Taken.push_back(Accel);
            continue;
        }
        // Every mark goes: an earlier one would make the character after it the accelerator, and an "&"
        // inserted right after one would pair with it into a literal "&".
        *Text = WithoutAccelMarks(*Text);
        // The finder starts at position 0 on the stripped text; when no free character is found
        // the text is left without any mark.
        QTextBoundaryFinder Characters(QTextBoundaryFinder::Grapheme, *Text);
        for (qsizetype I = 0, Next = 0; I < Text->size(); I = Next) {
            Next = Characters.toNextBoundary();
            if (Next < 0)
                Next = Text->size();
            const QString C = Text->mid(I, Next - I);
            // Spaces, control characters and "&" itself are never picked as accelerators.
            if (C.front() > u' ' && C.front() != u'&' && !IsTaken(C)) {
                // The loop breaks right after the insert, so the finder's positions, now stale,
                // are not used again.
                Text->insert(I, u'&');
                Taken.push_back(C);
                break;
            }
        }
    }
}

// ---- The message object ----

TTMPWC::TTMPWC(QObject *AParent, TZorPopup *APopup)
    : QObject(AParent), FPopup(APopup), FTimers(new TWindowTimers(this, [this](int Id) {
          // FPopup is nulled by DetachWin, so a timer that fires after the popup let go of this
          // object does nothing.
          if (FPopup)
              FPopup->HandleTimer(Id);
      }))
{
}

TTMPWC::~TTMPWC()
{
    // Clears the popup's pointer only when it still names this object, so the popup posts nothing
    // to a freed message object.
    if (FPopup && FPopup->FWin == this)
        FPopup->FWin = nullptr;
}

// Every message event is consumed, including unknown ones and those arriving after the popup
// detached; other events go to QObject.
bool TTMPWC::event(QEvent *e)
{
    TMessageEvent *M = AsMessage(e);
    if (!M)
        return QObject::event(e);
    if (TZorPopup *P = FPopup) {
        switch (M->Msg()) {
        case PopupMsg_ChooseAndClose:
        case PopupMsg_Choose:
            P->HandleChoose(M->Msg(), M->WParam, M->LParam);
            break;
        case PopupMsg_CloseAfter:
            P->HandleCloseAfter(Integer(M->WParam));
            break;
        case PopupMsg_FocusNewest:
            P->HandleFocusNewest();
            break;
        default:
            break;
        }
    }
    return true;
}

// ---- Creating and freeing ----

TZorPopup::TZorPopup(QWidget *iParent, TPListsDescription iPLister)
    : PLister(iPLister), FParent(iParent), FWin(new TTMPWC(iParent, this))
{
    // The lister links back to this popup through both Popup and PopupLink; the destructor unlinks
    // each only if it still points here.
    if (PLister) {
        PLister->Popup = this;
        PLister->PopupLink = this;
    }
    // A stack window getting the window system's focus ends the wait that ShowPreparedPopup starts
    // and WatchKillFocus checks.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](const QWindow *Focus) {
        if (Focus && IsStackWindow(QWidget::find(Focus->winId())))
            FState.FAwaitingActivation = false;
    });
}

// Order matters: the owner is told and OnCloseOrFree runs while the lists still exist, then the
// focus hook goes, the lists are released and the message object is detached.
TZorPopup::~TZorPopup()
{
    if (HandleOnFree) {
        // -2 differs from the -1 that HandleChoose stores for a cancel.
        FState.ChoosedListIndex = -2;
        FState.ChoosedItemIndex = -2;
        SendMessage(HandleOnFree, FreeMesNum, FreeMes_WParam, FreeMes_LParam);
    }
    CallOut(this, OnCloseOrFree, this);
    RemoveHookForFocus(this);
    if (PLister) {
        ClearListsDescriptions(true);
        if (PLister->Popup == this)
            PLister->Popup = nullptr;
        if (PLister->PopupLink == this)
            PLister->PopupLink = nullptr;
    }
    DetachWin();
}

// FPopup is cleared first so events and timers still delivered before deleteLater runs do nothing;
// deleteLater is needed because HandleChoose calls this from within the object's own event
// handler.
void TZorPopup::DetachWin()
{
    if (!FWin)
        return;
    FWin->FPopup = nullptr;
    FWin->deleteLater();
    FWin = nullptr;
}

// ---- The stack ----

Integer TZorPopup::StackSize() const { return PLister ? Integer(PLister->FListStack.size()) : 0; }

// Matches list controls only, not forms; -1 for null or for a list not on the stack.
Integer TZorPopup::StackPosOfList(const QObject *List) const
{
    if (!List)
        return -1;
    for (Integer I = 0; I < StackSize(); ++I)
        if (PLister->FListStack[size_t(I)].List == List)
            return I;
    return -1;
}

// Matches only an entry's list or form itself, not their children; WatchKillFocus checks parents
// on its own.
bool TZorPopup::IsStackWindow(const QWidget *W) const
{
    if (!W)
        return false;
    for (Integer I = 0; I < StackSize(); ++I) {
        const TListControls &E = PLister->FListStack[size_t(I)];
        if (E.List == W || E.TheForm == W)
            return true;
    }
    return false;
}

// Entries emptied by ClearListStackPointers_AndSaveTo count as gone, so the stack may be non-empty
// while this returns false.
bool TZorPopup::CheckListFormsExists() const
{
    for (Integer I = 0; I < StackSize(); ++I) {
        const TListControls &E = PLister->FListStack[size_t(I)];
        if (E.List || E.TheForm)
            return true;
    }
    return false;
}

// True when the focus widget is a list, a form or inside a form, or when the active window is a
// form or lies inside one.
bool TZorPopup::IsOneOfListsFocused() const
{
    const QWidget *Focus = QApplication::focusWidget();
    const QWidget *Active = QApplication::activeWindow();
    for (Integer I = 0; I < StackSize(); ++I) {
        const TListControls &E = PLister->FListStack[size_t(I)];
        if (Focus && (Focus == E.List || (E.TheForm && E.TheForm->isAncestorOf(Focus)) || Focus == E.TheForm))
            return true;
        if (Active && E.TheForm && (Active == E.TheForm || E.TheForm->isAncestorOf(Active)))
            return true;
    }
    return false;
}

TPListDescription TZorPopup::GetListDescription(Integer iListInd)
{
    return PLister ? PLister->ListAt(iListInd) : nullptr;
}

TPItemDescription TZorPopup::GetListItemDescription(Integer iListInd, Integer iInd)
{
    if (!PLister)
        return nullptr;
    // An index below -1, such as -2, asks for the item currently selected in that list's control;
    // it becomes -1 when the list isn't on the stack or isn't a custom list box.
    if (iInd < -1) {
        const Integer Pos = FindListStackInd(PLister->FListStack, iListInd);
        auto *L = Pos >= 0 ? dynamic_cast<TZorCustomListBox *>(PLister->FListStack[size_t(Pos)].List.data()) : nullptr;
        iInd = L ? L->ItemIndex() : -1;
    }
    return PLister->ItemAt(iListInd, iInd);
}

Integer TZorPopup::GetListStackInd_ByHandle(QWidget *iHandle, bool &iIsForm) const
{
    return PLister ? FindListStackIndByHandle(PLister->FListStack, iHandle, iIsForm) : -1;
}

TDropList *TZorPopup::GetMainListBox() const
{
    // Entry 0 is always the main list; null when it is an own control that isn't a TDropList.
    return StackSize() > 0 ? dynamic_cast<TDropList *>(PLister->FListStack[0].List.data()) : nullptr;
}

QWidget *TZorPopup::GetMainDropWin() const { return StackSize() > 0 ? PLister->FListStack[0].TheForm.data() : nullptr; }

QWidget *TZorPopup::GetMainDropWinHandle() const
{
    return StackSize() > 0 ? PLister->FListStack[0].TheFormHandle.data() : nullptr;
}

// ---- Showing ----

bool TZorPopup::ShowPopup(const TRect &iNearRect, bool iIsAsSubMenu_InOtherSide, bool iIsEnabled)
{
    // Shows list 0 with no previous list or item; the bound rectangle is not needed by the caller.
    TRect Bound;
    return ShowListForm(iNearRect, 0, -1, -1, iIsAsSubMenu_InOtherSide, false, Bound, iIsEnabled, false);
}

// Pos must already exist in the stack. With an own form the list sits at (1, 1), leaving the
// 1-pixel border that later sizes subtract 2 for; otherwise the list goes into the owner's form at
// StartOwnerPoint.
void TZorPopup::CreateListControls(Integer Pos, bool OwnForm)
{
    TListControls &E = PLister->FListStack[size_t(Pos)];
    QWidget *Form = OwnForm ? new TDropWin(FParent, this, E.ListInd) : StartOwnerForm.data();
    auto *L = new TDropList(Form);
    L->SetBorderStyle(bsNone);
    L->FPopup = this;
    L->DrawFocus = false;
    TFont Font = L->Font();
    Font.SetStyle(ListFontStyle);
    L->SetFont(Font);
    L->move(OwnForm ? QPoint(1, 1) : StartOwnerPoint.toQPoint());
    L->show();
    E.TheForm = Form;
    E.TheFormHandle = Form;
    E.List = L;
    // CreatedWin and CreatedList always hold the latest created controls; ShowListForm reads
    // CreatedList at its end.
    FState.CreatedWin = Form;
    FState.CreatedList = L;
}

bool TZorPopup::ShowListForm(const TRect &NearRect, Integer ListInd, Integer PrevListInd, Integer PrevItemInd,
                             bool IsBeside, bool IsPrepareOnly, TRect &BoundRect, bool IsEnabled, bool IsReshow)
{
    if (!PLister)
        return false;
    // Tells whether this popup was freed by one of the handlers called below.
    const QPointer<TZorPopup> Self(this);
    TListsDescription &L = *PLister;
    FState.IsProcessed_PopupClose = false;
    const bool IsMain = ListInd == 0;
    // A fresh show of the main list resets the mouse tracking and closing state; a reshow keeps
    // everything.
    if (IsMain && !IsReshow) {
        // A choice took the message object along; the lists shown again need one for their closing and focusing.
        if (!FWin)
            FWin = new TTMPWC(FParent, this);
        // Queued choose, close and focus messages would otherwise act on the new lists.
        if (IsDestroyOldFormsBeforeStartShowLists) {
            if (FWin)
                for (UINT M : {PopupMsg_ChooseAndClose, PopupMsg_CloseAfter, PopupMsg_FocusNewest})
                    QCoreApplication::removePostedEvents(FWin, QEvent::Type(M));
            // The ChooseAndClose message this flag waited for was just removed, and CloseLists
            // would refuse every later close while it stays set.
            FState.FIsClosePending = false;
            ClearListsDescriptions(false);
        }
        L.MouseMove_ListInd = -1;
        L.MouseMove_ItemIndex = -2;
        L.MouseMove_IsRightField = false;
        FState.IsInListsClosing = false;
    }
    ResetItemButtonState(L);

    Integer Pos;
    // A reshow works on the newest entry; with an empty stack there is nothing to redo and it
    // counts as success.
    if (IsReshow) {
        if (L.FListStack.empty())
            return true;
        Pos = Integer(L.FListStack.size()) - 1;
    } else {
        L.FListStack.push_back({});
        Pos = Integer(L.FListStack.size()) - 1;
    }
    L.FListStack[size_t(Pos)].ListInd = ListInd;
    L.FListStack[size_t(Pos)].PrevList_ItemInd = PrevItemInd;

    // E.g. with StartOwnerForm set, list 0 is embedded in that form while list 3 gets its own
    // TDropWin; without StartOwnerForm every list gets one.
    const bool OwnForm = !StartOwnerForm || !IsMain;
    if (OwnForm) {
        const QWidget *First = Pos > 0 ? L.FListStack[0].TheForm.data() : nullptr;
        // Sublists take the top-level parent of the first list's form; the main list takes
        // FParent's window, or null without FParent.
        FState.FCurParentHandle = First ? First->parentWidget() : FParent ? FParent->window() : nullptr;
    }
    if (!IsReshow)
        CreateListControls(Pos, OwnForm);
    const QPointer<QWidget> List = L.FListStack[size_t(Pos)].List;
    // A handler may close the lists or free the popup: the entry must still be the one being shown.
    auto EntryLives = [&] {
        return Self && PLister && Pos < StackSize() && List && PLister->FListStack[size_t(Pos)].List == List;
    };

    if (IsMain) {
        // OnShowList may clear this flag to cancel the show, which then removes every entry.
        FState.IsShowForm_AfterOnShowList = true;
        // A host that drops a new list from here cuts this popup off from the lister.
        if (!CallOut(this, OnShowList, this) || !PLister)
            return false;
        if (!FState.IsShowForm_AfterOnShowList) {
            CutListStack(0);
            return false;
        }
    }
    TPListDescription LD = L.ListAt(ListInd);
    // A list with no items is filled by the host on demand; the description is read again since
    // the handler may replace it.
    if (LD && LD->ItemDescs.empty() && L.OnShowDynamicList) {
        if (!CallOut(this, L.OnShowDynamicList, L, ListInd, PrevListInd, PrevItemInd) || !EntryLives())
            return false;
        LD = L.ListAt(ListInd);
    }

    // Embedded lists use the primary screen; a main list with OverCenterPoint set uses the monitor
    // at that point, the others the one under NearRect.
    TRect WorkArea;
    if (!OwnForm)
        WorkArea = PrimaryWorkArea();
    else if (!IsMain || OverCenterPoint == TPoint{})
        GetWorkAreaOfRect(NearRect, WorkArea);
    else
        GetWorkAreaAtPoint(OverCenterPoint, WorkArea);

    TSize Size;
    Integer CapHeight = 0;
    if (!PrepareListControl(Pos, LD, !IsReshow, NearRect, WorkArea, Size, CapHeight) || !EntryLives())
        return false;

    // Embedded lists keep StartOwnerPoint; only own forms are placed.
    TPoint P = StartOwnerPoint;
    if (OwnForm) {
        auto *DL = dynamic_cast<TDropList *>(List.data());
        if (!IsMain || OverCenterPoint == TPoint{}) {
            // DroppedNearY records the edge of NearRect the list grew from: e.g. NearRect 100..120
            // and the list placed at Y=40 above it give 100, otherwise 120.
            P = CalcPopupPos(Size, NearRect, ListAlignLeft || !IsMain, true, IsBeside, false, 0, 0);
            if (DL)
                DL->DroppedNearY = P.Y < NearRect.Top ? NearRect.Top : NearRect.Bottom;
        } else {
            CenterOnPointInMonitor(OverCenterPoint.X, OverCenterPoint.Y, Size.cx, Size.cy);
            P = OverCenterPoint;
            if (DL)
                DL->DroppedNearY = P.Y;
        }
    }
    BoundRect = Bounds(P.X, P.Y, Size.cx, Size.cy);
    // A copy, so later changes to the stack's vector leave the values used below intact.
    const TListControls Entry = L.FListStack[size_t(Pos)];
    if (IsReshow)
        ReboundListForm(Entry, BoundRect, CapHeight);

    if (!IsPrepareOnly) {
        // Traced: an embedded main list adds no hook but its first sublist does; a main list in
        // its own form adds it and its sublists, being not main, don't add it again.
        if (IsMain != bool(StartOwnerForm))
            AddHookForFocus(this, WatchKillFocusHook);
        if (OwnForm) {
            if (IsReshow) {
                if (Entry.TheForm)
                    Entry.TheForm->update();
            } else if (!CallOut(this, [&] { ShowPreparedPopup(BoundRect, IsEnabled); })) {
                return false;
            }
        }
    }
    // The mouse position at showing time is stored so it isn't taken as the user's first move.
    if (auto *Created = dynamic_cast<TZorCustomListBox *>(FState.CreatedList.data()))
        Created->SaveMousePlace_ForSkipFirstMouseMove();
    return true;
}

bool TZorPopup::PrepareListControl(Integer Pos, TPListDescription LD, bool IsSetSizes, const TRect &NearRect,
                                   const TRect &WorkArea, TSize &Size, Integer &CapHeight)
{
    TListControls &E = PLister->FListStack[size_t(Pos)];
    const Integer ListInd = E.ListInd;
    // Null for a main list embedded in the owner's form, so that form is never resized or given
    // the drop window's draw handler.
    const QPointer<QWidget> Form = ListInd == 0 && StartOwnerForm ? nullptr : E.TheForm.data();
    auto *Win = dynamic_cast<TDropWin *>(Form.data());
    if (LD && LD->IsWantAccelChar)
        AssignListAccelerators(*LD);

    QWidget *Own = nullptr;
    const bool HasOwnControl = LD && LD->OnCreateSelfForm;
    // The handler may shrink the stack, so the entry's position is checked before it is used
    // again.
    if (HasOwnControl && (!CallOut(this, LD->OnCreateSelfForm, this, ListInd, E.TheForm, Own) || Pos >= StackSize()))
        return false;
    // The handler may have given the lister other lists; the first ones keep their accelerators.
    LD = PLister->ListAt(ListInd);
    if (HasOwnControl && LD && LD->IsWantAccelChar)
        AssignListAccelerators(*LD);
    // Taken again because the handler may have changed the stack's vector, leaving E referring to
    // a stale element.
    TListControls &Entry = PLister->FListStack[size_t(Pos)];
    // A host-made control replaces the default list, which is disposed; with x > 0 the drop window
    // paints a border and gets 2 more pixels, e.g. a 200x150 control at x=1 gives a 202x152 form.
    if (Own) {
        if (Entry.List && Entry.List != Own)
            DisposeListWindow(Entry.List);
        Entry.List = Own;
        FState.CreatedList = Own;
        if (Entry.TheForm && Own->parentWidget() != Entry.TheForm)
            Own->setParent(Entry.TheForm);
        Own->show();
        Size = {Own->width(), Own->height()};
        if (Win) {
            Win->SetKeyPreview(Own);
            if (Own->x() > 0) {
                Win->IsPaintBorder = true;
                Size.cx += 2;
                Size.cy += 2;
            }
        }
    } else {
        const QPointer<TDropList> L = dynamic_cast<TDropList *>(Entry.List.data());
        if (!L)
            return false;
        L->IsItemHeightSettedByUser = ListItemHeight > 0;
        // The item height follows the lister's default font: e.g. a text height of 13 for "0"
        // gives 17; skipped when ListItemHeight is set.
        if (!PLister->DefListsFont.Name.isEmpty() && !L->IsItemHeightSettedByUser) {
            TFont Font = L->Font();
            AssignFontRec(Font, PLister->DefListsFont);
            L->SetFont(Font);
            L->Canvas().Font = Font;
            L->SetItemHeight(L->Canvas().TextHeight(QStringLiteral("0")) + 4);
        }
        if (ListItemHeight > 0) {
            L->SetStyle(lbOwnerDrawFixed);
            L->SetItemHeight(ListItemHeight);
        } else {
            L->SetStyle(lbOwnerDrawVariable);
        }
        L->PLister = PLister;
        L->ListInd = ListInd;

        L->OnDrawItem = OnDrawItem;
        L->OnClick = OnListClick;
        // OnEnterItem holds only a guarded pointer to this popup, and DisposeListWindow clears it
        // on each disposed list.
        L->OnEnterItem = [Self = QPointer<TZorPopup>(this)](QObject *Sender, Integer Item, Word Key,
                                                            Integer FromRight) {
            if (Self)
                Self->DoItemChosen(Sender, Item, Key, FromRight);
        };
        L->OnEnabledItem = OnListEnabledItem;
        L->OnKeyDown = OnListKeyDown;
        L->OnKeyPress = OnListKeyPress;
        L->OnKeyUp = OnListKeyUp;
        L->OnMouseDown = OnListMouseDown;
        L->OnMouseUp = OnListMouseUp;
        // OnListMouseMove comes through the drop list's own moves, once for each real move.
        L->OnMeasureWidth = OnListMeasureWidth;
        L->OnMeasureHeight = OnListMeasureHeight;
        // A per-list delete handler takes the place of the popup's.
        L->OnDeleteItem = LD && LD->OnListDeleteItem ? LD->OnListDeleteItem : OnListDeleteItem;
        L->OnSelectItem = OnListSelectItem;
        L->OnListMouseOverButton = OnListMouseOverButton;
        L->ListAutoSize = ListAutoSize;
        L->IsWantAccelChar = LD && LD->IsWantAccelChar;

        const Integer Count = LD ? Integer(LD->ItemDescs.size()) : 0;
        // Variable heights take precedence over a virtual list; each item's height comes from the
        // list's wrap measurement.
        const bool Variable = OnListMeasureHeight || (LD && LD->IsVariableHeight);
        if (Variable) {
            L->SetStyle(lbOwnerDrawVariable);
            TZorCustomListBox *Box = L;
            L->OnMeasureItem = [Box](QWidget *, Integer Index, Integer &Height) {
                Height = Box->GetWrapItemHeight(Index, Height);
            };
        } else if (IsCanVirtualList) {
            L->SetStyle(lbVirtualOwnerDraw);
            L->SetCount(Count);
        }
        // The list measures its items through the host's handler, which may free the popup, its owner or the list.
        if (!IsVirtualStyle(L->Style()) && L->ItemsW()->Count() != Count && !CallOut(this, [&] {
                TStrings *Items = L->ItemsW();
                Items->BeginUpdate();
                Items->Clear();
                for (Integer I = 0; I < Count && L; ++I)
                    Items->Add(QString());
                if (L)
                    Items->EndUpdate();
            }))
            return false;
        // DisposeListWindow clears PLister, so a null PLister means the list was disposed during
        // the handlers.
        if (!L || !L->PLister)
            return false;
        LD = PLister->ListAt(ListInd);

        L->Ring = ListRing;
        // With OnListDefaultItem the host supplies the default from -1; otherwise the
        // description's default may be changed by its own OnDefaultItem.
        Integer Default = OnListDefaultItem || !LD ? -1 : LD->DefaultItem;
        const auto AskDefault = [&] {
            if (OnListDefaultItem)
                CallOut(this, OnListDefaultItem, this, Default);
            else if (LD)
                CallOut(L, LD->OnDefaultItem, L, Default);
        };
        if (!CallOut(this, AskDefault) || !L)
            return false;
        LD = PLister->ListAt(ListInd);
        // The default item shows its default button as the drawn one.
        if (LD && LD->DefaultButtonInd >= 0 && Default >= 0) {
            PLister->DrawnItemButton_ListInd = ListInd;
            PLister->DrawnItemButton_ItemInd = Default;
            PLister->DrawnItemButton_ButtonInd = LD->DefaultButtonInd;
        }
        if (L->Count() > 0)
            L->SetTopIndex(0);
        L->FNearRect = NearRect;
        L->FWorkAreaRect = WorkArea;

        if (!CallOut(this, [&] { Size = CalcListSize(*L, LD); }) || !L || !L->PLister)
            return false;
        LD = PLister->ListAt(ListInd);
        // Width minus 2 leaves the form's 1-pixel border on each side.
        if (IsSetSizes)
            L->resize(Size.cx - 2, L->height());
        CapHeight = 0;
        // A caption moves the list down: e.g. Size.cy=200, CapHeight=16 and the list at y=1 give
        // y=17 and height 182. The drop window then gets a caption key color, otherwise none.
        if (LD && !LD->Cap.isEmpty()) {
            TCanvas &C = L->Canvas();
            ApplyCapFont(C.Font, *LD);
            CapHeight = C.TextHeight(QStringLiteral("0"));
            if (IsSetSizes)
                L->setGeometry(L->x(), L->y() + CapHeight, L->width(), Size.cy - CapHeight - 2);
            if (Win)
                Win->SetTransparentColor(DropWinCaptionKeyColor);
        } else {
            if (Win)
                Win->SetTransparentColor(clNone);
            if (IsSetSizes)
                L->resize(L->width(), Size.cy - 2);
        }
        // Selecting the default item may run host handlers, so it goes through CallOut and the
        // list is checked after.
        if (!CallOut(this, [&] { L->SetItemIndex(Default); }) || !L)
            return false;
    }
    if (Form) {
        if (IsSetSizes)
            Form->resize(Size.cx, Size.cy);
        if (Win)
            Win->FOnDrawDropWin = OnDrawDropWin;
    }
    return true;
}

// The result is at least 10x10 and no taller than the list's work area when that has a height;
// e.g. {4, 900} with a 768 high work area gives {10, 768}.
TSize TZorPopup::CalcListSize(TDropList &L, TPListDescription LD)
{
    const bool HourGlass = IsShow_HourGlass_OnMaybe_LongOperations;
    if (HourGlass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A description's ListMaxHeight of -2 overrides the popup's ListMaxHeight; any other value
    // leaves the popup's.
    const Integer MaxHeight = LD && LD->ListMaxHeight == -2 ? -2 : ListMaxHeight;
    const Integer WorkHeight = L.FWorkAreaRect.Height();
    // The measuring handlers may free this popup or the list: nothing of either is read after them.
    TSize S = L.GetListSize(ListWidth, ListHeight, ListMinWidth, ListMaxWidth, MaxHeight, ListAddWidth, L.FNearRect);
    if (HourGlass)
        QGuiApplication::restoreOverrideCursor();
    S.cx = std::max(S.cx, 10);
    S.cy = std::max(S.cy, 10);
    if (WorkHeight > 0)
        S.cy = std::min(S.cy, WorkHeight);
    return S;
}

// The list fills the bound inside the 1-pixel border and below the caption: a 200x150 bound with
// CapHeight 16 gives (1, 17, 198, 132). When the form shrinks it is resized before the list, when
// it grows after.
void TZorPopup::ReboundListForm(const TListControls &Entry, const TRect &Bound, Integer CapHeight)
{
    QWidget *Form = Entry.TheForm;
    QWidget *List = Entry.List;
    if (!Form || !List)
        return;
    const QRect ListR(1, CapHeight + 1, Bound.Width() - 2, Bound.Height() - CapHeight - 2);
    if (Bound.Height() <= Form->height()) {
        Form->setGeometry(Bound.toQRect());
        List->setGeometry(ListR);
    } else {
        List->setGeometry(ListR);
        Form->setGeometry(Bound.toQRect());
    }
}

void TZorPopup::ShowPreparedPopup(const TRect &iBoundRect, bool iIsEnabled)
{
    // The handler gets the newest entry's stack index and may empty the stack, which stops the
    // show.
    if (!CallOut(this, BeforeShowPopupForm, this, StackSize() - 1) || StackSize() == 0)
        return;
    const TListControls E = PLister->FListStack.back();
    // The window system's focus still on a window that went (the lists the owner closed to drop these): the window
    // manager hands it to the owner's form on its way to this list's window.
    const QWindow *SystemFocus = QGuiApplication::focusWindow();
    FState.FAwaitingActivation = IsActivateDropDown && SystemFocus && !SystemFocus->isVisible();
    // Set while showing, so WatchKillFocus ignores the focus changes the new window causes.
    TScopedFlag Showing(PLister->IsInDownFormShowing, this);
    auto *Described = dynamic_cast<TDescribedListControl *>(E.List.data());
    // The temp bitmap is turned off during the show and put back afterwards, only if the list
    // still exists.
    const bool UsedTempBitmap = Described && Described->IsUseTempBitmap;
    if (Described)
        Described->IsUseTempBitmap = false;
    if (!iIsEnabled && E.TheForm)
        E.TheForm->setEnabled(false);
    if (auto *Win = dynamic_cast<TDropWin *>(E.TheForm.data()))
        Win->ShowFormInBounds(iBoundRect.Left, iBoundRect.Top, iBoundRect.Width(), iBoundRect.Height());
    // The list takes the focus only when the focus isn't already inside its form.
    if (IsActivateDropDown && E.List) {
        const QWidget *Focus = QApplication::focusWidget();
        if (!(E.TheForm && Focus && (Focus == E.TheForm || E.TheForm->isAncestorOf(Focus))))
            FocusList(E.List);
    }
    if (E.List && Described)
        Described->IsUseTempBitmap = UsedTempBitmap;
}

void TZorPopup::FocusList(QWidget *List)
{
    if (!List)
        return;
    // Nothing changes the activation for a hidden window or one already active.
    QWidget *Window = List->window();
    if (IsActivateDropDown && Window && Window->isVisible() && !Window->isActiveWindow()) {
        // Qt's own idea of the active window follows at once; the window system's when it grants the request.
        QApplication::setActiveWindow(Window);
        Window->activateWindow();
    }
    TrySetFocus(List);
}

// Resizes the list's form to the list's computed size, keeping the form's width when asked, and
// fills it with the list inside the border: e.g. a 202x152 form with the list at y=17 gives a
// 200x134 list.
void TZorPopup::ReduceListSize(TDropList *iList, TPListDescription pLD, bool iIsKeepWidth)
{
    if (!iList)
        return;
    const TSize S = CalcListSize(*iList, pLD);
    QWidget *Form = iList->parentWidget();
    if (!Form)
        return;
    Form->resize(iIsKeepWidth ? Form->width() : S.cx, S.cy);
    iList->setGeometry(iList->x(), iList->y(), Form->width() - 2, Form->height() - iList->y() - 1);
    iList->update();
}

void TZorPopup::ShowAnimationForChoosedItem()
{
    if (!PLister)
        return;
    // ChoosedListIndex holds a list index here (HandleChoose stores it minus one); nothing is
    // drawn for an invisible list, an index out of range or an empty item rectangle.
    const Integer Pos = FindListStackInd(PLister->FListStack, FState.ChoosedListIndex);
    auto *L = Pos >= 0 ? dynamic_cast<TZorCustomListBox *>(PLister->FListStack[size_t(Pos)].List.data()) : nullptr;
    if (!L || !L->isVisible() || FState.ChoosedItemIndex < 0 || FState.ChoosedItemIndex >= L->Count())
        return;
    const TRect R = L->ItemRect(FState.ChoosedItemIndex);
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // The item is drawn into a bitmap of its own size and faded out at its screen position.
    TBitmap Bmp(R.Width(), R.Height());
    L->DrawItemByIndTo(FState.ChoosedItemIndex, Bmp.Canvas(), {0, 0, R.Width(), R.Height()});
    const QPoint At = L->mapToGlobal(QPoint(R.Left, R.Top));
    StartFadeOutAnimation(Bmp, TPoint::fromQPoint(At), 0, 170, 100, 255, clNone);
}

// ---- Changing the stack ----

void TZorPopup::CheckChangeListStack(QObject *iSenderList, Integer iItemIndex, bool iIsCanCreateNewSubList,
                                     Integer iDirectOtherListInd)
{
    if (!PLister)
        return;
    // A pending hover timer would redo this change on its own.
    KillPopupTimer(DropTimer_OpenSubList);
    KillPopupTimer(DropTimer_CloseDeeper);
    // Suppresses the focus watch while windows are destroyed and shown.
    TScopedFlag Showing(PLister->IsInDownFormShowing, this);
    TListsDescription &L = *PLister;

    const Integer Pos = StackPosOfList(iSenderList);
    const Integer ListInd = Pos >= 0 ? L.FListStack[size_t(Pos)].ListInd : -1;
    const bool HasItem = L.ItemAt(ListInd, iItemIndex) != nullptr;
    // A non-negative iDirectOtherListInd names the sublist directly and places it not beside the
    // item; otherwise the item's own sublist is looked up, and may be added, only when the item
    // exists.
    Integer Sub = iDirectOtherListInd;
    const bool IsBeside = iDirectOtherListInd < 0;
    if (IsBeside)
        Sub = HasItem ? L.GetOtherListInd_MaybeAddList(ListInd, iItemIndex) : -1;
    const Integer SubPos = Sub >= 0 ? FindListStackInd(L.FListStack, Sub) : -1;
    // The sublist is already open when it is on the stack and was opened by this same item; it is
    // then kept as it is.
    const bool AlreadyOpen =
        iIsCanCreateNewSubList && HasItem && SubPos >= 0 && L.FListStack[size_t(SubPos)].PrevList_ItemInd == iItemIndex;

    const QPointer<QWidget> Sender = qobject_cast<QWidget *>(iSenderList);
    // A sender not on the stack cuts nothing. Moving the focus to the sender before the deeper
    // lists go keeps it out of the windows being destroyed, and it is set again after the cut.
    if (Pos >= 0) {
        // A focus move reaches the host (the focus watch closes the lists when the focus leaves them).
        const bool HadFocus = IsOneOfListsFocused();
        if (HadFocus && !CallOut(this, [&] { FocusList(Sender); }))
            return;
        CutListStack(Pos + 1);
        if (HadFocus && Sender && !CallOut(this, [&] { FocusList(Sender); }))
            return;
    }

    auto *DL = dynamic_cast<TDropList *>(Sender.data());
    const TItemDescription *ID = L.ItemAt(ListInd, iItemIndex);
    // The sublist's position is looked up again because the cut may have removed it; an item whose
    // enabled state is 1 never opens one.
    if (iIsCanCreateNewSubList && !AlreadyOpen && DL && ID && ItemEnabledState(*ID) != 1 && Sub >= 0 &&
        FindListStackInd(L.FListStack, Sub) < 0) {
        TRect R = DL->ItemRect(iItemIndex);
        // The anchor spans the whole control when the item fills the client width: e.g.
        // ClientWidth 180, width 200 and item 0..180 give Right = 200.
        if (R.Width() >= DL->ClientWidth() && DL->width() > DL->ClientWidth())
            R.Right = R.Left + DL->width();
        const QPoint At = DL->mapToGlobal(QPoint(R.Left, R.Top));
        const TRect Anchor = Bounds(At.x(), At.y(), R.Width(), R.Height());
        TRect Bound;
        if (!CallOut(this,
                     [&] { ShowListForm(Anchor, Sub, ListInd, iItemIndex, IsBeside, false, Bound, true, false); }))
            return;
    }
    // Every list but the newest shows the item that opened the next one.
    ReselectOpenerItems(StackSize() - 2);
}

void TZorPopup::ReselectOpenerItems(Integer iToStackInd)
{
    // E.g. with 3 entries and iToStackInd 1, lists 0 and 1 reselect their openers; an opener out
    // of range is skipped.
    for (Integer I = 0; I <= iToStackInd && I + 1 < StackSize(); ++I) {
        const TListControls &Next = PLister->FListStack[size_t(I) + 1];
        const Integer Opener = Next.PrevList_ItemInd;
        auto *L = dynamic_cast<TZorCustomListBox *>(PLister->FListStack[size_t(I)].List.data());
        if (!L || Opener < 0 || Opener >= L->Count())
            continue;
        // An already selected opener is only redrawn.
        if (L->ItemIndex() != Opener)
            L->SetItemIndex(Opener);
        else
            L->DrawItemByInd(Opener);
    }
}

void TZorPopup::DisposeListWindow(QWidget *W)
{
    if (!W)
        return;
    // Unhooks W and every custom list box inside it from the popup and lister before the window
    // goes.
    if (auto *Win = dynamic_cast<TDropWin *>(W))
        Win->ReleasePopup();
    for (TZorCustomListBox *L : ControlsIn<TZorCustomListBox>(W)) {
        if (auto *DL = dynamic_cast<TDropList *>(L))
            DL->FPopup = nullptr;
        L->OnEnterItem = nullptr;
        L->PLister = nullptr;
    }
    // Without a parent the window lives on until the event loop frees it, also when the popup's owner goes
    // now: a list's handler may have freed it, and the list's own code still runs.
    W->hide();
    W->setParent(nullptr, W->windowFlags());
    W->deleteLater();
}

void TZorPopup::ReleaseEntry(TListControls &Entry)
{
    // The owner's form is never disposed, and the list embedded in it stays there.
    if (Entry.TheForm && Entry.TheForm == StartOwnerForm)
        return;
    // Disposing the form takes its list along as a child; a list without a form is disposed alone.
    DisposeListWindow(Entry.TheForm ? Entry.TheForm.data() : Entry.List.data());
    Entry.TheForm = nullptr;
    Entry.TheFormHandle = nullptr;
    Entry.List = nullptr;
}

// Pops entries from the newest down until n are left, n clamped to 0: e.g. n=1 with 3 entries pops
// entries 2 and 1. After any pop the newest list is asked to take the focus, unless that focusing
// is what is running.
void TZorPopup::CutListStack(Integer n)
{
    if (!PLister)
        return;
    n = std::max(n, 0);
    bool Released = false;
    while (StackSize() > n) {
        TListControls Entry = PLister->FListStack.back();
        PLister->FListStack.pop_back();
        ReleaseEntry(Entry);
        Released = true;
    }
    if (Released && !IsPopupFocusing)
        PostMessage(FWin, PopupMsg_FocusNewest);
}

void TZorPopup::ClearListsDescriptions(bool iIsTruncArray)
{
    if (!PLister)
        return;
    // Set while the windows go, so WatchKillFocus ignores the focus losses this causes; unlike
    // CutListStack this posts no focus request.
    TScopedFlag Locked(FState.FIsLockClose, this);
    TListsDescription &L = *PLister;
    while (!L.FListStack.empty()) {
        TListControls Entry = L.FListStack.back();
        L.FListStack.pop_back();
        ReleaseEntry(Entry);
    }
    DestroyListerIcons(L, L.IsDestroyIconsInList_WhenDestroyPopup);
    // Without truncation the descriptions stay for a later show.
    if (iIsTruncArray)
        L.Lists.clear();
}

// Hands the forms over to the caller's array and cuts the popup off from them without destroying
// anything; the entries stay on the stack but empty, so CheckListFormsExists then reports no
// lists.
void TZorPopup::ClearListStackPointers_AndSaveTo(TWinArr &iWinControls_Arr)
{
    iWinControls_Arr.clear();
    for (Integer I = 0; I < StackSize(); ++I) {
        TListControls &E = PLister->FListStack[size_t(I)];
        iWinControls_Arr.push_back(E.TheForm);
        if (auto *Win = dynamic_cast<TDropWin *>(E.TheForm.data()))
            Win->ReleasePopup();
        QWidget *Root = E.TheForm && E.TheForm != StartOwnerForm ? E.TheForm.data() : E.List.data();
        for (TDropList *L : ControlsIn<TDropList>(Root)) {
            L->FPopup = nullptr;
            L->OnEnterItem = nullptr;
        }
        E.TheForm = nullptr;
        E.TheFormHandle = nullptr;
        E.List = nullptr;
    }
}

// ---- Closing and choosing ----

void TZorPopup::CloseLists(Integer iChoosedListInd_PlusOne, Integer iChoosedListItemInd, bool iIsImmediate,
                           bool iIsKeepOpenMenu, bool iIsClosingByKillFocuse)
{
    // A close already on its way (the focus loss and the application's deactivation both ask) is told once.
    if (!CheckListFormsExists() || FState.FIsClosePending)
        return;
    // The host may veto a close caused by focus loss.
    if (iIsClosingByKillFocuse && CheckCloseByKillFocus) {
        bool Close = false;
        if (!CallOut(this, [&] { Close = CheckCloseByKillFocus(this); }) || !Close)
            return;
    }
    // A kept-open menu keeps its focus hook and any pending activation wait.
    if (!iIsKeepOpenMenu) {
        RemoveHookForFocus(this);
        FState.FAwaitingActivation = false;
    }
    // The first argument is the list index plus one, with 0 or -1 for no choice: e.g. list 2, item
    // 5 stores 3 and 5 and looks up list 2.
    FState.ChoosedListIndex = iChoosedListInd_PlusOne;
    FState.ChoosedItemIndex = iChoosedListItemInd;
    const Integer ChosenList = iChoosedListInd_PlusOne > 0 ? iChoosedListInd_PlusOne - 1 : -1;
    const Integer Pos = FindListStackInd(PLister->FListStack, ChosenList);
    auto *L = Pos >= 0 ? dynamic_cast<TZorCustomListBox *>(PLister->FListStack[size_t(Pos)].List.data()) : nullptr;
    // Only non-virtual lists have item strings whose attached object can be read.
    const bool HasString =
        L && !IsVirtualStyle(L->Style()) && iChoosedListItemInd >= 0 && iChoosedListItemInd < L->ItemsW()->Count();
    FState.ChoosedItemObject = HasString ? L->ItemsW()->Objects(iChoosedListItemInd) : nullptr;
    if (!iIsKeepOpenMenu && !CallOut(this, OnListClose, this))
        return;
    // When the handler closed every list and nothing was chosen there is nothing left to report.
    if (!CheckListFormsExists() && iChoosedListInd_PlusOne <= 0)
        return;
    FState.IsInListsClosing = true;
    if (!CallOut(this, OnListBeforeEnterItem, this, ChosenList, ChosenList >= 0 ? iChoosedListItemInd : -1))
        return;
    FState.CloseTime = GetTickCount();
    const UINT Msg = iIsKeepOpenMenu ? PopupMsg_Choose : PopupMsg_ChooseAndClose;
    const auto W = WPARAM(iChoosedListInd_PlusOne);
    // Marked pending only for a real close with a message object; HandleChoose clears it when the
    // message arrives.
    FState.FIsClosePending = !iIsKeepOpenMenu && FWin;
    if (iIsImmediate)
        SendMessage(FWin, Msg, W, iChoosedListItemInd);
    else
        PostMessage(FWin, Msg, W, iChoosedListItemInd);
}

// A cancel with no choice, handled before returning.
void TZorPopup::CloseLists_Immediate() { CloseLists(-1, -1, true, false, false); }

void TZorPopup::DoItemChosen(QObject *Sender, Integer iEnteredItemIndex, Word iKey, Integer iMouseX_FromRight)
{
    // Set for every entry, also those that only open or close sublists.
    FState.IsItemChoosedAsContextMenu = iKey == ItemButtonEntry_RightUp;
    const Integer Pos = StackPosOfList(Sender);
    if (Pos < 0)
        return;
    TListsDescription &L = *PLister;
    const Integer ListInd = L.FListStack[size_t(Pos)].ListInd;
    FState.ChoosedListIndex = ListInd;
    FState.ChoosedItemIndex = iEnteredItemIndex;
    const TItemDescription *ID = L.ItemAt(ListInd, iEnteredItemIndex);
    if (ID) {
        const Integer E = ItemEnabledState(*ID);
        const bool Split = ID->Flags.Contains(ifSubListByRightField);
        const bool InRight = Split && iMouseX_FromRight >= 0 && iMouseX_FromRight <= L.RightFieldWidth(*ID);
        const Integer Sub = L.GetOtherListInd_MaybeAddList(ListInd, iEnteredItemIndex);
        const Integer SubPos = Sub >= 0 ? FindListStackInd(L.FListStack, Sub) : -1;
        // A sublist at stack position 0 is the main list and counts as open whatever item is
        // entered.
        const bool Open =
            SubPos >= 0 && (SubPos == 0 || L.FListStack[size_t(SubPos)].PrevList_ItemInd == iEnteredItemIndex);
        switch (DecideItemChoice(E, Split, InRight, Sub >= 0, Open)) {
        case icChoose:
            break;
        case icOpenSubList:
            CheckChangeListStack(Sender, iEnteredItemIndex, true, -1);
            return;
        case icCloseDeeper:
            CheckChangeListStack(Sender, iEnteredItemIndex, false, -1);
            return;
        case icNothing:
            return;
        }
    }
    // ID may be gone after the item's events; the flag is read first.
    const bool KeepOpen = ID && ID->Flags.Contains(ifKeepOpen);
    // An entry without a description still closes the lists with that item as the choice.
    CloseLists(ListInd + 1, iEnteredItemIndex, false, KeepOpen, false);
}

void TZorPopup::HandleChoose(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The pending close this flag waited for has arrived.
    if (Msg == PopupMsg_ChooseAndClose)
        FState.FIsClosePending = false;
    // A cancel (no list, or -1) is no choice: the lists still close and tell so, but nothing is entered.
    const bool Chosen = Integer(WParam) > 0;
    FState.ChoosedListIndex = Chosen ? Integer(WParam) - 1 : -1;
    FState.ChoosedItemIndex = Chosen ? Integer(LParam) : -1;
    TNotifyEvent Enter, BeforeClose, ItemEnter;
    if (Chosen) {
        const TListDescription *LD = GetListDescription(FState.ChoosedListIndex);
        // The list's own enter handler takes the place of the popup's; item handlers are used only
        // for an item whose enabled state is 0.
        Enter = LD && LD->OnListEnterItem ? LD->OnListEnterItem : OnListEnterItem;
        const TItemDescription *ID = GetListItemDescription(FState.ChoosedListIndex, FState.ChoosedItemIndex);
        if (ID && ItemEnabledState(*ID) == 0) {
            BeforeClose = ID->OnEnterItem_BeforeClose;
            ItemEnter = ID->OnEnter_Item;
        }
    }
    if (!CallOut(this, BeforeClose, this))
        return;
    if (Msg == PopupMsg_ChooseAndClose) {
        if (Chosen)
            ShowAnimationForChoosedItem();
        FState.CloseTime = GetTickCount();
        // Lists embedded in the owner's form are not released here.
        if (!StartOwnerForm) {
            if (HandleSetActive_BeforeClose)
                HandleSetActive_BeforeClose->activateWindow();
            ClearListsDescriptions(false);
            // HandleOnFree is cleared before the send so the destructor doesn't tell the owner a
            // second time.
            if (const QPointer<QObject> H = HandleOnFree) {
                HandleOnFree = nullptr;
                if (!CallOut(this, [&] { SendMessage(H, FreeMesNum, FreeMes_WParam, FreeMes_LParam); }))
                    return;
            }
            // The message object goes with the lists; ShowListForm makes a new one at the next
            // fresh show.
            DetachWin();
            if (!CallOut(this, OnCloseOrFree, this))
                return;
        }
    } else {
        FState.IsInListsClosing = false;
    }
    // The item's enter handler takes the place of the list's or popup's; it runs after the lists
    // closed.
    if (Chosen && !CallOut(this, ItemEnter ? ItemEnter : Enter, this))
        return;
    if (Msg == PopupMsg_ChooseAndClose)
        FState.IsProcessed_PopupClose = true;
}

// Closes the lists deeper than Pos through the list's selected item; when only an embedded main
// list remains, the focus hook goes too, matching where ShowListForm adds it.
void TZorPopup::HandleCloseAfter(Integer Pos)
{
    if (Pos < 0 || Pos >= StackSize())
        return;
    const TListControls &E = PLister->FListStack[size_t(Pos)];
    auto *DL = dynamic_cast<TDropList *>(E.List.data());
    if (CallOut(this, [&] { CheckChangeListStack(E.List, DL ? DL->ItemIndex() : -1, false, -1); }) && StartOwnerForm &&
        Pos == 0)
        RemoveHookForFocus(this);
}

void TZorPopup::HandleFocusNewest()
{
    // Skipped while the lists are closing, when there are none, or when called again from within
    // itself.
    if (IsPopupFocusing || FState.IsInListsClosing || StackSize() == 0)
        return;
    // Also keeps CutListStack from posting another focus request while this runs.
    TScopedFlag Focusing(IsPopupFocusing);
    QWidget *List = PLister->FListStack.back().List;
    if (!List)
        return;
    FocusList(List);
    List->update();
}

void TZorPopup::HandleTimer(int Id)
{
    // Both timers are one-shot here; the last hovered list and item decide, opening their sublist
    // for the open timer and closing deeper lists for the other.
    KillPopupTimer(DropTimer_OpenSubList);
    KillPopupTimer(DropTimer_CloseDeeper);
    if (!PLister)
        return;
    const Integer Pos = FindListStackInd(PLister->FListStack, PLister->MouseMove_ListInd);
    if (Pos >= 0)
        CheckChangeListStack(PLister->FListStack[size_t(Pos)].List, PLister->MouseMove_ItemIndex,
                             Id == DropTimer_OpenSubList, -1);
}

void TZorPopup::WatchKillFocus(PCWPStruct Msg)
{
    // Focus changes are ignored while the lists are locked, auto-close is off or a list is being
    // shown.
    if (!PLister || FState.FIsLockClose || IsLockAutoClose || PLister->IsInDownFormShowing)
        return;
    // wParam is the widget gaining the focus; focus moving into a list or form of the stack
    // changes nothing.
    QWidget *W = Msg->wParam;
    if (IsStackWindow(W))
        return;
    const QWidget *Active = QApplication::activeWindow();
    // The window manager's stop at the owner's form before it grants the newest list's activation: the list asks
    // again.
    const QWidget *Gaining = W ? W->window() : Active;
    if (FState.FAwaitingActivation && Gaining && FParent && Gaining == FParent->window()) {
        PostMessage(FWin, PopupMsg_FocusNewest);
        return;
    }
    if (!W && (!Active || !Active->isVisible() || IsStackWindow(Active))) {
        // No window has the focus for the moment: one of the lists' windows went (its activation may still
        // arrive late), or the application is losing the activation, which the drop windows see for themselves.
        // The newest list takes the focus back.
        PostMessage(FWin, PopupMsg_FocusNewest);
        return;
    }
    // Focus into a control inside a stack window, at most two levels down, keeps the main list and
    // closes only the lists after it.
    QWidget *Up = W ? W->parentWidget() : nullptr;
    if (IsStackWindow(Up) || (Up && IsStackWindow(Up->parentWidget()))) {
        PostMessage(FWin, PopupMsg_CloseAfter, 0);
        return;
    }
    // Any other focus target closes all lists as a kill-focus cancel, and the main drop window is
    // told the focus went.
    if (CallOut(this, [this] { CloseLists(-1, -1, false, false, true); }))
        PostMessage(GetMainDropWinHandle(), PopupMsg_FocusLost, 0, 0);
}

// ---- The lists' link ----

void TZorPopup::DrawListItem(Integer iListInd, Integer iItemInd)
{
    if (!PLister)
        return;
    const Integer Pos = FindListStackInd(PLister->FListStack, iListInd);
    auto *DL = Pos >= 0 ? dynamic_cast<TDropList *>(PLister->FListStack[size_t(Pos)].List.data()) : nullptr;
    // Only an item in range of a TDropList on the stack is redrawn.
    if (DL && iItemInd >= 0 && iItemInd < DL->Count())
        DL->DrawItemByInd(iItemInd);
}

void TZorPopup::DrawListItem(TDescribedListControl & /*ListBox*/, Integer iListInd, Integer iItemInd)
{
    DrawListItem(iListInd, iItemInd);
}

void TZorPopup::CheckChangeListStack(TDescribedListControl &ListBox, Integer ItemInd, bool IsOpen, Integer OtherListInd)
{
    CheckChangeListStack(ListBox.ListWidget(), ItemInd, IsOpen, OtherListInd);
}

void TZorPopup::ReduceListSize(TDescribedListControl &ListBox, TPListDescription pLD, bool KeepWidth)
{
    ReduceListSize(dynamic_cast<TDropList *>(ListBox.ListWidget()), pLD, KeepWidth);
}

// With one list this cancels the whole popup; otherwise only the newest goes, e.g. with 3 entries
// the message carries 1 and entry 2 is cut.
void TZorPopup::CloseNewestList()
{
    if (StackSize() < 2)
        CloseLists(-1, -1, false, false, false);
    else
        PostMessage(FWin, PopupMsg_CloseAfter, WPARAM(StackSize() - 2));
}

void TZorPopup::CloseDeeperList()
{
    // Never closes the only list.
    if (StackSize() > 1)
        PostMessage(FWin, PopupMsg_CloseAfter, WPARAM(StackSize() - 2));
}

void TZorPopup::PostFocusNewestList() { PostMessage(FWin, PopupMsg_FocusNewest); }

void TZorPopup::BringMainDropWinToTop()
{
    if (QWidget *W = GetMainDropWin())
        W->raise();
}

void TZorPopup::SetPopupTimer(UINT iID, UINT iElapse)
{
    // Without a message object no timer is set or killed.
    if (FWin)
        FWin->Timers().SetTimer(int(iID), int(iElapse));
}

void TZorPopup::KillPopupTimer(UINT iID)
{
    if (FWin)
        FWin->Timers().KillTimer(int(iID));
}

void TZorPopup::DoItemChosen(TDescribedListControl &ListBox, Integer iItemInd, Word iKey, Integer iMouseX_FromRight)
{
    DoItemChosen(ListBox.ListWidget(), iItemInd, iKey, iMouseX_FromRight);
}

void TZorPopup::PopupKeyDown(Word &Key, TShiftState Shift) { CallOut(this, OnKeyDown, this, Key, Shift); }

void TZorPopup::ListMouseMove(TDescribedListControl &ListBox, TShiftState Shift, Integer X, Integer Y)
{
    CallOut(this, OnListMouseMove, ListBox.ListWidget(), Shift, X, Y);
}

void TZorPopup::KeyDownAsAtMainMenu(bool IsLeft) { CallOut(this, OnKeyDown_MaybeAsAtMainMenu, this, IsLeft); }

bool TZorPopup::ListKeyDialog(TDescribedListControl &ListBox, TWMKey &Msg)
{
    // Stays false when there is no key handler or CallOut stops before it runs.
    bool Taken = false;
    CallOut(this, [&] { Taken = OnListKeyDialog && OnListKeyDialog(ListBox.ListWidget(), Msg); });
    return Taken;
}
