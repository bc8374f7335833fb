#pragma once
// OLE drag and drop over Qt: a data object is a QMimeData, a clipboard format number stands for a MIME type,
// the drop effects are Qt's drop actions (their bits are the same), and the key state of a drag is built from
// the mouse buttons and modifiers of Qt's drag events.
#include "WinInput.h"
#include "WinTypes.h"

#include <QString>
#include <Qt>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
inline constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064);
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

inline constexpr Integer DROPEFFECT_NONE = 0;
inline constexpr Integer DROPEFFECT_COPY = 1;
inline constexpr Integer DROPEFFECT_MOVE = 2;
inline constexpr Integer DROPEFFECT_LINK = 4;
inline constexpr Integer DROPEFFECT_SCROLL = Integer(0x80000000);

// Standard clipboard formats; numbers from 0xC000 on are registered ones.
inline constexpr Word CF_UNICODETEXT = 13;
inline constexpr Word CF_HDROP = 15;

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD DATADIR_GET = 1;

struct FORMATETC {
    Word cfFormat = 0;
    const void *ptd = nullptr; // target device: always none here
    DWORD dwAspect = DVASPECT_CONTENT;
    Integer lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
    friend bool operator==(const FORMATETC &, const FORMATETC &) = default;
};

// S_OK when a request asks for the content of Format in global memory and nothing else; else DV_E_FORMATETC.
inline HRESULT QueryHGlobalContent(const FORMATETC &Request, Integer Format)
{
    return Request.dwAspect == DVASPECT_CONTENT && Request.tymed == TYMED_HGLOBAL && Request.cfFormat == Format
               ? S_OK
               : DV_E_FORMATETC;
}

// The process-wide number of a named format: the same name (ignoring case) gives the same number, from 0xC000
// on; 0 for a name that gives no MIME type. The MIME type is the program's own: "application/x-zorvane-" and the
// name in lower case with every run of other characters than ASCII letters and digits as one "-" (non-ASCII
// characters as "u" and four hex digits), a leading "zorvane-" not repeated. Names that give one MIME type share
// one number.
Word RegisterClipboardFormatW(const QString &Name);

// "text/uri-list" for CF_HDROP, "text/plain;charset=utf-8" for CF_UNICODETEXT, the MIME type of a registered
// format; empty for any other number.
QString ClipboardFormatMimeType(Word Format);

// MK_ flags of the buttons and modifiers.
Integer KeyStateOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers);

// Copy, move and link both ways; other bits have no Qt action and are dropped.
Qt::DropActions EffectToDropActions(Integer Effect);
Integer DropActionsToEffect(Qt::DropActions Actions);
