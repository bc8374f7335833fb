// The records of the ribbon unit's globals: each made on its first use, and all of them set back to their start.
#include "zorRibbonState.h"

#include "zorBar_Drop.h"
#include "zorBars.h"
#include "zorHintApp.h"

// The one record of a type, made on its first use: the options' start values read the screen.
template <class TRecord>
static TRecord &RibbonUnitRecord()
{
    static TRecord Record;
    return Record;
}

TRibbonOptions &RibbonOptions() { return RibbonUnitRecord<TRibbonOptions>(); }
TRibbonShared &RibbonShared() { return RibbonUnitRecord<TRibbonShared>(); }
TRibMouseState &RibMouse() { return RibbonUnitRecord<TRibMouseState>(); }
TRibSelectState &RibSelect() { return RibbonUnitRecord<TRibSelectState>(); }
TRibRenameState &RibRename() { return RibbonUnitRecord<TRibRenameState>(); }
TToolDragState &ToolDrag() { return RibbonUnitRecord<TToolDragState>(); }
TBarsHostsState &BarsHosts() { return RibbonUnitRecord<TBarsHostsState>(); }
TDropDownPanelState &DropDownPanel() { return RibbonUnitRecord<TDropDownPanelState>(); }

void ResetRibbonState()
{
    // The unit's own windows go; every other window belongs to its ribbon or host.
    FreeRibSelector();
    if (RibbonShared().ToolHintWindow)
        RibbonShared().ToolHintWindow->FreeHint();
    RibbonOptions() = {};
    RibbonShared() = {};
    RibMouse() = {};
    RibSelect() = {};
    RibRename() = {};
    ToolDrag() = {};
    BarsHosts() = {};
    DropDownPanel() = {};
}
