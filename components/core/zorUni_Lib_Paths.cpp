/*
 * Splits "/"-delimited paths into folder, file name, title and extension, and adds or removes one
 * trailing delimiter, using 1-based positions from LastPathDelimiterPos. Folder and file name
 * always join back to the input, since both cut at the same position.
 */
#include "zorUni_Lib_Paths.h"

QString GetPathFolder(const QString &S) { return S.left(LastPathDelimiterPos(S)); }

QString GetPathFileName(const QString &S) { return S.mid(LastPathDelimiterPos(S)); }

QString GetPathFileTitle(const QString &S)
{
    const QString name = GetPathFileName(S);
    // Only the file name is searched, so a dot in a folder does not count: "a.b/c" gives "c".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString GetPathExt(const QString &S)
{
    const qsizetype dot = S.lastIndexOf(u'.');
    // With no "/" the search gives -1, so a dot at index 0 still counts and ".profile" gives
    // ".profile"; with no dot both sides are -1 and the result is empty.
    return dot > S.lastIndexOf(PathDelim) ? S.mid(dot) : QString();
}

QString GetPathExtNoDot(const QString &S)
{
    const QString ext = GetPathExt(S);
    return ext.isEmpty() ? ext : ext.mid(1);
}

void SplitAtLastDot(const QString &S, QString &Name, QString &Ext)
{
    // The whole text is searched, folders included: "a.b/c" splits into "a" and "b/c", and the dot
    // itself goes to neither part.
    const qsizetype dot = S.lastIndexOf(u'.');
    Name = dot < 0 ? S : S.left(dot);
    Ext = dot < 0 ? QString() : S.mid(dot + 1);
}

bool IsBackslashAt(const QString &S, Integer Index)
{
    // Index is 1-based; requiring 2 or more keeps a lone leading "/" from being cut by
    // CutTrailingBackslash, so "/" stays "/".
    return Index >= 2 && Index <= S.size() && S[Index - 1] == PathDelim;
}

void AddTrailingBackslash(QString &S)
{
    if (!IsBackslashAt(S, Integer(S.size())))
        S += PathDelim;
}

QString WithTrailingBackslash(const QString &S)
{
    QString result = S;
    AddTrailingBackslash(result);
    return result;
}

QString DirWithBackslash(const QString &S) { return S.isEmpty() ? S : WithTrailingBackslash(S); }

void CutTrailingBackslash(QString &S)
{
    if (IsBackslashAt(S, Integer(S.size())))
        S.chop(1);
}

QString WithoutTrailingBackslash(const QString &S)
{
    QString result = S;
    CutTrailingBackslash(result);
    return result;
}

Integer LastPathDelimiterPos(const QString &S) { return Integer(S.lastIndexOf(PathDelim) + 1); }

bool MakeValidFileName(QString &S)
{
    static const QString Forbidden = QStringLiteral("*/:<>?\\|");
    bool unchanged = true;
    for (QChar &c : S) {
        // Control characters and the forbidden set become blanks and a double quote becomes a
        // single one, so the length never changes.
        if (c.unicode() < 32 || Forbidden.contains(c)) {
            c = u' ';
            unchanged = false;
        } else if (c == u'"') {
            c = u'\'';
            unchanged = false;
        }
    }
    return unchanged;
}
