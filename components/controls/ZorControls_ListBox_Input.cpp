// The list box's input: selection, the items that can be selected or entered, entering, navigation that skips
// what cannot be selected, accelerators, typed-character search, the quick-search filter of described lists,
// hot delete and the keyboard mark on item buttons; the mouse, the keys and the window's notifications.
#include "ZorControls_ListBox.h"

#include "SysUtils.h"
#include "SysUtils_Format.h"
#include "WinInput.h"
#include "WinTime.h"
#include "WinKeys.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Gradients.h"

#include <QPointer>
#include "zorUtilsLib_Url.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Typed characters within this time of each other search together.
constexpr DWORD IncrementalSearchPauseMs = 500;

// Carriage return and line feed enter the current item from the keyboard in KeyPress instead of
// searching.
bool IsTypedEntryChar(char16_t C) { return C == u'\r' || C == u'\n'; }

// Keys that never type quick-search text.
bool IsQuickSearchIgnoredKey(Word Key)
{
    // Key 0 is in this set, but QuickSearchKey still takes it when the key event carried text.
    return Key == 0 || Key == VK_TAB || Key == VK_RETURN || Key == VK_SHIFT || Key == VK_CAPITAL ||
           (Key >= VK_PRIOR && Key <= VK_SELECT) || Key == VK_INSERT || Key == VK_DELETE ||
           (Key >= VK_F1 && Key <= VK_F24) || (Key >= 166 && Key <= 183);
}

} // namespace

// ---- Selection ----

Integer TZorCustomListBox::SelCount() { return Integer(Perform(LB_GETSELCOUNT)); }

bool TZorCustomListBox::Selected(Integer Index)
{
    // The window answers nonzero for a selected item and LB_ERR for an index outside the items.
    const LRESULT Result = Perform(LB_GETSEL, WPARAM(Index));
    if (Result == LB_ERR)
        throw EListError(Format(SListIndexError, Index));
    return Result != 0;
}

void TZorCustomListBox::SetSelected(Integer Index, bool Value)
{
    // A multi-select list marks one item with LB_SETSEL, with the index in LParam. A single-select
    // list has only the current item, so selecting sets it and deselecting clears it.
    if (FMultiSelect) {
        if (Perform(LB_SETSEL, WPARAM(Value), Index) == LB_ERR)
            throw EListError(Format(SListIndexError, Index));
    } else if (Value) {
        if (Perform(LB_SETCURSEL, WPARAM(Index)) == LB_ERR)
            throw EListError(Format(SListIndexError, Index));
    } else {
        // The window answers LB_ERR for no current item, which is no failure.
        Perform(LB_SETCURSEL, WPARAM(-1));
    }
}

void TZorCustomListBox::Clear() { FItems->Clear(); }

void TZorCustomListBox::ClearSelection()
{
    // An LParam of -1 applies the mark to every item.
    if (FMultiSelect)
        Perform(LB_SETSEL, 0, -1);
    else
        SetItemIndex(-1);
}

void TZorCustomListBox::SelectAll()
{
    // A single-select list has nothing to select all of, so nothing happens.
    if (FMultiSelect)
        Perform(LB_SETSEL, 1, -1);
}

void TZorCustomListBox::DeleteSelected()
{
    if (FMultiSelect) {
        // Deleting from the last index down keeps the indexes still to be tested in place. With
        // items 1 and 2 of 4 selected, item 3 is kept, then 2 and 1 are deleted.
        for (Integer I = Count() - 1; I >= 0; --I)
            if (Selected(I))
                FItems->Delete(I);
    } else if (ItemIndex() != -1) {
        FItems->Delete(ItemIndex());
    }
}

void TZorCustomListBox::CopySelection(TStrings *Destination)
{
    if (!Destination)
        return;
    // The texts go over as they are: a trip through a single-byte code page would lose most scripts.
    const auto CopyItem = [&](Integer I) { Destination->AddObject(FItems->Strings(I), FItems->Objects(I)); };
    if (FMultiSelect) {
        for (Integer I = 0; I < Count(); ++I)
            if (Selected(I))
                CopyItem(I);
    } else if (ItemIndex() != -1) {
        CopyItem(ItemIndex());
    }
}

// ---- Items that can be selected or entered ----

bool TZorCustomListBox::AskItemEnabled(Integer iInd, bool &Enabled)
{
    // An index outside 0 to Count()-1 is not put to the host: the answer is true and Enabled stays
    // as the caller set it. With Count() 5, index 7 returns true at once.
    return iInd < 0 || iInd >= Count() || CallOut(this, OnEnabledItem, this, iInd, Enabled);
}

bool TZorCustomListBox::GetItemEnabled_ForPos(Integer iInd, bool &Alive)
{
    bool Enabled = true;
    // A described item starts from its description's enabled state, read with the lister; an item
    // without a description starts enabled. The host may then change either.
    if (const TItemDescription *ID = iInd >= 0 ? GetListItemDescription(iInd) : nullptr)
        Enabled = IsItemDescEnabled(*ID, PLister);
    Alive = AskItemEnabled(iInd, Enabled);
    return Enabled;
}

bool TZorCustomListBox::GetItemEnabled_ForEnter(Integer iInd, bool &Alive)
{
    const TItemDescription *ID = iInd >= 0 ? GetListItemDescription(iInd) : nullptr;
    // Entering is stricter than selecting: a described item counts only when its ItemEnabledState
    // is 0, so an item usable only by its buttons is never entered.
    bool Enabled = !(ID && ItemEnabledState(*ID) != 0);
    Alive = AskItemEnabled(iInd, Enabled);
    return Enabled;
}

void TZorCustomListBox::DoEnterItem(Integer iInd, Word iKey, Integer iMouseX_FromRight)
{
    const TItemDescription *ID = iInd >= 0 ? GetListItemDescription(iInd) : nullptr;
    bool HasEnabledButton = false;
    // An item the description will not select only hands the key to its enabled buttons, and not
    // on a right-button release. A selectable item also offers the key to its buttons first. It
    // reaches OnEnterItem only when no button took the key, no drag is running and the host still
    // enables it.
    const bool Selectable = !ID || IsItemDescEnabled(*ID, PLister, HasEnabledButton);
    const auto Kind = int16_t(iKey);
    if (!Selectable) {
        if (HasEnabledButton && iKey != ItemButtonEntry_RightUp)
            ItemButtonUpOrKey(*this, Kind, OnListMouseOverButton);
        return;
    }
    if (IsInDragging || ItemButtonUpOrKey(*this, Kind, OnListMouseOverButton))
        return;
    bool Alive;
    if (!GetItemEnabled_ForEnter(iInd, Alive) || !Alive || !OnEnterItem)
        return;
    CallOut(this, OnEnterItem, this, iInd, iKey, iMouseX_FromRight);
}

void TZorCustomListBox::DoItemSelected()
{
    // The button mark moves first; when that frees the list box, OnSelectItem is not raised.
    if (!CallOut(this, [this] { MarkSelectedItemButton(); }))
        return;
    CallOut(this, OnSelectItem, this);
}

void TZorCustomListBox::MarkSelectedItemButton()
{
    if (PLister && !PLister->IsInDownFormShowing) {
        TListsDescription &L = *PLister;
        const Integer Current = ItemIndex();
        const TItemDescription *ID = Current >= 0 ? GetListItemDescription(Current) : nullptr;
        const TItemButtonDescs *Buttons = ID ? L.ItemButtons(*ID) : nullptr;
        // A mark is live only when the mouse-on-button flag is set and its list, item and button
        // indexes are all non-negative.
        if (L.DrawnItemButton_MouseOnButton && L.DrawnItemButton_ListInd >= 0 && L.DrawnItemButton_ItemInd >= 0 &&
            L.DrawnItemButton_ButtonInd >= 0) {
            const size_t B = size_t(L.DrawnItemButton_ButtonInd);
            // The mark stays only on this list and on a button index that the new item has and
            // enables. Otherwise it is cleared, and the old item is repainted in its own list.
            if (L.DrawnItemButton_ListInd == ListInd && Buttons && B < Buttons->size() && (*Buttons)[B].ButEnabled) {
                // The keyboard mark follows the selection onto the same button of the new item.
                const Integer Old = L.DrawnItemButton_ItemInd;
                L.DrawnItemButton_ItemInd = Current;
                DrawItemByInd(Old);
                DrawItemByInd(Current);
                CallOut(this, OnListMouseOverButton, this, ListInd, Current, L.DrawnItemButton_ButtonInd);
            } else {
                const Integer OldList = L.DrawnItemButton_ListInd;
                const Integer OldItem = L.DrawnItemButton_ItemInd;
                ResetDrawnItemButton(L);
                DrawListItem(OldList, OldItem);
                // The host hears the values ResetDrawnItemButton left, not the old mark.
                CallOut(this, OnListMouseOverButton, this, L.DrawnItemButton_ListInd, L.DrawnItemButton_ItemInd,
                        L.DrawnItemButton_ButtonInd);
            }
        } else if (ID && ItemEnabledState(*ID) == 2 && Buttons && !Buttons->empty()) {
            // An item usable only by its buttons is selected on one of them.
            const TRect R = ItemRect(Current);
            // The search starts at the item's horizontal centre; a negative answer leaves the item
            // unmarked.
            const Integer Button = FindFocusableButton(*Buttons, (R.Left + R.Right) / 2, false, R);
            if (Button >= 0) {
                L.DrawnItemButton_MouseOnButton = true;
                L.DrawnItemButton_ListInd = ListInd;
                L.DrawnItemButton_ItemInd = Current;
                L.DrawnItemButton_ButtonInd = Button;
                DrawItemByInd(Current);
                CallOut(this, OnListMouseOverButton, this, ListInd, Current, Button);
            }
        }
    }
}

bool TZorCustomListBox::MoveItemButtonFocus(Integer Index, bool toRight)
{
    TListDescription *LD = GetListDescription();
    if (!LD || Index < 0 || size_t(Index) >= LD->ItemDescs.size())
        return false;
    TListsDescription &L = *PLister;
    const TItemDescription &ID = LD->ItemDescs[size_t(Index)];
    const TItemButtonDescs *Buttons = L.ItemButtons(ID);
    if (!Buttons || Buttons->empty())
        return false;
    const Integer Marked =
        L.DrawnItemButton_MouseOnButton && L.DrawnItemButton_ListInd >= 0 && L.DrawnItemButton_ItemInd >= 0
            ? L.DrawnItemButton_ButtonInd
            : -1;
    // Marked is -1 when no mark is live. A marked index past this item's buttons ends the move
    // with no change.
    if (Marked >= Integer(Buttons->size()))
        return false;
    const TRect R = ItemRect(Index);
    const Integer X = (R.Left + R.Right) / 2;
    // With no mark, the first focusable button in the direction is looked for; with a mark, the
    // step goes from it to the next one.
    const Integer Next = Marked < 0 ? FindFocusableButton(*Buttons, X, toRight, R)
                                    : StepItemButton(*Buttons, Marked, X, &ID, R, toRight);
    // An answer of -2 ends without a move. An answer of -1 leaves the buttons for the item itself:
    // only an item of enabled state 0 allows that, and the mark is cleared.
    if (Next == -2 || (Next == -1 && ItemEnabledState(ID) != 0))
        return false;
    if (Next == -1) {
        ResetDrawnItemButton(L);
    } else {
        L.DrawnItemButton_MouseOnButton = true;
        L.DrawnItemButton_ListInd = ListInd;
        L.DrawnItemButton_ItemInd = ItemIndex();
        L.DrawnItemButton_ButtonInd = Next;
    }
    DrawItemByInd(Index);
    CallOut(this, OnListMouseOverButton, this, L.DrawnItemButton_ListInd, L.DrawnItemButton_ItemInd,
            L.DrawnItemButton_ButtonInd);
    return true;
}

void TZorCustomListBox::DoHotDeleteItem(Integer iItemInd)
{
    bool Allow = true;
    // The item is deleted only when the handler left the list box alive and left Allow true.
    if (CallOut(this, OnDeleteItem, this, ListInd, iItemInd, Allow) && Allow)
        DeleteDescribedItem(*this, iItemInd);
}

// ---- Navigation ----

bool TZorCustomListBox::SelectIfEnabled(Integer i)
{
    bool Alive;
    const bool Enabled = GetItemEnabled_ForPos(i, Alive);
    if (Alive && Enabled)
        SetItemIndex(i);
    // True stops the caller's search: either the item became current, or the host freed the list
    // box. False means the item is disabled and the search goes on.
    return !Alive || Enabled;
}

bool TZorCustomListBox::SelectEnabledFrom(Integer start, Integer step, bool forward)
{
    // When neither a host handler nor a description can disable items, false leaves the key to the
    // window's own move.
    if (!OnEnabledItem && !PLister)
        return false;
    const Integer N = Count();
    if (forward) {
        // A negative start going forward becomes -step, so the first item tested is 0. For
        // example, start -1 with step 1 tests from item 0.
        if (start < 0)
            start = -step;
        // From the item after start to the end. With Ring, the search wraps and tests from item 0
        // again.
        for (Integer I = start + step; I < N; ++I)
            if (SelectIfEnabled(I))
                return true;
        for (Integer I = 0; Ring && I < N; ++I)
            if (SelectIfEnabled(I))
                return true;
    } else {
        // Backward starts at start - step, clipped to the last item. VK_END passes Count() with
        // step 1, so it starts at Count()-1.
        for (Integer I = std::min(start - step, N - 1); I >= 0; --I)
            if (SelectIfEnabled(I))
                return true;
        for (Integer I = N - 1; Ring && I >= 0; --I)
            if (SelectIfEnabled(I))
                return true;
    }
    // True also when no enabled item was found, so the key counts as used and the window does not
    // move onto a disabled item.
    return true;
}

bool TZorCustomListBox::SelectInOtherColumn(bool toNext)
{
    if (!OnEnabledItem && !PLister)
        return false;
    const Integer B = GetItemIndInOtherColumn(toNext ? 1 : -1);
    // A negative answer for the other column uses the key without moving.
    if (B < 0)
        return true;
    bool Forward = toNext;
    // At the first item going back, or at the last going on, the search turns around, since only
    // one side is open. Step 0 makes SelectEnabledFrom test B itself first.
    if (B == 0 && !toNext)
        Forward = true;
    else if (B == Count() - 1 && toNext)
        Forward = false;
    return SelectEnabledFrom(B, 0, Forward);
}

void TZorCustomListBox::SelectEnabledForward(Integer newIndex, Integer oldIndex)
{
    // After Page Up the window moved from oldIndex up to newIndex. The first enabled item from
    // newIndex toward oldIndex is taken. With old 20, new 10 and items 10 to 12 disabled, item 13
    // becomes current.
    for (Integer I = std::max(newIndex, 0); I <= std::min(oldIndex, Count() - 1); ++I)
        if (SelectIfEnabled(I))
            return;
}

void TZorCustomListBox::SelectEnabledBackward(Integer oldIndex, Integer newIndex)
{
    // After Page Down the test runs from newIndex back toward oldIndex. With old 10 and new 20,
    // items 20, 19 and so on are tried.
    for (Integer I = std::min(newIndex, Count() - 1); I >= std::max(oldIndex, 0); --I)
        if (SelectIfEnabled(I))
            return;
}

bool TZorCustomListBox::CheckAccelChar(Word iCharCode)
{
    const char32_t Key = iCharCode;
    TListDescription *LD = GetListDescription();
    // A described list tests an item's left and right texts when its flags ask for them, and skips
    // items not fully enabled; a plain list tests the item strings. The first match takes focus,
    // becomes current and is entered. The answer is true even when focus or selection freed the
    // list box, so the character counts as used.
    for (Integer I = 0; I < Count(); ++I) {
        bool Match;
        if (LD) {
            // The loop stops at the end of the descriptions when they are fewer than the items.
            if (size_t(I) >= LD->ItemDescs.size())
                break;
            const TItemDescription &ID = LD->ItemDescs[size_t(I)];
            if (ItemEnabledState(ID) != 0)
                continue;
            Match = (ID.Flags.Contains(ifLeftAccel) && IsAccelKey(Key, ID.LeftT)) ||
                    (ID.Flags.Contains(ifRightAccel) && IsAccelKey(Key, ID.RightT));
        } else {
            Match = IsAccelKey(Key, FItems->Strings(I));
        }
        if (Match) {
            if (CallOut(this, [this] { TrySetFocus(this); }) && CallOut(this, [&] { SetItemIndex(I); }))
                DoEnterItem(I, iCharCode, EnterFromKeyboard);
            return true;
        }
    }
    return false;
}

// ---- Quick search ----

bool TZorCustomListBox::QuickSearchKey(TPListDescription pLD, TShiftState /*Shift*/, Word &Key)
{
    if (!IsQuickSearchList() || !pLD)
        return false;
    // Escape clears an active search and is consumed. With no search it answers true and leaves
    // Key as it is.
    if (Key == VK_ESCAPE) {
        if (!QuickSearchText.isEmpty()) {
            StopQuickSearch(pLD, VK_ESCAPE);
            Key = 0;
        }
        return true;
    }
    // Key 0 with text is a character that has no key code of its own, so it may still type.
    if (IsQuickSearchIgnoredKey(Key) && !(Key == 0 && !FKeyText.isEmpty()))
        return false;
    // What the key event typed, in any layout; a key sent as a message types what its key code does.
    QString Text = FKeyText;
    if (Text.isEmpty())
        VirtualKeyToText(Key, 0, Text);
    // A single control character types nothing.
    if (Text.isEmpty() || (Text.size() == 1 && Text[0].unicode() < 32))
        return false;
    // The descriptions are saved at the first typed character. The filter then always works from
    // the unfiltered list, and ending the search can put it back.
    if (QuickSearchText.isEmpty())
        SaveQuickSearchItems(pLD);
    QuickSearchText += Text;
    Key = 0;
    bool Applied = false;
    // Text the filter rejects is taken off again, so the search text keeps only characters that
    // matched. Nothing is touched when the filter freed the list box.
    if (CallOut(this, [&] { Applied = ApplyQuickSearch(pLD, Text); }) && !Applied)
        QuickSearchText.chop(Text.size());
    return true;
}

bool TZorCustomListBox::ApplyQuickSearch(TPListDescription pLD, const QString &Char)
{
    if (!pLD)
        return false;
    const Integer OldIndex = ItemIndex();
    const Integer OldTop = TopIndex();
    const TItemDescription *Current = GetItemDescription_ForListDesc(pLD, OldIndex);
    // Unfiltered is the current item's Tag less one when its Tag is positive, and the current
    // index otherwise. For example, Tag 8 gives 7.
    const Integer Unfiltered = Current && Current->Tag > 0 ? Integer(Current->Tag - 1) : OldIndex;
    const bool Restoring = QuickSearchText.isEmpty();
    bool Filtered = false;
    // An empty search text restores the saved descriptions and runs the filter with an empty text;
    // a non-empty text needs a filter.
    if (Restoring)
        RestoreQuickSearchItems(pLD);
    else if (!pLD->OnQuickSearchFilter)
        return false;
    const TOnQuickSearchFilter Filter = pLD->OnQuickSearchFilter;
    const auto Search = [&] {
        Filtered = Filter(this, pLD, FSavedQuickSearchItemDescs, Restoring ? QString() : QuickSearchText, Char);
    };
    // The filter may free the list's popup and its owner, and the description with them.
    if ((Filter && !CallOut(this, Search)) || GetListDescription() != pLD || (!Restoring && !Filtered))
        return false;
    const auto N = Integer(pLD->ItemDescs.size());
    SetItemsCount(N);
    Integer NewIndex = N - 1;
    if (Restoring) {
        // Ending the search puts the current item back at its unfiltered place, clipped to the
        // list.
        NewIndex = std::min(Unfiltered, N - 1);
    } else {
        // While filtering, the first item whose Tag is above Unfiltered becomes current. With
        // Unfiltered 7 and tags 3, 9 and 12, index 1 is chosen. With no such item, it is the last.
        for (Integer I = 0; I < N; ++I)
            if (pLD->ItemDescs[size_t(I)].Tag > Unfiltered) {
                NewIndex = I;
                break;
            }
    }
    // The top index keeps the current item's distance from the top. Old index 12 with top 10 and
    // new index 3 give top 1; a negative top becomes 0.
    SetTopIndex(std::max(NewIndex + OldTop - OldIndex, 0));
    if (!CallOut(this, [&] { SetItemIndex(NewIndex); }))
        return true;
    if (pLD->IsChangeHeightOnQSearch) {
        // The mouse place is saved before and after the popup shrinks the list, so the move
        // message the resize brings is not taken as a real move.
        SaveMousePlace_ForSkipFirstMouseMove();
        if (PLister && PLister->PopupLink &&
            !CallOut(this, [&] { PLister->PopupLink->ReduceListSize(*this, pLD, true); }))
            return true;
        SaveMousePlace_ForSkipFirstMouseMove();
    }
    return true;
}

void TZorCustomListBox::StopQuickSearch(TPListDescription pLD, Word iByKey)
{
    QuickSearchText.clear();
    // With the text cleared, ApplyQuickSearch restores the full list, and the key goes to the
    // filter as its character.
    ApplyQuickSearch(pLD, QString(QChar(iByKey)));
}

void TZorCustomListBox::SaveQuickSearchItems(TPListDescription pLD)
{
    if (!pLD)
        return;
    // Only the descriptions from QuickSearchFromInd on are saved, with the index clipped to 0 to
    // size. From 2 in a list of 10, 8 are saved, and the 2 before them stay as they are.
    const size_t From = std::min(size_t(std::max(pLD->QuickSearchFromInd, 0)), pLD->ItemDescs.size());
    FSavedQuickSearchItemDescs.assign(pLD->ItemDescs.begin() + ptrdiff_t(From), pLD->ItemDescs.end());
}

void TZorCustomListBox::RestoreQuickSearchItems(TPListDescription pLD)
{
    if (!pLD)
        return;
    const size_t From = size_t(std::max(pLD->QuickSearchFromInd, 0));
    // The list is cut or grown to the fixed head plus the saved descriptions, which are copied
    // back after that head.
    pLD->ItemDescs.resize(From + FSavedQuickSearchItemDescs.size());
    std::copy(FSavedQuickSearchItemDescs.begin(), FSavedQuickSearchItemDescs.end(),
              pLD->ItemDescs.begin() + ptrdiff_t(From));
}

void TZorCustomListBox::SetItemsCount(Integer Value)
{
    // A virtual list only takes the count. Other lists are refilled with Value empty strings
    // inside one update.
    if (IsVirtual()) {
        SetCount(Value);
        return;
    }
    FItems->Updating([&] {
        FItems->Clear();
        for (Integer I = 0; I < Value; ++I)
            FItems->Add(QString());
    });
}

// ---- Mouse places ----

void TZorCustomListBox::SaveMousePlace_ForSkipFirstMouseMove()
{
    // The screen point, top index and count are what CheckReallyWasMoving compares.
    GetCursorPos(FOldMovePoint);
    FOldMoveTopIndex = TopIndex();
    FOldMoveItemCount = Count();
}

bool TZorCustomListBox::CheckReallyWasMoving(Integer X, Integer Y)
{
    // The saved screen point turned into client coordinates, the border taken off as in the
    // message points.
    const QPoint Old = mapFromGlobal(FOldMovePoint.toQPoint()) - QPoint(BorderWidth(), BorderWidth());
    // A move message at the same place, with the same top index and count, is no move; a change in
    // any of them counts.
    return !(Old == QPoint(X, Y) && TopIndex() == FOldMoveTopIndex && Count() == FOldMoveItemCount);
}

void TZorCustomListBox::DragCanceled()
{
    TPoint Cursor;
    GetCursorPos(Cursor);
    const TPoint P = ClientPointOf(mapFromGlobal(Cursor.toQPoint()));
    // The window's click tells the host of the selection it makes.
    if (!CallOut(this, [&] { CallDefault(WM_LBUTTONDOWN, 0, MakePointLParam(P.X, P.Y)); }))
        return;
    CallDefault(WM_LBUTTONUP, 0, MakePointLParam(P.X, P.Y));
    // The synthesized release was already handled, so the next real left release must not enter
    // the item as well.
    IsSkipLeftMouseUp = true;
}

// KeyPress subtracts these as unsigned values, so a wrapped tick count still gives the elapsed
// time.
DWORD TZorCustomListBox::KeyTick() const { return GetTickCount(); }

// ---- The class's handlers ----

LRESULT TZorCustomListBox::CallDefault(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The result starts at 0 and holds whatever the window's handling answers.
    TMessage Message{Msg, WParam, LParam, 0};
    DefaultHandler(Message);
    return Message.Result;
}

void TZorCustomListBox::DefaultWithoutAnimation(TMessage &Message, bool Animates)
{
    if (!Animates) {
        DefaultHandler(Message);
        return;
    }
    // With redraw off, the window's scroll shows as one repaint at the end.
    DisableControlRedraw(this);
    DefaultHandler(Message);
    EnableControlRedrawAndRepaint(this);
}

bool TZorCustomListBox::DispatchInput(TMessage &Message)
{
    const TPoint Point = PointFromLParam(Message.LParam);
    const Word Keys = LOWORD(Message.WParam);
    switch (Message.Msg) {
    case LB_SETCARETINDEX:
    case LB_SETCURSEL: {
        const auto Index = Integer(Message.WParam);
        bool Alive;
        // A disabled item is refused: the window never sees the message and the host hears
        // nothing.
        if (!GetItemEnabled_ForPos(Index, Alive) || !Alive)
            return true;
        bool Animates = false;
        // The scroll is animated only when the item lies outside the fully visible rows. With top
        // 10 and last full row 19, index 25 suppresses the animation; a negative last full row
        // always does.
        if (IsListBoxSmoothScrolling() && Index >= 0) {
            const Integer LastFull = GetLastFullVisibleItem_About();
            Animates = Index < TopIndex() || Index > LastFull || LastFull < 0;
        }
        DefaultWithoutAnimation(Message, Animates);
        DoItemSelected();
        return true;
    }
    case LB_SETTOPINDEX: {
        const Integer Top = TopIndex();
        DefaultWithoutAnimation(Message, IsListBoxSmoothScrolling() && (Integer(Message.WParam) != Top || Top < 0));
        return true;
    }
    case CN_COMMAND:
        CNCommand(Message);
        return true;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // Other buttons and double clicks remember the item under the point and go through
        // MouseDown. The window handles them only when MouseDown left the list box alive. A double
        // click adds ssDouble to the shift state.
        ItemIndexBeforeMouseDown = ItemAtPos(Point, true);
        const bool Double =
            Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK;
        const TMouseButton Button = Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_RBUTTONDBLCLK ? mbRight
                                    : Message.Msg == WM_LBUTTONDBLCLK                                ? mbLeft
                                                                                                     : mbMiddle;
        const TShiftState Shift = MouseKeysToShiftState(Keys) | (Double ? ssDouble : 0);
        if (CallOut(this, [&] { MouseDown(Button, Shift, Point.X, Point.Y); }))
            DefaultHandler(Message);
        return true;
    }
    case WM_LBUTTONDOWN:
        WMLButtonDown(Message);
        return true;
    case WM_LBUTTONUP:
        WMButtonUp(Message, mbLeft);
        return true;
    case WM_RBUTTONUP:
        WMButtonUp(Message, mbRight);
        return true;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, MouseKeysToShiftState(Keys), Point.X, Point.Y);
        return true;
    case WM_MOUSEMOVE:
        MouseMove(MouseKeysToShiftState(Keys), Point.X, Point.Y);
        return true;
    case CM_MOUSEENTER:
        CallOut(this, OnMouseEnter, this);
        return true;
    case CM_MOUSELEAVE:
        // On leaving, the lister's button hover is updated first; when that frees the list box,
        // OnMouseLeave is not raised.
        if (PLister && ListInd >= 0 && !CallOut(this, [this] { UpdateItemButtonsByMouse(*this, false, -2); }))
            return true;
        CallOut(this, OnMouseLeave, this);
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        DefaultWithoutAnimation(Message, IsListBoxSmoothScrolling());
        CallOut(this, OnScroll, this);
        return true;
    case CN_CHAR:
        // 1 only when accelerators are wanted and one matched; keyPressEvent then sends no
        // WM_CHAR.
        Message.Result = IsWantAccelChar && CheckAccelChar(Word(Message.WParam)) ? 1 : 0;
        return true;
    case WM_CHAR:
        WMChar(Message);
        return true;
    case WM_KEYDOWN:
        WMKeyDown(Message);
        return true;
    case WM_POINTERDOWN: {
        bool Handled = false;
        // The window handles the pointer only when the host left it unhandled.
        if (CallOut(this, OnPointerDown, this, Message, Handled) && !Handled)
            DefaultHandler(Message);
        return true;
    }
    case CM_CHANGED: {
        bool Alive;
        // The message carries the item index, and only an item the position test allows counts as
        // selected.
        if (GetItemEnabled_ForPos(Integer(Message.WParam), Alive) && Alive)
            DoItemSelected();
        return true;
    }
    case WM_MOUSEWHEEL:
        WMMouseWheel(Message);
        return true;
    case WM_TIMER:
        WMTimer(Message);
        return true;
    default:
        return false;
    }
}

void TZorCustomListBox::CNCommand(TMessage &Message)
{
    switch (HIWORD(Message.WParam)) {
    case LBN_SELCHANGE:
        // The change names the item it made current, so its guard tests that item.
        if (CallOut(this, [this] { Perform(CM_CHANGED, WPARAM(ItemIndex())); }))
            CallOut(this, OnClick, this);
        break;
    case LBN_DBLCLK:
        CallOut(this, OnDblClick, this);
        break;
    default:
        break;
    }
}

void TZorCustomListBox::WMLButtonDown(TMessage &Message)
{
    const TPoint Point = PointFromLParam(Message.LParam);
    ItemIndexBeforeMouseDown = ItemAtPos(Point, true);
    // A press on an item the host disables is dropped entirely: no MouseDown and no window click.
    // A press off the items skips the host.
    if (ItemIndexBeforeMouseDown >= 0) {
        bool Enabled = true;
        if (!CallOut(this, OnEnabledItem, this, ItemIndexBeforeMouseDown, Enabled) || !Enabled)
            return;
    }
    const TShiftState Shift = MouseKeysToShiftState(LOWORD(Message.WParam));
    // A described list selects in MouseDown; the window's own click selection stays out of it.
    if (CallOut(this, [&] { MouseDown(mbLeft, Shift, Point.X, Point.Y); }) && !PLister)
        DefaultHandler(Message);
}

void TZorCustomListBox::WMButtonUp(TMessage &Message, TMouseButton Button)
{
    const TPoint Point = PointFromLParam(Message.LParam);
    const TShiftState Shift = MouseKeysToShiftState(LOWORD(Message.WParam));
    // The window's own release handling runs after MouseUp. The item under the point is then
    // entered unless a cancelled drag set IsSkipLeftMouseUp. The last argument is the distance
    // from the item's right edge: right 200 and X 150 give 50.
    if (!CallOut(this, [&] { MouseUp(Button, Shift, Point.X, Point.Y); }))
        return;
    DefaultHandler(Message);
    const Integer Item = ItemAtPos(Point, true);
    if (Item < 0 || IsSkipLeftMouseUp)
        return;
    DoEnterItem(Item, Button == mbLeft ? ItemButtonEntry_LeftUp : ItemButtonEntry_RightUp,
                ItemRect(Item).Right - Point.X);
}

void TZorCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    const auto Inherited = [&] { CallOut(this, OnMouseDown, this, Button, Shift, X, Y); };
    // Every left or right press clears IsSkipLeftMouseUp; a middle press leaves it.
    if (Button == mbRight)
        IsSkipLeftMouseUp = false;
    if (Button != mbLeft || !PLister) {
        if (Button == mbLeft)
            IsSkipLeftMouseUp = false;
        Inherited();
        return;
    }
    IsSkipLeftMouseUp = false;
    const Integer Item = ItemAtPos({X, Y}, true);
    const TItemDescription *ID = Item >= 0 ? GetListItemDescription(Item) : nullptr;
    bool HasEnabledButton = false;
    const bool Selectable = !ID || IsItemDescEnabled(*ID, PLister, HasEnabledButton);
    const TListDescription *LD = GetListDescription();
    // A described list selects and focuses on the press, unless its description changes the
    // current item on mouse move. Either step can free the list box.
    if (Selectable && !(LD && LD->IsChangeActiveItem_OnMouseMove) && Item >= 0) {
        if (!CallOut(this, [&] { SetItemIndex(Item); }) || !CallOut(this, [this] { TrySetFocus(this); }))
            return;
    }
    // An item that is neither selectable nor has an enabled button takes no press, and OnMouseDown
    // is not raised.
    if (!Selectable && !HasEnabledButton)
        return;
    // OnMouseDown runs only when the button update brings this flag back false.
    PLister->ItemButton_MouseDown = true;
    // A press on an item button is the button's, not the list's.
    if (CallOut(this, [this] { UpdateItemButtonsByMouse(*this, true, -2, OnListMouseOverButton); }) &&
        !PLister->ItemButton_MouseDown)
        Inherited();
}

void TZorCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    CallOut(this, OnMouseUp, this, Button, Shift, X, Y);
}

void TZorCustomListBox::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // A move with nothing changed is dropped. Otherwise the new place is stored in screen
    // coordinates, with the border added back, for the next test.
    if (!CheckReallyWasMoving(X, Y))
        return;
    FOldMovePoint = TPoint::fromQPoint(mapToGlobal(QPoint(X + BorderWidth(), Y + BorderWidth())));
    FOldMoveTopIndex = TopIndex();
    FOldMoveItemCount = Count();
    const Integer Item = ItemAtPos({X, Y}, true);
    TItemDescription *ID = Item >= 0 ? GetListItemDescription(Item) : nullptr;
    // Following the mouse in the description, OnMouseMove and AfterMouseMove run in that order,
    // and the first to free the list box stops the rest.
    if ((PLister && !CallOut(this, [&] { FollowMouseInDescription(Item, ID); })) ||
        !CallOut(this, OnMouseMove, this, Shift, X, Y) || !CallOut(this, [&] { AfterMouseMove(Item, ID, X, Y); }))
        return;
    // The selection may have changed the descriptions: look the item up again.
    const TItemDescription *After = Item >= 0 ? GetListItemDescription(Item) : nullptr;
    TrackItemButtons(*this, Item, false, OnListMouseOverButton, !(After && ItemEnabledState(*After) == 1));
}

void TZorCustomListBox::FollowMouseInDescription(Integer Item, const TItemDescription *ID)
{
    TListsDescription &L = *PLister;
    // The button press flag goes once the left button is no longer down, so a release outside the
    // control does not leave it set.
    if (!IsKeyDown(VK_LBUTTON))
        L.ItemButton_MouseDown = false;
    // Focus follows the mouse when the lister asks for it and this list is on top of the list
    // stack, or the stack is empty.
    if (L.IsFocusWithoutPause && Item >= 0 && (L.FListStack.empty() || L.FListStack.back().ListInd == ListInd) &&
        !CallOut(this, [this] { TrySetFocus(this); }))
        return;
    const TListDescription *LD = GetListDescription();
    // With no press on a button, an enabled item under the mouse becomes current. A disabled one
    // clears the current item when the lister's IsRemoveActiveItemOnDisabled is set.
    if (!L.ItemButton_MouseDown && (!LD || LD->IsChangeActiveItem_OnMouseMove) && ID) {
        if (IsItemDescEnabled(*ID, PLister))
            SetItemIndex(Item);
        else if (L.IsRemoveActiveItemOnDisabled)
            SetItemIndex(-1);
    }
}

void TZorCustomListBox::WMKeyDown(TMessage &Message)
{
    auto Key = Word(Message.WParam);
    // When the list box was freed, or KeyDown consumed the key, the result is 1. Any other key
    // goes to the window's own handling and the result is 0; keyPressEvent reads a nonzero result
    // as consumed.
    if (!CallOut(this, [&] { KeyDown(Key, TShiftState(Message.LParam)); })) {
        Message.Result = 1;
        return;
    }
    if (Key != 0)
        CallDefault(WM_KEYDOWN, Key, Message.LParam);
    Message.Result = Key == 0 ? 1 : 0;
}

void TZorCustomListBox::KeyDown(Word &Key, TShiftState Shift)
{
    TListDescription *LD = GetListDescription();
    // Escape without a search is left to the popup, which closes the list on it.
    if (LD && LD->OnQuickSearchFilter && Key != VK_RETURN && !(Key == VK_ESCAPE && QuickSearchText.isEmpty()) &&
        QuickSearchKey(LD, Shift, Key)) {
        Key = 0;
        return;
    }
    // A key without a key code of its own only types.
    if (Key == 0)
        return;
    // OnKeyDown comes first. FIsInKeyDown stops the handling while MoveOverEnabledItems re-sends a
    // page key. Skipping disabled items applies only when the host or a description can disable
    // them.
    if (!CallOut(this, OnKeyDown, this, Key, Shift) || FIsInKeyDown ||
        ((OnEnabledItem || PLister) && !CallOut(this, [&] { MoveOverEnabledItems(Key, Shift); })))
        return;
    // Ring wraps Up and Down at the ends when no modifier is held: with Count() 5 and item 4
    // current, Down selects item 0.
    if (Ring && (Shift & (ssShift | ssAlt | ssCtrl)) == 0 && Count() > 0) {
        if (Key == VK_UP && ItemIndex() == 0) {
            SetItemIndex(Count() - 1);
            Key = 0;
        } else if (Key == VK_DOWN && ItemIndex() == Count() - 1) {
            SetItemIndex(0);
            Key = 0;
        }
    }
}

void TZorCustomListBox::MoveOverEnabledItems(Word &Key, TShiftState Shift)
{
    const bool AltOrCtrl = Shift & (ssAlt | ssCtrl);
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
        const Integer Old = ItemIndex();
        // The window's own page move, not this handling again.
        FIsInKeyDown = true;
        if (!CallOut(this, [&] { Perform(WM_KEYDOWN, Key, Shift); }))
            return;
        FIsInKeyDown = false;
        const Integer New = ItemIndex();
        // Page Up searches forward from the new item, Page Down backward, so the search stays
        // inside the rows the window passed over.
        if (Key == VK_PRIOR)
            SelectEnabledForward(New, Old);
        else
            SelectEnabledBackward(Old, New);
        Key = 0;
        break;
    }
    case VK_END:
        // End searches backward from the last item, Home forward from item 0.
        if (SelectEnabledFrom(Count(), 1, false))
            Key = 0;
        break;
    case VK_HOME:
        if (SelectEnabledFrom(-1, 1, true))
            Key = 0;
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool Right = Key == VK_RIGHT;
        const bool MultiColumn = FColumns > 1;
        // Alt with Left or Right is always left to the window; Ctrl is left to it unless the list
        // has several columns.
        if ((Shift & ssAlt) || (!MultiColumn && AltOrCtrl))
            break;
        // Left and Right first move the keyboard mark over the current item's buttons. When none
        // moves, they change column in a multi-column list or step one item otherwise.
        bool Done = PLister && MoveItemButtonFocus(ItemIndex(), Right);
        if (!Done)
            Done = MultiColumn ? SelectInOtherColumn(Right) : SelectEnabledFrom(ItemIndex(), 1, Right);
        if (Done)
            Key = 0;
        break;
    }
    case VK_UP:
    case VK_DOWN:
        if (!AltOrCtrl && SelectEnabledFrom(ItemIndex(), 1, Key == VK_DOWN))
            Key = 0;
        break;
    case VK_DELETE:
        if (const TItemDescription *ID = GetListItemDescription(-2); ID && ID->Flags.Contains(ifHotDelete)) {
            DoHotDeleteItem(ItemIndex());
            Key = 0;
        }
        break;
    default:
        break;
    }
}

void TZorCustomListBox::WMChar(TMessage &Message)
{
    QChar Key(char16_t(Message.WParam));
    // The window handles the character only when KeyPress left one.
    if (CallOut(this, [&] { KeyPress(Key); }) && !Key.isNull())
        DefaultHandler(Message);
}

void TZorCustomListBox::KeyPress(QChar &Key)
{
    if (!CallOut(this, OnKeyPress, this, Key) || Key.isNull())
        return;
    // Without AutoComplete, every character that reaches here is consumed.
    if (!AutoComplete) {
        Key = QChar();
        return;
    }
    const DWORD Now = KeyTick();
    // Typing after a pause of 500 ms or more starts a new search text. With the last key at 1000,
    // a key at 1400 adds to the text and a key at 1600 starts over.
    if (Now - FLastTime >= IncrementalSearchPauseMs)
        FTypeAheadText.clear();
    FLastTime = Now;
    const char16_t C = Key.unicode();
    // Backspace in a described list shortens the quick search and applies it again, and does
    // nothing when no search is active. In other lists it drops the last typed character, both
    // halves when that is a surrogate pair.
    if (C == u'\b') {
        if (TListDescription *LD = GetListDescription()) {
            if (!QuickSearchText.isEmpty()) {
                QuickSearchText.chop(1);
                ApplyQuickSearch(LD, QString(Key));
            }
            return;
        }
        if (!FTypeAheadText.isEmpty())
            FTypeAheadText.chop(FTypeAheadText.size() >= 2 && FTypeAheadText.back().isLowSurrogate() ? 2 : 1);
    } else if (IsTypedEntryChar(C) || (C == u' ' && QuickSearchText.isEmpty())) {
        // An entered item ends the typing: the key takes no part in the search.
        DoEnterItem(ItemIndex(), C, EnterFromKeyboard);
        Key = QChar();
        return;
    } else {
        FTypeAheadText += Key;
    }
    // Backspace and Escape stay for the window; every other character is consumed.
    if (C != u'\b' && C != u'\x1b')
        Key = QChar();
    // An empty search goes back to the first item.
    Integer Found = 0;
    const QString Typed = FTypeAheadText;
    if (!Typed.isEmpty()) {
        if (!CallOut(this,
                     [&] {
                         // A prefix search over the whole list. A miss leaves the selection as it
                         // is.
                         Found = IsVirtual() ? FindVirtualText(Typed)
                                             : Integer(Perform(LB_FINDSTRING, WPARAM(-1), LPARAM(&Typed)));
                     }) ||
            Found < 0)
            return;
        // In a multi-select list every mark is cleared, then the found item alone is marked.
        if (FMultiSelect) {
            Perform(LB_SETSEL, 0, -1);
            Perform(LB_SETSEL, 1, Found);
        }
    }
    if (CallOut(this, [&] { SetItemIndex(Found); }))
        CallOut(this, OnClick, this);
}

// ---- The wheel and the scroll timers ----

void TZorCustomListBox::WMMouseWheel(TMessage &Message)
{
    const TPoint Screen = PointFromLParam(Message.LParam);
    const QPoint Origin = mapToGlobal(QPoint(BorderWidth(), BorderWidth()));
    // The message point is in screen coordinates, so the widget's rectangle is placed on the
    // screen from the border offset.
    const bool Inside = QRect(Origin, QSize(width(), height())).contains(Screen.toQPoint());
    // A wheel outside the list goes on to the parents.
    Message.Result = Inside ? 1 : 0;
    if (Inside) {
        const auto Delta = int16_t(HIWORD(Message.WParam));
        const TShiftState Shift = MouseKeysToShiftState(LOWORD(Message.WParam));
        bool Handled = false;
        if (!CallOut(this, [&] {
                // A negative delta is down and a positive one up; a zero delta is handled by
                // neither.
                Handled = Delta < 0 ? DoMouseWheelDown(Shift, Screen) : Delta > 0 && DoMouseWheelUp(Shift, Screen);
            }))
            return;
        if (!Handled)
            DefaultWithoutAnimation(Message, IsListBoxSmoothScrolling());
        Message.Result = 1;
    }
    // OnScroll is raised for every wheel message, inside the list or not.
    CallOut(this, OnScroll, this);
}

bool TZorCustomListBox::DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos)
{
    bool Handled = false;
    // True when the host freed the list box, when a page scrolled, or when the host set Handled.
    // The page scroll is tried whether or not the host set Handled.
    return !CallOut(this, OnMouseWheelDown, this, Shift, MousePos, Handled) || ScrollPageByWheel(true) || Handled;
}

bool TZorCustomListBox::DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos)
{
    bool Handled = false;
    return !CallOut(this, OnMouseWheelUp, this, Shift, MousePos, Handled) || ScrollPageByWheel(false) || Handled;
}

bool TZorCustomListBox::ScrollPageByWheel(bool Down)
{
    // Only lists with fixed items over 200 high and Columns above 0 scroll a page per notch; all
    // others leave the wheel to the window. With top 3 and 2 items visible, Down gives top 5.
    if (FStyle == lbOwnerDrawVariable || ItemHeight() <= 200 || FColumns <= 0)
        return false;
    const Integer Step = std::max(GetHeightInItems(), 1);
    SetTopIndex(std::max(TopIndex() + (Down ? Step : -Step), 0));
    return true;
}

TWindowTimers &TZorCustomListBox::Timers()
{
    // Made once, on first use; each tick comes back as WM_TIMER with the timer's id.
    if (!FTimers)
        FTimers = new TWindowTimers(this, [this](int Id) { Perform(WM_TIMER, WPARAM(Id)); });
    return *FTimers;
}

void TZorCustomListBox::WMTimer(TMessage &Message)
{
    const Integer Top = TopIndex();
    // One page is the client height divided by the item height, the divisor at least 1. For
    // example, 160 / 16 gives 10.
    const Integer Page = ClientHeight() / std::max(ItemHeight(), 1);
    Integer NewTop;
    switch (Message.WParam) {
    case 1:
        NewTop = Top + 1;
        break;
    case 2:
        NewTop = Top - 1;
        break;
    case 3:
        NewTop = Top + Page;
        break;
    case 4:
        NewTop = Top - Page;
        break;
    case DragScrollTimerId:
        return;
    default:
        DefaultHandler(Message);
        return;
    }
    // The top is clipped at 0. OnScrollByTimer is raised only when the window really moved the
    // top, which it may refuse at the end of the list.
    NewTop = std::max(NewTop, 0);
    if (NewTop == Top)
        return;
    SetTopIndex(NewTop);
    if (TopIndex() != Top)
        CallOut(this, OnScrollByTimer, this, Message);
}

// ---- Qt's input as window messages ----

TPoint TZorCustomListBox::ClientPointOf(const QPointF &WidgetPos) const
{
    const QPoint P = WidgetPos.toPoint();
    // Widget coordinates less the border are the client coordinates the messages carry.
    return {P.x() - BorderWidth(), P.y() - BorderWidth()};
}

TMessage TZorCustomListBox::MouseMessage(UINT Msg, const QMouseEvent &e) const
{
    const TPoint P = ClientPointOf(e.position());
    return {Msg, ShiftStateToMouseKeys(MouseShiftState(e)), MakePointLParam(P.X, P.Y), 0};
}

LRESULT TZorCustomListBox::PerformMouse(UINT Msg, const QMouseEvent &e)
{
    const TMessage M = MouseMessage(Msg, e);
    return Perform(M.Msg, M.WParam, M.LParam);
}

void TZorCustomListBox::mousePressEvent(QMouseEvent *e)
{
    TMouseButton Button;
    if (!MouseButtonOf(*e, Button))
        return;
    static constexpr UINT Down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    const TMessage M = MouseMessage(Down[Button], *e);
    // The message is captured by copy, so the press step does not read the Qt event when it sends
    // it.
    FPressSteps->Run(*e, [this, M] { Perform(M.Msg, M.WParam, M.LParam); });
}

void TZorCustomListBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    TMouseButton Button;
    if (!MouseButtonOf(*e, Button))
        return;
    static constexpr UINT Double[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    PerformMouse(Double[Button], *e);
}

void TZorCustomListBox::mouseReleaseEvent(QMouseEvent *e)
{
    TMouseButton Button;
    if (!MouseButtonOf(*e, Button))
        return;
    static constexpr UINT Up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    PerformMouse(Up[Button], *e);
}

void TZorCustomListBox::mouseMoveEvent(QMouseEvent *e) { PerformMouse(WM_MOUSEMOVE, *e); }

void TZorCustomListBox::wheelEvent(QWheelEvent *e)
{
    TShiftState Shift = KeyShiftState(e->modifiers());
    if (e->buttons() & Qt::LeftButton)
        Shift |= ssLeft;
    if (e->buttons() & Qt::RightButton)
        Shift |= ssRight;
    if (e->buttons() & Qt::MiddleButton)
        Shift |= ssMiddle;
    const QPoint Screen = e->globalPosition().toPoint();
    // The vertical wheel delta goes into the high word as a signed 16-bit value, with the screen
    // point in LParam. Qt accepts the event only when the list keeps the wheel.
    const WPARAM W = MAKEWPARAM(ShiftStateToMouseKeys(Shift), Word(int16_t(e->angleDelta().y())));
    e->setAccepted(Perform(WM_MOUSEWHEEL, W, MakePointLParam(Screen.x(), Screen.y())) != 0);
}

void TZorCustomListBox::keyPressEvent(QKeyEvent *e)
{
    const TShiftState Shift = KeyShiftState(e->modifiers());
    const auto Key = Word(QtKeyToVirtualKey(e->key(), e->modifiers()));
    bool Consumed = false;
    // A key without a key code of its own (a letter of another script, an emoji) still types: the quick search
    // takes its text.
    FKeyText = e->text();
    // A key with neither a key code nor text sends no WM_KEYDOWN. When the list box was freed,
    // nothing more is touched.
    if ((Key != 0 || !FKeyText.isEmpty()) &&
        !CallOutInEvent(e, this, [&] { Consumed = Perform(WM_KEYDOWN, Key, Shift) != 0; }))
        return;
    // Cleared after the key, so a key sent later as a message types what its key code does.
    FKeyText.clear();
    // Each typed character goes first to the accelerators, then to the typed-character handling.
    const QChar Typed = KeyTypedChar(e->key(), e->modifiers(), e->text());
    // A text of several units, such as a surrogate pair, is sent one unit at a time, which is why
    // backspace removes both halves.
    const QString Chars = Typed.isNull() ? QString() : e->text().size() > 1 ? e->text() : QString(Typed);
    for (const QChar Ch : Chars) {
        LRESULT Accelerator = 0;
        if (!CallOutInEvent(e, this, [&] { Accelerator = Perform(CN_CHAR, Ch.unicode()); }) ||
            (Accelerator == 0 && !CallOutInEvent(e, this, [&] { Perform(WM_CHAR, Ch.unicode()); })))
            return;
    }
    // An Escape the list did not use is the dialog's.
    e->setAccepted(Key != VK_ESCAPE || Consumed);
}

void TZorCustomListBox::keyReleaseEvent(QKeyEvent *e)
{
    auto Key = Word(QtKeyToVirtualKey(e->key(), e->modifiers()));
    const bool Handled = bool(OnKeyUp);
    if (Key != 0 && !CallOutInEvent(e, this, OnKeyUp, this, Key, KeyShiftState(e->modifiers())))
        return;
    e->setAccepted(Key == 0 && Handled);
}

void TZorCustomListBox::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    // Both reach the host first, and wait.
    WaitStep(this, [this] { Perform(CM_MOUSEENTER); });
}

void TZorCustomListBox::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    WaitStep(this, [this] { Perform(CM_MOUSELEAVE); });
}
