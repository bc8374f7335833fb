#include "Graphics.h"
#include "VorplexChart.h"
#include "MainWindowFixture.h"
#include "VorplexImages.h"
#include "SchedTestSupport.h"
#include "VorplexLng.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Strings.h"
#include "ScopedOverride.h"
#include "VorplexLngs.h"
#include "VorplexMain.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {
class MainWindowTest : public MainWindowFixture {
protected:
    void SetUp() override { ShowAsAfterStart(); }
    void SetRun(const char *pause, const char *time, const char *threads)
    {
        Main->edStPause->setText(pause);
        Main->edTime->setText(time);
        Main->edThreads->setText(threads);
        Main->cbStyle->setCurrentIndex(0);
        Main->miCompact->setChecked(false); // the normal window runs the load itself
    }
    // Enter is handled by the window before its controls; a run returns when it is over.
    void PressEnter() { QTest::keyClick(Main->edThreads, Qt::Key_Return); }
    QImage Chart() { return Main->pnDiag->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
} // namespace

TEST_F(MainWindowTest, LaysOutTheFormAndStartsIdleWithDefaults)
{
    EXPECT_EQ(Main->centralWidget()->size(), QSize(493, 275));
    EXPECT_EQ(Main->pnDiag->geometry(), QRect(8, 162, 130, 106));
    EXPECT_EQ(Main->bDo->geometry(), QRect(344, 220, 138, 49));
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_EQ(Main->windowTitle(), "Vorplex - Emulator of CPU load");
    EXPECT_EQ(Main->lbState->text(), ""); // no run yet
    EXPECT_EQ(Main->cbPriority->count(), 7);
    EXPECT_EQ(Main->cbPriorClass->count(), 6);
    EXPECT_EQ(Main->cbStyle->count(), 7);
    EXPECT_EQ(Main->edStPause->text(), "3");
    EXPECT_EQ(Main->edTime->text(), "20");
    EXPECT_EQ(Main->cbPriority->currentIndex(), 5);
    EXPECT_EQ(Main->cbPriorClass->currentIndex(), 3);
    EXPECT_EQ(Main->edThreads->text(), "1");
    EXPECT_EQ(Main->bDo->text(), "Run CPU Stressing!");
    // No stored position: centred on the screen.
    const QPoint offCentre = Main->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4); // halves of odd sizes
}

// The menus' glyphs are drawn as their menu first opens; the items must have them by the time it shows.
TEST_F(MainWindowTest, EveryMenuItemWithAGlyphHasItWhenItsMenuShows)
{
    const struct {
        QMenu *Menu;
        QAction *Item;
        int Image;
    } Cases[] = {{Main->miFile, Main->miStart, 0},
                 {Main->miFile, Main->miUpdates, 2},
                 {Main->miTempls, Main->miSaveSet, 4},
                 {Main->miHelp, Main->miHelpHelp, 3},
                 {Main->miHelp, Main->miCautions, 3}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Item->text().toStdString());
        C.Menu->popup(QPoint(0, 0));
        EXPECT_EQ(C.Item->icon().cacheKey(), MainImageList().Icon(C.Image).cacheKey());
        C.Menu->close();
        C.Menu->popup(QPoint(0, 0)); // and keeps it when it opens again
        EXPECT_EQ(C.Item->icon().cacheKey(), MainImageList().Icon(C.Image).cacheKey());
        C.Menu->close();
    }
}

TEST_F(MainWindowTest, ChartFrameAndEmptyPlotArePainted)
{
    const QImage img = Chart();
    EXPECT_EQ(img.pixel(0, 0), Rgb(0x2C2E2C)); // panel
    EXPECT_EQ(img.pixel(2, 2), Rgb(0x4B5149)); // one-pixel frame outside the plot
    EXPECT_EQ(img.pixel(3, 3), Rgb(0x373B37)); // tile background, above the first dash
    EXPECT_EQ(img.pixel(4, 5), Rgb(0x41463E)); // first dash, even column of the first tile
    EXPECT_EQ(img.pixel(5, 5), Rgb(0x3B403B));
}

TEST_F(MainWindowTest, RunWithoutPauseEndsByTimeAndCountsItsThreads)
{
    SetRun("0", "2", "2"); // long enough for one sample
    PressEnter();
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 2");
    EXPECT_EQ(Main->windowTitle(), "Vorplex - Emulator of CPU load");
    EXPECT_TRUE(Main->edTime->isEnabled());
    // The run's samples stay on the chart in the idle colours, newest at the right edge.
    const QImage img = Chart();
    const int bottom = Main->pnDiag->height() - 4;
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
    QTimer::singleShot(400, Main.get(), [&] {
        titleDuringRun = Main->windowTitle();
        QTest::keyClick(Main.get(), Qt::Key_Escape);
    });
    PressEnter();
    EXPECT_EQ(titleDuringRun, "CPU STRESSING!!!");
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 2");
}

// A thread of the long comb sleeps 4 s before it sees the stop: meanwhile the window shows that it is still
// stopping, and Start is disabled rather than deaf.
TEST_F(MainWindowTest, WhileTheStopWaitsForALongRhythmStartIsDisabled)
{
    SetRun("0", "60", "1");
    Main->cbStyle->setCurrentIndex(5);
    QString stateWhileStopping;
    bool startEnabledWhileStopping = true;
    QTimer::singleShot(300, Main.get(), [&] {
        QTest::keyClick(Main.get(), Qt::Key_Escape);
        QTimer::singleShot(300, Main.get(), [&] {
            stateWhileStopping = Main->lbState->text();
            startEnabledWhileStopping = Main->bDo->isEnabled();
            PressEnter(); // refused: not a second run
        });
    });
    PressEnter();
    EXPECT_EQ(stateWhileStopping, "Threads left stop: 1");
    EXPECT_FALSE(startEnabledWhileStopping);
    EXPECT_TRUE(Main->bDo->isEnabled());
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 1");
}

namespace {
std::set<pid_t> ThreadsAt(const TSchedLevel &level)
{
    std::set<pid_t> tids;
    for (const QString &name : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (KernelLevel(name.toInt()) == level)
            tids.insert(name.toInt());
    return tids;
}
} // namespace

TEST_F(MainWindowTest, DuringARunTheWindowRunsAheadAndTheLoadAtItsOwnLevel)
{
    if (!ReadRaiseRights().CapSysNice)
        GTEST_SKIP() << "needs CAP_SYS_NICE";
    const TSchedLevel ahead{TSchedLevel::skRoundRobin, 17};
    SetRun("0", "60", "4");
    Main->cbPriorClass->setCurrentIndex(3); // Above normal
    Main->cbPriority->setCurrentIndex(5);   // Highest
    TSchedLevel loadLevel;
    ASSERT_TRUE(SchedLevelFor(ABOVE_NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_HIGHEST, loadLevel));
    std::set<pid_t> aheadDuringRun, atLoadLevel;
    // Looked at once every load thread has taken its level (or a loaded machine's patience ran out).
    QTimer look;
    const QDeadlineTimer patience(60000);
    QObject::connect(&look, &QTimer::timeout, Main.get(), [&] {
        atLoadLevel = ThreadsAt(loadLevel);
        if (atLoadLevel.size() < 4 && !patience.hasExpired())
            return;
        look.stop();
        aheadDuringRun = ThreadsAt(ahead);
        QTest::keyClick(Main.get(), Qt::Key_Escape);
    });
    look.start(10);
    PressEnter();
    EXPECT_TRUE(aheadDuringRun.contains(gettid())) << "the window's thread";
    EXPECT_EQ(atLoadLevel.size(), 4u) << "load threads at the level asked for";
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 4");
    EXPECT_TRUE(ThreadsAt(ahead).empty()) << "still ahead after the run";
    EXPECT_EQ(KernelLevel(), (TSchedLevel{TSchedLevel::skNice, 0}));
}

TEST_F(MainWindowTest, EnterDuringARunAndEscapeInThePauseRunNothing)
{
    SetRun("5", "1", "1");
    PressEnter();
    EXPECT_EQ(Main->CurState(), scsWaitStart);
    EXPECT_EQ(Main->windowTitle(), "About to start stressing ...");
    PressEnter(); // ignored: not idle
    EXPECT_EQ(Main->CurState(), scsWaitStart);
    QTest::keyClick(Main.get(), Qt::Key_Escape);
    EXPECT_EQ(Main->CurState(), scsNone);
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 0");
    QTest::qWait(100); // the pause timer is gone: nothing starts later
    EXPECT_EQ(Main->CurState(), scsNone);
}

TEST_F(MainWindowTest, BadNumbersInTheEditsAreHeldToSaneValues)
{
    SetRun("-3", "-7", "0"); // no pause, no time, one thread
    PressEnter();
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 1");
    EXPECT_LT(Main->pbTime->minimum(), Main->pbTime->maximum()) << "0 .. 0 is the busy indicator";
    EXPECT_EQ(Main->pbTime->value(), Main->pbTime->minimum());
    SetRun("x", "y", "z");
    PressEnter();
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 1");
}

// A status text wider than the line (a long translation, a large count, an error of the system) keeps its start,
// which says what it is about, and its last number whole; what lies between gives way. The whole text is the
// line's hint.
TEST_F(MainWindowTest, ALongStatusTextKeepsItsStartAndItsNumber)
{
    struct Case {
        QString Row;   // row 13, "Fulfilled threads: %s"
        QString Start; // what the line shows first
        QString Ends;  // ... and last
    };
    const Case Cases[] = {
        {"Threads that were fulfilled in this run of the program: %s", "Threads that", "…0"},
        {"Too many threads! Created: %s. No more could be made by the system at this time.", "Too many", ""},
        {"settings.txt: Too many levels of symbolic links %s", "settings.txt: Too", "…0"},
    };
    for (const Case &C : Cases) {
        std::optional<ScopedValue<QString>> Long;
        Long.emplace(MesTable[13].NewText, C.Row);
        SetRun("5", "1", "1");
        PressEnter();
        QTest::keyClick(Main.get(), Qt::Key_Escape);
        const QString Whole = QString(C.Row).replace("%s", "0");
        const QString Text = Main->lbState->text();
        EXPECT_TRUE(Text.startsWith(C.Start)) << Text.toStdString();
        EXPECT_TRUE(Text.endsWith(C.Ends)) << Text.toStdString();
        EXPECT_TRUE(Text.contains(QChar(0x2026))) << Text.toStdString();
        EXPECT_LE(Main->lbState->geometry().right(), Main->pbTime->geometry().right() + 8) << Text.toStdString();
        EXPECT_EQ(Main->lbState->toolTip(), Whole);
    }
    SetRun("5", "1", "1");
    PressEnter();
    QTest::keyClick(Main.get(), Qt::Key_Escape);
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 0");
    EXPECT_EQ(Main->lbState->toolTip(), QString());
}

namespace {
// A window whose status line a test may set as a run does.
class TStatusWindow : public TfmMain {
public:
    using TfmMain::ShowRunState;
};
} // namespace

// Every status text of a run, at its longest number, shows whole in the status line, in English and in German: a
// text a little wider than the line is drawn narrower instead of losing a word.
TEST(MainWindowStatusLine, ShowsEveryTextOfARunWholeInEnglishAndGerman)
{
    if (!QFileInfo::exists(FormFontFile))
        GTEST_SKIP() << "the texts are measured in the form font, which this machine lacks";
    RegisterFormFont();
    const auto English = qScopeGuard([] { ResetMesTexts(); });
    QString Most, German;
    IntToStrThousands(TfmMain::GetThreadsMax(), Most);
    const QString LangFile = QFileInfo(QStringLiteral(VORPLEX_APP_PATH)).path() + "/Langs/de.lng";
    ASSERT_TRUE(LoadFileToStrW(German, LangFile, LangFileMaxBytes));
    struct Case {
        int Row;
        QString Number;
    };
    // Row 12 counts the threads made before the one that failed, so fewer than the most asked for.
    const Case Cases[] = {{5, {}}, {6, {}}, {9, Most}, {10, Most}, {11, Most}, {12, "99999"}, {13, Most}};
    for (const bool InGerman : {false, true}) {
        SCOPED_TRACE(InGerman ? "German" : "English");
        if (InGerman)
            for (const TLangText &Row : ParseLangText(German))
                MesTable[size_t(Row.Index)].NewText = Row.Text;
        TStatusWindow Window;
        Window.show();
        for (const Case &C : Cases) {
            // As the run control shows its error: the line break a blank.
            const QString Text = C.Number.isEmpty() ? GetMes(C.Row)
                                 : C.Row == 12      ? FormatMes(C.Row, C.Number.toInt()).replace(u'\r', u' ')
                                                    : FormatMes(C.Row, C.Number);
            SCOPED_TRACE(Text.toStdString());
            Window.ShowRunState(Text);
            EXPECT_EQ(Window.lbState->text(), Text);
            EXPECT_LE(Window.lbState->x() + Window.lbState->width(), Window.pnPrg->width());
            EXPECT_LE(QFontMetrics(Window.lbState->font()).horizontalAdvance(Text), Window.lbState->width());
            EXPECT_EQ(Window.lbState->toolTip(), QString());
        }
    }
}

namespace {
// The whole numbers of a text: runs of digits with the separators between them.
QStringList NumbersOf(const QString &Text)
{
    static const QRegularExpression Number(QStringLiteral("\\d+(?:[,.\\x{a0}\\x{202f} ]\\d+)*"));
    QStringList Numbers;
    for (auto It = Number.globalMatch(Text); It.hasNext();)
        Numbers << It.next().captured();
    return Numbers;
}
} // namespace

// However narrow the line, a text keeps its start and cuts no number: the numbers shown are numbers of the text,
// and its last one is shown whole where the room allows.
TEST_F(MainWindowTest, TheStatusLineKeepsAStartAndWholeNumbers)
{
    const QFontMetrics Metrics(Main->lbState->font());
    const QString Texts[] = {
        "Too many threads! Created: 25364.",
        "Threads left stop: 24,736",
        "settings.txt: Too many levels of symbolic links",
        "Fulfilled threads: 1,234,567 of 2,000,000 asked for by the user",
        "Gestartete Threads: 100.000",
        "Threads started: 12,345,678",
    };
    for (const QString &Text : Texts) {
        for (int Room = 60; Room <= 200; Room += 7) {
            const QString Shown = TfmMain::ElidedStatus(Text, Metrics, Room);
            SCOPED_TRACE(Shown.toStdString() + " in " + std::to_string(Room));
            EXPECT_LE(Metrics.horizontalAdvance(Shown), Room);
            if (Shown == Text)
                continue;
            const QString Head = Shown.section(QChar(0x2026), 0, 0);
            EXPECT_FALSE(Head.isEmpty());
            EXPECT_TRUE(Text.startsWith(Head));
            const QStringList Whole = NumbersOf(Text);
            for (const QString &Number : NumbersOf(Shown))
                EXPECT_TRUE(Whole.contains(Number)) << Number.toStdString();
            // The last number stays where it and what follows it take at most half the room.
            const QString FromLast = Whole.isEmpty() ? QString() : Text.mid(Text.lastIndexOf(Whole.last()));
            if (!Whole.isEmpty() && Metrics.horizontalAdvance(FromLast + QChar(0x2026)) <= Room / 2) {
                EXPECT_TRUE(Shown.endsWith(FromLast));
            }
        }
    }
}

// The scale labels' small face has a line lower than its digits: their boxes hold the whole ink, inside the chart.
TEST_F(MainWindowTest, ChartScaleLabelsHoldTheWholeHeightOfTheirDigits)
{
    for (QLabel *Label : {Main->lbMin, Main->lbMax}) {
        const QFontMetrics Metrics(Label->font());
        const QRect Ink = Metrics.tightBoundingRect(Label->text());
        EXPECT_TRUE(Label->alignment() & Qt::AlignBottom);
        EXPECT_GE(Label->height() - Metrics.descent() + Ink.top(), 0) << Label->text().toStdString();
        EXPECT_GE(Label->y(), 1);
        EXPECT_LE(Label->y() + Label->height(), Main->pnDiag->height() - 1);
    }
}
