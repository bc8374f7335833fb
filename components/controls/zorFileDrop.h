#pragma once
// Drag and drop for the library's windows, over Qt's: a drop target that turns dropped files (and shell item
// lists) into a string list with the drop point and reports drags entering, moving over and leaving its window; a
// drop source that answers the drag loop; and a format enumerator for the library's data objects.
//
// A data object is a QMimeData, a clipboard format number stands for a MIME type (WinOle.h). A file list is a
// "text/uri-list" of file URLs; a shell item list is the item-list block of zorUni_Lib_Files.h. Both come from
// outside the process and are checked: damaged data gives no names, never a crash. User-interface thread only.
#include "WinGeometry.h"
#include "WinOle.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QDragMoveEvent;
class QMimeData;
class QWidget;

// "Shell IDList Array".
extern const Word ShellIDListFormat;

// The local paths of the file URLs in a URI list, in their order; other URLs are left out. Empty for damaged data:
// bytes that are no URI list, a line that is no valid URI, a file URL whose path is not absolute or holds a zero.
QStringList UriListToFileNames(const QByteArray &UriList);
// The paths of the item ID lists in an item-list block; empty for a damaged block.
QStringList ShellIdListToFileNames(const QByteArray &Block);

struct TFormatInfo {
    Integer Format = 0;
    // The drop makes a TDragDropInfo of the names; otherwise the handler gets only the data block.
    bool IsCreateDropInfo = false;
    // The handler's block is a copy that Qt's data object outlives, so nothing is left to release; kept for the
    // callers that say what they want.
    bool IsRelease = false;
};

// The file names of one drop, one per string.
class TDragDropInfo : public QStringList {
public:
    TDragDropInfo(TPoint ADropPoint, DWORD AInClient, Integer iCodePage)
        : FInClientArea(AInClient), FDropPoint(ADropPoint), FCodePage(iCodePage)
    {
    }
    DWORD InClientArea() const { return FInClientArea; } // 1: the drop point lies in the client area
    TPoint DropPoint() const { return FDropPoint; }      // in the target window's client coordinates
    Integer CodePage() const { return FCodePage; }       // the target's code page for 8-bit names

private:
    DWORD FInClientArea;
    TPoint FDropPoint;
    Integer FCodePage;
};

// A handler that takes DDI over (std::move) owns it; otherwise it is freed after the call. Medium is the dropped
// block of the format (for a file list the URI list itself). DropPoint and pt are screen coordinates.
using TFileDropEvent =
    std::function<void(Word iFormatNum, std::unique_ptr<TDragDropInfo> &DDI, const QByteArray &Medium, TPoint DropPoint,
                       bool IsDragByLeftButton, Integer &dwEffect)>;
using TFileDragEnterEvent = std::function<void(const QMimeData *dataObj, Integer grfKeyState, TPoint pt,
                                               Integer &dwEffect, bool iIsLeftButtonDrag)>;
using TFileDragOverEvent =
    std::function<void(Integer grfKeyState, TPoint pt, Integer &dwEffect, bool iIsLeftButtonDrag)>;
using TFileDragLeaveEvent = std::function<void()>;

// Makes a window a drop target: its Qt drag events run DragEnter, DragOver, DragLeave and Drop below, and the
// effect that they leave becomes the event's drop action. Lives until UnLockAndDestroy, which must come before
// the window goes; a window that went first only loses its events.
class TFileDropTarget : public QObject {
public:
    // FFormats gets (iMainFormat, iIsCreateDropInfo, iIsReleaseMedium), and for CF_HDROP a second entry for
    // ShellIDListFormat with the same flags.
    TFileDropTarget(HWND Handle, TFileDropEvent AOnDrop, TFileDragEnterEvent AOnDragEnter,
                    TFileDragOverEvent AOnDragOver, TFileDragLeaveEvent AOnDragLeave, Integer iCodePage,
                    Integer iMainFormat, bool iIsCreateDropInfo, bool iIsReleaseMedium);
    // Ends the window's drag events and frees the object (after the handler that calls it has returned).
    void UnLockAndDestroy();

    // The drop target's interface; pt in screen coordinates, dwEffect in DROPEFFECT_ bits.
    HRESULT DragEnter(const QMimeData *dataObj, Integer grfKeyState, TPoint pt, Integer &dwEffect);
    HRESULT DragOver(Integer grfKeyState, TPoint pt, Integer &dwEffect);
    HRESULT DragLeave();
    HRESULT Drop(const QMimeData *dataObj, Integer grfKeyState, TPoint pt, Integer &dwEffect);

    TFileDropEvent OnFilesDropped;
    TFileDragEnterEvent OnDragEnter;
    TFileDragOverEvent OnDragOver;
    TFileDragLeaveEvent OnDragLeave;
    QList<TFormatInfo> FFormats; // tried in order; a host may change them
    Word CurrentFormat = 0;      // found at the last drag enter; 0 none

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ~TFileDropTarget() override = default;
    // The first entry whose format the data offers; nullptr for none.
    const TFormatInfo *FindFormat(const QMimeData *dataObj) const;
    std::unique_ptr<TDragDropInfo> MakeDropInfo(const TFormatInfo &Entry, const QByteArray &Block, TPoint pt) const;

    QPointer<QWidget> FHandle;
    bool FIsLeftButtonDrag = false;
    Integer FCodePage;
    Integer FCallDepth = 0; // handlers running: a destroy waits for them
    bool FDestroyPending = false;
};

// Answers the drag loop for the library's own drags (see zorTablet.h).
class TFileDropSource {
public:
    // DRAGDROP_S_CANCEL on Escape; S_OK while the left or right button is down; else DRAGDROP_S_DROP.
    HRESULT QueryContinueDrag(bool fEscapePressed, Integer grfKeyState) const;
    // DRAGDROP_S_USEDEFAULTCURSORS for no effect or one with copy, move, link or scroll; else S_OK.
    HRESULT GiveFeedback(Integer dwEffect) const;
};

// Enumerates FORMATETC records from a position; a copy of the list is shared with the clones.
class TEnumFormatEtc {
public:
    TEnumFormatEtc(QList<FORMATETC> FormatList, Integer Index);
    // Appends up to celt records from the position to elt and advances; pceltFetched gets the count copied.
    // S_OK when all celt were copied, else S_FALSE.
    HRESULT Next(Integer celt, QList<FORMATETC> &elt, Integer *pceltFetched = nullptr);
    // Past the end the position becomes the count and the answer is S_FALSE.
    HRESULT Skip(Integer celt);
    HRESULT Reset();
    HRESULT Clone(std::unique_ptr<TEnumFormatEtc> &Enum) const;
    Integer Index() const { return FIndex; }

private:
    QList<FORMATETC> FFormatList;
    Integer FIndex;
};

// The enumerator a data object of one format gives: for DATADIR_GET one entry of Format (content, global memory),
// S_OK; E_NOTIMPL and none for any other direction.
HRESULT EnumOneFormat(DWORD dwDirection, Word Format, std::unique_ptr<TEnumFormatEtc> &Enum);
