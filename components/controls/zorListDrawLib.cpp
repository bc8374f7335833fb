/*
 * The list engine's record helpers: checked lookups that turn an index outside its array into
 * nullptr, the resolution and on-demand creation of an item's sub-list, the enabled state of items
 * that carry item buttons, button and image geometry, searches of a popup's list stack, and the
 * freeing of icons. All of them work on records owned by the caller and keep nothing between calls
 * except what they write into the lister. GetOtherListInd_MaybeAddList is the only function here
 * that can grow Lists, and it may call out to OnCheckExists_OtherList first.
 */
#include "zorListDrawLib.h"

#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Geometry.h"

#include <algorithm>

// Value-initialised, so every field takes the member initialiser of TItemDescription.
const TItemDescription DefItemDescription{};

Integer ItemEnabledState(const TItemDescription &ID)
{
    if (ID.Flags.Contains(ifDisabled))
        return 1;
    return ID.Flags.Contains(ifDisabledButButtons) ? 2 : 0;
}

Integer RightTextPlace(const TItemDescription &ID)
{
    if (ID.Flags.Contains(ifRightAfterLeft))
        return 1;
    return ID.Flags.Contains(ifRightBelow) ? 2 : 0;
}

Integer ItemImageWidth(const TItemDescription &ID) { return ID.ImageWidth < 0 ? ID.ImageHeight : ID.ImageWidth; }

// ---- TListsDescription ----

namespace {

template <typename Container>
auto *EntryAt(Container &Items, Integer Index)
{
    // The sign is tested before the cast, so a negative index such as -1 gives nullptr instead of
    // wrapping to a huge size_t.
    return Index >= 0 && size_t(Index) < Items.size() ? &Items[size_t(Index)] : nullptr;
}

} // namespace

TListDescription *TListsDescription::ListAt(Integer iListInd) { return EntryAt(Lists, iListInd); }
const TListDescription *TListsDescription::ListAt(Integer iListInd) const { return EntryAt(Lists, iListInd); }

TItemDescription *TListsDescription::ItemAt(Integer iListInd, Integer iItemInd)
{
    TListDescription *list = ListAt(iListInd);
    // An unknown list gives nullptr before the item index is looked at.
    return list ? EntryAt(list->ItemDescs, iItemInd) : nullptr;
}

const TItemDescription *TListsDescription::ItemAt(Integer iListInd, Integer iItemInd) const
{
    const TListDescription *list = ListAt(iListInd);
    return list ? EntryAt(list->ItemDescs, iItemInd) : nullptr;
}

const TListItemStyle *TListsDescription::ItemStyle(const TItemDescription &ID) const
{
    return EntryAt(Styles, ID.StyleInd);
}

const TItemButtonDescs *TListsDescription::ItemButtons(const TItemDescription &ID) const
{
    return EntryAt(Buttons, ID.ButtonsListInd);
}

TItemButtonDescs *TListsDescription::ItemButtons(const TItemDescription &ID)
{
    return EntryAt(Buttons, ID.ButtonsListInd);
}

Integer TListsDescription::RightFieldWidth(const TItemDescription &ID) const
{
    const TListItemStyle *style = ItemStyle(ID);
    // For example, OtherMargRight 0 with a style width of 12 gives 12; a StyleInd outside Styles
    // counts as width 0.
    return std::max<Integer>(ID.OtherMargRight, style ? style->RightField_Width : 0);
}

int16_t TListsDescription::GetOtherListInd_MaybeAddList(Integer iListInd, Integer iItemInd)
{
    TItemDescription *ID = ItemAt(iListInd, iItemInd);
    if (!ID)
        return OtherList_None;
    if (ID->FOtherListInd == OtherList_IfExists) {
        const bool exists = OnCheckExists_OtherList && OnCheckExists_OtherList(*this, iListInd, iItemInd);
        // The answer may have changed the lists: find the item again.
        ID = ItemAt(iListInd, iItemInd);
        if (!ID)
            return OtherList_None;
        // Only when the marker is still in place and the handler said no: the item becomes
        // OtherList_None for good and loses its right field, so the handler is not asked again.
        // When it said yes, the code falls through and creates the list.
        if (ID->FOtherListInd == OtherList_IfExists && !exists) {
            ID->FOtherListInd = OtherList_None;
            ID->OtherMargRight = 0;
            return OtherList_None;
        }
    }
    // A real index (OtherList_None included) is returned only while it names a list; ListAt(-1) is
    // nullptr, so -1 comes back. Both markers fall through to creation.
    if (ID->FOtherListInd < OtherList_IfExists)
        return ListAt(ID->FOtherListInd) ? ID->FOtherListInd : OtherList_None;
    // A further list could not be told apart from the markers.
    if (Lists.size() >= size_t(MaxListsCount))
        return OtherList_None;
    // Lists is a deque, so appending leaves ID and any other held pointer valid. The size check
    // above keeps the new index at or below 32765, under both markers.
    Lists.emplace_back();
    ID->FOtherListInd = int16_t(Lists.size() - 1);
    return ID->FOtherListInd;
}

// ---- Enabled states and item-button state ----

bool IsItemDescEnabled(const TItemDescription &ID, const TListsDescription *Lister, bool &HasEnabledButton)
{
    switch (ItemEnabledState(ID)) {
    case 0:
        // State 0: enabled, and its buttons count as usable.
        HasEnabledButton = true;
        return true;
    case 1:
        HasEnabledButton = false;
        return false;
    default:
        break;
    }
    HasEnabledButton = false;
    // State 2 without a button set leaves nothing to focus.
    if (ID.ButtonsListInd < 0)
        return false;
    const TItemButtonDescs *buttons = Lister ? Lister->ItemButtons(ID) : nullptr;
    // No lister, or a set index beyond Buttons: the item counts as enabled.
    if (!buttons)
        return true;
    bool canFocus = false;
    // An empty set gives False with HasEnabledButton False.
    for (const TItemButtonDesc &button : *buttons) {
        canFocus = canFocus || button.ButCanFocus;
        HasEnabledButton = HasEnabledButton || button.ButEnabled;
    }
    return canFocus;
}

bool IsItemDescEnabled(const TItemDescription &ID, const TListsDescription *Lister)
{
    bool hasEnabledButton = false;
    return IsItemDescEnabled(ID, Lister, hasEnabledButton);
}

void ResetDrawnItemButton(TListsDescription &Lister)
{
    Lister.DrawnItemButton_ListInd = -1;
    Lister.DrawnItemButton_ItemInd = -1;
    Lister.DrawnItemButton_ButtonInd = -1;
    Lister.DrawnItemButton_MouseOnButton = false;
}

void ResetItemButtonState(TListsDescription &Lister)
{
    ResetDrawnItemButton(Lister);
    Lister.ItemButton_MouseDown = false;
    Lister.OldItemButton_MouseDown = false;
    Lister.HintShowFor_ListInd = -1;
    Lister.IsInDownFormShowing = false;
}

// ---- Geometry and limits ----

bool GetItemImagePos(const TItemDescription *pID, const TRect &ItemRect, Integer &Y, Integer &X)
{
    if (!pID)
        return false;
    // X skips the left margin start and the mark column, then adds the picture offset.
    X = ItemRect.Left + pID->InMargLeftStart + pID->MarkWidth + pID->PicDX;
    // A negative PicMargTop centres the image: Top 0, Bottom 20 and ImageHeight 16 give Y = 2 +
    // PicDY.
    Y = pID->PicMargTop < 0 ? (ItemRect.Top + ItemRect.Bottom - pID->ImageHeight) / 2 + pID->PicDY
                            : ItemRect.Top + pID->PicMargTop;
    return true;
}

void ApplyListSizeLimits(const TListDescription &LD, Integer &Width, Integer &Height, Integer &MaxHeight,
                         Integer &MaxWidth, Integer &MinWidth)
{
    const auto apply = [](Integer Setting, Integer &Value) {
        // Zero counts as set, and every size setting defaults to 0, so a list that leaves them
        // untouched sets each value to 0.
        if (Setting >= 0)
            Value = Setting;
    };
    apply(LD.ListWidth, Width);
    apply(LD.ListHeight, Height);
    apply(LD.ListMinWidth, MinWidth);
    apply(LD.ListMaxWidth, MaxWidth);
    apply(LD.ListMaxHeight, MaxHeight);
}

TRect GetItemButtonRect(const TItemButtonDesc &Button, const TRect &R, bool IsPressed)
{
    // A negative Left is measured from the right edge: Left -20 on R.Right 100 gives x 80. Top
    // works the same from the bottom.
    const Integer x = Button.Left + (Button.Left < 0 ? R.Right : R.Left);
    const Integer y = Button.Top + (Button.Top < 0 ? R.Bottom : R.Top);
    const Integer down = IsPressed && Button.IsDownOnClick ? 1 : 0;
    // Height 0 or less is relative to the item: -4 on a 20-pixel item gives 16, and it is not
    // shortened when pressed, only shifted.
    const Integer height = Button.Height > 0 ? Button.Height - down : Button.Height + R.Height();
    return Bounds(x + down, y + down, Button.Width, height);
}

Integer ItemButtonAtPoint(const TRect &R, const TItemButtonDescs &Buttons, const TPoint &P)
{
    // The first rectangle that holds P decides, so a disabled button gives -1 even when an enabled
    // one behind it also holds P.
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (IsPointInRect(P, GetItemButtonRect(Buttons[i], R)))
            return Buttons[i].ButEnabled ? Integer(i) : -1;
    return -1;
}

// ---- List stack ----

Integer FindListStackInd(const TListControls_arr &Stack, Integer ListInd)
{
    const auto it = std::find_if(Stack.begin(), Stack.end(),
                                 [ListInd](const TListControls &Entry) { return Entry.ListInd == ListInd; });
    return it == Stack.end() ? -1 : Integer(it - Stack.begin());
}

Integer FindListStackIndByHandle(const TListControls_arr &Stack, HWND Wnd, bool &IsForm)
{
    if (!Wnd)
        return -1;
    // Each entry is tested as list, then form, then form descendant before the next entry, so an
    // earlier entry's descendant match wins over a later entry's exact match.
    for (size_t i = 0; i < Stack.size(); ++i) {
        const TListControls &entry = Stack[i];
        if (entry.List == Wnd) {
            IsForm = false;
            return Integer(i);
        }
        if (entry.TheFormHandle == Wnd) {
            IsForm = true;
            return Integer(i);
        }
        if (entry.TheFormHandle && IsWindowOrChild(entry.TheFormHandle, Wnd)) {
            IsForm = false;
            return Integer(i);
        }
    }
    return -1;
}

// ---- Icons ----

namespace {

void ReleaseIcon(HICON &Icon)
{
    if (Icon)
        DestroyIcon(Icon);
    // The handle becomes 0 in every case, so a second call on the same record destroys nothing.
    Icon = 0;
}

} // namespace

void DestroyListerIcons(TListsDescription &Lister, bool IsAll)
{
    for (TListDescription &list : Lister.Lists)
        if (IsAll || list.IsMustDestroyIcons)
            for (TItemDescription &item : list.ItemDescs)
                ReleaseIcon(item.IconHandle);
    // Without IsAll the item-button icons are kept.
    if (!IsAll)
        return;
    for (TItemButtonDescs &set : Lister.Buttons)
        for (TItemButtonDesc &button : set)
            for (TItemButProp *prop : {&button.PasItem_ButProp, &button.ActItem_ButProp, &button.Hot_ButProp})
                ReleaseIcon(prop->IconHandle);
}
