#pragma once
// Start-up of the demonstration: every unit's initialization once, in the
// order in which a unit follows the units it uses; finalizations in reverse.

namespace qor {

struct TDemoUnit {
    const char* Name;
    void (*Initialization)();
    void (*Finalization)();
};

// The units in initialization order. Page units come before Main, so that
// the main page is the start page whatever the others declared.
const TDemoUnit* DemoUnits(int& count);

void InitializeDemoUnits();
void FinalizeDemoUnits();

// The units initialized for as long as it lives: every initialization is
// matched by its finalization, so the units' run-once counts return to where
// they were (a later start-up in the same process runs them again).
class TDemoUnitsScope {
public:
    TDemoUnitsScope() { InitializeDemoUnits(); }
    ~TDemoUnitsScope() { FinalizeDemoUnits(); }
    TDemoUnitsScope(const TDemoUnitsScope&) = delete;
    TDemoUnitsScope& operator=(const TDemoUnitsScope&) = delete;
};

}  // namespace qor
