// The group box: its caption strip and the rectangles around it, the plain, etched and colour-set frames, the
// parent's background, how the caption is drawn, its picture, and the colour-set animation, whose window timers
// the tests deliver themselves, so nothing waits.
#include "ZorControls_GroupBox.h"
#include "FreedByHandler.h"
#include "SolidIcon.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Changes the look as a host does: the whole record at once.
template <class F>
void ChangeLook(TCustomZorGroupBox &Box, F Change)
{
    // Copies the whole record, lets Change edit the copy and sets it back in one call. Every test
    // uses it for look fields.
    TZorGroupBoxLook look = Box.Look();
    Change(look);
    Box.SetLook(look);
}

// A text device whose font is 13 pixels high and 7 wide per character; it records what it draws and draws
// nothing, so the strip keeps its own pixels.
struct DrawnCaption {
    QString text;
    TRect rect;
    UINT flags = 0;
    TTextEffect effect = teNone;
    // The colours passed to DrawTextWithEffect, followed by the canvas font colour at the moment
    // of drawing.
    TColor color2 = 0, color1 = 0, fontColor = 0;
    // True when the canvas did not draw text transparently. The brush colour then fills behind the
    // text, which is what the opaque-caption tests check.
    bool opaque = false;
    TColor brush = 0;
};

class RecordingDevice : public TTextDevice {
public:
    static constexpr Integer CellHeight = 13;
    static constexpr Integer CharW = 7;
    mutable std::vector<DrawnCaption> draws;

    TTextMetric FontMetrics(const TCanvas &) const override
    {
        // Only tmHeight is set. Every caption height in these tests (13 + 2 + 2 and the like)
        // rests on this 13.
        TTextMetric tm;
        tm.tmHeight = CellHeight;
        return tm;
    }
    void DrawTextAligned(TCanvas &Canvas, const QString &Text, TRect &Rect, UINT Flags) const override
    {
        // An aligned draw is recorded the same way as an effect draw. With DT_CALCRECT nothing is
        // recorded and Rect is replaced by the measured rectangle.
        DrawTextWithEffect(Canvas, Text, Rect, Flags, teNone, 0, 0, 0);
        if (Flags & DT_CALCRECT)
            Rect = Measured(Text, Rect);
    }
    void DrawTextWithEffect(TCanvas &Canvas, const QString &Text, TRect Rect, UINT Flags, TTextEffect Effect,
                            TColor Color2, TColor Color1, Integer) const override
    {
        // Measuring calls are left out, so draws holds only real drawing. The "exactly one draw
        // per paint" checks rely on this.
        if (!(Flags & DT_CALCRECT))
            draws.push_back({Text, Rect, Flags, Effect, Color2, Color1, Canvas.Font.Color(),
                             !Canvas.IsTextTransparent(), Canvas.Brush.Color});
    }
    static TRect Measured(const QString &Text, const TRect &R)
    {
        // For example, "Tools" from left 5 measures 5 × 7 = 35 wide and 13 high. The "centred but
        // too wide" case rests on 16 × 7 = 112 exceeding 110.
        return Rect(R.Left, R.Top, R.Left + CharW * Integer(Text.size()), R.Top + CellHeight);
    }
};

TColor Pixel(const QImage &image, int x, int y)
{
    // Alpha is dropped and the channels are repacked with RGB, so the value compares with TColor
    // constants.
    const QRgb c = image.pixel(x, y);
    return RGB(Byte(qRed(c)), Byte(qGreen(c)), Byte(qBlue(c)));
}

// A colour set drawn in one colour (caption strip, frame and glass alike).
TGroupBoxOffice20007Colors OneColourSet(TColor c, TColor textColor = clBlack)
{
    // Caption strip, frame and glass all get c, so any strip or frame pixel of a box using this
    // set reads c.
    TGroupBoxOffice20007Colors s;
    s.CapTop = s.CapBot = c;
    s.CapTextColor = textColor;
    s.OutFrameTop = s.OutFrameBot = c;
    SetGlassRec(s.OutFrame, c, c, c, c);
    return s;
}

// A box on a parent bitmap of one colour, with the recording device and a caption 13 + 2 + 2 pixels high.
struct Box {
    Box()
    {
        // The parent is one colour, so any pixel the box leaves to its background reads
        // ParentColour.
        parentBmp.Canvas().Brush.Color = ParentColour;
        parentBmp.Canvas().FillRect(Rect(0, 0, 400, 300));
        box.SetTextDevice(&device);
        // The look gets the address of parent, not of parentBmp. Setting parent to nullptr later
        // takes the bitmap away without touching the look.
        ChangeLook(box, [&](TZorGroupBoxLook &l) { l.PParentBmp = &parent; });
        // Every pixel coordinate in the tests below assumes 120 × 80.
        box.resize(120, 80);
    }
    QImage Shot() { return box.grab().toImage(); }
    static constexpr TColor ParentColour = 0x406080;
    TBitmap parentBmp{400, 300};
    TBitmap *parent = &parentBmp;
    RecordingDevice device;
    TZorGroupBox box;
};

TEST(GroupBox, StartsWhiteAndFlatWithAClouldedCaptionOverACentreGradient)
{
    // A fresh box's defaults. The font colour 0xFCF3EB and cloud colour 0xDA833A are the effect
    // colours expected later in CaptionPlacementAlignmentAndColours.
    TZorGroupBox box;
    EXPECT_EQ(box.width(), 185);
    EXPECT_EQ(box.height(), 105);
    EXPECT_EQ(box.Color(), clWhite);
    EXPECT_FALSE(box.Ctl3D());
    EXPECT_EQ(box.BorderColor(), 0xCE7422u);
    EXPECT_EQ(box.CapColor1(), 0xF7E0CCu);
    EXPECT_EQ(box.CapColor2(), 0xEAB482u);
    EXPECT_EQ(box.CapGradKind(), gkCenterHor);
    EXPECT_EQ(box.CapGradDensity(), 50);
    EXPECT_EQ(box.CapEffect(), teCloud);
    EXPECT_EQ(box.CapCloudColor(), 0xDA833Au);
    EXPECT_EQ(box.CapCloudOpaque(), 50);
    EXPECT_TRUE(box.CapFont().Style().Contains(fsBold));
    EXPECT_EQ(box.CapFont().Color(), 0xFCF3EBu);
    EXPECT_EQ(box.Bitmap(), nullptr);
    EXPECT_FALSE(box.Transparent());
    EXPECT_EQ(box.SpaceLeft(), 4);
    EXPECT_EQ(box.SpacePicRight(), 4);
    EXPECT_EQ(box.SpaceRight(), 4);
    EXPECT_EQ(box.SpaceBottom(), 1);
    EXPECT_EQ(box.Shadow(), 3);
    EXPECT_FALSE(box.ShadowBelow());
    EXPECT_EQ(box.MirrorDown(), GroupBoxNoMirror);
    EXPECT_TRUE(box.IsDestroyIcon());
    EXPECT_TRUE(box.Look().IsDrawLeftSide && box.Look().IsDrawRightSide && box.Look().IsDrawTopBottomSides);
    const TZorGroupBoxLook &look = box.Look();
    EXPECT_FALSE(look.IsSimpleBorder || look.IsCapDown || look.IsCapCenterAlignment || look.IsUseSelfFontColor);
    EXPECT_EQ(box.GetCurOffice2007Ptr(), nullptr);
}

TEST(GroupBox, CaptionHeightMakesRoomForTextMarginsEffectAndPicture)
{
    // A 10 × 8 picture: with it the text starts at 4 + 10 + 4 = 18. An empty caption with it gives
    // height 9 and capYStart 8.
    TBitmap bitmap(10, 8);
    const struct {
        const char *caption;
        TTextEffect effect;
        Integer margin;
        int iconSide; // 0: none
        bool withBitmap;
        Integer height, capYStart, textX;
    } cases[] = {
        {"", teCloud, 0, 0, false, 1, 0, 4},
        {"Tools", teNone, 0, 0, false, 16, 0, 4},
        {"Tools", teShadow, 0, 0, false, 17, 0, 4},
        {"Tools", teCloud, 2, 0, false, 13 + 6 + 2 + 1, 0, 4},
        // A 40-pixel icon over a caption of 17 reaches 23 pixels beyond it.
        {"Tools", teCloud, 0, 40, false, 41, 23, 4 + 40 + 4},
        {"Tools", teNone, 0, 0, true, 16, 0, 4 + 10 + 4},
        {"", teNone, 0, 0, true, 9, 8, 18},
    };
    // Each case gets a fresh box and device. The table shows an empty caption still giving 1,
    // teShadow adding one row over teNone's 16, and margin 2 with a cloud giving 22.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.caption << " effect " << c.effect << " icon " << c.iconSide);
        RecordingDevice device;
        TZorGroupBox box;
        box.SetTextDevice(&device);
        box.SetCaption(QString::fromLatin1(c.caption));
        box.SetCapEffect(c.effect);
        ChangeLook(box, [&](TZorGroupBoxLook &l) { l.CapTopBotMarg = c.margin; });
        if (c.iconSide) {
            box.SetIcon(SolidIcon(c.iconSide, c.iconSide, clRed), c.iconSide, c.iconSide);
        }
        if (c.withBitmap)
            box.SetBitmap(&bitmap);
        // Both start at -1, so a zero in the table shows that GetCapHeight wrote the value.
        Integer capYStart = -1, textX = -1;
        EXPECT_EQ(box.GetCapHeight(capYStart, textX), c.height);
        EXPECT_EQ(capYStart, c.capYStart);
        EXPECT_EQ(textX, c.textX);
    }
}

TEST(GroupBox, RectanglesAndChildAreaFollowFrameColourSetAndCaptionSide)
{
    // Caption 13 + 2 + 2 + SpaceBottom 1 = 18 high; the box is 120 x 80.
    TGroupBoxOffice20007Colors_Arr sets{OneColourSet(0x111111)};
    sets[0].IsDrawBackGlass = true;
    // The look takes the address of setsPtr, as BoxParent does in the face tests.
    TPGroupBoxOffice20007Colors_Arr setsPtr = &sets;
    const struct {
        bool ctl3D;
        TColor border;
        bool colourSet, capDown;
        TRect cap, brd, client, children;
    } cases[] = {
        {false, 0xCE7422, false, false, {1, 1, 119, 19}, {0, 0, 120, 80}, {}, {1, 19, 119, 79}},
        {false, clNone, false, false, {0, 0, 120, 18}, {0, 0, 120, 80}, {}, {0, 18, 120, 80}},
        {true, clNone, false, false, {2, 2, 118, 20}, {0, 0, 120, 80}, {}, {2, 20, 118, 78}},
        {false, 0xCE7422, true, false, {1, 1, 118, 19}, {0, 0, 120, 80}, {1, 19, 118, 78}, {1, 19, 119, 79}},
        {false, 0xCE7422, false, true, {1, 61, 119, 79}, {0, 0, 120, 80}, {}, {1, 1, 119, 61}},
        {false, 0xCE7422, true, true, {1, 60, 118, 78}, {0, 0, 120, 80}, {1, 1, 118, 60}, {1, 1, 119, 61}},
    };
    // In the table, a border colour insets the strip by 1 pixel, clNone by 0 and an etched frame
    // by 2. A colour set pulls the right edge to 118 and reports a client rectangle. A caption at
    // the bottom sits at rows 61..79, with the children above it.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "3D " << c.ctl3D << " set " << c.colourSet << " down " << c.capDown);
        RecordingDevice device;
        TZorGroupBox box;
        box.SetTextDevice(&device);
        box.resize(120, 80);
        box.SetCtl3D(c.ctl3D);
        box.SetBorderColor(c.border);
        ChangeLook(box, [&](TZorGroupBoxLook &l) { l.IsCapDown = c.capDown; });
        if (c.colourSet)
            ChangeLook(box, [&](TZorGroupBoxLook &l) { l.PPOffice2007Colors_Arr = &setsPtr; });
        box.SetCaption(QStringLiteral("Tools"));

        TPGroupBoxOffice20007Colors style;
        TRect cap, brd, client;
        bool drawClient = false;
        Integer hCap, capYStart, textX, wdBrd, wdRightBot;
        // All outputs come back through references in one call.
        box.GetGroupRects(style, cap, brd, client, drawClient, hCap, capYStart, textX, wdBrd, wdRightBot);
        EXPECT_EQ(style != nullptr, c.colourSet);
        // 13 + 2 + 2 + SpaceBottom 1 = 18 in every case: frame, colour set and caption side never
        // change the caption's height.
        EXPECT_EQ(hCap, 18);
        EXPECT_EQ(cap, c.cap);
        EXPECT_EQ(brd, c.brd);
        EXPECT_EQ(drawClient, c.colourSet);
        if (drawClient) {
            EXPECT_EQ(client, c.client);
        }

        TRect textR;
        box.GetCapTextRect(textR);
        // The text rectangle is the strip less SpaceLeft and SpaceRight, both 4 by default.
        EXPECT_EQ(textR, Rect(c.cap.Left + 4, c.cap.Top, c.cap.Right - 4, c.cap.Bottom));

        const QMargins m = box.contentsMargins();
        // The margins are turned back into a rectangle on the 120 × 80 box. For example, a caption
        // at the bottom gives children {1, 1, 119, 61}, ending where the strip starts.
        EXPECT_EQ(Rect(m.left(), m.top(), 120 - m.right(), 80 - m.bottom()), c.children);
    }
}

TEST(GroupBox, PlainFrameClientAndVerticalCaptionGradient)
{
    Box b;
    b.box.SetCaption(QStringLiteral("Tools"));
    b.box.SetCapGradKind(gkVertical);
    b.box.SetCapColor1(0x000040);
    b.box.SetCapColor2(0x0000C0);
    b.box.SetBorderColor(0x00A000);
    const QImage shot = b.Shot();
    // The strip runs over rows 1..18 inside the frame.
    EXPECT_EQ(Pixel(shot, 60, 1), 0x000040u);
    EXPECT_EQ(Pixel(shot, 60, 18), 0x0000C0u);
    // The client area below it is white; the frame runs round the whole box with cut corners.
    EXPECT_EQ(Pixel(shot, 60, 40), clWhite);
    EXPECT_EQ(Pixel(shot, 5, 77), clWhite);
    // The middle of each side and the pixels beside the top-left corner carry the border colour.
    // The corner pixels themselves show the parent.
    for (QPoint p : {QPoint(60, 0), QPoint(0, 40), QPoint(119, 40), QPoint(60, 79), QPoint(2, 0), QPoint(0, 2)})
        EXPECT_EQ(Pixel(shot, p.x(), p.y()), 0x00A000u) << p.x() << "," << p.y();
    EXPECT_EQ(Pixel(shot, 0, 0), Box::ParentColour);
    EXPECT_EQ(Pixel(shot, 119, 79), Box::ParentColour);
}

TEST(GroupBox, EtchedFrameIsALightRingAndADarkRingOnePixelApart)
{
    Box b;
    b.box.SetCtl3D(true);
    b.box.SetColor(0x808080);
    b.box.SetCapGradKind(gkNone);
    const QImage shot = b.Shot();
    // Light raises each 0x80 channel of Color by 0x14 and dark lowers it by 0x14. The dark ring
    // runs over 0..118 × 0..78 and the light ring one pixel right and down, over 1..119 × 1..79.
    const TColor light = 0x949494, dark = 0x6C6C6C;
    const struct {
        int x, y;
        TColor colour;
    } pixels[] = {
        {60, 0, dark},   {60, 1, light},   {0, 40, dark},  {1, 40, light},
        {118, 40, dark}, {119, 40, light}, {60, 78, dark}, {60, 79, light},
    };
    for (const auto &p : pixels)
        EXPECT_EQ(Pixel(shot, p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(Pixel(shot, 60, 50), 0x808080u);
}

TEST(GroupBox, ClassicBorderStartsHalfwayDownTheCaptionWithoutGradient)
{
    Box b;
    b.box.SetCaption(QStringLiteral("Tools"));
    ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.IsSimpleBorder = true; });
    b.box.SetBorderColor(0x00A000);
    const QImage shot = b.Shot();
    // Strip rows 1..18: the frame's top line lies 9 rows down, above it the parent shows.
    EXPECT_EQ(Pixel(shot, 60, 4), Box::ParentColour);
    // Row 9 is halfway down the strip's rows 1..18.
    EXPECT_EQ(Pixel(shot, 60, 9), 0x00A000u);
    EXPECT_EQ(Pixel(shot, 0, 30), 0x00A000u);
    EXPECT_EQ(Pixel(shot, 60, 30), clWhite);
    // One draw, opaque, with CapColor1 as brush: without a gradient the text fills its own
    // background.
    ASSERT_EQ(b.device.draws.size(), 1u);
    EXPECT_TRUE(b.device.draws[0].opaque);
    EXPECT_EQ(b.device.draws[0].brush, b.box.CapColor1());
}

TEST(GroupBox, BackgroundComesFromTheParentBitmapOrPattern)
{
    Box b;
    // The box will stand at (10, 20), so its pixel (50, 40) lies over parent pixel (60, 60), and
    // only that pixel differs from its neighbours.
    b.parentBmp.Canvas().SetPixel(10 + 50, 20 + 40, 0x0000FF);
    b.box.move(10, 20);
    b.box.SetTransparent(true);
    b.box.SetBorderColor(clNone);
    QImage shot = b.Shot();
    EXPECT_EQ(Pixel(shot, 50, 40), 0x0000FFu);
    EXPECT_EQ(Pixel(shot, 51, 40), Box::ParentColour);

    // A parent bitmap variable without a bitmap leaves the new surface as it is (white).
    b.parent = nullptr;
    // The look still holds the address of parent, which now holds nullptr.
    shot = b.Shot();
    EXPECT_EQ(Pixel(shot, 50, 40), clWhite);

    // A pattern continues at the box's top.
    TBitmap pattern(1, 4);
    // Rows of 0x10, 0x20, 0x30 and 0x40, so each row tells which pattern row is shown.
    for (int y = 0; y < 4; ++y)
        pattern.Canvas().SetPixel(0, y, 0x10 * (y + 1));
    TBitmap *patternVar = &pattern;
    ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.PParentBmp = nullptr; });
    ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.PParentPattern = &patternVar; });
    shot = b.Shot();
    // The box's top is at parent row 20. Box row 40 therefore shows pattern row (40 + 20) % 4 = 0,
    // colour 0x10, and row 41 shows 0x20.
    for (int y : {40, 41, 42, 43})
        EXPECT_EQ(Pixel(shot, 50, y), TColor(0x10 * ((y + 20) % 4 + 1))) << y;
}

TEST(GroupBox, CaptionPlacementAlignmentAndColours)
{
    const struct {
        const char *name;
        const char *caption;
        bool centred, ctl3D, enabled, colourSet, selfColour;
        TTextEffect effect;
        UINT align;
        TRect rect;
        TTextEffect drawnEffect;
        TColor color2, color1;
    } cases[] = {
        // Strip (1, 1, 119, 1 + 13 + 2 + effect + 1); text from 1 + 4 to 119 - 4, one pixel down, grown by the
        // effect, and the effect's own rows (shadow 1 taller, cloud 1 lower and 2 taller).
        {"plain", "Tools", false, false, true, false, false, teNone, DT_LEFT, {5, 2, 115, 18}, teNone, 0, 0},
        {"shadow",
         "Tools",
         false,
         false,
         true,
         false,
         false,
         teShadow,
         DT_LEFT,
         {5, 2, 116, 21},
         teShadow,
         0xFCF3EB,
         0xDA833A},
        {"cloud",
         "Tools",
         false,
         false,
         true,
         false,
         false,
         teCloud,
         DT_LEFT,
         {5, 3, 117, 25},
         teCloud,
         0xDA833A,
         0xFCF3EB},
        {"etched frame moves it down",
         "Tools",
         false,
         true,
         true,
         false,
         false,
         teNone,
         DT_LEFT,
         {6, 4, 114, 20},
         teNone,
         0,
         0},
        {"centred", "Tools", true, false, true, false, false, teNone, DT_CENTER, {5, 2, 115, 18}, teNone, 0, 0},
        // 16 characters of 7 pixels do not fit into 110: left-aligned over the strip's whole rest.
        {"centred but too wide",
         "ABCDEFGHIJKLMNOP",
         true,
         false,
         true,
         false,
         false,
         teNone,
         DT_LEFT,
         {5, 2, 119, 18},
         teNone,
         0,
         0},
        {"colour set's text colour",
         "Tools",
         false,
         false,
         true,
         true,
         false,
         teShadow,
         DT_LEFT,
         {5, 2, 115, 21},
         teShadow,
         0x0000EE,
         0xDA833A},
        {"own font colour kept",
         "Tools",
         false,
         false,
         true,
         true,
         true,
         teShadow,
         DT_LEFT,
         {5, 2, 115, 21},
         teShadow,
         0xFCF3EB,
         0xDA833A},
        // Disabled: the darker caption colour ($EAB482) darkened, the lighter ($F7E0CC) lightened.
        {"disabled",
         "Tools",
         false,
         false,
         false,
         false,
         false,
         teCloud,
         DT_LEFT,
         {5, 2, 116, 22},
         teShadow,
         0xC28C5A,
         0xFFFFF4},
    };
    // A fresh Box per case, so draws holds only this paint's caption.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Box b;
        // The set's text colour 0x0000EE differs from the default font colour 0xFCF3EB, so the
        // colour-set cases show which one was passed.
        TGroupBoxOffice20007Colors_Arr sets{OneColourSet(0x111111, 0x0000EE)};
        TPGroupBoxOffice20007Colors_Arr setsPtr = &sets;
        if (c.colourSet)
            ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.PPOffice2007Colors_Arr = &setsPtr; });
        b.box.SetCaption(QString::fromLatin1(c.caption));
        ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.IsCapCenterAlignment = c.centred; });
        b.box.SetCtl3D(c.ctl3D);
        b.box.setEnabled(c.enabled);
        b.box.SetCapEffect(c.effect);
        ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.IsUseSelfFontColor = c.selfColour; });
        // The grab only makes the box paint; the image itself is not needed.
        b.Shot();
        ASSERT_EQ(b.device.draws.size(), 1u);
        const DrawnCaption &d = b.device.draws[0];
        EXPECT_EQ(d.text, QString::fromLatin1(c.caption));
        // Only these three flags are compared, so a case tells centred from left-aligned by
        // DT_CENTER alone.
        EXPECT_EQ(d.flags & (DT_CENTER | DT_SINGLELINE | DT_NOPREFIX), c.align | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(d.rect, c.rect);
        // A disabled cloud caption comes out as teShadow, with colours that differ from the
        // enabled ones.
        EXPECT_EQ(d.effect, c.drawnEffect);
        // Effect colours are compared only when an effect is drawn.
        if (c.drawnEffect != teNone) {
            EXPECT_EQ(d.color2, c.color2);
            EXPECT_EQ(d.color1, c.color1);
        }
        // Over the default gradient the text leaves the strip alone.
        EXPECT_FALSE(d.opaque);
    }
}

TEST(GroupBox, CaptionBackgroundIsOpaqueOnlyOverAFlatStrip)
{
    const struct {
        TColor c1, c2;
        TGradientKind kind;
        bool opaque;
    } cases[] = {{0x101010, 0x202020, gkVertical, false},
                 {0x101010, 0x101010, gkVertical, true},
                 {0x101010, 0x202020, gkNone, true}};
    // The first case has a gradient between two colours; the other two have none, either through
    // equal colours or through gkNone.
    for (const auto &c : cases) {
        Box b;
        b.box.SetCaption(QStringLiteral("Tools"));
        b.box.SetCapColor1(c.c1);
        b.box.SetCapColor2(c.c2);
        b.box.SetCapGradKind(c.kind);
        const QImage shot = b.Shot();
        ASSERT_EQ(b.device.draws.size(), 1u);
        // Opaque text only when the strip has no gradient.
        EXPECT_EQ(b.device.draws[0].opaque, c.opaque) << c.kind;
        EXPECT_EQ(Pixel(shot, 60, 1), c.c1); // a strip without gradient is the first caption colour
    }
}

TEST(GroupBox, IconSitsAboveTheFrameWhenTallerThanTheCaption)
{
    Box b;
    b.box.SetCaption(QStringLiteral("Tools"));
    b.box.SetBorderColor(0x00A000);
    // Without a shadow the caption is 17 high, so the 40-pixel icon reaches 23 rows above it.
    b.box.SetShadow(0);
    b.box.SetIcon(SolidIcon(40, 40, 0x0000FF), 40, 40);
    b.box.Realign();
    const QImage shot = b.Shot();
    // The icon at (1 + 4, 0); the frame starts 23 rows down, the strip ends at row 1 + 41.
    EXPECT_EQ(Pixel(shot, 5, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(shot, 44, 39), 0x0000FFu);
    // Just right of the icon (columns 5..44) and above the frame, the parent shows through.
    EXPECT_EQ(Pixel(shot, 45, 10), Box::ParentColour);
    EXPECT_EQ(Pixel(shot, 80, 22), Box::ParentColour);
    EXPECT_EQ(Pixel(shot, 80, 23), 0x00A000u);
    // Children start under the strip: 1 + 41 = 42.
    EXPECT_EQ(b.box.contentsMargins().top(), 1 + 41);
    ASSERT_EQ(b.device.draws.size(), 1u);
    // 1 + SpaceLeft 4 + icon 40 + SpacePicRight 4 = 49.
    EXPECT_EQ(b.device.draws[0].rect.Left, 1 + 4 + 40 + 4);
}

TEST(GroupBox, CaptionAtTheBottomLeavesTheClientFilledAndThePictureBelowTheFrame)
{
    Box b;
    b.box.SetCaption(QStringLiteral("Tools"));
    b.box.SetBorderColor(0x00A000);
    b.box.SetShadow(0);
    ChangeLook(b.box, [&](TZorGroupBoxLook &l) { l.IsCapDown = true; });
    b.box.SetIcon(SolidIcon(30, 30, 0x0000FF), 30, 30);
    const QImage shot = b.Shot();
    // The icon (30) is taller than the caption (17): the strip runs over rows 48..65, the frame ends there,
    // 13 rows above the bottom, and the icon reaches the bottom row.
    EXPECT_EQ(Pixel(shot, 60, 3), clWhite);
    EXPECT_EQ(Pixel(shot, 60, 47), clWhite);
    EXPECT_EQ(Pixel(shot, 60, 0), 0x00A000u);
    EXPECT_EQ(Pixel(shot, 60, 66), 0x00A000u);
    EXPECT_EQ(Pixel(shot, 80, 70), Box::ParentColour);
    // The icon covers rows 50..79 from column 5. So (34, 50) lies on it and (34, 49), one row
    // above, does not.
    EXPECT_EQ(Pixel(shot, 5, 79), 0x0000FFu);
    EXPECT_EQ(Pixel(shot, 34, 50), 0x0000FFu);
    EXPECT_NE(Pixel(shot, 34, 49), 0x0000FFu);
}

TEST(GroupBox, DestroysItsIconUnlessTold)
{
    for (bool destroy : {true, false}) {
        const Integer before = LiveIconCount();
        HICON icon = SolidIcon(8, 8, clRed);
        {
            TZorGroupBox box;
            box.SetIcon(icon, 8, 8);
            // Set after SetIcon, so the flag in force when the box is destroyed decides.
            box.SetIsDestroyIcon(destroy);
        }
        EXPECT_EQ(LiveIconCount(), destroy ? before : before + 1);
        // The icon the box kept is freed here, so the next round starts from the same count.
        if (!destroy)
            DestroyIcon(icon);
    }
}

TEST(GroupBox, OnPaintDrawsOnTheKeptSurfaceWhichIsOtherwiseFreed)
{
    Box b;
    b.Shot();
    // Without OnPaint no surface is kept after painting.
    EXPECT_EQ(b.box.BackBmp(), nullptr);
    // The handler draws on the box's canvas, and its pixel appears in the grab, so the handler's
    // drawing is part of what is shown.
    b.box.OnPaint = [&](QObject *) { b.box.Canvas().SetPixel(60, 50, 0x00FFFF); };
    const QImage shot = b.Shot();
    EXPECT_EQ(Pixel(shot, 60, 50), 0x00FFFFu);
    ASSERT_NE(b.box.BackBmp(), nullptr);
    EXPECT_EQ(b.box.BackBmp()->Width(), 120);
}

// A shown box whose mouse position the test decides, with four colour sets 0..3.
struct AnimatedBox : Box {
    AnimatedBox()
    {
        // Sets 0..3 get 0x101010, 0x202020, 0x303030 and 0x404040, so the strip colour tells which
        // set is in use.
        for (int i = 0; i < 4; ++i)
            sets.push_back(OneColourSet(0x101010 * TColor(i + 1)));
        ChangeLook(box, [&](TZorGroupBoxLook &l) { l.PPOffice2007Colors_Arr = &setsPtr; });
        box.SetCaption(QStringLiteral("Tools"));
        // The box asks through this handler whether the mouse is inside. It gets mouseIn, so the
        // tests decide, not the real cursor.
        box.OnCheckMouseInControl = [this](QObject *, bool &in) { in = mouseIn; };
        box.OnChangeAnimationTimer = [this](QObject *, Integer ind) { steps.push_back(ind); };
        box.OnMouseLeave = [this](QObject *) { ++leaves; };
        // Records the set index at each paint, so the tests can count paints per step.
        box.OnPaint = [this](QObject *) { painted.push_back(box.State().CurOffice2007Ind); };
        // Away from the platform's cursor, so that no enter comes while the box comes up.
        QCursor::setPos(0, 0);
        box.move(100, 100);
        box.show();
        QCoreApplication::processEvents();
        // Timers started while showing are stopped and the records cleared, so each test starts at
        // set 0 with nothing pending.
        box.KillAllTimers();
        EXPECT_EQ(box.State().CurOffice2007Ind, 0);
        steps.clear();
        painted.clear();
        leaves = 0;
    }
    void Enter()
    {
        // mouseIn is set before the enter, so any question the box asks during CMMouseEnter
        // already gets the new answer.
        mouseIn = true;
        box.CMMouseEnter();
    }
    void Leave()
    {
        mouseIn = false;
        box.CMMouseLeave();
    }
    void Tick(Integer timer)
    {
        // Only a running timer is ticked, so a test cannot drive a step the box has not scheduled.
        ASSERT_TRUE(box.Timers().IsActive(timer));
        box.WMTimer(timer);
    }
    // The colour of the caption strip on the screen.
    TColor StripColour() { return Pixel(Shot(), 60, 10); }
    TGroupBoxOffice20007Colors_Arr sets;
    TPGroupBoxOffice20007Colors_Arr setsPtr = &sets;
    bool mouseIn = false;
    int leaves = 0;
    std::vector<Integer> steps, painted;
};

TEST(GroupBoxAnimation, EnterStepsUpToTheLastSetAndLeaveStepsBack)
{
    AnimatedBox a;
    a.Enter();
    // The enter steps to set 1 at once and starts the leave watch beside the animation timer.
    EXPECT_EQ(a.steps, (std::vector<Integer>{1}));
    EXPECT_EQ(a.StripColour(), 0x202020u);
    EXPECT_TRUE(a.box.Timers().IsActive(GroupBoxLeaveWatchTimer));
    a.Tick(GroupBoxAnimationTimer);
    EXPECT_EQ(a.StripColour(), 0x303030u);
    a.Tick(GroupBoxAnimationTimer);
    EXPECT_EQ(a.steps, (std::vector<Integer>{1, 2, 3}));
    // Each step paints at once (the shots between them paint once more each).
    EXPECT_EQ(a.painted, (std::vector<Integer>{1, 1, 2, 2, 3}));
    // From set 1, two ticks reach set 3, and the timer stops there.
    EXPECT_FALSE(a.box.Timers().IsActive(GroupBoxAnimationTimer)); // the last set is reached

    a.steps.clear();
    a.Leave();
    a.Tick(GroupBoxAnimationTimer);
    // The leave itself steps from 3 to 2, and each tick steps one set further down.
    EXPECT_EQ(a.steps, (std::vector<Integer>{2, 1}));
    a.Tick(GroupBoxAnimationTimer);
    EXPECT_EQ(a.steps, (std::vector<Integer>{2, 1, 0}));
    EXPECT_FALSE(a.box.Timers().IsActive(GroupBoxAnimationTimer));
    EXPECT_EQ(a.StripColour(), 0x101010u);
    EXPECT_EQ(a.leaves, 1);
}

TEST(GroupBoxAnimation, LeaveHalfwayTurnsBackFromWhereItIs)
{
    AnimatedBox a;
    a.Enter();
    a.Tick(GroupBoxAnimationTimer); // set 2
    a.Leave();
    a.Tick(GroupBoxAnimationTimer);
    // Enter gives 1 and the tick gives 2. The leave steps back to 1 at once, and one tick reaches
    // 0.
    EXPECT_EQ(a.steps, (std::vector<Integer>{1, 2, 1, 0}));
    // Another enter at the first set: a step past the end changes nothing on the screen.
    a.painted.clear();
    // After stepping back to 0 the step is -1. A stray tick must neither change the index nor
    // paint.
    EXPECT_EQ(a.box.State().CurOffice2007Step, -1);
    a.box.WMTimer(GroupBoxAnimationTimer);
    EXPECT_EQ(a.box.State().CurOffice2007Ind, 0);
    EXPECT_TRUE(a.painted.empty());
}

TEST(GroupBoxAnimation, LeaveOntoAChildIsNoLeaveAndTheWatchCatchesAMissedOne)
{
    AnimatedBox a;
    a.Enter();
    // mouseIn is still true, so this leave is not reported.
    a.box.CMMouseLeave(); // the mouse still lies inside the box: on a child
    EXPECT_EQ(a.leaves, 0);
    // The watch asks again. The mouse is still inside, so it keeps watching without a leave.
    a.Tick(GroupBoxLeaveWatchTimer);
    EXPECT_EQ(a.leaves, 0);
    EXPECT_TRUE(a.box.Timers().IsActive(GroupBoxLeaveWatchTimer));

    a.mouseIn = false; // gone, and the platform did not say so
    a.Tick(GroupBoxLeaveWatchTimer);
    EXPECT_EQ(a.leaves, 1);
    EXPECT_FALSE(a.box.Timers().IsActive(GroupBoxLeaveWatchTimer));
    EXPECT_EQ(a.steps.back(), 0); // set 1 stepped back to 0 at once
}

TEST(GroupBoxAnimation, SwitchedOffItKeepsTheFirstSetAndWatchesNothing)
{
    AnimatedBox a;
    bool animate = false;
    // PIsAnimateHot points at false. The enter reports set 0 once and starts neither timer, and
    // the leave reports 0 again.
    ChangeLook(a.box, [&](TZorGroupBoxLook &l) { l.PIsAnimateHot = &animate; });
    a.Enter();
    EXPECT_EQ(a.steps, (std::vector<Integer>{0}));
    EXPECT_FALSE(a.box.Timers().IsActive(GroupBoxLeaveWatchTimer));
    EXPECT_FALSE(a.box.Timers().IsActive(GroupBoxAnimationTimer));
    a.Leave();
    EXPECT_EQ(a.steps, (std::vector<Integer>{0, 0}));
    EXPECT_EQ(a.StripColour(), 0x101010u);
}

TEST(GroupBoxAnimation, OwnerDeclaredHotShowsTheLastSetAndItsCaptionColoursAtOnce)
{
    AnimatedBox a;
    TDirectlyMouseCapColors direct{0x0000A0, 0x0000A0};
    // Direct caption colours replace the set's strip colour while the owner declares the box hot.
    ChangeLook(a.box, [&](TZorGroupBoxLook &l) { l.PDirectlyMouseCapColors = &direct; });
    a.box.SetMouseInControl_Directly(true);
    // The pointer jumps to the last set without any animation steps, and there is one paint.
    EXPECT_EQ(a.box.GetCurOffice2007Ptr(), &a.sets[3]);
    EXPECT_EQ(a.painted, (std::vector<Integer>{0}));
    EXPECT_EQ(a.StripColour(), 0x0000A0u);
    // 0x404040 is set 3's colour.
    EXPECT_EQ(Pixel(a.Shot(), 0, 40), 0x404040u); // the frame of the last set
    EXPECT_TRUE(a.steps.empty());

    a.box.SetMouseInControl_Directly(false); // the mouse is not over it: the leave steps run
    EXPECT_EQ(a.leaves, 1);
    EXPECT_EQ(a.StripColour(), 0x101010u);
}

TEST(GroupBox, AcceleratorFocusesTheFirstChildThatTakesTheFocus)
{
    QWidget form;
    auto *box = new TZorGroupBox(&form);
    box->SetCaption(QStringLiteral("&Tools"));
    auto *layout = new QVBoxLayout(box);
    auto *first = new QLineEdit(box);
    auto *second = new QLineEdit(box);
    layout->addWidget(first);
    layout->addWidget(second);
    form.show();
    // The form must be the active window for focus changes to take effect.
    QApplication::setActiveWindow(&form);
    second->setFocus();
    // 'x' matches no accelerator of "&Tools".
    EXPECT_FALSE(box->DialogChar(u'x'));
    // Lowercase 't' matches the '&T'. Focus goes to the first line edit, although the second one
    // had it.
    EXPECT_TRUE(box->DialogChar(u't'));
    EXPECT_TRUE(first->hasFocus());
    // A disabled box no longer answers its accelerator.
    box->setEnabled(false);
    EXPECT_FALSE(box->DialogChar(u't'));
}

TEST(GroupBox, WithoutItsParentBitmapTheSurfaceStartsFromColor)
{
    constexpr TColor Own = 0x0000C0;
    Box b;
    b.box.SetColor(Own);
    b.box.SetTransparent(true);       // the client area shows what lies under it
    // A handler keeps the surface between paints, so the second shot could show the first shot's
    // pixels.
    b.box.OnPaint = [](QObject *) {}; // keeps the surface from paint to paint
    EXPECT_EQ(Pixel(b.Shot(), 60, 50), Box::ParentColour);
    b.parent = nullptr; // the parent's bitmap is gone
    // With the parent bitmap gone, the kept surface starts from Color, not from the earlier
    // paint's parent pixels.
    EXPECT_EQ(Pixel(b.Shot(), 60, 50), Own) << "not the previous paint";

    // The same holds for a box that never had a surface.
    Box fresh;
    fresh.parent = nullptr;
    fresh.box.SetColor(Own);
    fresh.box.SetTransparent(true);
    EXPECT_EQ(Pixel(fresh.Shot(), 60, 50), Own) << "a fresh surface";
}

TEST(GroupBox, ThePainterNeedsNoWidget)
{
    // State index 1 selects the second set, so the strip must read 0x202020.
    TGroupBoxOffice20007Colors_Arr sets{OneColourSet(0x101010), OneColourSet(0x202020)};
    TPGroupBoxOffice20007Colors_Arr setsPtr = &sets;
    TBitmap parent(200, 100);
    parent.Canvas().Brush.Color = 0x406080;
    parent.Canvas().FillRect(Rect(0, 0, 200, 100));
    TBitmap *parentRef = &parent;
    TZorGroupBoxLook look;
    look.PParentBmp = &parentRef;
    look.PPOffice2007Colors_Arr = &setsPtr;
    TZorGroupBoxState state;
    state.CurOffice2007Ind = 1;
    TZorGroupBoxContent content;
    content.FCaption = QStringLiteral("Tools");
    RecordingDevice device;
    TZorGroupBoxPaintHooks hooks;
    hooks.Device = &device;
    // The bitmap is black, and painting is confined to (10, 5)..(130, 85), so column 9 stays
    // black.
    TBitmap bmp(140, 90);
    bmp.Canvas().Brush.Color = clBlack;
    bmp.Canvas().FillRect(Rect(0, 0, 140, 90));
    ASSERT_TRUE(PaintZorGroupBox(bmp.Canvas(), Rect(10, 5, 130, 85), state, look, content, hooks));
    EXPECT_EQ(bmp.Canvas().Pixels(9, 40), clBlack) << "nothing outside the rectangle";
    // Row 15 is 10 rows into the rectangle, inside the strip.
    EXPECT_EQ(bmp.Canvas().Pixels(70, 15), 0x202020u) << "the strip of the set in use";
    EXPECT_EQ(bmp.Canvas().Pixels(70, 60), clWhite) << "the client in Color";
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].text, QStringLiteral("Tools"));

    // When the Paint hook deletes the Sender, the painter returns false.
    auto *sender = new QObject;
    hooks.Sender = sender;
    hooks.Paint = [&](TCanvas &) { delete sender; };
    EXPECT_FALSE(PaintZorGroupBox(bmp.Canvas(), Rect(10, 5, 130, 85), state, look, content, hooks));
}

TEST(GroupBox, AHandlerMayFreeItsBox)
{
    // Real input through the form's window, as the window system delivers it.
    QWidget form;
    form.setGeometry(300, 200, 300, 200);
    TGroupBoxOffice20007Colors_Arr sets{OneColourSet(0x101010), OneColourSet(0x202020), OneColourSet(0x303030)};
    TPGroupBoxOffice20007Colors_Arr setsPtr = &sets;
    // The cursor is moved off the form before showing, so no enter arrives while it comes up.
    QCursor::setPos(0, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow *window = form.windowHandle();
    const QPoint inside{60, 50}, away{250, 180};
    // Moves the platform cursor and sends a move to the window, then processes events so the
    // enter's steps happen before the next action.
    const auto to = [&](QPoint p) {
        QCursor::setPos(form.mapToGlobal(p));
        QTest::mouseMove(window, p);
        QCoreApplication::processEvents(); // the enter's steps come right after the enter
    };
    // Going inside first makes an enter precede the leave.
    const auto leave = [&] {
        to(inside);
        to(away);
    };
    const auto click = [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inside); };
    const auto freeIt = FreeSender;
    const auto freeOnMouse = FreeMouseSender;
    // Each case names a handler, installs one that frees its box, and triggers it.
    const TFreeCase<TZorGroupBox> cases[] = {
        {"enter", [&](TZorGroupBox &b) { b.OnMouseEnter = freeIt; }, [&](TZorGroupBox *) { to(inside); }},
        {"animation step on the enter",
         [&](TZorGroupBox &b) { b.OnChangeAnimationTimer = [](QObject *s, Integer) { FreeSender(s); }; },
         [&](TZorGroupBox *) { to(inside); }},
        {"asked whether the mouse left",
         [&](TZorGroupBox &b) { b.OnCheckMouseInControl = [](QObject *s, bool &) { FreeSender(s); }; },
         [&](TZorGroupBox *) { leave(); }},
        {"leave", [&](TZorGroupBox &b) { b.OnMouseLeave = freeIt; }, [&](TZorGroupBox *) { leave(); }},
        {"leave seen by the watch", [&](TZorGroupBox &b) { b.OnMouseLeave = freeIt; },
         [&](TZorGroupBox *b) {
             // The enter is called directly and the cursor moves without a move event, so only the
             // watch tick finds the leave.
             b->CMMouseEnter();
             QCursor::setPos(form.mapToGlobal(away));
             b->WMTimer(GroupBoxLeaveWatchTimer);
         }},
        {"leave when the owner lets go", [&](TZorGroupBox &b) { b.OnMouseLeave = freeIt; },
         [&](TZorGroupBox *b) {
             b->SetMouseInControl_Directly(true);
             b->SetMouseInControl_Directly(false);
         }},
        {"animation step on a tick",
         [&](TZorGroupBox &b) {
             // Frees on index 2: the enter steps to 1 and the tick then reaches 2.
             b.OnChangeAnimationTimer = [](QObject *s, Integer i) {
                 if (i == 2)
                     FreeSender(s);
             };
         },
         [&](TZorGroupBox *b) {
             b->CMMouseEnter();
             b->WMTimer(GroupBoxAnimationTimer);
         }},
        {"mouse move",
         [&](TZorGroupBox &b) { b.OnMouseMove = [](QWidget *s, TShiftState, Integer, Integer) { FreeSender(s); }; },
         [&](TZorGroupBox *) { // the box sees moves only while a button is held
             QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inside);
             QTest::mouseMove(window, inside + QPoint(1, 1));
             QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inside);
         }},
        {"mouse down", [&](TZorGroupBox &b) { b.SetOnMouseDown(freeOnMouse); }, [&](TZorGroupBox *) { click(); }},
        {"right press", [&](TZorGroupBox &b) { b.SetOnMouseDown(freeOnMouse); },
         [&](TZorGroupBox *) { QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inside); }},
        {"mouse up", [&](TZorGroupBox &b) { b.OnMouseUp = freeOnMouse; }, [&](TZorGroupBox *) { click(); }},
        {"click", [&](TZorGroupBox &b) { b.OnClick = freeIt; }, [&](TZorGroupBox *) { click(); }},
        {"double click", [&](TZorGroupBox &b) { b.OnDblClick = freeIt; },
         [&](TZorGroupBox *) { QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inside); }},
    };
    // Each box stands at (10, 10), 120 × 80, so the form point (60, 50) lies inside it; the last
    // lambda moves the mouse away from the box.
    ExpectEachHandlerMayFree<TZorGroupBox>(
        cases,
        [&] {
            auto *b = new TZorGroupBox(&form);
            b->setGeometry(10, 10, 120, 80);
            ChangeLook(*b, [&](TZorGroupBoxLook &l) { l.PPOffice2007Colors_Arr = &setsPtr; });
            b->show();
            return b;
        },
        [&] { to(away); });
}

TEST(GroupBox, ResizePaintsOnce)
{
    Box b;
    int paints = 0;
    b.box.OnPaint = [&](QObject *) { ++paints; };
    b.box.show();
    QCoreApplication::processEvents();
    // Paints from showing are not counted; only the resize's paints are.
    paints = 0;
    b.box.resize(150, 90);
    QCoreApplication::processEvents();
    // A resize paints exactly once.
    EXPECT_EQ(paints, 1);
}

} // namespace
