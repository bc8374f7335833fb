// Pacing the taskbar's progress so that small moves are not sent.
#include "VorplexTaskbarPacer.h"

#include <algorithm>

void TTaskbarProgressPacer::Update(DWORD Completed, DWORD Total, DWORD Now)
{
    if (Total == 0)
        return;
    const Integer Percent = Integer(std::min<uint64_t>(uint64_t(Completed) * 100 / Total, 100));
    if (Percent == FLastPercent)
        return;
    if (FLastPercent >= 0 && Percent < 100 && Now - FLastTick < MinGapMs)
        return;
    FLastPercent = Percent;
    FLastTick = Now;
    FSend(Percent, 100);
}
