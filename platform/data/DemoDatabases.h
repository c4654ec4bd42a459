#pragma once
// The demonstration databases: built on first start from the SQL scripts
// compiled into the program, when their files are absent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/DB.h"

namespace qor {

// A database file another process holds locked for longer than a start
// waits (kBusyTimeoutMs): it is neither read nor replaced.
QOR_DECLARE_EXCEPTION(EDatabaseBusy, EDatabaseError);

// File names the pages use for their connections.
inline constexpr std::string_view kDemosDatabase = "demos.mdb";
inline constexpr std::string_view kCarsDatabase = "cars.mdb";
// The scripts (resources) that build them.
inline constexpr std::string_view kDemosScript = "DEMOSDB";
inline constexpr std::string_view kCarsScript = "CARSDB";

// Creates the SQLite file `path` from the script resource when no file is
// there, or when the one there is definitely not the script's database (an
// empty file, not a database, another database, a copy cut short): that one
// is replaced. A file that is only busy raises EDatabaseBusy, one that
// cannot be read EDatabaseError: either is kept as it is. A biolife table
// gets a drawn picture per species. The file appears complete or not at
// all, and what builds of it that ended unfinished left beside it (their
// process gone) is removed first. Answers whether it was created; raises
// EDatabaseError when it cannot be.
bool CreateDatabaseIfAbsent(const std::string& path, std::string_view scriptResource);

// Rows a table of the demonstration data may gain over what it held when
// its limits were set, and the length of a text without declared size: the
// data is shared by every visitor.
inline constexpr std::int64_t kMaxDemoRowGrowth = 1000;
inline constexpr std::int64_t kMaxDemoMemoCharacters = 4000;

// The tables a script creates, by name.
std::vector<std::string> ScriptTables(std::string_view script);
// Whether the SQLite file at `path` holds every one of `tables`: false for a
// file that is not a database or lacks one; a file in use or unreadable
// raises as above.
bool DatabaseHoldsTables(const std::string& path, const std::vector<std::string>& tables);

// Sets those limits on a database file (triggers; kept once set).
void LimitDemoDatabase(const std::string& path);

// Both demonstration databases in `folder` (the program's folder), under the
// SQLite names of kDemosDatabase and kCarsDatabase, with their limits: the
// files (built when absent), then the limits.
void EnsureDemoDatabases(const std::string& folder);
void CreateDemoDatabases(const std::string& folder);
void LimitDemoDatabases(const std::string& folder);

// The picture of the fish with the given number, as stored: JPEG, GIF or
// bitmap bytes by the number, one of them wrapped in an OLE object header.
std::string DrawFishPicture(int speciesNo);

}  // namespace qor
