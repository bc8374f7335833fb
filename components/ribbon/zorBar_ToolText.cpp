// The tools' own text form: "Tool=level,type,id" blocks of key lines, the icon lines and the
// ribbon-property lines; reading, inserting and writing.
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include "Icon_Image.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Files.h"
#include "zorVek_LibSpec.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The head key; IsHeadLine compares it without case, so the "TOOL=" that WriteOneTool writes at
// level 0 and below reads back as a head too.
const QByteArray HeadKey = QByteArrayLiteral("Tool=");
// The break written before each key line, after each tool, between the tools of a list and inside
// an icon's digits.
const QByteArray CRLF = QByteArrayLiteral("\r\n");
// The sub-lines of a ribbon line run from 0 to 7.
constexpr Integer MaxSubLines = 8;
// The first line of an icon's digits holds one fewer, so that "Icon=WxH<" and the digits stay short.
constexpr Integer IconDigitsPerLine = 5000;
// An icon's digits with their brackets and size: no icon image is larger.
constexpr qsizetype MaxIconValueSize = 2 * MaxIconImageBytes + 32;

// The index of each word is its TToolType value: ParseToolHead casts the matched index to
// TToolType, and WriteOneTool indexes this table by D.ToolType, so the order must follow the enum.
const char *const TypeWords[] = {"Button", "Separator", "Group", "EndGroup"};

// A prefix test without case, so "tool=", "Tool=" and "TOOL=" all start a block; the size check
// keeps a line shorter than the key from matching.
bool IsHeadLine(const QByteArray &Line) { return Line.size() >= HeadKey.size() && StartsNoCaseA(HeadKey, Line); }

// A decimal number, trimmed; Default when it does not read.
Integer IntDefA(QByteArray S, Integer Default)
{
    // The copy is trimmed, and toInt then needs the whole rest to be a number: " 12 " gives 12,
    // while "12x", "" or "abc" give Default.
    TrimA(S);
    bool Ok = false;
    const Integer V = S.toInt(&Ok, 10);
    return Ok ? V : Default;
}

// The wide-string twin of IntDefA, used on the values of a ribbon property list.
Integer IntDefW(const QString &S, Integer Default)
{
    bool Ok = false;
    const Integer V = S.trimmed().toInt(&Ok, 10);
    return Ok ? V : Default;
}

// The reverse of EncodeText: control-character escapes are undone first, then the bytes are read
// as UTF-8.
QString DecodeText(const QByteArray &Value)
{
    QByteArray Raw;
    UnescapeCtrlCharsA(Value, Raw);
    QString S;
    Utf8ToStr(Raw, S);
    return S;
}

// Makes a text value fit on one key line: UTF-8 first, then control characters (line breaks among
// them) are escaped, then trailing blanks, because the reader trims every line before it reads the
// key.
QByteArray EncodeText(const QString &S)
{
    QByteArray U, Escaped, Res;
    StrToUtf8(S, U);
    EscapeCtrlCharsA(U, Escaped);
    EscapeTrailingBlanksA(Escaped, Res);
    return Res;
}

// Ribbon property lines are in the system code page, not UTF-8; AnsiBytes writes them back the
// same way.
QString AnsiText(const QByteArray &Value)
{
    QString S;
    AcpToUnicode(Value, S);
    return S;
}

QByteArray AnsiBytes(const QString &S)
{
    QByteArray A;
    UnicodeToAcp(S, A);
    return A;
}

// Clamps a sub-line number to 0 .. MaxSubLines: "12" gives 8, "-3" gives 0 and an unreadable value
// gives 0.
int8_t SubLineValue(const QByteArray &Value) { return int8_t(std::clamp(IntDefA(Value, 0), 0, MaxSubLines)); }

// A line that goes on with an icon's digits: hex digits only, with the closing ">" at its end.
bool IsIconContinuation(const QByteArray &Line)
{
    // A trailing ">" is left out of the digit test, so "0A1B>" and a bare ">" both pass; a key
    // line fails because of its letters past F and its "=".
    const qsizetype Digits = Line.endsWith('>') ? Line.size() - 1 : Line.size();
    return std::all_of(Line.cbegin(), Line.cbegin() + Digits, [](char C) { return std::isxdigit(uchar(C)); });
}

// Clamped as the sub-line values are: "9" gives 8, "x" gives 0.
int8_t CaptionThreshold(const QByteArray &Value) { return int8_t(std::clamp(IntDefA(Value, 0), 0, MaxSubLines)); }

// "Icon=" value: "WxH<hex digits>".
bool ParseIconValue(const QByteArray &Value, TIconInstance &Img)
{
    // A worked case: "16x16<0A1B>" has X = 2 and Lt = 5, so Width = 16, Height = mid(3, 2) = 16,
    // and the digits are mid(6, 11 - 5 - 2) = "0A1B". A value without "x", without "<" after it,
    // without a closing ">", or with a zero or unreadable size is refused.
    const qsizetype X = Value.indexOf('x');
    const qsizetype Lt = X < 0 ? -1 : Value.indexOf('<', X);
    if (Lt < 0)
        return false;
    Img.Width = IntDefA(Value.left(X), 0);
    Img.Height = IntDefA(Value.mid(X + 1, Lt - X - 1), 0);
    // Size - Lt < 2 would mean no room for the closing ">" after "<".
    if (Img.Width <= 0 || Img.Height <= 0 || !Value.endsWith('>') || Value.size() - Lt < 2)
        return false;
    QByteArray Bytes;
    if (!HexToBinA(Value.mid(Lt + 1, Value.size() - Lt - 2), Bytes))
        return false;
    // Only a value whose digits decode reaches here; Size follows the decoded bytes.
    Img.IcoMem.Mem = Bytes;
    Img.IcoMem.Size = DWORD(Bytes.size());
    return true;
}

// Only the first Size bytes of the memory are written. The breaks put into the hex digits are read
// back by the "Icon=" key's loop in TKeyReader, which joins lines of hex digits until one ends
// with ">".
QByteArray IconLine(const TIconInstance &Img)
{
    QByteArray Hex;
    BinToHexA(Img.IcoMem.Mem.left(qsizetype(Img.IcoMem.Size)), Hex);
    InsertEveryA(Hex, CRLF, IconDigitsPerLine, IconDigitsPerLine);
    // The result carries its own key, so WriteButtonKeys writes it with an empty key.
    return "Icon=" + QByteArray::number(Img.Width) + 'x' + QByteArray::number(Img.Height) + '<' + Hex + '>';
}

// The caption keys: the key, the translator's kind, the field.
struct TCaptionKey {
    const char *Key;
    Integer Kind;
    QString TToolData::*Field;
};
// Kind is both the translator's argument and the bit that TKeyReader sets in FSeenKinds;
// ReadButton takes the hint as CaptionKeys[2], so the order must stay.
const TCaptionKey CaptionKeys[] = {
    {"Caption=", 0, &TToolData::ToolCaptionW},
    {"CaptionMenu=", 1, &TToolData::ToolCaptionInMenuW},
    {"Hint=", 2, &TToolData::ToolHintW},
    {"CaptionShort=", 3, &TToolData::ToolCaption_Short},
};

// Separators and groups have bold menu captions by default; the writer leaves out
// "CaptionStyleInMenu=" when the style equals this default.
TFontStyles DefaultMenuStyle(TToolType Type)
{
    return (Type == ttVerSeparator || Type == ttGroup) ? TFontStyles{fsBold} : TFontStyles{};
}

// Reads one key line of a block into its tool. Keys of another type and unknown keys are ignored.
class TKeyReader {
public:
    // Holds references to the tool, its owner list and the translator, so it must not outlive any
    // of them; DoLoadTool keeps it local to one block.
    TKeyReader(TTool &Tool, TTools &Owner, Integer BlockLevel, const TTransDynCapsFuncW &Translator,
               const QString &RibbonName)
        : T(Tool), D(Tool.D), FOwner(Owner), FBlockLevel(BlockLevel), FTranslator(Translator), FRibbonName(RibbonName)
    {
    }

    // Icon continuation lines come from NextRawLine (false: nothing more, or the next head).
    template <class TNext>
    void Read(const QByteArray &Line, TNext &&NextRawLine)
    {
        // Key and Is work on this line through the pointer; it is valid only while Read runs.
        FLine = &Line;
        // A group end takes only its place keys; every other key of its block is dropped.
        if (D.ToolType == ttGroupEnd) {
            ReadPlace(); // the writer puts a group end's size down
            return;
        }
        // The caption keys and the other common keys are tried first for every type but a group
        // end.
        if (ReadCommon())
            return;
        // A group takes the common keys only, with no place keys.
        if (D.ToolType == ttGroup)
            return;
        if (ReadPlace())
            return;
        if (D.ToolType == ttVerSeparator)
            ReadSeparator();
        else
            ReadButton(NextRawLine);
    }

    // Afterwards: the kinds of caption that no key gave come from the translator.
    void Finish()
    {
        // Without a translator, caption kinds with no key stay as they are.
        if (!FTranslator)
            return;
        // Each kind whose key did not come takes the translator's text, even an empty one, so a
        // translated ribbon still gets its captions from blocks that carry none.
        for (const TCaptionKey &C : CaptionKeys)
            if (!(FSeenKinds & (1 << C.Kind)))
                D.*C.Field = FTranslator(C.Kind, FRibbonName, D.UniqId);
    }

private:
    // Matches the key without case and keeps the rest of the line in FValue. Each key ends with
    // "=", so "CaptionStyle=" never matches a "CaptionStyleInMenu=" line.
    bool Key(const char *Name)
    {
        const QByteArray K(Name);
        if (!StartsNoCaseA(K, *FLine))
            return false;
        FValue = FLine->mid(K.size());
        return true;
    }
    bool Is(const char *Word) const { return EqualNoCaseA(FValue, QByteArray(Word)); }
    // Any value but exactly "0" counts as on, so an empty value or "no" reads as true.
    bool NotZero() const { return FValue != "0"; }

    bool ReadCommon()
    {
        for (const TCaptionKey &C : CaptionKeys) {
            // The hint is read only in ReadButton, so a separator or group ignores a "Hint=" line.
            if (C.Kind == 2) // the hint is a button key
                continue;
            if (Key(C.Key)) {
                ReadCaption(C);
                return true;
            }
        }
        if (Key("CaptionIfLessHide="))
            D.ToolCaption_Hide_IfSublines_EqualOrLess = CaptionThreshold(FValue);
        else if (Key("CaptionIfLessRibHide="))
            D.ToolCaption_HideByRib_IfSublines_EqualOrLess = CaptionThreshold(FValue);
        else if (Key("CaptionIfLessShort="))
            D.ToolCaption_Short_IfSublines_EqualOrLess = CaptionThreshold(FValue);
        else if (Key("CaptionIfLessRibShort="))
            D.ToolCaption_ShortByRib_IfSublines_EqualOrLess = CaptionThreshold(FValue);
        else if (Key("CaptionStyleInMenu="))
            D.CaptionStyleInMenu = StrToFontStyleBitsA(FValue);
        else if (Key("CaptionStyle="))
            D.CaptionStyle = StrToFontStyleBitsA(FValue);
        else if (Key("CaptionFontSize="))
            D.CaptionFontSize = IntDefA(FValue, 0);
        else if (Key("CaptionFont="))
            D.CaptionFontName = DecodeText(FValue); // escaped as the writer escapes every text
        else if (Key("CaptionColorInMenu="))
            D.CaptionColorInMenu = HexToIntDefA(FValue, -1);
        else if (Key("CaptionColor="))
            D.CaptionColor = HexToIntDefA(FValue, -1);
        else if (Key("CaptionVAlign="))
            D.CaptionIsVCenter = Is("CENTER");
        else if (Key("SpecID=")) {
            // An id outside 1 .. INT16_MAX becomes 0, so that "40000" or "-5" cannot wrap in the
            // int16_t field.
            const Integer V = IntDefA(FValue, 0);
            D.SpecID = int16_t(V > 0 && V <= INT16_MAX ? V : 0);
            // Only a positive id with a host asks the host to fill the small buttons for it.
            if (D.SpecID > 0 && FOwner.Host)
                FOwner.Host->FillSmallButtonsBySpecId(&T, D.SpecID);
        } else if (Key("Visible="))
            D.VisibleType = NotZero() ? tvtVisible : tvtHide;
        else
            return false;
        return true;
    }

    void ReadCaption(const TCaptionKey &C)
    {
        // The kind is marked as given before the translator is asked, so Finish does not ask for
        // it again, whatever the translation gives.
        FSeenKinds |= 1 << C.Kind;
        // A non-empty translation wins over the stored text; an empty one leaves the stored,
        // decoded text in place.
        if (FTranslator) {
            const QString Translated = FTranslator(C.Kind, FRibbonName, D.UniqId);
            if (!Translated.isEmpty()) {
                D.*C.Field = Translated;
                return;
            }
        }
        D.*C.Field = DecodeText(FValue);
    }

    bool ReadPlace()
    {
        if (Key("Width=")) {
            // An unreadable width gives -1, and any width below 1 means auto width; larger widths
            // are capped at MaxToolWidth.
            D.Width = std::min(IntDefA(FValue, -1), MaxToolWidth);
            D.IsAutoWidth = D.Width < 1;
        } else if (Key("SubLineTop="))
            D.SubLineTop = D.SubLineTop_Start = SubLineValue(FValue);
        else if (Key("SubLineCount="))
            D.SubLineCount = D.SubLineCount_Start = SubLineValue(FValue);
        else
            return false;
        return true;
    }

    void ReadSeparator()
    {
        if (Key("CaptionTxtOrient="))
            D.CaptionTextOrient = Is("UpToDown") ? voUpToDown : Is("VertLetters") ? voVertLetters : voDownToUp;
        else if (Key("SepOrient="))
            D.SepOrient = Is("ToLeft") ? soToLeft : Is("ToRight") ? soToRight : soNone;
        else if (Key("SepShow="))
            D.SepShow = NotZero();
    }

    template <class TNext>
    void ReadButton(TNext &&NextRawLine)
    {
        // Reached only for buttons, after the common and place keys did not match.
        if (Key("Hint="))
            ReadCaption(CaptionKeys[2]);
        else if (Key("Command="))
            D.CmdW = DecodeText(FValue);
        else if (Key("Params="))
            D.ParamsW = DecodeText(FValue);
        else if (Key("WorkPath="))
            D.WorkPathW = DecodeText(FValue);
        else if (Key("RunWinType="))
            D.RunWinType = Is("CMD_NoClose") ? rwtCMD_NoExit
                           : Is("CMD_Close") ? rwtCMD_WithExit
                           : Is("Max")       ? rwtMax
                           : Is("Min")       ? rwtMin
                           : Is("Hide")      ? rwtHide
                                             : rwtNormal;
        else if (Key("HintShow="))
            D.IsShowToolHint = NotZero();
        else if (Key("CDCmd="))
            D.CDCmdW = DecodeText(FValue);
        else if (Key("Border="))
            D.GroupBrdType = Is("Start")    ? gbtStartGroup
                             : Is("Middle") ? gbtMiddleInGroup
                             : Is("End")    ? gbtEndGroup
                             : Is("Whole")  ? gbtWholeGroup
                                            : gbtNone;
        else if (Key("IcoFromFile="))
            D.IconFromFileW = DecodeText(FValue);
        else if (Key("IcoIndex="))
            D.IconInFileIndex = IntDefA(FValue, 0);
        else if (Key("Icon=")) {
            // A cut-off icon value goes on over further raw lines until it ends with ">", until it
            // passes MaxIconValueSize, or until NextRawLine gives a line that is no continuation;
            // that line is handed back to DoLoadTool.
            QByteArray Value = FValue;
            QByteArray More;
            while (!Value.endsWith('>') && Value.size() <= MaxIconValueSize && NextRawLine(More))
                Value += More;
            TIconInstance Img;
            // A value that does not parse, such as one stopped by the size cap without its ">",
            // adds no icon.
            if (ParseIconValue(Value, Img))
                T.IcoMems.append(Img);
        } else if (Key("IcoShow="))
            D.IsShowIcon = NotZero();
        else if (Key("IcoSmooth="))
            D.IsUseIconSmooth = NotZero();
        else if (Key("CaptionPlace="))
            D.CaptionPlaceAtBottom = !Is("RIGHT");
        else if (Key("ShowFirstItem="))
            D.IsShowFirstItem = NotZero();
        else if (Key("SubRibProps.NotHit="))
            D.SubRibProps_NotHit = AnsiText(FValue);
        else if (Key("SubRibProps="))
            D.SubRibProps = AnsiText(FValue);
        else if (Key("TrianglePlace="))
            ReadTrianglePlace();
        else if (Key("TriangleZoneAutoSize="))
            D.IsTriangleZoneSizeAuto = NotZero();
        else if (Key("TriangleZoneSize="))
            D.TriangleZoneSize = IntDefA(FValue, -1);
        else if (Key("TextInTriangle="))
            D.IsTextInTriangle = FValue == "1";
        else if (Key("ShowTriangle="))
            D.IsShowTriangle = NotZero();
        else if (Key("ToolsPanelAtDrop="))
            D.IsAsToolPanel_OnDrop = NotZero();
        else if (Key("MinGrpHeight="))
            D.MinGrpHeight_AtDropList = IntDefA(FValue, 0);
        else if (Key("MinItemHeight="))
            D.MinItemHeight_AtDropList = IntDefA(FValue, 0);
    }

    void ReadTrianglePlace()
    {
        // Worked cases: "Bottom" gives a drop list with the triangle below; "Right" gives a drop
        // list at the right; "Whole" gives a drop list with both flags set; any other word sets
        // the triangle at the right but makes no drop list.
        const bool Whole = Is("WHOLE");
        const bool Bottom = Is("BOTTOM");
        D.IsWholeTriangle = Whole;
        D.IsTriangleAtRight = Whole || !Bottom;
        if (!Whole && !Bottom && !Is("RIGHT"))
            return;
        D.IsWithDropList = true;
        // The items list is made at the block's level + 1, the level its blocks will carry.
        if (!D.ListItems) // a repeated key keeps the list it made
            D.ListItems = T.Tools()->NewItemsList(D.UniqId, FBlockLevel + 1);
    }

    TTool &T;
    TToolData &D;
    TTools &FOwner;
    Integer FBlockLevel;
    const TTransDynCapsFuncW &FTranslator;
    QString FRibbonName;
    const QByteArray *FLine = nullptr;
    QByteArray FValue;
    Integer FSeenKinds = 0;
};

// Writes the key lines of a tool, each after a line break.
class TKeyWriter {
public:
    // Appends to the caller's text; every line starts with CRLF, so the head line needs no break
    // of its own, and the caller ends the tool with one CRLF.
    explicit TKeyWriter(QByteArray &Text) : FText(Text) {}

    void Line(const char *Key, const QByteArray &Value) { FText += CRLF + Key + Value; }
    // Empty texts are left out, so on reading the field keeps what it had, or what the translator
    // gives.
    void Text(const char *Key, const QString &Value)
    {
        if (!Value.isEmpty())
            Line(Key, EncodeText(Value));
    }
    // Zero and negative values are left out.
    void Above0(const char *Key, Integer Value)
    {
        if (Value > 0)
            Line(Key, QByteArray::number(Value));
    }
    void Flag(const char *Key, bool Write, const char *Value)
    {
        if (Write)
            Line(Key, Value);
    }
    // A negative colour means none and is left out; others are written in uppercase hex, so 255
    // gives "FF", which HexToIntDefA reads back.
    void Colour(const char *Key, Integer Value)
    {
        if (Value >= 0)
            Line(Key, QByteArray::number(Value, 16).toUpper());
    }

    void Captions(const TToolData &D)
    {
        Text("Caption=", D.ToolCaptionW);
        Text("CaptionShort=", D.ToolCaption_Short);
        Above0("CaptionIfLessHide=", D.ToolCaption_Hide_IfSublines_EqualOrLess);
        Above0("CaptionIfLessRibHide=", D.ToolCaption_HideByRib_IfSublines_EqualOrLess);
        // The value 1 is left out for both short-caption thresholds; any other value, 0 among
        // them, is written.
        Flag("CaptionIfLessShort=", D.ToolCaption_Short_IfSublines_EqualOrLess != 1,
             QByteArray::number(D.ToolCaption_Short_IfSublines_EqualOrLess));
        Flag("CaptionIfLessRibShort=", D.ToolCaption_ShortByRib_IfSublines_EqualOrLess != 1,
             QByteArray::number(D.ToolCaption_ShortByRib_IfSublines_EqualOrLess));
        Text("CaptionMenu=", D.ToolCaptionInMenuW);
        Flag("CaptionStyle=", !D.CaptionStyle.Empty(), FontStyleBitsToStrA(D.CaptionStyle));
        Flag("CaptionStyleInMenu=", D.CaptionStyleInMenu != DefaultMenuStyle(D.ToolType),
             FontStyleBitsToStrA(D.CaptionStyleInMenu));
        Text("CaptionFont=", D.CaptionFontName);
        Above0("CaptionFontSize=", D.CaptionFontSize);
        Colour("CaptionColor=", D.CaptionColor);
        Colour("CaptionColorInMenu=", D.CaptionColorInMenu);
        // Only a separator has a text orientation, and only other types write the caption place.
        if (D.ToolType == ttVerSeparator) {
            // voDownToUp is left out; any other value is written as "UpToDown" or "VertLetters".
            Flag("CaptionTxtOrient=", D.CaptionTextOrient != voDownToUp,
                 D.CaptionTextOrient == voUpToDown ? "UpToDown" : "VertLetters");
        } else {
            // "Right" is read back without case by CaptionPlace's "RIGHT" test.
            Flag("CaptionPlace=", !D.CaptionPlaceAtBottom, "Right");
        }
    }

    void Place(const TToolData &D)
    {
        // An auto or non-positive width is left out, which the reader takes as auto width.
        Flag("Width=", !D.IsAutoWidth && D.Width > 0, QByteArray::number(D.Width));
        // The _Start values are written, not the current ones that FitToolToSubLines may have
        // trimmed for display.
        Above0("SubLineTop=", D.SubLineTop_Start);
        Above0("SubLineCount=", D.SubLineCount_Start);
    }

private:
    // The same as the public Flag, but for values computed into a QByteArray.
    void Flag(const char *Key, bool Write, const QByteArray &Value)
    {
        if (Write)
            Line(Key, Value);
    }

    QByteArray &FText;
};

// Writes only the keys whose values differ from the defaults that the reader's NotZero tests give:
// flags that are on by default are written only as "0".
void WriteButtonKeys(const TTool &Tool, TKeyWriter &W)
{
    const TToolData &D = Tool.D;
    W.Flag("ShowFirstItem=", !D.IsShowFirstItem, "0");
    if (D.IsWithDropList)
        W.Line("TrianglePlace=", D.IsWholeTriangle ? "Whole" : D.IsTriangleAtRight ? "Right" : "Bottom");
    // Written only for a drop list with a fixed, non-negative zone size.
    W.Flag("TriangleZoneAutoSize=", D.IsWithDropList && !D.IsTriangleZoneSizeAuto && D.TriangleZoneSize >= 0, "0");
    if (D.IsWithDropList && D.TriangleZoneSize >= 0)
        W.Line("TriangleZoneSize=", QByteArray::number(D.TriangleZoneSize));
    W.Flag("TextInTriangle=", D.IsTextInTriangle, "1");
    W.Flag("ShowTriangle=", !D.IsShowTriangle, "0");
    W.Flag("ToolsPanelAtDrop=", !D.IsAsToolPanel_OnDrop, "0");
    W.Above0("MinGrpHeight=", D.MinGrpHeight_AtDropList);
    W.Above0("MinItemHeight=", D.MinItemHeight_AtDropList);
    W.Text("Command=", D.CmdW);
    W.Text("Params=", D.ParamsW);
    W.Text("WorkPath=", D.WorkPathW);
    // Indexed by RunWinType, so the words follow the enum; index 0, rwtNormal, is never written.
    static const char *const RunWords[] = {"", "Min", "Max", "CMD_NoClose", "CMD_Close", "Hide"};
    if (D.RunWinType != rwtNormal)
        W.Line("RunWinType=", RunWords[D.RunWinType]);
    W.Captions(D);
    W.Flag("CaptionVAlign=", D.CaptionIsVCenter, "Center");
    W.Place(D);
    W.Flag("HintShow=", !D.IsShowToolHint, "0");
    W.Text("Hint=", D.ToolHintW);
    W.Text("CDCmd=", D.CDCmdW);
    // Indexed by GroupBrdType in the same way; gbtNone at index 0 is never written.
    static const char *const BorderWords[] = {"", "Start", "Middle", "End", "Whole"};
    if (D.GroupBrdType != gbtNone)
        W.Line("Border=", BorderWords[D.GroupBrdType]);
    // The index is written only with a file name, and then even when it is 0.
    if (!D.IconFromFileW.isEmpty()) {
        W.Text("IcoFromFile=", D.IconFromFileW);
        W.Line("IcoIndex=", QByteArray::number(D.IconInFileIndex));
    }
    W.Above0("SpecID=", D.SpecID);
    // Written in the system code page without escaping, as AnsiText reads it back.
    if (!D.SubRibProps.isEmpty())
        W.Line("SubRibProps=", AnsiBytes(D.SubRibProps));
    if (!D.SubRibProps_NotHit.isEmpty())
        W.Line("SubRibProps.NotHit=", AnsiBytes(D.SubRibProps_NotHit));
    W.Flag("IcoShow=", !D.IsShowIcon, "0");
    W.Flag("IcoSmooth=", D.IsUseIconSmooth, "1");
    if (D.IsSaveIcon) // also when hidden: the icon is the user's, and shows again with "IcoShow=1"
        for (const TIconInstance &Img : Tool.IcoMems)
            if (!Img.IcoMem.Mem.isEmpty())
                W.Line("", IconLine(Img));
}

} // namespace

// ---- The host's progress display ----

TAddToolsProgress::TAddToolsProgress(TTools &iList)
    : FHost(iList.Host), FHostLife(FHost ? FHost->HostLifeToken() : std::weak_ptr<char>()), FLife(iList.LifeToken())
{
    // The start goes through CallOut bound to the list's life token.
    if (FHost)
        CallOut(FLife, TCallOutStep([this] { FHost->ProgressStart(rpsAddTools); }));
}

// Finishing is bound to the host's own life token, since the list may already be gone when this
// runs.
TAddToolsProgress::~TAddToolsProgress()
{
    if (FHost && !FHostLife.expired())
        CallOut(FHostLife, TCallOutStep([this] { FHost->ProgressFinish(); }));
}

// False when the list no longer lives, when CallOut reports that the step did not finish, or when
// the host asks to stop; IsGoingOn starts true, so with no host only Lives() decides.
bool TAddToolsProgress::Percent(Integer iPercent)
{
    bool IsGoingOn = true;
    return Lives() && (!FHost || CallOut(FLife, TCallOutStep([&] { IsGoingOn = FHost->ProgressPercent(iPercent); }))) &&
           IsGoingOn;
}

// ---- Ribbon properties ----

bool ParseRibPropList(TRibProp &iRP, const QString &iOrderNameW, const QString &iPropsW)
{
    // Looks up one named value in the ";"-separated list; a missing name gives whatever V holds
    // after the lookup.
    const auto Item = [&iPropsW](const char *Name) {
        QString V;
        GetKeyValueFromList(iPropsW, QString::fromLatin1(Name), false, u';', false, nullptr, V);
        return V;
    };
    // "0" and "1" give 0 and 1; any other value, an absent one among them, gives -1.
    const auto Bit = [](const QString &V) { return V == u"0" ? 0 : V == u"1" ? 1 : -1; };
    iRP.OneLine_ShrinkPanel = Bit(Item("Fit"));
    iRP.OneLine_ExpandPanel = Bit(Item("Expand"));
    // Counts are capped at their maxima; unreadable values give 0.
    iRP.SubLine_MinCount = std::min(IntDefW(Item("SubMin"), 0), MaxSubLines);
    iRP.SubLine_MaxCount = std::min(IntDefW(Item("SubMax"), 0), MaxSubLines);
    iRP.Line_MinCount = std::min(IntDefW(Item("LineMin"), 0), MaxRibLines);
    iRP.Line_MaxCount = std::min(IntDefW(Item("LineMax"), 0), MaxRibLines);
    iRP.Max_IconSize = std::min(IntDefW(Item("IcoMax"), 0), MaxRibIconSize);
    iRP.MenuGrpHeight = IntDefW(Item("HGrp"), 0);
    iRP.MenuItemHeight = IntDefW(Item("HItem"), 0);
    // A minimum above the maximum is lowered to it: SubMin=5 and SubMax=3 give a minimum of 3. A
    // value of 0 on either side leaves both as they are.
    if (iRP.SubLine_MinCount > 0 && iRP.SubLine_MaxCount > 0 && iRP.SubLine_MaxCount < iRP.SubLine_MinCount)
        iRP.SubLine_MinCount = iRP.SubLine_MaxCount;
    UnescapeHexCharsW(iOrderNameW, iRP.BarOrderNameW);
    // The properties just read count as unchanged; the list is never refused.
    iRP.IsRibPropChanged = false;
    return true;
}

// ---- Head lines ----

bool ParseToolHead(const QByteArray &iLine, Integer &iLevel, TToolType &iType, QByteArray &iId)
{
    // Worked case: "Tool=2,Button,abc" gives level 2, type ttButton (index 0 of TypeWords) and id
    // "abc".
    if (!IsHeadLine(iLine))
        return false;
    const qsizetype Comma1 = iLine.indexOf(',', HeadKey.size());
    if (Comma1 < 0)
        return false;
    // An unreadable level reads as 0; a negative one refuses the line, and one above MaxToolLevel
    // is lowered to it.
    iLevel = IntDefA(iLine.mid(HeadKey.size(), Comma1 - HeadKey.size()), 0);
    if (iLevel < 0)
        return false;
    iLevel = std::min(iLevel, MaxToolLevel);
    const qsizetype Comma2 = iLine.indexOf(',', Comma1 + 1);
    // Without a second comma the word runs to the end of the line and the id stays empty, yet the
    // head still parses.
    QByteArray Word = iLine.mid(Comma1 + 1, Comma2 < 0 ? -1 : Comma2 - Comma1 - 1);
    TrimA(Word);
    // The type word is matched without case; a word outside TypeWords refuses the line.
    for (Integer I = 0; I < 4; ++I) {
        if (EqualNoCaseA(Word, QByteArray(TypeWords[I]))) {
            iType = TToolType(I);
            iId = Comma2 < 0 ? QByteArray() : iLine.mid(Comma2 + 1);
            return true;
        }
    }
    return false;
}

namespace {
// Each line of a text, trimmed, in order.
template <typename F>
void ForEachTrimmedLine(const QByteArray &iText, const F &Each)
{
    // Pos is 1-based, and ReadLineA moves it past each line it reads.
    Integer Pos = 1;
    QByteArray Line;
    while (Pos <= iText.size()) {
        ReadLineA(Line, iText, Pos);
        TrimA(Line);
        Each(Line);
    }
}
} // namespace

// Gives the smallest SubLineTop among the blocks at the level of the first head, or 0 when there
// is none; InsertToolsFromText uses it to shift pasted blocks so that their top row lands on the
// target row.
Integer GetMinOuterSubLineTop(const QByteArray &iText)
{
    Integer OuterLevel = -1;
    bool Counting = false;
    bool LastOuterCounted = false; // the latest outer block was counted
    bool Any = false;
    Integer Cur = 0;
    Integer Min = 0;
    // Closes the block being counted; the first counted block sets Min, each later one can only
    // lower it.
    const auto Finish = [&] {
        if (Counting)
            Min = Any ? std::min(Min, Cur) : Cur;
        Any = Any || Counting;
        Counting = false;
    };
    ForEachTrimmedLine(iText, [&](const QByteArray &Line) {
        Integer Level = 0;
        TToolType Type = ttButton;
        QByteArray Id;
        if (ParseToolHead(Line, Level, Type, Id)) {
            Finish();
            if (OuterLevel < 0)
                OuterLevel = Level;
            // Blocks deeper than the outer level are not counted: Finish has already set Counting
            // to false.
            if (Level != OuterLevel)
                return;
            // A group end that directly follows a counted outer block is not counted.
            Counting = !(Type == ttGroupEnd && LastOuterCounted);
            LastOuterCounted = Counting;
            // A counted block without a "SubLineTop=" key counts as row 0.
            Cur = 0;
        } else if (Counting && StartsNoCaseA("SubLineTop=", Line)) {
            // Eleven is the size of "SubLineTop=".
            Cur = SubLineValue(Line.mid(11)); // as the block reads it
        }
    });
    Finish();
    return Min;
}

// ---- The list's own text as a line source ----

bool TTools::IsScanTextEnd() const { return FData.FScanPos > FData.FScanText.size() + 1; }

// At the end of the text, a read that gives nothing moves the position past size + 1, so that
// IsScanTextEnd turns true and the reading loops end.
void TTools::ReadScanTextLine(QByteArray &S)
{
    const Integer Old = FData.FScanPos;
    if (!ReadLineA(S, FData.FScanText, FData.FScanPos) && Old >= FData.FScanText.size() + 1)
        FData.FScanPos = Integer(FData.FScanText.size()) + 2;
}

// ---- Reading ----

void TTools::FitToolToSubLines(TTool *iTool, Integer iTop, Integer iHeight) const
{
    // Groups keep their sub-lines.
    TToolData &D = iTool->D;
    if (D.ToolType == ttGroup)
        return;
    // In 64 bits: the range is the caller's and may lie anywhere.
    Int64 Top = D.SubLineTop;
    Int64 Count = D.SubLineCount;
    // A tool that starts above the range is moved down to its top and loses the rows above it: Top
    // = 1 and Count = 3 with iTop = 2 give Top = 2 and Count = 2.
    if (Top < iTop) {
        if (Count > 0)
            Count = std::max<Int64>(Top - iTop + Count, 1);
        Top = iTop;
    }
    // With a height, a tool of no count or one running past the range is cut to it, but keeps at
    // least one row: Top = 3, Count = 0, iTop = 0, iHeight = 4 give Count = 1.
    if (iHeight > 0 && (Count <= 0 || Top + Count > Int64(iTop) + iHeight))
        Count = std::max<Int64>(Int64(iTop) + iHeight - Top, 1);
    // A multi-row tool that would pass the ribbon's row count gets a count of 0.
    if (iHeight > 0 && Count > 1 && FRibBack && Host && Top + Count > Host->RibSubLineMaxCount(FRibBack))
        Count = 0;
    // The 64-bit values are brought back to the int8_t range of the fields.
    D.SubLineTop = int8_t(std::clamp<Int64>(Top, -128, 127));
    D.SubLineCount = int8_t(std::clamp<Int64>(Count, -128, 127));
}

bool TTools::DoLoadTool(QByteArray &iFirstLine, Integer iInsInd, Integer iTrimSubLineTop, Integer iTrimSubLineHeight,
                        Integer dySubTop, bool iIsCalcUniqId, const TCheckFileEOFFunc &iCheckEOFFunc,
                        const TReadNextLineFromFileProc &iReadLineProc, Integer iToLevel, Integer iLevelDelta,
                        bool &iIsEnded)
{
    iIsEnded = false;
    Integer HeadLevel = 0;
    TToolType Type = ttButton;
    QByteArray Id;
    // A bad head is consumed as well, so the caller has no pending line to read again.
    if (!ParseToolHead(iFirstLine, HeadLevel, Type, Id)) {
        iFirstLine.clear();
        return false;
    }
    iFirstLine.clear();
    // The text's level is shifted by iLevelDelta and kept within 0 .. MaxToolLevel.
    Integer BlockLevel = Integer(std::clamp<Int64>(Int64(HeadLevel) + iLevelDelta, 0, MaxToolLevel));
    // With no tool read yet, a block goes at most at the list's own level.
    if (!FState.LastAddTool) {
        BlockLevel = std::min(BlockLevel, Level);
    } else {
        const Integer LastLevel = FState.LastAddTool->Tools()->Level;
        // A block may go one level below the last tool only when that tool is a button; any deeper
        // or other nesting makes it a sibling of the last tool. For a level 1 button, a level 3
        // block goes to level 1.
        if (BlockLevel > LastLevel + 1 || (BlockLevel == LastLevel + 1 && FState.LastAddTool->D.ToolType != ttButton))
            BlockLevel = LastLevel;
    }
    // A fresh id replaces the one in the text.
    if (iIsCalcUniqId)
        NewGuidStrA(Id);
    // A block without an id adds nothing; its key lines then reach the caller, which skips them as
    // lines that are no head.
    if (Id.isEmpty())
        return false;
    // A block shallower than iToLevel ends the reading: it lies outside the list being filled.
    if (BlockLevel < iToLevel) {
        iIsEnded = true;
        return false;
    }

    TTool *T = nullptr;
    if (BlockLevel == Level) {
        // A tool at the list's own level closes every open items list.
        FState.ToolsForItems.clear();
        const Integer Index = iInsInd >= 0 && iInsInd < Count() ? iInsInd : Count();
        T = AddTool(Type, Id, iInsInd, 0, 0);
        // Only when inserting at an index above 0 does a tool join the group of the one before it:
        // after a group head, or after a member that is no group end.
        if (iInsInd > 0 && Index > 0) {
            TTool *Prev = GetItem(Index - 1);
            if (Prev->D.ToolType == ttGroup)
                T->D.GrpTool = Prev;
            else if (Prev->D.GrpTool && Prev->D.ToolType != ttGroupEnd)
                T->D.GrpTool = Prev->D.GrpTool;
        }
    } else {
        // ToolsForItems[k] is the open list of level Level + 1 + k.
        const qsizetype K = BlockLevel - Level - 1;
        TTools *Dest = nullptr;
        // Going back to an open list closes the lists below it.
        if (K < FState.ToolsForItems.size()) {
            Dest = FState.ToolsForItems[K];
            FState.ToolsForItems.resize(K + 1);
        } else if (K == FState.ToolsForItems.size() && FState.LastAddTool) {
            TTool *Owner = FState.LastAddTool;
            if (!Owner->D.ListItems)
                Owner->D.ListItems = NewItemsList(Owner->D.UniqId, BlockLevel);
            Owner->D.IsWithDropList = true;
            Dest = Owner->D.ListItems;
            FState.ToolsForItems.append(Dest);
        } else {
            // A block that skips a level adds no tool.
            return false;
        }
        // Items are always appended to the end of their list.
        T = Dest->AddTool(Type, Id, -1, 0, 0);
    }
    FState.LastAddTool = T;

    const TTransDynCapsFuncW Translator = Host ? Host->TransCapsFunc(Bar) : TTransDynCapsFuncW();
    // The ribbon name is asked for only when there is a translator to use it.
    TKeyReader Keys(*T, *this, BlockLevel, Translator, Translator ? Host->RealNameW(Bar) : QString());
    QByteArray Line;
    bool HasLine = false;
    // A raw line for an icon's continuation. Any other line (a key, a head) is no part of a cut-off icon:
    // it is handed back to be read in its own right.
    const auto NextRawLine = [&](QByteArray &Raw) {
        if (iCheckEOFFunc())
            return false;
        iReadLineProc(Raw);
        if (IsIconContinuation(Raw))
            return true;
        // The line goes back through HasLine, so the loop reads it next instead of asking the
        // source again.
        Line = Raw;
        HasLine = true;
        return false;
    };
    for (;;) {
        if (!HasLine) {
            if (iCheckEOFFunc())
                break;
            iReadLineProc(Line);
        }
        HasLine = false;
        // Lines are trimmed, and empty ones are skipped.
        TrimA(Line);
        if (Line.isEmpty())
            continue;
        // The next head ends this block and is left in iFirstLine for the caller.
        if (IsHeadLine(Line)) {
            iFirstLine = Line;
            break;
        }
        // A copy, since NextRawLine may overwrite Line while Read still works on the line.
        const QByteArray KeyLine = Line;
        Keys.Read(KeyLine, NextRawLine);
    }

    // Fills caption kinds that no key gave, before any fitting.
    Keys.Finish();
    // Only tools of this list are shifted and fitted; items keep the sub-lines they read.
    if (T->Tools() == this) {
        // The shift is kept within 0 .. MaxSubLines: SubLineTop 2 with dySubTop -1 gives 1.
        T->D.SubLineTop = int8_t(std::clamp<Int64>(Int64(T->D.SubLineTop) + dySubTop, 0, MaxSubLines));
        FitToolToSubLines(T, iTrimSubLineTop, iTrimSubLineHeight);
    }
    T->D.Width = std::max(T->D.Width, MinToolWidth(Type));
    return true;
}

bool TTools::ReadRibPropLine(const QByteArray &Line)
{
    // The key depends on whether the host treats this bar as a not-hit dropped one; without a host
    // no line is a property line.
    const bool NotHitHost = Host && Host->IsNotHitDroppedHost(Bar);
    const QByteArray Key = NotHitHost ? QByteArrayLiteral("RibProps.NotHit=") : QByteArrayLiteral("RibProps=");
    if (!Host || !StartsNoCaseA(Key, Line))
        return false;
    const QString List = AnsiText(Line.mid(Key.size()));
    // With a reset target the list is read into it, and nothing goes to the host's property store.
    if (TRibProp *Target = FRibBack ? Host->RibPropResetTarget(FRibBack) : nullptr) {
        ParseRibPropList(*Target, Host->BarOrderNameW(Bar), List);
        return true;
    }
    if (!Host->IsCanReadPropsFromThisRibFile(Bar))
        return false;
    Host->InsertStringToRibProps(Bar, List);
    // The ribbon takes them: the host may free this list there, which ends the reading.
    CallOut(LifeToken(), TCallOutStep([H = Host, OwnBar = Bar] { H->ApplyProp_To_RibBack(OwnBar); }));
    return true;
}

bool TTools::DoLoadTools(TToolTextFormat iFormat, bool iIsSkipGroups, Integer iStartInd, Integer iSubLineTop,
                         Integer iSubLineHeight, Integer dySubTop, bool iIsSaveToFile, bool iIsCalcUniqId,
                         const TCheckFileEOFFunc &iCheckEOFFunc, const TReadNextLineFromFileProc &iReadLineProc,
                         const QString &iDirectlyFileName, TStringArray *pSaveAddedTools, TTool *iToTool,
                         bool iIsDirectlySimpleFind, bool iIsLoadOnlyRibProps)
{
    const bool IsOwnFormat = iFormat == ttfRyn;
    // In the own format, blocks are skipped up to the head whose id is AfterTool_UniqId; that
    // block is skipped too and reading starts after it. Saving, a direct find or a not-hit dropped
    // host reads from the start.
    bool Skipping = IsOwnFormat && !AfterTool_UniqId.isEmpty() && !iIsSaveToFile && !iIsDirectlySimpleFind &&
                    !(Host && Host->IsNotHitDroppedHost(Bar));
    if (!iIsLoadOnlyRibProps)
        FState.ToolsForItems.clear();
    // With iToTool the reading fills that tool's items and ends at the first block shallower than
    // them.
    const Integer ToLevel = iToTool ? Level + 1 : Level;
    // Starting from iToTool makes the first block one level deeper than the list go into its
    // items.
    FState.LastAddTool = iToTool;
    // When saving, the shift is fixed from the first accepted head so that it lands at the list's
    // level: a list at level 0 and a first head at level 2 give LevelDelta = -2.
    bool ShiftFixed = !iIsSaveToFile;
    Integer LevelDelta = 0;
    // Ribbon property lines are looked for only before the first block and until one is found.
    bool PropsOrBlocksCame = false;
    bool LastFailed = false;
    Integer Added = 0;
    TTool *FirstKept = nullptr;
    TTool *LastKept = nullptr;

    // The host may free this list, or the tool just read, from a step of the reading: that ends it, and nothing of
    // the list is touched after.
    const std::weak_ptr<char> Life = FLifeToken;
    // A tool that a line added: its icons decide whether they are saved; it goes into the parent bar
    // (an outside entry always, an own block when saving); the list's own tools are reported and kept
    // for writing. False when the host freed it.
    const auto KeepAdded = [&](TTool *T) {
        ++Added;
        // A button saves its icons only when it read at least one.
        if (T->D.ToolType == ttButton)
            T->D.IsSaveIcon = !T->IcoMems.isEmpty();
        // When saving, the fitted sub-lines become the _Start values that the writer writes.
        if (iIsSaveToFile) {
            T->D.SubLineTop_Start = T->D.SubLineTop;
            T->D.SubLineCount_Start = T->D.SubLineCount;
        }
        if ((iIsSaveToFile || !IsOwnFormat) && !T->CheckDuplicate_InsertTool_ToParent_ForDesigner(0))
            return false;
        // Only tools of this list are reported and counted, and each moves the insert index on, so
        // the next tool goes after it.
        if (T->Tools() == this) {
            if (pSaveAddedTools)
                pSaveAddedTools->append(T->D.UniqId);
            if (!FirstKept)
                FirstKept = T;
            LastKept = T;
            if (iStartInd >= 0)
                ++iStartInd;
        }
        return true;
    };

    QByteArray Line;
    bool HasPending = false;
    while (HasPending || !iCheckEOFFunc()) {
        if (!HasPending)
            iReadLineProc(Line);
        HasPending = false;
        TrimA(Line);
        if (Line.isEmpty())
            continue;
        // Reached only for a non-empty line, so text after the last of MaxToolsInText tools that
        // has no content leaves LastFailed unset.
        if (Added >= MaxToolsInText) {
            LastFailed = true; // no bar holds more: the rest of the text is refused
            break;
        }
        if (!IsOwnFormat) {
            // Lines outside the entries are the outside product's business.
            if (!IsOutsideEntryHead(iFormat, Line))
                continue;
            if (iIsLoadOnlyRibProps)
                break;
            TTool *Before = FState.LastAddTool;
            const bool Read = iFormat == ttfTotalClipboard
                                  ? DoLoadTool_OfTotalClipboard(Line, iStartInd, iSubLineTop, iSubLineHeight,
                                                                iCheckEOFFunc, iReadLineProc)
                                  : DoLoadTool_OfTotalBarFile(Line, iStartInd, iSubLineTop, iSubLineHeight,
                                                              iCheckEOFFunc, iReadLineProc);
            LastFailed = !Read;
            if (Read && !KeepAdded(FState.LastAddTool))
                return false;
            // A failed entry is not taken as the last tool, so the next block cannot nest below
            // it.
            if (!Read)
                FState.LastAddTool = Before;
            // The outside reader may leave the next entry's head in Line; it is read next without
            // a new line.
            HasPending = !Line.isEmpty();
            // A check for one tool stops after the first entry or block.
            if (IsOnlyCheckToolExists)
                break;
            continue;
        }
        Integer HeadLevel = 0;
        TToolType Type = ttButton;
        QByteArray Id;
        const bool ValidHead = ParseToolHead(Line, HeadLevel, Type, Id);
        if (ValidHead && Skipping) {
            if (Id == AfterTool_UniqId)
                Skipping = false;
            continue;
        }
        // With iIsSkipGroups, group heads and group ends are refused as a bad head is.
        const bool Accepted = ValidHead && !(iIsSkipGroups && (Type == ttGroup || Type == ttGroupEnd));
        if (!Accepted) {
            // Only a line that is no head can be a property line.
            if (!Skipping && !PropsOrBlocksCame && !ValidHead) {
                PropsOrBlocksCame = ReadRibPropLine(Line);
                // A property line hands control to the host, which may have freed this list.
                if (Life.expired())
                    return false;
            }
            continue;
        }
        // A property-only load stops at the first accepted block.
        if (iIsLoadOnlyRibProps)
            break;
        PropsOrBlocksCame = true;
        if (!ShiftFixed) {
            LevelDelta = Integer(std::clamp<Int64>(Int64(Level) - HeadLevel, -MaxToolLevel, MaxToolLevel));
            ShiftFixed = true;
        }
        bool Ended = false;
        TTool *Before = FState.LastAddTool;
        // The block's next head comes back in Line and becomes the pending line.
        if (DoLoadTool(Line, iStartInd, iSubLineTop, iSubLineHeight, dySubTop, iIsCalcUniqId, iCheckEOFFunc,
                       iReadLineProc, ToLevel, LevelDelta, Ended)) {
            LastFailed = false;
            HasPending = !Line.isEmpty();
            if (!KeepAdded(FState.LastAddTool))
                return false;
        } else {
            LastFailed = true;
            // The tool before is restored, so later blocks do not nest below a block that failed.
            FState.LastAddTool = Before;
            // A block shallower than the target ends the reading.
            if (Ended)
                break;
            HasPending = !Line.isEmpty();
        }
        if (IsOnlyCheckToolExists)
            break;
    }

    if (Host)
        Host->SetRibPropReaded(Bar);
    if (iIsLoadOnlyRibProps)
        return !LastFailed;
    FState.ToolsForItems.clear();
    bool Saved = true;
    // Writing happens only outside designer mode and only when at least one tool of this list was
    // kept.
    if (iIsSaveToFile && !RibbonOptions().RibbonDesignerMode && FirstKept) {
        const Integer First = FirstKept->Index();
        const Integer Last = LastKept->Index();
        const Integer Total = Last - First + 1;
        TAddToolsProgress Progress(*this);
        // The host may free tools of the list as it writes them, or the list: the rest is not written then.
        for (Integer I = First, Done = 0; I <= Last && Progress.Lives() && I < Count(); ++I) {
            // A change in the count of freed tools means the host freed some while writing: the
            // writing stops and counts as failed.
            const quint64 Freed = FreedToolCount();
            if (!DoSaveToolToFile(GetItem(I), Last - I + 1, iDirectlyFileName) || Life.expired() ||
                FreedToolCount() != Freed) {
                Saved = false;
                break;
            }
            ++Done;
            // The share done in millionths: Done = 1 of Total = 4 gives 250000.
            if (!Progress.Percent(Total < 1 ? 1000000 : Integer(Int64(Done) * 1000000 / Total)))
                break;
        }
        if (Life.expired())
            return false;
    }
    // Succeeds only when every tool was written and the last entry or block read.
    return !LastFailed && Saved;
}

namespace {
// The head lines of a text: each adds one tool at most. Ids, when given, gets the ids that they name.
Int64 ToolHeadLines(const QByteArray &iText, TToolTextFormat iFormat, QSet<QByteArray> *Ids)
{
    Int64 Heads = 0;
    ForEachTrimmedLine(iText, [&](const QByteArray &Line) {
        Integer Level = 0;
        TToolType Type = ttButton;
        QByteArray Id;
        // For outside formats the id stays empty, so only own-format heads give ids.
        if (iFormat == ttfRyn ? ParseToolHead(Line, Level, Type, Id) : IsOutsideEntryHead(iFormat, Line)) {
            ++Heads;
            if (Ids && !Id.isEmpty())
                Ids->insert(Id);
        }
    });
    return Heads;
}
} // namespace

bool TTools::InsertToolsFromText(const QByteArray &iText, TToolTextFormat iFormat, bool iIsSkipGroups,
                                 Integer iStartInd, Integer iSubLineTop, Integer iSubLineHeight, bool iIsReshowTools,
                                 TTools *&iTools, TStringArray *pSaveAddedTools, bool iIsMoveWithinBar)
{
    // iTools is this list unless reshowing gives another, or the list was freed.
    iTools = this;
    // The reader would stop where the bar is full, and the tools past that would be lost at its next read. The
    // tools that a move within the bar carries are in it already, and leave it once their copies are in.
    QSet<QByteArray> Moved;
    // The moved ids are collected only for a move within the bar.
    const Int64 Heads = ToolHeadLines(iText, iFormat, iIsMoveWithinBar ? &Moved : nullptr);
    if (!BarHasRoomFor(Heads, std::move(Moved)))
        return false;
    bool Res = false;
    // Each of the host's steps may free this list: nothing of it is touched after one that did.
    const std::weak_ptr<char> Life = FLifeToken;
    try {
        // In the own format the blocks are shifted so their top outer row lands on iSubLineTop: a
        // target of 3 and a smallest top of 1 give a shift of 2, kept within ±MaxSubLines.
        const Integer Shift = iFormat == ttfRyn
                                  ? Integer(std::clamp<Int64>(Int64(iSubLineTop) - GetMinOuterSubLineTop(iText),
                                                              -MaxSubLines, MaxSubLines))
                                  : 0;
        // The text becomes the line source that IsScanTextEnd and ReadScanTextLine read, from
        // position 1.
        FData.FScanText = iText;
        FData.FScanPos = 1;
        // Copies, so that the host steps use no member of this list.
        TToolsHost *const H = Host;
        TBar *const OwnBar = Bar;
        const auto Call = [&](const TCallOutStep &Step) { return CallOut(Life, Step); };
        QString FileName;
        bool IsNamed = false;
        // Each host step goes through CallOut, and the chain stops at the first one that does not
        // finish, and also when the host gives no name for the bar.
        if (H &&
            (!RibbonOptions().RibbonDesignerMode || Call([&] { H->CheckAddBar_ToSave_UnderConstructor(OwnBar); })) &&
            Call([&] { IsNamed = H->CheckForDuplicateBarAndSave(OwnBar, FileName); }) && IsNamed &&
            Call([&] { H->RememberDirectlyFileName(OwnBar, FileName); }))
            Res = DoLoadTools(
                iFormat, iIsSkipGroups, iStartInd, iSubLineTop, iSubLineHeight, Shift, true, true,
                [this] { return IsScanTextEnd(); }, [this](QByteArray &S) { ReadScanTextLine(S); }, FileName,
                pSaveAddedTools, nullptr, true, false);
    } catch (...) {
        Res = false;
    }
    // Once the list is freed, nothing of it is touched, not even its scan text.
    if (Life.expired()) {
        iTools = nullptr;
        return false;
    }
    // The copy of the text is dropped once reading is over.
    FData.FScanText.clear();
    if (iIsReshowTools && Host) {
        try {
            // A failing reshow turns the result to false, and iTools keeps this list.
            iTools = ReshowTools_AndMarkChanges(false, !RibbonOptions().RibbonDesignerMode, IsNotHitTools(), false);
        } catch (...) {
            Res = false;
        }
    }
    return Res;
}

bool TTools::CheckCanInsertDroppedW(const QByteArray &sA, const QString &iFileNameW, Integer) const
{
    // Without a host or a parent tool id, every drop may be inserted.
    if (!Host || ParentToolUniqId.isEmpty())
        return true;
    QList<QByteArray> Ids;
    Integer Pos = 1;
    QByteArray Line;
    while (Pos <= sA.size()) {
        // Lines are not trimmed here, so a head with leading blanks is not counted.
        ReadLineA(Line, sA, Pos);
        Integer Level = 0;
        TToolType Type = ttButton;
        QByteArray Id;
        if (ParseToolHead(Line, Level, Type, Id) && !Id.isEmpty())
            Ids.append(Id);
    }
    // Trailing separators are cut before comparing, so "C:\a\" and "C:\a" match.
    const auto NoTrailingSlash = [](QString S) {
        while (S.endsWith(u'/') || S.endsWith(u'\\'))
            S.chop(1);
        return S;
    };
    // A drop is refused when the text comes from this bar's own file, compared without case, and
    // holds a head with the parent tool's id.
    if (EqualNoCaseW(NoTrailingSlash(Host->GetBarFileNameW()), NoTrailingSlash(iFileNameW)) &&
        Ids.contains(ParentToolUniqId))
        return false;
    return true;
}

// ---- Writing ----

namespace {

// One list being written: its tools First .. Last, Next the one to come, at Level.
struct TWriteFrame {
    TTools *List;
    Integer First, Last, Next, Level;
};

// The head and keys of one tool at level iLevel (negative: its list's), ending with a line break; its drop-down
// list, to be written next at the tool's level + 1, goes onto Frames. False when the host, reading that list
// again, freed the tool: the writing ends there.
bool WriteOneTool(TTool *iTool, Integer iLevel, QByteArray &iText, std::vector<TWriteFrame> &Frames)
{
    const TToolData &D = iTool->D;
    // A negative level means the level of the tool's own list, or 0 when it has none.
    const Integer L = iLevel < 0 ? (iTool->Tools() ? iTool->Tools()->Level : 0) : iLevel;
    // Worked case: a level 1 button with id "abc" gives "Tool=1,Button,abc"; level 0 and below
    // write "TOOL=".
    iText += (L <= 0 ? QByteArrayLiteral("TOOL=") : HeadKey) + QByteArray::number(L) + ',' + TypeWords[D.ToolType] +
             ',' + D.UniqId;
    TKeyWriter W(iText);
    W.Flag("Visible=", D.VisibleType == tvtHide, "0");
    switch (D.ToolType) {
    case ttButton:
        WriteButtonKeys(*iTool, W);
        break;
    case ttVerSeparator:
        W.Captions(D);
        W.Above0("SpecID=", D.SpecID);
        if (D.SepOrient != soNone)
            W.Line("SepOrient=", D.SepOrient == soToLeft ? "ToLeft" : "ToRight");
        W.Flag("SepShow=", !D.SepShow, "0");
        W.Place(D);
        break;
    case ttGroup:
        W.Captions(D);
        W.Above0("SpecID=", D.SpecID);
        break;
    case ttGroupEnd:
        W.Place(D);
        break;
    }
    // Ends the tool's last key line.
    iText += CRLF;
    if (D.ListItems && D.ListItems->Count() > 0) {
        // Reading the list again may free the tool; the writing ends then.
        if (!iTool->CheckRereadItems())
            return false;
        // The list is looked up again after reading it again, and written only when it still holds
        // tools.
        if (TTools *Items = iTool->D.ListItems; Items && Items->Count() > 0) {
            // A blank line before the items, which the reader skips.
            iText += CRLF;
            Frames.push_back({Items, 0, Items->Count() - 1, 0, L + 1});
        }
    }
    return true;
}

// Writes the frames' tools depth first, each list right behind its owner. No recursion: lists made in code
// may nest deeper than a stack holds. The frames are the lists of the tool being written and of its owners,
// which live as long as it does; a host that read a list again may have changed how many tools the lists hold.
void WriteFrames(std::vector<TWriteFrame> &Frames, QByteArray &iText)
{
    while (!Frames.empty()) {
        TWriteFrame &F = Frames.back();
        // The end is the smaller of the frame's last index and the list's current last, since the
        // list may have shrunk.
        if (F.Next > std::min(F.Last, F.List->Count() - 1)) {
            Frames.pop_back();
            continue;
        }
        // A blank line between two tools of one list, but not before the first.
        if (F.Next > F.First)
            iText += CRLF;
        TTool *Tool = F.List->GetItem(F.Next++);
        if (!WriteOneTool(Tool, F.Level, iText, Frames)) // may add a frame: F is not used after it
            return;
    }
}

} // namespace

// Writes one tool and then every items list below it.
void GetToolString_ForSave(TTool *iTool, Integer iLevel, QByteArray &iText)
{
    std::vector<TWriteFrame> Frames;
    if (WriteOneTool(iTool, iLevel, iText, Frames))
        WriteFrames(Frames, iText);
}

QByteArray TTools::GetToolsString_ForSave(Integer iInd1, Integer iInd2, Integer iItemLevel)
{
    QByteArray Text;
    iInd1 = std::max(iInd1, 0);
    // The range is clamped to the list; with iInd1 above iInd2 the text stays empty.
    iInd2 = std::min(iInd2, Count() - 1);
    std::vector<TWriteFrame> Frames{{this, iInd1, iInd2, iInd1, iItemLevel}};
    WriteFrames(Frames, Text);
    return Text;
}
