/*
 * Checks the About box: its texts are filled in only when it is shown, a translated message table
 * changes its caption and version line, a left click on the address hands it to the desktop's
 * opener, and the main window's menu item shows it modally. Each test starts from the built-in
 * English and the recording opener, so whatever was opened is read back from the opener's log.
 */
#include "VorplexAbout.h"

#include "TestProgramFiles.h"
#include "VorplexLngs.h"
#include "VorplexMain.h"
#include "VorplexSite.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AboutBox : public ProgramFilesTest {};

TEST_F(AboutBox, ShowsNameVersionAndAddressWhenShown)
{
    TfmAbout Form(nullptr);
    EXPECT_EQ(Form.lbVers->text(), "") << "the texts come at show time";
    Form.show();
    EXPECT_EQ(Form.windowTitle(), "About");
    EXPECT_EQ(Form.bOk->text(), "Ok");
    EXPECT_EQ(Form.lbProgName->text(), "Vorplex");
    EXPECT_EQ(Form.lbVers->text(), "2.0.2 (build 179)"); // the test program's own version
    EXPECT_EQ(Form.lbURL->text(), "https://" + SiteHost());
    // A maximum height equal to the height means the box cannot be stretched taller.
    EXPECT_EQ(Form.maximumHeight(), Form.height());
    EXPECT_EQ(Form.size(), QSize(368, 227));
    EXPECT_EQ(Form.lbProgName->pos(), QPoint(16, 10));
    EXPECT_EQ(Form.lbVers->pos(), QPoint(16, 41));
    EXPECT_EQ(Form.lbURL->pos(), QPoint(16, 111));
    EXPECT_EQ(Form.bOk->geometry(), QRect(280, 186, 81, 33));
    EXPECT_TRUE(Form.lbProgName->font().bold());
    EXPECT_EQ(Form.lbProgName->font().pixelSize(), 24);
    EXPECT_TRUE(Form.lbVers->font().bold());
    EXPECT_EQ(Form.lbURL->font().pixelSize(), 13);
    EXPECT_EQ(Form.lbURL->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GE(Form.lbVers->width(), Form.lbVers->fontMetrics().horizontalAdvance(Form.lbVers->text()))
        << "labels size themselves to their text";
}

TEST_F(AboutBox, TranslatedRowsAreShown)
{
    // Entry 78 is expected back as the caption, and entry 79 in place of the word build in the
    // version line.
    MesTable[78].NewText = "\xDC"
                           "ber";
    MesTable[79].NewText = "Erstellung";
    TfmAbout Form(nullptr);
    Form.show();
    EXPECT_EQ(Form.windowTitle(), "\xDC"
                                  "ber");
    EXPECT_EQ(Form.lbVers->text(), "2.0.2 (Erstellung 179)");
}

TEST_F(AboutBox, ClickingTheAddressOpensItInTheBrowser)
{
    TfmAbout Form(nullptr);
    Form.show();
    // The right click comes first and must open nothing: WaitOpened(1) returns every entry logged
    // so far, so a single entry shows that only the left click started the opener.
    QTest::mouseClick(Form.lbURL, Qt::RightButton);
    QTest::mouseClick(Form.lbURL, Qt::LeftButton);
    EXPECT_EQ(Joined(WaitOpened(1)), ("https://" + SiteHost()).toStdString());
}

TEST_F(AboutBox, TheMenuShowsItModallyAndEscClosesIt)
{
    TfmMain Window;
    QString Version;
    bool Closed = false;
    // This is queued before trigger() because trigger() returns only once the modal box is closed,
    // so the callback runs inside that modal loop.
    OnModalWindow([&](QWidget *Modal) {
        auto *Form = dynamic_cast<TfmAbout *>(Modal);
        ASSERT_NE(Form, nullptr);
        Version = Form->lbVers->text();
        QTest::keyClick(Form->bOk, Qt::Key_Escape);
        Closed = !Form->isVisible();
    });
    Window.miAbout->trigger();
    EXPECT_EQ(Version, "2.0.2 (build 179)");
    EXPECT_TRUE(Closed);
}

} // namespace
