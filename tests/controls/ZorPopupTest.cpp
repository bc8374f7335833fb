// Popup lists: the kill-focus watch.
#include "ZorPopup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// ---- The kill-focus watch ----

struct HookCall {
    QObject *Object;
    QWidget *Lost;
    QWidget *Gained;
    bool operator==(const HookCall &) const = default;
};
std::vector<HookCall> HookCalls;

void RecordA(QObject *O, PCWPStruct Msg) { HookCalls.push_back({O, Msg->hwnd, Msg->wParam}); }
void RecordB(QObject *O, PCWPStruct Msg) { HookCalls.push_back({O, nullptr, Msg->wParam}); }
// Removes every watch of its object while the others are being called.
void RemoveSelf(QObject *O, PCWPStruct)
{
    HookCalls.push_back({O, nullptr, nullptr});
    RemoveHookForFocus(O);
    RemoveHookForFocus(O);
}

class FocusHook : public ::testing::Test {
protected:
    QObject A, B, C;
    QWidget Lost, Gained;
    void SetUp() override { HookCalls.clear(); }
    void TearDown() override
    {
        for (QObject *O : {&A, &B, &C})
            for (int i = 0; i < 3; ++i)
                RemoveHookForFocus(O);
    }
    void LoseFocus(QWidget *Old, QWidget *Now) { emit qApp->focusChanged(Old, Now); }
};

TEST_F(FocusHook, NewestWatchHearsFirstAndAPairIsKeptOnce)
{
    AddHookForFocus(&A, RecordA);
    AddHookForFocus(&B, RecordA);
    AddHookForFocus(&A, RecordB); // an object may watch with several procedures
    AddHookForFocus(&B, RecordA); // already there
    LoseFocus(&Lost, &Gained);
    const std::vector<HookCall> Expected{{&A, nullptr, &Gained}, {&B, &Lost, &Gained}, {&A, &Lost, &Gained}};
    EXPECT_EQ(HookCalls, Expected);
}

TEST_F(FocusHook, OnlyAFocusLossIsReported)
{
    AddHookForFocus(&A, RecordA);
    LoseFocus(nullptr, &Gained);
    EXPECT_TRUE(HookCalls.empty());
    LoseFocus(&Lost, nullptr); // the focus left the application
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, &Lost, nullptr}}));
}

TEST_F(FocusHook, RemovingTakesTheFirstWatchOfTheObject)
{
    AddHookForFocus(&A, RecordA);
    AddHookForFocus(&A, RecordB);
    RemoveHookForFocus(&A);
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, nullptr, &Gained}}));
}

TEST_F(FocusHook, AWatcherThatRemovesWatchesStillLetsTheOthersHearThisLoss)
{
    AddHookForFocus(&A, RecordA);
    AddHookForFocus(&B, RemoveSelf);
    AddHookForFocus(&C, RecordA);
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&C, &Lost, &Gained}, {&B, nullptr, nullptr}, {&A, &Lost, &Gained}}));
    HookCalls.clear();
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&C, &Lost, &Gained}, {&A, &Lost, &Gained}}));
}

TEST_F(FocusHook, AFreedObjectIsSkipped)
{
    auto Gone = std::make_unique<QObject>();
    AddHookForFocus(Gone.get(), RecordA);
    AddHookForFocus(&A, RecordA);
    Gone.reset();
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, &Lost, &Gained}}));
}

TEST_F(FocusHook, HearsARealFocusChange)
{
    QWidget Window;
    auto *First = new QLineEdit(&Window);
    auto *Second = new QLineEdit(&Window);
    Second->move(0, 30);
    Window.show();
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    First->setFocus();
    AddHookForFocus(&A, RecordA);
    Second->setFocus();
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, First, Second}}));
}

} // namespace
