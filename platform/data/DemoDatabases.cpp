/*
 * Builds SQLite files from script resources, fills in generated fish pictures, and adds triggers
 * that cap rows and text length. CreateDatabaseIfAbsent clears leftovers of dead processes,
 * examines an existing file, then builds under a temporary name and renames the result into place.
 * LimitDemoDatabase works on a finished file: it reads the schema in one transaction and writes
 * the missing triggers in a second. EnsureDemoDatabases runs both in that order, since limiting
 * opens the file without creating it. The processes share no lock here; they rely on SQLite's
 * locking, unique temporary names and the rename.
 */
#include "platform/data/DemoDatabases.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <set>

#include "platform/data/ADODB.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Resources.h"

namespace qor {

namespace fs = std::filesystem;

namespace {

// Wide enough for the longest fish: with rx at its maximum of 31 the tail ends at 42 + 31 - 3 + 18
// = 88.
constexpr int kFishWidth = 96;
constexpr int kFishHeight = 48;

// Writes one opaque pixel, red first, from 0xRRGGBB. Points outside the image are dropped, so
// callers can draw shapes without clipping them.
void Put(TRasterImage& img, int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= img.Width || y >= img.Height) return;
    std::uint8_t* p = img.Pixel(x, y);
    p[0] = static_cast<std::uint8_t>(rgb >> 16);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb);
    p[3] = 255;
}

// Scales each channel separately and clamps it, so a factor above 1 cannot spill into the
// neighbouring channel: 230 * 1.35 = 310 becomes 255.
std::uint32_t Shade(std::uint32_t rgb, double f) {
    auto c = [&](int shift) {
        return static_cast<std::uint32_t>(std::clamp(((rgb >> shift) & 255) * f, 0.0, 255.0)) << shift;
    };
    return c(16) | c(8) | c(0);
}

// Owns a connection for one scope. SQLite usually hands out a handle even when opening fails, and
// that one must be closed too; closing null does nothing. sqlite3_close_v2 also accepts statements
// not yet finalized and defers the real close until they are.
struct SqliteFile {
    sqlite3* db = nullptr;
    ~SqliteFile() { sqlite3_close_v2(db); }
    // Reads the connection's latest error, so call it before another SQLite call on the same
    // handle replaces the message. A null handle means that SQLite could not allocate one.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EDatabaseError(what + (db ? sqlite3_errmsg(db) : "out of memory"));
    }
};

// Quotes an SQL identifier by doubling embedded quotes: a"b becomes "a""b". Table and column names
// cannot be bound as parameters in the statements built here, so they pass through this.
std::string QuoteName(std::string_view name) {
    std::string r = "\"";
    for (const char c : name) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

// The same for a string literal, where the single quote is doubled. The trigger messages need it
// because they contain table and column names.
std::string QuoteText(std::string_view text) {
    std::string r = "'";
    for (const char c : text) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

}  // namespace

void LimitDemoDatabase(const std::string& path) {
    SqliteFile f;
    const std::string name = fs::path(path).filename().string();
    // Without SQLITE_OPEN_CREATE a missing file raises instead of leaving an empty database
    // behind.
    if (sqlite3_open_v2(path.c_str(), &f.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        f.Fail("Cannot open the database \"" + name + "\": ");
    sqlite3_busy_timeout(f.db, kBusyTimeoutMs);
    // What follows reads in one transaction, not one per statement.
    if (sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        f.Fail("Cannot read the database \"" + name + "\": ");
    std::vector<std::string> tables;
    {
        sqlite3_stmt* q = nullptr;
        // Leaves out SQLite's internal tables such as sqlite_sequence, on which triggers cannot be
        // created.
        if (sqlite3_prepare_v2(f.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                               -1, &q, nullptr) != SQLITE_OK)
            f.Fail("Cannot read the tables of \"" + name + "\": ");
        while (sqlite3_step(q) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    // Triggers already in place (every start after the first) are not
    // written again: the row counts and the statements cost more than the
    // rest of a start.
    std::set<std::string> present;
    {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(f.db, "SELECT name FROM sqlite_master WHERE type = 'trigger'", -1, &q, nullptr) !=
            SQLITE_OK)
            f.Fail("Cannot read the triggers of \"" + name + "\": ");
        while (sqlite3_step(q) == SQLITE_ROW) present.emplace(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    // Stays true while no trigger is found missing; the function then ends without ever asking for
    // the write lock.
    bool complete = true;
    std::string sql = "BEGIN;";
    for (const std::string& table : tables) {
        const std::string t = QuoteName(table);
        sqlite3_stmt* q = nullptr;
        // Counted once, when the trigger is made: later starts keep the cap.
        if (!present.count("qor_rows_" + table)) {
            complete = false;
            std::int64_t rows = 0;
            // The cap is a fixed number written into the trigger text. A table with 28 rows gets
            // 28 + 1000 = 1028: the insert that makes row 1028 passes, the next one is aborted. A
            // multi-row insert is tested row by row, and ABORT undoes the whole statement.
            if (sqlite3_prepare_v2(f.db, ("SELECT count(*) FROM " + t).c_str(), -1, &q, nullptr) == SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW)
                rows = sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
            // IF NOT EXISTS matters although the name was just looked up: another process may add
            // the trigger between the read transaction and the write transaction.
            sql += "CREATE TRIGGER IF NOT EXISTS " + QuoteName("qor_rows_" + table) + " BEFORE INSERT ON " + t +
                   " WHEN (SELECT count(*) FROM " + t + ") >= " + std::to_string(rows + kMaxDemoRowGrowth) +
                   " BEGIN SELECT RAISE(ABORT, " +
                   QuoteText("The table \"" + table + "\" of the demonstration data is full.") + "); END;";
        }
        // Long texts without a declared size.
        if (sqlite3_prepare_v2(f.db, "SELECT name, type FROM pragma_table_info(?1)", -1, &q, nullptr) != SQLITE_OK)
            f.Fail("Cannot read the columns of \"" + table + "\": ");
        sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
            for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The match is exact after upper-casing, so "memo" is limited while a type with a
            // size, such as TEXT(50), is passed over.
            if (type != "MEMO" && type != "TEXT") continue;
            if (present.count("qor_memo_i_" + table + "_" + column) &&
                present.count("qor_memo_u_" + table + "_" + column))
                continue;
            complete = false;
            const std::string c = QuoteName(column);
            // Shared by the insert and the update trigger. A text of 4000 characters passes and
            // one of 4001 is aborted; for NULL the length is NULL, the condition is not true, and
            // the row passes.
            const std::string check = " WHEN length(NEW." + c + ") > " + std::to_string(kMaxDemoMemoCharacters) +
                                      " BEGIN SELECT RAISE(ABORT, " +
                                      QuoteText("The field \"" + column + "\" holds at most " +
                                                std::to_string(kMaxDemoMemoCharacters) + " characters.") +
                                      "); END;";
            sql += "CREATE TRIGGER IF NOT EXISTS " + QuoteName("qor_memo_i_" + table + "_" + column) +
                   " BEFORE INSERT ON " + t + check;
            // Fires only for updates that name this column, so changing other fields of a row does
            // not run the check.
            sql += "CREATE TRIGGER IF NOT EXISTS " + QuoteName("qor_memo_u_" + table + "_" + column) +
                   " BEFORE UPDATE OF " + c + " ON " + t + check;
        }
        sqlite3_finalize(q);
    }
    // The read transaction has to end here, because the collected SQL opens with its own BEGIN and
    // SQLite does not nest transactions.
    sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
    if (complete) return;
    sql += "COMMIT;";
    // The triggers go in together: if one statement fails, COMMIT is not reached, and closing the
    // connection rolls back those before it.
    if (sqlite3_exec(f.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        f.Fail("Cannot limit the database \"" + name + "\": ");
}

std::string DrawFishPicture(int speciesNo) {
    // Colours and proportions follow from the number, so every species looks
    // different and the same species always looks the same.
    std::mt19937 gen(static_cast<std::uint32_t>(speciesNo) * 2654435761u);
    std::uniform_int_distribution<int> byte(40, 230);
    const std::uint32_t body = static_cast<std::uint32_t>(byte(gen)) << 16 |
                               static_cast<std::uint32_t>(byte(gen)) << 8 | static_cast<std::uint32_t>(byte(gen));
    const std::uint32_t stripe = Shade(body, 0.55);
    // Half-axes of the body: rx is 22 to 31, ry 9 to 16. The order of the draws from gen is part
    // of the picture; an added or moved draw changes the values that follow it.
    const double rx = 22 + gen() % 10, ry = 9 + gen() % 8;
    const int stripes = static_cast<int>(gen() % 4);

    TRasterImage img(kFishWidth, kFishHeight);
    // The water darkens downwards, from factor 1.15 in the top row to about 0.66 in the bottom
    // one. Later steps paint over it.
    for (int y = 0; y < kFishHeight; ++y)
        for (int x = 0; x < kFishWidth; ++x) Put(img, x, y, Shade(0x3C8CC8, 1.15 - 0.5 * y / kFishHeight));
    const double cx = 42, cy = kFishHeight / 2.0;
    for (int y = 0; y < kFishHeight; ++y)
        for (int x = 0; x < kFishWidth; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy <= 1) {
                // Bands repeat every 40 / (stripes + 1) columns and are up to three pixels wide.
                // With stripes = 1 the period is 20 and they start at x = 2, 22, 42 and 62, of
                // which only the parts inside the ellipse show. Zero means a plain body.
                const bool inStripe = stripes && std::fmod(std::fabs(x - cx + 40), 40.0 / (stripes + 1)) < 2.5;
                // dy runs from -1 at the back to 1 at the belly, giving factors from 1.35 down to
                // 0.65.
                Put(img, x, y, inStripe ? stripe : Shade(body, 1.0 - 0.35 * dy));
            }
            // Tail: a triangle behind the body.
            const double tx = x - (cx + rx - 3);
            if (tx >= 0 && tx <= 18 && std::fabs(y - cy) <= tx * 0.8) Put(img, x, y, stripe);
        }
    const int ex = static_cast<int>(cx - rx * 0.55), ey = static_cast<int>(cy - ry * 0.25);
    // The eye is a disc of radius 2: five dark pixels in the middle with a white rim.
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            if (x * x + y * y <= 4) Put(img, ex + x, ey + y, x * x + y * y <= 1 ? 0x101010 : 0xFFFFFF);

    // Species 3 gives a GIF, 4 a bitmap and 5 a JPEG. Of the numbers with remainder 2, 12 and 32
    // get the wrapped bitmap, while 7 falls through to JPEG.
    switch (speciesNo % 5) {
        case 3:
            return EncodeGif(img);
        case 4:
            return EncodeBmp(img);
        case 2:
            if (speciesNo % 20 == 12) {
                // A bitmap inside an OLE object header, as older files hold them.
                std::string wrapped("\x15\x1C", 2);
                // The header is 2 + 22 = 24 bytes long, so a reader finds the bitmap at offset 24.
                wrapped.append(22, '\0');
                return wrapped + EncodeBmp(img);
            }
            [[fallthrough]];
        default:
            return EncodeJpeg(img, 85);
    }
}

std::vector<std::string> ScriptTables(std::string_view script) {
    std::vector<std::string> tables;
    // Group 1 starts after an optional opening quote, backtick or bracket, so the name comes out
    // bare. The expression is compiled once, on the first call.
    static const std::regex create(R"re(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?["`\[]?(\w+))re", std::regex::icase);
    // The match iterators point into this copy, which must therefore outlive the loop.
    const std::string text(script);
    for (std::sregex_iterator it(text.begin(), text.end(), create), end; it != end; ++it)
        tables.push_back((*it)[1].str());
    return tables;
}

namespace {

// What a look at a database file found. Only a definite sign that the file
// is not the script's database counts as broken: a busy file or one that
// cannot be read raises instead, so that saved rows are never replaced.
enum class TFileState { Complete, Broken };

// Looks up each table in the schema and stops at the first one missing. An empty file opens as a
// database without tables, so it is Broken at the first lookup. With an empty list, a readable
// database counts as Complete.
TFileState ExaminedDatabase(const std::string& path, const std::vector<std::string>& tables) {
    SqliteFile f;
    const std::string name = fs::path(path).filename().string();
    if (sqlite3_open_v2(path.c_str(), &f.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        f.Fail("Cannot open the database \"" + name + "\": ");
    sqlite3_busy_timeout(f.db, kBusyTimeoutMs);
    const auto failed = [&](int rc) {
        // Extended result codes keep the primary code in their low byte, so SQLITE_BUSY_SNAPSHOT
        // (517) is handled as SQLITE_BUSY (5).
        switch (rc & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return TFileState::Broken;
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                throw EDatabaseBusy("The database \"" + name + "\" is in use by another process (" +
                                    sqlite3_errmsg(f.db) + ").");
            default:
                f.Fail("Cannot read the database \"" + name + "\": ");
        }
    };
    sqlite3_stmt* q = nullptr;
    // Not a database at all fails here ("file is not a database").
    if (const int rc = sqlite3_prepare_v2(
            f.db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1, &q, nullptr);
        rc != SQLITE_OK)
        return failed(sqlite3_extended_errcode(f.db));
    // Declared after f and so destroyed before it: the statement is finalized before the
    // connection closes, on every return and throw.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(q, sqlite3_finalize);
    for (const std::string& table : tables) {
        sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(q);
        // A stepped statement must be reset before it can be bound again for the next table. The
        // step's result is already held in rc.
        sqlite3_reset(q);
        if (rc == SQLITE_DONE) return TFileState::Broken;
        if (rc != SQLITE_ROW) return failed(rc);
    }
    return TFileState::Complete;
}

}  // namespace

// Opens read-only, so a path without a file raises EDatabaseError rather than answering false.
bool DatabaseHoldsTables(const std::string& path, const std::vector<std::string>& tables) {
    return ExaminedDatabase(path, tables) == TFileState::Complete;
}

namespace {

// Deletes temporary files whose name carries the pid of a process that no longer exists. It
// depends on the name format CreateDatabaseIfAbsent uses, so change both together. Errors are
// swallowed: a directory that cannot be listed ends the loop, and a file that cannot be deleted
// stays.
void RemoveAbandonedBuilds(const std::string& path) {
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // "<name>.tmp-<pid>-<random>", with SQLite's -journal, -wal, -shm.
        const std::string rest = name.substr(prefix.size());
        // For "4711-99" dash is 4 and the digits before it give pid 4711. Without a dash find
        // returns npos, which the min below cuts to the length of the text.
        const std::size_t dash = rest.find('-');
        pid_t pid = 0;
        const std::from_chars_result read =
            std::from_chars(rest.data(), rest.data() + std::min(dash, rest.size()), pid);
        // Zero and negative values must not reach kill, which takes them as process groups.
        if (read.ec != std::errc() || pid <= 0) continue;
        // A start building beside this one keeps its file.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

}  // namespace

bool CreateDatabaseIfAbsent(const std::string& path, std::string_view scriptResource) {
    std::error_code ec;
    RemoveAbandonedBuilds(path);
    const std::string script(ResourceBytes(scriptResource));
    // A file there counts only with every table of its script: an empty
    // file, another database or a copy cut short is built again.
    const bool replacing = fs::exists(path, ec);
    // Runs before any temporary file exists. If the examination raises because the file is busy or
    // unreadable, nothing has been written and the file keeps its place.
    if (replacing && ExaminedDatabase(path, ScriptTables(script)) == TFileState::Complete) return false;
    // Lies in the target's own directory, so the rename stays within one file system. The random
    // part separates builds inside the same process.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
    try {
        {
            // The inner scope closes the connection before the rename, so SQLite has finished with
            // the file when it takes its final name.
            SqliteFile f;
            if (sqlite3_open_v2(temp.c_str(), &f.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                f.Fail("Cannot create the database \"" + fs::path(path).filename().string() + "\": ");
            sqlite3_busy_timeout(f.db, kBusyTimeoutMs);
            if (sqlite3_exec(f.db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                f.Fail("Cannot build the database \"" + fs::path(path).filename().string() + "\": ");
            sqlite3_stmt* q = nullptr;
            // Preparing fails when the script made no biolife table; the pictures are then skipped
            // without an error.
            if (sqlite3_prepare_v2(f.db, "SELECT \"Species No\" FROM biolife", -1, &q, nullptr) == SQLITE_OK) {
                // The numbers are collected first, so the table is not updated while a query is
                // still walking through it.
                std::vector<int> species;
                while (sqlite3_step(q) == SQLITE_ROW) species.push_back(sqlite3_column_int(q, 0));
                sqlite3_finalize(q);
                sqlite3_stmt* up = nullptr;
                if (sqlite3_prepare_v2(f.db, "UPDATE biolife SET \"Graphic\" = ?1 WHERE \"Species No\" = ?2", -1, &up,
                                       nullptr) != SQLITE_OK)
                    f.Fail("Cannot store the pictures: ");
                for (const int no : species) {
                    const std::string pic = DrawFishPicture(no);
                    sqlite3_bind_blob64(up, 1, pic.data(), pic.size(), SQLITE_TRANSIENT);
                    sqlite3_bind_int(up, 2, no);
                    const int rc = sqlite3_step(up);
                    sqlite3_reset(up);
                    if (rc != SQLITE_DONE) {
                        sqlite3_finalize(up);
                        f.Fail("Cannot store the pictures: ");
                    }
                }
                sqlite3_finalize(up);
            } else {
                sqlite3_finalize(q);
            }
        }
        // Only a complete file takes the name; the log and index of the file
        // it replaces must not be read as the new one's.
        if (replacing)
            for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
        // Replaces an existing target in one step, so another process sees either the old file or
        // the finished one.
        fs::rename(temp, path, ec);
        if (ec)
            throw EDatabaseError("Cannot create the database \"" + fs::path(path).filename().string() +
                                 "\": " + ec.message());
    } catch (...) {
        // Unwinding has already closed the connection. Deletion errors go into ec, so the caller
        // gets the original exception.
        fs::remove(temp, ec);
        fs::remove(temp + "-wal", ec);
        fs::remove(temp + "-shm", ec);
        fs::remove(temp + "-journal", ec);
        throw;
    }
    return true;
}

namespace {

// Pairs a file name with the script that builds it. Creating and limiting both walk this table, so
// a database added here gets both.
constexpr std::pair<std::string_view, std::string_view> kDemoDatabases[] = {{kDemosDatabase, kDemosScript},
                                                                            {kCarsDatabase, kCarsScript}};

// Takes the file path from TADOConnection instead of deriving it here, so the rule that turns a
// Data Source into a file stays in one place.
std::string DemoDatabaseFile(const std::string& folder, std::string_view jetName) {
    TADOConnection c;
    c.SetConnectionString("Data Source=" + (fs::path(folder) / std::string(jetName)).string());
    return c.DatabaseFile();
}

}  // namespace

void CreateDemoDatabases(const std::string& folder) {
    for (const auto& [db, script] : kDemoDatabases) CreateDatabaseIfAbsent(DemoDatabaseFile(folder, db), script);
}

void LimitDemoDatabases(const std::string& folder) {
    for (const auto& [db, script] : kDemoDatabases) LimitDemoDatabase(DemoDatabaseFile(folder, db));
}

// Creation must come first, because limiting raises when a file is absent. On later starts both
// steps find their work done and leave the files unchanged.
void EnsureDemoDatabases(const std::string& folder) {
    CreateDemoDatabases(folder);
    LimitDemoDatabases(folder);
}

}  // namespace qor
