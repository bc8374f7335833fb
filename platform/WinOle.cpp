/*
 * Gives clipboard format numbers a MIME type. The two fixed standard formats map to well-known
 * types. Registered names become MIME subtypes of the program's own prefix and are numbered from
 * 0xC000 in registration order, in a mutex-guarded table that maps both ways. It also converts
 * Qt's mouse buttons, modifiers and drop actions to MK_ and DROPEFFECT flags and back.
 */
#include "WinOle.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr Word FirstRegisteredFormat = 0xC000;
// Constant-initialised: formats are registered from other units' globals, which may be set up before this one.
constexpr QLatin1String OwnMimePrefix("application/x-zorvane-");

// Example: "Zorvane Item List" becomes "zorvane-item-list" and then "item-list". Leading and
// trailing separators add no dash, since a dash is written only before a following character. Each
// non-ASCII UTF-16 unit is written as "u" plus four hex digits, e.g. 'é' as "u00e9".
QString MimeSubtypeOf(const QString &Name)
{
    QString slug;
    bool pendingDash = false;
    for (const QChar c : Name) {
        const char16_t u = c.toLower().unicode();
        const bool asciiWord = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!asciiWord && u < 0x80) {
            pendingDash = !slug.isEmpty();
            continue;
        }
        if (pendingDash)
            slug += u'-';
        pendingDash = false;
        if (asciiWord)
            slug += QChar(u);
        else
            slug += QStringLiteral("u%1").arg(unsigned(u), 4, 16, QChar(u'0'));
    }
    constexpr QLatin1String ownPrefix("zorvane-");
    if (slug.startsWith(ownPrefix))
        slug.remove(0, ownPrefix.size());
    return slug;
}

struct FormatTable {
    QMutex Lock;
    QHash<QString, Word> NumberOfMime;
    QList<QString> MimeOfNumber; // index: number - FirstRegisteredFormat
};

FormatTable &Formats()
{
    // It is built on first use, so registrations made from other units' global initialisers find
    // the table ready.
    static FormatTable table;
    return table;
}

} // namespace

Word RegisterClipboardFormatW(const QString &Name)
{
    const QString subtype = MimeSubtypeOf(Name);
    if (subtype.isEmpty())
        return 0;
    const QString mime = OwnMimePrefix + subtype;
    FormatTable &table = Formats();
    QMutexLocker locker(&table.Lock);
    // A name whose MIME type is already registered gets the number it was given before.
    if (const auto found = table.NumberOfMime.constFind(mime); found != table.NumberOfMime.cend())
        return *found;
    // At most 0x4000 formats fit between 0xC000 and 0xFFFF; after that, registration yields 0.
    if (table.MimeOfNumber.size() > 0xFFFF - FirstRegisteredFormat)
        return 0;
    // Example: the third new MIME type gets 0xC000 + 2 = 0xC002.
    const Word number = Word(FirstRegisteredFormat + table.MimeOfNumber.size());
    table.MimeOfNumber.append(mime);
    table.NumberOfMime.insert(mime, number);
    return number;
}

QString ClipboardFormatMimeType(Word Format)
{
    if (Format == CF_HDROP)
        return QStringLiteral("text/uri-list");
    if (Format == CF_UNICODETEXT)
        return QStringLiteral("text/plain;charset=utf-8");
    if (Format < FirstRegisteredFormat)
        return {};
    FormatTable &table = Formats();
    QMutexLocker locker(&table.Lock);
    const qsizetype index = Format - FirstRegisteredFormat;
    // A number in the registered range that was never handed out yields an empty string.
    return index < table.MimeOfNumber.size() ? table.MimeOfNumber[index] : QString();
}

Integer KeyStateOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers)
{
    Integer keys = 0;
    if (Buttons.testFlag(Qt::LeftButton))
        keys |= MK_LBUTTON;
    if (Buttons.testFlag(Qt::RightButton))
        keys |= MK_RBUTTON;
    if (Buttons.testFlag(Qt::MiddleButton))
        keys |= MK_MBUTTON;
    if (Modifiers.testFlag(Qt::ShiftModifier))
        keys |= MK_SHIFT;
    if (Modifiers.testFlag(Qt::ControlModifier))
        keys |= MK_CONTROL;
    if (Modifiers.testFlag(Qt::AltModifier))
        keys |= MK_ALT;
    return keys;
}

Qt::DropActions EffectToDropActions(Integer Effect)
{
    Qt::DropActions actions;
    // The masked bits are turned into booleans; DROPEFFECT_SCROLL and any other bits are ignored.
    actions.setFlag(Qt::CopyAction, Effect & DROPEFFECT_COPY);
    actions.setFlag(Qt::MoveAction, Effect & DROPEFFECT_MOVE);
    actions.setFlag(Qt::LinkAction, Effect & DROPEFFECT_LINK);
    return actions;
}

Integer DropActionsToEffect(Qt::DropActions Actions)
{
    Integer effect = DROPEFFECT_NONE;
    if (Actions.testFlag(Qt::CopyAction))
        effect |= DROPEFFECT_COPY;
    if (Actions.testFlag(Qt::MoveAction))
        effect |= DROPEFFECT_MOVE;
    if (Actions.testFlag(Qt::LinkAction))
        effect |= DROPEFFECT_LINK;
    return effect;
}
