#pragma once
#include "Classes_Strings.h"
#include "ListBoxWindow.h"
#include "WinMessages.h"
#include "WinTypes.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

using TLBGetDataEvent = std::function<void(QWidget *Control, Integer Index, QString &Data)>;
using TLBGetDataObjectEvent = std::function<void(QWidget *Control, Integer Index, TObject *&DataObject)>;
using TLBFindDataEvent = std::function<Integer(QWidget *Control, const QString &FindString)>;

bool IsVirtualStyle(TListBoxStyle Style);

class TZorCustomListBox;

class TZorListBoxStrings : public TStringList {
public:
    explicit TZorListBoxStrings(TZorCustomListBox *AListBox) : ListBox(AListBox) {}

    Integer Add(const QString &S) override;
    Integer AddObject(const QString &S, TObject *AObject) override;
    void Clear() override;
    void Delete(Integer Index) override;
    void Exchange(Integer Index1, Integer Index2) override;
    Integer IndexOf(const QString &S) const override;
    void Insert(Integer Index, const QString &S) override;
    void InsertObject(Integer Index, const QString &S, TObject *AObject) override;
    void Move(Integer CurIndex, Integer NewIndex) override;

protected:
    QString Get(Integer Index) const override;
    Integer GetCount() const override;
    TObject *GetObject(Integer Index) const override;
    void Put(Integer Index, const QString &S) override;
    void PutObject(Integer Index, TObject *AObject) override;
    void SetUpdateState(bool Updating) override;

private:
    bool IsVirtual() const;

    TZorCustomListBox *const ListBox;
};

class TZorCustomListBox : public QWidget {
public:
    explicit TZorCustomListBox(QWidget *AOwner = nullptr);
    ~TZorCustomListBox() override;

    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    QString Name() const { return objectName(); }

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TStrings *ItemsW() const { return FItems.get(); }
    void SetItemsW(const TStrings *Value);
    virtual Integer Count() const;
    void SetCount(Integer Value);
    virtual Integer ItemIndex();
    virtual void SetItemIndex(Integer Value);

    virtual LPARAM ReadItemData_Inner(Integer Index);
    virtual void WriteItemData_Inner(Integer Index, LPARAM AData);
    virtual LPARAM ReadItemData(Integer Index);
    virtual void WriteItemData(Integer Index, LPARAM AData);
    virtual void ResetAllItems();
    virtual void DeleteItemString(Integer Index);

    void GetVirtualText(Integer Index, QString &S);
    TObject *GetVirtualObject(Integer Index);
    Integer FindVirtualText(const QString &S);

    void Refresh();

    TLBGetDataEvent OnData;
    TLBGetDataObjectEvent OnDataObject;
    TLBFindDataEvent OnDataFind;

protected:
    virtual void WndProc(TMessage &Message);
    void DefaultHandler(TMessage &Message);
    virtual DWORD CreateParams() const;
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void RecreateWnd();
    bool IsVirtual() const { return IsVirtualStyle(FStyle); }

    Integer FCount = 0;
    std::unique_ptr<TZorListBoxStrings> FItems;
    TListBoxStyle FStyle = lbStandard;
    bool FSorted = false;
    Integer FOldCount = -1;
    std::unique_ptr<TStringList> FSaveItems;
    Integer FSaveItemIndex = -1;
    bool FMoving = false;

private:
    friend class TZorListBoxStrings;

    void HandleNeeded();
    void AnswerVirtualText(TMessage &Message);

    std::unique_ptr<TListBoxWindow> FWindow;
};
