#pragma once
// What the database pages share: where the demonstration databases lie, the
// connection string every data page sets, and the navigator's settings.
#include <functional>
#include <future>
#include <string>
#include <string_view>

#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWDBNavigator.h"

namespace qor {

// The folder the pages' connections name, ending in "/": the program's
// folder unless a test points the pages elsewhere (before any page opens).
std::string DemoDataFolder();
void SetDemoDataFolder(std::string folder);

// "Provider=...;Data Source= " + the data folder + file name.
std::string DemoConnectionString(std::string_view fileName);
// Sets the connection string for the file (nothing else of the
// connection changes), once the databases are ready; raises what kept them
// from being ready.
void ConnectDemoDatabase(TADOConnection& Connection, std::string_view fileName);
// What makes the databases ready (their limits), which connections wait
// for; an error it holds is raised to every page that connects, which then
// reports it as it opens.
void SetDemoDatabasesReady(std::shared_future<void> ready);
// The program's way: `prepare` runs in the first database page that opens
// (the first page needs none of the databases). When it raises, that page
// reports the error and the next database page runs it again, so the data is
// never served without what it makes ready.
void SetDemoDatabasesPreparation(std::function<void()> prepare);

inline constexpr const char* kConfirmDelete = "Are you sure you want to delete this record?";
inline constexpr const char* kConfirmPost = "Are you sure you want to update this record?";
inline constexpr const char* kConfirmCancel = "Are you sure you want to cancel your changes to this record?";

// The plain text of a grid cell's HTML text: character references decoded,
// line breaks as blanks, an empty cell ("&nbsp;") empty.
std::string CellTextToPlain(std::string_view cellHTML);

// All ten buttons, horizontal, 21 x 21 images, the three confirmations.
void ApplyDemoNavigatorSettings(TIWDBNavigator& Navigator);

}  // namespace qor
