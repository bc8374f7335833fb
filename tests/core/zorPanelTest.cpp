// The painted panel: what it paints in which order, its bevels and backgrounds, and the hot blending driven
// tick by tick (the test delivers the window timers itself, so nothing waits).
#include "EventLoopWait.h"
#include "FreedByHandler.h"
#include "SolidIcon.h"
#include "zorPanel.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The panel's last picture of its client area, painted afresh.
struct Picture {
    // Grabbing the widget paints it. At reads the panel's own client canvas, while OnScreen reads
    // the grabbed image, which also includes the border outside the client area.
    explicit Picture(TZorPanel &p) : panel(p) { screen = panel.grab().toImage(); }
    TColor At(int x, int y) const { return panel.Canvas().Pixels(x, y); }
    TColor OnScreen(int x, int y) const
    {
        // Repacks the grabbed pixel into TColor with RGB and drops the alpha channel. This lets
        // screen pixels be compared with TColor constants.
        const QRgb c = screen.pixel(x, y);
        return RGB(Byte(qRed(c)), Byte(qGreen(c)), Byte(qBlue(c)));
    }
    TZorPanel &panel;
    QImage screen;
};

// The defaults, then a 6 by 4 paint. clBtnFace is a system colour constant, so the painted pixels
// are compared with its ColorToRGB value.
TEST(PanelPaint, StartsPlainInTheButtonFaceColourWithoutHotLook)
{
    TZorPanel panel;
    EXPECT_EQ(panel.Color(), clBtnFace);
    EXPECT_EQ(panel.Color1(), clBtnFace);
    EXPECT_EQ(panel.Color2(), clBtnFace);
    EXPECT_EQ(panel.GradKind(), gkNone);
    EXPECT_EQ(panel.GradDensityPercent(), 50);
    EXPECT_EQ(panel.BevelOuter(), bvNone);
    EXPECT_EQ(panel.BevelInner(), bvNone);
    EXPECT_EQ(panel.BorderStyle(), bsNone);
    for (TColor hot : {panel.HotColor(), panel.HotColor1(), panel.HotColor2()})
        EXPECT_EQ(hot, clNone);
    EXPECT_EQ(panel.PatternPlace(), ppNone);
    EXPECT_EQ(panel.PatternStyle(), psSquare);
    EXPECT_EQ(panel.PatternScale(), 1);
    EXPECT_EQ(panel.PatternMono(), -1);
    EXPECT_EQ(panel.Pattern(), nullptr);
    EXPECT_FALSE(panel.ParentColor());
    EXPECT_TRUE(panel.ParentFont());
    EXPECT_FALSE(panel.HotAuto());
    EXPECT_FALSE(panel.State().MouseInControl);
    EXPECT_EQ(panel.State().FDrawState, dsNone);

    panel.resize(6, 4);
    Picture pic(panel);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(pic.At(x, y), ColorToRGB(clBtnFace)) << x << "," << y;
    // CurColor keeps the colour as set, without converting it to RGB.
    EXPECT_EQ(panel.CurColor, clBtnFace);
}

// Each gradient case must match, pixel for pixel, a DrawGradient call with the same ends, kind and
// density on a bitmap of the same size.
TEST(PanelPaint, GradientBackgroundIsTheBufferedGradientFromColor1ToColor2)
{
    const struct {
        TGradientKind kind;
        int8_t density;
    } cases[] = {{gkHorizontal, 50}, {gkVertical, 80}, {gkCenterSquare, 50}, {gkDiagRightUp, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " density " << int(c.density));
        TZorPanel panel;
        panel.resize(17, 11);
        // Set to red only to show that Color is ignored once a gradient kind is chosen.
        panel.SetColor(clRed); // not used by a gradient
        panel.SetColor1(0x204060);
        panel.SetColor2(0xE0C0A0);
        panel.SetGradKind(c.kind);
        panel.SetGradDensityPercent(c.density);
        Picture pic(panel);

        TBitmap reference(17, 11);
        DrawGradient(reference.Canvas(), Rect(0, 0, 17, 11), 0x204060, 0xE0C0A0, c.kind, true, c.density);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 17; ++x)
                ASSERT_EQ(pic.At(x, y), reference.Canvas().Pixels(x, y)) << x << "," << y;
    }
    // A horizontal gradient at the default density 50, 10 pixels wide, starts exactly at Color1 at
    // x 0 and ends exactly at Color2 at x 9.
    TZorPanel horizontal;
    horizontal.resize(10, 3);
    horizontal.SetColor1(0x000000);
    horizontal.SetColor2(0x0000F0);
    horizontal.SetGradKind(gkHorizontal);
    Picture pic(horizontal);
    EXPECT_EQ(pic.At(0, 1), 0x000000u);
    EXPECT_EQ(pic.At(9, 1), 0x0000F0u);
}

// The expected colours of a bevel ring, as the panel derives them from a light and a dark colour.
TColor Darkened(TColor dark) { return ChangeColorLumSat(dark, -1.3f, -1.5f); }
TColor Lightened(TColor light) { return ChangeColorLumSat(light, 3.0f, 0.0f); }

// With no gradient, both bevel colours come from Face. With a gradient, the end with the higher
// luminance gives the light colour and the other end gives the dark colour. At equal luminance the
// table expects Color2 as the light colour and Color1 as the dark colour.
TEST(PanelPaint, BevelRingsTakeTheirColoursFromTheBackgroundOrTheGradientEnds)
{
    constexpr TColor Face = 0x507090;
    constexpr TColor Dim = 0x202830; // darker than Bright
    constexpr TColor Bright = 0xC0D0E0;
    constexpr TColor SameLumA = 0x0000C0; // the same luminance as SameLumB
    constexpr TColor SameLumB = 0xC00000;
    const struct {
        const char *name;
        TBevelCut outer, inner;
        Integer width;
        TGradientKind kind;
        TColor color1, color2;
        TColor light, dark; // the colours the bevel derives from
    } cases[] = {
        {"raised plain", bvRaised, bvNone, 1, gkNone, Face, Face, Face, Face},
        {"lowered plain, width 2", bvLowered, bvNone, 2, gkNone, Face, Face, Face, Face},
        {"inner only", bvNone, bvLowered, 1, gkNone, Face, Face, Face, Face},
        {"space draws as raised", bvSpace, bvNone, 1, gkNone, Face, Face, Face, Face},
        {"gradient, first darker", bvRaised, bvNone, 1, gkVertical, Dim, Bright, Bright, Dim},
        {"gradient, first lighter", bvLowered, bvNone, 1, gkVertical, Bright, Dim, Bright, Dim},
        {"gradient, equal luminance", bvRaised, bvNone, 1, gkHorizontal, SameLumA, SameLumB, SameLumB, SameLumA},
        {"outer and inner", bvRaised, bvLowered, 2, gkNone, Face, Face, Face, Face},
    };
    constexpr int W = 16, H = 12;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZorPanel panel;
        panel.resize(W, H);
        panel.SetColor(Face);
        panel.SetColor1(c.color1);
        panel.SetColor2(c.color2);
        panel.SetGradKind(c.kind);
        panel.SetBevelOuter(c.outer);
        panel.SetBevelInner(c.inner);
        panel.SetBevelWidth(c.width);
        Picture pic(panel);

        // Each bevel that is not bvNone adds as many rings as the bevel width, outer rings first.
        // The "outer and inner" case with width 2 gives raised, raised, lowered, lowered.
        std::vector<TBevelCut> rings;
        for (TBevelCut b : {c.outer, c.inner})
            if (b != bvNone)
                rings.insert(rings.end(), size_t(c.width), b);
        for (int i = 0; i < int(rings.size()); ++i) {
            SCOPED_TRACE(testing::Message() << "ring " << i);
            // Only bvLowered swaps the colours, so bvSpace is expected to look exactly like
            // bvRaised.
            const bool lowered = rings[size_t(i)] == bvLowered;
            const TColor top = lowered ? Darkened(c.dark) : Lightened(c.light);
            const TColor bottom = lowered ? Lightened(c.light) : Darkened(c.dark);
            // Ring i is inset i pixels on every side. For 16 by 12, ring 1 spans x 1 to 14 and y 1
            // to 10.
            const int l = i, t = i, r = W - 1 - i, b = H - 1 - i;
            // The top-left corner takes the top colour, and the other three corners take the
            // bottom colour. That is why the top row is sampled at r - 1 and the left column at b
            // - 1.
            EXPECT_EQ(pic.At(l, t), top) << "top-left corner";
            EXPECT_EQ(pic.At(r - 1, t), top) << "top row";
            EXPECT_EQ(pic.At(l, b - 1), top) << "left column";
            EXPECT_EQ(pic.At(r, t), bottom) << "top-right corner";
            EXPECT_EQ(pic.At(r, b), bottom) << "bottom-right corner";
            EXPECT_EQ(pic.At(l, b), bottom) << "bottom-left corner";
            EXPECT_EQ(pic.At(l + 1, b), bottom) << "bottom row";
        }
        // The first pixel inside all the rings. Under a gradient its exact colour is not fixed
        // here; it only must not be the light ring colour.
        const int inside = int(rings.size());
        if (c.kind == gkNone)
            EXPECT_EQ(pic.At(inside, inside), Face) << "the background starts inside the rings";
        else
            EXPECT_NE(pic.At(inside, inside), Lightened(c.light));
    }
}

// A 12 by 9 panel with a single border keeps an 8 by 5 client area, which leaves a two-pixel
// sunken frame on every side. OnDraw's clip rectangle is the client area. The outer ring is shadow
// and highlight, the inner ring is dark shadow and light, and the client area spans x 2 to 9 and y
// 2 to 6 on screen.
TEST(PanelPaint, SingleBorderFramesTheClientAreaWithASunkenEdge)
{
    TZorPanel panel;
    panel.resize(12, 9);
    panel.SetColor(0x336699);
    panel.SetBorderStyle(bsSingle);
    EXPECT_EQ(panel.ClientRect(), Rect(0, 0, 8, 5));
    TRect drawnOn;
    panel.OnDraw = [&](TCanvas &canvas) { drawnOn = canvas.ClipRect(); };
    Picture pic(panel);
    EXPECT_EQ(drawnOn, Rect(0, 0, 8, 5));
    EXPECT_EQ(pic.OnScreen(0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(pic.OnScreen(11, 8), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(pic.OnScreen(1, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(pic.OnScreen(10, 7), ColorToRGB(cl3DLight));
    EXPECT_EQ(pic.OnScreen(2, 2), 0x336699u);
    EXPECT_EQ(pic.OnScreen(9, 6), 0x336699u);
}

TEST(PanelPaint, OwnerDrawsAfterBackgroundAndPatternAndTheShineComesLast)
{
    constexpr TColor Back = 0x102030;
    constexpr TColor Owner = 0x00FF00;
    constexpr TColor ShineColor = 0x0000FF;
    TZorPanel panel;
    panel.resize(12, 10);
    panel.SetColor(Back);
    TBitmap pattern(1, 2);
    pattern.Canvas().SetPixel(0, 0, 0xFF0000);
    // The bottom-left pixel of the pattern is its transparent colour, so at 0,1 the background
    // shows through and stays Back.
    pattern.Canvas().SetPixel(0, 1, 0x00AA00); // the bottom-left pixel is the transparent colour
    panel.SetPattern(&pattern);
    panel.SetPatternPlace(ppLeftTop);
    TFont font;
    font.SetName(QStringLiteral("Courier"));
    panel.SetFont(font);

    std::vector<TColor> seen;
    // Runs after the background and the pattern and before the shine. It receives the panel's
    // canvas, already set to the panel's font, and fills x 4 to 11 and y 4 to 9 with Owner.
    panel.OnDraw = [&](TCanvas &canvas) {
        EXPECT_EQ(panel.CurCanvas, &canvas);
        EXPECT_EQ(canvas.Font.Name(), QStringLiteral("Courier"));
        seen = {canvas.Pixels(0, 0), canvas.Pixels(0, 1), canvas.Pixels(5, 5)};
        canvas.Brush.Color = Owner;
        canvas.FillRect(Rect(4, 4, 12, 10));
    };
    // A 3 by 3 icon drawn into a 2 by 2 shine at 6,6. It covers 6,6 and 7,7 but not 8,8.
    const HICON icon = SolidIcon(3, 3, ShineColor);
    TOneShine shine;
    shine.X = 6;
    shine.Y = 6;
    shine.IcoWidth = 2;
    shine.IcoHeight = 2;
    shine.AIcon = icon;
    panel.SetShine(&shine);
    Picture pic(panel);

    EXPECT_EQ(seen, (std::vector<TColor>{0xFF0000, Back, Back})) << "pattern on the background, transparent kept";
    EXPECT_EQ(pic.At(5, 5), Owner);
    EXPECT_EQ(pic.At(6, 6), ShineColor);
    EXPECT_EQ(pic.At(7, 7), ShineColor);
    EXPECT_EQ(pic.At(8, 8), Owner) << "the shine is drawn in its own size";
    DestroyIcon(icon);
}

TEST(PanelPaint, ShineIsACopyAndClearingWithoutOneDoesNothing)
{
    // The form is shown and the test waits until its window is exposed, so that SetShine's repaint
    // reaches OnDraw and can be counted.
    QWidget form;
    form.setGeometry(100, 100, 60, 40);
    auto *panel = new TZorPanel(&form);
    panel->setGeometry(0, 0, 20, 20);
    form.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    int paints = 0;
    panel->OnDraw = [&](TCanvas &) { ++paints; };

    // Clearing when no shine is set neither repaints nor changes anything.
    panel->SetShine(nullptr);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(panel->PCurShine, nullptr);

    TOneShine shine;
    shine.X = 3;
    // Only the value 77 is compared. Changing X on the caller's struct afterwards must not reach
    // the panel's copy in CurShine.
    shine.AIcon = 77;
    panel->SetShine(&shine);
    EXPECT_EQ(paints, 1) << "repainted at once";
    shine.X = 9;
    ASSERT_EQ(panel->PCurShine, &panel->CurShine);
    EXPECT_EQ(panel->CurShine.X, 3);
    EXPECT_EQ(panel->CurShine.AIcon, 77);

    panel->SetShine(nullptr);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(panel->PCurShine, nullptr);
    // A second clear finds no shine set, so there is no third paint.
    panel->SetShine(nullptr);
    EXPECT_EQ(paints, 2);
}

TEST(PanelPaint, PatternIsAnOwnTransparentCopyAndIconPatternsAreOwned)
{
    TZorPanel panel;
    TBitmap source(3, 2);
    source.Canvas().SetPixel(0, 0, 0x111111);
    // The panel copies the bitmap. Later writes to the source do not reach the copy, and only the
    // copy is marked transparent.
    panel.SetPattern(&source);
    source.Canvas().SetPixel(0, 0, 0x222222);
    ASSERT_NE(panel.Pattern(), nullptr);
    EXPECT_EQ(panel.Pattern()->Canvas().Pixels(0, 0), 0x111111u);
    EXPECT_TRUE(panel.Pattern()->Transparent());
    EXPECT_FALSE(source.Transparent());
    panel.SetPattern(nullptr);
    EXPECT_EQ(panel.Pattern(), nullptr);

    // LiveIconCount counts icons that are still alive. SetPatternIcon takes ownership, replacing
    // the icon destroys the old one, and the last one is destroyed with the panel at the closing
    // brace.
    const Integer before = LiveIconCount();
    {
        TZorPanel iconPanel;
        iconPanel.SetPatternIcon(SolidIcon(2, 2, 0x0000FF), 2, 2);
        EXPECT_EQ(LiveIconCount(), before + 1);
        iconPanel.SetPatternIcon(SolidIcon(2, 2, 0x00FF00), 2, 2);
        EXPECT_EQ(LiveIconCount(), before + 1) << "the replaced icon is destroyed";
    }
    EXPECT_EQ(LiveIconCount(), before);
}

// An icon pattern placed at the right-bottom corner at scale 3 with a mono colour. It is checked
// against FillPatternIcon drawn over a bitmap filled with the same background and using the
// default psSquare style.
TEST(PanelPaint, IconPatternIsPlacedWithTheMonoColourOverTheBackground)
{
    TZorPanel panel;
    panel.resize(14, 12);
    panel.SetColor(0x404040);
    panel.SetPatternIcon(SolidIcon(2, 2, 0x00FF00), 2, 2);
    panel.SetPatternMonoColor(0x0080FF);
    panel.SetPatternPlace(ppRightBottom);
    panel.SetPatternScale(3);
    Picture pic(panel);

    TBitmap reference(14, 12);
    reference.Canvas().Brush.Color = 0x404040;
    reference.Canvas().FillRect(Rect(0, 0, 14, 12));
    FillPatternIcon(reference.Canvas(), Rect(0, 0, 14, 12), IconImage(panel.PatternIcon()), 2, 2, ppRightBottom,
                    psSquare, 3, 0x0080FF, 0x404040);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(pic.At(x, y), reference.Canvas().Pixels(x, y)) << x << "," << y;
    EXPECT_EQ(pic.At(13, 11), 0x0080FFu);
    EXPECT_EQ(pic.At(0, 0), 0x404040u);
}

// The parent is a panel. The child keeps clBtnFace because ParentColor starts off, but it takes
// the parent's -20 font height because ParentFont starts on.
TEST(PanelPaint, ParentColorAndParentFontFollowTheParentPanel)
{
    TZorPanel parent;
    parent.SetColor(0x0A0B0C);
    TFont font;
    font.SetHeight(-20);
    parent.SetFont(font);
    auto *child = new TZorPanel(&parent);
    EXPECT_EQ(child->Color(), clBtnFace);
    EXPECT_EQ(child->Font().Height(), -20) << "ParentFont starts on";

    // With ParentColor on, the child copies the parent's colour and follows later changes to it.
    // An explicit SetColor turns ParentColor off again.
    child->SetParentColor(true);
    EXPECT_EQ(child->Color(), 0x0A0B0Cu);
    parent.SetColor(0x0D0E0F);
    EXPECT_EQ(child->Color(), 0x0D0E0Fu);
    child->SetColor(0x112233);
    EXPECT_FALSE(child->ParentColor());
    EXPECT_EQ(child->Color(), 0x112233u);

    // Setting a font explicitly turns ParentFont off, in the same way SetColor turns ParentColor
    // off.
    child->SetFont(TFont());
    EXPECT_FALSE(child->ParentFont());
    EXPECT_EQ(child->Font().Height(), TFont().Height());

    QWidget form;
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
    form.setPalette(palette);
    // On a plain widget parent, the inherited colour is the Window colour of that widget's
    // palette.
    auto *onForm = new TZorPanel(&form);
    onForm->SetParentColor(true);
    EXPECT_EQ(onForm->Color(), RGB(0x10, 0x20, 0x30)) << "a form's colour is its window colour";
}

// ---- Hot tracking ----

// A shown panel inside a form, with the cursor placed on it or beside it. The window timers are never left
// to run: the test delivers their ticks.
class PanelHot : public testing::Test {
protected:
    // Black, so the blended red channel starts at 0.
    static constexpr TColor Cold = 0x000000;
    static constexpr TColor Hot = 0x0000C8; // red 200: at blend p the red channel is 2 * p

    // The panel is 50 by 40 at 10,10 inside a 200 by 100 form. OnHot records the allow value the
    // panel offers before a veto clears it, so hots shows what the panel proposed. The cursor
    // starts over the panel.
    void SetUp() override
    {
        form.setGeometry(300, 200, 200, 100);
        panel->setGeometry(10, 10, 50, 40);
        panel->SetColor(Cold);
        panel->SetHotColor(Hot);
        panel->OnHot = [this](QObject *sender, THotType type, bool &allow) {
            EXPECT_EQ(sender, panel);
            hots.push_back({type, allow});
            if (veto)
                allow = false;
        };
        panel->OnMouseLeave = [this](QObject *) { ++leaves; };
        form.show();
        MouseOver(true);
    }
    // Moves the cursor away so the next test does not start with the mouse over a panel.
    void TearDown() override { QCursor::setPos(0, 0); }

    // 2,2 lies inside the 50-pixel-wide panel; 100,2 lies to its right.
    void MouseOver(bool over) { QCursor::setPos(panel->mapToGlobal(over ? QPoint(2, 2) : QPoint(100, 2))); }
    bool BlendTimer() const { return panel->Timers().IsActive(PanelBlendTimer); }
    bool CheckTimer() const { return panel->Timers().IsActive(PanelCheckTimer); }
    // Delivers one blend tick directly instead of waiting for the timer.
    void Tick() { panel->WMTimer(PanelBlendTimer); }
    // Grabbing repaints the panel; 20,20 is a pixel well inside it.
    TColor Painted()
    {
        panel->grab();
        return panel->Canvas().Pixels(20, 20);
    }

    // Defaulted equality lets whole vectors of recorded OnHot calls be compared.
    struct Hot_ {
        THotType type;
        bool allow;
        friend bool operator==(const Hot_ &, const Hot_ &) = default;
    };
    QWidget form;
    TZorPanel *panel = new TZorPanel(&form);
    std::vector<Hot_> hots;
    bool veto = false;
    int leaves = 0;
};

TEST_F(PanelHot, BlendsUpInSevenStepsThenWatchesTheMouseAndBlendsDownWhenItLeft)
{
    panel->DoMouseEnter();
    EXPECT_TRUE(panel->State().MouseInControl);
    EXPECT_EQ(panel->State().FDrawState, dsMouseEnter);
    EXPECT_EQ(panel->State().FTimerBlendPercent, 0);
    EXPECT_TRUE(BlendTimer());
    EXPECT_EQ(Painted(), Cold) << "no blend yet";

    // Each tick adds 15, and the last step stops at 100 instead of 105. At 45 percent the red
    // channel is 2 * 45 = 90. The blend timer stops only once 100 is reached.
    for (int expected : {15, 30, 45, 60, 75, 90, 100}) {
        Tick();
        ASSERT_EQ(panel->State().FTimerBlendPercent, expected);
        EXPECT_EQ(Painted(), RGB(Byte(2 * expected), 0, 0)) << expected;
        EXPECT_EQ(panel->CurColor, RGB(Byte(2 * expected), 0, 0));
        EXPECT_EQ(BlendTimer(), expected < 100);
    }
    EXPECT_EQ(panel->State().FDrawState, dsNone);
    EXPECT_TRUE(CheckTimer()) << "the mouse is still over the panel";
    EXPECT_EQ(Painted(), Hot) << "lit at rest";

    // While the mouse is still over the panel, a check tick keeps the check timer running and
    // reports no leave.
    panel->WMTimer(PanelCheckTimer);
    EXPECT_TRUE(CheckTimer());
    EXPECT_EQ(leaves, 0);

    MouseOver(false); // a leave the panel never got
    // The check tick notices that the mouse has left. It calls OnMouseLeave once, stops checking
    // and starts blending down.
    panel->WMTimer(PanelCheckTimer);
    EXPECT_FALSE(panel->State().MouseInControl);
    EXPECT_EQ(panel->State().FDrawState, dsMouseLeave);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(CheckTimer());
    // Going down steps 15 at a time from 100 and stops at 0 instead of -5.
    for (int expected : {85, 70, 55, 40, 25, 10, 0}) {
        Tick();
        ASSERT_EQ(panel->State().FTimerBlendPercent, expected);
        EXPECT_EQ(Painted(), RGB(Byte(2 * expected), 0, 0)) << expected;
    }
    EXPECT_FALSE(BlendTimer());
    EXPECT_FALSE(CheckTimer());
    EXPECT_EQ(panel->State().FDrawState, dsNone);
    EXPECT_EQ(leaves, 1);
    // One OnHot call for the enter and one for the leave, both allowed.
    EXPECT_EQ(hots, (std::vector<Hot_>{{htEnter, true}, {htLeave, true}}));
}

TEST_F(PanelHot, ALeaveDuringTheBlendUpReversesFromWhereItWas)
{
    panel->DoMouseEnter();
    Tick();
    Tick();
    Tick();
    // After three ticks the blend is at 45, the start for the reversal.
    ASSERT_EQ(panel->State().FTimerBlendPercent, 45);
    MouseOver(false);
    panel->DoMouseLeave();
    // The leave only flips the step's sign and keeps the percent, so the next tick gives 30 and
    // red 60.
    EXPECT_EQ(panel->State().FTimerBlendStep, -PanelBlendStep);
    EXPECT_EQ(panel->State().FTimerBlendPercent, 45);
    Tick();
    EXPECT_EQ(panel->State().FTimerBlendPercent, 30);
    EXPECT_EQ(Painted(), RGB(60, 0, 0));
}

// At 60 percent each gradient end is 60 percent of the way to its own hot colour: 200 * 60 / 100 =
// 120 green on the left and 120 blue on the right. CurColor still follows Color towards HotColor
// and gives red 120.
TEST_F(PanelHot, TheGradientEndsBlendTowardsTheirOwnHotColours)
{
    panel->resize(10, 4);
    panel->SetColor1(0x000000);
    panel->SetColor2(0x000000);
    panel->SetHotColor1(0x00C800); // green 200
    panel->SetHotColor2(0xC80000); // blue 200
    panel->SetGradKind(gkHorizontal);
    panel->DoMouseEnter();
    for (int i = 0; i < 4; ++i)
        Tick();
    ASSERT_EQ(panel->State().FTimerBlendPercent, 60);
    panel->grab();
    EXPECT_EQ(panel->Canvas().Pixels(0, 1), RGB(0, 120, 0));
    EXPECT_EQ(panel->Canvas().Pixels(9, 1), RGB(0, 0, 120));
    EXPECT_EQ(panel->CurColor, RGB(120, 0, 0));
}

// Without any hot colour, HotAuto still starts the blend. Luminance never drops from tick to tick,
// and after seven ticks the full blend equals ChangeColorLuminance with 1.5.
TEST_F(PanelHot, HotAutoLightensWithoutHotColours)
{
    panel->SetHotColor(clNone);
    panel->SetColor(clBtnFace);
    panel->SetHotAuto(true);
    panel->DoMouseEnter();
    ASSERT_TRUE(BlendTimer());
    const TColor face = ColorToRGB(clBtnFace);
    Integer previous = CalcColorLuminance(Painted());
    EXPECT_EQ(previous, CalcColorLuminance(face));
    for (int i = 0; i < 7; ++i) {
        Tick();
        const Integer lum = CalcColorLuminance(Painted());
        EXPECT_GE(lum, previous);
        previous = lum;
    }
    EXPECT_EQ(Painted(), ChangeColorLuminance(face, 1.5f)) << "full blend lightens by the factor 1.5";
}

// In every case, the enter still sets MouseInControl and OnHot and OnMouseLeave still arrive, but
// nothing is blended. IsCheckLeave alone decides whether the check timer starts.
TEST_F(PanelHot, WithoutHotLookNothingBlendsButTheEventsStillCome)
{
    const struct {
        const char *name;
        bool hotColour, veto, enabled, checkLeave;
        bool checkTimer; // after the enter
    } cases[] = {
        {"no hot colour", false, false, true, false, false},
        {"no hot colour, checking the leave", false, false, true, true, true},
        {"vetoed", true, true, true, false, false},
        {"vetoed, checking the leave", true, true, true, true, true},
        {"disabled", true, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hots.clear();
        leaves = 0;
        panel->SetHotColor(c.hotColour ? Hot : clNone);
        veto = c.veto;
        // setEnabled and IsCheckLeave stay as this case sets them, so every case sets both again.
        panel->setEnabled(c.enabled);
        panel->IsCheckLeave = c.checkLeave;

        panel->DoMouseEnter();
        EXPECT_TRUE(panel->State().MouseInControl);
        EXPECT_FALSE(BlendTimer());
        EXPECT_EQ(CheckTimer(), c.checkTimer);
        EXPECT_EQ(panel->State().FDrawState, dsNone);
        EXPECT_EQ(Painted(), Cold);

        panel->DoMouseLeave();
        EXPECT_FALSE(panel->State().MouseInControl);
        EXPECT_FALSE(BlendTimer());
        EXPECT_EQ(leaves, 1);
        // OnHot is offered allow = true only when there is a hot colour and the panel is enabled.
        // In the vetoed cases it is offered true and then refused.
        const bool allowed = c.hotColour && c.enabled;
        ASSERT_EQ(hots.size(), 2u);
        EXPECT_EQ(hots[0], (Hot_{htEnter, allowed}));
        EXPECT_EQ(hots[1].type, htLeave);
        MouseOver(false);
        // With the mouse away, the check tick ends a running watch without another OnHot call.
        panel->WMTimer(PanelCheckTimer); // a pending check ends the watch
        EXPECT_FALSE(CheckTimer());
        EXPECT_EQ(hots.size(), 2u);
        // Puts the cursor back over the panel for the next case.
        MouseOver(true);
    }
}

TEST_F(PanelHot, MovesIntoTheClientRectangleEnterAndCaptureElsewhereKeepsItUnlit)
{
    // With the cursor beside the panel, only the sent moves can put the mouse inside it.
    MouseOver(false); // only the moves sent here tell the panel where the mouse is
    const struct {
        int x, y;
        bool enters;
    } cases[] = {{0, 0, true}, {49, 39, true}, {50, 10, false}, {10, 40, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        panel->SetHotAtOnce(false);
        const QPointF local(c.x, c.y);
        QMouseEvent move(QEvent::MouseMove, local, panel->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        EXPECT_EQ(panel->State().MouseInControl, c.enters);
        EXPECT_EQ(BlendTimer(), c.enters);
        // A leave followed by one blend tick resets the panel before the next case.
        panel->DoMouseLeave();
        panel->WMTimer(PanelBlendTimer);
    }

    QWidget other;
    other.setGeometry(600, 200, 50, 50);
    other.show();
    // While another widget holds the mouse grab, an enter is offered allow = false and no blend
    // starts.
    other.grabMouse();
    hots.clear();
    panel->DoMouseEnter();
    other.releaseMouse();
    EXPECT_EQ(hots, (std::vector<Hot_>{{htEnter, false}}));
    EXPECT_FALSE(BlendTimer());
}

TEST_F(PanelHot, EnterAndLeaveEventsDriveTheHotLook)
{
    // The enter event changes MouseInControl at once. The OnHot call and its look arrive as a
    // queued call, which sending the posted MetaCall events delivers.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(panel, &enter);
    EXPECT_TRUE(panel->State().MouseInControl) << "the panel's own state steps in the enter";
    EXPECT_TRUE(hots.empty()) << "OnHot, and the look it decides, wait for the event loop";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(hots, (std::vector<Hot_>{{htEnter, true}}));
    EXPECT_EQ(panel->State().FDrawState, dsMouseEnter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel, &leave);
    EXPECT_FALSE(panel->State().MouseInControl);
    // The leave event clears MouseInControl at once. OnMouseLeave waits for the queued call, in
    // the same way OnHot did on the enter.
    EXPECT_EQ(leaves, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(panel->State().FDrawState, dsMouseLeave);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(hots.back().type, htLeave);
}

// OnHot finds the panel's state stepped, whether Qt's events or the panel's own look at the mouse found the change.
TEST_F(PanelHot, OnHotSeesThePanelInOrOutOfTheMouseAlready)
{
    // The expected order is enter event, leave event, a move that re-enters, and then
    // DoMouseLeave. In each OnHot call the state has already changed.
    std::vector<bool> inControl;
    panel->OnHot = [&](QObject *, THotType, bool &) { inControl.push_back(panel->State().MouseInControl); };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(panel, &enter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel, &leave);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    panel->DoMouseLeave();
    EXPECT_EQ(inControl, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PanelHot, AHandlerMayFreeItsPanel)
{
    // Real input through the form's window, as the window system delivers it.
    const QPoint at{10, 55}, inside = at + QPoint(5, 5), away{150, 80};
    QWindow *window = form.windowHandle();
    // Moves the real cursor and sends a window move to the same place, so the panel's own check of
    // the mouse and Qt's events agree.
    const auto over = [&] {
        QCursor::setPos(form.mapToGlobal(inside));
        QTest::mouseMove(window, inside);
    };
    // Enters first, so the leave always follows an enter.
    const auto leave = [&] {
        over();
        QCursor::setPos(form.mapToGlobal(away));
        QTest::mouseMove(window, away);
    };
    const auto click = [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inside); };
    const auto freeIt = FreeSender;
    const auto freeOnMouse = FreeMouseSender;
    // Each case installs a handler that frees its panel and then triggers that handler.
    // ExpectEachHandlerMayFree builds a fresh panel for each case with the second lambda and runs
    // the third lambda between cases to move the mouse away.
    const TFreeCase<TZorPanel> cases[] = {
        {"asked on the enter", [&](TZorPanel &p) { p.OnHot = [](QObject *s, THotType, bool &) { FreeSender(s); }; },
         [&](TZorPanel *) { over(); }},
        {"asked on the leave",
         [&](TZorPanel &p) {
             p.OnHot = [](QObject *s, THotType t, bool &) {
                 if (t == htLeave)
                     FreeSender(s);
             };
         },
         [&](TZorPanel *) { leave(); }},
        {"told of the leave", [&](TZorPanel &p) { p.OnMouseLeave = freeIt; }, [&](TZorPanel *) { leave(); }},
        {"leave seen by the check", [&](TZorPanel &p) { p.OnMouseLeave = freeIt; },
         [&](TZorPanel *p) {
             // The cursor moves away without any Qt event, so only the panel's check during the
             // blend tick can find the leave.
             p->DoMouseEnter();
             QCursor::setPos(form.mapToGlobal(away));
             p->WMTimer(PanelBlendTimer);
         }},
        {"mouse move",
         [&](TZorPanel &p) { p.OnMouseMove = [](QWidget *s, TShiftState, Integer, Integer) { FreeSender(s); }; },
         [&](TZorPanel *) { over(); }},
        {"mouse down", [&](TZorPanel &p) { p.SetOnMouseDown(freeOnMouse); }, [&](TZorPanel *) { click(); }},
        {"right press", [&](TZorPanel &p) { p.SetOnMouseDown(freeOnMouse); },
         [&](TZorPanel *) { QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inside); }},
        {"mouse up", [&](TZorPanel &p) { p.OnMouseUp = freeOnMouse; }, [&](TZorPanel *) { click(); }},
        {"click", [&](TZorPanel &p) { p.OnClick = freeIt; }, [&](TZorPanel *) { click(); }},
        {"double click", [&](TZorPanel &p) { p.OnDblClick = freeIt; },
         [&](TZorPanel *) { QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inside); }},
        {"resize", [&](TZorPanel &p) { p.OnResize = freeIt; },
         [&](TZorPanel *p) {
             p->resize(50, 20);
             QCoreApplication::processEvents(); // the host hears of the size right after the resize
         }},
    };
    ExpectEachHandlerMayFree<TZorPanel>(
        cases,
        [&] {
            auto *p = new TZorPanelCC(&form);
            p->setGeometry(at.x(), at.y(), 40, 30);
            p->SetHotColor(Hot);
            p->show();
            return p;
        },
        [&] {
            QCursor::setPos(form.mapToGlobal(away));
            QTest::mouseMove(window, away);
        });
}

// The records are black going to red 200 at 50 percent, so the current colour is 100. A raised
// bevel covers the rectangle's edge at 10,5; the background starts at 11,6. The shine's 3,4 is
// counted from the rectangle's corner, giving 13,9. The right and bottom edges 25 and 15 are
// exclusive and stay white.
TEST(PanelPainter, PaintsIntoARectangleOfAnyCanvasFromItsRecords)
{
    TZorPanelLook look;
    look.FColor = RGB(0, 0, 0);
    look.FHotColor = RGB(200, 0, 0);
    look.FBevelOuter = bvRaised;
    TZorPanelState state;
    state.MouseInControl = true;
    state.FTimerBlendPercent = 50;
    const HICON icon = SolidIcon(2, 2, clBlue);
    const TOneShine shine{3, 4, 2, 2, icon, 0};
    TBitmap bmp(30, 20);
    bmp.Canvas().Brush.Color = clWhite;
    bmp.Canvas().FillRect(Rect(0, 0, 30, 20));
    TColor cur = clNone;
    ASSERT_TRUE(PaintZorPanel(bmp.Canvas(), Rect(10, 5, 25, 15), state, look, &shine, cur));
    EXPECT_EQ(cur, RGB(100, 0, 0)) << "half way to the hot colour";
    EXPECT_EQ(bmp.Canvas().Pixels(9, 5), clWhite);
    EXPECT_NE(bmp.Canvas().Pixels(10, 5), cur) << "the bevel";
    EXPECT_EQ(bmp.Canvas().Pixels(11, 6), cur);
    EXPECT_EQ(bmp.Canvas().Pixels(13, 9), clBlue) << "the shine counts from the rectangle's corner";
    EXPECT_EQ(bmp.Canvas().Pixels(25, 15), clWhite);

    // An owner drawing that frees the panel stops the paint before the shine.
    auto *sender = new QObject;
    // Draw deletes the sender. PaintZorPanel returns false and skips the shine, so 13,9 keeps the
    // background colour.
    TZorPanelPaintHooks hooks;
    hooks.Sender = sender;
    hooks.Draw = [&](TCanvas &) { delete sender; };
    bmp.Canvas().FillRect(Rect(0, 0, 30, 20));
    EXPECT_FALSE(PaintZorPanel(bmp.Canvas(), Rect(10, 5, 25, 15), state, look, &shine, cur, hooks));
    EXPECT_EQ(bmp.Canvas().Pixels(13, 9), cur);
    DestroyIcon(icon);
}

// ---- Mouse events ----

TEST(PanelMouse, ClicksUpsAndDoubleClicksReachTheOwner)
{
    // Releases at 5,6 and at 30,6 test where a click is decided. Only the first release, inside
    // the 30-pixel-wide panel, gives a click. The right button gives down and up with button 1 but
    // no click. The double click reports down, dblclick and up, and no second click.
    TZorPanel panel;
    panel.resize(30, 20);
    std::vector<std::string> events;
    panel.SetOnMouseDown([&](QWidget *, TMouseButton b, TShiftState, Integer x, Integer y) {
        events.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    });
    panel.OnMouseUp = [&](QWidget *, TMouseButton b, TShiftState, Integer x, Integer y) {
        events.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    panel.OnClick = [&](QObject *) { events.push_back("click"); };
    panel.OnDblClick = [&](QObject *) { events.push_back("dblclick"); };
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QPointF at) {
        // A release holds no button; a press or double click holds the button it reports.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, panel.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &e);
        // The panel accepts every mouse event sent to it.
        EXPECT_TRUE(e.isAccepted());
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, {3, 4});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {5, 6});
    send(QEvent::MouseButtonPress, Qt::LeftButton, {3, 4});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {30, 6}); // released beside the panel
    send(QEvent::MouseButtonPress, Qt::RightButton, {1, 1});
    send(QEvent::MouseButtonRelease, Qt::RightButton, {1, 1});
    send(QEvent::MouseButtonPress, Qt::LeftButton, {2, 2});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {2, 2});
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, {2, 2});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {2, 2});
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 3,4", "up 0 5,6", "click", "down 0 3,4", "up 0 30,6",
                                                "down 1 1,1", "up 1 1,1", "down 0 2,2", "up 0 2,2", "click",
                                                "down 0 2,2", "dblclick", "up 0 2,2"}));
}

// A right press reaches the host right after Qt's delivery of the press, not inside it: before the context
// menu that the window system's press brings, or from the event loop when nothing follows.
TEST(PanelMouse, ARightPressIsToldRightAfterThePress)
{
    std::vector<std::string> events;
    // The form records its context menu, so the test can check that the press comes before the
    // menu.
    struct Form : QWidget {
        std::vector<std::string> *Events;
        void contextMenuEvent(QContextMenuEvent *) override { Events->push_back("menu"); }
    } form;
    form.Events = &events;
    form.setGeometry(300, 200, 100, 60);
    auto *panel = new TZorPanel(&form);
    panel->setGeometry(10, 10, 40, 30);
    panel->SetOnMouseDown([&](QWidget *, TMouseButton, TShiftState, Integer, Integer) { events.push_back("down"); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A real right click through the window: the press is reported before the menu the click
    // brings.
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "menu"}));
    events.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // A press sent directly brings no menu. The press is not reported during delivery, only once
    // the event loop runs.
    QCoreApplication::sendEvent(panel, &press);
    EXPECT_TRUE(events.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(events, std::vector<std::string>{"down"});
}

} // namespace
