// Every test of the core starts from the units' start values: the resets run after each test, and bring back
// what a host sets and what a unit keeps between calls.
#include "AfterEachTest.h"
#include "zorDrawPlug.h"
#include "zorHintApp.h"
#include "zorTaskbarList.h"
#include "zorUtilsLib_Gradients.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

void ResetCoreUnits()
{
    ResetHintAppState();
    ResetUtilsLibOptions();
    ResetDrawPlugOptions();
    ResetTaskbarList();
}

const bool CoreUnitsResetAfterEachTest = RunAfterEachTest(&ResetCoreUnits);

TEST(CoreUnitResets, BringBackWhatTheHostSetAndWhatTheNextWindowWouldTake)
{
    QWidget Watched;
    HintApp().HintFontRec = {QStringLiteral("Other"), 20, {fsBold}};
    HintApp().NextHintOwner = &Watched;
    HintApp().FreqHintAnimateDelay = 120;
    HintApp().FreqHintParentWnd_ForCheckLose = &Watched;
    HintApp().FreqHintParentWnd_ForCheckMouse = &Watched;
    UtilsLibOptions().GradientFillProc = nullptr;
    DrawPlugOptions().DPTabDraw = [](TDPData_Tab_Draw &) {};
    DrawPlugOptions().DPTabsCorner_Folder = [](TDPData_Tab_Draw &, bool, bool) {};

    ResetCoreUnits();

    const THintAppState &Hints = HintApp();
    EXPECT_TRUE(Hints.HintFontRec == (TFontRec{FormFontName, 8, {}}));
    EXPECT_TRUE(Hints.NextHintOwner.isNull());
    EXPECT_EQ(Hints.FreqHintAnimateDelay, 0u);
    EXPECT_TRUE(Hints.FreqHintParentWnd_ForCheckLose.isNull());
    EXPECT_TRUE(Hints.FreqHintParentWnd_ForCheckMouse.isNull());
    EXPECT_EQ(UtilsLibOptions().GradientFillProc, &GradientFill);
    EXPECT_FALSE(DrawPlugOptions().DPTabDraw);
    EXPECT_FALSE(DrawPlugOptions().DPTabsCorner_Folder);
}

} // namespace
