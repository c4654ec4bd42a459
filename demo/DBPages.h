#pragma once
// Start-up of the database pages' units, declared apart from the pages so
// that the unit list need not see the data layer's types (the spreadsheet
// engine's headers declare a record type of the same name).

namespace qor {

void DBGridInitialization();
void DynGridInitialization();
void GridRowSelectionInitialization();
void MasterDetailInitialization();
void MDGridInitialization();
void AsyncNavInitialization();

}  // namespace qor
