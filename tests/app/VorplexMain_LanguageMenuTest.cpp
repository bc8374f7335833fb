/*
 * Tests the main window's Language menu against a test folder of language files. The fixture
 * writes two .lng files, plus a .txt file and a folder named dir.lng that the expected menus never
 * list. It builds the window only on first use, so a test can store a language code or change the
 * folder beforehand. Checks read each item's caption, check mark and bold font, the translated
 * captions, and the stored LangCode setting.
 */
#include "VorplexMain.h"

#include "TestLangsFolder.h"
#include "VorplexLng.h"
#include "VorplexLngs.h"
#include "VorplexSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace {

class LanguageMenu : public LanguageStateTest {
protected:
    void SetUp() override
    {
        LanguageStateTest::SetUp();
        // Every file below goes into the folder FLangs holds, so set-up stops unless FLangs
        // reports it Locked.
        ASSERT_TRUE(FLangs.Locked());
        TestLangsFolder::WriteText("de.lng",
                                   "Deutsch\r\n100=%s - Lastemulator\r\n150=Lastdauer:\r\n161=1 - Leerlauf\r\n"
                                   "163=3 - Niedriger\r\n164=4 - Normal\r\n165=5 - H\u00f6her\r\n"
                                   "168=6 - HOCH\r\n169=7 - ECHTZEIT\r\n202=&Sprache\r\n");
        // With an empty first line the file has no name, so its item shows the code "xx", taken
        // from the file name.
        TestLangsFolder::WriteText("xx.lng", "\r\n150=X-Zeit"); // no name: listed under its code
        TestLangsFolder::WriteText("notes.txt", "Notes\n150=no");
        QDir().mkpath(GetLangsFolder() + "dir.lng");
    }
    void TearDown() override
    {
        // The window is destroyed before the base tear-down runs, so it is gone before the
        // language state the base class manages is torn down.
        FWindow.reset();
        LanguageStateTest::TearDown();
    }

    TfmMain &Window()
    {
        // Built lazily, so settings written before the first call, such as LangCode "de", are what
        // the new window reads.
        if (!FWindow)
            FWindow = std::make_unique<TfmMain>();
        return *FWindow;
    }
    QList<QAction *> Items() { return Window().miLang->actions(); }

    // Per item: its caption, then "*" when checked and "b" when bold.
    QStringList Marks()
    {
        QStringList Result;
        for (QAction *Item : Items())
            Result << Item->text() + (Item->isChecked() ? "*" : "") + (Item->font().bold() ? "b" : "");
        return Result;
    }

    TestLangsFolder FLangs;
    std::unique_ptr<TfmMain> FWindow;
};

TEST_F(LanguageMenu, ListsTheLanguageFilesAndMarksTheStoredOne)
{
    ASSERT_TRUE(WriteSettingStr("LangCode", "de"));
    EXPECT_EQ(Marks(), QStringList({"Default English", "Deutsch*b", "xx"}));
    EXPECT_EQ(Window().lbTime->text(), "Lastdauer:");
    EXPECT_EQ(Window().miLang->title(), "&Sprache");
    EXPECT_EQ(Window().cbPriorClass->count(), 6);
}

TEST_F(LanguageMenu, ACodeMarksItsItemIgnoringAsciiCase)
{
    ASSERT_TRUE(WriteSettingStr("LangCode", "XX"));
    EXPECT_EQ(Marks(), QStringList({"Default English", "Deutsch", "xx*b"}));
    EXPECT_EQ(GetMes(15), "X-Zeit");
}

TEST_F(LanguageMenu, ChoosingALanguageStoresItAndRenewsTheTextsInPlace)
{
    TfmMain &W = Window();
    EXPECT_EQ(Marks(), QStringList({"Default English*b", "Deutsch", "xx"}));
    W.cbPriorClass->setCurrentIndex(4);
    W.cbPriority->setCurrentIndex(2);
    int Changes = 0;
    QObject::connect(W.cbPriorClass, &QComboBox::currentIndexChanged, [&Changes] { ++Changes; });
    QObject::connect(W.cbPriority, &QComboBox::currentIndexChanged, [&Changes] { ++Changes; });

    Items()[1]->trigger();
    EXPECT_EQ(ReadSettingStr("LangCode", "none"), "de");
    EXPECT_EQ(Marks(), QStringList({"Default English", "Deutsch*b", "xx"}));
    EXPECT_EQ(W.lbTime->text(), "Lastdauer:");
    EXPECT_EQ(W.windowTitle(), "Vorplex - Lastemulator");
    EXPECT_EQ(W.cbPriorClass->count(), 6);
    EXPECT_EQ(W.cbPriorClass->currentIndex(), 4);
    EXPECT_EQ(W.cbPriorClass->currentText(), "6 - HOCH");
    EXPECT_EQ(W.cbPriorClass->itemText(0), "1 - Leerlauf");
    EXPECT_EQ(W.cbPriority->currentIndex(), 2);

    Items()[2]->trigger();
    EXPECT_EQ(Marks(), QStringList({"Default English", "Deutsch", "xx*b"}));
    EXPECT_EQ(W.lbTime->text(), "X-Zeit");
    EXPECT_EQ(W.cbPriorClass->currentText(), "6 - HIGH"); // the row that file leaves is English again

    Items()[0]->trigger();
    // Choosing English stores an empty code, which reads back here as the fallback "none".
    EXPECT_EQ(ReadSettingStr("LangCode", "none"), "none"); // stored empty
    EXPECT_EQ(Marks(), QStringList({"Default English*b", "Deutsch", "xx"}));
    EXPECT_EQ(W.lbTime->text(), "Stress time:");
    EXPECT_EQ(W.windowTitle(), "Vorplex - Emulator of CPU load");
    EXPECT_EQ(W.cbPriorClass->currentIndex(), 4);
    // Both combos kept their indices through three language changes without emitting
    // currentIndexChanged, so their texts are replaced in place.
    EXPECT_EQ(Changes, 0);
}

TEST_F(LanguageMenu, ChoosingTheSameLanguageAgainReadsNothing)
{
    ASSERT_TRUE(WriteSettingStr("LangCode", "de"));
    TfmMain &W = Window();
    // de.lng is rewritten after the window loaded it; the old caption still showing proves that
    // choosing the current language rereads nothing.
    TestLangsFolder::WriteText("de.lng", "Deutsch\r\n150=Neu");
    Items()[1]->trigger();
    EXPECT_EQ(W.lbTime->text(), "Lastdauer:");
    EXPECT_EQ(Marks(), QStringList({"Default English", "Deutsch*b", "xx"})); // a second click keeps the mark
}

TEST_F(LanguageMenu, WithoutTheFolderOnlyEnglishIsOffered)
{
    // The folder goes before the window is built, so the stored "de" cannot load and English texts
    // show.
    QDir(GetLangsFolder()).removeRecursively();
    ASSERT_TRUE(WriteSettingStr("LangCode", "de"));
    EXPECT_EQ(Marks(), QStringList({"Default English"}));
    EXPECT_EQ(Window().lbTime->text(), "Stress time:");
    Items()[0]->trigger();
    EXPECT_EQ(Marks(), QStringList({"Default English*b"}));
}

// A language's name is shown as it is ("&" no accelerator), a long one cut in its middle, so the menu keeps a
// sensible width; choosing it still chooses that language.
TEST_F(LanguageMenu, NamesAreShownAsTheyAreAndLongOnesCut)
{
    const QString Long = QStringLiteral("R&D ") + QString(300, u'w') + QStringLiteral(" end");
    TestLangsFolder::WriteText("zz.lng", Long + "\r\n150=Z-Zeit");
    // Items() builds the window here, after zz.lng exists, and the new file's item is the last
    // one.
    QAction *Item = Items().last();
    // The "&" in the name comes out doubled, so the menu shows it literally instead of as an
    // accelerator.
    EXPECT_TRUE(Item->text().startsWith("R&&D www"));
    EXPECT_TRUE(Item->text().endsWith("w end"));
    EXPECT_LE(QFontMetrics(Item->font()).horizontalAdvance(Item->text()), TfmMain::MaxNameCaptionWidth);
    EXPECT_EQ(Item->toolTip(), Long);
    EXPECT_LT(Window().miLang->sizeHint().width(), TfmMain::MaxNameCaptionWidth + 200);
    Item->trigger();
    EXPECT_EQ(CurLangCode, "zz");
    EXPECT_EQ(Window().lbTime->text(), "Z-Zeit");
}

} // namespace
