#include "Classes_Strings.h"

Integer TStrings::Add(const QString &S)
{
    const Integer Index = GetCount();
    Insert(Index, S);
    return Index;
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::Assign(const TPersistent *Source)
{
    const auto *Other = dynamic_cast<const TStrings *>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    BeginUpdate();
    Clear();
    const Integer N = Other->Count();
    for (Integer i = 0; i < N; ++i)
        Add(Other->Strings(i));
    EndUpdate();
}
