#pragma once
// The chart panel: a painted panel whose owner draws the CPU chart on it.
#include "zorPanel.h"

class TPan : public TZorPanel {
public:
    using TZorPanel::TZorPanel;
};
