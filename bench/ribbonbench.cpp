// Prints what a ribbon of 50, 500, 2,000 and 4,000 tools costs under the offscreen platform: making the tools'
// controls (build_ms), one full paint of the ribbon and its controls (paint_ms) and a width change (resize_ms):
// the layout, the new controls, the repaint and the event loop's next turn, which deletes the old controls
// (that turn alone: reshow_events_ms). Beside the paint, in the same run, the paint of as many plain QPushButtons
// with the tools' captions in the controls' places on a plain widget of the ribbon's size (qpushbutton_paint_ms)
// and the ratio of the two. Beside the width change two peers, each with the loop's turn after it: those buttons
// hidden and deleted later as the ribbon's controls are, made again in the same places and repainted
// (qpushbutton_resize_ms), and the same buttons moved to the places of the other width and repainted, as a Qt
// window lays out its buttons (qpushbutton_move_ms); the ratios to both, and every figure per control, which
// stays level where the cost grows linearly. Beside them what freeing and making the controls again costs Qt
// alone (qwidget_rebuild_ms): plain widgets that paint nothing, in the controls' places and parents, freed in
// one posted deletion and made again under a parent that does not draw meanwhile (switched as the ribbon
// switches its own), and repainted; and its ratio to the move peer, the part of the width change that no
// control of the library can take away. The loop's turn delivers the posted events in the order they were
// posted, the old controls' deletions first. The windows are on the screen, away from the pointer as in a drag
// of a window's edge, so that turn also paints them and Qt forgets what it had to paint, as the loop's paint
// does. Each figure is the best of several rounds (30 paints, 15 width changes), as single rounds on a shared
// machine vary by half. "ribbonbench --tools N" measures N tools only (for a profiler).
#include "zorBar.h"
#include "zorButStyles.h"
#include "zorToolsHost.h"
#include "zorUtilsLib_Gradients.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPushButton>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

TBar *BenchBar()
{
    static char StandIn;
    return reinterpret_cast<TBar *>(&StandIn);
}

class TBenchHost : public TToolsHost {
public:
    bool IsBarActive(TBar *) override { return true; }
    Integer GetBrdBottomHeight(TBar *) override { return 5; }
    Integer GetToolsFitLimitWidth() override { return 0; }
    bool DoSaveToolToBarFile(TTool *, TTool *, Integer, const QString &) override { return true; }
    bool CheckForDuplicateBarAndSave(TBar *, QString &) override { return true; }
};

// A host gives its tool buttons a look before it makes them; the library leaves the presets zeroed, which paints
// them black. At rest, which is all this paints, a host's buttons are see-through.
void SetHostButtonLook()
{
    for (TBordersFormRec &F : ButStylePresets().StyleBorderForms)
        for (const TDrawSurfaceState S : {dssSimple, dssDisabled})
            F[S].IsTtansparentSurface = true;
}

// Groups of captioned buttons (some of them drop-down lists, some stacked small ones), separators and
// big buttons between them.
void Fill(TTools &L, Integer Count)
{
    std::mt19937 Random(Count);
    const auto Pick = [&Random](Integer Lo, Integer Hi) {
        return std::uniform_int_distribution<Integer>(Lo, Hi)(Random);
    };
    Integer N = 0;
    const auto Button = [&](Integer Top, Integer Height) {
        TTool *T = L.AddNewTool(ttButton, -1, Top, Height);
        T->D.ToolCaptionW = QStringLiteral("Tool %1").arg(++N);
        T->D.IsWithDropList = Pick(0, 5) == 0;
        T->D.IsTriangleAtRight = true;
        T->D.CaptionColor = -1;
        return T;
    };
    while (L.Count() < Count) {
        const Integer Kind = Pick(0, 9);
        if (Kind < 4) {
            L.AddNewTool(ttGroup, -1, 0, 0)->D.ToolCaptionW = QStringLiteral("Group");
            for (Integer M = Pick(2, 8); M > 0 && L.Count() < Count - 1; --M)
                Button(Pick(0, 2), 1);
            L.AddNewTool(ttGroupEnd, -1, 0, 0);
        } else if (Kind < 5) {
            L.AddNewTool(ttVerSeparator, -1, 0, 0);
        } else {
            Button(0, 0);
        }
    }
}

// Milliseconds of Run, the best of Rounds; Between runs untimed before each round.
double BestMs(Integer Rounds, const std::function<void()> &Between, const std::function<void()> &Run)
{
    double Best = 1e300;
    for (Integer R = 0; R < Rounds; ++R) {
        if (Between)
            Between();
        const auto Start = std::chrono::steady_clock::now();
        Run();
        const std::chrono::duration<double, std::milli> Elapsed = std::chrono::steady_clock::now() - Start;
        Best = std::min(Best, Elapsed.count());
    }
    return Best;
}

// Shows a window away from the pointer and waits until the platform has put it on the screen: only then
// does the window's paint take its widgets off Qt's list of what is to be painted.
void ShowOnScreen(QWidget &Window)
{
    QCursor::setPos(0, 0);
    Window.move(200, 200);
    Window.show();
    for (Integer Turn = 0; Turn < 100 && !(Window.windowHandle() && Window.windowHandle()->isExposed()); ++Turn)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Where each of the tools' controls is on the ribbon, with its tool's caption, in the order of the tools.
std::vector<std::pair<QRect, QString>> ControlPlaces(TTools &L, TRibBack *Rib)
{
    std::vector<std::pair<QRect, QString>> Places;
    for (Integer I = 0; I < L.Count(); ++I)
        for (QWidget *C : {L.GetItem(I)->D.Control, L.GetItem(I)->D.Control2})
            if (C)
                Places.emplace_back(QRect(C->mapTo(Rib, QPoint(0, 0)), C->size()), L.GetItem(I)->D.ToolCaptionW);
    return Places;
}

void FlushDeletes() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A widget that paints nothing.
class TBlankWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// The ribbon's visible children with the places of theirs (a group box's members), in their order.
struct TControlTree {
    QRect Place;
    std::vector<QRect> Members;
};
std::vector<TControlTree> ControlTree(const QWidget &Rib)
{
    std::vector<TControlTree> Tree;
    for (QObject *O : Rib.children())
        if (auto *W = qobject_cast<QWidget *>(O); W && W->isVisible()) {
            TControlTree &T = Tree.emplace_back(TControlTree{W->geometry(), {}});
            for (QObject *M : W->children())
                if (auto *C = qobject_cast<QWidget *>(M); C && !C->isHidden())
                    T.Members.push_back(C->geometry());
        }
    return Tree;
}

// What the event loop's next turn delivers: everything posted, the deletions included (outside a loop they are
// delivered only when asked for by name). A width change posts the old controls' deletions before anything of
// the new ones, and the loop delivers in that order.
void DeliverPostedEvents()
{
    FlushDeletes();
    QApplication::sendPostedEvents();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Integer> Counts{50, 500, 2000, 4000};
    if (argc == 3 && std::strcmp(argv[1], "--tools") == 0 && std::atoi(argv[2]) > 0) {
        Counts = {std::atoi(argv[2])};
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: ribbonbench [--tools N]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    SetHostButtonLook();
    for (const Integer Count : Counts) {
        TBenchHost Host;
        QWidget Form;
        auto *Rib = new TRibBack(&Form, false, false, nullptr, nullptr, 22);
        Rib->ABars = &Host;
        Rib->Self_RibSubLineMinCount = 3;
        Rib->Self_RibSubLineMaxCount = 3;
        Rib->Self_RibLineMaxCount = 1024; // everything wraps, nothing is left out
        Integer Width = 1600;
        Rib->OnGetMaxWidth = [&Width](TRibBack *) { return Width; };
        Form.resize(1600, 100);
        Rib->setGeometry(0, 0, 1600, 100);
        ShowOnScreen(Form);
        TTools L(ItemClassOf<TTool>, 0, Rib, BenchBar(), QByteArray(), &Host);
        Rib->CurTools = &L;
        Fill(L, Count);
        L.ShowNewTools(false, false);
        FlushDeletes();

        const double Build = BestMs(
            5,
            [&] {
                Rib->FreeChildControls();
                for (Integer I = 0; I < L.Count(); ++I)
                    L.GetItem(I)->D.Control = L.GetItem(I)->D.Control2 = nullptr;
                FlushDeletes();
            },
            [&] { L.CreateToolControls(false); });
        // The peer: a plain QPushButton with the tool's caption in the place of each of its controls, on a widget
        // of the ribbon's size in a window of the ribbon's window's size (the loop paints what is on the screen).
        QWidget PlainForm;
        PlainForm.resize(Form.size());
        QWidget &Plain = *new QWidget(&PlainForm);
        Plain.resize(Rib->size());
        const Integer Controls = Integer(ControlPlaces(L, Rib).size());
        for (const auto &[Place, Caption] : ControlPlaces(L, Rib))
            (new QPushButton(Caption, &Plain))->setGeometry(Place);
        ShowOnScreen(PlainForm);
        QImage PlainImg(Plain.size(), QImage::Format_ARGB32_Premultiplied);
        Plain.render(&PlainImg);
        const double PlainPaint = BestMs(30, nullptr, [&] { Plain.render(&PlainImg); });
        QImage Img(Rib->size(), QImage::Format_ARGB32_Premultiplied);
        // A repaint: the background is kept until the size changes.
        const double Paint = BestMs(30, nullptr, [&] { Rib->render(&Img); });
        const auto ChangeWidth = [&] {
            Width = Width == 1600 ? 1500 : 1600;
            L.ShowNewTools(true, false);
            // The target only grows: a window's own surface is not the ribbon's cost, and the peer's keeps its size.
            if (Img.width() < Rib->width() || Img.height() < Rib->height())
                Img = QImage(Rib->size().expandedTo(Img.size()), QImage::Format_ARGB32_Premultiplied);
            Rib->render(&Img);
        };
        // The whole change: the new controls and the paint, then the event loop's turn that deletes the old ones.
        const auto ChangeWidthWhole = [&] {
            ChangeWidth();
            DeliverPostedEvents();
        };
        DeliverPostedEvents();
        const double Resize = BestMs(15, nullptr, ChangeWidthWhole);
        const double Events = BestMs(15, ChangeWidth, DeliverPostedEvents);
        // The places of the controls at both widths, the current one first.
        const std::vector<std::pair<QRect, QString>> PlacesHere = ControlPlaces(L, Rib);
        const QSize SizeHere = Rib->size();
        ChangeWidthWhole();
        const std::vector<std::pair<QRect, QString>> PlacesThere = ControlPlaces(L, Rib);
        const QSize SizeThere = Rib->size();
        // The peers of a width change, with the event loop's turn after each: the plain buttons made again in
        // their places (the old ones hidden and deleted later, as the ribbon's controls are), and the same
        // buttons moved to the places of the other width, as a Qt window lays out its buttons, and repainted.
        const auto RebuildPlain = [&] {
            for (QPushButton *B : Plain.findChildren<QPushButton *>()) {
                B->hide();
                B->deleteLater();
            }
            for (const auto &[Place, Caption] : PlacesHere) {
                auto *B = new QPushButton(Caption, &Plain);
                B->setGeometry(Place);
                B->show();
            }
            Plain.render(&PlainImg);
            DeliverPostedEvents();
        };
        DeliverPostedEvents();
        const double PlainResize = BestMs(15, nullptr, RebuildPlain);
        const QList<QPushButton *> Moved = Plain.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        PlainImg = QImage(SizeHere.expandedTo(SizeThere), QImage::Format_ARGB32_Premultiplied);
        bool There = false;
        const auto MovePlain = [&] {
            There = !There;
            const auto &Places = There ? PlacesThere : PlacesHere;
            Plain.resize(There ? SizeThere : SizeHere);
            for (qsizetype I = 0; I < Moved.size() && I < qsizetype(Places.size()); ++I)
                Moved[I]->setGeometry(Places[size_t(I)].first);
            Plain.render(&PlainImg);
            DeliverPostedEvents();
        };
        const double PlainMove = BestMs(15, nullptr, MovePlain);
        // Qt's own share: the same tree of blank widgets freed and made again, in a window of the same size.
        const std::vector<TControlTree> Tree = ControlTree(*Rib);
        QWidget BlankForm;
        BlankForm.resize(Form.size());
        auto *Blank = new TBlankWidget(&BlankForm);
        Blank->setAttribute(Qt::WA_OpaquePaintEvent);
        Blank->setGeometry(Rib->geometry());
        ShowOnScreen(BlankForm);
        const auto RebuildBlank = [&] {
            // Drawing is switched off and on, and the old widgets go, as the ribbon's do.
            DisableControlRedraw(Blank);
            FreeChildControlsOf(Blank);
            for (const TControlTree &T : Tree) {
                auto *W = new TBlankWidget(Blank);
                W->setGeometry(T.Place);
                for (const QRect &M : T.Members)
                    (new TBlankWidget(W))->setGeometry(M);
                W->show();
            }
            EnableControlRedrawAndRepaint(Blank);
            Blank->render(&Img);
            DeliverPostedEvents();
        };
        RebuildBlank();
        const double BlankRebuild = BestMs(15, nullptr, RebuildBlank);
        std::printf("tools_%d_controls: %d\n", Count, Controls);
        std::printf("tools_%d_lines: %d\n", Count, Integer(L.LineHeights.size()));
        std::printf("build_ms_%d: %.2f\n", Count, Build);
        std::printf("paint_ms_%d: %.2f\n", Count, Paint);
        std::printf("qpushbutton_paint_ms_%d: %.2f\n", Count, PlainPaint);
        std::printf("paint_ratio_%d: %.2f\n", Count, Paint / std::max(PlainPaint, 1e-9));
        std::printf("resize_ms_%d: %.2f\n", Count, Resize);
        std::printf("reshow_events_ms_%d: %.2f (of it)\n", Count, Events);
        std::printf("qpushbutton_resize_ms_%d: %.2f\n", Count, PlainResize);
        std::printf("qpushbutton_move_ms_%d: %.2f\n", Count, PlainMove);
        std::printf("resize_ratio_%d: %.2f\n", Count, Resize / std::max(PlainResize, 1e-9));
        std::printf("resize_to_move_ratio_%d: %.2f\n", Count, Resize / std::max(PlainMove, 1e-9));
        std::printf("qwidget_rebuild_ms_%d: %.2f\n", Count, BlankRebuild);
        std::printf("rebuild_to_move_ratio_%d: %.2f\n", Count, BlankRebuild / std::max(PlainMove, 1e-9));
        std::printf("resize_us_per_control_%d: %.2f\n", Count, Resize * 1000 / std::max(Controls, 1));
        std::printf("qpushbutton_resize_us_per_control_%d: %.2f\n", Count, PlainResize * 1000 / std::max(Controls, 1));
        std::printf("qpushbutton_move_us_per_control_%d: %.2f\n", Count, PlainMove * 1000 / std::max(Controls, 1));
        delete Rib; // the list forgets its ribbon
        FlushDeletes();
    }
    return 0;
}
