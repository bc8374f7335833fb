// Tab drag and drop. The offscreen platform has no drag loop, so a test puts its own loop into the control:
// it hands the data object to a drop target's handlers as the system's loop would (enter, over, drop).
#include "ZorPagesTestSupport.h"

#include "FreedByHandler.h"

#include "EventLoopWait.h"
#include "zorDragForm.h"
#include "zorFileDrop.h"
#include "ShotClock.h"
#include "zorUni_LibControls.h"
#include "zorUni_LibControls_TimerThread.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// Tests tab drag and drop on a TZorPages control: the encoded drag data and its formats, moving
// pages, when a drag starts, where a dragged tab may go, dropping tabs from the same or another
// control, and files held over the strip. DragTab installs a TTabDragLoop and starts the drag with
// a press and a move. DropLoop then feeds the target control's drop target with enter, over and
// drop at one strip x, while RecordLoop only cancels. PagesOuterDrop adds a files format and a
// manual clock, so hover timers fire only after a test moves Now on and runs the event loop.
constexpr Integer TabW = 8 * CharW; // captions of 8 characters: tabs at 0, 40, 80, 120
// Vertical middle of the tab strip, the default y for strip points, so a point falls inside a tab
// and not on its edge.
constexpr Integer MidY = TabH / 2;

// Strip coordinates are relative to the tabs back panel, not to the control. They are mapped to
// screen coordinates because the drop target's handlers take screen points, as the system loop
// would give them.
TPoint StripScreen(TZorPages *Pages, Integer X, Integer Y = MidY)
{
    return TPoint::fromQPoint(Pages->TabsBackPanel()->mapToGlobal(QPoint(X, Y)));
}

// Name under which the Qt side of the data object lists a clipboard format; the first test pins
// the names of both tab formats.
QString TabMime(Word Format) { return ClipboardFormatMimeType(Format); }

// What one run of the drag loop saw.
struct LoopRun {
    // Counts runs of the loop, so a test can tell a drag that started (1) from one that never
    // began (0).
    Integer calls = 0;
    // Stays default-constructed when the data handed to the loop is not a THDropTab.
    TDragTabInfo info;
    Integer okEffects = 0;
    // The object the control gives as the drag's source; the start test expects the pressed tab.
    QObject *source = nullptr;
};

// A drag loop that drops on Target at strip point X (after entering and moving there), noting what it got. A target
// that its handlers freed gets nothing more, as a window that is gone.
TTabDragLoop DropLoop(LoopRun &Run, TZorPages *Target, Integer X, std::function<void()> WhileOver = nullptr)
{
    // Run is captured by reference, so the caller's LoopRun receives what the control handed over.
    return [&Run, Target, X, WhileOver](std::unique_ptr<QMimeData> Data, QObject *Source, const TFileDropSource &,
                                        Integer OKEffects, Integer &Effect) {
        ++Run.calls;
        Run.okEffects = OKEffects;
        Run.source = Source;
        if (const auto *tabData = dynamic_cast<const THDropTab *>(Data.get()))
            Run.info = tabData->DragTabInfo;
        // Turns null if any handler deletes Target. It is checked after each call, so no later
        // call touches a freed control.
        const QPointer<TZorPages> alive(Target);
        // Read at drag time: a control whose drag type is dttNone has no target, and the drag is
        // reported as cancelled.
        TFileDropTarget *target = Target->TabsBackPanel()->FDropTarget;
        const TPoint pt = StripScreen(Target, X);
        // Effect starts as every effect the source allows; DragEnter narrows it. DROPEFFECT_NONE
        // means the target refused the data (wrong format, stale tab info), and that refusal is
        // reported as a cancel, as the system loop would report it.
        Effect = OKEffects;
        if (!target || target->DragEnter(Data.get(), MK_LBUTTON, pt, Effect) != S_OK || !alive ||
            Effect == DROPEFFECT_NONE) {
            Effect = DROPEFFECT_NONE;
            return DRAGDROP_S_CANCEL;
        }
        // Its effect is not checked. The call lets the control work out the insert place and show
        // the marker before WhileOver inspects them.
        target->DragOver(MK_LBUTTON, pt, Effect);
        if (WhileOver && alive)
            WhileOver();
        // DragOver or WhileOver may have freed the control; dropping on it then would use freed
        // memory.
        if (!alive)
            return DRAGDROP_S_CANCEL;
        // Drop is called even when DragOver narrowed the effect. The control itself decides what a
        // refused place means, and ARefusedPlaceOnlyEndsTheDrag expects AfterTabDrop to fire
        // anyway.
        target->Drop(Data.get(), 0, pt, Effect);
        return DRAGDROP_S_DROP;
    };
}

// A drag loop that only notes what it got, as when the drag is cancelled.
TTabDragLoop RecordLoop(LoopRun &Run)
{
    return [&Run](std::unique_ptr<QMimeData> Data, QObject *Source, const TFileDropSource &, Integer OKEffects,
                  Integer &Effect) {
        ++Run.calls;
        Run.okEffects = OKEffects;
        Run.source = Source;
        if (const auto *tabData = dynamic_cast<const THDropTab *>(Data.get()))
            Run.info = tabData->DragTabInfo;
        // No effect and a cancel, so the control ends its feedback without reaching any drop
        // handler.
        Effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
    };
}

// Four tabs of eight characters (x 0, 40, 80, 120) with outer drag type. FAfterDrops counts
// AfterTabDrop calls on FPages only; other controls install their own counters.
class PagesDrag : public PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        FPages->SetDragTabsType(dttOuter);
        AddTabs({8, 8, 8, 8});
        // Installed after the tabs exist, so only drops counted by tests change it.
        FPages->AfterTabDrop = [this](QObject *) { ++FAfterDrops; };
    }

    // A second control below the first, with its own tabs.
    TZorPages *AddOtherPages(TDragTabsType Type, const std::vector<Integer> &Chars)
    {
        TZorPages *other = NewPages(QRect(0, 210, 400, 150));
        other->SetDragTabsType(Type);
        for (Integer n : Chars)
            other->InsertTabAndSheet(other->TabCount(), false, 100 + other->TabCount())
                ->FTabPanel->SetCaption(QString(n, u'x'));
        // Called after the captions are set, so the strip points the tests use fall on tabs laid
        // out at their final widths.
        other->SetTabSizesAndCoords(0);
        other->show();
        return other;
    }

    // A right press prepares the drag without activating the tab; a move of more than ten pixels with the button
    // still down runs the drag through Loop (whose drop may free the control).
    void DragTab(Integer Index, TTabDragLoop Loop)
    {
        TTab *tab = Tab(Index);
        QWindow *window = FForm.windowHandle();
        ASSERT_TRUE(window);
        // QTest sends events to the window, so the press point inside the tab, (7, 5), is mapped
        // to form coordinates.
        const QPoint press = tab->mapTo(&FForm, QPoint(7, 5));
        // The loop's drop may delete FPages, so later checks go through this guarded pointer.
        const QPointer<TZorPages> pages = FPages;
        // Replaces any earlier loop; it runs only if the move below starts a drag.
        FPages->TabDragLoop = std::move(Loop);
        QTest::mousePress(window, Qt::RightButton, {}, press);
        // A right press only prepares the drag: FIsWaitDrag is set, but the tab is not activated.
        ASSERT_TRUE(FPages->State().FIsWaitDrag);
        // Called directly with x 27, that is 20 pixels to the right of the press, beyond the
        // ten-pixel threshold. The loop runs synchronously inside this call.
        tab->MouseMove(0, 7 + 20, 5);
        // Whether or not the drag ran, the wait has ended, unless the control was freed during the
        // drop.
        if (pages) {
            EXPECT_FALSE(pages->State().FIsWaitDrag);
        }
        // Releases the platform's button, so the next press starts from no buttons down.
        QTest::mouseRelease(window, Qt::RightButton, {}, press);
    }

    // The clusters back in the order of their tags.
    void ResetOrder()
    {
        // Sorts the tabs by tag, one position at a time. It finds the tab tagged k at or after k
        // and moves it to k. For example, tags {0,2,3,1}: at k=1 tag 1 sits at index 3, and
        // MovePage(3,1) gives {0,1,2,3}.
        for (Integer k = 0; k < FPages->TabCount(); ++k)
            for (Integer i = k; i < FPages->TabCount(); ++i)
                if (Tab(i)->Tag == k)
                    FPages->MovePage(i, k);
        ASSERT_EQ(Tags(), (std::vector<Integer>{0, 1, 2, 3}));
    }

    // Feedback has ended when no tab is marked as dragging, the drag image window is gone and the
    // insert marker is gone.
    void ExpectFeedbackEnded(TZorPages *Pages)
    {
        EXPECT_EQ(Pages->State().FDraggingTab, nullptr);
        EXPECT_EQ(CurDragWindow(), nullptr);
        EXPECT_EQ(DragForm().CurInserter, nullptr);
    }

    Integer FAfterDrops = 0;
};

// ---- The data object ----

// The formats are registered while the program's globals are set up: their names must not depend on the order.
TEST(TabDragData, TheFormatsCarryTheirFullRegisteredNames)
{
    // The full names are compared, so a format whose number was registered before its name was set
    // would fail here.
    EXPECT_EQ(TabMime(TabDragFormat), "application/x-zorvane-tab-format");
    EXPECT_EQ(TabMime(TabDragInnerFormat), "application/x-zorvane-tab-inner-format");
}

TEST(TabDragData, ItOffersOneFormatAndListsTheOuterOne)
{
    // Fields in order: tab id, main thread id, process id (the order that DragTab's own info is
    // built in below).
    const TDragTabInfo info{7, 8, 9};
    // Each data object offers exactly one of the two tab formats; the other must be refused.
    for (const Word offered : {TabDragFormat, TabDragInnerFormat}) {
        const THDropTab data(info, offered);
        const Word other = offered == TabDragFormat ? TabDragInnerFormat : TabDragFormat;
        // Only the offered format with content aspect and a tymed of exactly TYMED_HGLOBAL
        // succeeds. An extra tymed bit or another aspect gives DV_E_FORMATETC.
        const struct {
            Word format;
            DWORD aspect, tymed;
            HRESULT expected;
        } cases[] = {
            {offered, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
            {other, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
            {offered, 2, TYMED_HGLOBAL, DV_E_FORMATETC},
            {offered, DVASPECT_CONTENT, TYMED_HGLOBAL | 2, DV_E_FORMATETC},
            {offered, DVASPECT_CONTENT, 2, DV_E_FORMATETC},
        };
        for (const auto &c : cases) {
            FORMATETC f;
            f.cfFormat = c.format;
            f.dwAspect = c.aspect;
            f.tymed = c.tymed;
            EXPECT_EQ(data.QueryGetData(f), c.expected) << offered << " " << c.format;
            // The medium starts non-empty, so the check also shows that GetData clears it on
            // failure and replaces it with the encoded block on success.
            QByteArray medium("left over");
            EXPECT_EQ(data.GetData(f, medium), c.expected);
            EXPECT_EQ(medium, c.expected == S_OK ? EncodeDragTabInfo(info) : QByteArray());
        }

        std::unique_ptr<TEnumFormatEtc> formats;
        // Whichever format is offered, the enumeration lists only the outer one.
        ASSERT_EQ(data.EnumFormatEtc(DATADIR_GET, formats), S_OK);
        QList<FORMATETC> listed;
        // S_FALSE because fewer than the five asked for were returned.
        EXPECT_EQ(formats->Next(5, listed), S_FALSE);
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].cfFormat, TabDragFormat);
        EXPECT_EQ(listed[0].tymed, TYMED_HGLOBAL);
        // Enumerating another direction is not implemented and leaves the out pointer null.
        EXPECT_EQ(data.EnumFormatEtc(2, formats), E_NOTIMPL);
        EXPECT_EQ(formats, nullptr);

        // Qt's side: the list names the outer format, asking by format finds the offered one.
        EXPECT_EQ(data.formats(), QStringList{TabMime(TabDragFormat)});
        // hasFormat and data() answer for the offered format, even when the list names only the
        // outer one.
        EXPECT_TRUE(data.hasFormat(TabMime(offered)));
        EXPECT_FALSE(data.hasFormat(TabMime(other)));
        EXPECT_EQ(data.data(TabMime(offered)), EncodeDragTabInfo(info));
        EXPECT_TRUE(data.data(TabMime(other)).isEmpty());
    }
}

TEST(TabDragData, DecodingTakesOnlyWholeBlocks)
{
    // Distinct values in every field, one of them negative, so a round trip checks each field.
    const TDragTabInfo info{0x0102030405060708ull, 0xA0B0C0D0u, -5};
    const QByteArray block = EncodeDragTabInfo(info);
    TDragTabInfo back;
    ASSERT_TRUE(DecodeDragTabInfo(block, back));
    EXPECT_EQ(back, info);
    // Every proper prefix, the empty one included, is refused, and so is a block with one byte too
    // many: only the exact block size decodes.
    for (qsizetype n = 0; n < block.size(); ++n)
        EXPECT_FALSE(DecodeDragTabInfo(block.left(n), back)) << n;
    EXPECT_FALSE(DecodeDragTabInfo(block + 'x', back));
    QByteArray badMagic = block;
    badMagic[0] = 'z';
    // A changed first byte is refused even though the length is right.
    EXPECT_FALSE(DecodeDragTabInfo(badMagic, back));
}

TEST(TabDragData, RandomBlocksNameNoTab)
{
    // Fixed seed, so a failing round repeats.
    QRandomGenerator random(4106);
    // A well-formed block naming this process and thread. No drag runs in this test, so its tab id
    // names no dragged tab.
    const QByteArray valid = EncodeDragTabInfo({1, DWORD(gettid()), getpid()});
    for (int round = 0; round < 3000; ++round) {
        QByteArray block;
        // One round in three is random bytes of random length. The other rounds damage one to four
        // bytes of the valid block, and one in three of those is also cut short.
        if (round % 3 == 0) {
            block.resize(random.bounded(0, 40));
            for (char &c : block)
                c = char(random.bounded(256));
        } else {
            // The right header with damaged fields.
            block = valid;
            for (int k = 0; k < 1 + round % 4; ++k)
                block[random.bounded(4, int(block.size()))] = char(random.bounded(256));
            if (round % 3 == 2)
                block.truncate(random.bounded(0, int(block.size()) + 1));
        }
        TDragTabInfo info;
        // The result is ignored: decoding only must not fail on any input, and FindDraggedTab must
        // find nothing.
        DecodeDragTabInfo(block, info);
        EXPECT_EQ(FindDraggedTab(block), nullptr); // no drag runs
    }
}

// ---- Moving a page ----

TEST_F(PagesDrag, MovePageKeepsTheActivePage)
{
    // Each case gives from, to, the active index before, the tags after and the active index
    // after. For example, {1,3,2}: moving index 1 to 3 gives {0,2,3,1}. The active page (tag 2)
    // now sits at index 1, so the active index follows the sheet. A from of -1, a to of 4 or from
    // equal to to leave the order as it was.
    const struct {
        Integer from, to, active;
        std::vector<Integer> tags;
        Integer activeAfter;
    } cases[] = {
        {1, 3, 2, {0, 2, 3, 1}, 1}, {1, 3, 1, {0, 2, 3, 1}, 3},  {0, 2, 0, {1, 2, 0, 3}, 2},
        {3, 0, 1, {3, 0, 1, 2}, 2}, {3, 1, 0, {0, 3, 1, 2}, 0},  {2, 0, 3, {2, 0, 1, 3}, 3},
        {2, 2, 1, {0, 1, 2, 3}, 1}, {-1, 2, 1, {0, 1, 2, 3}, 1}, {0, 4, 1, {0, 1, 2, 3}, 1},
    };
    Integer changes = 0;
    // Counts AfterChangeTab calls: a move keeps the same active sheet, so it must not count as a
    // change.
    FPages->AfterChangeTab = [&](QObject *) { ++changes; };
    for (const auto &c : cases) {
        ResetOrder();
        FPages->SetActivePageIndex(c.active);
        changes = 0;
        TSheet *activeSheet = FPages->GetActiveSheet();
        FPages->MovePage(c.from, c.to);
        EXPECT_EQ(Tags(), c.tags) << c.from << "->" << c.to;
        EXPECT_EQ(FPages->ActivePageIndex(), c.activeAfter) << c.from << "->" << c.to;
        EXPECT_EQ(FPages->GetActiveSheet(), activeSheet);
        EXPECT_TRUE(activeSheet->isVisibleTo(FPages));
        EXPECT_EQ(changes, 0);
        // The tabs are laid out again after each move: tab i sits at i*40 whatever moved.
        for (Integer i = 0; i < 4; ++i)
            EXPECT_EQ(Tab(i)->x(), i * TabW) << "tab " << i << " after " << c.from << "->" << c.to;
    }
}

// Changing the drag type changes the drop target's format; dttNone leaves the strip without one.
TEST_F(PagesDrag, TheDropTargetFollowsTheDragType)
{
    ASSERT_TRUE(FPages->TabsBackPanel()->FDropTarget);
    // The fixture's dttOuter gives a target whose first format is the outer tab format.
    EXPECT_EQ(FPages->TabsBackPanel()->FDropTarget->FFormats[0].Format, TabDragFormat);
    FPages->SetDragTabsType(dttInner);
    ASSERT_TRUE(FPages->TabsBackPanel()->FDropTarget);
    EXPECT_EQ(FPages->TabsBackPanel()->FDropTarget->FFormats[0].Format, TabDragInnerFormat);
    // Data under the inner format is accepted once the type is dttInner. DragEnter sets the flag
    // IsTabFormatDragged reports.
    QMimeData inner;
    inner.setData(TabMime(TabDragInnerFormat), "x");
    Integer effect = DROPEFFECT_MOVE;
    EXPECT_EQ(FPages->TabsBackPanel()->FDropTarget->DragEnter(&inner, MK_LBUTTON, {}, effect), S_OK);
    EXPECT_TRUE(FPages->IsTabFormatDragged());
    // Dropping to dttNone removes the target, stops the strip accepting drops, and does not leave
    // the flag behind.
    FPages->SetDragTabsType(dttNone);
    EXPECT_EQ(FPages->TabsBackPanel()->FDropTarget, nullptr);
    EXPECT_FALSE(FPages->TabsBackPanel()->acceptDrops());
    EXPECT_FALSE(FPages->IsTabFormatDragged());
}

// ---- Starting a drag ----

TEST_F(PagesDrag, TheDragStartsOnlyBeyondTenPixelsWithAButtonDown)
{
    LoopRun run;
    FPages->TabDragLoop = RecordLoop(run);
    QWindow *window = FForm.windowHandle();
    ASSERT_TRUE(window);
    const QPoint press = Tab(1)->mapTo(&FForm, QPoint(7, 5));
    // A move of 10 on either axis, or on both, starts nothing; 11 on either axis starts a drag in
    // any direction. (-10,-10) is about 14 pixels away yet starts nothing, so each axis is
    // measured against the threshold on its own.
    const struct {
        Integer dx, dy;
        bool starts;
    } cases[] = {{10, 0, false}, {0, 10, false}, {-10, -10, false}, {11, 0, true}, {0, -11, true}, {-11, 3, true}};
    for (const auto &c : cases) {
        run.calls = 0;
        QTest::mousePress(window, Qt::LeftButton, {}, press);
        ASSERT_TRUE(FPages->State().FIsWaitDrag);
        // The move reads the global button state, so the press must have registered with the
        // platform.
        ASSERT_TRUE(QGuiApplication::mouseButtons() & Qt::LeftButton);
        Tab(1)->MouseMove(0, 7 + c.dx, 5 + c.dy);
        EXPECT_EQ(run.calls, c.starts ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(FPages->State().FIsWaitDrag, !c.starts);
        QTest::mouseRelease(window, Qt::LeftButton, {}, press);
    }
    // run holds the last drag started. The source is the pressed tab, only the move effect is
    // offered, and the info names this process and main thread.
    EXPECT_EQ(run.source, Tab(1));
    EXPECT_EQ(run.okEffects, DROPEFFECT_MOVE);
    EXPECT_EQ(run.info.ProcessId, getpid());
    EXPECT_EQ(run.info.MainThreadId, DWORD(gettid()));

    // Without a button down the wait ends and nothing starts.
    run.calls = 0;
    // MouseDown is called directly, without a platform press, so no global button is down. The
    // move of 23 pixels then ends the wait without a drag.
    Tab(1)->MouseDown(mbRight, 0, 7, 5);
    Tab(1)->MouseMove(0, 30, 5);
    EXPECT_FALSE(FPages->State().FIsWaitDrag);
    EXPECT_EQ(run.calls, 0);
}

TEST_F(PagesDrag, OnStartDragTabCanRefuse)
{
    LoopRun run;
    std::vector<TTab *> asked;
    // Asked once with the tab being dragged; refusing stops before the loop, so no image or marker
    // appears.
    FPages->OnStartDragTab = [&](TTab *iTab, bool &Allow) {
        asked.push_back(iTab);
        Allow = false;
    };
    DragTab(2, DropLoop(run, FPages, 5));
    EXPECT_EQ(asked, std::vector<TTab *>{Tab(2)});
    EXPECT_EQ(run.calls, 0);
    EXPECT_EQ(CurDragWindow(), nullptr);
    EXPECT_EQ(DragForm().CurInserter, nullptr);
}

TEST_F(PagesDrag, TheDragShowsTheTabsImageAndTheMarkerUntilItEnds)
{
    LoopRun run;
    bool checked = false;
    // x 105 is in the right half of tab 2 (80 to 120), so the place is after tab 2. WhileOver runs
    // between DragOver and Drop, while the feedback is up.
    DragTab(1, DropLoop(run, FPages, 105, [&] {
                checked = true;
                TfmDrag *image = CurDragWindow();
                ASSERT_TRUE(image);
                // Hot spot at x 7, where the press hit the tab, and at the image's top edge.
                EXPECT_EQ(image->FHotX, 7); // the press point's x, at the image's top
                EXPECT_EQ(image->FHotY, 0);
                EXPECT_EQ(image->size(), Tab(1)->size());
                EXPECT_EQ(image->y(), FPages->mapToGlobal(QPoint(0, 0)).y());
                ASSERT_TRUE(DragForm().CurInserter);
                EXPECT_EQ(DragForm().CurInserter->parentWidget(), FPages->TabsBackPanel());
                EXPECT_FALSE(DragForm().CurInserter->isHidden());
                EXPECT_EQ(DragForm().CurInserter->x() + InserterWidth / 2, 3 * TabW); // after tab 2
                EXPECT_EQ(DragForm().CurInserter->height(), FPages->TabsBackPanel()->height());
            }));
    EXPECT_TRUE(checked);
    ExpectFeedbackEnded(FPages);
    // A drop of the control's own tab fires AfterTabDrop once.
    EXPECT_EQ(FAfterDrops, 1);
}

// ---- Where a tab goes ----

TEST_F(PagesDrag, TheInsertPlaceFollowsThePointOnEverySide)
{
    // A point belongs after a tab once it passes that tab's middle. Tab 0's middle is 20, so 20
    // gives -1 (before the first) and 21 gives after tab 0. 61 passes tab 1's middle (60), giving
    // after tab 1 with the mark at 80. Anything past tab 3's middle, 300 included, gives after tab
    // 3 with the mark at 160.
    const struct {
        Integer along; // x on the strip for top and bottom tabs, y for left and right ones
        Integer insertAfter, mark;
    } places[] = {
        {-3, -1, 0},   {0, -1, 0},        {20, -1, 0},        {21, 0, TabW},      {39, 0, TabW},
        {40, 0, TabW}, {61, 1, 2 * TabW}, {159, 3, 4 * TabW}, {300, 3, 4 * TabW},
    };
    for (const TTabPosition pos : {pptpTop, pptpBottom, pptpLeft, pptpRight}) {
        FPages->SetTabPosition(pos);
        const bool h = pos == pptpTop || pos == pptpBottom;
        if (!h) { // stacked tabs as tall as the horizontal ones are wide
            // Stacked tabs TabW tall, so y positions in the table mean the same as x positions on
            // a horizontal strip.
            FPages->SetTabHeight(TabW);
            FPages->AlignAllInnerPanels(true);
        }
        for (const auto &p : places) {
            Integer mark = -99;
            const TPoint pt = h ? StripScreen(FPages, p.along, 3) : StripScreen(FPages, 3, p.along);
            // Cleared before each point, so a place found earlier cannot carry over into this
            // result.
            FPages->ForgetTabInsertPlace();
            // No drag runs here, so no place next to a dragged tab is excluded and every point
            // yields a place.
            EXPECT_TRUE(FPages->CalcTabInsertPlace(mark, pt.X, pt.Y)) << pos << " " << p.along;
            EXPECT_EQ(FPages->State().FInsertAfterInd, p.insertAfter) << pos << " " << p.along;
            EXPECT_EQ(mark, p.mark) << pos << " " << p.along;
        }
    }
}

TEST_F(PagesDrag, NoPlaceNextToTheDraggedTabNorWhereTheHostSaysNo)
{
    std::vector<Integer> asked;
    bool hostAllows = true;
    FPages->OnCanInsertTab = [&](TZorPages *Sender, Integer After, bool &Allow) {
        EXPECT_EQ(Sender, FPages);
        asked.push_back(After);
        Allow = hostAllows;
    };
    // Tab 2 spans 80 to 120 with its middle at 100. 65 and 85 give after tab 1, and 115 and 125
    // give after tab 2. Both places would leave tab 2 where it is, so they are refused without
    // asking the host. 55 (after 0), 145 (after 3) and 5 (before the first) are allowed.
    const struct {
        Integer x;
        bool allowed;
    } cases[] = {{55, true}, {65, false}, {85, false}, {115, false}, {125, false}, {145, true}, {5, true}};
    bool checked = false;
    // The places are asked for while the drag of tab 2 runs.
    DragTab(2, [&](std::unique_ptr<QMimeData>, QObject *, const TFileDropSource &, Integer, Integer &Effect) {
        checked = true;
        EXPECT_EQ(FPages->State().FDraggingTab, Tab(2));
        for (const auto &c : cases) {
            Integer mark = 0;
            const TPoint pt = StripScreen(FPages, c.x);
            EXPECT_EQ(FPages->CalcTabInsertPlace(mark, pt.X, pt.Y), c.allowed) << c.x;
        }
        EXPECT_EQ(asked, (std::vector<Integer>{0, 3, -1})); // only places that may take the tab

        // With the host refusing, even a place the control allows is refused.
        hostAllows = false;
        Integer mark = 0;
        const TPoint pt = StripScreen(FPages, 5);
        EXPECT_FALSE(FPages->CalcTabInsertPlace(mark, pt.X, pt.Y));
        // Ends the drag without a drop, so nothing moves.
        Effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
    });
    EXPECT_TRUE(checked);

    // While the press only waits, the own tab's neighbours count as places too.
    hostAllows = true;
    // While the press only waits, no tab is marked as dragging, so after tab 1 (x 65) is a place
    // again.
    Tab(2)->MouseDown(mbRight, 0, 7, 5);
    ASSERT_TRUE(FPages->State().FIsWaitDrag);
    Integer mark = 0;
    const TPoint next = StripScreen(FPages, 65);
    EXPECT_TRUE(FPages->CalcTabInsertPlace(mark, next.X, next.Y));
    // Releases the wait so the fixture ends in no drag state.
    Tab(2)->MouseUp(mbRight, 0, 7, 5);
}

TEST_F(PagesDrag, AStripWithoutShowingTabsHasNoPlace)
{
    // With every tab hidden, no x on the strip yields a place.
    for (Integer i = 0; i < 4; ++i)
        Tab(i)->SetTabVisible(false);
    Integer mark = 0;
    const TPoint pt = StripScreen(FPages, 50);
    EXPECT_FALSE(FPages->CalcTabInsertPlace(mark, pt.X, pt.Y));
}

// ---- Dropping a tab ----

TEST_F(PagesDrag, DroppingAnOwnTabMovesItUnlessItStaysWhereItWas)
{
    // Dragged index, drop x, active index before, tags after, active index after. {2,5,1}: tab 2
    // goes before the first, giving {2,0,1,3}, and the active tag 1 moves to index 2. {3,45,3}: 45
    // is after tab 0, giving {0,3,1,2}. Places next to the dragged tab, or after the last when it
    // is already last, change nothing.
    const struct {
        Integer dragged, x, active;
        std::vector<Integer> tags;
        Integer activeAfter;
    } cases[] = {
        {1, 150, 2, {0, 2, 3, 1}, 1},                               // after the last
        {0, 105, 0, {1, 2, 0, 3}, 2},                               // the active tab to index 2
        {2, 5, 1, {2, 0, 1, 3}, 2},                                 // before the first
        {3, 45, 3, {0, 3, 1, 2}, 1},  {2, 75, 2, {0, 1, 2, 3}, 2},  // just before itself
        {2, 85, 2, {0, 1, 2, 3}, 2},  {2, 110, 2, {0, 1, 2, 3}, 2}, // just after itself
        {3, 300, 0, {0, 1, 2, 3}, 0},
    };
    for (const auto &c : cases) {
        ResetOrder();
        FPages->SetActivePageIndex(c.active);
        FAfterDrops = 0;
        LoopRun run;
        DragTab(c.dragged, DropLoop(run, FPages, c.x));
        EXPECT_EQ(Tags(), c.tags) << c.dragged << " at " << c.x;
        EXPECT_EQ(FPages->ActivePageIndex(), c.activeAfter) << c.dragged << " at " << c.x;
        // AfterTabDrop fires once even when the tab stays where it was.
        EXPECT_EQ(FAfterDrops, 1);
        ExpectFeedbackEnded(FPages);
    }
}

// The host may free the control from each handler a tab drag reaches: the drop target's making (also for the strip
// that making the back panels adds), the question where a tab may go, a tab dropped from another control, and the
// end of a drop.
TEST_F(PagesDrag, AHandlerOfATabDragMayFreeTheControl)
{
    // The fixture's control. FPages is switched to the control under test for drags within it and
    // set back afterwards.
    TZorPages *const source = FPages;
    TZorPages *target = nullptr;
    // Drags the fixture control's tab 0 to x 45 on p, after p's tab 0.
    const auto dragInto = [&](TZorPages *p) {
        LoopRun run;
        FPages = source;
        DragTab(0, DropLoop(run, p, 45));
    };
    // Drags p's own tab 0 past its last tab (x 150), so the tab really moves and every handler of
    // the drop is reached.
    const auto dragWithin = [this](TZorPages *p) {
        LoopRun run;
        FPages = p;
        DragTab(0, DropLoop(run, p, 150));
    };
    // Each case names the handler, installs a handler on the control that deletes it, and runs an
    // action meant to reach that handler.
    const TFreeCase<TZorPages> cases[] = {
        {"the drop target's making",
         [](TZorPages &p) { p.OnCreateDropTarget = [&p](TFileDropTarget *) { delete &p; }; },
         [](TZorPages *p) { p->SetDragTabsType(dttInner); }},
        {"the drop target's making with a new strip",
         [](TZorPages &p) { p.OnCreateDropTarget = [&p](TFileDropTarget *) { delete &p; }; },
         [](TZorPages *p) {
             // A new back panel makes a new drop target, so OnCreateDropTarget runs again on the
             // new strip.
             delete p->TabsBackPanel();
             p->CreateBackPanels();
         }},
        {"where a tab may go",
         [](TZorPages &p) { p.OnCanInsertTab = [&p](TZorPages *, Integer, bool &) { delete &p; }; }, dragWithin},
        {"the end of its own tab's drop", [](TZorPages &p) { p.AfterTabDrop = FreeSender; }, dragWithin},
        {"a tab from another control",
         [](TZorPages &p) { p.OnDropTabFromOther = [&p](TZorPages *, Integer, TTab *) { delete &p; }; }, dragInto},
        {"the end of another control's tab's drop", [](TZorPages &p) { p.AfterTabDrop = FreeSender; }, dragInto},
    };
    ExpectEachHandlerMayFree<TZorPages>(
        cases,
        [&] {
            target = AddOtherPages(dttOuter, {8, 8, 8, 8});
            return target;
        },
        [&] {
            // FPages is set back to the fixture's control, and posted deferred deletes are
            // delivered so nothing a freed control scheduled outlives the case.
            FPages = source;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
}

TEST_F(PagesDrag, ARefusedPlaceOnlyEndsTheDrag)
{
    // The host refuses every place.
    FPages->OnCanInsertTab = [](TZorPages *, Integer, bool &Allow) { Allow = false; };
    LoopRun run;
    bool markerHidden = false;
    DragTab(0, DropLoop(run, FPages, 150,
                        [&] { markerHidden = DragForm().CurInserter && DragForm().CurInserter->isHidden(); }));
    EXPECT_TRUE(markerHidden);
    EXPECT_EQ(Tags(), (std::vector<Integer>{0, 1, 2, 3}));
    // The drop moves nothing, yet AfterTabDrop fires once and the feedback ends.
    EXPECT_EQ(FAfterDrops, 1);
    ExpectFeedbackEnded(FPages);
}

TEST_F(PagesDrag, ATabGoesToAnotherControlOnlyUnderTheSameFormat)
{
    const struct {
        TDragTabsType source, target;
        bool reaches;
    } cases[] = {{dttOuter, dttOuter, true},
                 {dttInner, dttInner, true},
                 {dttInner, dttOuter, false},
                 {dttOuter, dttInner, false}};
    for (const auto &c : cases) {
        // Passing through dttNone drops the existing target, so setting the source type builds its
        // target anew for each case.
        FPages->SetDragTabsType(dttNone);
        FPages->SetDragTabsType(c.source);
        TZorPages *other = AddOtherPages(c.target, {8, 8});
        std::vector<std::pair<Integer, TTab *>> dropped;
        other->OnDropTabFromOther = [&](TZorPages *To, Integer After, TTab *DroppedTab) {
            EXPECT_EQ(To, other);
            dropped.emplace_back(After, DroppedTab);
        };
        Integer otherAfterDrops = 0;
        other->AfterTabDrop = [&](QObject *) { ++otherAfterDrops; };
        LoopRun run;
        // x 45 on the other control is after its tab 0, so when the formats match the host hears
        // After 0 with the dragged tab.
        DragTab(1, DropLoop(run, other, 45));
        if (c.reaches)
            EXPECT_EQ(dropped, (std::vector<std::pair<Integer, TTab *>>{{0, Tab(1)}})) << c.source << c.target;
        else
            EXPECT_TRUE(dropped.empty()) << c.source << c.target;
        EXPECT_EQ(otherAfterDrops, c.reaches ? 1 : 0);
        // The host moves nothing here, so both keep their tabs.
        EXPECT_EQ(Tags(), (std::vector<Integer>{0, 1, 2, 3}));
        EXPECT_EQ(other->TabCount(), 2);
        ExpectFeedbackEnded(FPages);
        // Freed before the next case, which adds a new control in the same place.
        delete other;
    }
}

TEST_F(PagesDrag, TabDataFromElsewhereIsRefused)
{
    TZorPages *other = AddOtherPages(dttOuter, {8, 8});
    bool reached = false;
    other->OnDropTabFromOther = [&](TZorPages *, Integer, TTab *) { reached = true; };

    // The data of a drag that has ended.
    LoopRun finished;
    // RecordLoop cancels, so this info names a drag that has already ended.
    DragTab(1, RecordLoop(finished));
    ASSERT_NE(finished.info.TabId, 0u);
    const TDragTabInfo stale = finished.info;

    // Info naming this process and thread with the ended drag's tab id; the cases change one part
    // of it at a time.
    const TDragTabInfo own{stale.TabId, DWORD(gettid()), getpid()};
    const struct {
        const char *what;
        QByteArray block;
    } cases[] = {
        {"ended drag", EncodeDragTabInfo(stale)},
        {"never given", EncodeDragTabInfo({stale.TabId + 1000, own.MainThreadId, own.ProcessId})},
        {"other process", EncodeDragTabInfo({stale.TabId, own.MainThreadId, own.ProcessId + 1})},
        {"other thread", EncodeDragTabInfo({stale.TabId, own.MainThreadId + 1, own.ProcessId})},
        {"truncated", EncodeDragTabInfo(own).left(10)},
        {"a pointer's worth", QByteArray::number(quintptr(Tab(1)))},
        {"empty", QByteArray()},
    };
    TFileDropTarget *target = other->TabsBackPanel()->FDropTarget;
    for (const auto &c : cases) {
        QMimeData data;
        data.setData(TabMime(TabDragFormat), c.block);
        const TPoint pt = StripScreen(other, 45);
        Integer effect = DROPEFFECT_MOVE;
        // Each block is refused at DragEnter: the effect comes back as none.
        target->DragEnter(&data, MK_LBUTTON, pt, effect);
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
        Integer mark = 0;
        ASSERT_TRUE(other->CalcTabInsertPlace(mark, pt.X, pt.Y)); // as if the refused data had found a place
        effect = DROPEFFECT_MOVE;
        // Even with a place found, dropping refused data does not reach OnDropTabFromOther.
        target->Drop(&data, 0, pt, effect);
        EXPECT_FALSE(reached) << c.what;
    }
    EXPECT_EQ(Tags(), (std::vector<Integer>{0, 1, 2, 3}));
}

TEST_F(PagesDrag, ADropFindsNoPlaceLeftFromAnEarlierDrag)
{
    TZorPages *other = AddOtherPages(dttOuter, {8, 8, 8});
    std::vector<Integer> places;
    other->OnDropTabFromOther = [&](TZorPages *, Integer After, TTab *) { places.push_back(After); };
    // A place found over tabs that have gone since.
    Integer mark = 0;
    const TPoint earlier = StripScreen(other, 61);
    // x 61 passes the middle of tab 1, so the place is after tab 1 while three tabs show.
    ASSERT_TRUE(other->CalcTabInsertPlace(mark, earlier.X, earlier.Y));
    ASSERT_EQ(other->State().FInsertAfterInd, 1);
    // Freeing every tab leaves the remembered place pointing at tabs that no longer exist.
    while (other->TabCount() > 0)
        delete other->GetTabByInd(0);
    LoopRun run;
    DragTab(0, DropLoop(run, other, 45));
    EXPECT_TRUE(places.empty()); // an empty strip has no place to take the tab
}

// ---- Other data over the strip ----

class PagesOuterDrop : public PagesDrag {
protected:
    void SetUp() override
    {
        PagesDrag::SetUp();
        // Adds the files format to each drop target this control makes.
        FPages->OnCreateDropTarget = [](TFileDropTarget *Target) { Target->FFormats << TFormatInfo{CF_HDROP, true}; };
        // The handler above was set after the fixture made its target, so the target is made again
        // to run it.
        FPages->SetDragTabsType(dttNone);
        FPages->SetDragTabsType(dttOuter);
        FFiles.setUrls({QUrl::fromLocalFile("/tmp/a b.txt")});
        // Hover timers read this clock, so time moves only when a test adds to Now.
        FPages->DragTimerClock = FClock;
        FPages->IsActivateTabOnDragOver = true;
    }
    // Shots that were cancelled end on the user-interface thread, each letting go of the clock then; on a loaded
    // machine that may take a while.
    void TearDown() override
    {
        // The control lets go of the clock. Teardown then waits until only the fixture's shared
        // pointer remains (a use count of 1), so no cancelled shot still holds it.
        FPages->DragTimerClock.reset();
        EXPECT_TRUE(ProcessEventsUntil([this] { return FClock.use_count() == 1; })) << "a shot is still waiting";
        PagesDrag::TearDown();
    }
    TFileDropTarget *Target() const { return FPages->TabsBackPanel()->FDropTarget; }
    void Enter(Integer X)
    {
        // Copy is the effect offered for files in these tests.
        Integer effect = DROPEFFECT_COPY;
        ASSERT_EQ(Target()->DragEnter(&FFiles, MK_LBUTTON, StripScreen(FPages, X), effect), S_OK);
    }
    void Over(Integer X)
    {
        Integer effect = DROPEFFECT_COPY;
        Target()->DragOver(MK_LBUTTON, StripScreen(FPages, X), effect);
    }
    std::vector<Integer> LitTabs() const
    {
        std::vector<Integer> lit;
        for (Integer i = 0; i < FPages->TabCount(); ++i)
            if (Tab(i)->State().MouseInControl) {
                EXPECT_EQ(Tab(i)->State().FTimerBlendPercent, 100);
                lit.push_back(i);
            }
        return lit;
    }

    // Waits until the shots started so far count from now, then moves the time on.
    void Advance(DWORD Ms, int Shots)
    {
        // Started counts shots over the clock's life, so callers pass a running total of shots
        // begun in the test.
        ASSERT_TRUE(ProcessEventsUntil([&] { return FClock->Started >= Shots; }));
        FClock->Now += Ms;
    }
    // A shot that is due fires within a few of its 1 ms sleeps.
    static void LetDueShotsFire()
    {
        // The predicate is never true, so events are processed for the whole 60 given to
        // ProcessEventsUntil.
        ProcessEventsUntil([] { return false; }, 60);
    }

    QMimeData FFiles;
    std::shared_ptr<ManualClock> FClock = std::make_shared<ManualClock>();
};

TEST_F(PagesOuterDrop, FilesDroppedOnATabReachTheHostWithoutTheMoveEffect)
{
    // x 45 is on tab 1, 125 on tab 3, and 300 is past the last tab, which the host sees as index
    // -1.
    const struct {
        Integer x;
        Integer tab;
    } cases[] = {{45, 1}, {125, 3}, {300, -1}};
    for (const auto &c : cases) {
        std::vector<Integer> tabs;
        QStringList names;
        Integer effectSeen = -1;
        TPoint pointSeen;
        // The host gets the files format, the parsed names, the raw medium, the drop point in
        // strip coordinates, and the left button.
        FPages->OnDropOuterDataOnTab = [&](Integer iTabInd, Word iFormatNum, std::unique_ptr<TDragDropInfo> &Info,
                                           const QByteArray &Medium, TPoint DropPoint, bool IsLeft, Integer &dwEffect) {
            tabs.push_back(iTabInd);
            EXPECT_EQ(iFormatNum, CF_HDROP);
            ASSERT_TRUE(Info);
            names = *Info;
            EXPECT_FALSE(Medium.isEmpty());
            EXPECT_TRUE(IsLeft);
            pointSeen = DropPoint;
            effectSeen = dwEffect;
        };
        FAfterDrops = 0;
        Enter(c.x);
        Over(c.x);
        Integer effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // Copy and move are both offered; the host sees only copy.
        Target()->Drop(&FFiles, 0, StripScreen(FPages, c.x), effect);
        EXPECT_EQ(tabs, std::vector<Integer>{c.tab}) << c.x;
        EXPECT_EQ(names, QStringList{"/tmp/a b.txt"});
        // The point reaches the host in strip coordinates: x as given and y MidY, not screen
        // values.
        EXPECT_EQ(pointSeen.X, c.x);
        EXPECT_EQ(pointSeen.Y, MidY);
        EXPECT_EQ(effectSeen, DROPEFFECT_COPY);
        // The drop darkens every tab again and fires AfterTabDrop once; the tab order never
        // changes.
        EXPECT_TRUE(LitTabs().empty());
        EXPECT_EQ(FAfterDrops, 1);
    }
    EXPECT_EQ(Tags(), (std::vector<Integer>{0, 1, 2, 3}));
}

TEST_F(PagesOuterDrop, AHandlerOfTheDropMayFreeTheControl)
{
    // Files held over tab 1 of p, then dropped there.
    const auto drop = [this](TZorPages *p) {
        TFileDropTarget *target = p->TabsBackPanel()->FDropTarget;
        Integer effect = DROPEFFECT_COPY;
        ASSERT_EQ(target->DragEnter(&FFiles, MK_LBUTTON, StripScreen(p, 45), effect), S_OK);
        target->DragOver(MK_LBUTTON, StripScreen(p, 45), effect);
        target->Drop(&FFiles, 0, StripScreen(p, 45), effect);
    };
    const TFreeCase<TZorPages> cases[] = {
        {"the dropped data",
         [](TZorPages &p) {
             p.OnDropOuterDataOnTab = [&p](Integer, Word, std::unique_ptr<TDragDropInfo> &, const QByteArray &, TPoint,
                                           bool, Integer &) { delete &p; };
         },
         drop},
        {"after the drop", [](TZorPages &p) { p.AfterTabDrop = FreeSender; }, drop},
        {"after the change a hover makes",
         [](TZorPages &p) {
             // Hovering activates tab 1 after the pause. The change fires AfterChangeTab, which
             // frees the control from the timer's path, not from a drop.
             p.IsActivateTabOnDragOver = true;
             p.AfterChangeTab = FreeSender;
         },
         [this](TZorPages *p) {
             const QPointer<TZorPages> alive(p);
             // The running total of shots before this hover, so Advance waits for the one the
             // hover starts.
             const int shots = FClock->Started;
             Integer effect = DROPEFFECT_COPY;
             TFileDropTarget *target = p->TabsBackPanel()->FDropTarget;
             ASSERT_EQ(target->DragEnter(&FFiles, MK_LBUTTON, StripScreen(p, 45), effect), S_OK);
             target->DragOver(MK_LBUTTON, StripScreen(p, 45), effect);
             Advance(750, shots + 1);
             // The activation arrives through the event loop, so events run until the guarded
             // pointer turns null.
             ASSERT_TRUE(ProcessEventsUntil([&] { return !alive; }));
         }},
    };
    ExpectEachHandlerMayFree<TZorPages>(
        cases,
        [this] {
            // A control made like the fixture's but with two tabs, using the shared manual clock
            // for its hover timer.
            TZorPages *p = NewPages(QRect(0, 210, 400, 150));
            p->DragTimerClock = FClock;
            p->OnCreateDropTarget = [](TFileDropTarget *Target) { Target->FFormats << TFormatInfo{CF_HDROP, true}; };
            p->SetDragTabsType(dttOuter);
            for (Integer i = 0; i < 2; ++i)
                p->InsertTabAndSheet(i, false, i)->FTabPanel->SetCaption(QString(8, u'x'));
            p->SetTabSizesAndCoords(0);
            p->show();
            return p;
        },
        [] {});
}

TEST_F(PagesOuterDrop, ATabUnderFilesLightsUpAndBecomesActiveAfterAPause)
{
    // Tab 0 is active; files held over tab 1 (x 45) light it at once.
    FPages->SetActivePageIndex(0);
    std::vector<bool> byDragOver;
    // Records whether each change was flagged as made by a drag hover.
    FPages->AfterChangeTab = [&](QObject *) { byDragOver.push_back(FPages->State().IsActivated_ByDragOver); };
    Enter(45);
    Over(45);
    EXPECT_EQ(LitTabs(), std::vector<Integer>{1});
    // 749 ms after the hover began the pause has not ended: tab 0 stays active.
    Advance(749, 1);
    LetDueShotsFire();
    EXPECT_EQ(FPages->ActivePageIndex(), 0);

    // Moving on to another tab starts the pause again for that one.
    Over(125);
    EXPECT_EQ(LitTabs(), std::vector<Integer>{3});
    Advance(749, 2);
    LetDueShotsFire();
    EXPECT_EQ(FPages->ActivePageIndex(), 0);
    // One more millisecond makes 750 for tab 3's shot, which activates it once, with the hover
    // flag set during the change.
    Advance(1, 2);
    EXPECT_TRUE(ProcessEventsUntil([&] { return FPages->ActivePageIndex() == 3; }));
    EXPECT_EQ(byDragOver, std::vector<bool>{true});
    // The flag is cleared after the change, and the timer thread is gone once its shot has fired.
    EXPECT_FALSE(FPages->State().IsActivated_ByDragOver);
    EXPECT_EQ(FPages->State().FTimerThread, nullptr);

    // Staying over the strip between tabs darkens every tab.
    Over(300);
    EXPECT_TRUE(LitTabs().empty());
}

TEST_F(PagesOuterDrop, NoActivationAfterTheHoverEnds)
{
    // Each way of ending the hover must stop the pending activation of tab 1.
    const struct {
        const char *how;
        std::function<void()> end;
    } cases[] = {
        {"leave", [this] { Target()->DragLeave(); }},
        {"drop",
         [this] {
             Integer effect = DROPEFFECT_COPY;
             Target()->Drop(&FFiles, 0, StripScreen(FPages, 45), effect);
         }},
        {"tab freed", [this] { delete Tab(1); }},
        {"inactive tab", [this] { Tab(1)->SetCanActive(false); }},
    };
    int shots = 0;
    for (const auto &c : cases) {
        FPages->SetActivePageIndex(0);
        TSheet *sheet = FPages->GetActiveSheet();
        Enter(45);
        Over(45);
        // Each Over on a tab starts one shot, so shots keeps the running total for Advance.
        ++shots;
        c.end();
        // Making the tab inactive may leave the timer running and the tab lit; it only has to
        // block the activation when the shot fires.
        if (std::string(c.how) != "inactive tab") {
            EXPECT_EQ(FPages->State().FTimerThread, nullptr) << c.how;
            EXPECT_TRUE(LitTabs().empty()) << c.how;
        }
        Advance(750, shots);
        LetDueShotsFire();
        // After 750 ms and firing, the active sheet is still the one from before the hover.
        EXPECT_EQ(FPages->GetActiveSheet(), sheet) << c.how;
        // Ends any hover still running, so the next case starts from a fresh enter.
        Target()->DragLeave();
    }
}

TEST_F(PagesOuterDrop, AControlFreedWhileAnActionWaitsIsLeftAlone)
{
    TZorPages *other = AddOtherPages(dttOuter, {8, 8});
    other->DragTimerClock = FClock;
    other->IsActivateTabOnDragOver = true;
    other->OnCreateDropTarget = [](TFileDropTarget *Target) { Target->FFormats << TFormatInfo{CF_HDROP, true}; };
    // The target is made again so the handler that adds the files format runs.
    other->SetDragTabsType(dttNone);
    other->SetDragTabsType(dttOuter);
    Integer effect = DROPEFFECT_COPY;
    TFileDropTarget *target = other->TabsBackPanel()->FDropTarget;
    ASSERT_EQ(target->DragEnter(&FFiles, MK_LBUTTON, StripScreen(other, 45), effect), S_OK);
    target->DragOver(MK_LBUTTON, StripScreen(other, 45), effect);
    // A hover shot is waiting when the control is freed.
    ASSERT_NE(other->State().FTimerThread, nullptr);
    delete other;
    // The shot's thread ended with the control: its end waits only for the event loop, and nothing of it
    // is left for the program's exit.
    QCoreApplication::sendPostedEvents();
    // Two owners remain, the fixture and FPages; the freed control's reference and its shot's
    // reference are gone.
    EXPECT_EQ(FClock.use_count(), 2) << "the shot still holds the clock";
    Advance(750, 1);
    LetDueShotsFire(); // under the address sanitizer a shot reaching the freed control would fail here
}

// Data held over a scroll button scrolls the strip a tab at a time: after 500 ms, again after 500 and then every
// 200 ms, while the mouse stays over the button.
TEST_F(PagesOuterDrop, HoveringOverAScrollButtonScrollsTheStrip)
{
    // Eight tabs in all, while only two fit.
    AddTabs({8, 8, 8, 8});
    FPages->SetTabWidthStyle(twsByVal);
    // Width for two tabs plus the up/down panel, so a down button is shown.
    FPages->resize(2 * TabW + UpDownPanelWidth, 200); // room for two tabs of eight
    ASSERT_TRUE(FPages->DownButton());
    TDownBut *down = FPages->DownButton();
    const QPoint onDown = down->mapToGlobal(down->rect().center());
    const TPoint pt = TPoint::fromQPoint(onDown);
    // IsMouseOverControl reads the cursor, so the cursor is put on the button. A platform that
    // keeps no pointer position fails the assertion.
    QCursor::setPos(onDown);
    ASSERT_TRUE(IsMouseOverControl(down, false)) << "the platform keeps no pointer";
    Integer effect = DROPEFFECT_COPY;
    ASSERT_EQ(Target()->DragEnter(&FFiles, MK_LBUTTON, pt, effect), S_OK);
    Target()->DragOver(MK_LBUTTON, pt, effect);
    const struct {
        DWORD after;
        Integer first;
    } steps[] = {{500, 1}, {500, 2}, {200, 3}, {200, 4}};
    int shots = 0;
    for (const auto &s : steps) {
        ++shots;
        // One millisecond short of each step, nothing has scrolled yet; the extra millisecond
        // below makes the shot due.
        Advance(s.after - 1, shots);
        LetDueShotsFire();
        EXPECT_EQ(FPages->GetFirstShownTabInd(), s.first - 1) << "before " << s.after;
        FClock->Now += 1;
        EXPECT_TRUE(ProcessEventsUntil([&] { return FPages->GetFirstShownTabInd() == s.first; })) << s.first;
        // Moving over the same button keeps the running rhythm.
        Target()->DragOver(MK_LBUTTON, pt, effect);
    }
    // Leaving stops the repeats.
    Target()->DragLeave();
    // Waits for the next shot to start before moving the time well past it; after the leave it
    // must not scroll, so the strip stays at 4.
    Advance(1000, shots + 1);
    LetDueShotsFire();
    EXPECT_EQ(FPages->GetFirstShownTabInd(), 4);
}

} // namespace
