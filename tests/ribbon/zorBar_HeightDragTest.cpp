// The ribbon's height dragged at its edge: the bar takes whole sub-lines, a dropped panel's height goes into the
// tool it dropped from, and a double click goes back to the host's defaults.
#include "ToolsTestSupport.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Records what the list asks of its host: each sub-line count pair set on the bar, the property
// changes, the redraws and the save checks. It answers the owner tool, the read-only flag, the
// defaults and file loads from its fields.
class THeightHost : public TTestHost {
public:
    QList<std::pair<Integer, Integer>> BarCounts;
    Integer PropChanges = 0;
    Integer Redraws = 0;
    Integer BarSaveChecks = 0;
    TTool *ParentTool = nullptr;
    bool ReadOnly = false;
    bool HasDefault = false;
    Integer FileLoads = 0;
    std::function<void()> OnPropChange;

    void SetBarSubLineCounts(TBar *, Integer iMin, Integer iMax) override { BarCounts.append({iMin, iMax}); }
    // The bar's properties reach the ribbon.
    void ApplyProp_To_RibBack(TBar *) override
    {
        // A pair with a minimum of 0 leaves the ribbon's sizes unchanged; only a real count
        // becomes SubMin and SubMax.
        if (!BarCounts.isEmpty() && BarCounts.last().first > 0) {
            SubMin = BarCounts.last().first;
            SubMax = BarCounts.last().second;
        }
    }
    void ProcChangeProp_OfBar(TBar *) override
    {
        ++PropChanges;
        if (OnPropChange)
            OnPropChange();
    }
    void RedrawForm_During_ResizeRibbon() override { ++Redraws; }
    void CheckAddBar_ToSave_UnderConstructor(TBar *) override { ++BarSaveChecks; }
    TTool *GetParentTool_OfBar(TBar *) override { return ParentTool; }
    bool IsReadOnlyBar(TBar *) override { return ReadOnly; }
    QString ChangeSubRibHeight_InStrRibProp(const QString &iOrder, const QString &iProps, Integer iMin,
                                            Integer iMax) override
    {
        // Gives "order|props|min,max", so a test can see exactly which inputs the list passed.
        return QStringLiteral("%1|%2|%3,%4").arg(iOrder, iProps).arg(iMin).arg(iMax);
    }
    bool GetDefRibProp(TBar *, TRibProp &P) override
    {
        if (HasDefault) {
            P.SubLine_MinCount = 2;
            P.SubLine_MaxCount = 4;
        }
        return HasDefault;
    }
    void LoadRibPropsFromFile(TBar *, TRibProp &P) override
    {
        ++FileLoads;
        // The file always gives 5 and 5, which tells the read-only reset apart from the other
        // cases.
        P.SubLine_MinCount = P.SubLine_MaxCount = 5;
    }
};

class HeightDrag : public testing::Test {
protected:
    void SetUp() override
    {
        // The window sits at y 200, so the local point (40, 76) is global y 276, and its top edge
        // gives the hint point (140, 200).
        Window.setGeometry(100, 200, 300, 80);
        Host.Window = &Window;
        Host.SubMin = Host.SubMax = 3;
        L = std::make_unique<TTools>(ItemClassOf<TTool>, 0, TestRibbon(), TestBar(), QByteArray(), &Host);
        L->AddTool(ttButton, "a", -1, 0, 0);
    }
    void TearDown() override
    {
        // The drag state is global, so it is reset after each test, and widgets queued with
        // deleteLater are deleted here.
        ResetRibbonState();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    THeightHost Host;
    QWidget Window;
    std::unique_ptr<TTools> L;
};

TEST_F(HeightDrag, TheBarTakesWholeSubLinesAsThePointerMoves)
{
    L->StartHeightDrag(Point(40, 76));
    EXPECT_TRUE(RibMouse().HeightDragActive);
    EXPECT_EQ(Host.BarSaveChecks, 1);
    EXPECT_EQ(RibMouse().HeightDragStartY, 276);
    EXPECT_EQ(RibMouse().HeightDragStartSubLines, 3);
    EXPECT_EQ(RibMouse().HeightHintPoint, Point(140, 200)); // over the ribbon's top

    // At 22 px per sub-line, 33 px is 1.5 sub-lines, taken as 2, so 3 + 2 = 5 becomes both the
    // minimum and the maximum.
    L->StepHeightDrag(276 + 33, true); // 1.5 sub-lines: 2
    EXPECT_EQ(Host.BarCounts, (QList<std::pair<Integer, Integer>>{{5, 5}}));
    EXPECT_EQ(Host.SubMax, 5);
    EXPECT_EQ(Host.PropChanges, 1);
    EXPECT_EQ(Host.Redraws, 1);
    EXPECT_FALSE(Host.RibSizes.isEmpty()); // shown again at the new height

    // 40 px is about 1.8 sub-lines, still 2, so the count stays 5 and the host is not called.
    L->StepHeightDrag(276 + 40, true); // still 5: nothing new
    EXPECT_EQ(Host.BarCounts.size(), 1);
    // 300 px up would go below one sub-line; the count stops at 1.
    L->StepHeightDrag(276 - 300, true);
    EXPECT_EQ(Host.BarCounts.last(), (std::pair<Integer, Integer>{1, 1}));

    // Released, the drag ends without applying this position, so no third pair is recorded.
    L->StepHeightDrag(276 + 33, false); // the button went up
    EXPECT_FALSE(RibMouse().HeightDragActive);
    EXPECT_EQ(Host.BarCounts.size(), 2);
}

TEST_F(HeightDrag, APanelFrozenAtTheBottomGrowsUpwards)
{
    Host.PanelType = rptFreezeBottom;
    L->StartHeightDrag(Point(40, 2));
    // Frozen at the bottom, moving up 44 px (2 sub-lines) grows 3 to 5, the opposite direction
    // from the top edge.
    L->StepHeightDrag(RibMouse().HeightDragStartY - 44, true);
    EXPECT_EQ(Host.BarCounts, (QList<std::pair<Integer, Integer>>{{5, 5}}));
}

TEST_F(HeightDrag, AListRebuiltByTheHostIsNotShownAgain)
{
    L->StartHeightDrag(Point(40, 76));
    // The host destroys the list from inside the property-change call; the step then does no
    // redraw.
    Host.OnPropChange = [this] { L.reset(); };
    L->StepHeightDrag(RibMouse().HeightDragStartY + 44, true);
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(Host.Redraws, 0);
}

TEST_F(HeightDrag, ADroppedPanelStoresItsHeightInTheToolItDroppedFrom)
{
    auto Parent = NewTools(&Host);
    TTool *Owner = Parent->AddTool(ttButton, "owner", -1, 0, 0);
    Owner->D.SubRibProps = QStringLiteral("Fit=1");
    Owner->D.SubRibProps_NotHit = QStringLiteral("Fit=0");
    Host.ParentTool = Owner;
    struct Case {
        TRibPanelType Kind;
        bool ReadOnly;
        QString Props, NotHitProps;
        Integer Saves, PropChanges;
    };
    // The shape the host builds, with its sub-line counts of 4 and 4.
    const QString Changed = QStringLiteral("A#0023B|Fit=1|4,4");
    // The owner's strings carry over between rows, so the last row still sees the SubRibProps
    // written by the row before it. A standard panel leaves the owner alone. A read-only dropped
    // panel stores nothing but reports a property change. An editable dropped panel rewrites the
    // props string that matches its kind and saves the owner once.
    const Case cases[] = {
        {rptStandard, false, "Fit=1", "Fit=0", 0, 0},
        {rptButtonDropped, true, "Fit=1", "Fit=0", 0, 1},
        {rptButtonDropped, false, Changed, "Fit=0", 1, 0},
        {rptNotHitDropped, false, Changed, "A#0023B|Fit=0|4,4", 1, 0},
    };
    Host.SubMin = Host.SubMax = 4;
    for (const Case &c : cases) {
        Host.PanelType = c.Kind;
        Host.ReadOnly = c.ReadOnly;
        Host.Saved.clear();
        Host.PropChanges = 0;
        // The flag is set directly, so EndHeightDrag runs without a started drag.
        RibMouse().HeightDragActive = true;
        L->EndHeightDrag();
        EXPECT_FALSE(RibMouse().HeightDragActive) << c.Kind;
        EXPECT_EQ(Owner->D.SubRibProps, c.Props) << c.Kind;
        EXPECT_EQ(Owner->D.SubRibProps_NotHit, c.NotHitProps) << c.Kind;
        EXPECT_EQ(Host.Saved.size(), c.Saves) << c.Kind;
        EXPECT_EQ(Host.PropChanges, c.PropChanges) << c.Kind;
    }
}

TEST_F(HeightDrag, ADoubleClickGoesBackToTheDefaults)
{
    auto Parent = NewTools(&Host);
    TTool *Owner = Parent->AddTool(ttButton, "owner", -1, 0, 0);
    struct Case {
        const char *Name;
        TTool *ParentTool;
        bool HasDefault, ReadOnly;
        std::pair<Integer, Integer> Counts;
        Integer FileLoads;
    };
    // A bar dropped from a tool gets 0 and 0, which ApplyProp_To_RibBack ignores. A host default
    // gives 2 to 4. A read-only bar without a default reads its own file, and otherwise 0 and 0
    // are set.
    const Case cases[] = {
        {"dropped from a tool", Owner, true, true, {0, 0}, 0},
        {"the host's default", nullptr, true, true, {2, 4}, 0},
        {"none", nullptr, false, false, {0, 0}, 0},
        {"a read-only bar's own file", nullptr, false, true, {5, 5}, 1},
    };
    for (const Case &c : cases) {
        Host.ParentTool = c.ParentTool;
        Host.HasDefault = c.HasDefault;
        Host.ReadOnly = c.ReadOnly;
        Host.BarCounts.clear();
        Host.FileLoads = 0;
        L->ResetRibbonHeight();
        EXPECT_EQ(Host.BarCounts, (QList<std::pair<Integer, Integer>>{c.Counts})) << c.Name;
        EXPECT_EQ(Host.FileLoads, c.FileLoads) << c.Name;
    }
    // PropChanges is never cleared in the loop, so 4 means one change per reset.
    EXPECT_EQ(Host.PropChanges, 4);
}

} // namespace
