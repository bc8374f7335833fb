/*
 * Tests how the main window hands its run settings to a clone of the program. BuildCloneParams
 * writes eleven command-line numbers. ParseCloneParams reads them back into TRunSettings, holding
 * each value within its range and the position on the window's monitor. SetInstanceParams hands
 * them to the window, and later LoadSettings and RestorePosition calls take them instead of the
 * stored values. StartClone runs a program with these arguments.
 */
#include "CloneArgs.h"
#include "MainWindowFixture.h"
#include "VorplexRunSettings.h"
#include "zorUni_LibControls.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace {

using MainClone = MainWindowFixture;

// The monitor bounds that ParseCloneParams clamps X and Y against.
TRect WindowMonitor(const TfmMain &W)
{
    TRect R;
    GetMonitorBoundsOfWindow(&W, R);
    return R;
}

// Values out of range are held rather than rejected: 0 threads becomes 1 and 250000 becomes
// 100000. A position of −50 moves to the monitor's left and top edge, and 99999 to Right−5 and
// Bottom−5. Only exactly eleven numbers parse; ten or twelve fail.
TEST_F(MainClone, ReadsTheCommandLineAgainstTheWindowsListsAndMonitor)
{
    const TRect M = WindowMonitor(*Main);
    TRunSettings P;
    ASSERT_TRUE(Main->ParseCloneParams(Args("x y 99 99 99 0 yes 1 1 0 0"), P));
    EXPECT_EQ(P, (TRunSettings{3, 20, 6, 5, 6, 1, false, true, true, std::max(0, M.Left), std::max(0, M.Top)}));
    ASSERT_TRUE(Main->ParseCloneParams(Args("3 20 5 3 0 1 1 1 0 -50 -50"), P));
    EXPECT_EQ(Point(P.X, P.Y), Point(M.Left, M.Top));
    ASSERT_TRUE(Main->ParseCloneParams(Args("3 20 5 3 0 250000 1 1 0 99999 99999"), P));
    EXPECT_EQ(P.Threads, 100000);
    EXPECT_EQ(Point(P.X, P.Y), Point(M.Right - 5, M.Bottom - 5));
    for (const char *Line : {"3 20 5 3 0 1 1 1 0 0", "3 20 5 3 0 1 1 1 0 0 0 0"})
        EXPECT_FALSE(Main->ParseCloneParams(Args(Line), P)) << Line;
}

// The clone's numbers beat the stored PauseBefore and Compact, and the pause of −5 is held at 0.
// The pin is set with a click, so its handler runs exactly once. Saving template "t" and then
// triggering it restores the run controls from the store, while Compact ends up unchecked.
TEST_F(MainClone, CloneValuesReplaceTheStoredOnes)
{
    StoreInt("PauseBefore", 9);
    StoreInt("Compact", 0);
    int PinClicks = 0;
    QObject::connect(Main->sbPin, &QToolButton::clicked, [&] { ++PinClicks; });
    Main->SetInstanceParams(Args("-5 7 1 2 3 250000 1 0 1 10 10"));
    Main->LoadSettings(QString());
    EXPECT_EQ(RunControls(), "0 7 1 2 3 100000"); // a negative pause held at the edit's least
    EXPECT_TRUE(Main->miCompact->isChecked());
    EXPECT_FALSE(Main->miAutoPin->isChecked());
    EXPECT_TRUE(Main->sbPin->isChecked());
    EXPECT_EQ(PinClicks, 1);

    // A template is read from the store even then.
    Main->SaveSettings(QStringLiteral("t"));
    SetRunControls("9", "0", 0, 0, 0, "1");
    TemplItem("t")->trigger();
    EXPECT_EQ(RunControls(), "0 7 1 2 3 100000");
    EXPECT_FALSE(Main->miCompact->isChecked());
}

// With the wrong count the clone values are ignored: the stored pause 9 and the default controls
// show, and the pin stays off.
TEST_F(MainClone, TenOrTwelveParametersMeanTheStore)
{
    StoreInt("PauseBefore", 9);
    for (const char *Line : {"1 7 1 2 3 5 1 0 1 10", "1 7 1 2 3 5 1 0 1 10 10 10"}) {
        Main->SetInstanceParams(Args(Line));
        Main->LoadSettings(QString());
        EXPECT_EQ(RunControls(), "9 20 5 3 0 1") << Line;
        EXPECT_FALSE(Main->sbPin->isChecked()) << Line;
    }
}

// The stored Place would put the window elsewhere, so the position 120,130 shows the clone's
// values win. 99999,−99999 is held to Right−5 and Top.
TEST_F(MainClone, WindowGoesToTheClonesPlaceInsteadOfTheStoredOne)
{
    const TRect M = WindowMonitor(*Main);
    StoreStr("Place", QStringLiteral("%1x%2=Nl60t60w493h300").arg(M.Width()).arg(M.Height()));
    Main->SetInstanceParams(Args("3 20 5 3 0 1 1 1 0 120 130"));
    ASSERT_TRUE(M.Left <= 120 && M.Top <= 130 && M.Right > 200 && M.Bottom > 200);
    Main->RestorePosition();
    EXPECT_EQ(Main->pos(), QPoint(120, 130));
    Main->SetInstanceParams(Args("3 20 5 3 0 1 1 1 0 99999 -99999"));
    Main->RestorePosition();
    EXPECT_EQ(Main->pos(), QPoint(M.Right - 5, M.Top));
}

// The clone's place is the window's position plus 47 and 48 (100 becomes 147, 200 becomes 248).
// Params[9] is X. Near the right edge X moves left of the window, and parsing Params in another
// window and formatting it again gives the same list.
TEST_F(MainClone, CloneGetsTheSettingsAndAPlaceBesideTheWindow)
{
    const TRect Work = TRect::fromQRect(QGuiApplication::primaryScreen()->availableGeometry());
    SetRunControls("4", "30", 2, 1, 3, "64");
    Main->miCompact->setChecked(true);
    Main->miAutoPin->setChecked(false);
    Main->sbPin->setChecked(true);
    Main->move(Work.Left + 100, Work.Top + 200);
    ASSERT_LE(Work.Left + 147 + Main->frameGeometry().width(), Work.Right);
    ASSERT_LE(Work.Top + 248 + Main->frameGeometry().height(), Work.Bottom);
    const QStringList Params = Main->BuildCloneParams();
    const QStringList Place{QString::number(Work.Left + 147), QString::number(Work.Top + 248)};
    EXPECT_EQ(Params, Args("4 30 2 1 3 64 1 0 1") + Place);

    // Near the work area's right edge the clone moves left so that it stays inside.
    Main->move(Work.Right - Main->frameGeometry().width() / 2, Work.Top + 100);
    const QStringList NearEdge = Main->BuildCloneParams();
    const Integer X = NearEdge[9].toInt();
    EXPECT_LE(X + Main->frameGeometry().width(), Work.Right);
    EXPECT_LT(X, Main->x());

    // What one window writes, another reads back as it was.
    TfmMain Other;
    TRunSettings P;
    ASSERT_TRUE(Other.ParseCloneParams(Params, P));
    EXPECT_EQ(FormatCloneParams(P), Params);
}

// Each folder name holds blanks, quotes, shell characters or a leading dash. StartClone must
// return 0, and the recorded arguments must equal BuildCloneParams. No "pwned" file appearing
// shows that no shell read the name. An empty program path gives a non-zero result.
TEST_F(MainClone, StartsTheProgramWithTheElevenNumbersWhateverItsFolder)
{
    const QString Folders[] = {
        QStringLiteral("plain"),
        QStringLiteral("with  blanks "),
        QStringLiteral("quote\"s and 'apostrophes'"),
        QStringLiteral("$(touch pwned);&|<>*`touch pwned`"),
        QStringLiteral("-starts with a dash"),
    };
    const QStringList Expected = Main->BuildCloneParams();
    for (const QString &Folder : Folders) {
        ASSERT_TRUE(QDir(Dir.path()).mkpath(Folder));
        const QString Program = ProgramRecorder::WriteScript(Dir.filePath(Folder), QStringLiteral("vor plex"));
        ASSERT_FALSE(Program.isEmpty());
        ASSERT_EQ(Main->StartClone(Program), 0u) << Folder.toStdString();
        ASSERT_TRUE(ProgramRecorder::WaitForRecord(Program)) << Folder.toStdString();
        EXPECT_EQ(ProgramRecorder::RecordedArgs(Program), Expected) << Folder.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("pwned"))));
    EXPECT_NE(Main->StartClone(QString()), 0u);
}

} // namespace
