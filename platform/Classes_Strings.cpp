/*
 * Implements the string lists on top of a few virtual slots. TStrings builds text conversion,
 * adding, assigning, exchanging, moving and searching from Get, GetCount, Insert, Delete and the
 * object slots. TStringList fills those slots with a vector of text and object pairs, and every
 * index its slots take passes CheckIndex, which raises EListError. Bulk changes run inside
 * Updating, so nested BeginUpdate and EndUpdate calls reach SetUpdateState once.
 */
#include "Classes_Strings.h"

#include "SysUtils.h"
#include "SysUtils_Format.h"

const QString SListIndexError = QStringLiteral("List index out of bounds (%d)");

// ---- TStrings ----

void TStrings::Error(const QString &Msg, Integer Data) { throw EListError(Format(Msg, Data)); }

void TStrings::CheckIndex(Integer Index, Integer Limit) const
{
    // Readers and writers pass Count - 1 as Limit and inserters pass Count, so with three items
    // Get accepts 0 to 2 and InsertObject accepts 0 to 3.
    if (Index < 0 || Index > Limit)
        Error(SListIndexError, Index);
}

QString TStrings::GetTextStr() const
{
    QString Result;
    const Integer N = GetCount();
    for (Integer I = 0; I < N; ++I) {
        Result += Get(I);
        // Each line, the last included, gets a break: lines a and b give "a\nb\n".
        Result += sLineBreak;
    }
    return Result;
}

void TStrings::SetTextStr(const QString &Value)
{
    Updating([&] {
        Clear();
        const qsizetype Len = Value.size();
        qsizetype Start = 0;
        // Start stops at Len, so a final break adds no empty line: "a\r\nb\n" gives a and b,
        // "a\n\nb" gives a, an empty line and b, and an empty Value gives no lines.
        while (Start < Len) {
            qsizetype End = Start;
            while (End < Len && Value[End] != u'\n' && Value[End] != u'\r')
                ++End;
            Add(Value.mid(Start, End - Start));
            // CR LF counts as one break, and a lone CR or LF counts as one too.
            if (End + 1 < Len && Value[End] == u'\r' && Value[End + 1] == u'\n')
                ++End;
            Start = End + 1;
        }
    });
}

Integer TStrings::Add(const QString &S)
{
    const Integer Result = GetCount();
    Insert(Result, S);
    return Result;
}

Integer TStrings::AddObject(const QString &S, TObject *AObject)
{
    const Integer Result = Add(S);
    PutObject(Result, AObject);
    return Result;
}

void TStrings::AddStrings(const TStrings *Strings)
{
    Updating([&] {
        const Integer N = Strings->Count();
        for (Integer I = 0; I < N; ++I)
            AddObject(Strings->Get(I), Strings->GetObject(I));
    });
}

void TStrings::Assign(const TPersistent *Source)
{
    const auto *Strings = dynamic_cast<const TStrings *>(Source);
    if (!Strings) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this, Clear would empty the source before AddStrings copies it.
    if (Strings == this)
        return;
    Updating([&] {
        Clear();
        AddStrings(Strings);
    });
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::Exchange(Integer Index1, Integer Index2)
{
    Updating([&] {
        // Both items are read before either is written; on the base class each Put deletes the
        // line and reinserts it with its object.
        TObject *TempObject = GetObject(Index1);
        const QString TempString = Get(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, TempString);
        PutObject(Index2, TempObject);
    });
}

Integer TStrings::IndexOf(const QString &S) const
{
    const Integer N = GetCount();
    for (Integer I = 0; I < N; ++I)
        if (Get(I).compare(S, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

Integer TStrings::IndexOfObject(const TObject *AObject) const
{
    const Integer N = GetCount();
    for (Integer I = 0; I < N; ++I)
        if (GetObject(I) == AObject)
            return I;
    return -1;
}

void TStrings::InsertObject(Integer Index, const QString &S, TObject *AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Move(Integer CurIndex, Integer NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    Updating([&] {
        TObject *TempObject = GetObject(CurIndex);
        const QString TempString = Get(CurIndex);
        // Checked before the item leaves its place, so a bad target loses nothing.
        CheckIndex(NewIndex, GetCount() - 1);
        Delete(CurIndex);
        InsertObject(NewIndex, TempString, TempObject);
    });
}

// The base keeps no objects: this answers null, and PutObject drops its argument.
TObject *TStrings::GetObject(Integer) const { return nullptr; }

void TStrings::Put(Integer Index, const QString &S)
{
    // Replaces the text by deleting the line and inserting it back with its old object.
    TObject *TempObject = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, TempObject);
}

void TStrings::PutObject(Integer, TObject *) {}

void TStrings::SetUpdateState(bool) {}

// ---- TStringList ----

void TStringList::Clear() { FList.clear(); }

void TStringList::Delete(Integer Index)
{
    CheckIndex(Index, GetCount() - 1);
    FList.erase(FList.begin() + Index);
}

void TStringList::Insert(Integer Index, const QString &S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const QString &S, TObject *AObject)
{
    CheckIndex(Index, GetCount());
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
}

QString TStringList::Get(Integer Index) const
{
    CheckIndex(Index, GetCount() - 1);
    return FList[Index].FString;
}

Integer TStringList::GetCount() const { return Integer(FList.size()); }

TObject *TStringList::GetObject(Integer Index) const
{
    CheckIndex(Index, GetCount() - 1);
    return FList[Index].FObject;
}

void TStringList::Put(Integer Index, const QString &S)
{
    CheckIndex(Index, GetCount() - 1);
    // Replaces the text in place, leaving the object and the other lines untouched, unlike the
    // base Put.
    FList[Index].FString = S;
}

void TStringList::PutObject(Integer Index, TObject *AObject)
{
    CheckIndex(Index, GetCount() - 1);
    FList[Index].FObject = AObject;
}
