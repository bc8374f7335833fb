#pragma once
// The class library's string lists. TStrings is the abstract list of texts with an object each:
// a descendant supplies the storage slots (Get, GetCount, Insert, Delete, Clear and what it wants
// to do faster), and everything else (Text, Assign, update counting, searching) reaches the
// storage through them. TStringList keeps its texts in memory.
#include "Classes.h"
#include "WinTypes.h"

#include <QObject>
#include <QString>

#include <vector>

// The object that a list keeps beside each text; the list does not own it.
using TObject = QObject;

// Text joins lines with it; SetText also splits at CR and CR LF.
inline constexpr char16_t sLineBreak[] = u"\n";

extern const QString SListIndexError; // "List index out of bounds (%d)"

class TStrings : public TPersistent {
public:
    TStrings(const TStrings &) = delete;
    TStrings &operator=(const TStrings &) = delete;

    Integer Count() const { return GetCount(); }
    QString Strings(Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const QString &S) { Put(Index, S); }
    TObject *Objects(Integer Index) const { return GetObject(Index); }
    void SetObjects(Integer Index, TObject *AObject) { PutObject(Index, AObject); }

    // Every line followed by sLineBreak.
    QString Text() const { return GetTextStr(); }
    // Replaces the lines: split at LF, CR LF and CR; a final line break ends the last line.
    void SetText(const QString &Value) { SetTextStr(Value); }

    virtual Integer Add(const QString &S);
    virtual Integer AddObject(const QString &S, TObject *AObject);
    void AddStrings(const TStrings *Strings);
    // From another string list: its texts and objects replace these. Assigning a list to itself
    // changes nothing.
    void Assign(const TPersistent *Source) override;

    // Only the outermost pair reaches SetUpdateState.
    void BeginUpdate();
    void EndUpdate();
    Integer UpdateCount() const { return FUpdateCount; }
    // Runs Action between BeginUpdate and EndUpdate; the bracket is closed also when it throws.
    template <class F>
    void Updating(F &&Action)
    {
        BeginUpdate();
        try {
            Action();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }

    virtual void Clear() = 0;
    virtual void Delete(Integer Index) = 0;
    virtual void Exchange(Integer Index1, Integer Index2);
    // The first text equal to S ignoring case; -1 when none is.
    virtual Integer IndexOf(const QString &S) const;
    Integer IndexOfObject(const TObject *AObject) const;
    virtual void Insert(Integer Index, const QString &S) = 0;
    virtual void InsertObject(Integer Index, const QString &S, TObject *AObject);
    // A bad NewIndex raises the list index error before the item leaves its place.
    virtual void Move(Integer CurIndex, Integer NewIndex);

    // Raises EListError with Msg formatted with Data (Msg holds one %d).
    [[noreturn]] static void Error(const QString &Msg, Integer Data);

protected:
    TStrings() = default;
    // Raises the list index error unless 0 <= Index <= Limit.
    void CheckIndex(Integer Index, Integer Limit) const;

    virtual QString Get(Integer Index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual TObject *GetObject(Integer Index) const;
    virtual void Put(Integer Index, const QString &S);
    virtual void PutObject(Integer Index, TObject *AObject);
    virtual void SetUpdateState(bool Updating);
    // A list whose store holds the whole text (an edit window) reads and writes it at once.
    virtual QString GetTextStr() const;
    virtual void SetTextStr(const QString &Value);

private:
    Integer FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;

    void Clear() override;
    void Delete(Integer Index) override;
    // Index may be Count (an append).
    void Insert(Integer Index, const QString &S) override;
    void InsertObject(Integer Index, const QString &S, TObject *AObject) override;

protected:
    QString Get(Integer Index) const override;
    Integer GetCount() const override;
    TObject *GetObject(Integer Index) const override;
    void Put(Integer Index, const QString &S) override;
    void PutObject(Integer Index, TObject *AObject) override;

private:
    struct TStringItem {
        QString FString;
        TObject *FObject = nullptr;
    };
    std::vector<TStringItem> FList;
};
