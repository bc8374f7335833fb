#pragma once
// A bars host that also answers the drop questions and records the commands it is asked to run.
#include "ToolsTestSupport.h"

#include <QStringList>

#include <functional>

class TDropHost : public TTestHost {
public:
    QString BarFileName = QStringLiteral("/bars/main.bar");
    Integer RefusedMessages = 0;
    QList<QStringList> Runs;
    QStringList RunFolders;
    std::function<bool(Integer)> OnPercent;

    QString GetBarFileNameW() override { return BarFileName; }
    void Mes_CanNotInsert_DroppedTools_To_ItSelf() override { ++RefusedMessages; }
    void ExecuteToolArgv(TTool *, const QStringList &Argv, const QString &WorkPath) override
    {
        Runs.append(Argv);
        RunFolders.append(WorkPath);
    }
    bool ProgressPercent(Integer P) override
    {
        TTestHost::ProgressPercent(P);
        return !OnPercent || OnPercent(P);
    }
};
