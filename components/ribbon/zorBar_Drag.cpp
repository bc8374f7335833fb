// Dragging tools off the ribbon.
#include "zorBar.h"

void TRibBack::StartToolDrag() {}
