// The main window's hints: the hint font from the desktop's font and the hint above the thread count
// when the typed count will be limited.
#include "Graphics.h"
#include "ScopedOverride.h"
#include "VorplexMain.h"
#include "WinMonitors.h"
#include "zorColorText.h"
#include "zorHintApp.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(HintFont, SizeFromTheMessageFont)
{
    const struct {
        const char *name;
        Integer height, ppi;
        const char *expectedName;
        Integer expectedSize;
    } cases[] = {
        {"Desk Sans", -12, 96, "Desk Sans", 9},
        {"Desk Sans", -11, 96, "Desk Sans", 8},  // 8.25
        {"Desk Sans", -10, 96, "Desk Sans", 8},  // 7.5: halves go to the even number
        {"Desk Sans", -14, 96, "Desk Sans", 10}, // 10.5
        {"Desk Sans", -15, 120, "Desk Sans", 9},
        {"Desk Sans", -12, 0, "Desk Sans", 8}, // no resolution to go by
        {"", -30, 96, "Tahoma", 8},            // no font: Tahoma at -11
        {"", -30, 72, "Tahoma", 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.height << " at " << c.ppi);
        const TFontRec rec = TfmMain::HintFontFromMessageFont(c.name, c.height, c.ppi);
        EXPECT_EQ(rec.Name, c.expectedName);
        EXPECT_EQ(rec.Size, c.expectedSize);
        EXPECT_TRUE(rec.Style.Empty());
    }
}

TEST(HintFont, TakenFromTheDesktopFont)
{
    const ScopedValue<TFontRec> Cleared(HintApp().HintFontRec, {});
    TfmMain::InitHintFont();
    EXPECT_FALSE(HintApp().HintFontRec.Name.isEmpty());
    EXPECT_GE(HintApp().HintFontRec.Size, 4);
    EXPECT_LE(HintApp().HintFontRec.Size, 72);
}

class LimitHint : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
        RegisterFormFont();
        FWindow = std::make_unique<TfmMain>();
        FWindow->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QList<TZorFreqHintWindow *> Hints() const
    {
        return FWindow->findChildren<TZorFreqHintWindow *>(Qt::FindDirectChildrenOnly);
    }
    TZorFreqHintWindow *ShownHint() const
    {
        const QList<TZorFreqHintWindow *> hints = Hints();
        return hints.size() == 1 && hints[0]->isVisible() ? hints[0] : nullptr;
    }
    void Type(const QString &text)
    {
        FWindow->edThreads->selectAll();
        QTest::keyClicks(FWindow->edThreads, text);
        ASSERT_EQ(FWindow->edThreads->text(), text);
    }
    // Hints freed with deleteLater go once deferred deletes are sent, as the event loop does.
    bool HintsGoneSoon()
    {
        for (int i = 0; i < 100 && !Hints().isEmpty(); ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(10);
        }
        return Hints().isEmpty();
    }

    QTemporaryDir FConfig;
    EnvOverride FConfigHome{"XDG_CONFIG_HOME", QFile::encodeName(FConfig.path())};
    ScopedSetting<QLocale> FLocale{QLocale(), QLocale::setDefault, QLocale(QLocale::English, QLocale::UnitedStates)};
    std::unique_ptr<TfmMain> FWindow; // goes first, before the settings it saves into
};

TEST_F(LimitHint, ACountAboveTheMaximumShowsTheHintAboveTheEdit)
{
    EXPECT_TRUE(Hints().isEmpty());
    Type("200000");
    TZorFreqHintWindow *hint = ShownHint();
    ASSERT_NE(hint, nullptr);

    // Mark-up with the two pieces in bold.
    EXPECT_EQ(hint->Caption(), "[fB;Too many threads!] The number will be limited to [fB;100,000].");
    const std::unique_ptr<TColorCuts> cuts = ParseColorText(hint->Caption());
    QString plain, bold;
    for (Integer i = 0; i < cuts->Count(); ++i) {
        const TColorCut *cut = cuts->GetItem(i);
        plain += cut->TextCut;
        if (cut->Prop.SetStyle && cut->Prop.FontStyle.Contains(fsBold))
            bold += "|" + cut->TextCut;
    }
    EXPECT_EQ(plain, "Too many threads! The number will be limited to 100,000.");
    EXPECT_EQ(bold, "|Too many threads!|100,000");

    // Its bottom edge stands just above the edit's top-left corner, on the monitor.
    const QPoint p = FWindow->edThreads->mapToGlobal(QPoint(0, -1));
    const TRect m = MonitorBoundsRect(PrimaryMonitor());
    EXPECT_EQ(hint->geometry().bottom() + 1, p.y());
    EXPECT_EQ(hint->geometry().left(), std::min(p.x(), m.Right - hint->width()));
    EXPECT_EQ(hint->parentWidget(), FWindow.get());
    EXPECT_EQ(hint->HideMillisec, 4000u);

    // Each keystroke above the limit keeps the same window.
    QTest::keyClick(FWindow->edThreads, Qt::Key_1);
    EXPECT_EQ(FWindow->edThreads->text(), "2000001");
    EXPECT_EQ(ShownHint(), hint);

    // A count within the limit removes it at once.
    Type("100000");
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(HintsGoneSoon());
}

TEST_F(LimitHint, CountsWithinTheLimitOrNotNumbersShowNoHint)
{
    for (const char *text : {"1", "100000", "abc", "", "-200000", "99999999999999999999999"}) {
        SCOPED_TRACE(text);
        FWindow->edThreads->setText(text);
        EXPECT_EQ(ShownHint(), nullptr);
    }
    // Above the limit whatever the width of the number; leading blanks are no matter.
    for (const char *text : {"100001", " 250000", "9999999999"}) {
        SCOPED_TRACE(text);
        FWindow->edThreads->setText(text);
        EXPECT_NE(ShownHint(), nullptr);
        FWindow->edThreads->setText("1");
        EXPECT_TRUE(HintsGoneSoon());
    }
}

TEST_F(LimitHint, TheMaximumIsWrittenWithTheLocalesSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FWindow->edThreads->setText("300000");
    TZorFreqHintWindow *hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Caption(), "[fB;Too many threads!] The number will be limited to [fB;100.000].");
}

} // namespace
