// Buttons taken from another file manager's button bar: the clipboard text of its bar buttons and its
// button-bar files. Both are read only. Every entry becomes a new tool with a new id.
#include "zorBar.h"

#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Files.h"

#include <algorithm>

namespace {

const QByteArray ClipboardHead = QByteArrayLiteral("TOTALCMD#BAR#DATA");
const QByteArray BarFileEntryKey = QByteArrayLiteral("BUTTON");

// The lines of a clipboard entry after its head, in order.
enum TClipboardLine { clCommand, clParams, clIcon, clHint, clWorkPath, clCount };

QString DecodeValue(const QByteArray &Value)
{
    QString S;
    DecodeTextBytes(Value, S);
    return S;
}

// "file,index": the file before the first comma, the decimal index after it (0 when unreadable).
void SetIconValue(TToolData &D, const QByteArray &Value)
{
    const QString S = DecodeValue(Value);
    const qsizetype Comma = S.indexOf(u',');
    D.IconFromFileW = Comma < 0 ? S : S.left(Comma);
    bool Ok = false;
    const Integer Index = Comma < 0 ? 0 : S.mid(Comma + 1).trimmed().toInt(&Ok, 10);
    D.IconInFileIndex = Ok ? Index : 0;
}

// A bar-file line "KEYn=value": the key is the text before the first digit, which must come before
// the "="; the value loses enclosing double quotes. False for a line without such a key.
bool SplitBarFileLine(const QByteArray &Line, QByteArray &Key, QByteArray &Value)
{
    const qsizetype Eq = Line.indexOf('=');
    qsizetype Digit = 0;
    while (Digit < Line.size() && !(Line[Digit] >= '0' && Line[Digit] <= '9'))
        ++Digit;
    if (Eq < 0 || Digit >= Eq)
        return false;
    Key = Line.left(Digit);
    Value = Line.mid(Eq + 1);
    if (Value.size() >= 2 && Value.startsWith('"') && Value.endsWith('"'))
        Value = Value.mid(1, Value.size() - 2);
    return true;
}

// The entry line of a bar file: "BUTTON", decimal digits and "="; Value is what follows.
bool ParseBarFileEntryLine(const QByteArray &Line, QByteArray &Value)
{
    qsizetype I = BarFileEntryKey.size();
    while (I < Line.size() && Line[I] >= '0' && Line[I] <= '9')
        ++I;
    if (I == BarFileEntryKey.size() || I >= Line.size() || Line[I] != '=')
        return false;
    Value = Line.mid(I + 1);
    return true;
}

} // namespace

bool IsOutsideEntryHead(TToolTextFormat iFormat, const QByteArray &iLine)
{
    switch (iFormat) {
    case ttfTotalClipboard:
        return StartsNoCaseA(ClipboardHead, iLine);
    case ttfTotalFile:
        return StartsNoCaseA(BarFileEntryKey, iLine);
    case ttfRyn:
        break;
    }
    return false;
}

void TTools::FinishOutsideEntry(TTool *iTool, Integer iSubLineTop, Integer iSubLineHeight)
{
    FitToolToSubLines(iTool, iSubLineTop, iSubLineHeight);
    iTool->D.Width = std::max(iTool->D.Width, MinToolWidth(iTool->D.ToolType));
    iTool->RereadIconFromFile(0, 0);
}

bool TTools::DoLoadTool_OfTotalClipboard(QByteArray &iFirstLine, Integer iInsInd, Integer iSubLineTop,
                                         Integer iSubLineHeight, const TCheckFileEOFFunc &iCheckEOFFunc,
                                         const TReadNextLineFromFileProc &iReadLineProc)
{
    iFirstLine.clear();
    if (iCheckEOFFunc())
        return false;
    QByteArray Line;
    iReadLineProc(Line);
    if (iCheckEOFFunc())
        return false;
    TrimA(Line);
    if (IsOutsideEntryHead(ttfTotalClipboard, Line)) {
        // A head with no lines of its own: the next head is handled as the next entry.
        iFirstLine = Line;
        return false;
    }
    TTool *T = AddNewTool(Line.isEmpty() ? ttVerSeparator : ttButton, iInsInd, 0, 0);
    FState.LastAddTool = T;
    if (T->D.ToolType == ttVerSeparator) {
        iReadLineProc(iFirstLine);
    } else {
        TToolData &D = T->D;
        for (Integer I = clCommand; I < clCount; ++I) {
            switch (TClipboardLine(I)) {
            case clCommand:
                D.CmdW = DecodeValue(Line);
                break;
            case clParams:
                D.ParamsW = DecodeValue(Line);
                break;
            case clIcon:
                SetIconValue(D, Line);
                break;
            case clHint:
                D.ToolHintW = DecodeValue(Line);
                break;
            case clWorkPath:
                D.WorkPathW = DecodeValue(Line);
                break;
            case clCount:
                break;
            }
            if (iCheckEOFFunc())
                break;
            iReadLineProc(Line);
            TrimA(Line);
            // A short entry ends at the next head rather than taking it as one of its lines.
            if (I + 1 == clCount || IsOutsideEntryHead(ttfTotalClipboard, Line)) {
                iFirstLine = Line;
                break;
            }
        }
    }
    FinishOutsideEntry(T, iSubLineTop, iSubLineHeight);
    return true;
}

bool TTools::DoLoadTool_OfTotalBarFile(QByteArray &iFirstLine, Integer iInsInd, Integer iSubLineTop,
                                       Integer iSubLineHeight, const TCheckFileEOFFunc &iCheckEOFFunc,
                                       const TReadNextLineFromFileProc &iReadLineProc)
{
    QByteArray IconValue;
    const bool Valid = IsOutsideEntryHead(ttfTotalFile, iFirstLine) && ParseBarFileEntryLine(iFirstLine, IconValue);
    iFirstLine.clear();
    if (!Valid)
        return false;
    TTool *T = AddNewTool(IconValue.isEmpty() ? ttVerSeparator : ttButton, iInsInd, 0, 0);
    FState.LastAddTool = T;
    if (T->D.ToolType == ttVerSeparator) {
        if (!iCheckEOFFunc())
            iReadLineProc(iFirstLine);
    } else {
        TToolData &D = T->D;
        SetIconValue(D, IconValue);
        QByteArray Line, Key, Value;
        while (!iCheckEOFFunc()) {
            iReadLineProc(Line);
            TrimA(Line);
            if (!SplitBarFileLine(Line, Key, Value))
                continue;
            if (EqualNoCaseA(Key, BarFileEntryKey)) {
                iFirstLine = Line;
                break;
            }
            if (EqualNoCaseA(Key, "CMD"))
                D.CmdW = DecodeValue(Value);
            else if (EqualNoCaseA(Key, "PATH"))
                D.WorkPathW = DecodeValue(Value);
            else if (EqualNoCaseA(Key, "MENU"))
                D.ToolHintW = DecodeValue(Value);
            else if (EqualNoCaseA(Key, "PARAM"))
                D.ParamsW = DecodeValue(Value);
        }
    }
    FinishOutsideEntry(T, iSubLineTop, iSubLineHeight);
    return true;
}
