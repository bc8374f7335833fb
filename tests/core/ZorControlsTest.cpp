// The mark-up label: auto-size rules, what it draws with which flags and colours, cuts, accelerators
// and mouse events. Sizes come from a fixed-width device: at a font height of 20 pixels a character is
// 10 pixels wide.
#include "FixedWidthTextDevice.h"
#include "ZorControls.h"
#include "FreedByHandler.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Alt and a letter typed to a widget. Qt keeps the modifiers of the last key press sent this way as the
// keyboard's state, so a press without modifiers follows: no later test finds Alt held.
void TypeWithAlt(QWidget *To, Qt::Key Key, const QString &Text)
{
    // The QPointer notices if handling the Alt press deletes the target, as an accelerator handler
    // that frees its label does. The plain press then goes to the active window instead.
    const QPointer<QWidget> Target(To);
    QKeyEvent press(QEvent::KeyPress, Key, Qt::AltModifier, Text);
    QApplication::sendEvent(To, &press);
    // Key_unknown with no modifiers replaces the Alt that Qt recorded from the press above.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QApplication::sendEvent(Target ? Target.data() : QApplication::activeWindow(), &plain);
}

// Each test gets a label that measures and draws through FDevice, so sizes follow the device's
// fixed character width and the draws can be read back.
class Label : public testing::Test {
protected:
    FixedWidthDevice FDevice;
    TZorLabel FLabel;

    void SetUp() override
    {
        FLabel.SetTextDevice(&FDevice);
        TFont font;
        // At this height a line is 20 pixels and a character 10 pixels, the numbers behind every
        // size below. 0x123456 is the font colour the draws are checked against.
        font.SetHeight(-20);
        font.SetColor(0x123456);
        FLabel.SetFont(font);
    }

    TSize Size() const { return {FLabel.width(), FLabel.height()}; }

    // grab() paints the label off screen. The list is cleared first so it holds only this paint's
    // draws.
    const std::vector<Drawn> &Paint()
    {
        FDevice.draws.clear();
        FLabel.grab();
        return FDevice.draws;
    }
};

TEST_F(Label, StartsAsThePlatformLabelDoes)
{
    TZorLabel fresh;
    // A label with no text device set starts at 65 by 17.
    EXPECT_EQ((TSize{fresh.width(), fresh.height()}), (TSize{65, 17}));
    EXPECT_TRUE(fresh.AutoSize());
    EXPECT_TRUE(fresh.ShowAccelChar());
    EXPECT_TRUE(fresh.Transparent());
    EXPECT_FALSE(fresh.TransparentSet());
    EXPECT_EQ(fresh.CloudColor(), clNone);
    EXPECT_EQ(fresh.CloudOpaque(), 50);
    EXPECT_EQ(fresh.Effect(), teNone);
    EXPECT_FALSE(fresh.Formated());
    EXPECT_EQ(fresh.AlignmentV(), vaTop);
    fresh.SetTransparent(true);
    // TransparentSet records that the property was assigned, even when the value did not change.
    EXPECT_TRUE(fresh.TransparentSet()) << "set explicitly, also to the value it had";
}

TEST_F(Label, AutoSizeFollowsTheCaption)
{
    const struct {
        const char *caption;
        bool formated;
        TTextEffect effect;
        bool enabled;
        bool wordWrap;
        TSize size;
    } cases[] = {
        {"", false, teNone, true, false, {0, 20}},   // the height of "0"
        {"", false, teCloud, false, false, {0, 20}}, // nothing added to an empty caption
        {"abc", false, teNone, true, false, {30, 20}},
        {"abc\r\nabcdef", false, teNone, true, false, {60, 40}},
        {"abc", false, teShadow, true, false, {32, 22}}, // 1 for the shadow, 1 more for any effect
        {"abc", false, teCloud, true, false, {33, 23}},
        {"abc", false, teNone, false, false, {31, 21}},        // disabled: one pixel more each way
        {"aaa bbb", false, teNone, true, true, {70, 20}},      // plain text is measured in 10000 pixels
        {"ab[f30;cd]", false, teNone, true, false, {100, 20}}, // not Formated: plain text
        {"ab[f30;cd]", true, teNone, true, false, {60, 40}},
        {"ab[f30;cd]", true, teNone, true, true, {60, 40}},
        {"[fred;ab]", true, teCloud, true, false, {23, 21}}, // mark-up widens by the added size only
        {"abc", true, teNone, true, false, {30, 20}},        // Formated without "[f": plain text
    };
    for (const auto &c : cases) {
        // Each case sets its options first and its caption last. Only the caption recomputes the
        // size; a changed effect or enabled state alone does not (next test).
        FLabel.SetCaption(QString());
        FLabel.SetFormated(c.formated);
        FLabel.SetEffect(c.effect);
        FLabel.setEnabled(c.enabled);
        FLabel.SetWordWrap(c.wordWrap);
        FLabel.SetCaption(QString::fromUtf8(c.caption));
        // Example: "abc\r\nabcdef" is as wide as its 6-character line, 60 pixels, and two lines of
        // 20 give 40. A shadow adds 2 each way and the cloud 3.
        EXPECT_EQ(Size(), c.size) << c.caption << " formated " << c.formated << " effect " << c.effect << " enabled "
                                  << c.enabled;
    }
}

TEST_F(Label, OnlyCaptionFontWordWrapAndAutoSizeChangesResize)
{
    FLabel.SetCaption(QStringLiteral("abc"));
    ASSERT_EQ(Size(), (TSize{30, 20}));
    FLabel.SetEffect(teCloud);
    FLabel.setEnabled(false);
    FLabel.SetAlignment(taCenter);
    // A cloud on a disabled label would size to 33 by 23 from the table, but the size stays 30 by
    // 20 until the caption is set again.
    EXPECT_EQ(Size(), (TSize{30, 20}));
    FLabel.SetCaption(QStringLiteral("abc"));
    // Cloud and disabled together add 3, the cloud's amount; the disabled pixel does not add to an
    // effect.
    EXPECT_EQ(Size(), (TSize{33, 23})) << "the same caption again re-sizes";

    TFont big = FLabel.Font();
    big.SetHeight(-40);
    FLabel.SetFont(big);
    // A height of -40 doubles the character: 3 × 20 + 3 = 63 and 40 + 3 = 43.
    EXPECT_EQ(Size(), (TSize{63, 43}));

    FLabel.SetAutoSize(false);
    FLabel.SetCaption(QStringLiteral("abcdef"));
    EXPECT_EQ(Size(), (TSize{63, 43}));
    FLabel.SetAutoSize(true);
    // Turning AutoSize back on sizes the caption set while it was off: 6 × 20 + 3 = 123.
    EXPECT_EQ(Size(), (TSize{123, 43}));

    FLabel.SetCaption(QStringLiteral("[fred;ab]"));
    FLabel.SetFormated(true);
    // 183 is the mark-up caption measured as plain text: 9 characters × 20 + 3.
    EXPECT_EQ(FLabel.width(), 183) << "switching to mark-up does not re-size";
}

TEST_F(Label, RightAlignedAutoSizeKeepsTheRightEdge)
{
    FLabel.move(100, 5);
    FLabel.SetCaption(QStringLiteral("ab"));
    // "ab" at x 100 is 20 pixels wide, so the right edge is 120.
    const Integer right = FLabel.x() + FLabel.width();
    FLabel.SetAlignment(taRightJustify);
    FLabel.SetCaption(QStringLiteral("abcdef"));
    // 6 × 10 = 60, so x moves to 60 and the right edge stays at 120.
    EXPECT_EQ(FLabel.width(), 60);
    EXPECT_EQ(FLabel.x() + FLabel.width(), right) << "a longer caption extends the label to the left";
    EXPECT_EQ(FLabel.y(), 5);
    FLabel.SetAlignment(taLeftJustify);
    FLabel.SetCaption(QStringLiteral("a"));
    // Left-justified, the shorter caption keeps x at 60 = right - 60 and gives up width on the
    // right.
    EXPECT_EQ(FLabel.x(), right - 60);
}

TEST_F(Label, CutsExistOnlyForFormatedCaptionsHoldingAStart)
{
    FLabel.SetCaption(QStringLiteral("[fred;x]"));
    // A caption that is not Formated has no cuts, even when it holds mark-up.
    EXPECT_EQ(FLabel.ColorCuts(), nullptr);
    FLabel.SetFormated(true);
    ASSERT_NE(FLabel.ColorCuts(), nullptr) << "switching Formated on re-parses the caption";
    EXPECT_EQ(FLabel.ColorCuts()->Count(), 1);
    FLabel.SetCaption(QStringLiteral("plain"));
    // Cuts are dropped as soon as the caption holds no mark-up start.
    EXPECT_EQ(FLabel.ColorCuts(), nullptr);
    FLabel.SetCaption(QStringLiteral("^[fred;x]"));
    // A "^" before the bracket still yields cuts.
    EXPECT_NE(FLabel.ColorCuts(), nullptr) << "the plain search does not look at escapes";
    FLabel.SetFormated(false);
    EXPECT_EQ(FLabel.ColorCuts(), nullptr);
}

TEST_F(Label, PlainCaptionsAreDrawnWithTheLabelsFlags)
{
    FLabel.SetAutoSize(false);
    FLabel.resize(100, 50);
    // The "&" exercises the accelerator prefix: DT_NOPREFIX appears in the flags only when
    // ShowAccelChar is off.
    FLabel.SetCaption(QStringLiteral("a&b"));
    const struct {
        TAlignment alignment;
        TVAlignment alignmentV;
        bool wordWrap;
        bool showAccel;
        UINT flags;
    } cases[] = {
        {taLeftJustify, vaTop, false, true, DT_EXPANDTABS | DT_LEFT},
        {taRightJustify, vaCenter, false, true, DT_EXPANDTABS | DT_RIGHT | DT_VCENTER},
        {taCenter, vaBottom, true, false, DT_EXPANDTABS | DT_CENTER | DT_BOTTOM | DT_WORDBREAK | DT_NOPREFIX},
    };
    for (const auto &c : cases) {
        FLabel.SetAlignment(c.alignment);
        FLabel.SetAlignmentV(c.alignmentV);
        FLabel.SetWordWrap(c.wordWrap);
        FLabel.SetShowAccelChar(c.showAccel);
        const std::vector<Drawn> &draws = Paint();
        ASSERT_EQ(draws.size(), 1u);
        // Each case maps the alignments to DT_LEFT, DT_RIGHT or DT_CENTER and to DT_VCENTER or
        // DT_BOTTOM (none for vaTop). Word wrap adds DT_WORDBREAK, and DT_EXPANDTABS is in every
        // case here.
        EXPECT_EQ(draws[0].flags, c.flags) << c.alignment << " " << c.alignmentV;
        EXPECT_EQ(draws[0].effect, teNone);
        EXPECT_EQ(draws[0].color, 0x123456u);
        // Plain text is drawn from 0,0 whatever the alignment; placing it is left to the flags.
        EXPECT_EQ((TPoint{draws[0].x, draws[0].y}), (TPoint{0, 0}));
    }
}

TEST_F(Label, EffectsAndDisabledTextGetTheirColours)
{
    FLabel.SetCaption(QStringLiteral("abc"));
    // The label's Color is the base of the disabled shades; the cloud colour and opaqueness are
    // kept for the effects.
    FLabel.SetColor(0x808080);
    FLabel.SetCloudColor(0x00FF00);
    FLabel.SetCloudOpaque(30);
    const struct {
        TTextEffect effect;
        bool enabled;
        TColor color2, color1;
        Integer opaque;
        TTextEffect drawn;
    } cases[] = {
        {teShadow, true, 0x123456, 0x00FF00, 30, teShadow},
        {teCloud, true, 0x00FF00, 0x123456, 30, teCloud},
        {teCloud, false, OffsetColor(0x808080, -40), OffsetColor(0x808080, 40), 100, teShadow},
        {teNone, false, OffsetColor(0x808080, -40), OffsetColor(0x808080, 40), 100, teShadow},
    };
    // An enabled shadow draws the font colour over the cloud colour and a cloud swaps the two. A
    // disabled label draws a shadow at opaqueness 100 in Color offset by -40 and +40, whatever the
    // effect.
    for (const auto &c : cases) {
        FLabel.SetEffect(c.effect);
        FLabel.setEnabled(c.enabled);
        const std::vector<Drawn> &draws = Paint();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].effect, c.drawn);
        EXPECT_EQ(draws[0].color, c.color2) << c.effect << " " << c.enabled;
        EXPECT_EQ(draws[0].color1, c.color1) << c.effect << " " << c.enabled;
        EXPECT_EQ(draws[0].opaque, c.opaque);
    }
    // A system colour is shaded through its RGB value.
    FLabel.SetColor(clBtnFace);
    const std::vector<Drawn> &draws = Paint();
    ASSERT_EQ(draws.size(), 1u);
    // clBtnFace is turned into its RGB value by ColorToRGB before the -40 offset is applied.
    EXPECT_EQ(draws[0].color, OffsetColor(ColorToRGB(clBtnFace), -40));
}

TEST_F(Label, MarkupIsPlacedByTheVerticalAlignment)
{
    FLabel.SetAutoSize(false);
    FLabel.resize(100, 100);
    FLabel.SetWordWrap(true); // without it mark-up shows its first line only
    FLabel.SetFormated(true);
    FLabel.SetCaption(QStringLiteral("[fred;ab]\r\ncd"));
    const struct {
        TVAlignment alignmentV;
        Integer top;
    } cases[] = {{vaTop, 0}, {vaCenter, 30}, {vaBottom, 60}}; // two lines of 20 pixels in 100
    for (const auto &c : cases) {
        FLabel.SetAlignmentV(c.alignmentV);
        const std::vector<Drawn> &draws = Paint();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].y, c.top) << c.alignmentV;
        EXPECT_EQ(draws[1].y, c.top + 20);
        // The first line is red from its mark-up; the second has none and takes the font colour.
        EXPECT_EQ(draws[0].color, clRed);
        EXPECT_EQ(draws[1].color, 0x123456u) << "plain mark-up text is in the font colour";
    }
}

TEST_F(Label, AcceleratorCallsOnAccelCharOrFocusesTheControl)
{
    QWidget window;
    window.resize(200, 100);
    auto *edit = new QLineEdit(&window);
    auto *label = new TZorLabel(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 50);
    label->SetCaption(QStringLiteral("&File"));
    window.show();
    QApplication::setActiveWindow(&window);

    // With neither a focus control nor an OnAccelChar handler, DialogChar reports false.
    EXPECT_FALSE(label->DialogChar(u'f')) << "neither a focus control nor a handler";
    label->SetFocusControl(edit);
    EXPECT_FALSE(label->DialogChar(u'x'));
    label->SetShowAccelChar(false);
    EXPECT_FALSE(label->DialogChar(u'f'));
    label->SetShowAccelChar(true);
    label->setEnabled(false);
    EXPECT_FALSE(label->DialogChar(u'f'));
    label->setEnabled(true);
    // 'F' matches the "&f" accelerator, so the match ignores case. It needs ShowAccelChar on and
    // an enabled label.
    EXPECT_TRUE(label->DialogChar(u'F'));
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // The same through the keyboard: Alt and the accelerator typed anywhere in the window.
    other->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), other);
    // The same accelerator arrives as Alt+F sent to another control of the window, and focus moves
    // to the edit.
    TypeWithAlt(other, Qt::Key_F, QStringLiteral("f"));
    EXPECT_EQ(QApplication::focusWidget(), edit);

    int calls = 0;
    edit->clearFocus();
    // Once a handler is set it is called with the label as sender, and the focus control is no
    // longer focused.
    label->SetOnAccelChar([&](QObject *sender) {
        EXPECT_EQ(sender, label);
        ++calls;
    });
    label->DialogChar(u'f');
    EXPECT_EQ(calls, 1);
    EXPECT_NE(QApplication::focusWidget(), edit) << "the handler takes the place of focusing";

    delete edit;
    // Deleting the focus control clears the label's reference to it.
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(Label, MouseEnterLeaveAndClickReachTheHandlers)
{
    std::vector<std::string> events;
    FLabel.OnMouseEnter = [&](QObject *s) { events.push_back(s == &FLabel ? "enter" : "?"); };
    FLabel.OnMouseLeave = [&](QObject *s) { events.push_back(s == &FLabel ? "leave" : "?"); };
    FLabel.OnClick = [&](QObject *s) { events.push_back(s == &FLabel ? "click" : "?"); };
    FLabel.SetCaption(QStringLiteral("abc"));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // Enter is reported as soon as the event is sent, before the presses.
    QApplication::sendEvent(&FLabel, &enter); // told before the press
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, {}, {});
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(500, 2), QPointF(500, 2), Qt::LeftButton, {}, {});
    QApplication::sendEvent(&FLabel, &press);
    QApplication::sendEvent(&FLabel, &release);
    QApplication::sendEvent(&FLabel, &press);
    // A press released outside the label gives no second click.
    QApplication::sendEvent(&FLabel, &outside);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&FLabel, &leave);
    // Leave is posted as a queued call, so only sending the posted MetaCall events delivers it;
    // after that the order is enter, click, leave.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // told after the leave, from the event loop
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "click", "leave"}));
}

TEST(LabelFreed, AHandlerMayFreeItsLabel)
{
    TInputForm in;
    // Each case pairs a handler that frees its label with the input that fires it.
    // ExpectEachHandlerMayFree builds each label through in.Place and resets with in.To(in.Away).
    const TFreeCase<TZorLabel> cases[] = {
        {"enter", [](TZorLabel &l) { l.OnMouseEnter = FreeSender; }, [&](TZorLabel *) { in.To(in.Inside); }},
        {"leave", [](TZorLabel &l) { l.OnMouseLeave = FreeSender; }, [&](TZorLabel *) { in.Leave(); }},
        {"click", [](TZorLabel &l) { l.OnClick = FreeSender; }, [&](TZorLabel *) { in.Click(); }},
        {"double click", [](TZorLabel &l) { l.OnDblClick = FreeSender; }, [&](TZorLabel *) { in.DoubleClick(); }},
        {"right press", [](TZorLabel &l) { SetOnMouseDown(&l, FreeMouseSender); },
         [&](TZorLabel *) { in.Click(Qt::RightButton); }},
        {"accelerator",
         [](TZorLabel &l) {
             // The accelerator needs an "&" in the caption before Alt+O can reach the handler.
             l.SetCaption(QStringLiteral("&Open"));
             l.SetOnAccelChar(FreeSender);
         },
         [&](TZorLabel *) {
             // The form must be the active window, or the Alt key press would not reach the
             // label's accelerator.
             QApplication::setActiveWindow(&in.Form);
             TypeWithAlt(&in.Form, Qt::Key_O, QStringLiteral("o"));
         }},
    };
    ExpectEachHandlerMayFree<TZorLabel>(
        cases, [&] { return in.Place(new TZorLabel(&in.Form)); }, [&] { in.To(in.Away); });
}

// With the canvas's own device: the image the label paints reaches the screen.
TEST(LabelPainting, OpaqueFillsItsColourAndTransparentShowsWhatIsBehind)
{
    QWidget parent;
    parent.resize(200, 60);
    // The parent fills itself white, so white inside the label's rectangle is the parent showing
    // through.
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    TZorLabel label(&parent);
    label.move(10, 10);
    label.SetCaption(QStringLiteral("HHHH"));
    ASSERT_GT(label.width(), 10);

    // Counts matching pixels inside the label's rectangle only, in parent coordinates.
    const auto countPixels = [&](const QImage &img, auto &&test) {
        int n = 0;
        for (int y = label.y(); y < label.y() + label.height(); ++y)
            for (int x = label.x(); x < label.x() + label.width(); ++x)
                n += test(QColor(img.pixel(x, y)));
        return n;
    };
    const auto isDark = [](QColor c) { return c.lightness() < 100; };
    const auto isWhite = [](QColor c) { return c == QColor(Qt::white); };
    const QImage transparent = parent.grab().toImage();
    EXPECT_GT(countPixels(transparent, isDark), 0) << "the text is drawn";
    EXPECT_GT(countPixels(transparent, isWhite), 0) << "the parent shows around it";

    // Opaque and red, the label covers its whole rectangle: no white is left and some pixels are
    // pure red.
    label.SetTransparent(false);
    label.SetColor(clRed);
    const QImage opaque = parent.grab().toImage();
    EXPECT_EQ(countPixels(opaque, isWhite), 0);
    EXPECT_GT(countPixels(opaque, [](QColor c) { return c == QColor(255, 0, 0); }), 0);
}

} // namespace
