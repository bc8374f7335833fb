// The tool window on a real X server: a parent test starts Xvfb and runs the ToolsWinX11Child tests in a child
// process on it. The window's cut corners, outline and buttons are read back from the screen, and a screenshot of
// it goes to build/artifacts.
#include "zorToolsForm.h"

#include "EventLoopWait.h"
#include "ChildTests.h"
#include "ZorBut.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(ToolsWinX11Session, ShapeAndLookOnARealXServer)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the ToolsWinX11Child tests";
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    XvfbServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    ExpectChildTestsPass(RunChildTests("ToolsWinX11Child.*", server.Environment()));
}

QImage Solid(QRgb Rgb)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Rgb);
    return image;
}

TEST(ToolsWinX11Child, CutCornersOutlineAndButtonsUnderTheItem)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside ToolsWinX11Session";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QRgb hostRgb = qRgb(0x30, 0x90, 0x50);
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(hostRgb));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.setGeometry(40, 40, 400, 300);
    auto *edit = new QLineEdit(&host);
    edit->setGeometry(10, 10, 200, 24);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, XServerMapMs));
    host.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == edit; }));

    TCustomImageList images(16, 16);
    images.Add(Solid(qRgb(0xD0, 0x20, 0x20)));
    images.Add(Solid(qRgb(0x20, 0x60, 0xD0)));
    images.Add(Solid(qRgb(0xE0, 0xB0, 0x10)));
    const TColor back = 0xDCE8F4, border = 0x204A7A;
    QPointer<TfmToolsWin> win;
    new TfmToolsWin(&win, nullptr, &host, &back, border, clWhite, 0x9A8A7A, 24, 24, 2, 120, true, nullptr, nullptr,
                    false, 3);
    TZorBut *first = win->AddButton(&images, 0, 0, 0, nullptr, 1, "Red", 0, true, false, nullptr, false, true);
    win->AddButton(&images, 1, 0, 0, nullptr, 2, "Blue", 0, true, true, nullptr, false, true);
    win->AddSeparator();
    TCapDesc bold{"Bold", QString(), 9, {fsBold}};
    win->AddButton(nullptr, 0, 0, 0, nullptr, 3, QString(), 0, true, false, &bold, false, false);
    win->AddNextLine();
    win->AddButton(&images, 2, 0, 0, nullptr, 4, "Yellow", 0, false, false, nullptr, false, true);
    win->AddSpace(6);
    win->AddButton(&images, 0, 0, 0, nullptr, 5, QString(), 40, true, false, nullptr, false, false);

    const TRect item = Rect(100, 120, 160, 140); // on the screen, inside the host
    win->ShowWin(item, TRect{}, false, ToolsWinNoPos, ToolsWinNoPos);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win, XServerMapMs));
    EXPECT_EQ(QApplication::focusWidget(), edit); // shown without taking the focus
    const QRect g = win->frameGeometry();
    EXPECT_EQ(g.topLeft(), QPoint(100, 140));

    // Read back from the screen until the window has painted its outline.
    QImage shot;
    const QPoint topEdge = g.topLeft() + QPoint(10, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixel(topEdge) == TCanvas::OpaquePixel(border);
    }));
    QDir().mkpath(VORPLEX_BUILD_DIR "/artifacts");
    shot.copy(g.adjusted(-30, -30, 30, 30)).save(VORPLEX_BUILD_DIR "/artifacts/tools-window.png");

    for (const QPoint corner : {g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight()}) // cut: the host shows
        EXPECT_EQ(shot.pixel(corner) & 0xFFFFFF, hostRgb & 0xFFFFFF) << corner.x() << "," << corner.y();
    EXPECT_EQ(shot.pixel(g.topLeft() + QPoint(0, 12)), TCanvas::OpaquePixel(border)); // the outline
    EXPECT_EQ(shot.pixel(g.topLeft() + QPoint(1, 12)), TCanvas::OpaquePixel(back));   // the margin
    const QPoint icon = first->mapToGlobal(first->rect().center());
    EXPECT_EQ(shot.pixel(icon) & 0xFFFFFF, qRgb(0xD0, 0x20, 0x20) & 0xFFFFFF); // the first picture
    delete win.data();
}

} // namespace
