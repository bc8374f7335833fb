/*
 * Lets a real TRibBack run on the fake TTestHost. TRibTestHost sends the ribbon's layout, widget,
 * canvas, font and shape calls to TToolsHost's code, and counts or records the commands, list
 * requests, add-form and popup messages the tools send. TRibbonOn puts a 400 x 80 ribbon inside a
 * parent widget and ties it to its host and to a tool list. Its Show reads a tool text into that
 * list and displays it. OpenNotHitList then adds an opened list button for tools that did not fit.
 */
#pragma once
// A real ribbon on the fake host: the host's ribbon calls reach the ribbon itself, and the host records
// the commands, lists and renames the tools ask of it.
#include "ToolsTestSupport.h"
#include "zorBar.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TRibTestHost : public TTestHost {
public:
    // These qualified calls pass over TTestHost and reach TToolsHost, so the ribbon gets real
    // layout, widget, canvas and font.
    TRibLayout *RibLayout(TRibBack *R) override { return TToolsHost::RibLayout(R); }
    void CalcGroupCapHeight(TRibBack *R) override { TToolsHost::CalcGroupCapHeight(R); }
    QWidget *RibWidget(TRibBack *R) override { return TToolsHost::RibWidget(R); }
    TCanvas *RibCanvas(TRibBack *R) override { return TToolsHost::RibCanvas(R); }
    TFont RibFont(TRibBack *R) override { return TToolsHost::RibFont(R); }
    void SetRibFont(TRibBack *R, const TFont &F) override { TToolsHost::SetRibFont(R, F); }
    void KillRenameMemo_AndDelMouseInControl(TRibBack *R) override
    {
        TToolsHost::KillRenameMemo_AndDelMouseInControl(R);
    }
    void RenewRibShape(TRibBack *R) override { TToolsHost::RenewRibShape(R); }
    void BuildToolControls(TTool *T, bool iIsSelectedLook) override
    {
        // The fake's bookkeeping runs first, and then the real controls are built, so the test's
        // record and the ribbon's own controls both exist.
        TTestHost::BuildToolControls(T, iIsSelectedLook);
        TToolsHost::BuildToolControls(T, iIsSelectedLook);
    }
    // With RealFrames a selected tool gets the frames a ribbon makes.
    bool RealFrames = false;
    // Called before a tool is selected or deselected.
    std::function<void(TTool *)> OnSelectTool;
    void CreateResizer_MouseInControlDirectly(TTool *T, bool Lock, bool iIsSelect) override
    {
        // The hook runs on both paths, whether or not RealFrames is set.
        if (OnSelectTool)
            OnSelectTool(T);
        // With RealFrames the fake's resizer never runs, and Window keeps whatever it held.
        if (RealFrames)
            return TToolsHost::CreateResizer_MouseInControlDirectly(T, Lock, iIsSelect);
        // Window is pointed at the tool's ribbon before the fake's resizer runs.
        Window = T->RibBack();
        TTestHost::CreateResizer_MouseInControlDirectly(T, Lock, iIsSelect);
    }

    // These counters and lists grow by one per call and are never reset here; tests compare them
    // with the calls they expect.
    Integer ApplyRefreshes = 0;
    Integer AddToolsWinFrees = 0;
    QList<Integer> AfterAddFormCommands;
    Integer PopupClosedMessages = 0;
    void AfterChangeToolsProps() override { ++ApplyRefreshes; }
    void FreeAddToolsWin() override { ++AddToolsWinFrees; }
    void DoCommand_AfterMessageCloseAddForm(Integer W) override { AfterAddFormCommands.append(W); }
    void ProcPopupClosedMessage(TRibBack *, UINT, WPARAM, LPARAM) override { ++PopupClosedMessages; }

    bool ReadOnly = false;
    bool IsReadOnlyBar(TBar *) override { return ReadOnly; }

    QList<QByteArray> Commands;
    std::function<void(TTool *)> OnCommand;
    bool CloseDropDown = false;
    Integer DropDownCloses = 0;
    void ExecuteButtonCommand(TTool *T, bool, bool &iIsCloseDropDown) override
    {
        Commands.append(T->D.UniqId);
        // The close answer is written before OnCommand runs, and OnCommand gets only the tool, so
        // it cannot change the answer for this call.
        iIsCloseDropDown = CloseDropDown;
        if (OnCommand)
            OnCommand(T);
    }
    void CheckCloseDropDownToolsForm() override { ++DropDownCloses; }
    std::function<void(QObject *)> ListProc;
    Integer ListAsks = 0;
    // The ask is counted even when ListProc is unset; in that case an empty function is handed
    // back.
    std::function<void(QObject *)> GetShowListProc(TTool *) override
    {
        ++ListAsks;
        return ListProc;
    }
};

// Three groups: captioned buttons with a joined pair, a drop-down list button, a separator and two small
// stacked buttons; a button outside the groups.
inline const QByteArray ThreeGroupsText = "Tool=0,Group,g1\r\nCaption=Files\r\n"
                                          "Tool=0,Button,open\r\nCaption=Open\r\nCommand=open\r\n"
                                          "Tool=0,Button,save\r\nCaption=Save\r\nBorder=Start\r\n"
                                          "Tool=0,Button,saveas\r\nCaption=As\r\nBorder=End\r\n"
                                          "Tool=0,EndGroup,e1\r\n"
                                          "Tool=0,Group,g2\r\nCaption=View\r\n"
                                          "Tool=0,Button,zoom\r\nCaption=Zoom\r\nTrianglePlace=Right\r\n"
                                          "Tool=1,Button,z1\r\nCaption=50%\r\n"
                                          "Tool=0,Separator,sep\r\n"
                                          "Tool=0,Button,grid\r\nCaption=Grid\r\n"
                                          "Tool=0,EndGroup,e2\r\n"
                                          "Tool=0,Group,g3\r\nCaption=Small\r\n"
                                          "Tool=0,Button,s1\r\nCaption=One\r\nSubLineTop=0\r\nSubLineCount=1\r\n"
                                          "Tool=0,Button,s2\r\nCaption=Two\r\nSubLineTop=1\r\nSubLineCount=1\r\n"
                                          "Tool=0,EndGroup,e3\r\n"
                                          "Tool=0,Button,alone\r\nCaption=Alone\r\n";

// A ribbon 400 x 80 that shows a list of the fake host's bar.
template <class THost>
struct TRibbonOn {
    // Host is declared first, so it is destroyed last. The ribbon, a child of Parent, keeps ABars
    // pointing at it until Parent deletes the ribbon.
    THost Host;
    QWidget Parent;
    // Parent owns the ribbon. The QPointer turns null if the ribbon is deleted first, which is why
    // the destructor tests it.
    QPointer<TRibBack> Rib = new TRibBack(&Parent, false, false, nullptr, nullptr, 22);
    std::unique_ptr<TTools> L;

    TRibbonOn()
    {
        Host.DefaultWidth = 400;
        Host.SubMax = 3;
        // The ribbon is tied to this host before the list is made.
        Rib->ABars = &Host;
        Parent.resize(400, 80);
        // The ribbon fills the parent from its origin, so ribbon and parent coordinates match.
        Rib->setGeometry(0, 0, 400, 80);
        L = std::make_unique<TTools>(ItemClassOf<TTool>, 0, Rib, TestBar(), QByteArray(), &Host);
        Rib->CurTools = L.get();
    }
    ~TRibbonOn()
    {
        // The ribbon stops pointing at the list before the list is freed.
        if (Rib)
            Rib->CurTools = nullptr;
        // The list is freed here, while Parent and the ribbon still exist.
        L.reset();
    }
    // Reads a tool text into the list and shows it.
    bool Show(const QByteArray &Text)
    {
        L->FData.FScanText = Text;
        L->FData.FScanPos = 1;
        // The two lambdas make DoLoadTools read FScanText line by line until IsScanTextEnd.
        const bool Read = L->DoLoadTools(
            ttfRyn, false, -1, 0, 0, 0, false, false, [this] { return L->IsScanTextEnd(); },
            [this](QByteArray &S) { L->ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
        // The text is cleared whether or not the read succeeded.
        L->FData.FScanText.clear();
        // ShowNewTools runs only if the read succeeded, and the result is false if either step
        // failed.
        return Read && L->ShowNewTools(false, false);
    }
    TTool *Tool(const char *Id) const { return L->ToolByUniqIdStr(Id); }
};
using TRibbonOnHost = TRibbonOn<TRibTestHost>;

// Gives the ribbon a button for the tools that did not fit, its list open.
inline TZorButList *OpenNotHitList(TRibbonOnHost &R)
{
    // The ribbon is the button's Qt parent, so the button is freed with the ribbon.
    auto *B = new TZorButList(R.Rib);
    // At x 380 to 391 the button sits at the right end of the 400-px ribbon.
    B->setGeometry(380, 5, 11, 40);
    GiveOneItemOnShow(B);
    B->show();
    // The button is set as the list's NotHitBut before its list drops open.
    R.L->NotHitBut = B;
    B->DropList(true);
    return B;
}
