#pragma once
// What the grid demonstration pages share: the grid settings every one of
// them starts from, the pictures stored with their forms (check boxes and
// pager arrows, drawn here), and the program's folder.
#include <string>

#include "foundation/Picture.h"
#include "grid/StringGrid.h"

namespace qor {

// The folder of the program, ending in "/".
std::string DemoAppPath();

// European dates with "/", "." as decimal point, no row header, no
// scrolling.
void ApplyDemoGridSettings(TQorCustomWebGrid& Grid);
// No header clicks on any column (pages enable the ones they sort on).
void DisableColumnHeaderClicks(TQorCustomWebGrid& Grid);
// The server's half of a page's client check: a post whose value in the
// column is empty is refused with "no empty value allowed" after the cell's
// column title and row, and the row stays in edit.
void RefuseEmptyValue(TQorCustomWebGrid& Grid, int Column);

enum class TDemoPicture { CheckOn, CheckOff, First, Prev, Next, Last };
// A small PNG picture of the kind.
void LoadDemoPicture(TIPicture& Picture, TDemoPicture Kind);

}  // namespace qor
