/*
 * A drop target filters one widget's drag events and turns them into DragEnter, DragOver,
 * DragLeave and Drop calls. These use OLE-style effects and key states and pass the dropped data
 * to handlers. For CF_HDROP, file names come from a URI list, with a shell ID-list block as a
 * second format. A call-depth counter lets UnLockAndDestroy put off deleting the target while a
 * handler is running. The file also holds drop-source replies and a format enumerator.
 */
#include "zorFileDrop.h"

#include "zorControlsLib.h"
#include "zorUni_Lib_Files.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>

const Word ShellIDListFormat = RegisterClipboardFormatW(QStringLiteral("Shell IDList Array"));

QStringList UriListToFileNames(const QByteArray &UriList)
{
    QStringList names;
    for (QByteArray line : UriList.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (std::any_of(line.cbegin(), line.cend(), [](char c) { return uchar(c) < 0x20 || uchar(c) >= 0x7F; }))
            return {};
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return {};
        if (url.scheme() != QLatin1String("file") ||
            !(url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
            continue;
        const QString path = url.path(QUrl::FullyDecoded);
        if (!path.startsWith(u'/') || path.contains(QChar(0)))
            return {};
        names << path;
    }
    return names;
}

QStringList ShellIdListToFileNames(const QByteArray &Block)
{
    TPidlArr pidls;
    QStringList names;
    if (CidaToPidlArr(Block, pidls))
        PidlsToStrings(pidls, names);
    // An empty, "." or ".." item names no file: such a block is damaged.
    if (names.contains(QString()))
        return {};
    // Empty when the block cannot be read as item lists.
    return names;
}

// ---- Drop target ----

namespace {

constexpr Integer AllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// Sets the event's drop action to one of the effects that the source allows, the proposed one when it is among
// them; refuses the event when none is.
void ApplyEffect(QDropEvent *e, Integer Effect)
{
    const Qt::DropActions allowed = EffectToDropActions(Effect) & e->possibleActions();
    if (!allowed) {
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
        return;
    }
    if (allowed.testFlag(e->proposedAction()))
        e->setDropAction(e->proposedAction());
    else
        for (const Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
            if (allowed.testFlag(a)) {
                e->setDropAction(a);
                break;
            }
    e->accept();
}

// A file list counts as offered only when it names a local file.
bool DataOffers(const QMimeData *dataObj, Integer Format)
{
    const QString mime = ClipboardFormatMimeType(Word(Format));
    if (!dataObj || mime.isEmpty() || !dataObj->hasFormat(mime))
        return false;
    // A URI list with no local file counts as not offered, so the shell ID-list format is tried
    // next.
    return Format != CF_HDROP || !UriListToFileNames(dataObj->data(mime)).isEmpty();
}

} // namespace

TFileDropTarget::TFileDropTarget(HWND Handle, TFileDropEvent AOnDrop, TFileDragEnterEvent AOnDragEnter,
                                 TFileDragOverEvent AOnDragOver, TFileDragLeaveEvent AOnDragLeave, Integer iCodePage,
                                 Integer iMainFormat, bool iIsCreateDropInfo, bool iIsReleaseMedium)
    : OnFilesDropped(std::move(AOnDrop)), OnDragEnter(std::move(AOnDragEnter)), OnDragOver(std::move(AOnDragOver)),
      OnDragLeave(std::move(AOnDragLeave)), FHandle(Handle), FCodePage(iCodePage)
{
    // The main format comes first, so for CF_HDROP the URI list wins over the shell ID-list block.
    FFormats << TFormatInfo{iMainFormat, iIsCreateDropInfo, iIsReleaseMedium};
    if (iMainFormat == CF_HDROP)
        FFormats << TFormatInfo{ShellIDListFormat, iIsCreateDropInfo, iIsReleaseMedium};
    if (FHandle) {
        FHandle->setAcceptDrops(true);
        FHandle->installEventFilter(this);
    }
}

void TFileDropTarget::UnLockAndDestroy()
{
    // Unhooked from the widget at once, so no further drag events arrive; the delete waits while
    // eventFilter is on the stack.
    if (FHandle) {
        FHandle->removeEventFilter(this);
        FHandle->setAcceptDrops(false);
    }
    FHandle = nullptr;
    if (FCallDepth > 0)
        FDestroyPending = true;
    else
        delete this;
}

// Returns the first format in FFormats order that the data offers, or null when there is none.
const TFormatInfo *TFileDropTarget::FindFormat(const QMimeData *dataObj) const
{
    for (const TFormatInfo &entry : FFormats)
        if (DataOffers(dataObj, entry.Format))
            return &entry;
    return nullptr;
}

HRESULT TFileDropTarget::DragEnter(const QMimeData *dataObj, Integer grfKeyState, TPoint pt, Integer &dwEffect)
{
    const TFormatInfo *entry = FindFormat(dataObj);
    CurrentFormat = entry ? Word(entry->Format) : 0;
    if (!entry) {
        dwEffect = DROPEFFECT_NONE;
        return E_INVALIDARG;
    }
    // Counts as a left-button drag unless the right button is held; the flag stays for DragOver
    // and Drop.
    FIsLeftButtonDrag = !(grfKeyState & MK_RBUTTON);
    // Starts with all effects, so the handler only has to narrow them.
    dwEffect = AllEffects;
    CallOut(this, OnDragEnter, dataObj, grfKeyState, pt, dwEffect, FIsLeftButtonDrag);
    return S_OK;
}

HRESULT TFileDropTarget::DragOver(Integer grfKeyState, TPoint pt, Integer &dwEffect)
{
    dwEffect = AllEffects;
    CallOut(this, OnDragOver, grfKeyState, pt, dwEffect, FIsLeftButtonDrag);
    return S_OK;
}

HRESULT TFileDropTarget::DragLeave()
{
    CallOut(this, OnDragLeave);
    return S_OK;
}

std::unique_ptr<TDragDropInfo> TFileDropTarget::MakeDropInfo(const TFormatInfo &Entry, const QByteArray &Block,
                                                             TPoint pt) const
{
    // Without a widget, the screen point is kept and counts as outside the client area.
    TPoint client = pt;
    DWORD inClient = 0;
    if (FHandle) {
        client = TPoint::fromQPoint(FHandle->mapFromGlobal(pt.toQPoint()));
        inClient = FHandle->rect().contains(client.toQPoint()) ? 1 : 0;
    }
    auto info = std::make_unique<TDragDropInfo>(client, inClient, FCodePage);
    // An item-list block is read as item lists, never as a file list; other formats carry no names.
    if (Entry.Format == CF_HDROP)
        info->append(UriListToFileNames(Block));
    else if (Entry.Format == ShellIDListFormat)
        info->append(ShellIdListToFileNames(Block));
    return info;
}

HRESULT TFileDropTarget::Drop(const QMimeData *dataObj, Integer grfKeyState, TPoint pt, Integer &dwEffect)
{
    (void)grfKeyState;
    const TFormatInfo *found = FindFormat(dataObj);
    if (!found || !OnFilesDropped) {
        dwEffect = DROPEFFECT_NONE; // nobody took the data: a moving source must keep it
        // Reports the drop as done even when nobody used the data.
        return DRAGDROP_S_DROP;
    }
    const TFormatInfo entry = *found; // the handler may change FFormats
    const QByteArray block = dataObj->data(ClipboardFormatMimeType(Word(entry.Format)));
    std::unique_ptr<TDragDropInfo> info;
    if (entry.IsCreateDropInfo)
        info = MakeDropInfo(entry, block, pt);
    CallOut(this, OnFilesDropped, Word(entry.Format), info, block, pt, FIsLeftButtonDrag, dwEffect);
    return DRAGDROP_S_DROP;
}

bool TFileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Handles only the four drag events of its own widget and returns true for them, so the widget
    // does not process them itself.
    if (watched != FHandle ||
        (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop))
        return false;
    // While this is above zero, UnLockAndDestroy only marks the target for deletion.
    ++FCallDepth;
    if (type == QEvent::DragLeave) {
        DragLeave();
    } else {
        auto *e = static_cast<QDropEvent *>(event);
        const Integer keys = KeyStateOf(e->buttons(), e->modifiers());
        const TPoint pt = TPoint::fromQPoint(FHandle->mapToGlobal(e->position().toPoint()));
        Integer effect = DropActionsToEffect(e->possibleActions());
        HRESULT hr = S_OK;
        if (type == QEvent::DragEnter)
            hr = DragEnter(e->mimeData(), keys, pt, effect);
        else if (type == QEvent::DragMove)
            hr = DragOver(keys, pt, effect);
        else
            hr = Drop(e->mimeData(), keys, pt, effect);
        // E_INVALIDARG from DragEnter refuses the drag, whatever effect is left.
        ApplyEffect(e, hr == E_INVALIDARG ? DROPEFFECT_NONE : effect);
    }
    --FCallDepth;
    // This object must not be touched after the delete; the return uses no members.
    if (FDestroyPending && FCallDepth == 0)
        delete this;
    return true;
}

// ---- Drop source ----

HRESULT TFileDropSource::QueryContinueDrag(bool fEscapePressed, Integer grfKeyState) const
{
    // Escape cancels, a held left or right button keeps dragging, and releasing both drops.
    if (fEscapePressed)
        return DRAGDROP_S_CANCEL;
    if (grfKeyState & (MK_LBUTTON | MK_RBUTTON))
        return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT TFileDropSource::GiveFeedback(Integer dwEffect) const
{
    // Any recognised effect, and no effect at all, gets the default cursors.
    if (dwEffect == DROPEFFECT_NONE ||
        (dwEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | DROPEFFECT_SCROLL)))
        return DRAGDROP_S_USEDEFAULTCURSORS;
    return S_OK;
}

// ---- Format enumerator ----

TEnumFormatEtc::TEnumFormatEtc(QList<FORMATETC> FormatList, Integer Index)
    : FFormatList(std::move(FormatList)), FIndex(std::clamp<Integer>(Index, 0, Integer(FFormatList.size())))
{
}

// Appends up to celt formats from the current index. For example, with 3 formats, index 2 and celt
// 5, it fetches 1 and returns S_FALSE. A negative celt fetches none and returns S_OK.
HRESULT TEnumFormatEtc::Next(Integer celt, QList<FORMATETC> &elt, Integer *pceltFetched)
{
    const Integer wanted = std::max<Integer>(celt, 0);
    const Integer fetched = std::min<Integer>(wanted, Integer(FFormatList.size()) - FIndex);
    elt.append(FFormatList.mid(FIndex, fetched));
    FIndex += fetched;
    if (pceltFetched)
        *pceltFetched = fetched;
    return fetched == wanted ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(Integer celt)
{
    const Integer count = Integer(FFormatList.size());
    // A negative or too large count moves to the end and returns S_FALSE.
    if (celt < 0 || celt > count - FIndex) {
        FIndex = count;
        return S_FALSE;
    }
    FIndex += celt;
    return S_OK;
}

HRESULT TEnumFormatEtc::Reset()
{
    FIndex = 0;
    return S_OK;
}

HRESULT TEnumFormatEtc::Clone(std::unique_ptr<TEnumFormatEtc> &Enum) const
{
    // The copy starts at the same index, so both enumerators go on from the same place.
    Enum = std::make_unique<TEnumFormatEtc>(FFormatList, FIndex);
    return S_OK;
}

// Only the get direction is supported; it gives an enumerator of one entry that carries Format.
HRESULT EnumOneFormat(DWORD dwDirection, Word Format, std::unique_ptr<TEnumFormatEtc> &Enum)
{
    Enum.reset();
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    FORMATETC F;
    F.cfFormat = Format;
    Enum = std::make_unique<TEnumFormatEtc>(QList<FORMATETC>{F}, 0);
    return S_OK;
}
