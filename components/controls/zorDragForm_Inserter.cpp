/*
 * Holds the one shared drag state and the vertical insertion marker shown during a drag. The
 * marker is a black panel, masked into a line with arrow ends and drawn with white marks.
 * CreateInserter replaces it, ShowInserter moves it and rebuilds it for a new height, and
 * HideInserter hides it and repaints its parent. The marker clears DragForm().CurInserter when it
 * is destroyed and is deleted with its owner.
 */
#include "zorDragForm.h"

#include <QPolygon>
#include <QRect>
#include <QRegion>

// A function-local static, created on first use.
TDragFormState &DragForm()
{
    static TDragFormState State;
    return State;
}

// EndDragImage and FreeInserter act on the old state before it is overwritten with defaults.
void ResetDragFormState()
{
    EndDragImage();
    FreeInserter();
    DragForm() = {};
}

TInserterV::TInserterV(QObject *Owner, QWidget *Parent, TInserterV **PVarPtr)
    : TZorPanel(Parent), PVarPtr(PVarPtr), FOwner(Owner)
{
    // Neither the mouse nor a drag may ever land on the marker instead of the control below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // When the owner is the parent, Qt's deletion of children already removes the marker.
    if (Owner && Owner != Parent)
        QObject::connect(Owner, &QObject::destroyed, this, [this] { delete this; });
}

TInserterV::~TInserterV()
{
    // Clears the shared pointer only if it still points at this marker.
    if (PVarPtr && *PVarPtr == this)
        *PVarPtr = nullptr;
}

QRegion InserterRegion(Integer Height)
{
    const Integer h = Height;
    const QPolygon shape({QPoint(0, 0), QPoint(9, 0), QPoint(5, 4), QPoint(5, h - 6), QPoint(9, h - 1),
                          QPoint(-1, h - 1), QPoint(4, h - 7), QPoint(4, 4)});
    // The polygon alone leaves its right edges out, which would make the line one pixel wide.
    return QRegion(shape, Qt::WindingFill).united(QRect(4, 4, 2, h - 9));
}

// Two small white arrowheads near the top and bottom, and a dotted white centre line from y 6 to h
// - 8.
void DrawInserterMarks(TCanvas &Canvas, Integer Height)
{
    const Integer h = Height;
    Canvas.Pen.Color = clWhite;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.MoveTo(2, 1);
    Canvas.Polyline({Canvas.PenPos(), Point(6, 1), Point(4, 3), Point(3, 2), Point(5, 2)});
    Canvas.MoveTo(2, h - 3);
    Canvas.Polyline({Canvas.PenPos(), Point(6, h - 3), Point(4, h - 5), Point(3, h - 4), Point(5, h - 4)});
    // The dotted centre line: every other pixel.
    for (Integer y = 6; y < h - 7; y += 2)
        Canvas.SetPixel(4, y, clWhite);
}

void CreateInserter(QObject *Owner, QWidget *Parent, Integer Height)
{
    // Any old marker goes first; with no parent, none is left afterwards.
    FreeInserter();
    if (!Parent)
        return;
    auto *marker = new TInserterV(Owner, Parent, &DragForm().CurInserter);
    marker->hide();
    marker->resize(InserterWidth, Height);
    marker->SetColor(clBlack);
    marker->OnDraw = [Height](TCanvas &Canvas) { DrawInserterMarks(Canvas, Height); };
    marker->setMask(InserterRegion(Height));
    DragForm().CurInserter = marker;
}

// Moving to another control rebuilds the marker there with the same owner and height.
void SetInserterParent(QWidget *Control)
{
    if (DragForm().CurInserter && Control && DragForm().CurInserter->parentWidget() != Control)
        CreateInserter(DragForm().CurInserter->Owner(), Control, DragForm().CurInserter->height());
}

// The destructor sets CurInserter back to null.
void FreeInserter() { delete DragForm().CurInserter; }

// The marker is placed 4 pixels left of X, so its centre line covers X. Nothing is done when it is
// already shown there at the wanted height.
void ShowInserter(Integer X, Integer Y, Integer Height)
{
    if (!DragForm().CurInserter)
        return;
    if (!DragForm().CurInserter->isHidden() && DragForm().CurInserter->x() == X - 4 &&
        DragForm().CurInserter->y() == Y && (Height <= 0 || Height == DragForm().CurInserter->height()))
        return;
    HideInserter();
    // 0 keeps the height like -1: a marker of no pixels would show nothing.
    if (Height > 0 && Height != DragForm().CurInserter->height())
        CreateInserter(DragForm().CurInserter->Owner(), DragForm().CurInserter->parentWidget(), Height);
    if (!DragForm().CurInserter)
        return;
    TInserterV *marker = DragForm().CurInserter;
    marker->setGeometry(X - 4, Y, marker->width(), marker->height());
    marker->show();
    marker->raise();
    // Painted at once, so the marker appears while the drag is still in progress.
    marker->repaint();
}

void HideInserter()
{
    if (!DragForm().CurInserter || DragForm().CurInserter->isHidden())
        return;
    DragForm().CurInserter->hide();
    if (QWidget *parent = DragForm().CurInserter->parentWidget())
        parent->update();
}
