#pragma once
// The library's drag loop: Qt's drag, answered by a drop source, and the input that queued up during the drag
// (mouse and keys) thrown away afterwards, so that nothing the user did while dragging reaches a window later.
#include "WinOle.h"
#include "WinTypes.h"
#include "zorFileDrop.h"

#include <QMimeData>

#include <memory>

class QObject;

// Drags DataObj from DragSource (a widget of the drag's window) with the OKEffects allowed. While the drag runs,
// Escape and the release of a mouse button go to DropSource.QueryContinueDrag first: the drag goes on while it
// answers S_OK (another button is still down). Returns DRAGDROP_S_DROP with Effect the effect that the target
// chose, or DRAGDROP_S_CANCEL with Effect 0 when the drag was cancelled, refused or allowed no effect, or when
// DragSource went during the drag: the drag goes on without it to the drop or the release, and what the drop
// would do to the source (a move's deletion) has nothing left to act on.
HRESULT DoDragDropAndPurgeInput(std::unique_ptr<QMimeData> DataObj, QObject *DragSource,
                                const TFileDropSource &DropSource, Integer OKEffects, Integer &Effect);
