// Storing a size that a tool's resize frame gave, or the reset by a double click on it: the host's dialog lock,
// question and bar file, the tools changed and stored, and the message the ribbon gets.
#include "ToolsTestSupport.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The ribbon's window: records the messages posted to it.
class TMessageLog : public QWidget {
public:
    // Each message posted to the window, in the order it arrives, as its message id, wParam and
    // lParam.
    QList<std::tuple<UINT, WPARAM, LPARAM>> Posted;

protected:
    bool event(QEvent *E) override
    {
        // A posted message is recorded and consumed by returning true. Any other event goes on to
        // the QWidget handler.
        if (const TMessageEvent *M = AsMessage(E)) {
            Posted.append({M->Msg(), M->WParam, M->LParam});
            return true;
        }
        return QWidget::event(E);
    }
};

// Test host that counts dialog locks and questions. LockDepth drops back to 0 only when every
// StartDialog call is matched by an EndDialog call. Locks counts every StartDialog call ever made.
class TResizeHost : public TTestHost {
public:
    Integer LockDepth = 0;
    Integer Locks = 0;
    Integer Questions = 0;
    // The value written back as the host's choice. The tests use 1 for only the resized tool and 2
    // for every selected visible tool.
    Integer Answer = 1;
    // Setting this to false makes the question report a refusal.
    bool AnswerResult = true;
    Integer ApplyRefreshes = 0;
    // Runs inside the question, so a test can change state while ApplyFrameResize is still waiting
    // for its answer.
    std::function<void()> OnQuestion;

    void StartDialog_ForDropDown_LockClose(bool) override
    {
        ++LockDepth;
        ++Locks;
    }
    void EndDialog_ForDropDown_LockClose(bool, bool) override { --LockDepth; }
    bool AskForResizeAllSelected(Integer &iAnswer, Integer) override
    {
        ++Questions;
        iAnswer = Answer;
        if (OnQuestion)
            OnQuestion();
        return AnswerResult;
    }
    void AfterChangeToolsProps() override { ++ApplyRefreshes; }
};

class ToolResize : public testing::Test {
protected:
    void SetUp() override
    {
        // Each of the three buttons starts at sub-line top 1, 2 sub-lines and width 40. The
        // no-change tests check against these values.
        Host.SubMax = 4;
        Host.Window = &Window;
        L = NewTools(&Host, 0, true);
        for (const char *Id : {"a", "b", "c"}) {
            TTool *T = L->AddTool(ttButton, Id, -1, 1, 2);
            T->D.Width = 40;
            T->D.SubLineTop = 1;
            T->D.SubLineCount = 2;
        }
    }
    void TearDown() override
    {
        ResetRibbonState();
        // Deletes any objects queued with deleteLater, so they do not carry over into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TTool *Tool(Integer I) { return L->GetItem(I); }
    // The tests that resize several tools call this once for each tool they want selected.
    void Select(Integer I) { Host.CreateResizer_MouseInControlDirectly(Tool(I), true, true); }
    // What the frame recorded during its drag.
    static void Record(Integer Top, Integer Count, Integer Width)
    {
        RibMouse().NewSubLineTop = int8_t(Top);
        RibMouse().NewSubLineCount = int8_t(Count);
        RibMouse().NewToolWidth = Width;
    }
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> Messages()
    {
        // Posted messages only reach event() when the queue is processed, so the queue is flushed
        // before the log is read.
        QCoreApplication::sendPostedEvents(&Window);
        return {Window.Posted.begin(), Window.Posted.end()};
    }
    using Msgs = std::vector<std::tuple<UINT, WPARAM, LPARAM>>;

    TResizeHost Host;
    TMessageLog Window;
    std::unique_ptr<TTools> L;
};

TEST_F(ToolResize, ANewSizeIsStoredAndTheToolsShownAgain)
{
    Select(1);
    Record(0, 3, 52);
    Tool(1)->ApplyFrameResize(rtResized);
    const TToolData &D = Tool(1)->D;
    EXPECT_EQ(D.SubLineTop, 0);
    EXPECT_EQ(D.SubLineTop_Start, 0);
    EXPECT_EQ(D.SubLineCount, 3);
    EXPECT_EQ(D.SubLineCount_Start, 3);
    EXPECT_EQ(D.Width, 52);
    EXPECT_FALSE(D.IsAutoWidth);
    EXPECT_EQ(Host.Saved, QList<TTool *>{Tool(1)});
    EXPECT_EQ(Host.Questions, 0); // one tool selected: nothing to ask
    EXPECT_EQ(Host.Locks, 1);
    EXPECT_EQ(Host.LockDepth, 0);
    // The message is posted only once, after the lock has been released.
    EXPECT_EQ(Messages(), (Msgs{{WM_RibReshowTools, 1, 1}}));

    // Only the sub-lines changed: the width stays automatic.
    Tool(0)->D.IsAutoWidth = true;
    // Clears the log so that only the second resize's message is compared.
    Window.Posted.clear();
    Record(1, 1, 40);
    Tool(0)->ApplyFrameResize(rtResized);
    EXPECT_TRUE(Tool(0)->D.IsAutoWidth);
    EXPECT_EQ(Tool(0)->D.SubLineCount, 1);
    EXPECT_EQ(Messages(), (Msgs{{WM_RibReshowTools, 1, 1}}));
}

TEST_F(ToolResize, NothingToStoreOnlyRefreshesTheSelection)
{
    struct Case {
        const char *Name;
        TResizedType Type;
        Integer Top, Count, Width;
    };
    // In every case tool 0 should keep its SetUp size of top 1, 2 sub-lines and width 40. The
    // host's SubMax is 4.
    const Case cases[] = {
        {"the same size", rtResized, 1, 2, 40},         {"not resized", rtNoResized, 0, 3, 50},
        {"cancelled", rtCancelResize, 0, 3, 50},        {"past the most sub-lines", rtResized, 2, 3, 40},
        {"a top beyond the most", rtResized, 4, 0, 40}, {"narrower than the least", rtResized, 1, 2, 12},
    };
    for (const Case &c : cases) {
        Window.Posted.clear();
        Record(c.Top, c.Count, c.Width);
        Tool(0)->ApplyFrameResize(c.Type);
        EXPECT_EQ(Tool(0)->D.SubLineTop, 1) << c.Name;
        EXPECT_EQ(Tool(0)->D.SubLineCount, 2) << c.Name;
        EXPECT_EQ(Tool(0)->D.Width, 40) << c.Name;
        // Even when nothing is stored, the ribbon is still sent a selection refresh rather than a
        // reshow.
        EXPECT_EQ(Messages(), (Msgs{{WM_RibRefreshSelection, 0, 0}})) << c.Name;
    }
    // None of these cases takes the dialog lock or saves a tool.
    EXPECT_EQ(Host.Locks, 0);
    EXPECT_TRUE(Host.Saved.isEmpty());
}

TEST_F(ToolResize, WithSeveralSelectedTheHostChoosesWhichChange)
{
    Select(0);
    Select(1);
    Select(2);
    // A temporarily hidden tool counts as selected but not as visible.
    Tool(2)->D.VisibleType = tvtTempHide;

    Host.Answer = 1; // only the tool resized
    Record(0, 3, 40);
    Tool(1)->ApplyFrameResize(rtResized);
    EXPECT_EQ(Host.Questions, 1);
    // Tool 0 is selected, but with answer 1 it keeps its 2 sub-lines.
    EXPECT_EQ(Tool(0)->D.SubLineCount, 2);
    EXPECT_EQ(Tool(1)->D.SubLineCount, 3);
    EXPECT_EQ(Host.Saved, QList<TTool *>{Tool(1)});

    Host.Answer = 2; // every selected visible tool
    Host.Saved.clear();
    Record(1, 3, 60);
    Tool(1)->ApplyFrameResize(rtResized);
    // Tools are stored in list order. Tool 2 is missing because it is hidden.
    EXPECT_EQ(Host.Saved, (QList<TTool *>{Tool(0), Tool(1)}));
    for (Integer I : {0, 1}) {
        EXPECT_EQ(Tool(I)->D.SubLineTop, 1) << I;
        EXPECT_EQ(Tool(I)->D.SubLineCount, 3) << I;
        EXPECT_EQ(Tool(I)->D.Width, 60) << I;
    }
    EXPECT_EQ(Tool(2)->D.Width, 40); // hidden for the moment

    // A tool that cannot be stored stops the rest.
    Host.Saved.clear();
    // The first save, for tool 0, now fails. Tool 1 is never stored and keeps the 3 sub-lines from
    // the step before, and the lock is still released.
    Host.SaveResult = false;
    Record(0, 1, 60);
    Tool(1)->ApplyFrameResize(rtResized);
    EXPECT_EQ(Host.Saved, QList<TTool *>{Tool(0)});
    EXPECT_EQ(Tool(1)->D.SubLineCount, 3);
    EXPECT_EQ(Host.LockDepth, 0);
}

TEST_F(ToolResize, ARefusalLeavesTheToolsUnchanged)
{
    Select(0);
    Select(1);
    struct Case {
        const char *Name;
        bool Answer, BarFile;
    };
    // A refusal can come at two points: the answer to the question, or the host's bar-file step.
    for (const Case &c : {Case{"the question", false, true}, Case{"the bar file", true, false}}) {
        Host.AnswerResult = c.Answer;
        Host.DuplicateBarResult = c.BarFile;
        Window.Posted.clear();
        Record(0, 3, 40);
        Tool(1)->ApplyFrameResize(rtResized);
        EXPECT_EQ(Tool(1)->D.SubLineCount, 2) << c.Name;
        EXPECT_TRUE(Host.Saved.isEmpty()) << c.Name;
        EXPECT_EQ(Host.LockDepth, 0) << c.Name;
        EXPECT_EQ(Messages(), (Msgs{{WM_RibRefreshSelection, 0, 0}})) << c.Name;
    }
}

TEST_F(ToolResize, AListRebuiltByTheQuestionIsNotTouched)
{
    Select(0);
    Select(1);
    // The question destroys the whole list while ApplyFrameResize is still running.
    Host.OnQuestion = [this] { L.reset(); };
    Record(0, 3, 40);
    Tool(1)->ApplyFrameResize(rtResized);
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(Host.LockDepth, 0);
    // The call still releases the lock and ends with a selection refresh, not a reshow.
    EXPECT_EQ(Messages(), (Msgs{{WM_RibRefreshSelection, 0, 0}}));
}

TEST_F(ToolResize, InDesignerModeTheParentBarTakesTheChange)
{
    auto Parent = NewTools(&Host);
    TTool *Copy = Parent->AddTool(ttButton, "b", -1, 1, 2);
    Host.Parent = Parent.get();
    // This is a global option. TearDown restores it through ResetRibbonState.
    RibbonOptions().RibbonDesignerMode = true;
    Record(0, 3, 40);
    Tool(1)->ApplyFrameResize(rtResized);
    // The parent's tool that shares the id "b" takes the new sub-line count. Nothing is saved, and
    // the host is told once through AfterChangeToolsProps.
    EXPECT_EQ(Copy->D.SubLineCount, 3);
    EXPECT_TRUE(Host.Saved.isEmpty());
    EXPECT_EQ(Host.ApplyRefreshes, 1);
}

TEST_F(ToolResize, ADoubleClickResetsTheWidthOrTheSubLines)
{
    auto Parent = NewTools(&Host);
    TTool *Copy = Parent->AddTool(ttButton, "a", -1, 1, 2);
    Host.Parent = Parent.get();
    Tool(0)->D.IsAutoWidth = false;
    Tool(0)->D.SubLineCount_Start = 2;

    // The first flag resets the width: the width becomes automatic again, the parent's copy
    // follows, and the sub-line count stays at 2.
    Tool(0)->ResetSizeByDoubleClick(true, false);
    EXPECT_TRUE(Tool(0)->D.IsAutoWidth);
    EXPECT_EQ(Tool(0)->D.SubLineCount, 2);
    EXPECT_TRUE(Copy->D.IsAutoWidth);
    EXPECT_EQ(Host.Saved, QList<TTool *>{Tool(0)});

    // The second flag resets the sub-lines: both the count and its start value go to 0, and this
    // second reset is saved as well.
    Tool(0)->ResetSizeByDoubleClick(false, true);
    EXPECT_EQ(Tool(0)->D.SubLineCount, 0);
    EXPECT_EQ(Tool(0)->D.SubLineCount_Start, 0);
    EXPECT_EQ(Copy->D.SubLineCount, 0);
    EXPECT_EQ(Host.Saved.size(), 2);

    Tool(0)->ResetSizeByDoubleClick(true, true); // nothing left to reset
    EXPECT_EQ(Host.Saved.size(), 2);
    // A reshow is posted for each of the three double clicks, even the last one, which stored
    // nothing.
    EXPECT_EQ(Messages(), (Msgs{{WM_RibReshowTools, 1, 1}, {WM_RibReshowTools, 1, 1}, {WM_RibReshowTools, 1, 1}}));
    EXPECT_EQ(Host.LockDepth, 0);
}

} // namespace
