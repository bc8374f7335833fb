#pragma once
// Qt's drag events sent to a window as a drag and drop would send them, and a tool-drag loop that delivers the
// dragged data to a ribbon that way.
#include "WinOle.h"
#include "zorBar.h"
#include "zorFileDrop.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <memory>

inline constexpr Qt::DropActions AllActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

struct TDropOutcome {
    bool Entered = false;
    Qt::DropAction Action = Qt::IgnoreAction;
};

// Enters W with Data at P, moves there and drops; what the window accepted and the action it chose.
inline TDropOutcome DragAndDrop(QWidget *W, const QMimeData *Data, QPoint P, Qt::MouseButtons Buttons = Qt::LeftButton,
                                Qt::KeyboardModifiers Keys = Qt::NoModifier)
{
    TDropOutcome Res;
    QDragEnterEvent Enter(P, AllActions, Data, Buttons, Keys);
    QCoreApplication::sendEvent(W, &Enter);
    Res.Entered = Enter.isAccepted();
    if (!Res.Entered)
        return Res;
    QDragMoveEvent Move(P, AllActions, Data, Buttons, Keys);
    QCoreApplication::sendEvent(W, &Move);
    QDropEvent Drop(QPointF(P), AllActions, Data, Qt::NoButton, Keys);
    QCoreApplication::sendEvent(W, &Drop);
    Res.Action = Drop.isAccepted() ? Drop.dropAction() : Qt::IgnoreAction;
    return Res;
}

// A drag loop that drags the data over Target to the ribbon point P and drops it there with the keys.
inline auto LoopInto(TRibBack *Target, QPoint P, Qt::KeyboardModifiers Keys = Qt::NoModifier, Integer *Calls = nullptr)
{
    return [=](std::unique_ptr<QMimeData> Data, QObject *, const TFileDropSource &, Integer, Integer &Effect) {
        if (Calls)
            ++*Calls;
        const TDropOutcome R = DragAndDrop(Target, Data.get(), P, Qt::LeftButton, Keys);
        Effect = DropActionsToEffect(R.Action);
        return R.Action == Qt::IgnoreAction ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
    };
}
