/*
 * Tests the licence window: how raw licence bytes become text, which licence file is chosen, the
 * window's look and translations, and how the main window's menu item shows the window or an
 * error. DecodeTextFileBytes decides by a byte-order mark and falls back to code page 1252 when
 * there is none. TfmLic reads its text in its constructor and throws EFOpenError when no candidate
 * can be read, and the menu turns that error into a message box. Each licence written holds its
 * own file name, so the shown text tells which file was taken.
 */
#include "VorplexLic.h"

#include "SysUtils.h"
#include "TestProgramFiles.h"
#include "VorplexLng.h"
#include "VorplexLngs.h"
#include "VorplexMain.h"

#include <QAction>
#include <QFontInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <random>

namespace {

struct DecodeCase {
    const char *What;
    QByteArray Bytes;
    QString Text;
};

void PrintTo(const DecodeCase &C, std::ostream *Out) { *Out << C.What; }

class LicenseDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(LicenseDecoding, TheMarkDecidesElseTheAnsiCodePage)
{
    EXPECT_EQ(DecodeTextFileBytes(GetParam().Bytes).toStdU16String(), GetParam().Text.toStdU16String());
}

// Without a mark each byte is one character, so two bytes that would form one UTF-8 character give
// two characters here; a file holding only a mark reads as empty.
INSTANTIATE_TEST_SUITE_P(
    License, LicenseDecoding,
    testing::Values(DecodeCase{"UTF-8 mark",
                               "\xEF\xBB\xBF"
                               "Gr\xC3\xBC\xC3\x9F"
                               "e\r\n\xE2\x82\xAC",
                               QString::fromUtf8("Grüße\r\n€")},
                    DecodeCase{"UTF-16 LE mark", QByteArray("\xFF\xFEG\0\xFC\0\xAC\x20", 8), QString::fromUtf8("Gü€")},
                    DecodeCase{"UTF-16 BE mark", QByteArray("\xFE\xFF\0G\0\xFC\x20\xAC", 8), QString::fromUtf8("Gü€")},
                    DecodeCase{"a surrogate pair", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6),
                               QString::fromUtf8("\xF0\x9F\x98\x80")},
                    DecodeCase{"no mark: code page 1252",
                               "Gr\xFC\xDF"
                               "e \x80 \x93x\x94",
                               QString::fromUtf8("Grüße € “x”")},
                    DecodeCase{"no mark, bytes that look like UTF-8", "\xC3\xBC", QString::fromUtf8("Ã¼")},
                    DecodeCase{"only a mark", "\xEF\xBB\xBF", ""}, DecodeCase{"empty", "", ""}));

TEST(LicenseDecodingFuzz, RandomAndCutBytesNeverFail)
{
    std::mt19937 Random(20240611);
    // The list holds full marks, no mark, and the first bytes of two of the marks, so cut and
    // unfinished marks are decoded too; Round % 6 takes each in turn.
    const QByteArray Marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xFF", "\xEF\xBB"};
    for (int Round = 0; Round < 3000; ++Round) {
        QByteArray Bytes = Marks[Round % 6];
        const int Length = int(Random() % 64);
        for (int i = 0; i < Length; ++i)
            Bytes.append(char(Random() & 0xFF));
        // This cuts every 7 bytes from the full length down, and a cut of 0 comes only when the
        // length is a multiple of 7.
        for (qsizetype Cut = Bytes.size(); Cut >= 0; Cut -= 7) {
            const QString Text = DecodeTextFileBytes(Bytes.left(Cut));
            EXPECT_LE(Text.size(), Cut) << "a text never has more characters than bytes";
        }
    }
}

class LicenseWindow : public ProgramFilesTest {
protected:
    // Looks through every dialog the window owns for a licence window, so a test can tell whether
    // one was made or is still alive after closing.
    static bool HasLicenseWindow(const QWidget &Owner)
    {
        for (const QDialog *Dialog : Owner.findChildren<QDialog *>())
            if (dynamic_cast<const TfmLic *>(Dialog))
                return true;
        return false;
    }
    // Each text names its own file, so the shown text tells which file was read.
    static void WriteLicense(const QString &Name) { WriteFile(Name, Name.toUtf8() + " text"); }
};

struct LicenseCase {
    const char *What;
    QString LangCode;
    QStringList Files;
    QString Shown;
};

void PrintTo(const LicenseCase &C, std::ostream *Out) { *Out << C.What; }

class LicenseFiles : public LicenseWindow, public testing::WithParamInterface<LicenseCase> {};

TEST_P(LicenseFiles, TheChosenLanguageThenEnglishThenThePlainName)
{
    const LicenseCase &C = GetParam();
    for (const QString &File : C.Files)
        WriteLicense(File);
    // The language is set before the form is built because the text is read in the constructor;
    // the form is never shown.
    CurLangCode = C.LangCode;
    const TfmLic Form(nullptr);
    EXPECT_EQ(Form.mLic->toPlainText().toStdString(), (C.Shown + " text").toStdString());
}

const QStringList AllLicenses = {"License (de).txt", "License (en).txt", "License.txt"};

// The code ../x would point the file name into another folder, so that candidate is skipped and
// the plain name is taken.
INSTANTIATE_TEST_SUITE_P(License, LicenseFiles,
                         testing::Values(LicenseCase{"the chosen language", "de", AllLicenses, "License (de).txt"},
                                         LicenseCase{"English without the chosen one", "de", AllLicenses.mid(1),
                                                     "License (en).txt"},
                                         LicenseCase{"the plain name last", "de", AllLicenses.mid(2), "License.txt"},
                                         LicenseCase{"no chosen language", "", AllLicenses, "License (en).txt"},
                                         LicenseCase{"a code naming another folder is passed over",
                                                     "../x",
                                                     {"License (../x).txt", "License.txt"},
                                                     "License.txt"}));

TEST_F(LicenseWindow, CaptionButtonAndLayout)
{
    WriteLicense("License (en).txt");
    const TfmLic Form(nullptr);
    EXPECT_EQ(Form.windowTitle(), "Vorplex License");
    EXPECT_EQ(Form.bOk->text(), "Ok");
    EXPECT_EQ(Form.size(), QSize(705, 412));
    EXPECT_EQ(Form.mLic->geometry(), QRect(16, 16, 673, 337));
    EXPECT_EQ(Form.bOk->geometry(), QRect(608, 371, 81, 33));
    EXPECT_TRUE(Form.mLic->isReadOnly());
    EXPECT_EQ(Form.mLic->font().pixelSize(), 13);
    EXPECT_TRUE(QFontInfo(Form.mLic->font()).fixedPitch());
}

TEST_F(LicenseWindow, ATranslatedCaptionCarriesTheProgramName)
{
    WriteLicense("License (en).txt");
    // Entry 95 holds the caption, with %s replaced by the program name, and entry 0 holds the
    // button text.
    MesTable[95].NewText = "%s Lizenz";
    MesTable[0].NewText = "Gut";
    const TfmLic Form(nullptr);
    EXPECT_EQ(Form.windowTitle(), "Vorplex Lizenz");
    EXPECT_EQ(Form.bOk->text(), "Gut");
}

TEST_F(LicenseWindow, AnUnreadableTextIsPassedOver)
{
    QDir().mkpath(GetExeFolder() + "License (en).txt"); // a folder, not a file
    WriteLicense("License.txt");
    // The folder counts as unreadable, and the search goes on to the plain name.
    const TfmLic Form(nullptr);
    EXPECT_EQ(Form.mLic->toPlainText(), "License.txt text");
}

TEST_F(LicenseWindow, ATooLargeTextCannotBeOpened)
{
    // One byte over the limit is enough for the constructor to throw.
    WriteFile("License.txt", QByteArray(LicenseTextMaxBytes + 1, 'a'));
    EXPECT_THROW(TfmLic Form(nullptr), EFOpenError);
}

TEST_F(LicenseWindow, WithoutAnyTextTheMenuShowsTheErrorAndNoWindow)
{
    CurLangCode = "de";
    // With no licence at all, the error names the plain-name path even though the language is de,
    // since that path is the last candidate tried; the catch checks this and rethrows for
    // EXPECT_THROW.
    EXPECT_THROW(
        {
            try {
                TfmLic Form(nullptr);
            } catch (const EFOpenError &E) {
                EXPECT_TRUE(E.Message().contains(GetExeFolder() + "License.txt")) << E.Message().toStdString();
                throw;
            }
        },
        EFOpenError);

    TfmMain Window;
    QString Seen;
    // This runs while the message box is up and checks that no licence window was made behind it.
    OnModalWindow([&](QWidget *Modal) {
        if (auto *Box = qobject_cast<QMessageBox *>(Modal))
            Seen = Box->text();
        EXPECT_TRUE(!HasLicenseWindow(Window));
    });
    Window.miLic->trigger();
    EXPECT_TRUE(Seen.startsWith("Cannot open file \"" + GetExeFolder() + "License.txt\"")) << Seen.toStdString();
    EXPECT_TRUE(!HasLicenseWindow(Window));
}

TEST_F(LicenseWindow, TheMenuShowsTheTextModallyAndEnterOrEscCloses)
{
    WriteLicense("License (en).txt");
    TfmMain Window;
    // Each key closes the window on its own, and trigger() returns only once the modal window has
    // closed, so the checks after it see the result.
    for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Escape}) {
        QString Text;
        bool Closed = false;
        OnModalWindow([&](QWidget *Modal) {
            auto *Form = dynamic_cast<TfmLic *>(Modal);
            ASSERT_NE(Form, nullptr);
            Text = Form->mLic->toPlainText();
            QTest::keyClick(Form->mLic, Key);
            Closed = !Form->isVisible();
        });
        Window.miLic->trigger();
        EXPECT_EQ(Text, "License (en).txt text");
        EXPECT_TRUE(Closed) << Key;
        EXPECT_TRUE(!HasLicenseWindow(Window)) << "the window is freed after it closes";
    }
}

} // namespace
