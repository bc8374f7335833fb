/*
 * Helpers for accelerator captions, image extensions, browser launching, URL encoding and file
 * checks. The helpers chain only in three places: GetAccelChar builds on GetAccelCharPos,
 * IsAccelKey on GetAccelChar, and EncodeUrlQueryText on EncodeUrlBytes. No state is kept between
 * calls, and OpenUrlInBrowser changes application-wide state, the override cursor, only for the
 * span of its call.
 */
#include "zorUtilsLib_Url.h"

#include "WinShell.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Strings.h"

#include <QFile>
#include <QCursor>
#include <QGuiApplication>

#include <sys/stat.h>

Integer GetAccelCharPos(const QString &Caption)
{
    // The result is 1-based. For "a&&b&c" the "&&" is skipped as a pair, the "&" before "c" gives
    // 6, and Caption[5] is "c". A trailing "&" with nothing after it is never examined, because
    // the loop needs i + 1 in range.
    Integer result = 0;
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != u'&')
            continue;
        if (Caption[i + 1] != u'&')
            result = Integer(i + 2);
        ++i; // the marked character, or the second "&" of a literal one
    }
    return result;
}

char32_t GetAccelChar(const QString &Caption)
{
    const Integer pos = GetAccelCharPos(Caption);
    if (pos == 0)
        return 0;
    // pos is 1-based, so pos - 1 is the marked unit and Caption[pos] is the one after it, read
    // only when it lies inside the caption.
    const QChar first = Caption[pos - 1];
    if (first.isHighSurrogate() && pos < Caption.size() && Caption[pos].isLowSurrogate())
        return QChar::surrogateToUcs4(first, Caption[pos]);
    return first.unicode();
}

bool IsAccelKey(char32_t Key, const QString &Caption)
{
    const char32_t accel = GetAccelChar(Caption);
    // Folding both sides lets "F" typed match an "f" accelerator. A caption without an accelerator
    // matches no key, not even 0.
    return accel != 0 && QChar::toCaseFolded(Key) == QChar::toCaseFolded(accel);
}

bool IsImageFileExt(const QString &Ext)
{
    QString low;
    LowerCaseTableW(low, Ext);
    // The bars around the extension stop partial matches: "pg" becomes "|pg|", which is not found,
    // and an empty extension gives "||", which is not found either.
    return QStringLiteral("|jpg|bmp|png|gif|tif|").contains(u'|' + low + u'|');
}

namespace {

// "scheme://" in front: letters, digits, "+", "-" and "." after a first letter.
bool HasWebScheme(const QString &URL)
{
    const qsizetype colon = URL.indexOf(QStringLiteral("://"));
    if (colon < 1 || !(URL[0].unicode() < 128 && URL[0].isLetter()))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const char16_t c = URL[i].unicode();
        if (!(c < 128 && (QChar(c).isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')))
            return false;
    }
    return true;
}

// The wait cursor while the opener starts, put back also when an exception passes.
class WaitCursor {
public:
    // qGuiApp is null when no GUI application exists. The flag is stored so that the destructor
    // restores only a cursor that was actually set.
    WaitCursor() : FActive(qGuiApp != nullptr)
    {
        if (FActive)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (FActive)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    const bool FActive;
};

} // namespace

void OpenUrlInBrowser(const QString &URL, bool IsAddHttp)
{
    const WaitCursor cursor;
    const QString address = IsAddHttp && !HasWebScheme(URL) ? QStringLiteral("http://") + URL : URL;
    ShellOpenDocument(address, QString()); // a browser that does not start is not reported
}

QByteArray EncodeUrlBytes(const QByteArray &Bytes)
{
    const auto isKept = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
    };
    // A first pass sizes the output so that one reserve suffices: "a b/" counts 1 + 1 + 3 = 5 and
    // becomes "a+b%2F".
    qsizetype length = 0;
    for (char c : Bytes)
        length += (isKept(c) || c == ' ') ? 1 : 3;
    QByteArray result;
    result.reserve(length);
    for (char c : Bytes) {
        if (c == ' ') {
            result += '+';
        } else if (isKept(c)) {
            result += c;
        } else {
            // The cast to uchar keeps bytes of 0x80 and above in the range 0..255, so the shift
            // gives the high digit rather than a sign-extended value.
            const uchar b = uchar(c);
            result.append('%').append(HexDigitChar(b >> 4)).append(HexDigitChar(b));
        }
    }
    return result;
}

QString EncodeUrlQueryText(const QString &Text)
{
    QByteArray utf8;
    StrToUtf8(Text, utf8);
    // The encoded bytes are all ASCII, so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(EncodeUrlBytes(utf8));
}

bool IsFileExist(const QString &FileName)
{
    // stat follows symbolic links. Names of devices and other non-folder entries also count as
    // existing. An empty name returns False before stat is called.
    struct stat st {};
    return !FileName.isEmpty() && stat(QFile::encodeName(FileName).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}
