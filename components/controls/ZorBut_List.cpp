#include "ZorBut.h"

#include "WinInput.h"
#include "WinKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

TZorButOptions &ZorButOptions()
{
    static TZorButOptions Options;
    return Options;
}

void ResetZorButOptions() { ZorButOptions() = {}; }

namespace {

// Swallows the next key press of the application, if one comes before the events queued now are handled: the
// key that closed a list must not reach the button that gets the focus back.
class TNextKeySwallow : public QObject {
public:
    static void Arm()
    {
        if (!qApp)
            return;
        auto *F = new TNextKeySwallow;
        qApp->installEventFilter(F);
        QTimer::singleShot(0, F, [F] { F->Disarm(); });
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || FUsed)
            return QObject::eventFilter(Watched, e);
        FUsed = true;
        Disarm();
        return true;
    }

private:
    void Disarm()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    bool FUsed = false;
};

} // namespace

TZorButF::TZorButF(QWidget *AOwner) : TZorBut(AOwner) { SetCanFocusing(true); }

TZorButListF::TZorButListF(QWidget *AOwner) : TZorButList(AOwner) { SetCanFocusing(true); }

TZorButList::TZorButList(QWidget *AOwner) : TZorBut(AOwner)
{
    SetShadow(0);
    SetShadowBelow(false);
}

TZorButList::~TZorButList()
{
    // The popup still needs the lister, which goes with the button.
    TZorPopup *P = FPopup;
    FPopup = nullptr;
    delete P;
}

TDropList *TZorButList::GetMainListBox() const { return FPopup ? FPopup->GetMainListBox() : nullptr; }

void TZorButList::DropList(bool iIsDirectlyDrop)
{
    const TRect &M = FLook.Margs;
    const QPoint P = mapToGlobal(QPoint(M.Left, M.Top));
    // A close time of 0: the list never closed.
    if (!iIsDirectlyDrop && FState.FTimeClose != 0 && DWORD(ButTick() - FState.FTimeClose) < ButDropAfterCloseMs)
        return;
    // An open list closes through its handler first, so that the hint it hid is the one saved again.
    if (FState.FDownListExist && FPopup && !CallOut(this, [this] { FPopup->CloseLists_Immediate(); }))
        return;
    Lister.IsInDownFormShowing = true;
    FSaveShowHint = ShowHint();
    SetShowHint(false);

    // The old popup may be the caller: it is cut off from the lister now and freed later.
    if (TZorPopup *Old = FPopup) {
        FPopup = nullptr;
        Old->ClearListsDescriptions(false);
        Old->PLister = nullptr;
        Old->deleteLater();
    }
    auto *Pop = new TZorPopup(this, &Lister);
    FPopup = Pop;
    Pop->Owner = this;
    Pop->ClearListsDescriptions(true);
    Lister.Lists.emplace_back();
    Lister.Lists.back().DefaultItem = -1;

    Pop->IsActivateDropDown = ZorButOptions().IsActivateDropDowns;
    Pop->OverCenterPoint = OverCenterPoint;
    Pop->ListAlignLeft = ListAlignLeft;
    Pop->ListItemHeight = ListItemHeight;
    Pop->ListFontStyle = ListFontStyle;
    Pop->ListRing = ListRing;
    Pop->ListAutoSize = ListAutoSize;
    Pop->ListWidth = ListWidth;
    Pop->ListHeight = ListHeight;
    Pop->ListMaxWidth = ListMaxWidth;
    Pop->ListMaxHeight = ListMaxHeight;
    Pop->ListAddWidth = ListAddWidth;
    Pop->ListImageList = ListImageList;
    Pop->ListBorderColor = ListBorderColor;
    Pop->OnDrawItem = OnDrawItem;
    Pop->OnShowList = OnShowList;
    Pop->OnListClick = OnListClick;
    Pop->OnListEnterItem = OnListEnterItem;
    Pop->OnListBeforeEnterItem = OnListBeforeEnterItem;
    Pop->OnListEnabledItem = OnListEnabledItem;
    Pop->OnListKeyDown = OnListKeyDown;
    Pop->OnListKeyPress = OnListKeyPress;
    Pop->OnListKeyUp = OnListKeyUp;
    Pop->OnListMouseDown = OnListMouseDown;
    Pop->OnListMouseMove = OnListMouseMove;
    Pop->OnListMouseUp = OnListMouseUp;
    Pop->OnListMeasureWidth = OnListMeasureWidth;
    Pop->OnListMeasureHeight = OnListMeasureHeight;
    Pop->OnListDeleteItem = OnListDeleteItem;
    Pop->OnListDefaultItem = OnListDefaultItem;
    Pop->OnListMouseOverButton = OnListMouseOverButton;
    Pop->OnListClose = [Self = QPointer<TZorButList>(this)](QObject *) {
        if (Self)
            Self->ListClosed();
    };

    const bool HasNearRect = NearRect.Left != 0 || NearRect.Top != 0 || NearRect.Right != 0 || NearRect.Bottom != 0;
    const TRect Anchor =
        HasNearRect ? NearRect
                    : TRect{P.x(), P.y(), P.x() + width() - M.Left - M.Right, P.y() + height() - M.Top - M.Bottom};
    const QPointer<TZorPopup> Shown(Pop);
    bool Open = false;
    if (!CallOut(this, [&] { Open = Pop->ShowPopup(Anchor, false, true); }))
        return;
    // A list that closed while it was being shown is no open list.
    FState.FDownListExist = Open && Shown && Shown->CheckListFormsExists();
    repaint();
    Lister.IsInDownFormShowing = false;
}

void TZorButList::ListClosed()
{
    if (!FState.FDownListExist)
        return;
    // Closed before the host hears of it: a host that drops a list again from its handler opens a new one
    // instead of closing this one again, and the rest of this close is then the new list's business.
    FState.FDownListExist = false;
    SetShowHint(FSaveShowHint);
    if (!CallOut(this, OnCloseList, this) || FState.FDownListExist)
        return;
    TPoint Cursor;
    const bool Over = GetCursorPos(Cursor) && QApplication::widgetAt(Cursor.toQPoint()) == this;
    if (FState.FMyEnabled && !CallOut(this, [&] { Over ? CMMouseEnter() : CMMouseLeave(); }))
        return;
    FState.FMouseInControl = Over;
    // 0 stands for "never closed".
    FState.FTimeClose = std::max<DWORD>(ButTick(), 1);
    TNextKeySwallow::Arm();
    repaint();
}

void TZorButList::DropPartPressedWithListOpen()
{
    if (FPopup && FPopup->IsLockAutoClose)
        FPopup->CloseLists(-1, -1, false, false, false);
}

bool TZorButList::KeyDown(Integer Key, TShiftState Shift)
{
    if (Key == VK_DOWN && (Shift & (ssShift | ssCtrl | ssAlt)) == ssAlt) {
        DropList(false);
        return true;
    }
    return TZorBut::KeyDown(Key, Shift);
}

void TZorButList::ClearStackFormsPointers_AndSaveToArray(TWinArr &iWinControls_Arr)
{
    if (FPopup)
        FPopup->ClearListStackPointers_AndSaveTo(iWinControls_Arr);
    else
        iWinControls_Arr.clear();
    const QObjectList &Owned = children();
    QWidget *First = Owned.isEmpty() ? nullptr : qobject_cast<QWidget *>(Owned.first());
    if (auto *Win = dynamic_cast<TDropWin *>(First)) {
        if (iWinControls_Arr.empty())
            iWinControls_Arr.push_back(Win);
        Win->setParent(nullptr, Win->windowFlags());
    }
}
