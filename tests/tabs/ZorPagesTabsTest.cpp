/*
 * Checks how tabs and sheets get their colours, how painting runs through the painter hooks in
 * DrawPlugOptions or through the control's own drawing, and how mouse input activates tabs, works
 * close buttons and prepares drags. The painting tests grab tab and panel widgets, record what
 * each hook received and compare it with the tab's state. The control's own drawing is checked
 * pixel by pixel and through FDevice, the fixture's text device, which logs each drawn caption.
 * The last tests let handlers free the control or its frame during an input or layout path. They
 * hand each case, with a factory of fresh controls, to ExpectEachHandlerMayFree.
 */
#include "ZorPagesTestSupport.h"

#include "FreedByHandler.h"

#include "zorUtilsLib_Colors.h"

#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// ---- Colours ----

using PagesColours = PagesFixture;

// An active tab takes its own ColorSepInAct, else the control's TabColor. A passive tab takes its
// ColorSepInPas, else TabColorPas. With neither set, a passive tab falls back to the strip panel's
// 0x445566, not to TabColor.
TEST_F(PagesColours, TabBrushFallsBackFromTheTabToTheControlToTheParent)
{
    AddTabs({1, 1});
    FPages->SetActivePageIndex(0);
    FPages->TabsBackPanel()->SetColor(0x445566);
    const struct {
        bool active;
        TColor sepInAct, sepInPas, tabColor, tabColorPas, expected;
    } cases[] = {
        {true, 0x000011, clNone, 0x000022, clNone, 0x000011},    {true, clNone, clNone, 0x000022, clNone, 0x000022},
        {false, clNone, 0x000033, 0x000022, 0x000044, 0x000033}, {false, clNone, clNone, 0x000022, 0x000044, 0x000044},
        {false, clNone, clNone, 0x000022, clNone, 0x445566}, // the strip panel's colour
    };
    for (const auto &c : cases) {
        TTab *tab = Tab(c.active ? 0 : 1);
        tab->ColorSepInAct = c.sepInAct;
        tab->ColorSepInPas = c.sepInPas;
        FPages->SetTabColor(c.tabColor);
        FPages->SetTabColorPas(c.tabColorPas);
        EXPECT_EQ(tab->GetTabBrushColor(), c.expected) << c.active << " " << std::hex << c.expected;
    }
}

// With every colour at clDefault, the first separator colour is the tab colour itself. The second
// is the tab colour made lighter by 2.5 for top and left strips, or darker for bottom and right. A
// tab's own SepColorOutAct and SepColor1 win over the control's SepColor2 and SepColor1, which in
// turn win over the derived ones.
TEST_F(PagesColours, SeparatorColoursComeFromTheTabOrTheControlOrTheBrush)
{
    AddTabs({1});
    FPages->SetActivePageIndex(0);
    const TColor grey = 0x808080;
    FPages->SetTabColor(grey);
    const struct {
        TTabPosition pos;
        TColor tabOut, tab1, ctrl2, ctrl1;
        TColor expect2, expect1;
    } cases[] = {
        {pptpTop, clDefault, clDefault, clDefault, clDefault, ChangeColorLuminance(grey, 2.5f), grey},
        {pptpLeft, clDefault, clDefault, clDefault, clDefault, ChangeColorLuminance(grey, 2.5f), grey},
        {pptpBottom, clDefault, clDefault, clDefault, clDefault, ChangeColorLuminance(grey, -2.5f), grey},
        {pptpRight, clDefault, clDefault, clDefault, clDefault, ChangeColorLuminance(grey, -2.5f), grey},
        {pptpTop, 0x0000AA, 0x0000BB, 0x0000CC, 0x0000DD, 0x0000AA, 0x0000BB},
        {pptpTop, clDefault, clDefault, 0x0000CC, 0x0000DD, 0x0000CC, 0x0000DD},
    };
    for (const auto &c : cases) {
        FPages->SetTabPosition(c.pos);
        Tab(0)->SepColorOutAct = c.tabOut;
        Tab(0)->SepColor1 = c.tab1;
        FPages->SetSepColor2(c.ctrl2);
        FPages->SetSepColor1(c.ctrl1);
        // The derived colours reach D only through RecalcSepColors, so each case calls it after
        // its settings.
        FPages->RecalcSepColors();
        EXPECT_EQ(FPages->D.common_calcSepColor2, c.expect2) << c.pos;
        EXPECT_EQ(FPages->D.common_calcSepColor1, c.expect1) << c.pos;
    }
    // Top gets the lighter third colour, bottom the darker.
    EXPECT_GT(GetColorLuminance(ChangeColorLuminance(grey, 2.5f)), GetColorLuminance(grey));
    EXPECT_LT(GetColorLuminance(ChangeColorLuminance(grey, -2.5f)), GetColorLuminance(grey));
}

// ---- Painting through the installed painters ----

struct TabCall {
    QObject *tab;
    Integer thisTabInd, tabCount, firstVisible;
    bool isActive, isLast;
    QString caption;
    Integer width, height, addedThis, addedNext;
    TColor backColor, fontColor;
    TColor brushLeft, brushRight;
    TColorCateg categLeft, categRight;
    bool hasOnDraw;
};

// The font colour is read through D.Font while the call runs.
TabCall Record(const TDPData_Tab_Draw &D)
{
    return {D.tab,
            D.thisTabInd,
            D.tabCount,
            D.firstVisibleTabInd,
            D.isActiveTab,
            D.isLastVisibleTab,
            D.caption,
            D.tabWidth,
            D.tabHeight,
            D.addedSpaceOfThisTab,
            D.addedSpaceOfNextTab,
            D.backColor,
            D.Font->Color(),
            D.tabBrushLeft,
            D.tabBrushRight,
            D.tabOtherColorCategLeft,
            D.tabOtherColorCategRight,
            bool(D.onDraw)};
}

class PagesPainting : public PagesFixture {
protected:
    // Three tabs of 50, 100 and 150, with tab 1 active and 10 added to each, so the laid-out
    // widths are 60, 110 and 160. The recording painter is installed last and stores one TabCall
    // per painted tab.
    void SetUp() override
    {
        PagesFixture::SetUp();
        AddTabs({10, 20, 30});
        FPages->SetActivePageIndex(1);
        FPages->MaxAddWidthForTab = 10;
        FPages->SetTabSizesAndCoords(0);
        DrawPlugOptions().DPTabDraw = [this](TDPData_Tab_Draw &D) { FCalls.push_back(Record(D)); };
    }
    std::vector<TabCall> FCalls;
};

// Each grab paints its tab exactly once, and each record must match that tab's place and state.
// The last visible tab has no next neighbour, so its addedNext is 0, and the background is the
// strip panel's colour.
TEST_F(PagesPainting, EachTabIsPaintedWithItsOwnRecord)
{
    FPages->TabsBackPanel()->SetColor(0x010203);
    Tab(0)->ColorFontPas = 0x00AA00;
    for (Integer i = 0; i < 3; ++i)
        Tab(i)->grab();
    ASSERT_EQ(FCalls.size(), 3u);
    for (Integer i = 0; i < 3; ++i) {
        const TabCall &c = FCalls[size_t(i)];
        EXPECT_EQ(c.tab, Tab(i));
        EXPECT_EQ(c.thisTabInd, i);
        EXPECT_EQ(c.tabCount, 3);
        EXPECT_EQ(c.firstVisible, 0);
        EXPECT_EQ(c.isActive, i == 1);
        EXPECT_EQ(c.isLast, i == 2);
        EXPECT_EQ(c.caption, QString(10 * (i + 1), u'x'));
        EXPECT_EQ(c.width, 50 * (i + 1) + 10);
        EXPECT_EQ(c.height, TabH);
        EXPECT_EQ(c.addedThis, 10);
        EXPECT_EQ(c.addedNext, i == 2 ? 0 : 10);
        EXPECT_EQ(c.backColor, TColor(0x010203));
        EXPECT_FALSE(c.hasOnDraw);
    }
    // A passive tab's text takes its own passive colour.
    EXPECT_EQ(FCalls[0].fontColor, TColor(0x00AA00));
    EXPECT_EQ(FCalls[1].fontColor, Tab(1)->Font().Color());
}

// The painter paints red and then calls the tab's own drawing through onDraw, which is set because
// the tab has an OnDraw. The red pixel at (3, 3) shows the painter's canvas is the one that
// reaches the screen.
TEST_F(PagesPainting, WhatThePainterDrawsReachesTheScreenAndTheTabsOwnDrawingRunsOnRequest)
{
    Integer ownDraws = 0;
    Tab(1)->OnDraw = [&](TCanvas &) { ++ownDraws; };
    DrawPlugOptions().DPTabDraw = [this](TDPData_Tab_Draw &D) {
        FCalls.push_back(Record(D));
        D.canvas->Brush.Color = clRed;
        D.canvas->FillRect(Rect(0, 0, D.tabWidth, D.tabHeight));
        if (D.onDraw)
            D.onDraw(*D.canvas);
    };
    const QImage shot = Tab(1)->grab().toImage();
    ASSERT_EQ(FCalls.size(), 1u);
    EXPECT_TRUE(FCalls[0].hasOnDraw);
    EXPECT_EQ(ownDraws, 1);
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::red));
}

// The first grab runs before OnDrawText is set, and the painter's flag stays true. After it is
// set, the host's hook receives the tab, rectangle and flags the painter passed, and clears the
// flag.
TEST_F(PagesPainting, ThePainterReachesTheHostsTextHook)
{
    struct TextCall {
        TTab *tab;
        TRect r;
        uint32_t flags;
    };
    std::vector<TextCall> texts;
    std::vector<bool> defaults;
    DrawPlugOptions().DPTabDraw = [&](TDPData_Tab_Draw &D) {
        bool isDefault = true;
        if (D.common_onDrawText)
            D.common_onDrawText(D.tab, *D.canvas, Rect(1, 2, 30, 10), 0x25, isDefault);
        defaults.push_back(isDefault);
    };
    Tab(2)->grab();
    FPages->OnDrawText = [&](TTab *Tab, TCanvas &, TRect R, uint32_t Flags, bool &IsDefault) {
        texts.push_back({Tab, R, Flags});
        IsDefault = false;
    };
    Tab(2)->grab();
    EXPECT_EQ(defaults, (std::vector<bool>{true, false}));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].tab, Tab(2));
    EXPECT_EQ(texts[0].r, Rect(1, 2, 30, 10));
    EXPECT_EQ(texts[0].flags, 0x25u);
}

// In folder style each tab is painted by DPTabDraw_Folder alone and gets its neighbours' brushes.
// A passive neighbour gives its passive glass's Color2, the active one its active glass's Color2
// (0x000002, not 0x0000F2), and a missing neighbour the strip panel's colour. Neighbour categories
// come from their ColorCateg, which tab 1 leaves at ccNone.
TEST_F(PagesPainting, FolderStyleUsesTheFolderPainterAndTheNeighboursColours)
{
    FPages->D.common_isFolderTabsStyle = true;
    std::vector<TabCall> folderCalls;
    DrawPlugOptions().DPTabDraw_Folder = [&](TDPData_Tab_Draw &D) { folderCalls.push_back(Record(D)); };
    FPages->TabsBackPanel()->SetColor(0x0A0B0C);
    Tab(0)->FTabPasGlass.Color2 = 0x000001;
    Tab(1)->FTabActGlass.Color2 = 0x000002;
    Tab(1)->FTabPasGlass.Color2 = 0x0000F2;
    Tab(2)->FTabPasGlass.Color2 = 0x000003;
    Tab(0)->ColorCateg = ccRed;
    Tab(2)->ColorCateg = ccBlue;
    for (Integer i = 0; i < 3; ++i)
        Tab(i)->grab();
    EXPECT_TRUE(FCalls.empty());
    ASSERT_EQ(folderCalls.size(), 3u);
    const struct {
        TColor left, right;
        TColorCateg categLeft, categRight;
    } expected[] = {
        {0x0A0B0C, 0x000002, ccNone, ccNone}, // no left neighbour: the strip's colour; the active one its glass
        {0x000001, 0x000003, ccRed, ccBlue},
        {0x000002, 0x0A0B0C, ccNone, ccNone},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(folderCalls[i].brushLeft, expected[i].left) << i;
        EXPECT_EQ(folderCalls[i].brushRight, expected[i].right) << i;
        EXPECT_EQ(folderCalls[i].categLeft, expected[i].categLeft) << i;
        EXPECT_EQ(folderCalls[i].categRight, expected[i].categRight) << i;
    }
}

// Without a host's painters the control paints its own look: tab bodies in their brushes, the active tab framed
// and open toward its sheet, captions in their colours inside their text rectangles.
TEST_F(PagesPainting, WithoutPaintersTheControlPaintsItsOwnLook)
{
    // With DPTabDraw cleared, the tabs fall back to the control's own drawing. FDevice is emptied
    // so only the two grabs below log captions.
    DrawPlugOptions().DPTabDraw = nullptr;
    FPages->TabsBackPanel()->SetColor(clBlue);
    FPages->SetTabColor(0x00FFFF);
    FPages->SetTabColorPas(0x00C000);
    FPages->SetTabColorFontPas(0x0000AA);
    FPages->SetTabMarg(3);
    FDevice.draws.clear();

    const QImage active = Tab(1)->grab().toImage();
    const QImage passive = Tab(0)->grab().toImage();
    // TColor keeps red in its low byte; this turns it into a QColor for the pixel comparisons.
    const auto rgb = [](TColor C) { return QColor(qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF)); };
    EXPECT_EQ(active.pixelColor(5, 1), rgb(clBlue));                                // the strip margin above the body
    EXPECT_EQ(active.pixelColor(5, 3), rgb(ChangeColorLuminance(0x00FFFF, -2.0f))); // the frame's top
    EXPECT_EQ(active.pixelColor(5, 4), rgb(FPages->D.common_calcSepColor2));        // the separator inside
    EXPECT_EQ(active.pixelColor(5, active.height() - 1), rgb(0x00FFFF));            // open toward the sheet
    EXPECT_EQ(passive.pixelColor(5, 4), rgb(clBlue));                               // a passive tab stands lower
    EXPECT_EQ(passive.pixelColor(5, 6), rgb(0x00C000));
    EXPECT_NE(passive.pixelColor(passive.width() - 1, 9), rgb(0x00C000)); // parted by a separator

    // The active tab is grabbed first, so the first logged caption is its 20 characters in the
    // control's font colour. The second is tab 0's, drawn at the top left of its text rectangle.
    ASSERT_EQ(FDevice.draws.size(), 2u);
    EXPECT_EQ(FDevice.draws[0].text, QString(20, u'x'));
    EXPECT_EQ(FDevice.draws[0].color, FPages->TabColorFont());
    EXPECT_EQ(FDevice.draws[1].color, TColor(0x0000AA)); // not the tab's unset passive colour
    const TRect textR = Tab(0)->GetTextRect();
    EXPECT_EQ(FDevice.draws[1].x, textR.Left);
    EXPECT_EQ(FDevice.draws[1].y, textR.Top);

    // The sheet background takes the active tab's brush and opens under it.
    const QImage sheets = FPages->SheetsBackPanel()->grab().toImage();
    // The point under the middle of the active tab, in the control's coordinates, is then shifted
    // into the sheets panel's own.
    const Integer underActive = Tab(1)->mapTo(FPages, QPoint(Tab(1)->width() / 2, 0)).x();
    EXPECT_EQ(sheets.pixelColor(underActive - FPages->SheetsBackPanel()->x(), 0), rgb(0x00FFFF));
    EXPECT_EQ(sheets.pixelColor(sheets.width() - 2, 0), rgb(ChangeColorLuminance(0x00FFFF, -2.0f)));
}

// With text margins 4 and 3 and a tab margin of 2, the text starts 3 down on a top strip. An icon
// of IconWidth 16 moves the left edge to 4 + 16 = 20, and a close button takes 14 off the right.
// On a bottom strip the margin moves below the text.
TEST_F(PagesPainting, TheTextRectangleLeavesRoomForMarginsIconAndCloseButton)
{
    FPages->D.common_textLeftMarg = 4;
    FPages->D.common_textRightMarg = 3;
    FPages->SetTabMarg(2);
    TTab *t = Tab(2);
    const Integer w = t->width(), h = t->height();
    EXPECT_EQ(t->GetTextRect(), Rect(4, 3, w - 3, h));
    ICONINFO icon;
    icon.hbmColor = QImage(16, 16, QImage::Format_ARGB32);
    icon.hbmColor.fill(0xFF336699);
    icon.hbmMask = QImage(16, 16, QImage::Format_Mono);
    icon.hbmMask.fill(0);
    t->IconHandle = CreateIconIndirect(&icon);
    t->IconWidth = 16;
    t->SetShowCloseButton(true);
    EXPECT_EQ(t->GetTextRect(), Rect(20, 3, w - 3 - 14, h));
    FPages->SetTabPosition(pptpBottom);
    EXPECT_EQ(t->GetTextRect(), Rect(20, 0, t->width() - 3 - 14, t->height() - 3));
}

// A passive tab's caption colour is its own ColorFontPas, else the control's TabColorFontPas, else
// TabColorFont, which the active tab uses. HotFontColor replaces it only while the mouse is in the
// tab.
TEST_F(PagesPainting, TheCaptionColourFallsBackStepByStep)
{
    TTab *passive = Tab(0);
    FPages->SetTabColorFont(0x111111);
    FPages->SetTabColorFontPas(clNone);
    EXPECT_EQ(passive->GetTabFontColor(), TColor(0x111111));
    FPages->SetTabColorFontPas(0x222222);
    EXPECT_EQ(passive->GetTabFontColor(), TColor(0x222222));
    passive->ColorFontPas = 0x333333;
    EXPECT_EQ(passive->GetTabFontColor(), TColor(0x333333));
    EXPECT_EQ(Tab(1)->GetTabFontColor(), TColor(0x111111));
    passive->HotFontColor = 0x444444;
    EXPECT_EQ(passive->GetTabFontColor(), TColor(0x333333));
    passive->SetMouseInControl_Directly(true);
    EXPECT_EQ(passive->GetTabFontColor(), TColor(0x444444));
}

// The sheets painter gets the sheets area and the active tab's rectangle in the control's
// coordinates, plus the sheets panel's colour and the active tab's ColorSepInAct and category.
// With no active tab the rectangle is empty, the brush white and the category ccNone. The panel's
// own OnDraw runs on both paints, although this painter never calls onDraw.
TEST_F(PagesPainting, TheSheetBackgroundKnowsTheActiveTab)
{
    struct SheetCall {
        TRect sheet, actTab;
        TColor brush, actBrush;
        TColorCateg categ;
        bool sepOut;
    };
    std::vector<SheetCall> calls;
    DrawPlugOptions().DPSheetsDraw = [&](TDPData_Tab_Draw &D) {
        calls.push_back({Bounds(D.sheetLeft, D.sheetTop, D.sheetWidth, D.sheetHeight),
                         Bounds(D.actTab_Left, D.actTab_Top, D.actTab_Width, D.actTab_Height), D.tabBrushColor,
                         D.actTab_BrushColor, D.tabColorCateg, D.byActTab_IsDrawSepOut});
    };
    Integer ownDraws = 0;
    FPages->SheetsBackPanel()->OnDraw = [&](TCanvas &) { ++ownDraws; };
    FPages->SheetsBackPanel()->SetColor(0x00ABCD);
    Tab(1)->ColorSepInAct = 0x000077;
    Tab(1)->ColorCateg = ccGreen;
    FPages->SetTabPosition(pptpBottom);
    FPages->SheetsBackPanel()->grab();
    Tab(1)->IsUseTabSelfActGlass = true;
    FPages->SetActivePageIndex(-1);
    FPages->SheetsBackPanel()->grab();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(ownDraws, 2);
    EXPECT_EQ(calls[0].sheet, Bounds(0, 0, 400, 200 - TabH));
    // In the control's coordinates: the strip sits at the bottom.
    EXPECT_EQ(calls[0].actTab, Bounds(Tab(1)->x(), 200 - TabH, Tab(1)->width(), TabH));
    EXPECT_EQ(calls[0].brush, TColor(0x00ABCD));
    EXPECT_EQ(calls[0].actBrush, TColor(0x000077));
    EXPECT_EQ(calls[0].categ, ccGreen);
    EXPECT_TRUE(calls[0].sepOut);
    EXPECT_EQ(calls[1].actTab, Bounds(0, 0, 0, 0));
    EXPECT_EQ(calls[1].actBrush, clWhite);
    EXPECT_EQ(calls[1].categ, ccNone);
}

// With the corner drawn outside the tabs, the strip panel's paint makes one DPTabsCorner call for
// the room after the last tab, from 60 + 110 + 160 = 330 to 400. It passes that tab's passive
// glass and category as its left side, along with the two top margins.
TEST_F(PagesPainting, TheStripCornerFollowsTheLastTab)
{
    FPages->D.common_IsDrawTabsCorner_AtTabOutside = true;
    FPages->IncludePagesPanel(FPages->TabsBackPanel());
    FPages->PasTab_TabTopMarg = 3;
    FPages->ActTab_TabTopMarg = 1;
    struct CornerCall {
        TRect r;
        TColor brushLeft;
        TColorCateg categLeft;
        Integer marg, margAct;
        bool listButton, third;
    };
    std::vector<CornerCall> calls;
    DrawPlugOptions().DPTabsCorner = [&](TDPData_Tab_Draw &D, bool IsListButton, bool Third) {
        calls.push_back({Bounds(D.tabLeft, D.tabTop, D.tabWidth, D.tabHeight), D.tabBrushLeft, D.tabOtherColorCategLeft,
                         D.common_tabMarg, D.common_tabMarg_ForActTab, IsListButton, Third});
    };
    Tab(2)->FTabPasGlass.Color2 = 0x000042;
    Tab(2)->ColorCateg = ccOrange;
    FPages->TabsBackPanel()->grab();
    ASSERT_EQ(calls.size(), 1u);
    // The tabs are 60, 110 and 160 wide.
    EXPECT_EQ(calls[0].r, Bounds(330, 0, 70, TabH));
    EXPECT_EQ(calls[0].brushLeft, TColor(0x000042));
    EXPECT_EQ(calls[0].categLeft, ccOrange);
    EXPECT_EQ(calls[0].marg, 3);
    EXPECT_EQ(calls[0].margAct, 1);
    EXPECT_FALSE(calls[0].listButton);
    EXPECT_TRUE(calls[0].third);
    // Without clusters there is no corner.
    while (FPages->TabCount())
        delete Tab(0);
    FPages->TabsBackPanel()->grab();
    EXPECT_EQ(calls.size(), 1u);
}

// ---- Mouse ----

class PagesMouse : public PagesFixture {
protected:
    void SetUp() override
    {
        // Three tabs of 50 by value, with tab 0 active; every close-button click is recorded with
        // the tab that sent it.
        PagesFixture::SetUp();
        FPages->SetTabWidthStyle(twsByVal);
        AddTabs({10, 10, 10});
        FPages->SetActivePageIndex(0);
        FPages->OnClickCloseButton = [this](QObject *Sender) { FClosed.push_back(static_cast<TTab *>(Sender)); };
    }
    // The middle of the close button of a tab 50 wide and 12 high.
    static QPoint CloseButtonPoint() { return QPoint(50 - 9, 6); }
    std::vector<TTab *> FClosed;
};

// A left press activates a tab that may become active; a right press never does. With
// IsTabOnClick_AfterMouseUp the activation waits for the release and happens only when the release
// is over the tab; (10, 40) lies below it. Each case starts with tab 0 active and ends with the
// pressed tab's buttons cleared and CanActive restored.
TEST_F(PagesMouse, ALeftPressActivatesAndOtherButtonsDoNot)
{
    const struct {
        Qt::MouseButton button;
        bool afterMouseUp, canActive;
        Integer pressOn, releaseOn; // tab index; -1: release outside every tab
        Integer expected;
    } cases[] = {
        {Qt::LeftButton, false, true, 2, 2, 2},  {Qt::RightButton, false, true, 2, 2, 0},
        {Qt::LeftButton, false, false, 2, 2, 0}, {Qt::LeftButton, true, true, 1, 1, 1},
        {Qt::LeftButton, true, true, 1, -1, 0}, // released outside: nothing
        {Qt::LeftButton, true, false, 1, 1, 0},
    };
    for (const auto &c : cases) {
        FPages->SetActivePageIndex(0);
        FPages->IsTabOnClick_AfterMouseUp = c.afterMouseUp;
        Tab(c.pressOn)->SetCanActive(c.canActive);
        QTest::mousePress(Tab(c.pressOn), c.button, {}, QPoint(10, 5));
        if (c.afterMouseUp) {
            EXPECT_EQ(FPages->ActivePageIndex(), 0) << "a press alone activates nothing";
        }
        QTest::mouseRelease(Tab(c.pressOn), c.button, {}, c.releaseOn < 0 ? QPoint(10, 40) : QPoint(10, 5));
        EXPECT_EQ(FPages->ActivePageIndex(), c.expected) << c.pressOn << " " << c.afterMouseUp;
        EXPECT_EQ(Tab(c.pressOn)->TabState().DownedButtons, 0);
        Tab(c.pressOn)->SetCanActive(true);
    }
}

// A press on the close button marks it down without activating the tab. The release clears the
// mark, and only when it is over the button does it call OnClickCloseButton once, with the tab as
// sender.
TEST_F(PagesMouse, TheCloseButtonClicksOnlyWhenReleasedOverIt)
{
    TTab *tab = Tab(1);
    tab->SetShowCloseButton(true);
    const struct {
        QPoint release;
        size_t closes;
    } cases[] = {{CloseButtonPoint(), 1}, {QPoint(5, 5), 0}};
    for (const auto &c : cases) {
        FClosed.clear();
        QTest::mousePress(tab, Qt::LeftButton, {}, CloseButtonPoint());
        EXPECT_TRUE(tab->TabState().FCloseButtonDown);
        EXPECT_EQ(FPages->ActivePageIndex(), 0) << "a press on the close button does not activate";
        QTest::mouseRelease(tab, Qt::LeftButton, {}, c.release);
        EXPECT_FALSE(tab->TabState().FCloseButtonDown);
        ASSERT_EQ(FClosed.size(), c.closes);
        if (c.closes) {
            EXPECT_EQ(FClosed[0], tab);
        }
        EXPECT_EQ(FPages->ActivePageIndex(), 0);
    }
}

// Moving over and off the button toggles its highlight. Leaving the tab while the button is held
// clears both the highlight and the press, so a later release over the button closes nothing.
TEST_F(PagesMouse, TheCloseButtonLightsUnderTheMouseAndForgetsItsPressOnLeaving)
{
    TTab *tab = Tab(1);
    tab->SetShowCloseButton(true);
    const struct {
        QPoint at;
        bool on;
    } moves[] = {{CloseButtonPoint(), true}, {QPoint(5, 5), false}, {CloseButtonPoint(), true}};
    for (const auto &m : moves) {
        tab->MouseMove(0, m.at.x(), m.at.y());
        EXPECT_EQ(tab->TabState().FMouseOnCloseButton, m.on) << m.at.x();
    }
    QTest::mousePress(tab, Qt::LeftButton, {}, CloseButtonPoint());
    tab->DoMouseLeave();
    EXPECT_FALSE(tab->TabState().FMouseOnCloseButton);
    EXPECT_FALSE(tab->TabState().FCloseButtonDown);
    FClosed.clear();
    QTest::mouseRelease(tab, Qt::LeftButton, {}, CloseButtonPoint());
    EXPECT_TRUE(FClosed.empty());
}

// On top, the hit area is the square of the first case grown by 2 on each side, so 36..46 by
// 3..13, and x 35 and y 14 miss it. On a bottom strip the square starts at the top edge, and y 10
// is past its grown bottom of 8. With the button hidden, no point is on it.
TEST_F(PagesMouse, TheCloseButtonSquareDependsOnThePosition)
{
    TTab *tab = Tab(0);
    FPages->SetTabMarg(2);
    const struct {
        TTabPosition pos;
        bool show;
        QPoint point;
        bool on;
    } cases[] = {
        {pptpTop, true, QPoint(38, 5), true}, // the square is 38..44 x 5..11
        {pptpTop, true, QPoint(36, 3), true}, // grown by 2 on every side
        {pptpTop, true, QPoint(35, 5), false},     {pptpTop, true, QPoint(40, 14), false},
        {pptpTop, false, QPoint(40, 7), false},  // hidden: never on it
        {pptpBottom, true, QPoint(40, 0), true}, // bottom: a = 12 - 2 - 10 = 0
        {pptpBottom, true, QPoint(40, 10), false},
    };
    for (const auto &c : cases) {
        FPages->SetTabPosition(c.pos);
        // Resized after the position is set, so every case tests a tab 50 by 12.
        tab->resize(50, 12);
        tab->SetShowCloseButton(c.show);
        EXPECT_EQ(tab->IsOnCloseButton(c.point.x(), c.point.y()), c.on)
            << c.pos << " " << c.point.x() << "," << c.point.y();
    }
}

// The close handler deletes the tab itself. The release must cope with that, and the remaining
// tabs keep their tags 0 and 2.
TEST_F(PagesMouse, AHostMayFreeTheTabFromItsCloseButton)
{
    TTab *tab = Tab(1);
    tab->SetShowCloseButton(true);
    FPages->OnClickCloseButton = [](QObject *Sender) { delete static_cast<TTab *>(Sender); };
    QPointer<TTab> watch = tab;
    QTest::mousePress(tab, Qt::LeftButton, {}, CloseButtonPoint());
    QTest::mouseRelease(tab, Qt::LeftButton, {}, CloseButtonPoint());
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(Tags(), (std::vector<Integer>{0, 2}));
}

// Each case gives a fresh three-tab control a handler that deletes it, then drives the input that
// calls the handler. The input goes through the form's window, so the whole path of Qt's event
// delivery runs.
TEST_F(PagesMouse, AHandlerMayFreeTheWholeControl)
{
    FForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    TZorPages *const first = FPages;
    // Input on tab 1 through the form's window, as the window system delivers it, with the pointer there: the
    // tab's own check of where the pointer is would otherwise see it leave in the middle of a click.
    const auto on = [this](TZorPages *p, QPoint onTab) {
        const QPoint at = p->GetTabByInd(1)->mapTo(&FForm, onTab);
        QCursor::setPos(FForm.mapToGlobal(at));
        return at;
    };
    const auto clickAt = [this, on](TZorPages *p, QPoint onTab, Qt::MouseButton button) {
        const QPoint at = on(p, onTab);
        QTest::mousePress(FForm.windowHandle(), button, {}, at);
        QTest::mouseRelease(FForm.windowHandle(), button, {}, at);
    };
    const auto click = [&](TZorPages *p) { clickAt(p, QPoint(7, 5), Qt::LeftButton); };
    const auto doubleClick = [this, on](TZorPages *p) {
        QTest::mouseDClick(FForm.windowHandle(), Qt::LeftButton, {}, on(p, QPoint(7, 5)));
    };
    // Builds a change handler that deletes the control it was given, whatever the tab and flag.
    const auto freeOnChange = [](TZorPages &p) { return [&p](QObject *, Integer, bool &) { delete &p; }; };
    // The activation after a pause, as its timer fires.
    const auto afterPause = [](TZorPages *p) {
        // Calls the pause timer's handler directly instead of waiting for it to fire.
        p->ActiveTabAfterPause(1, 10);
        p->WMTimer(PagesActivateAfterPauseTimer);
    };
    const auto freeBeforeActive = [](TZorPages &p) {
        p.GetTabByInd(1)->OnMouseDown_BeforeActive = [&p](QObject *, TMouseButton, TShiftState, Integer, Integer,
                                                          bool &) { delete &p; };
    };
    const auto freeAfterActive = [](TZorPages &p) {
        p.GetTabByInd(1)->OnMouseDown_AfterActive = [&p](QWidget *, TMouseButton, TShiftState, Integer, Integer) {
            delete &p;
        };
    };
    // A context menu of the tab closes the control, from either press handler.
    const auto closeBeforeActive = [](TZorPages &p) {
        p.GetTabByInd(1)->OnMouseDown_BeforeActive = [&p](QObject *, TMouseButton, TShiftState, Integer, Integer,
                                                          bool &) { CloseFromContextMenu(&p); };
    };
    const auto closeAfterActive = [](TZorPages &p) {
        p.GetTabByInd(1)->OnMouseDown_AfterActive = [&p](QWidget *, TMouseButton, TShiftState, Integer, Integer) {
            CloseFromContextMenu(&p);
        };
    };
    const auto rightClick = [&](TZorPages *p) { clickAt(p, QPoint(7, 5), Qt::RightButton); };
    const TFreeCase<TZorPages> cases[] = {
        {"before a click", [&](TZorPages &p) { p.BeforeClickTab = freeOnChange(p); }, click},
        {"before a change", [&](TZorPages &p) { p.BeforeChangeTab = freeOnChange(p); }, click},
        {"after a change", [](TZorPages &p) { p.AfterChangeTab = FreeSender; }, click},
        {"after the release",
         [](TZorPages &p) {
             p.IsTabOnClick_AfterMouseUp = true;
             p.AfterChangeTab = FreeSender;
         },
         click},
        {"press before the activation", freeBeforeActive, click},
        {"press after the activation", freeAfterActive, click},
        {"right press before the activation", closeBeforeActive, rightClick},
        {"right press after the activation", closeAfterActive, rightClick},
        {"double click after the activation", freeAfterActive, doubleClick},
        {"the tab's release",
         [](TZorPages &p) {
             p.GetTabByInd(1)->OnMouseUp = [&p](QWidget *, TMouseButton, TShiftState, Integer, Integer) { delete &p; };
         },
         click},
        {"the tab's click", [](TZorPages &p) { p.GetTabByInd(1)->OnClick = [&p](QObject *) { delete &p; }; }, click},
        {"the tab's double click", [](TZorPages &p) { p.GetTabByInd(1)->OnDblClick = [&p](QObject *) { delete &p; }; },
         doubleClick},
        {"close button",
         [](TZorPages &p) {
             p.GetTabByInd(1)->SetShowCloseButton(true);
             p.OnClickCloseButton = [&p](QObject *) { delete &p; };
         },
         [&](TZorPages *p) { clickAt(p, CloseButtonPoint(), Qt::LeftButton); }},
        {"a drag that starts",
         [](TZorPages &p) {
             // The drag starts when the pointer moves from x 7 to x 40 within tab 1.
             p.SetDragTabsType(dttInner);
             p.OnStartDragTab = [&p](TTab *, bool &) { delete &p; };
         },
         [this, on](TZorPages *p) {
             const QPoint from = on(p, QPoint(7, 5)), to = on(p, QPoint(40, 5));
             QTest::mousePress(FForm.windowHandle(), Qt::LeftButton, {}, from);
             QTest::mouseMove(FForm.windowHandle(), to);
             QTest::mouseRelease(FForm.windowHandle(), Qt::LeftButton, {}, to);
         }},
        {"before a change after a pause", [&](TZorPages &p) { p.BeforeChangeTab = freeOnChange(p); }, afterPause},
        {"after a change after a pause", [](TZorPages &p) { p.AfterChangeTab = FreeSender; }, afterPause},
    };
    // Each case gets a new control from NewPagesOfThreeTabs; nothing needs cleaning up between
    // cases.
    ExpectEachHandlerMayFree<TZorPages>(
        cases, [this] { return NewPagesOfThreeTabs(); }, [] {});
    // FPages points again at the fixture's own control.
    FPages = first;
}

// The user resizes the window: its layout resizes the frame that holds the control, the frame's layout the control,
// and the control lays its tabs out. A host may free the control or the frame from what it hears of the layout.
TEST_F(PagesMouse, AHandlerOfTheLayoutInAResizeMayFreeTheControlOrItsFrame)
{
    TZorPages *const first = FPages;
    std::unique_ptr<QWidget> window;
    // The victim is either the control's parent frame or the control itself.
    const auto freeFrame = [](TZorPages &p) { return p.parentWidget(); };
    const auto freeControl = [](TZorPages &p) { return static_cast<QWidget *>(&p); };
    using TVictim = std::function<QWidget *(TZorPages &)>;
    const auto afterSizes = [](const TVictim &Victim) {
        // Deletes the victim when the tab sizes are reported.
        return [Victim](TZorPages &p) { p.OnAfterSetTabSizes = [&p, Victim](QObject *) { delete Victim(p); }; };
    };
    const auto buttonLooks = [](const TVictim &Victim) {
        return [Victim](TZorPages &p) {
            // Deletes the victim when the scroll buttons' looks are set.
            p.OnSetPageButProps = [&p, Victim](TZorPages *, TButPagesType, TZorBut *) { delete Victim(p); };
        };
    };
    // The tabs are 150 wide together: at 100 the scroll buttons come. The host hears of the layout after Qt's resize.
    const auto narrower = [&window](TZorPages *) {
        // Shrinking the window below the tabs' 150 makes the control bring its scroll buttons;
        // processEvents delivers the resize that reports the layout.
        window->resize(100, 80);
        QCoreApplication::processEvents();
    };
    const TFreeCase<TZorPages> cases[] = {
        {"after the tab sizes: the control", afterSizes(freeControl), narrower},
        {"after the tab sizes: the frame", afterSizes(freeFrame), narrower},
        {"the scroll buttons' looks: the control", buttonLooks(freeControl), narrower},
        {"the scroll buttons' looks: the frame", buttonLooks(freeFrame), narrower},
    };
    ExpectEachHandlerMayFree<TZorPages>(
        cases,
        [&] {
            // Each case builds its own window that holds the frame, and the frame holds the
            // control, both in layouts, so the window's resize reaches the control through each.
            window = std::make_unique<QWidget>();
            window->setGeometry(300, 200, 400, 80);
            auto *frame = new QWidget(window.get());
            (new QVBoxLayout(window.get()))->addWidget(frame);
            FPages = new TZorPages(frame, false);
            (new QVBoxLayout(frame))->addWidget(FPages);
            FPages->TextDevice = &FDevice;
            FPages->D.common_textLeftMarg = 0;
            FPages->D.common_textRightMarg = 0;
            // The back panels are made before any tab is added.
            FPages->CreateBackPanels();
            FPages->SetTabWidthStyle(twsByVal);
            AddTabs({10, 10, 10});
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            return FPages;
        },
        [&] { window.reset(); });
    FPages = first;
}

TEST_F(PagesMouse, APressCanBeStoppedBeforeItActivates)
{
    std::vector<Integer> asked;
    // Clearing Go in OnMouseDown_BeforeActive stops the activation even after the release, and the
    // handler sees the press's x of 7.
    Tab(2)->OnMouseDown_BeforeActive = [&](QObject *, TMouseButton, TShiftState, Integer X, Integer, bool &Go) {
        asked.push_back(X);
        Go = false;
    };
    QTest::mousePress(Tab(2), Qt::LeftButton, {}, QPoint(7, 5));
    QTest::mouseRelease(Tab(2), Qt::LeftButton, {}, QPoint(7, 5));
    EXPECT_EQ(asked, std::vector<Integer>{7});
    EXPECT_EQ(FPages->ActivePageIndex(), 0);
}

TEST_F(PagesMouse, APressPreparesATabDragOnlyWhereOneCanStart)
{
    // A right press prepares a drag only where the drag type allows one: an inner drag waits with
    // three tabs but not with one, and an outer drag waits even with one. The cases run with
    // falling tab counts because the loop only deletes from the end. The release always ends the
    // wait.
    const struct {
        TDragTabsType type;
        Integer tabs;
        bool waits;
    } cases[] = {{dttNone, 3, false}, {dttInner, 3, true}, {dttInner, 1, false}, {dttOuter, 1, true}};
    for (const auto &c : cases) {
        while (FPages->TabCount() > c.tabs)
            delete Tab(FPages->TabCount() - 1);
        FPages->SetDragTabsType(c.type);
        // Through the window: the steps of a right press run after Qt's press, with its context-menu event.
        const QPoint at = Tab(0)->mapTo(&FForm, QPoint(7, 5));
        QTest::mousePress(FForm.windowHandle(), Qt::RightButton, {}, at);
        EXPECT_EQ(FPages->State().FIsWaitDrag, c.waits) << c.type << " " << c.tabs;
        EXPECT_EQ(FPages->State().FDraggingTab, c.waits ? Tab(0) : nullptr);
        QTest::mouseRelease(FForm.windowHandle(), Qt::RightButton, {}, at);
        EXPECT_FALSE(FPages->State().FIsWaitDrag);
        EXPECT_EQ(FPages->State().FDraggingTab, nullptr);
    }
}

} // namespace
