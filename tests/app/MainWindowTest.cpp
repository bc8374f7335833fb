#include "Graphics.h"
#include "VorplexChart.h"
#include "VorplexMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The window with its settings store in a folder of its own, shown and set up as after start-up.
class MainWindowTest : public testing::Test {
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
    }
    void TearDown() override
    {
        FWindow.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }
    void SetRun(const char *pause, const char *time, const char *threads)
    {
        FWindow->edStPause->setText(pause);
        FWindow->edTime->setText(time);
        FWindow->edThreads->setText(threads);
        FWindow->cbStyle->setCurrentIndex(0);
    }
    // Enter is handled by the window before its controls; a run returns when it is over.
    void PressEnter() { QTest::keyClick(FWindow->edThreads, Qt::Key_Return); }
    QImage Chart() { return FWindow->pnDiag->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir FConfig;
    std::unique_ptr<TfmMain> FWindow;
};

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
} // namespace

TEST_F(MainWindowTest, LaysOutTheFormAndStartsIdleWithDefaults)
{
    EXPECT_EQ(FWindow->centralWidget()->size(), QSize(493, 275));
    EXPECT_EQ(FWindow->pnDiag->geometry(), QRect(8, 162, 130, 106));
    EXPECT_EQ(FWindow->bDo->geometry(), QRect(344, 220, 138, 49));
    EXPECT_EQ(FWindow->CurState(), scsNone);
    EXPECT_EQ(FWindow->windowTitle(), "Vorplex - Emulator of CPU load");
    EXPECT_EQ(FWindow->lbState->text(), ""); // no run yet
    EXPECT_EQ(FWindow->cbPriority->count(), 7);
    EXPECT_EQ(FWindow->cbPriorClass->count(), 6);
    EXPECT_EQ(FWindow->cbStyle->count(), 7);
    EXPECT_EQ(FWindow->edStPause->text(), "3");
    EXPECT_EQ(FWindow->edTime->text(), "20");
    EXPECT_EQ(FWindow->cbPriority->currentIndex(), 5);
    EXPECT_EQ(FWindow->cbPriorClass->currentIndex(), 3);
    EXPECT_EQ(FWindow->edThreads->text(), "1");
    EXPECT_EQ(FWindow->bDo->text(), "Run CPU Stressing!");
}

TEST_F(MainWindowTest, ChartFrameAndEmptyPlotArePainted)
{
    const QImage img = Chart();
    EXPECT_EQ(img.pixel(0, 0), Rgb(0x2C2E2C));  // panel
    EXPECT_EQ(img.pixel(2, 2), Rgb(0x4B5149));  // one-pixel frame outside the plot
    EXPECT_EQ(img.pixel(3, 3), Rgb(0x373B37));  // tile background, above the first dash
    EXPECT_EQ(img.pixel(4, 5), Rgb(0x41463E));  // first dash, even column of the first tile
    EXPECT_EQ(img.pixel(5, 5), Rgb(0x3B403B));
}

TEST_F(MainWindowTest, RunWithoutPauseEndsByTimeAndCountsItsThreads)
{
    SetRun("0", "2", "2"); // long enough for one sample
    PressEnter();
    EXPECT_EQ(FWindow->CurState(), scsNone);
    EXPECT_EQ(FWindow->lbState->text(), "Fulfilled threads: 2");
    EXPECT_EQ(FWindow->windowTitle(), "Vorplex - Emulator of CPU load");
    EXPECT_TRUE(FWindow->edTime->isEnabled());
    // The run's samples stay on the chart in the idle colours, newest at the right edge.
    const QImage img = Chart();
    const int bottom = FWindow->pnDiag->height() - 4;
    bool anyBar = false;
    for (int x = 0; x < img.width(); ++x)
        for (TColor idle : {0x329531u, 0x6CCE6Cu, 0x406B40u, 0x5F7A5Fu})
            anyBar |= img.pixel(x, bottom) == Rgb(idle);
    EXPECT_TRUE(anyBar);
}

TEST_F(MainWindowTest, EscapeStopsARunningLoad)
{
    SetRun("0", "60", "2");
    QString titleDuringRun;
    QTimer::singleShot(400, FWindow.get(), [&] {
        titleDuringRun = FWindow->windowTitle();
        QTest::keyClick(FWindow.get(), Qt::Key_Escape);
    });
    PressEnter();
    EXPECT_EQ(titleDuringRun, "CPU STRESSING!!!");
    EXPECT_EQ(FWindow->CurState(), scsNone);
    EXPECT_EQ(FWindow->lbState->text(), "Fulfilled threads: 2");
}

TEST_F(MainWindowTest, EnterDuringARunAndEscapeInThePauseRunNothing)
{
    SetRun("5", "1", "1");
    PressEnter();
    EXPECT_EQ(FWindow->CurState(), scsWaitStart);
    EXPECT_EQ(FWindow->windowTitle(), "About to start stressing ...");
    PressEnter(); // ignored: not idle
    EXPECT_EQ(FWindow->CurState(), scsWaitStart);
    QTest::keyClick(FWindow.get(), Qt::Key_Escape);
    EXPECT_EQ(FWindow->CurState(), scsNone);
    EXPECT_EQ(FWindow->lbState->text(), "Fulfilled threads: 0");
    QTest::qWait(100); // the pause timer is gone: nothing starts later
    EXPECT_EQ(FWindow->CurState(), scsNone);
}

TEST_F(MainWindowTest, BadNumbersInTheEditsAreHeldToSaneValues)
{
    SetRun("-3", "-7", "0"); // no pause, no time, one thread
    PressEnter();
    EXPECT_EQ(FWindow->lbState->text(), "Fulfilled threads: 1");
    SetRun("x", "y", "z");
    PressEnter();
    EXPECT_EQ(FWindow->lbState->text(), "Fulfilled threads: 1");
}
