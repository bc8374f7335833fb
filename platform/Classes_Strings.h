#pragma once
// The abstract list of strings: a class that keeps its lines elsewhere (an edit window, a list box)
// supplies the storage operations; reading, writing, adding, copying and update brackets are common.
#include "Classes.h"
#include "WinTypes.h"

#include <QString>

class TStrings : public TPersistent {
public:
    Integer Count() const { return GetCount(); }
    QString Strings(Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const QString &S) { Put(Index, S); }
    QString Text() const { return GetTextStr(); }
    void SetText(const QString &Value) { SetTextStr(Value); }
    // Inserts S behind the last line; returns the index it was given.
    Integer Add(const QString &S);

    // Nested brackets: SetUpdateState(true) at the first BeginUpdate, (false) at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // From another TStrings: its lines replace these, inside one update bracket.
    void Assign(const TPersistent *Source) override;

    virtual void Clear() = 0;
    virtual void Delete(Integer Index) = 0;
    virtual void Insert(Integer Index, const QString &S) = 0;

protected:
    virtual QString Get(Integer Index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual void Put(Integer Index, const QString &S) = 0;
    virtual QString GetTextStr() const = 0;
    virtual void SetTextStr(const QString &Value) = 0;
    virtual void SetUpdateState(bool Updating) { (void)Updating; }

private:
    Integer FUpdateCount = 0;
};
