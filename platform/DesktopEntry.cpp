/*
 * Reads desktop entry text and picks values out of it. ReadDesktopEntryText loads a whole file, up
 * to MaxDesktopEntrySize, as UTF-8. FindValue scans its lines for a key inside the first group of
 * a name, and Unescaped resolves the value's escapes. ReadDesktopEntryIcon chains the three, then
 * screens the Icon value: a theme name passes through as it stands, and a path is resolved against
 * the entry's own folder.
 */
#include "DesktopEntry.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

constexpr qsizetype MaxLocationLength = 4096; // PATH_MAX

const QString IconKey = QStringLiteral("Icon");

// The value with its escapes resolved; an unknown escape and a last lone backslash stay as they are.
QString Unescaped(QStringView Value)
{
    QString out;
    out.reserve(Value.size());
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const QChar c = Value[i];
        // A backslash at the very end has nothing to escape, so it is copied as a plain character;
        // "a\" stays "a\".
        if (c != u'\\' || i + 1 == Value.size()) {
            out += c;
            continue;
        }
        // The index moves past the escaped character here, so the loop's own increment then goes
        // on to the character after it.
        switch (Value[++i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u't':
            out += u'\t';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        // An unknown escape such as "\x" keeps both the backslash and the character.
        default:
            out += c;
            out += Value[i];
            break;
        }
    }
    return out;
}

bool HasControlCharacter(const QString &S)
{
    for (const QChar c : S)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The raw value of the key in the first group of that name; empty when there is none.
QString FindValue(const QString &Text, const QString &Group, const QString &Key)
{
    bool inGroup = false, groupSeen = false;
    for (QStringView line : QStringView(Text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            if (inGroup)
                return QString(); // the group ended without the key
            // Only the first group with the name is entered, since groupSeen keeps any later group
            // of that name out. A header without its closing bracket never matches.
            inGroup = !groupSeen && line.back() == u']' && line.mid(1, line.size() - 2) == Group;
            groupSeen = groupSeen || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // equals > 0 skips lines that begin with "=" and so have no key; lines with no "=" at all
        // are ignored.
        if (inGroup && equals > 0 && line.left(equals).trimmed() == Key)
            return line.mid(equals + 1).trimmed().toString();
    }
    return QString();
}

} // namespace

QString DesktopEntryValue(const QString &Text, const QString &Group, const QString &Key)
{
    return Unescaped(FindValue(Text, Group, Key));
}

QString ReadDesktopEntryText(const QString &FileName)
{
    // An empty name yields empty text without touching the file system.
    if (FileName.isEmpty())
        return QString();
    const FileContents contents = ReadWholeFile(QFile::encodeName(FileName), MaxDesktopEntrySize);
    // Any state other than a full read gives empty text, and every lookup in that text then finds
    // no keys.
    return contents.State == FileState::Read ? QString::fromUtf8(contents.Bytes) : QString();
}

QString ReadDesktopEntryIcon(const QString &FileName)
{
    const QString value = DesktopEntryValue(ReadDesktopEntryText(FileName), DesktopEntryGroup, IconKey);
    if (value.isEmpty() || value.size() > MaxLocationLength || HasControlCharacter(value))
        return QString();
    // A value without "/" is a theme icon name and is returned unchanged; a value with "/" is
    // treated as a path.
    if (!value.contains(u'/'))
        return value;
    // absoluteFilePath leaves an absolute value as it is and joins a relative one such as
    // "../icons/a.png" to the entry's folder; cleanPath then drops the "..". The length is checked
    // again because joining can make the path longer.
    const QString path = QDir::cleanPath(QFileInfo(FileName).absoluteDir().absoluteFilePath(value));
    return path.size() > MaxLocationLength ? QString() : path;
}
