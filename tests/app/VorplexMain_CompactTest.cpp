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
#include "MainWindowFixture.h"

#include <gtest/gtest.h>

using TWindowBounds = TfmMain::TWindowBounds;

static void PrintTo(const TWindowBounds &b, std::ostream *os)
{
    *os << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}

namespace {
// The window, shown and set up as after start-up, with its settings in a folder of its own and compact mode on.
class CompactModeTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ShowAsAfterStart();
        Main->miCompact->setChecked(true);
        Main->cbStyle->setCurrentIndex(0);
    }
    void SetRun(const char *pause, const char *time)
    {
        Main->edStPause->setText(pause);
        Main->edTime->setText(time);
        Main->edThreads->setText("1");
    }
    void PressKey(Qt::Key key) { QTest::keyClick(Main->edThreads, key); }
    static bool WaitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 20000); }
    bool WaitAnimationEnd()
    {
        return WaitFor([&] { return !Main->CompactState().isInCompactUncompact; });
    }
    // Enter with a long start pause: the window shrinks, then waits in the pause.
    void Compact()
    {
        SetRun("100", "1");
        PressKey(Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return Main->CurState() == scsWaitStart; }));
    }
    bool Frameless() const { return Main->windowFlags().testFlag(Qt::FramelessWindowHint); }
    bool OnTop() const { return Main->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    TRect Screen() const { return TRect::fromQRect(QGuiApplication::primaryScreen()->availableGeometry()); }
    // The top-left corner of the window's client area.
    TPoint ClientPlace() const { return {Main->ClientBounds().Left, Main->ClientBounds().Top}; }
    // The normal window looks as it did at start-up, its client area where it was. (The offscreen platform forgets
    // a frame that comes back to the same window, so the frame is checked on a real X server.)
    void ExpectNormalWindow(const TWindowBounds &client)
    {
        EXPECT_EQ(ClientPlace(), (TPoint{client.Left, client.Top}));
        EXPECT_EQ(Main->centralWidget()->size(), QSize(493, 275));
        EXPECT_FALSE(Main->menuBar()->isHidden());
        EXPECT_FALSE(Frameless());
        EXPECT_TRUE(Main->isVisible());
        EXPECT_EQ(Main->pnDiag->geometry(), QRect(8, 162, 130, 106));
        EXPECT_EQ(Main->pnButs->pos(), QPoint(396, 8));
        EXPECT_EQ(Main->pnPrg->pos(), QPoint(186, 241));
        EXPECT_EQ(Main->pnBg->pos(), QPoint(0, 0));
        EXPECT_TRUE(Main->pnBg->isVisible());
        EXPECT_TRUE(Main->edTime->isVisible());
        EXPECT_TRUE(Main->bDo->isVisible());
        EXPECT_FALSE(Main->sbStop->isVisible());
        EXPECT_FALSE(Main->pnClose->isVisible());
        EXPECT_TRUE(Main->lbCompact1.isNull());
        EXPECT_TRUE(Main->lbCompact5.isNull());
    }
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
    const Integer W = Main->WindowBounds().Width, H = Main->WindowBounds().Height;
    const struct {
        TPoint At;
        Integer Corner;
        TPoint Compact; // where a 176 x 171 panel goes
    } cases[] = {
        {{s.Left, s.Top}, 0, {s.Left, s.Top}},
        {{s.Right - W, s.Top}, 1, {s.Right - 176, s.Top}},
        {{s.Right - W, s.Bottom - H}, 2, {s.Right - 176, s.Bottom - 171}},
        {{s.Left, s.Bottom - H}, 3, {s.Left, s.Bottom - 171}},
        {{s.Left + (s.Width() - W) / 2, s.Top + (s.Height() - H) / 2},
         -1,
         {s.Left + (s.Width() - W) / 2 + (W - 176) / 2, s.Top + (s.Height() - H) / 2 + (H - 171) / 2}},
        // Mostly in the bottom-right quarter but hanging out of the screen: pulled back inside.
        {{s.Right - W / 2, s.Bottom - H / 2}, 2, {s.Right - 176, s.Bottom - 171}},
        {{s.Left - 100, s.Top - 50}, 0, {s.Left, s.Top}},
    };
    for (const auto &c : cases) {
        Main->move(c.At.X, c.At.Y);
        EXPECT_EQ(Main->GetCompactCorner(), c.Corner) << "at " << c.At.X << "," << c.At.Y;
        Main->CalcTargetRect(176, 171);
        EXPECT_EQ(Main->CompactState().compactEndRect, (TWindowBounds{c.Compact.X, c.Compact.Y, 176, 171}))
            << "at " << c.At.X << "," << c.At.Y;
    }
}

TEST_F(CompactModeTest, ShrinksToThePanelThenStartsThePauseAndGrowsBackOnEscape)
{
    const TRect s = Screen();
    Main->move(s.Right - Main->width() - 40, s.Bottom - Main->height() - 30);
    const TWindowBounds before = Main->WindowBounds(), client = Main->ClientBounds();
    Main->edTime->setText("20");
    Main->edStPause->setText("100");
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(Main->IsCompact());
    EXPECT_EQ(Main->CurState(), scsNone) << "the pause waits for the end of the shrink";
    ASSERT_TRUE(WaitAnimationEnd());

    // The form's sizes give a panel 171 high and at least 176 wide, wide enough for the longest summary line
    // (the rhythm's name) beside the chart, its bottom-right corner where the window's was.
    const QString texts[] = {"20 seconds", Main->cbPriority->currentText(), Main->cbPriorClass->currentText(),
                             Main->cbStyle->currentText(), "1 threads"};
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, Main->fontMetrics().horizontalAdvance(text));
    const int W = std::max(176, 138 + widest + 2);
    EXPECT_EQ(Main->CurState(), scsWaitStart);
    EXPECT_EQ(Main->WindowBounds(),
              (TWindowBounds{before.Left + before.Width - W, before.Top + before.Height - 171, W, 171}));
    EXPECT_EQ(Main->centralWidget()->size(), QSize(W, 171));
    EXPECT_TRUE(Main->menuBar()->isHidden());
    EXPECT_TRUE(Frameless());
    EXPECT_EQ(Main->pnButs->pos(), QPoint(4, 4));
    EXPECT_EQ(Main->pnDiag->pos(), QPoint(4, 30));
    EXPECT_EQ(Main->pnPrg->pos(), QPoint(4, 140));
    EXPECT_FALSE(Main->pnBg->isVisible());
    EXPECT_FALSE(Main->edTime->isVisible());
    EXPECT_FALSE(Main->bDo->isVisible());
    EXPECT_TRUE(Main->pbTime->isVisible());
    EXPECT_EQ(Main->sbStop->geometry(), QRect(90, 4, 43, 22));
    EXPECT_TRUE(Main->sbStop->isVisible());
    EXPECT_EQ(Main->pnClose->geometry(), QRect(W - 26, 4, 22, 22)); // 150 in a panel of 176
    EXPECT_EQ(Main->sbClose->geometry(), QRect(0, 0, 22, 22));
    EXPECT_TRUE(Main->pnClose->isVisible());

    // Five summary lines beside the chart, to the panel's edge and none cut, spread down its height in order.
    const QPointer<TZorLabel> lines[] = {Main->lbCompact1, Main->lbCompact2, Main->lbCompact3, Main->lbCompact4,
                                         Main->lbCompact5};
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(lines[i].isNull());
        EXPECT_EQ(lines[i]->x(), 138);
        EXPECT_EQ(lines[i]->width(), W - 138 - 2);
        EXPECT_GE(lines[i]->width(), Main->fontMetrics().horizontalAdvance(texts[i])) << texts[i].toStdString();
        EXPECT_TRUE(lines[i]->isVisible());
        EXPECT_EQ(ShownText(*lines[i]), texts[i]);
        if (i > 0) {
            EXPECT_GE(lines[i]->y(), lines[i - 1]->y() + lines[i - 1]->height());
        }
    }
    EXPECT_EQ(Main->lbCompact1->Caption(), "20[f Gray; seconds]");
    EXPECT_EQ(Main->lbCompact1->ColorCuts()->GetItem(1)->Prop.Color, clGray);
    EXPECT_GE(Main->lbCompact1->y(), Main->pnDiag->y() + 5);
    EXPECT_LE(Main->lbCompact5->y() + Main->lbCompact5->height(), Main->pnDiag->y() + Main->pnDiag->height());

    // The one-pixel frame around the panel.
    const QImage img = Main->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TColor frame = MixColors(ColorToRGB(clBtnShadow), ColorToRGB(clBtnFace), 1, 2);
    EXPECT_EQ(img.pixel(0, 0), ColorToQColor(frame).rgb());
    EXPECT_EQ(img.pixel(W - 1, 100), ColorToQColor(frame).rgb());
    EXPECT_NE(img.pixel(2, 100), ColorToQColor(frame).rgb());

    PressKey(Qt::Key_Escape);
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_FALSE(Main->IsCompact());
    ASSERT_TRUE(WaitAnimationEnd());
    ExpectNormalWindow(client);
    const QImage normal = Main->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(normal.pixel(0, 0), ColorToQColor(frame).rgb()) << "no frame on the normal window";
}

TEST_F(CompactModeTest, ACompactRunEndsInTheNormalWindowAtItsOldPlace)
{
    const TWindowBounds before = Main->ClientBounds();
    SetRun("0", "1");
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitFor(
        [&] { return Main->lbState->text() == "Fulfilled threads: 1" && !Main->CompactState().isInCompactUncompact; }));
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_FALSE(Main->IsCompact());
    ExpectNormalWindow(before);
    // The menus work again.
    EXPECT_TRUE(Main->miSettings->menuAction()->isEnabled());
}

TEST_F(CompactModeTest, EscapeDuringTheShrinkReversesItAndStartIsIgnoredMeanwhile)
{
    const TWindowBounds before = Main->ClientBounds();
    SetRun("100", "1");
    PressKey(Qt::Key_Return); // the first step is taken at once, the rest waits for the timer
    ASSERT_TRUE(Main->CompactState().isInCompactUncompact);
    EXPECT_LT(Main->WindowBounds().Width, before.Width);
    PressKey(Qt::Key_Return); // ignored while the window changes
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(Main->IsCompact());
    EXPECT_EQ(Main->CurState(), scsNone);
    ASSERT_TRUE(WaitAnimationEnd());
    ExpectNormalWindow(before);
    EXPECT_EQ(Main->lbState->text(), "") << "no pause and no run took place";
}

TEST_F(CompactModeTest, AMovedPanelGrowsBackAtTheCornerWhereItLies)
{
    const TRect s = Screen();
    Main->move(s.Right - Main->width(), s.Bottom - Main->height());
    // The frame's top-left corner goes to the panel's, the client area where it lies in that frame.
    const TWindowBounds frame = Main->WindowBounds(), client = Main->ClientBounds();
    Compact();
    ASSERT_TRUE(WaitAnimationEnd());
    Main->move(s.Left + 10, s.Top + 20); // dragged to the top-left quarter
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(WaitAnimationEnd());
    EXPECT_EQ(ClientPlace(), (TPoint{s.Left + 10 + client.Left - frame.Left, s.Top + 20 + client.Top - frame.Top}));
    EXPECT_EQ(Main->centralWidget()->size(), QSize(493, 275));
    EXPECT_FALSE(Frameless());
}

TEST_F(CompactModeTest, SummaryLinesShowOutsideTextAsItIs)
{
    // Typed and translated text holds mark-up characters that must not open or close a piece.
    Main->edTime->setText("2]0;^");
    Main->edThreads->setText("[fRed;1] &x");
    Main->edStPause->setText("100");
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitAnimationEnd());
    ASSERT_FALSE(Main->lbCompact1.isNull());
    EXPECT_EQ(ShownText(*Main->lbCompact1), "2]0;^ seconds");
    EXPECT_EQ(ShownText(*Main->lbCompact5), "[fRed;1] &x threads");
    EXPECT_EQ(Main->lbCompact5->ColorCuts()->GetItem(0)->Prop.Color, clDefault);
    EXPECT_FALSE(Main->lbCompact5->ShowAccelChar());
}

// A rhythm's name as long as a translation may make it: the panel stays within the work area of its monitor with
// the chart, the Stop square and the status line on it; the line is cut, and its whole is the line's hint.
TEST_F(CompactModeTest, ALongSummaryLineIsCutToTheWorkArea)
{
    const TRect s = Screen();
    QString name = "1 -";
    while (Main->fontMetrics().horizontalAdvance(name) < 3 * s.Width())
        name += " Monotonous constant CPU loading";
    Main->cbStyle->setItemText(0, name);
    Compact();
    const TWindowBounds panel = Main->WindowBounds();
    EXPECT_GE(panel.Left, s.Left);
    EXPECT_LE(panel.Left + panel.Width, s.Right);
    EXPECT_EQ(panel.Height, 171);
    QWidget *const client = Main->centralWidget();
    for (QWidget *w : std::initializer_list<QWidget *>{Main->pnDiag, Main->pnPrg, Main->sbStop, Main->pnClose,
                                                       Main->lbState, Main->lbCompact1, Main->lbCompact4}) {
        const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client->rect().contains(r)) << w->objectName().toStdString() << " reaches " << r.right();
    }
    const QString shown = ShownText(*Main->lbCompact4);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(Main->fontMetrics().horizontalAdvance(shown), Main->lbCompact4->width());
    EXPECT_EQ(Main->lbCompact4->toolTip(), name);
    EXPECT_EQ(ShownText(*Main->lbCompact1), "1 seconds");
    EXPECT_TRUE(Main->lbCompact1->toolTip().isEmpty());
}

TEST_F(CompactModeTest, PinSetsAndClearsStayOnTop)
{
    Main->sbPin->click();
    EXPECT_TRUE(Main->sbPin->isChecked());
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(Main->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    Main->sbPin->click();
    EXPECT_FALSE(Main->sbPin->isChecked());
    EXPECT_FALSE(OnTop());
    EXPECT_FALSE(Main->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    Main->SetPinDown(true);
    EXPECT_TRUE(Main->sbPin->isChecked());
    EXPECT_TRUE(OnTop());
    Main->SetPinDown(true);
    EXPECT_TRUE(OnTop());
    Main->SetPinDown(false);
    EXPECT_FALSE(OnTop());
}

TEST_F(CompactModeTest, PinStaysThroughThePanelAndItsStopButton)
{
    Main->SetPinDown(true);
    Compact();
    ASSERT_TRUE(WaitAnimationEnd());
    EXPECT_TRUE(OnTop());
    Main->sbStop->click(); // the panel's own stop button
    EXPECT_EQ(Main->CurState(), scsNone);
    ASSERT_TRUE(WaitAnimationEnd());
    EXPECT_FALSE(Frameless());
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(Main->sbPin->isChecked());
}

TEST_F(CompactModeTest, AutoPinPinsForARunOnly)
{
    Main->miCompact->setChecked(false);
    const struct {
        bool AutoPin, PinnedBefore, PinnedDuring, PinnedAfter;
    } cases[] = {
        {true, false, true, false},
        {true, true, true, true},
        {false, false, false, false},
    };
    for (const auto &c : cases) {
        Main->miAutoPin->setChecked(c.AutoPin);
        Main->SetPinDown(c.PinnedBefore);
        SetRun("100", "1");
        PressKey(Qt::Key_Return);
        ASSERT_EQ(Main->CurState(), scsWaitStart);
        EXPECT_EQ(OnTop(), c.PinnedDuring) << c.AutoPin << c.PinnedBefore;
        EXPECT_EQ(Main->sbPin->isChecked(), c.PinnedDuring);
        PressKey(Qt::Key_Escape);
        EXPECT_EQ(OnTop(), c.PinnedAfter) << c.AutoPin << c.PinnedBefore;
        EXPECT_EQ(Main->sbPin->isChecked(), c.PinnedAfter);
    }
}

TEST_F(CompactModeTest, MenuOptionsFlipTheirMarkAndStoreItAtOnce)
{
    for (const auto &[item, name] : {std::pair{Main->miCompact, "Compact"}, std::pair{Main->miAutoPin, "AutoPin"}}) {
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
    // Each dying child makes a fixture of its own, whose folder it cannot remove: it goes into this one's.
    const EnvOverride ChildTemp("TMPDIR", QFile::encodeName(Dir.path()));
    EXPECT_EXIT(
        {
            Compact();
            WaitAnimationEnd();
            Main->sbClose->click();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EXIT(Main->EmergencyClose(), testing::ExitedWithCode(1), "");
}
