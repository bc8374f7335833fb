// The tool block and the data object of a tool drag, and the drop effects of a ribbon.
#include "zorBar_Drop.h"

#include <QtEndian>

#include <cstring>

#include <unistd.h>

DWORD MainThreadID() { return DWORD(getpid()); }

// ---- The tool block ----

QByteArray EncodeToolBlock(const TToolBlock &Block)
{
    const qsizetype N = Block.ToolsText.size();
    const qsizetype M = Block.FileNameW.size();
    // The size is the head, plus N bytes of text, plus two bytes per UTF-16 unit. For example, a
    // 5-byte text and a 3-unit name give 12 + 5 + 6 = 23 bytes, all zero-filled before writing.
    QByteArray Res(ToolBlockHeadSize + N + 2 * M, '\0');
    char *P = Res.data();
    // The head holds the thread id at offset 0, N at offset 4 and M at offset 8.
    qToLittleEndian<quint32>(Block.ThreadId, P);
    qToLittleEndian<qint32>(qint32(N), P + 4);
    qToLittleEndian<qint32>(qint32(M), P + 8);
    if (N > 0)
        std::memcpy(P + ToolBlockHeadSize, Block.ToolsText.constData(), size_t(N));
    // The name's M code units are written little-endian straight after the text.
    qToLittleEndian<quint16>(Block.FileNameW.utf16(), M, P + ToolBlockHeadSize + N);
    return Res;
}

bool DecodeToolBlock(const QByteArray &Block, TToolBlock &Out)
{
    // Out is reset first, so a refused block leaves it empty rather than half filled.
    Out = TToolBlock();
    const qsizetype Size = Block.size();
    if (Size < ToolBlockHeadSize || Size > MaxToolBlockSize)
        return false;
    const char *P = Block.constData();
    // N and M are widened to 64 bits so that the sum checked below cannot overflow, even for M
    // near the 32-bit limit.
    const Int64 N = qFromLittleEndian<qint32>(P + 4);
    const Int64 M = qFromLittleEndian<qint32>(P + 8);
    // This is checked before anything is copied: a head claiming N = 100 in a 50-byte block is
    // refused.
    if (N < 0 || M < 0 || ToolBlockHeadSize + N + 2 * M > Size)
        return false;
    Out.ThreadId = qFromLittleEndian<quint32>(P);
    Out.ToolsText = QByteArray(P + ToolBlockHeadSize, qsizetype(N));
    Out.FileNameW.resize(qsizetype(M));
    // The name's units are read from just past the text into the string resized to M.
    qFromLittleEndian<quint16>(P + ToolBlockHeadSize + N, qsizetype(M), Out.FileNameW.data());
    return true;
}

// ---- The data object ----

THDropTool::THDropTool(const QString &iFileNameW, const QByteArray &iToolsText, bool iIsIncludeGroup)
    : FToolsText(iToolsText), FFileNameW(iFileNameW), FIsIncludeGroup(iIsIncludeGroup)
{
}

HRESULT THDropTool::QueryGetData(const FORMATETC &formatetc) const { return QueryHGlobalContent(formatetc, Format()); }

HRESULT THDropTool::GetData(const FORMATETC &formatetcIn, QByteArray &medium) const
{
    medium.clear();
    if (QueryGetData(formatetcIn) != S_OK)
        return DV_E_FORMATETC;
    // The block is built anew on each request and stamped with this process's id.
    medium = EncodeToolBlock({MainThreadID(), FToolsText, FFileNameW});
    return S_OK;
}

HRESULT THDropTool::EnumFormatEtc(DWORD dwDirection, std::unique_ptr<TEnumFormatEtc> &Enum) const
{
    return EnumOneFormat(dwDirection, Format(), Enum);
}

QStringList THDropTool::formats() const { return {ClipboardFormatMimeType(Format())}; }

bool THDropTool::hasFormat(const QString &MimeType) const { return MimeType == ClipboardFormatMimeType(Format()); }

QVariant THDropTool::retrieveData(const QString &MimeType, QMetaType) const
{
    FORMATETC F;
    // An unknown MIME type is given format 0 so that GetData refuses it and an empty QVariant
    // comes back.
    F.cfFormat = hasFormat(MimeType) ? Format() : Word(0);
    QByteArray Medium;
    if (GetData(F, Medium) != S_OK)
        return {};
    return Medium;
}

// ---- Drop effects ----

Integer RibDragEffect(bool iIsEnter, bool iCanDrop, TWhatNowDrag iWhat, bool iIsLeftButton, bool iIsCtrl)
{
    if (!iCanDrop)
        return DROPEFFECT_NONE;
    // Link is offered only while moving over a ribbon, never on entering it.
    const Integer Link = iIsEnter ? 0 : DROPEFFECT_LINK;
    if (iWhat != wndFiles && !iIsLeftButton)
        return DROPEFFECT_COPY | DROPEFFECT_MOVE | Link;
    // For example, files moving over with the left button give COPY | LINK, and tools entering
    // with Ctrl held give COPY.
    return (iWhat == wndFiles || iIsCtrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE) | Link;
}

Integer ToolDropEffect(bool iIsLeftButton, bool iIsCtrl, Integer iMenuEffect)
{
    if (!iIsLeftButton)
        return iMenuEffect;
    return iIsCtrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

bool IsDropOnToolType(TToolType iType) { return iType == ttButton || iType == ttGroup; }
