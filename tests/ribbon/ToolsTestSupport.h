/*
 * A recording host for the tool tests, with helpers that build tool lists, fixed ribbon and bar
 * pointers and solid icons. TTestHost implements TToolsHost in two ways: some overrides return a
 * field the test sets beforehand, and the rest count or append each call into public fields that
 * the test reads afterwards. THeadlessTools builds one TTools on that host with the given line and
 * sub-line limits and a 400-px width, and holds the shared group caption height at 16. Its Add
 * creates tools and Place runs the layout engine over them.
 */
#pragma once
// A bars host that records what the tools ask of it, and small icons, for the tool tests.
#include "ScopedOverride.h"
#include "ZorBut.h"
#include "zorBar.h"
#include "zorResizer.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

// A list button whose list holds one item when it opens.
inline void GiveOneItemOnShow(TZorButList *B)
{
    // The lambda keeps B and runs on every show. It resizes to one list and then replaces that
    // list's items, so a second show still leaves exactly one item rather than adding another.
    B->OnShowList = [B](QObject *) {
        B->Lister.Lists.resize(1);
        TItemDescription ID;
        ID.LeftT = QStringLiteral("item");
        B->Lister.Lists[0].ItemDescs = {ID};
    };
}

// An opaque ribbon: the tools only hand it to their host, so any address stands for one.
inline TRibBack *TestRibbon()
{
    // Being static, the char keeps its address for the whole run, so every call returns the same
    // pointer and a test can compare it with what the host receives.
    static char StandIn;
    return reinterpret_cast<TRibBack *>(&StandIn);
}

// An opaque bar, for lists that belong to one.
inline TBar *TestBar()
{
    // Static for the same reason as the ribbon pointer: each call gives one fixed pointer that
    // tests can compare.
    static char StandIn;
    return reinterpret_cast<TBar *>(&StandIn);
}

class TTestHost : public TToolsHost {
public:
    // SubMax is a reference into Rib, so this stores 3 in Rib.Self_RibSubLineMaxCount. The
    // references are already bound here because Rib and the aliases are initialised before the
    // constructor body runs.
    TTestHost() { SubMax = 3; }

    // The ribbon's layout fields, with short names for the ones most tests set.
    TRibLayout Rib;
    // These reference members are bound to Rib's fields when the host is built, so a test writing
    // Host.SubMin changes the layout that RibLayout hands to the tools.
    Integer &SubLineHeight = Rib.FOneSubLineHeight;
    Integer &SubMin = Rib.Self_RibSubLineMinCount;
    Integer &SubMax = Rib.Self_RibSubLineMaxCount;
    // Returned by DoSaveToolToBarFile; a test sets it to false to make the save fail.
    bool SaveResult = true;
    bool DuplicateBarResult = true;
    QString BarFile = QStringLiteral("bar.txt");
    TTransDynCapsFuncW Translator;
    TTools *Parent = nullptr;
    QList<TTools *> Chain;
    bool PropsAllowed = true;
    bool NotHitHost = false;
    TRibProp *ResetTarget = nullptr;
    // The ribbon's canvas and font; the canvas is given only with HasCanvas.
    bool HasCanvas = true;
    // CanvasImage must be declared before Canvas, because Canvas is built from its address;
    // reversing the two would hand the canvas an image that is not yet constructed.
    QImage CanvasImage{8, 8, QImage::Format_ARGB32};
    TCanvas Canvas{&CanvasImage};
    TFont RibbonFont;
    Integer MaxIconSize = 0;
    QList<int16_t> CheckBoxSpecIds;

    // Filled by DoSaveToolToBarFile: Saved holds the tools and SavedCounts holds the new counts,
    // at matching indexes.
    QList<TTool *> Saved;
    QList<Integer> SavedCounts;
    QList<TTool *> FreedTools;
    QList<TTools *> FreedLists;
    QStringList PropLines;
    Integer Applied = 0;
    Integer RibPropReaded = 0;
    QList<QByteArray> ReloadParentIds;
    Integer ProgressStarts = 0;
    Integer ProgressFinishes = 0;
    QList<Integer> Percents;

    void ToolFreed(TRibBack *, TTool *T) override { FreedTools.append(T); }
    void CalcGroupCapHeight(TRibBack *) override {}
    void ToolsFreed(TTools *L) override { FreedLists.append(L); }
    TRibProp *RibPropResetTarget(TRibBack *) override { return ResetTarget; }
    TCanvas *RibCanvas(TRibBack *) override { return HasCanvas ? &Canvas : nullptr; }
    TFont RibFont(TRibBack *) override { return RibbonFont; }
    Integer BarMaxIconSize(TBar *) override { return MaxIconSize; }
    bool IsCheckBox_BySpecId(Integer Id) override { return CheckBoxSpecIds.contains(Id); }
    TTransDynCapsFuncW TransCapsFunc(TBar *) override { return Translator; }
    QString RealNameW(TBar *) override { return QStringLiteral("Main"); }
    QString BarOrderNameW(TBar *) override { return QStringLiteral("A#0023B"); }
    void SetRibPropReaded(TBar *) override { ++RibPropReaded; }
    void ApplyProp_To_RibBack(TBar *) override { ++Applied; }
    // One variable, %HOME%; "%%" stands for "%".
    QString ReplaceVariablesInStringW(const QString &S) override
    {
        // "%%" is tested before %HOME%, so an escaped percent is never read as the start of the
        // variable. For example, "%%HOME%" becomes "%HOME%" and "%HOME%/x" becomes "/home/u/x".
        static const QString Home = QStringLiteral("%HOME%");
        QString R;
        for (qsizetype I = 0; I < S.size();) {
            if (S.mid(I, 2) == QStringLiteral("%%")) {
                R += u'%';
                I += 2;
            } else if (S.mid(I, Home.size()) == Home) {
                R += QStringLiteral("/home/u");
                I += Home.size();
            } else {
                // Any character that begins neither sequence is copied as it is, and a lone "%" is
                // copied too.
                R += S[I++];
            }
        }
        return R;
    }
    QString EscapeVariablesInStringW(const QString &S) override
    {
        // Each "%" is doubled, so ReplaceVariablesInStringW undoes this. For example, "%HOME%"
        // becomes "%%HOME%%" and is read back as "%HOME%".
        QString R = S;
        return R.replace(u'%', QStringLiteral("%%"));
    }
    bool ReloadRibbon(TBar *, TTool *T) override
    {
        // A null tool means the whole bar is reloaded: that is counted and passed on to
        // OnBarReload. For a tool, only the parent id of its list items is recorded, so
        // T->D.ListItems must not be null.
        if (!T) {
            ++BarReloads;
            if (OnBarReload)
                OnBarReload();
            return true;
        }
        ReloadParentIds.append(T->D.ListItems->ParentToolUniqId);
        return true;
    }
    QList<TTools *> ActiveToolsOfChain(TBar *) override { return Chain; }
    TTools *ParentBarTools(TBar *) override { return Parent; }
    TTools *FirstParentBarTools(TBar *) override { return Parent; }
    bool DoSaveToolToBarFile(TTool *iTool, TTool *, Integer iNewCount, const QString &) override
    {
        // Each save attempt is recorded even when SaveResult makes it fail.
        Saved.append(iTool);
        SavedCounts.append(iNewCount);
        return SaveResult;
    }
    bool IsCanReadPropsFromThisRibFile(TBar *) override { return PropsAllowed; }
    void InsertStringToRibProps(TBar *, const QString &S) override { PropLines.append(S); }
    bool IsNotHitDroppedHost(TBar *) override { return NotHitHost; }
    void ProgressStart(TRibProcessType) override { ++ProgressStarts; }
    bool ProgressPercent(Integer P) override
    {
        Percents.append(P);
        return true;
    }
    void ProgressFinish() override { ++ProgressFinishes; }
    bool CheckForDuplicateBarAndSave(TBar *, QString &FileName) override
    {
        // The out-parameter is set to BarFile whatever result is returned.
        FileName = BarFile;
        return DuplicateBarResult;
    }

    // ---- The layout ----
    QWidget *Window = nullptr; // the ribbon's window; none by default
    bool BarActive = true;
    Integer BrdBottom = 5;
    Integer FitLimit = 0;
    Integer DefaultWidth = 400;
    TRibPanelType PanelType = rptStandard;
    std::function<void()> OnBarReload;
    std::function<void(TTool *)> OnBuild;
    std::function<void()> OnSelectionChange;
    Integer BarReloads = 0;
    Integer FitLimitAsks = 0;
    Integer RenameKills = 0;
    Integer ShapeRenewals = 0;
    Integer SelectionEvents = 0;
    QList<std::pair<Integer, Integer>> RibSizes;
    QList<TTool *> Built;
    QList<bool> BuiltSelected;
    TStringArray Selected;
    QList<QByteArray> Reselected;

    TRibLayout *RibLayout(TRibBack *) override { return &Rib; }
    QWidget *RibWidget(TRibBack *) override { return Window; }
    Integer RibDefaultWidth(TRibBack *) override { return DefaultWidth; }
    void SetRibFont(TRibBack *, const TFont &F) override { RibbonFont = F; }
    void KillRenameMemo_AndDelMouseInControl(TRibBack *) override { ++RenameKills; }
    void RenewRibShape(TRibBack *) override { ++ShapeRenewals; }
    bool IsBarActive(TBar *) override { return BarActive; }
    Integer GetBrdBottomHeight(TBar *) override { return BrdBottom; }
    TRibPanelType HostPanelType() override { return PanelType; }
    Integer GetToolsFitLimitWidth() override
    {
        ++FitLimitAsks;
        return FitLimit;
    }
    void SetRibBackSize(Integer wd, Integer h) override { RibSizes.append({wd, h}); }
    void ToolsSelectionChanged(TBar *, bool) override
    {
        ++SelectionEvents;
        if (OnSelectionChange)
            OnSelectionChange();
    }
    void SaveSelectedTo(TTools *L, TStringArray &Ids) override
    {
        // Ids is appended to and never cleared. Selected then copies all of Ids, including
        // anything the caller had already put in it.
        for (Integer I = 0; I < L->Count(); ++I)
            if (L->GetItem(I)->IsSelect())
                Ids.append(L->GetItem(I)->D.UniqId);
        Selected = Ids;
    }
    void RestoreSaveSelected(TTools *L, bool, const TStringArray &Ids) override
    {
        // Ids that no longer match a tool in L are skipped. Each one that matches is recorded and
        // selected again through the same frame creation that a selection uses.
        for (const QByteArray &Id : Ids)
            if (TTool *T = L->ToolByUniqIdStr(Id)) {
                Reselected.append(Id);
                CreateResizer_MouseInControlDirectly(T, true, true);
            }
    }
    void BuildToolControls(TTool *T, bool iIsSelectedLook) override
    {
        Built.append(T);
        BuiltSelected.append(iIsSelectedLook);
        if (OnBuild)
            OnBuild(T);
    }
    // A selected tool has a real frame, as a tool keeps it.
    void CreateResizer_MouseInControlDirectly(TTool *T, bool, bool iIsSelect) override
    {
        // A frame is created only when the tool has none, so selecting a tool twice keeps its
        // first frame.
        if (iIsSelect && !T->Resizer)
            T->Resizer = new TZorResizer(nullptr, nullptr, nullptr, nullptr, rtAuto, Window, nullptr, nullptr);
        if (!iIsSelect && T->Resizer) {
            // The tool's pointer is cleared before the frame is deleted, so the tool no longer
            // points at the frame while it is being destroyed.
            TZorResizer *Frame = T->Resizer;
            T->Resizer = nullptr;
            delete Frame;
        }
    }
    // What the list of the not-fitting-tools button asks of the host.
    Integer FormsFreed = 0;
    Integer RibbonFocused = 0;
    QList<std::pair<TZorPopup *, TTools *>> Filled;
    std::function<void()> OnFreeForms;
    void FreeForms_BeforeShowList() override
    {
        ++FormsFreed;
        if (OnFreeForms)
            OnFreeForms();
    }
    void SetFocusToRibBack() override { ++RibbonFocused; }
    void FillNotHitList(TZorPopup *Popup, TTools *L) override { Filled.append({Popup, L}); }

    std::function<TZorBut *(TTools *)> MakeNotHitBut;
    TZorBut *CreateNotHitBut(TRibBack *, TTools *L) override
    {
        // A test's factory takes precedence. Without one, a button is made in Window, and null is
        // returned when no window is set.
        if (MakeNotHitBut)
            return MakeNotHitBut(L);
        return Window ? new TZorBut(Window) : nullptr;
    }
};

inline std::unique_ptr<TTools> NewTools(TToolsHost *Host = nullptr, Integer Level = 0, bool WithRibbon = false)
{
    // A list of plain TTool items with no bar and an empty id. It gets the shared ribbon pointer
    // only when WithRibbon is set, and the host may be null.
    return std::make_unique<TTools>(ItemClassOf<TTool>, Level, WithRibbon ? TestRibbon() : nullptr, nullptr,
                                    QByteArray(), Host);
}

// A solid icon of that size; the caller destroys it.
inline HICON TestIcon(Integer W, Integer H, QRgb Colour = 0xFF336699)
{
    ICONINFO Info;
    // The colour image is filled with Colour and the mask is a mono image of the same size filled
    // with 0. CreateIconIndirect builds the icon from both.
    Info.hbmColor = QImage(W, H, QImage::Format_ARGB32);
    Info.hbmColor.fill(Colour);
    Info.hbmMask = QImage(W, H, QImage::Format_Mono);
    Info.hbmMask.fill(0);
    return CreateIconIndirect(&Info);
}

// A headless list of tools on a 400-px test ribbon with 16-px group captions, laid out by the engine.
class THeadlessTools : public testing::Test {
protected:
    THeadlessTools(Integer SubMin, Integer SubMax, Integer LineMax)
    {
        // Host fields are set before L is built, so the list sees these limits from its first
        // layout. The line minimum is always 1.
        Host.SubMin = SubMin;
        Host.SubMax = SubMax;
        Host.Rib.Self_RibLineMinCount = 1;
        Host.Rib.Self_RibLineMaxCount = LineMax;
        Host.Rib.Width = 400;
        // The list is given the ribbon and bar pointers and this fixture's host. Because L is
        // declared last, it is destroyed before Host.
        L = std::make_unique<TTools>(ItemClassOf<TTool>, 0, TestRibbon(), TestBar(), QByteArray(), &Host);
    }

    // A tool of a stored width (0: measured); groups and group ends always take theirs.
    TTool *Add(TToolType Type, Integer Width = 0, Integer Top = 0, Integer Count = 0)
    {
        TTool *T = L->AddNewTool(Type, -1, Top, Count);
        // Only a positive width is stored, and it turns auto-width off; with 0 the tool keeps its
        // own width setting.
        if (Width > 0) {
            T->D.IsAutoWidth = false;
            T->D.Width = Width;
        }
        return T;
    }
    // Lays the tools out; True when some did not fit.
    bool Place()
    {
        bool NotHit = false;
        // SetToolsPlaces reports through its out-parameter whether some tools found no room; Place
        // returns that flag.
        L->SetToolsPlaces(NotHit);
        return NotHit;
    }

    // Declared first, so the caption height is already 16 when Host and L are constructed and the
    // first layout runs.
    ScopedValue<Integer> CapHeight{RibbonShared().GroupCapHeight, 16};
    TTestHost Host;
    std::unique_ptr<TTools> L;
};
