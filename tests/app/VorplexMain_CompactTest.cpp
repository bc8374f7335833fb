#include "Graphics.h"
#include "VorplexChart.h"
#include "VorplexMain.h"
#include "VorplexSettings.h"
#include "ZorControls.h"
#include "zorUtilsLib_Colors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using TWindowBounds = TfmMain::TWindowBounds;

static void PrintTo(const TWindowBounds &b, std::ostream *os)
{
    *os << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}

namespace {
// The window, shown and set up as after start-up, with its settings in a folder of its own and compact mode on.
class CompactModeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        RegisterFormFont();
        FWindow = std::make_unique<TfmMain>();
        FWindow->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        FWindow->miCompact->setChecked(true);
        FWindow->cbStyle->setCurrentIndex(0);
    }
    void TearDown() override
    {
        FWindow.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }
    void SetRun(const char *pause, const char *time)
    {
        FWindow->edStPause->setText(pause);
        FWindow->edTime->setText(time);
        FWindow->edThreads->setText("1");
    }
    void PressKey(Qt::Key key) { QTest::keyClick(FWindow->edThreads, key); }
    static bool WaitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 20000); }
    bool WaitAnimationEnd()
    {
        return WaitFor([&] { return !FWindow->IsInCompactUncompact(); });
    }
    // Enter with a long start pause: the window shrinks, then waits in the pause.
    void Compact()
    {
        SetRun("100", "1");
        PressKey(Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return FWindow->CurState() == scsWaitStart; }));
    }
    bool Frameless() const { return FWindow->windowFlags().testFlag(Qt::FramelessWindowHint); }
    bool OnTop() const { return FWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    TRect Screen() const { return TRect::fromQRect(QGuiApplication::primaryScreen()->availableGeometry()); }
    // The normal window looks as it did at start-up.
    void ExpectNormalWindow(const TWindowBounds &before)
    {
        EXPECT_EQ(FWindow->WindowBounds(), before);
        EXPECT_EQ(FWindow->centralWidget()->size(), QSize(493, 275));
        EXPECT_FALSE(FWindow->menuBar()->isHidden());
        EXPECT_FALSE(Frameless());
        EXPECT_TRUE(FWindow->isVisible());
        EXPECT_EQ(FWindow->pnDiag->geometry(), QRect(8, 162, 130, 106));
        EXPECT_EQ(FWindow->pnButs->pos(), QPoint(396, 8));
        EXPECT_EQ(FWindow->pnPrg->pos(), QPoint(186, 241));
        EXPECT_EQ(FWindow->pnBg->pos(), QPoint(0, 0));
        EXPECT_TRUE(FWindow->pnBg->isVisible());
        EXPECT_TRUE(FWindow->edTime->isVisible());
        EXPECT_TRUE(FWindow->bDo->isVisible());
        EXPECT_FALSE(FWindow->sbStop->isVisible());
        EXPECT_FALSE(FWindow->pnClose->isVisible());
        EXPECT_TRUE(FWindow->lbCompact1.isNull());
        EXPECT_TRUE(FWindow->lbCompact5.isNull());
    }

    QTemporaryDir FConfig;
    std::unique_ptr<TfmMain> FWindow;
};

// The text that a label's mark-up shows, and the colour of its cut at Index.
QString ShownText(const TZorLabel &label)
{
    if (!label.ColorCuts())
        return label.Caption();
    QString text;
    for (Integer i = 0; i < label.ColorCuts()->Count(); ++i)
        text += label.ColorCuts()->GetItem(i)->TextCut;
    return text;
}
} // namespace

TEST(CompactTargetRect, AnchorsAtTheCornerAndStaysInTheWorkArea)
{
    const TRect work = Rect(0, 0, 1280, 800);
    const struct {
        TWindowBounds Window;
        Integer Corner;
        TRect Work;
        Integer W, H;
        TWindowBounds Expected;
    } cases[] = {
        {{100, 100, 400, 300}, 0, work, 176, 171, {100, 100, 176, 171}},
        {{100, 100, 400, 300}, 1, work, 176, 171, {324, 100, 176, 171}},
        {{100, 100, 400, 300}, 2, work, 176, 171, {324, 229, 176, 171}},
        {{100, 100, 400, 300}, 3, work, 176, 171, {100, 229, 176, 171}},
        {{100, 100, 400, 300}, -1, work, 176, 171, {212, 164, 176, 171}}, // (300 - 171) div 2 = 64
        // Growing back around the centre: negative halves truncate towards zero.
        {{100, 100, 176, 171}, -1, Rect(-1000, -1000, 2000, 2000), 493, 291, {-58, 40, 493, 291}},
        // Pushed inside: left and top, right and bottom, and a work area that leaves room for a panel.
        {{-50, -20, 400, 300}, 0, work, 176, 171, {0, 0, 176, 171}},
        {{1200, 700, 400, 300}, 0, work, 176, 171, {1104, 629, 176, 171}},
        {{900, 10, 400, 300}, 1, Rect(0, 30, 1280, 770), 176, 171, {1104, 30, 176, 171}},
        {{100, 600, 400, 300}, 3, Rect(0, 30, 1280, 770), 176, 171, {100, 599, 176, 171}},
        // Larger than the work area: held at its right and bottom edges.
        {{0, 0, 400, 300}, 0, Rect(10, 10, 200, 100), 493, 291, {-293, -191, 493, 291}},
    };
    for (const auto &c : cases) {
        const TWindowBounds r = TfmMain::CompactTargetRect(c.Window, c.Corner, c.Work, c.W, c.H);
        EXPECT_EQ(r, c.Expected) << "window " << c.Window.Left << "," << c.Window.Top << " corner " << c.Corner;
    }
}

TEST_F(CompactModeTest, CornerOfTheMonitorAndTargetOfTheWindow)
{
    const TRect s = Screen();
    const Integer W = FWindow->WindowBounds().Width, H = FWindow->WindowBounds().Height;
    const struct {
        TPoint At;
        Integer Corner;
        TPoint Compact; // where a 176 x 171 panel goes
    } cases[] = {
        {{s.Left, s.Top}, 0, {s.Left, s.Top}},
        {{s.Right - W, s.Top}, 1, {s.Right - 176, s.Top}},
        {{s.Right - W, s.Bottom - H}, 2, {s.Right - 176, s.Bottom - 171}},
        {{s.Left, s.Bottom - H}, 3, {s.Left, s.Bottom - 171}},
        {{s.Left + (s.Width() - W) / 2, s.Top + (s.Height() - H) / 2}, -1,
         {s.Left + (s.Width() - W) / 2 + (W - 176) / 2, s.Top + (s.Height() - H) / 2 + (H - 171) / 2}},
        // Mostly in the bottom-right quarter but hanging out of the screen: pulled back inside.
        {{s.Right - W / 2, s.Bottom - H / 2}, 2, {s.Right - 176, s.Bottom - 171}},
        {{s.Left - 100, s.Top - 50}, 0, {s.Left, s.Top}},
    };
    for (const auto &c : cases) {
        FWindow->move(c.At.X, c.At.Y);
        EXPECT_EQ(FWindow->GetCompactCorner(), c.Corner) << "at " << c.At.X << "," << c.At.Y;
        FWindow->CalcTargetRect(176, 171);
        EXPECT_EQ(FWindow->CompactEndRect(), (TWindowBounds{c.Compact.X, c.Compact.Y, 176, 171}))
            << "at " << c.At.X << "," << c.At.Y;
    }
}

TEST_F(CompactModeTest, ShrinksToThePanelThenStartsThePauseAndGrowsBackOnEscape)
{
    const TRect s = Screen();
    FWindow->move(s.Right - FWindow->width() - 40, s.Bottom - FWindow->height() - 30);
    const TWindowBounds before = FWindow->WindowBounds();
    FWindow->edTime->setText("20");
    FWindow->edStPause->setText("100");
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(FWindow->IsCompact());
    EXPECT_EQ(FWindow->CurState(), scsNone) << "the pause waits for the end of the shrink";
    ASSERT_TRUE(WaitAnimationEnd());

    // The form's sizes give a 176 x 171 panel, its bottom-right corner where the window's was.
    EXPECT_EQ(FWindow->CurState(), scsWaitStart);
    EXPECT_EQ(FWindow->WindowBounds(),
              (TWindowBounds{before.Left + before.Width - 176, before.Top + before.Height - 171, 176, 171}));
    EXPECT_EQ(FWindow->centralWidget()->size(), QSize(176, 171));
    EXPECT_TRUE(FWindow->menuBar()->isHidden());
    EXPECT_TRUE(Frameless());
    EXPECT_EQ(FWindow->pnButs->pos(), QPoint(4, 4));
    EXPECT_EQ(FWindow->pnDiag->pos(), QPoint(4, 30));
    EXPECT_EQ(FWindow->pnPrg->pos(), QPoint(4, 140));
    EXPECT_FALSE(FWindow->pnBg->isVisible());
    EXPECT_FALSE(FWindow->edTime->isVisible());
    EXPECT_FALSE(FWindow->bDo->isVisible());
    EXPECT_TRUE(FWindow->pbTime->isVisible());
    EXPECT_EQ(FWindow->sbStop->geometry(), QRect(90, 4, 43, 22));
    EXPECT_TRUE(FWindow->sbStop->isVisible());
    EXPECT_EQ(FWindow->pnClose->geometry(), QRect(150, 4, 22, 22));
    EXPECT_EQ(FWindow->sbClose->geometry(), QRect(0, 0, 22, 22));
    EXPECT_TRUE(FWindow->pnClose->isVisible());

    // Five summary lines beside the chart, 36 pixels wide, spread down its height in order.
    const QPointer<TZorLabel> lines[] = {FWindow->lbCompact1, FWindow->lbCompact2, FWindow->lbCompact3,
                                         FWindow->lbCompact4, FWindow->lbCompact5};
    const QString texts[] = {"20 seconds", FWindow->cbPriority->currentText(), FWindow->cbPriorClass->currentText(),
                             FWindow->cbStyle->currentText(), "1 threads"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(lines[i].isNull());
        EXPECT_EQ(lines[i]->x(), 138);
        EXPECT_EQ(lines[i]->width(), 36);
        EXPECT_TRUE(lines[i]->isVisible());
        EXPECT_EQ(ShownText(*lines[i]), texts[i]);
        if (i > 0) {
            EXPECT_GE(lines[i]->y(), lines[i - 1]->y() + lines[i - 1]->height());
        }
    }
    EXPECT_EQ(FWindow->lbCompact1->Caption(), "20[f Gray; seconds]");
    EXPECT_EQ(FWindow->lbCompact1->ColorCuts()->GetItem(1)->Prop.Color, clGray);
    EXPECT_GE(FWindow->lbCompact1->y(), FWindow->pnDiag->y() + 5);
    EXPECT_LE(FWindow->lbCompact5->y() + FWindow->lbCompact5->height(),
              FWindow->pnDiag->y() + FWindow->pnDiag->height());

    // The one-pixel frame around the panel.
    const QImage img = FWindow->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TColor frame = MixColors(ColorToRGB(clBtnShadow), ColorToRGB(clBtnFace), 1, 2);
    EXPECT_EQ(img.pixel(0, 0), ColorToQColor(frame).rgb());
    EXPECT_EQ(img.pixel(175, 100), ColorToQColor(frame).rgb());
    EXPECT_NE(img.pixel(2, 100), ColorToQColor(frame).rgb());

    PressKey(Qt::Key_Escape);
    EXPECT_EQ(FWindow->CurState(), scsNone);
    EXPECT_FALSE(FWindow->IsCompact());
    ASSERT_TRUE(WaitAnimationEnd());
    ExpectNormalWindow(before);
    const QImage normal = FWindow->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(normal.pixel(0, 0), ColorToQColor(frame).rgb()) << "no frame on the normal window";
}

TEST_F(CompactModeTest, ACompactRunEndsInTheNormalWindowAtItsOldPlace)
{
    const TWindowBounds before = FWindow->WindowBounds();
    SetRun("0", "1");
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] {
        return FWindow->lbState->text() == "Fulfilled threads: 1" && !FWindow->IsInCompactUncompact();
    }));
    EXPECT_EQ(FWindow->CurState(), scsNone);
    EXPECT_FALSE(FWindow->IsCompact());
    ExpectNormalWindow(before);
    // The menus work again.
    EXPECT_TRUE(FWindow->miSettings->menuAction()->isEnabled());
}

TEST_F(CompactModeTest, EscapeDuringTheShrinkReversesItAndStartIsIgnoredMeanwhile)
{
    const TWindowBounds before = FWindow->WindowBounds();
    SetRun("100", "1");
    PressKey(Qt::Key_Return); // the first step is taken at once, the rest waits for the timer
    ASSERT_TRUE(FWindow->IsInCompactUncompact());
    EXPECT_LT(FWindow->WindowBounds().Width, before.Width);
    PressKey(Qt::Key_Return); // ignored while the window changes
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(FWindow->IsCompact());
    EXPECT_EQ(FWindow->CurState(), scsNone);
    ASSERT_TRUE(WaitAnimationEnd());
    ExpectNormalWindow(before);
    EXPECT_EQ(FWindow->lbState->text(), "") << "no pause and no run took place";
}

TEST_F(CompactModeTest, AMovedPanelGrowsBackAtTheCornerWhereItLies)
{
    const TRect s = Screen();
    FWindow->move(s.Right - FWindow->width(), s.Bottom - FWindow->height());
    const TWindowBounds before = FWindow->WindowBounds();
    Compact();
    ASSERT_TRUE(WaitAnimationEnd());
    FWindow->move(s.Left + 10, s.Top + 20); // dragged to the top-left quarter
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(WaitAnimationEnd());
    EXPECT_EQ(FWindow->WindowBounds(), (TWindowBounds{s.Left + 10, s.Top + 20, before.Width, before.Height}));
    EXPECT_FALSE(Frameless());
}

TEST_F(CompactModeTest, SummaryLinesShowOutsideTextAsItIs)
{
    // Typed and translated text holds mark-up characters that must not open or close a piece.
    FWindow->edTime->setText("2]0;^");
    FWindow->edThreads->setText("[fRed;1] &x");
    FWindow->edStPause->setText("100");
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitAnimationEnd());
    ASSERT_FALSE(FWindow->lbCompact1.isNull());
    EXPECT_EQ(ShownText(*FWindow->lbCompact1), "2]0;^ seconds");
    EXPECT_EQ(ShownText(*FWindow->lbCompact5), "[fRed;1] &x threads");
    EXPECT_EQ(FWindow->lbCompact5->ColorCuts()->GetItem(0)->Prop.Color, clDefault);
    EXPECT_FALSE(FWindow->lbCompact5->ShowAccelChar());
}

TEST_F(CompactModeTest, PinSetsAndClearsStayOnTop)
{
    FWindow->sbPin->click();
    EXPECT_TRUE(FWindow->sbPin->isChecked());
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(FWindow->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    FWindow->sbPin->click();
    EXPECT_FALSE(FWindow->sbPin->isChecked());
    EXPECT_FALSE(OnTop());
    EXPECT_FALSE(FWindow->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    FWindow->SetPinDown(true);
    EXPECT_TRUE(FWindow->sbPin->isChecked());
    EXPECT_TRUE(OnTop());
    FWindow->SetPinDown(true);
    EXPECT_TRUE(OnTop());
    FWindow->SetPinDown(false);
    EXPECT_FALSE(OnTop());
}

TEST_F(CompactModeTest, PinStaysThroughThePanelAndItsStopButton)
{
    FWindow->SetPinDown(true);
    Compact();
    ASSERT_TRUE(WaitAnimationEnd());
    EXPECT_TRUE(OnTop());
    FWindow->sbStop->click(); // the panel's own stop button
    EXPECT_EQ(FWindow->CurState(), scsNone);
    ASSERT_TRUE(WaitAnimationEnd());
    EXPECT_FALSE(Frameless());
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(FWindow->sbPin->isChecked());
}

TEST_F(CompactModeTest, AutoPinPinsForARunOnly)
{
    FWindow->miCompact->setChecked(false);
    const struct {
        bool AutoPin, PinnedBefore, PinnedDuring, PinnedAfter;
    } cases[] = {
        {true, false, true, false},
        {true, true, true, true},
        {false, false, false, false},
    };
    for (const auto &c : cases) {
        FWindow->miAutoPin->setChecked(c.AutoPin);
        FWindow->SetPinDown(c.PinnedBefore);
        SetRun("100", "1");
        PressKey(Qt::Key_Return);
        ASSERT_EQ(FWindow->CurState(), scsWaitStart);
        EXPECT_EQ(OnTop(), c.PinnedDuring) << c.AutoPin << c.PinnedBefore;
        EXPECT_EQ(FWindow->sbPin->isChecked(), c.PinnedDuring);
        PressKey(Qt::Key_Escape);
        EXPECT_EQ(OnTop(), c.PinnedAfter) << c.AutoPin << c.PinnedBefore;
        EXPECT_EQ(FWindow->sbPin->isChecked(), c.PinnedAfter);
    }
}

TEST_F(CompactModeTest, MenuOptionsFlipTheirMarkAndStoreItAtOnce)
{
    for (const auto &[item, name] :
         {std::pair{FWindow->miCompact, "Compact"}, std::pair{FWindow->miAutoPin, "AutoPin"}}) {
        item->setChecked(false);
        item->trigger();
        EXPECT_TRUE(item->isChecked());
        EXPECT_EQ(ReadSettingInt(name, -1), 1) << name;
        item->trigger();
        EXPECT_FALSE(item->isChecked());
        EXPECT_EQ(ReadSettingInt(name, -1), 0) << name;
    }
}

using CompactModeDeathTest = CompactModeTest;

TEST_F(CompactModeDeathTest, TheRedSquareEndsTheProcessWithExitCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Compact();
            WaitAnimationEnd();
            FWindow->sbClose->click();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EXIT(FWindow->EmergencyClose(), testing::ExitedWithCode(1), "");
}
