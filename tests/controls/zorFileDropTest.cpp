/*
 * Drives TFileDropTarget through synthetic Qt drag events and through direct DragEnter and Drop
 * calls, recording in TRecord what its enter, over, leave and drop handlers receive. Create builds
 * the target on a child widget of a shown form, choosing the main format, whether a TDragDropInfo
 * is made, an effect the enter handler forces, and whether the drop handler takes the info.
 * TearDown destroys any target still set through UnLockAndDestroy. Further tests cover the
 * item-list decoder, the drag source's answers to the drag loop and the format enumerator's
 * position.
 */
#include "zorFileDrop.h"

#include "ItemIdListData.h"
#include "zorUni_Lib_Files.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr Qt::DropActions AnyAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

struct TSent {
    bool Accepted;
    Qt::DropAction Action;
};

// Sends one synthetic drag event to the widget, as Qt's drag loop would. Qt hands moves, drops and leaves to the
// widget that accepted the last enter, so every sequence begins with an enter and ends with a drop or a leave.
TSent SendDrag(QWidget *w, QEvent::Type type, QPoint pos, const QMimeData *data,
               Qt::MouseButtons buttons = Qt::LeftButton, Qt::DropActions actions = AnyAction)
{
    if (type == QEvent::DragLeave) {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(w, &e);
        // A leave has no action, so IgnoreAction is reported.
        return {e.isAccepted(), Qt::IgnoreAction};
    }
    if (type == QEvent::DragEnter) {
        QDragEnterEvent e(pos, actions, data, buttons, Qt::NoModifier);
        // A QEvent starts out accepted, so each event is ignored first; Accepted then reports only
        // what the widget decided.
        e.ignore();
        QCoreApplication::sendEvent(w, &e);
        return {e.isAccepted(), e.dropAction()};
    }
    if (type == QEvent::DragMove) {
        QDragMoveEvent e(pos, actions, data, buttons, Qt::NoModifier);
        e.ignore();
        QCoreApplication::sendEvent(w, &e);
        return {e.isAccepted(), e.dropAction()};
    }
    // Any other type is sent as a drop, whose constructor takes a floating-point position.
    QDropEvent e(QPointF(pos), actions, data, buttons, Qt::NoModifier);
    e.ignore();
    QCoreApplication::sendEvent(w, &e);
    return {e.isAccepted(), e.dropAction()};
}

// The URLs are stored as text/uri-list, the block the drop handler later receives as its medium.
std::unique_ptr<QMimeData> FilesData(const QStringList &Paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &p : Paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// What the target's handlers saw.
struct TRecord {
    int Enters = 0, Overs = 0, Leaves = 0, Drops = 0;
    // -1 tells an enter that never happened from one with no keys.
    Integer EnterKeys = -1;
    TPoint EnterPt, OverPt, DropPt;
    bool EnterLeft = false, OverLeft = false, DropLeft = false;
    Word DropFormat = 0;
    std::unique_ptr<TDragDropInfo> Info; // taken over from the drop
    QByteArray Medium;
    // Set whether or not the drop handler took the info.
    bool HadInfo = false;
};

class FileDropTarget : public testing::Test {
protected:
    void SetUp() override
    {
        // The widget sits at (20, 10) inside a form at (100, 80), so widget and screen coordinates
        // differ and the tests can tell which one a handler got.
        FForm.setGeometry(100, 80, 300, 200);
        FWidget = new QWidget(&FForm);
        FWidget->setGeometry(20, 10, 200, 120);
        FForm.show();
    }
    void TearDown() override
    {
        // A test may destroy the target itself and clear FTarget; any target still set is
        // destroyed here.
        if (FTarget)
            FTarget->UnLockAndDestroy();
    }

    // NarrowTo, when given, overwrites the effect inside the enter handler, which is how a handler
    // restricts the drag; TakeInfo false leaves the info with the target.
    void Create(Integer MainFormat, bool CreateInfo, Integer *NarrowTo = nullptr, bool TakeInfo = true)
    {
        FTarget = new TFileDropTarget(
            FWidget,
            [this, TakeInfo](Word fmt, std::unique_ptr<TDragDropInfo> &DDI, const QByteArray &Medium, TPoint pt,
                             bool left, Integer &) {
                ++R.Drops;
                R.DropFormat = fmt;
                R.DropPt = pt;
                R.DropLeft = left;
                R.Medium = Medium;
                R.HadInfo = DDI != nullptr;
                if (TakeInfo)
                    R.Info = std::move(DDI);
            },
            [this, NarrowTo](const QMimeData *, Integer keys, TPoint pt, Integer &effect, bool left) {
                ++R.Enters;
                R.EnterKeys = keys;
                R.EnterPt = pt;
                R.EnterLeft = left;
                if (NarrowTo)
                    effect = *NarrowTo;
            },
            [this](Integer, TPoint pt, Integer &, bool left) {
                ++R.Overs;
                R.OverPt = pt;
                R.OverLeft = left;
            },
            [this] { ++R.Leaves; }, 1252, MainFormat, CreateInfo, true);
    }

    // Handlers receive screen points; this maps a widget point the same way so the two can be
    // compared.
    TPoint Screen(QPoint p) const { return TPoint::fromQPoint(FWidget->mapToGlobal(p)); }

    QWidget FForm;
    QWidget *FWidget = nullptr;
    TFileDropTarget *FTarget = nullptr;
    TRecord R;
};

TEST_F(FileDropTarget, DroppedFilesBecomeNamesWithTheDropPoint)
{
    Create(CF_HDROP, true);
    EXPECT_TRUE(FWidget->acceptDrops());
    // Non-ASCII letters, a space and a percent sign must survive the URL round trip unchanged.
    const QStringList paths{"/tmp/Grüße.txt", "/home/ü/日本語 1.txt", "/a b/c%d"};
    const auto data = FilesData(paths);

    const TSent enter = SendDrag(FWidget, QEvent::DragEnter, {5, 6}, data.get());
    EXPECT_TRUE(enter.Accepted);
    EXPECT_EQ(enter.Action, Qt::CopyAction); // the proposed action, within the target's effects
    EXPECT_EQ(FTarget->CurrentFormat, CF_HDROP);
    EXPECT_EQ(R.EnterKeys, MK_LBUTTON);
    EXPECT_EQ(R.EnterPt, Screen({5, 6}));
    EXPECT_TRUE(R.EnterLeft);

    EXPECT_TRUE(SendDrag(FWidget, QEvent::DragMove, {40, 50}, data.get()).Accepted);
    EXPECT_EQ(R.OverPt, Screen({40, 50}));

    // Sent with no button, as after a release; the handler gets the point in screen coordinates,
    // the info in client coordinates.
    const TSent drop = SendDrag(FWidget, QEvent::Drop, {42, 51}, data.get(), Qt::NoButton);
    EXPECT_TRUE(drop.Accepted);
    ASSERT_EQ(R.Drops, 1);
    EXPECT_EQ(R.DropFormat, CF_HDROP);
    EXPECT_EQ(R.DropPt, Screen({42, 51}));
    ASSERT_TRUE(R.Info);
    EXPECT_EQ(QStringList(*R.Info), paths);
    EXPECT_EQ(R.Info->DropPoint(), Point(42, 51)); // client coordinates
    EXPECT_EQ(R.Info->InClientArea(), 1u);
    EXPECT_EQ(R.Info->CodePage(), 1252);
    // The medium handed to the handler is the raw uri-list block, not the decoded names.
    EXPECT_EQ(R.Medium, data->data("text/uri-list"));

    // A second drag that leaves instead of dropping reaches only the leave handler.
    EXPECT_TRUE(SendDrag(FWidget, QEvent::DragEnter, {5, 6}, data.get()).Accepted);
    SendDrag(FWidget, QEvent::DragLeave, {}, nullptr);
    EXPECT_EQ(R.Leaves, 1);
    EXPECT_EQ(R.Drops, 1);
}

TEST_F(FileDropTarget, DataWithoutALocalFileIsRefused)
{
    Create(CF_HDROP, true);
    auto text = std::make_unique<QMimeData>();
    text->setText("just text");
    auto web = std::make_unique<QMimeData>();
    // Web URLs and a file URL naming another host give no local file, nor does a list spoiled by
    // one bad line.
    web->setUrls({QUrl("https://example.org/a.txt"), QUrl("file://otherhost/x")});
    auto damaged = std::make_unique<QMimeData>();
    damaged->setData("text/uri-list", QByteArray("file:///ok\r\nfile:///bad%00name\r\n"));
    for (const QMimeData *data : {text.get(), web.get(), damaged.get()}) {
        SCOPED_TRACE(data->formats().join(',').toStdString());
        Integer effect = DROPEFFECT_COPY;
        // Refused at the enter: E_INVALIDARG, no effect, no current format, and the enter handler
        // is not called.
        EXPECT_EQ(FTarget->DragEnter(data, MK_LBUTTON, {}, effect), E_INVALIDARG);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        EXPECT_EQ(FTarget->CurrentFormat, 0);
        EXPECT_FALSE(SendDrag(FWidget, QEvent::DragEnter, {5, 5}, data).Accepted);
        // A drop that nobody takes tells a moving source to keep its data.
        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(FTarget->Drop(data, 0, {}, effect), DRAGDROP_S_DROP);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
    }
    EXPECT_EQ(R.Enters, 0);
    EXPECT_EQ(R.Drops, 0);
}

TEST(FileDropFormats, TheItemListFormatCarriesItsFullRegisteredName)
{
    EXPECT_EQ(ClipboardFormatMimeType(ShellIDListFormat), "application/x-zorvane-shell-idlist-array");
}

// An item that names no file in its folder spoils the block, as a damaged line spoils a file list.
TEST(ShellIdListToFileNames, ItemsThatNameNoFileAreRefused)
{
    // The first item is the folder and each later one a path under it: home and a give /home/a.
    EXPECT_EQ(ShellIdListToFileNames(ItemListBlock({Item("home") + End, Item("a") + End})), QStringList{"/home/a"});
    for (const QByteArray &bad : {QByteArray(), QByteArray("."), QByteArray("..")}) {
        // An empty, . or .. item empties the whole result, as a child or as the folder.
        EXPECT_TRUE(
            ShellIdListToFileNames(ItemListBlock({Item("home") + End, Item("a") + End, Item(bad) + End})).isEmpty())
            << bad.constData();
        EXPECT_TRUE(ShellIdListToFileNames(ItemListBlock({Item(bad) + End, Item("a") + End})).isEmpty())
            << bad.constData();
    }
}

TEST_F(FileDropTarget, ShellItemsAloneAreAcceptedAndReadAsItemLists)
{
    Create(CF_HDROP, true);
    // A CF_HDROP main format brings a second entry, for the item list.
    ASSERT_EQ(FTarget->FFormats.size(), 2);
    EXPECT_EQ(FTarget->FFormats[1].Format, ShellIDListFormat);
    QMimeData data;
    data.setData(ClipboardFormatMimeType(ShellIDListFormat),
                 ItemListBlock({Item("home") + End, Item("a.txt") + End, Item("sub") + Item("b") + End}));
    EXPECT_TRUE(SendDrag(FWidget, QEvent::DragEnter, {1, 1}, &data).Accepted);
    EXPECT_EQ(FTarget->CurrentFormat, ShellIDListFormat);
    EXPECT_TRUE(SendDrag(FWidget, QEvent::Drop, {3, 4}, &data, Qt::NoButton).Accepted);
    EXPECT_EQ(R.DropFormat, ShellIDListFormat);
    ASSERT_TRUE(R.Info);
    EXPECT_EQ(QStringList(*R.Info), (QStringList{"/home/a.txt", "/home/sub/b"}));
    EXPECT_EQ(R.Info->DropPoint(), Point(3, 4));
}

TEST_F(FileDropTarget, TheFirstFormatOfTheListThatTheDataOffersWins)
{
    // A format of the test's own, registered so it gets its own MIME type.
    const Word own = RegisterClipboardFormatW("Zorvane Drop Test Format");
    Create(own, false);
    EXPECT_EQ(FTarget->FFormats.size(), 1); // only a file list brings the item-list entry
    // Appended after the main format, so it wins only when the data lacks the first one.
    FTarget->FFormats << TFormatInfo{CF_HDROP, true, true};
    auto data = FilesData({"/x"});
    data->setData(ClipboardFormatMimeType(own), "raw block");

    EXPECT_TRUE(SendDrag(FWidget, QEvent::DragEnter, {1, 1}, data.get()).Accepted);
    EXPECT_EQ(FTarget->CurrentFormat, own);
    SendDrag(FWidget, QEvent::Drop, {1, 1}, data.get(), Qt::NoButton);
    EXPECT_EQ(R.DropFormat, own);
    // With CreateInfo false the handler gets no info, only the raw block.
    EXPECT_FALSE(R.HadInfo); // the raw block only
    EXPECT_EQ(R.Medium, "raw block");

    // With the own format gone, the next entry, CF_HDROP, is chosen at the next enter.
    data->removeFormat(ClipboardFormatMimeType(own));
    SendDrag(FWidget, QEvent::DragEnter, {1, 1}, data.get());
    EXPECT_EQ(FTarget->CurrentFormat, CF_HDROP);
    SendDrag(FWidget, QEvent::Drop, {1, 1}, data.get(), Qt::NoButton);
    EXPECT_EQ(R.DropFormat, CF_HDROP);
    ASSERT_TRUE(R.Info);
    EXPECT_EQ(QStringList(*R.Info), QStringList{"/x"});
}

TEST_F(FileDropTarget, TheButtonAndTheHandlersEffectReachTheDrag)
{
    struct Case {
        Qt::MouseButtons Buttons;
        Integer Narrow;
        bool Left;
        bool Accepted;
        Qt::DropAction Action;
    };
    // Any right button makes the drag count as not left-button; the enter handler's forced effect
    // sets the action, and DROPEFFECT_NONE refuses the drag.
    const Case cases[] = {
        {Qt::RightButton, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, false, true, Qt::CopyAction},
        {Qt::LeftButton, DROPEFFECT_LINK, true, true, Qt::LinkAction},
        {Qt::LeftButton | Qt::RightButton, DROPEFFECT_MOVE, false, true, Qt::MoveAction},
        {Qt::LeftButton, DROPEFFECT_NONE, true, false, Qt::IgnoreAction},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Narrow));
        Integer narrow = c.Narrow;
        // A new target per case, since Create captures the address of this case's narrow value.
        if (FTarget)
            FTarget->UnLockAndDestroy();
        Create(CF_HDROP, true, &narrow);
        const auto data = FilesData({"/f"});
        const TSent enter = SendDrag(FWidget, QEvent::DragEnter, {1, 1}, data.get(), c.Buttons);
        EXPECT_EQ(enter.Accepted, c.Accepted);
        EXPECT_EQ(enter.Action, c.Action);
        EXPECT_EQ(R.EnterLeft, c.Left);
        if (!c.Accepted)
            continue;
        SendDrag(FWidget, QEvent::DragMove, {2, 2}, data.get(), c.Buttons);
        EXPECT_EQ(R.OverLeft, c.Left);
        SendDrag(FWidget, QEvent::Drop, {2, 2}, data.get(), Qt::NoButton);
        EXPECT_EQ(R.DropLeft, c.Left); // decided at the enter, not by the buttons left at the drop
    }
}

TEST_F(FileDropTarget, AnInfoThatTheHandlerLeavesIsFreed)
{
    Create(CF_HDROP, true, nullptr, false);
    const auto data = FilesData({"/f"});
    SendDrag(FWidget, QEvent::DragEnter, {1, 1}, data.get());
    SendDrag(FWidget, QEvent::Drop, {1, 1}, data.get(), Qt::NoButton);
    EXPECT_TRUE(R.HadInfo);
    EXPECT_FALSE(R.Info); // left with the target, which freed it (the leak checker watches)
}

TEST_F(FileDropTarget, DestroyedTargetsAndWindowsEndTheEvents)
{
    Create(CF_HDROP, true);
    FTarget->OnFilesDropped = [this](Word, std::unique_ptr<TDragDropInfo> &, const QByteArray &, TPoint, bool,
                                     Integer &) {
        ++R.Drops;
        // The target must tolerate being destroyed inside its own drop handler; afterwards the
        // widget takes no drops and no handler runs.
        FTarget->UnLockAndDestroy(); // from inside its own drop
        FTarget = nullptr;
    };
    const auto data = FilesData({"/f"});
    SendDrag(FWidget, QEvent::DragEnter, {1, 1}, data.get());
    SendDrag(FWidget, QEvent::Drop, {1, 1}, data.get(), Qt::NoButton);
    EXPECT_EQ(R.Drops, 1);
    EXPECT_FALSE(FWidget->acceptDrops());
    EXPECT_FALSE(SendDrag(FWidget, QEvent::DragEnter, {1, 1}, data.get()).Accepted);
    EXPECT_EQ(R.Enters, 1);

    Create(CF_HDROP, true);
    delete FWidget; // the window goes first: the target only loses its events
    FWidget = nullptr;
    FTarget->UnLockAndDestroy();
    FTarget = nullptr;
}

TEST(FileDropSource, AnswersTheDragLoop)
{
    struct Case {
        bool Escape;
        Integer Keys;
        HRESULT Answer;
    };
    // Escape cancels; a held left or right button, with any modifiers, continues the drag; with
    // neither, the drop happens.
    const Case cases[] = {
        {true, MK_LBUTTON, DRAGDROP_S_CANCEL}, {false, MK_LBUTTON, S_OK},
        {false, MK_RBUTTON | MK_SHIFT, S_OK},  {false, MK_SHIFT | MK_CONTROL, DRAGDROP_S_DROP},
        {false, MK_MBUTTON, DRAGDROP_S_DROP},  {false, 0, DRAGDROP_S_DROP},
    };
    const TFileDropSource source;
    for (const Case &c : cases)
        EXPECT_EQ(source.QueryContinueDrag(c.Escape, c.Keys), c.Answer) << c.Escape << " " << c.Keys;
    for (const Integer effect :
         {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_SCROLL})
        EXPECT_EQ(source.GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << effect;
    EXPECT_EQ(source.GiveFeedback(0x10), S_OK);
}

TEST(EnumFormatEtc, WalksItsListFromAPosition)
{
    const QList<FORMATETC> list{{CF_HDROP}, {CF_UNICODETEXT}, {0xC001}};
    // Starts at index 1 of three formats.
    TEnumFormatEtc e(list, 1);
    QList<FORMATETC> got;
    Integer fetched = -1;
    // Asking for more than remain returns the rest, 2 here, with S_FALSE; at the end 0 come back.
    EXPECT_EQ(e.Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(got, list.mid(1));
    EXPECT_EQ(e.Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0);

    EXPECT_EQ(e.Reset(), S_OK);
    got.clear();
    // Called without a count pointer; a full fetch answers S_OK.
    EXPECT_EQ(e.Next(2, got), S_OK);
    EXPECT_EQ(got, list.mid(0, 2));

    struct SkipCase {
        Integer From, Celt;
        HRESULT Answer;
        Integer To;
    };
    // Skip stops at the end, 3, and answers S_FALSE when it could not skip the full count; a
    // negative count also goes to the end.
    for (const SkipCase c : {SkipCase{1, 5, S_FALSE, 3}, SkipCase{1, 2, S_OK, 3}, SkipCase{0, 0, S_OK, 0},
                             SkipCase{2, 2, S_FALSE, 3}, SkipCase{0, -1, S_FALSE, 3}}) {
        TEnumFormatEtc s(list, c.From);
        EXPECT_EQ(s.Skip(c.Celt), c.Answer) << c.From << "+" << c.Celt;
        EXPECT_EQ(s.Index(), c.To) << c.From << "+" << c.Celt;
    }

    TEnumFormatEtc original(list, 1);
    std::unique_ptr<TEnumFormatEtc> clone;
    EXPECT_EQ(original.Clone(clone), S_OK);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->Index(), 1);
    got.clear();
    clone->Next(1, got);
    EXPECT_EQ(got, list.mid(1, 1));
    // The clone keeps its own position: reading from it leaves the original at 1.
    EXPECT_EQ(original.Index(), 1); // each keeps its own position
    // A start past the end is clamped to the list's size.
    EXPECT_EQ(TEnumFormatEtc(list, 7).Index(), 3);
}

} // namespace
