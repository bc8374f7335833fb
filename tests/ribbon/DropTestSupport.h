#pragma once
// A bars host that also answers the drop questions, deletes dragged-away tools from its lists and records the
// commands it is asked to run; over the plain fake host or the one that hands ribbon calls to a real ribbon.
#include "ToolsTestSupport.h"

#include <QStringList>

#include <functional>

template <class TBase>
class TDropHostOf : public TBase {
public:
    QString BarFileName = QStringLiteral("/bars/main.bar");
    Integer RefusedMessages = 0;
    QList<QStringList> Runs;
    QStringList RunFolders;
    std::function<bool(Integer)> OnPercent;
    Integer MenuEffect = 0;
    QList<QByteArray> Deleted;
    Integer FirstParentReshows = 0;
    bool ReadOnly = false;

    bool IsReadOnlyBar(TBar *) override { return ReadOnly; }

    QString GetBarFileNameW() override { return BarFileName; }
    void Mes_CanNotInsert_DroppedTools_To_ItSelf() override { ++RefusedMessages; }
    Integer ShowMenuCopyOrMoveTools(TPoint) override { return MenuEffect; }
    void ExecuteToolArgv(TTool *, const QStringList &Argv, const QString &WorkPath) override
    {
        Runs.append(Argv);
        RunFolders.append(WorkPath);
    }
    bool ProgressPercent(Integer P) override
    {
        TBase::ProgressPercent(P);
        return !OnPercent || OnPercent(P);
    }
    // The tool leaves the list, as reading the bar file again would show.
    bool DoDeleteToolsDiapason_FromFile(TTools *L, const QByteArray &iFromId, const QByteArray &, bool, bool,
                                        const QString &) override
    {
        Deleted.append(iFromId);
        if (TTool *T = L->ToolByUniqIdStr(iFromId))
            delete T;
        return true;
    }
    void ReshowFirstParentBars(bool) override { ++FirstParentReshows; }
    struct TChain {
        TTools *Tools;
        Integer From, To, Radius;
        bool Break;
        DWORD Pause;
        Byte Alpha;
        friend bool operator==(const TChain &, const TChain &) = default;
    };
    QList<TChain> Chains;
    DWORD ShowToolsChain(TTools *T, Integer From, Integer To, Integer Radius, bool Break, DWORD Pause,
                         Byte Alpha) override
    {
        Chains.append({T, From, To, Radius, Break, Pause, Alpha});
        return 0;
    }
};

using TDropHost = TDropHostOf<TTestHost>;
