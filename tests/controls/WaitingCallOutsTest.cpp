// What a host hears of the library's controls when Qt's event does not let it hear at once (an enter, a leave, a
// resize): the same events in the same order as the window system sends them, whatever control it is: the enter
// before the moves over the control, the leave of one control before the enter of the next, one resize after another.
#include "FreedByHandler.h"
#include "ZorButTestSupport.h"
#include "ZorControls.h"
#include "ZorControls_Edit.h"
#include "ZorControls_GroupBox.h"
#include "ZorControls_ListBox.h"
#include "ZorControls_Memo.h"
#include "ZorSep.h"
#include "zorPanel.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using THostLog = std::vector<std::string>;

// What the host of one control hears, as "enter a", "move a", "leave a" and the like.
struct THoverHost {
    std::function<void(const std::string &)> Tell;
    std::string Name;
    void Hear(const char *What) const { Tell(What + (" " + Name)); }
    auto Enter() const
    {
        return [*this](QObject *) { Hear("enter"); };
    }
    auto Leave() const
    {
        return [*this](QObject *) { Hear("leave"); };
    }
    auto Move() const
    {
        return [*this](QWidget *, TShiftState, Integer, Integer) { Hear("move"); };
    }
};

struct THoverKind {
    const char *Name;
    bool Moves; // the host hears the moves over it
    std::function<QWidget *(QWidget *Parent, const THoverHost &Host)> Make;
};

TButLooks HoverLooks;

const THoverKind HoverKinds[] = {
    {"two-part button", true,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *b = new TZorBut(Parent);
         HoverLooks.ApplyTo(*b, ZoneRight);
         b->OnMouseEnter = Host.Enter();
         b->OnMouseLeave = Host.Leave();
         b->OnMouseMove = Host.Move();
         return b;
     }},
    {"painted panel", true,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *p = new TZorPanel(Parent);
         p->SetHotColor(clRed);
         p->OnHot = [Host](QObject *, THotType Type, bool &) { Host.Hear(Type == htEnter ? "enter" : "leave"); };
         p->OnMouseMove = Host.Move();
         return p;
     }},
    {"edit", true,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *e = new TCustomZorEdit(Parent);
         e->SetAutoSize(false);
         e->OnMouseEnter = Host.Enter();
         e->OnMouseLeave = Host.Leave();
         e->OnMouseMove = Host.Move();
         return e;
     }},
    {"memo", true,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *m = new TZorMemo(Parent);
         m->OnMouseEnter = Host.Enter();
         m->OnMouseLeave = Host.Leave();
         m->OnMouseMove = Host.Move();
         return m;
     }},
    {"list box", true,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *l = new TZorCustomListBox(Parent);
         for (int i = 0; i < 5; ++i)
             l->ItemsW()->Add(QString("item %1").arg(i));
         l->OnMouseEnter = Host.Enter();
         l->OnMouseLeave = Host.Leave();
         l->OnMouseMove = Host.Move();
         return l;
     }},
    {"group box", false,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *g = new TZorGroupBox(Parent);
         g->OnMouseEnter = Host.Enter();
         g->OnMouseLeave = Host.Leave();
         return g;
     }},
    {"label", false,
     [](QWidget *Parent, const THoverHost &Host) {
         auto *l = new TZorLabel(Parent);
         l->SetAutoSize(false);
         l->OnMouseEnter = Host.Enter();
         l->OnMouseLeave = Host.Leave();
         return l;
     }},
};

// Two neighbours of a kind on the form: a at (10, 10) and b at (110, 10), each 100 x 80.
struct TNeighbours {
    QWidget *A, *B;
    TNeighbours(TInputForm &In, const THoverKind &Kind, const std::function<void(const std::string &)> &Tell)
        : A(Kind.Make(&In.Form, {Tell, "a"})), B(Kind.Make(&In.Form, {Tell, "b"}))
    {
        A->setGeometry(10, 10, 100, 80);
        B->setGeometry(110, 10, 100, 80);
        A->show();
        B->show();
    }
};

// The mouse comes from the form onto a, goes straight on to b and back onto the form, each move as the window
// system delivers it (a leave, an enter and the move in one go).
const QPoint OverA{50, 50}, FurtherOverA{60, 50}, OverB{150, 50}, FurtherOverB{160, 50};

TEST(WaitingCallOuts, TheLeaveComesBeforeTheNextEnterAndTheEnterBeforeTheMoves)
{
    TInputForm in;
    for (const THoverKind &kind : HoverKinds) {
        SCOPED_TRACE(kind.Name);
        THostLog log;
        in.To(in.Away);
        const TNeighbours controls(in, kind, [&log](const std::string &Heard) {
            // A run of moves over one control is one entry.
            if (log.empty() || log.back() != Heard || Heard.rfind("move", 0) != 0)
                log.push_back(Heard);
        });
        for (const QPoint p : {OverA, FurtherOverA, OverB, FurtherOverB, in.Away})
            in.To(p);
        const THostLog expected = kind.Moves ? THostLog{"enter a", "move a", "leave a", "enter b", "move b", "leave b"}
                                             : THostLog{"enter a", "leave a", "enter b", "leave b"};
        EXPECT_EQ(log, expected);
        delete controls.A;
        delete controls.B;
    }
}

// The leave's handler of one control frees the control the mouse went on to, before that one's own enter and move
// reach its host.
TEST(WaitingCallOuts, AWaitingHandlerMayFreeTheControlTheMouseMovesOnto)
{
    TInputForm in;
    for (const THoverKind &kind : HoverKinds) {
        SCOPED_TRACE(kind.Name);
        in.To(in.Away);
        QPointer<QWidget> b;
        THostLog heardOfB;
        const TNeighbours controls(in, kind, [&](const std::string &Heard) {
            if (Heard == "leave a")
                delete b.data();
            else if (Heard.back() == 'b')
                heardOfB.push_back(Heard);
        });
        b = controls.B;
        in.To(OverA);
        in.To(OverB);
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(heardOfB, THostLog{});
        delete b.data();
        delete controls.A;
    }
}

// The host of a answers the leave with a modal dialog (closed at its first turn), as the mouse goes on to b: around
// the dialog's loop Qt sends a second leave and enter of its own. Each control's host hears its enter and leave in
// turn, and the leave of a before anything of b.
TEST(WaitingCallOuts, AModalLoopFromALeaveBringsNoRepeatedLeaveOrEnter)
{
    TInputForm in;
    for (const THoverKind &kind : HoverKinds) {
        SCOPED_TRACE(kind.Name);
        in.To(in.Away);
        THostLog log;
        bool inDialog = false;
        const TNeighbours controls(in, kind, [&](const std::string &Heard) {
            if (Heard.rfind("move", 0) == 0)
                return;
            log.push_back(Heard);
            if (Heard != "leave a" || inDialog)
                return;
            inDialog = true;
            QDialog dialog(&in.Form);
            dialog.setGeometry(700, 600, 50, 50);
            QTimer::singleShot(0, &dialog, &QDialog::reject);
            dialog.exec();
            inDialog = false;
        });
        for (const QPoint p : {OverA, FurtherOverA, OverB, FurtherOverB, FurtherOverB + QPoint(5, 0), in.Away})
            in.To(p);
        for (const char *of : {" a", " b"}) {
            THostLog heard;
            for (const std::string &h : log)
                if (h.substr(h.size() - 2) == of)
                    heard.push_back(h.substr(0, h.size() - 2));
            for (size_t i = 0; i < heard.size(); ++i)
                EXPECT_EQ(heard[i], i % 2 ? "leave" : "enter") << testing::PrintToString(log);
            EXPECT_EQ(heard.size() % 2, 0u) << "the mouse left in the end: " << testing::PrintToString(log);
        }
        const auto at = [&log](const char *What) { return std::find(log.begin(), log.end(), What) - log.begin(); };
        EXPECT_LT(at("leave a"), at("enter b"));
        delete controls.A;
        delete controls.B;
    }
}

// Every resize of a panel, a separator or a list box is told, after Qt's resize event, in order with the control's
// other call-outs.
TEST(WaitingCallOuts, EachResizeIsToldOnceAfterItInOrder)
{
    QWidget form;
    form.setGeometry(300, 200, 300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    THostLog log;
    const auto resized = [&log](QObject *) { log.push_back("resize"); };
    const auto moved = [&log](QWidget *, TShiftState, Integer, Integer) { log.push_back("move"); };
    auto *panel = new TZorPanel(&form);
    panel->OnResize = resized;
    panel->OnMouseMove = moved;
    auto *sep = new TZorSep(&form);
    sep->OnResize = resized;
    sep->OnMouseMove = moved;
    auto *list = new TZorCustomListBox(&form);
    list->OnResize = resized;
    list->OnMouseMove = moved;
    for (QWidget *control :
         {static_cast<QWidget *>(panel), static_cast<QWidget *>(sep), static_cast<QWidget *>(list)}) {
        control->setGeometry(10, 10, 40, 30);
        control->show();
        QCoreApplication::processEvents();
        log.clear();
        control->resize(50, 30);
        control->resize(60, 30);
        EXPECT_EQ(log, THostLog{}) << "never inside Qt's resize";
        QMouseEvent drag(QEvent::MouseMove, QPointF(1, 1), QPointF(control->mapToGlobal(QPoint(1, 1))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &drag);
        EXPECT_EQ(log, (THostLog{"resize", "resize", "move"}));
        control->hide();
    }
}

} // namespace
