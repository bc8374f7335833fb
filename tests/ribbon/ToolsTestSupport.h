#pragma once
// A bars host that records what the tools ask of it, and small icons, for the tool tests.
#include "zorBar.h"

#include <QImage>

#include <memory>

// An opaque ribbon: the tools only hand it to their host, so any address stands for one.
inline TRibBack *TestRibbon()
{
    static char StandIn;
    return reinterpret_cast<TRibBack *>(&StandIn);
}

class TTestHost : public TToolsHost {
public:
    Integer SubLineHeight = 22;
    Integer SubMin = 3;
    Integer SubMax = 3;
    Integer LineTop = 0;
    Integer LineBot = 2;
    bool SaveResult = true;
    bool DuplicateBarResult = true;
    QString BarFile = QStringLiteral("bar.txt");
    TTransDynCapsFuncW Translator;
    TTools *Parent = nullptr;
    QList<TTools *> Chain;
    bool PropsAllowed = true;
    bool NotHitHost = false;
    TRibProp *ResetTarget = nullptr;
    // The stored sub-lines of the line, for measuring.
    Integer StartLineTop = 0;
    Integer StartLineBot = 0;
    Integer StartRangeCalls = 0;
    // The ribbon's canvas and font; the canvas is given only with HasCanvas.
    bool HasCanvas = true;
    QImage CanvasImage{8, 8, QImage::Format_ARGB32};
    TCanvas Canvas{&CanvasImage};
    TFont RibbonFont;
    Integer MaxIconSize = 0;
    QList<int16_t> CheckBoxSpecIds;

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

    Integer RibOneSubLineHeight(TRibBack *) override { return SubLineHeight; }
    Integer RibSubLineMinCount(TRibBack *) override { return SubMin; }
    Integer RibSubLineMaxCount(TRibBack *) override { return SubMax; }
    void ToolFreed(TRibBack *, TTool *T) override { FreedTools.append(T); }
    void ToolsFreed(TTools *L) override { FreedLists.append(L); }
    TRibProp *RibPropResetTarget(TRibBack *) override { return ResetTarget; }
    void GetLineMinMaxSubLines(TTools *, Integer, Integer &iTop, Integer &iBot) override
    {
        iTop = LineTop;
        iBot = LineBot;
    }
    void GetLineMinMaxSubLines_Start(TTools *, Integer, Integer &iTop, Integer &iBot) override
    {
        ++StartRangeCalls;
        iTop = StartLineTop;
        iBot = StartLineBot;
    }
    TCanvas *RibCanvas(TRibBack *) override { return HasCanvas ? &Canvas : nullptr; }
    TFont RibFont(TRibBack *) override { return RibbonFont; }
    Integer BarMaxIconSize(TBar *) override { return MaxIconSize; }
    bool IsCheckBox_BySpecId(int16_t Id) override { return CheckBoxSpecIds.contains(Id); }
    TTransDynCapsFuncW TransCapsFunc(TBar *) override { return Translator; }
    QString RealNameW(TBar *) override { return QStringLiteral("Main"); }
    QString BarOrderNameW(TBar *) override { return QStringLiteral("A#0023B"); }
    void SetRibPropReaded(TBar *) override { ++RibPropReaded; }
    void ApplyProp_To_RibBack(TBar *) override { ++Applied; }
    QString ReplaceVariablesInStringW(const QString &S) override
    {
        QString R = S;
        return R.replace(QStringLiteral("%HOME%"), QStringLiteral("/home/u"));
    }
    bool ReloadRibbon(TBar *, TTool *T) override
    {
        ReloadParentIds.append(T->D.ListItems->ParentToolUniqId);
        return true;
    }
    QList<TTools *> ActiveToolsOfChain(TBar *) override { return Chain; }
    TTools *ParentBarTools(TBar *) override { return Parent; }
    TTools *FirstParentBarTools(TBar *) override { return Parent; }
    bool DoSaveToolToBarFile(TTool *iTool, TTool *, Integer iNewCount, const QString &) override
    {
        Saved.append(iTool);
        SavedCounts.append(iNewCount);
        return SaveResult;
    }
    bool IsCanReadPropsFromThisRibFile(TBar *) override { return PropsAllowed; }
    void InsertStringToRibProps(TBar *, const QString &S) override { PropLines.append(S); }
    bool IsNotHitDroppedHost(TBar *) override { return NotHitHost; }
    void ProgressStart(Integer) override { ++ProgressStarts; }
    bool ProgressPercent(Integer P) override
    {
        Percents.append(P);
        return true;
    }
    void ProgressFinish() override { ++ProgressFinishes; }
    bool CheckForDuplicateBarAndSave(TBar *, QString &FileName) override
    {
        FileName = BarFile;
        return DuplicateBarResult;
    }
};

inline std::unique_ptr<TTools> NewTools(TToolsHost *Host = nullptr, Integer Level = 0, bool WithRibbon = false)
{
    return std::make_unique<TTools>(ItemClassOf<TTool>, Level, WithRibbon ? TestRibbon() : nullptr, nullptr,
                                    QByteArray(), Host);
}

// A solid icon of that size; the caller destroys it.
inline HICON TestIcon(Integer W, Integer H, QRgb Colour = 0xFF336699)
{
    ICONINFO Info;
    Info.hbmColor = QImage(W, H, QImage::Format_ARGB32);
    Info.hbmColor.fill(Colour);
    Info.hbmMask = QImage(W, H, QImage::Format_Mono);
    Info.hbmMask.fill(0);
    return CreateIconIndirect(&Info);
}
