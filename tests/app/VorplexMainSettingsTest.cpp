/*
 * Tests how the main window keeps its settings in the per-user settings store: six run controls
 * and two switches under the settings key, named templates under its Templates subkey, and the
 * window place per screen size. Most tests use MainWindowFixture, whose helpers set and read the
 * run controls (pause, time, priority, class priority, rhythm, threads) and write or read raw
 * stored values. Each test seeds the store, drives TfmMain through menu actions, dialogs or direct
 * save and load calls, then checks both the controls and what was stored. Modal dialogs and
 * message boxes are answered inside WithModal callbacks. Failure tests break the settings file on
 * disk and check that the failure is reported once while the file stays as it was.
 */
#include "ChildTests.h"
#include "MainWindowFixture.h"
#include "MessageReader.h"
#include "ScopedOverride.h"
#include "VorplexLngs.h"
#include "VorplexTempl.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <QProcessEnvironment>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>
#include <variant>

namespace {

using MainSettings = MainWindowFixture;

// Subkey piece placed between SettingsKey and a template name; key paths in the store use
// backslashes as separators, as SettingsKey + Templates + name below shows.
const QString Templates = QStringLiteral("\\Templates\\");

TEST_F(MainSettings, EmptyStoreGivesTheDefaults)
{
    // Every control is first set away from its default, so the check can only pass if loading an
    // empty store puts the defaults (pause 3, time 20, priority 5, class priority 3, rhythm 0,
    // threads 1) back.
    SetRunControls("9", "9", 0, 0, 6, "9");
    Main->miCompact->setChecked(false);
    Main->miAutoPin->setChecked(false);
    // An empty name loads from the settings key itself, not from a template.
    Main->LoadSettings(QString());
    EXPECT_EQ(RunControls(), "3 20 5 3 0 1");
    EXPECT_TRUE(Main->miCompact->isChecked());
    EXPECT_TRUE(Main->miAutoPin->isChecked());
}

// One stored value of the settings key and what the window shows for it.
struct StoredCase {
    const char *Name;
    // An Integer is written with StoreInt and a string with StoreStr; the string form builds the
    // wrong-type cases.
    std::variant<Integer, const char *> Stored;
    const char *Shown; // the run controls, or the two switches as "compact autopin"
};

// Gives googletest a readable parameter in failure output, e.g. Priority = "2" for a string and
// Priority = 9 for a number.
void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << c.Name << " = ";
    if (const Integer *n = std::get_if<Integer>(&c.Stored))
        *os << *n;
    else
        *os << '"' << std::get<const char *>(c.Stored) << '"';
}

class StoredValues : public MainSettings, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, AreClampedOrReplacedByTheirDefault)
{
    const StoredCase &c = GetParam();
    if (const Integer *n = std::get_if<Integer>(&c.Stored))
        StoreInt(c.Name, *n);
    else
        StoreStr(c.Name, QString::fromUtf8(std::get<const char *>(c.Stored)));
    Main->LoadSettings(QString());
    const QString Switches =
        QStringLiteral("%1 %2").arg(Main->miCompact->isChecked()).arg(Main->miAutoPin->isChecked());
    const std::string Shown = c.Shown;
    // Shown is told apart by its blanks: the two switches have one and the six run controls five,
    // so "0 1" is compared with the switches and "3 20 6 3 0 1" with the controls.
    EXPECT_EQ(std::count(Shown.begin(), Shown.end(), ' ') == 1 ? Switches.toStdString() : RunControls(), Shown);
}

// Priority is clamped to 0..6 (9 gives 6, -2 gives 0), ClassPriority to at most 5, Rhythm to at
// most 6 and Threads to 1..100000, while PauseBefore and Time keep any stored integer, even -5 or
// 2147483647. For the switches, 256 and 0x200 read as off while 2 and 0x1FF read as on, so they
// are not read as a plain nonzero test.
INSTANTIATE_TEST_SUITE_P(
    MainSettings, StoredValues,
    testing::Values(StoredCase{"Priority", 9, "3 20 6 3 0 1"}, StoredCase{"Priority", -2, "3 20 0 3 0 1"},
                    StoredCase{"ClassPriority", 6, "3 20 5 5 0 1"}, StoredCase{"Rhythm", 7, "3 20 5 3 6 1"},
                    StoredCase{"Rhythm", std::numeric_limits<Integer>::min(), "3 20 5 3 0 1"},
                    StoredCase{"Threads", 0, "3 20 5 3 0 1"}, StoredCase{"Threads", -40, "3 20 5 3 0 1"},
                    StoredCase{"Threads", 250000, "3 20 5 3 0 100000"},
                    StoredCase{"Threads", 100000, "3 20 5 3 0 100000"}, StoredCase{"PauseBefore", -5, "-5 20 5 3 0 1"},
                    StoredCase{"Time", 2147483647, "3 2147483647 5 3 0 1"}, StoredCase{"Compact", 0, "0 1"},
                    StoredCase{"Compact", 256, "0 1"}, StoredCase{"Compact", 2, "1 1"},
                    StoredCase{"AutoPin", 0x200, "1 0"}, StoredCase{"AutoPin", 0x1FF, "1 1"},
                    // Values of the wrong type count as missing.
                    StoredCase{"Priority", "2", "3 20 5 3 0 1"}, StoredCase{"PauseBefore", "7", "3 20 5 3 0 1"},
                    StoredCase{"Threads", "50", "3 20 5 3 0 1"}, StoredCase{"Compact", "0", "1 1"},
                    StoredCase{"AutoPin", "", "1 1"}));

TEST_F(MainSettings, SavedValuesLoadBackInANewWindow)
{
    // Every value differs from its default, so the fresh window cannot pass on defaults alone.
    SetRunControls("7", "45", 2, 1, 4, "64");
    Main->SaveAllSettings();
    for (const char *Name : {"PauseBefore", "Time", "Priority", "ClassPriority", "Rhythm", "Threads"}) {
        ASSERT_TRUE(Stored(Name)) << Name;
        // All six run values must be stored as integers, since a value of the wrong type loads as
        // missing.
        EXPECT_EQ(Stored(Name)->Type, SettingsStore::ValueType::Integer) << Name;
    }
    // The store outlives the window, so the new TfmMain loads what SaveAllSettings wrote.
    Main = std::make_unique<TfmMain>();
    Main->LoadSettings(QString());
    EXPECT_EQ(RunControls(), "7 45 2 1 4 64");
}

TEST_F(MainSettings, EditTextsAreSavedAsTheRunReadsThem)
{
    struct Case {
        const char *Pause, *Time, *Threads;
        Integer SavedPause, SavedTime, SavedThreads;
    };
    // Each row holds the typed pause, time and threads and the numbers expected in the store. Text
    // that is not a whole number (abc, 1.5, empty, or 2147483648, one past the largest 32-bit int)
    // saves 0 for pause and time and 1 for threads; blanks around a number are dropped, and 200000
    // threads is cut to 100000.
    const Case Cases[] = {
        {"abc", "1.5", "x", 0, 0, 1},
        {" 12 ", "-30", "200000", 12, -30, 100000},
        {"2147483648", "", "-3", 0, 0, 1},
    };
    for (const Case &c : Cases) {
        SetRunControls(c.Pause, c.Time, 0, 0, 0, c.Threads);
        // SaveSettingsTo must report success before the stored values are read.
        ASSERT_TRUE(Main->SaveSettingsTo(QString()));
        EXPECT_EQ(Stored("PauseBefore")->Number, c.SavedPause) << c.Pause;
        EXPECT_EQ(Stored("Time")->Number, c.SavedTime) << c.Time;
        EXPECT_EQ(Stored("Threads")->Number, c.SavedThreads) << c.Threads;
    }
}

// --- Templates ---

TEST_F(MainSettings, WithoutTemplatesTheMenuShowsTheEmptyListItem)
{
    // Emitting aboutToShow runs the menu's rebuild as opening it would; with no templates only the
    // empty-list item shows.
    emit Main->miTempls->aboutToShow();
    EXPECT_TRUE(Main->miEmptyList->isVisible());
    EXPECT_TRUE(TemplItems().isEmpty());
    Main->SaveSettings(QStringLiteral("first"));
    EXPECT_FALSE(Main->miEmptyList->isVisible());
    ASSERT_EQ(TemplItems().size(), 1);
    EXPECT_EQ(TemplItems()[0]->text(), "first");
}

TEST_F(MainSettings, TemplateIsStoredUnderItsValidNameAndMarkedLatest)
{
    SetRunControls("4", "30", 1, 2, 3, "8");
    // MakeTemplName turns the slash and the colon into blanks, so the typed a/b:c is stored and
    // listed as a b c.
    Main->SaveSettings(TfmMain::MakeTemplName(QStringLiteral("a/b:c")));
    EXPECT_EQ(Main->TemplNames(), QStringList{"a b c"});
    ASSERT_TRUE(TemplItem("a b c"));
    EXPECT_EQ(TemplItem("a b c")->text(), "a b c");
    // The template just saved is the only bold item and is recorded in LatestTempl.
    EXPECT_EQ(BoldItems(), QStringList{"a b c"});
    EXPECT_EQ(Stored("LatestTempl")->Text, "a b c");
    const QString SubKey = Templates + "a b c";
    EXPECT_EQ(Stored("Threads", SubKey)->Number, 8);
    // A template holds run values only: neither the Compact switch nor the window place is written
    // under it.
    EXPECT_FALSE(Stored("Compact", SubKey));
    EXPECT_FALSE(Stored("Place", SubKey));
    // The settings key got the same values.
    EXPECT_EQ(Stored("Rhythm")->Number, 3);
}

TEST_F(MainSettings, ChoosingATemplateLoadsItsValuesAndKeepsTheSwitchesOfTheSettingsKey)
{
    SetRunControls("4", "30", 1, 2, 3, "8");
    Main->SaveSettings(QStringLiteral("fast"));
    SetRunControls("0", "5", 6, 5, 0, "2");
    Main->SaveSettings(QStringLiteral("slow"));
    // The settings key says Compact and AutoPin off while the template's own AutoPin says on;
    // loading must take both switches from the settings key.
    StoreInt("Compact", 0);
    StoreInt("AutoPin", 1, Templates + "fast"); // a template's own switch is not read
    StoreInt("AutoPin", 0);
    // Both switches start on, so the expected off states can only come from the load.
    Main->miCompact->setChecked(true);
    Main->miAutoPin->setChecked(true);

    // Triggering the menu item loads the template, marks it bold and records it as latest.
    TemplItem("fast")->trigger();
    EXPECT_EQ(RunControls(), "4 30 1 2 3 8");
    EXPECT_FALSE(Main->miCompact->isChecked());
    EXPECT_FALSE(Main->miAutoPin->isChecked());
    EXPECT_EQ(BoldItems(), QStringList{"fast"});
    EXPECT_EQ(Stored("LatestTempl")->Text, "fast");

    TemplItem("slow")->trigger();
    EXPECT_EQ(RunControls(), "0 5 6 5 0 2");
    EXPECT_EQ(BoldItems(), QStringList{"slow"});
}

TEST_F(MainSettings, NamesThatDifferOnlyInCaseAreOneTemplate)
{
    SetRunControls("1", "10", 0, 0, 0, "1");
    Main->SaveSettings(QStringLiteral("Fast"));
    SetRunControls("2", "20", 1, 1, 1, "2");
    // FAST overwrites the template saved as Fast and keeps the first spelling, which triggering
    // Fast shows by loading the second save's values.
    Main->SaveSettings(QStringLiteral("FAST"));
    EXPECT_EQ(Main->TemplNames(), QStringList{"Fast"});
    EXPECT_EQ(BoldItems(), QStringList{"Fast"});
    SetRunControls("9", "9", 6, 5, 6, "9");
    TemplItem("Fast")->trigger();
    EXPECT_EQ(RunControls(), "2 20 1 1 1 2");
}

TEST_F(MainSettings, AnyCharactersAndLongNamesReachTheirOwnKey)
{
    // 3001 characters; the final y shows whether the cut caption keeps the name's end.
    const QString Long = QString(3000, u'x') + u'y';
    // Names with characters that are special in menus, paths or Unicode: an ampersand and a tab,
    // backslashes, dots, outer blanks, quotes and wildcard signs, non-Latin text with an emoji, a
    // lone surrogate and a path stepping upward. Each must reach a key of its own.
    const QString Typed[] = {
        Long,
        QStringLiteral("R&D\t1"),
        QStringLiteral("back\\slash"),
        QStringLiteral(".."),
        QStringLiteral(" x "),
        QStringLiteral("\"quoted\" *?<>|"),
        QString::fromUtf8("ünï¢ødé 🚀"),
        QString(QChar(0xD800)) + QStringLiteral("lone"),
        QStringLiteral("x\\..\\..\\Vorplex"),
    };
    QStringList Names;
    for (int i = 0; i < int(std::size(Typed)); ++i) {
        // Each template gets pause 100 + i, so loading it back tells which key was read.
        SetRunControls(QString::number(100 + i), "20", 5, 3, 0, "1");
        Main->SaveSettings(TfmMain::MakeTemplName(Typed[i]));
        Names << TfmMain::MakeTemplName(Typed[i]);
    }
    EXPECT_EQ(Names[2], "back slash");
    // Double quotes become single quotes and each of * ? < > | becomes a blank, so with the blank
    // already there the name ends in six blanks.
    EXPECT_EQ(Names[5], "'quoted'      ");
    // Every made name must stay distinct, or two saves would have shared one key.
    ASSERT_EQ(Main->TemplNames().size(), Names.size());
    for (int i = 0; i < Names.size(); ++i) {
        ASSERT_TRUE(TemplItem(Names[i])) << i;
        TemplItem(Names[i])->trigger();
        EXPECT_EQ(Main->edStPause->text(), QString::number(100 + i)) << i;
    }
    // A caption shows the name as it is; a long one is cut in its middle, and shown whole as the item's hint.
    EXPECT_EQ(TemplItem("R&D 1")->text(), "R&&D 1");
    QAction *LongItem = TemplItem(Long);
    EXPECT_LE(QFontMetrics(LongItem->font()).horizontalAdvance(LongItem->text()), TfmMain::MaxNameCaptionWidth);
    EXPECT_TRUE(LongItem->text().startsWith("xxx"));
    EXPECT_TRUE(LongItem->text().endsWith("xy"));
    EXPECT_EQ(LongItem->toolTip(), Long);
    // The menu stays narrow even with the 3001-character name, within 200 pixels of the caption
    // limit.
    EXPECT_LT(Main->miTempls->sizeHint().width(), TfmMain::MaxNameCaptionWidth + 200);
    // The settings key itself holds only what the last save wrote there.
    EXPECT_EQ(Stored("PauseBefore")->Number, 100 + int(std::size(Typed)) - 1);

    for (const QString &Name : Names) {
        // Deleting every template leaves the settings key's own values in place.
        Main->DeleteTemplate(Name);
        EXPECT_FALSE(Main->TemplNames().contains(Name));
    }
    EXPECT_TRUE(Main->TemplNames().isEmpty());
    EXPECT_TRUE(Stored("PauseBefore"));
}

// A name that would be blanks only once made valid looks like no name at all: it is refused as a failed save.
TEST_F(MainSettings, ANameOfBlanksOnlyIsNoTemplate)
{
    Main->SaveSettings(QStringLiteral("kept"));
    // Each name is blanks only after MakeTemplName, so the save shows message 96 in a message box,
    // which the callback reads and closes.
    for (const QString Typed : {"///", " ", "\t:"}) {
        QString Shown;
        WithModal<QMessageBox>([&] { Main->SaveSettings(TfmMain::MakeTemplName(Typed)); },
                               [&](QMessageBox *Box) {
                                   Shown = Box->text();
                                   Box->accept();
                               });
        EXPECT_EQ(Shown, GetMes(96)) << Typed.toStdString();
    }
    EXPECT_EQ(Main->TemplNames(), QStringList{"kept"});
    // Only the kept subkey exists, so nothing was written under a blank name.
    EXPECT_EQ(Store().SubKeyNames(SettingsKey + "\\Templates"), QStringList{"kept"});
    EXPECT_EQ(Stored("LatestTempl")->Text, "kept") << "a refused name is not the latest template";
}

TEST_F(MainSettings, DeleteRemovesThatTemplateOnly)
{
    Main->SaveSettings(QStringLiteral("one"));
    Main->SaveSettings(QStringLiteral("two"));
    // Deleting a template other than the latest leaves LatestTempl on two.
    Main->DeleteTemplate(QStringLiteral("one"));
    EXPECT_EQ(Main->TemplNames(), QStringList{"two"});
    EXPECT_EQ(Stored("LatestTempl")->Text, "two");
    // Names that are gone, empty, or would address another key delete nothing.
    for (const char *Name : {"gone", "", "two\\", "\\two", "two\\x", "\\"}) {
        // A backslash would reach a parent or child key, so such names are ignored like names that
        // do not exist.
        Main->DeleteTemplate(QString::fromUtf8(Name));
        EXPECT_EQ(Main->TemplNames(), QStringList{"two"}) << Name;
    }
    // Since two remains, the empty-list item stays hidden.
    EXPECT_FALSE(Main->miEmptyList->isVisible());
}

TEST_F(MainSettings, RestoreDefaultsResetsTheControlsAndOnlyTheLatestTemplate)
{
    StoreInt("PauseBefore", 9);
    // Compact is off in the store and later in the window, to show that restore leaves the
    // switches alone.
    StoreInt("Compact", 0);
    Main->SaveSettings(QStringLiteral("t"));
    // The template save wrote the controls' pause into the settings key, so 9 is stored again; the
    // later check then shows restore did not write that key.
    StoreInt("PauseBefore", 9);
    ASSERT_EQ(BoldItems(), QStringList{"t"});
    SetRunControls("77", "88", 0, 0, 6, "99");
    Main->miCompact->setChecked(false);

    // Restore resets the controls and clears the latest mark, storing an empty LatestTempl rather
    // than removing it.
    Main->miRestore->trigger();
    EXPECT_EQ(RunControls(), "3 20 5 3 0 1");
    EXPECT_TRUE(BoldItems().isEmpty());
    ASSERT_TRUE(Stored("LatestTempl"));
    EXPECT_EQ(Stored("LatestTempl")->Text, QString());
    EXPECT_EQ(Stored("PauseBefore")->Number, 9);
    EXPECT_EQ(Stored("Compact")->Number, 0);
    EXPECT_FALSE(Main->miCompact->isChecked());
}

TEST_F(MainSettings, FailedTemplateSaveIsReported)
{
    struct Case {
        bool BrokenStore;
        const char *Name;
    };
    // First case: XDG_CONFIG_HOME names a plain file, so the store has no folder to write in.
    // Second: a raw backslash, not passed through MakeTemplName, is refused as a name.
    for (const Case &c : {Case{true, "t"}, Case{false, "a\\b"}}) {
        // Opening for writing creates the plain file that XDG_CONFIG_HOME will name.
        QFile Blocker(Dir.filePath("not-a-folder"));
        ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
        std::optional<EnvOverride> Broken;
        if (c.BrokenStore)
            Broken.emplace("XDG_CONFIG_HOME", QFile::encodeName(Blocker.fileName()));
        QString Shown;
        WithModal<QMessageBox>([&] { Main->SaveSettings(QString::fromUtf8(c.Name)); },
                               [&](QMessageBox *Box) {
                                   Shown = Box->text();
                                   Box->accept();
                               });
        EXPECT_EQ(Shown, GetMes(96)) << c.Name;
        EXPECT_TRUE(Main->TemplNames().isEmpty()) << c.Name;
    }
    // The refused a\b made no key a under Templates.
    EXPECT_FALSE(Store().KeyExists(SettingsKey + Templates + "a"));
}

// --- Template dialog ---

TEST_F(MainSettings, SaveDialogPresetsTheLatestNameAndSavesTheTypedOne)
{
    Main->SaveSettings(QStringLiteral("first"));
    SetRunControls("6", "60", 2, 2, 2, "6");
    // The Save item opens the template dialog; the callback checks captions and layout, types x:y
    // and presses Return in the combo's line edit to accept.
    WithModal<TfmTempl>([&] { Main->miSaveSet->trigger(); },
                        [&](TfmTempl *D) {
                            EXPECT_EQ(D->windowTitle(), "Save the stress template ...");
                            EXPECT_EQ(D->lbMes->text(), GetMes(69));
                            EXPECT_EQ(D->bOk->text(), GetMes(0));
                            EXPECT_EQ(D->bCancel->text(), GetMes(1));
                            EXPECT_TRUE(D->cbTempls->isEditable());
                            // The editable combo starts at the latest template's name and lists
                            // the one stored template.
                            EXPECT_EQ(D->cbTempls->currentText(), "first");
                            EXPECT_EQ(D->cbTempls->count(), 1);
                            // The combo sits 8 pixels below the message label's bottom.
                            EXPECT_EQ(D->cbTempls->y(), D->lbMes->y() + D->lbMes->height() + 8);
                            D->cbTempls->setEditText(QStringLiteral("x:y"));
                            QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                            QApplication::sendEvent(D->cbTempls->lineEdit(), &Enter);
                        });
    // The typed x:y is made valid as x y before saving.
    EXPECT_EQ(Main->TemplNames(), (QStringList{"first", "x y"}));
    EXPECT_EQ(BoldItems(), QStringList{"x y"});
    EXPECT_EQ(Stored("PauseBefore", Templates + "x y")->Number, 6);
}

// Typing the start of a stored name saves a new template of the typed name: nothing completes it into the stored
// one, which would then be overwritten. A long stored name is cut in the list, which stays as wide as the combo.
TEST_F(MainSettings, SaveDialogSavesWhatIsTypedWithoutCompletingIt)
{
    const QString Long = QString(300, u'm') + u'e';
    Main->SaveSettings(QStringLiteral("My template"));
    Main->SaveSettings(Long);
    SetRunControls("6", "60", 2, 2, 2, "6");
    WithModal<TfmTempl>([&] { Main->settingsSaveOrDel(true); },
                        [&](TfmTempl *D) {
                            D->cbTempls->lineEdit()->clear();
                            // Typing My into the cleared edit must stay My; a completion into My
                            // template would make the save overwrite that template.
                            QTest::keyClicks(D->cbTempls->lineEdit(), "My");
                            EXPECT_EQ(D->cbTempls->currentText(), "My");
                            // The long item carries the full name as its tooltip, since the list
                            // shows a cut caption.
                            const int LongIndex = D->cbTempls->findText(Long);
                            ASSERT_GE(LongIndex, 0);
                            EXPECT_EQ(D->cbTempls->itemData(LongIndex, Qt::ToolTipRole).toString(), Long);
                            D->cbTempls->showPopup();
                            // The open list is no wider than the combo, even with a 301-character
                            // item.
                            EXPECT_LE(D->cbTempls->view()->window()->width(), D->cbTempls->width());
                            D->cbTempls->hidePopup();
                            QTest::keyClick(D->cbTempls->lineEdit(), Qt::Key_Return);
                        });
    // The long m... name comes before My, so the order is not by raw character codes, where
    // uppercase M would come first.
    EXPECT_EQ(Main->TemplNames(), (QStringList{Long, "My", "My template"}));
    EXPECT_EQ(Stored("PauseBefore", Templates + "My")->Number, 6);
    // My template kept its earlier values.
    EXPECT_NE(Stored("PauseBefore", Templates + "My template")->Number, 6);
}

TEST_F(MainSettings, SaveDialogWithNoNameSavesOnlyTheSettingsKey)
{
    Main->SaveSettings(QStringLiteral("first"));
    SetRunControls("6", "60", 2, 2, 2, "6");
    WithModal<TfmTempl>([&] { Main->settingsSaveOrDel(true); },
                        [&](TfmTempl *D) {
                            // An empty name with OK saves to the settings key only.
                            D->cbTempls->setEditText(QString());
                            D->bOk->click();
                        });
    EXPECT_EQ(Main->TemplNames(), QStringList{"first"});
    EXPECT_EQ(Stored("PauseBefore")->Number, 6);
    EXPECT_NE(Stored("PauseBefore", Templates + "first")->Number, 6);
    // The latest template stays marked, also after the window's close saved its settings.
    EXPECT_EQ(BoldItems(), QStringList{"first"});
    // Destroying the window runs its close-time save, which must keep LatestTempl on first.
    Main.reset();
    EXPECT_EQ(Stored("LatestTempl")->Text, "first");
}

TEST_F(MainSettings, CancelledDialogChangesNothing)
{
    Main->SaveSettings(QStringLiteral("first"));
    SetRunControls("6", "60", 2, 2, 2, "6");
    // Both the save and the delete dialog are cancelled after a name is typed.
    for (bool Save : {true, false})
        WithModal<TfmTempl>([&] { Main->settingsSaveOrDel(Save); },
                            [&](TfmTempl *D) {
                                D->cbTempls->setEditText(QStringLiteral("other"));
                                D->bCancel->click();
                            });
    EXPECT_EQ(Main->TemplNames(), QStringList{"first"});
    // Cancel skipped even the settings key save.
    EXPECT_NE(Stored("PauseBefore")->Number, 6);
}

TEST_F(MainSettings, DeleteDialogOffersOnlyTheStoredNames)
{
    Main->SaveSettings(QStringLiteral("one"));
    Main->SaveSettings(QStringLiteral("two"));
    WithModal<TfmTempl>([&] { Main->miDelSet->trigger(); },
                        [&](TfmTempl *D) {
                            EXPECT_EQ(D->windowTitle(), "Delete template ...");
                            EXPECT_EQ(D->lbMes->text(), GetMes(70));
                            // In delete mode the combo takes no typed text and starts with no
                            // choice, so only a stored name can be picked.
                            EXPECT_FALSE(D->cbTempls->isEditable());
                            EXPECT_EQ(D->cbTempls->currentIndex(), -1);
                            ASSERT_EQ(D->cbTempls->count(), 2);
                            D->cbTempls->setCurrentIndex(D->cbTempls->findText(QStringLiteral("one")));
                            D->bOk->click();
                        });
    EXPECT_EQ(Main->TemplNames(), QStringList{"two"});
}

TEST(FillTemplCombo, KeepsTheIndexAndTheTypedTextWithoutChangeEvents)
{
    QComboBox Combo;
    Combo.addItems({"a", "b", "c"});
    Combo.setCurrentIndex(1);
    int Changes = 0;
    QObject::connect(&Combo, &QComboBox::currentIndexChanged, [&] { ++Changes; });
    TfmMain::FillTemplCombo(&Combo, {"x", "y"});
    // Index 1 exists in the two-item list and stays, now showing y; the one-item list has no index
    // 1, so the index becomes -1.
    EXPECT_EQ(Combo.currentIndex(), 1);
    EXPECT_EQ(Combo.currentText(), "y");
    TfmMain::FillTemplCombo(&Combo, {"only"});
    EXPECT_EQ(Combo.currentIndex(), -1);
    // Refilling emitted no currentIndexChanged, so handlers on the combo do not see the rebuild.
    EXPECT_EQ(Changes, 0);

    QComboBox Editable;
    Editable.setEditable(true);
    Editable.setEditText(QStringLiteral("typed"));
    // An editable combo keeps its typed text across the refill.
    TfmMain::FillTemplCombo(&Editable, {"x", "y"});
    EXPECT_EQ(Editable.count(), 2);
    EXPECT_EQ(Editable.currentText(), "typed");
}

// --- Window position ---

QString ScreenKey()
{
    // Size key of the primary screen, e.g. 1920x1080= for a 1920 by 1080 screen; place entries are
    // found by it.
    const QRect G = QGuiApplication::primaryScreen()->geometry();
    return QStringLiteral("%1x%2=").arg(G.width()).arg(G.height());
}

TEST_F(MainSettings, PositionComesBackOnAMonitorOfTheSameSize)
{
    Main->move(120, 90);
    Main->SavePosition();
    // The entry is the screen key followed by N, then l, t, w and h with left, top, width and
    // height.
    EXPECT_EQ(Stored("Place")->Text,
              ScreenKey() + QStringLiteral("Nl120t90w%1h%2").arg(Main->width()).arg(Main->height()));
    // The new window takes its place at construction, with no RestorePosition call.
    Main = std::make_unique<TfmMain>();
    EXPECT_EQ(Main->pos(), QPoint(120, 90));
}

TEST_F(MainSettings, SavingKeepsTheEntriesOfOtherMonitors)
{
    // The stored place has a #1# monitor number, an entry for a 1280x1024 screen and an M entry
    // for this size; the save drops the monitor prefix, keeps the other entry and replaces this
    // size's one.
    StoreStr("Place", "#1#1:1280x1024=Nl5t5w100h100;" + ScreenKey() + "M");
    Main->move(40, 30);
    Main->SavePosition();
    EXPECT_EQ(Stored("Place")->Text, "1:1280x1024=Nl5t5w100h100;" + ScreenKey() +
                                         QStringLiteral("Nl40t30w%1h%2").arg(Main->width()).arg(Main->height()));
}

TEST_F(MainSettings, PlacesWithoutAUsableEntryKeepTheWindowWhereItIs)
{
    const QPoint Designed = Main->pos();
    const QString Key = ScreenKey();
    // Each place lacks a usable entry for this screen: another size, a prefixed key, an M entry,
    // zero width, a non-number, junk, monitor 0 or -1, a cut entry, or a bare key.
    const QString Cases[] = {
        "1x1=Nl120t90w493h300",
        "1:" + Key + "Nl120t90w493h300",
        Key + "M",
        Key + "Nl120t90w0h300",
        Key + "Nlxt90w493h300",
        "#x#junk;;==",
        "#0#",
        "#-1#" + Key + "Nl120t9",
        Key,
    };
    for (const QString &Place : Cases) {
        StoreStr("Place", Place);
        // The window is moved back before each case, so a move shows up as a failure of that case
        // only.
        Main->move(Designed);
        Main->RestorePosition();
        EXPECT_EQ(Main->pos(), Designed) << Place.toStdString();
    }
    // A monitor number that is not (or no longer) there means the primary monitor.
    StoreStr("Place", "#7#" + Key + "Nl120t90w493h300");
    Main->RestorePosition();
    EXPECT_EQ(Main->pos(), QPoint(120, 90));
}

// A stored place comes back with the whole window on the work area of its monitor, moved just far enough: a place
// left by another layout of the monitors, or edited by hand, would otherwise hold part of the window out of reach.
TEST_F(MainSettings, AStoredPlaceBringsTheWholeWindowOntoTheWorkArea)
{
    // Bounds come from the primary screen's available geometry and the frame size, which includes
    // the decorations. Right and Bottom are the furthest top-left positions that keep the frame
    // inside: a work area 0..1919 wide with a 500-pixel frame gives Right = 1420.
    const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize Size = Main->frameGeometry().size();
    const int Right = Work.right() + 1 - Size.width(), Bottom = Work.bottom() + 1 - Size.height();
    struct Case {
        QPoint Stored, Expected;
    };
    const Case Cases[] = {
        {{-5000, -5000}, Work.topLeft()},
        {{Work.right() + 300, 100}, {Right, 100}},
        {{100, Work.bottom() + 50}, {100, Bottom}},
        {{100, Work.top() - 30}, {100, Work.top()}},
        {{Work.right() - 60, Work.bottom() - 30}, {Right, Bottom}}, // mostly off the screen
        {{-Size.width() + 50, 40}, {Work.left(), 40}},
        {{Right, Bottom}, {Right, Bottom}}, // just inside
        {{Work.left() + 10, Work.top() + 20}, {Work.left() + 10, Work.top() + 20}},
    };
    for (const Case &C : Cases) {
        // Expected positions use the frame size taken before the loop, not the w10h10 of the
        // entry.
        StoreStr("Place", ScreenKey() + QStringLiteral("Nl%1t%2w10h10").arg(C.Stored.x()).arg(C.Stored.y()));
        Main->RestorePosition();
        EXPECT_EQ(Main->pos(), C.Expected) << C.Stored.x() << "," << C.Stored.y();
    }
}

TEST_F(MainSettings, NoPositionIsSavedInCompactMode)
{
    // In compact mode SavePosition writes no place; with compact off it writes one.
    Main->isCompact = true;
    Main->move(120, 90);
    Main->SavePosition();
    EXPECT_FALSE(Stored("Place"));
    Main->isCompact = false;
    Main->SavePosition();
    EXPECT_TRUE(Stored("Place"));
}

// The close's values reach the file in one replacement of it, so that a process ended during the close keeps either
// the old values or all the new ones.
TEST_F(MainSettings, TheCloseWritesItsValuesAtOnce)
{
    StoreInt("Time", 1);
    SetRunControls("4", "44", 1, 1, 1, "4");
    Main->move(60, 70);
    // A non-blocking inotify watch counts files moved into the settings folder; a replacing write
    // renames a temporary file onto settings.txt.
    const int Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(Watch, 0);
    const QByteArray Folder = QFile::encodeName(QFileInfo(Store().FilePath()).path());
    ASSERT_GE(inotify_add_watch(Watch, Folder.constData(), IN_MOVED_TO), 0);
    // Destroying the window runs the close's save of run values and place.
    Main.reset();
    int Replacements = 0;
    alignas(inotify_event) char Buffer[4096];
    // Reading stops when the non-blocking read finds no more events and returns -1.
    for (ssize_t Got; (Got = read(Watch, Buffer, sizeof Buffer)) > 0;) {
        for (char *At = Buffer; At < Buffer + Got;) {
            const auto *Event = reinterpret_cast<inotify_event *>(At);
            Replacements += QByteArray(Event->name) == "settings.txt";
            // Each event is the fixed header followed by len bytes of name, so the next one starts
            // there.
            At += sizeof(inotify_event) + Event->len;
        }
    }
    close(Watch);
    // One rename of settings.txt: run values and place went in one file replacement, not one per
    // value.
    EXPECT_EQ(Replacements, 1);
    EXPECT_EQ(Stored("Time")->Number, 44);
    EXPECT_EQ(Stored("Threads")->Number, 4);
    EXPECT_TRUE(Stored("Place")->Text.contains("Nl60t70"));
}

// A settings file that cannot be read, or a write that fails, is said once in the status line, with the file's
// place in its hint; the file itself stays as it was.
TEST_F(MainSettings, AFailureOfTheSettingsFileIsSaidOnceInTheStatusLine)
{
    const QString File = Store().FilePath();
    // Raw control characters come back escaped, six bytes each: no write would leave a file that can be read.
    const QByteArray Unwritable =
        "str \"Other\" \"Raw\" \"" + QByteArray(SettingsStore::MaxFileSize / 5, '\x01') + "\"\n";
    struct Case {
        const char *What;
        std::function<void()> Make;
        // Checks, after the window is gone, that the broken file was left as it was.
        std::function<bool()> StillThere;
        QString Expected; // the status line after the start
        bool AfterAWrite; // the failure shows only at a write
    };
    // A folder at the file's path fails the read at start, shown as the file name and the system's
    // text for EISDIR; the oversized file reads fine and fails at the first write.
    const Case Cases[] = {
        {"a folder in the file's place", [&] { ASSERT_TRUE(QDir().mkpath(File)); },
         [&] { return QFileInfo(File).isDir(); }, "settings.txt: " + QString::fromLocal8Bit(strerror(EISDIR)), false},
        {"a write that cannot be made",
         [&] {
             ASSERT_TRUE(QDir().mkpath(QFileInfo(File).path()));
             QFile F(File);
             ASSERT_TRUE(F.open(QIODevice::WriteOnly));
             ASSERT_EQ(F.write(Unwritable), Unwritable.size());
         },
         [&] {
             QFile F(File);
             return F.open(QIODevice::ReadOnly) && F.readAll() == Unwritable;
         },
         GetMes(96), true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        // Each case starts from an empty settings folder.
        QDir(QFileInfo(File).path()).removeRecursively();
        C.Make();
        Main = std::make_unique<TfmMain>();
        ShowAsAfterStart();
        if (C.AfterAWrite) {
            EXPECT_EQ(Main->lbState->text(), QString()) << "reading works";
            // Toggling Compact saves, the first write of this case.
            Main->miCompact->trigger();
        }
        EXPECT_EQ(Main->lbState->text(), C.Expected);
        EXPECT_EQ(Main->lbState->toolTip(), File);
        // The status is overwritten, then more saves follow; a second report would replace later.
        Main->lbState->setText(QStringLiteral("later"));
        Main->miAutoPin->trigger();
        Main->SavePosition();
        EXPECT_EQ(Main->lbState->text(), "later") << "said once only";
        Main.reset();
        EXPECT_TRUE(C.StillThere());
    }
}

// A settings file that the user made read-only is left as it is, for root too; the first save that it refuses says
// so in the status line, and nothing says it again, not the close either.
TEST_F(MainSettings, AReadOnlySettingsFileIsLeftAloneAndSaidOnce)
{
    StoreInt("Time", 9);
    const QByteArray File = QFile::encodeName(Store().FilePath());
    // Root can open a 0444 file for writing, so the test passing under root shows the window
    // itself refuses by the mode.
    ASSERT_EQ(chmod(File.constData(), 0444), 0);
    const QByteArray Before = [&] {
        QFile F(Store().FilePath());
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    ShowAsAfterStart();
    EXPECT_EQ(Main->lbState->text(), QString()) << "reading works";
    Main->miCompact->trigger();
    EXPECT_EQ(Main->lbState->text(), GetMes(96));
    EXPECT_EQ(Main->lbState->toolTip(), Store().FilePath());
    Main->lbState->setText(QStringLiteral("later"));
    Main->SaveSettings(QString());
    // Reader collects the messages shown from here on, to see that the close shows none.
    const TMessageReader Reader;
    Main->close();
    Main.reset();
    EXPECT_EQ(Reader.Messages, QStringList()) << "said once only";
    QFile After(Store().FilePath());
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Before);
    struct stat Info {};
    ASSERT_EQ(stat(File.constData(), &Info), 0);
    // The failed saves left the permission bits at 0444.
    EXPECT_EQ(Info.st_mode & 07777, 0444u);
}

// The close saves while the window still shows, so that a save that fails there, the first to fail, is said in a
// message that names the file; the window's destruction then writes nothing more.
TEST_F(MainSettings, ASaveThatFailsAtTheCloseIsSaidBeforeTheWindowGoes)
{
    ShowAsAfterStart();
    StoreInt("Time", 9);
    ASSERT_EQ(chmod(QFile::encodeName(Store().FilePath()).constData(), 0444), 0);
    const TMessageReader Reader;
    Main->close();
    // The close's failed save shows one message: message 96, a newline and the file path.
    EXPECT_EQ(Reader.Messages, QStringList{GetMes(96) + "\n" + Store().FilePath()});
    Main.reset();
    // Destroying the window adds no second message.
    EXPECT_EQ(Reader.Messages.size(), 1);
    EXPECT_EQ(Stored("Time")->Number, 9);
}

// A template that cannot be deleted is a failed save as well; one that is already gone is not.
TEST_F(MainSettings, ATemplateThatStaysAfterItsDeletionIsAFailedSave)
{
    ShowAsAfterStart();
    Main->SaveSettings(QStringLiteral("kept"));
    // A name with no template is not a failure, so the status line stays empty.
    Main->DeleteTemplate(QStringLiteral("none such"));
    EXPECT_EQ(Main->lbState->text(), QString());
    ASSERT_EQ(chmod(QFile::encodeName(Store().FilePath()).constData(), 0444), 0);
    Main->DeleteTemplate(QStringLiteral("kept"));
    EXPECT_EQ(Main->lbState->text(), GetMes(96));
    EXPECT_EQ(Main->TemplNames(), QStringList{"kept"});
    // Write permission comes back so later steps can change or remove the file.
    ASSERT_EQ(chmod(QFile::encodeName(Store().FilePath()).constData(), 0600), 0);
}

// A full disk, as a limit on the size of the files this process writes stands for it (which holds for root too): the
// save fails, the file stays whole, and the status line says so once.
TEST(MainSettingsOnAFullDisk, ASaveThatCannotBeWrittenIsSaidOnce)
{
    // In the parent run this test starts the child tests in a separate process, offscreen and with
    // a fresh config folder, since the file-size limit applies to the whole process.
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the MainSettingsOnAFullDiskChild test";
    QTemporaryDir Config;
    ASSERT_TRUE(Config.isValid());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    Env.insert("XDG_CONFIG_HOME", Config.path());
    ExpectChildTestsPass(RunChildTests("MainSettingsOnAFullDiskChild.*", Env));
}

TEST(MainSettingsOnAFullDiskChild, TheSaveFails)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside MainSettingsOnAFullDisk";
    // One value is written first, so the file exists and its size sets the limit.
    SettingsStore Store = SettingsStore::CurrentUser();
    ASSERT_EQ(Store.WriteInteger(SettingsKey, "Time", 9), ERROR_SUCCESS);
    QFile File(Store.FilePath());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Before = File.readAll();
    File.close();
    // No file of this process may grow past the settings file's size now.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft limit at the file's current size, hard limit unlimited; any save writing more than the
    // one Time value exceeds it.
    const rlimit Full{rlim_t(Before.size()), RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Full), 0);
    RegisterFormFont();
    TfmMain Main;
    Main.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The full save of all run values makes the file larger than the limit allows.
    Main.edThreads->setText("12345");
    Main.SaveSettings(QString());
    EXPECT_EQ(Main.lbState->text(), GetMes(96));
    Main.lbState->setText("later");
    Main.SavePosition();
    const TMessageReader Reader;
    Main.close();
    // The close fails too but says nothing, as this window already reported its failure.
    EXPECT_EQ(Main.lbState->text(), "later");
    EXPECT_TRUE(Reader.Messages.isEmpty()) << "said once only";
    // A window whose first failed save is the close's says so before it goes.
    TfmMain Next;
    Next.show();
    Next.close();
    EXPECT_EQ(Reader.Messages, QStringList{GetMes(96) + "\n" + Store.FilePath()});
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), Before);
    // No temporary file is left beside the settings file after the failed writes.
    EXPECT_FALSE(QFile::exists(Store.FilePath() + ".tmp"));
}

} // namespace
