/*
 * Gives data sets access to SQLite files. A connection borrows a handle from a process-wide pool
 * for each operation, a data set reads its whole result into records, and edits go back as INSERT,
 * UPDATE or DELETE statements. Opening a data set notes which table and column each result column
 * came from; posting, refetching and deleting build their SQL from those notes, so the open has to
 * come first. Writes run in a transaction that is undone unless committed, and a refused write is
 * turned into a message naming the field and records concerned. A table can also follow a master
 * record by binding its values into its SELECT.
 */
#include "platform/data/ADODB.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

namespace fs = std::filesystem;

void EnforceReferences(sqlite3* db, const std::string& shown) {
    // SQLite leaves references unchecked per handle unless asked, and takes
    // the ask silently where it cannot (inside a transaction, a library
    // built without it): what it answers after is what holds.
    sqlite3_stmt* st = nullptr;
    const bool on = sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_prepare_v2(db, "PRAGMA foreign_keys", -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    sqlite3_finalize(st);
    if (!on)
        throw EDatabaseError("The database file \"" + shown +
                             "\" cannot be opened: its references between records cannot be enforced.");
}

namespace {

// The message is read off the handle, so this has to run before another call on db replaces it.
[[noreturn]] void RaiseDb(sqlite3* db, const std::string& context = {}) {
    throw EDatabaseError(context + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement, finalized with the object.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql, const std::string& context = {}) : db_(db) {
        // The length is passed along, so the view needs no terminating zero. Only the first
        // statement of the text is compiled, since no tail pointer is asked for.
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the statement is dealt
            // with here. After a failed prepare it is null, and finalizing null leaves the error
            // text in place for RaiseDb.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            RaiseDb(db, context);
        }
        // SQLite reports success with a null statement for text that holds only blanks or
        // comments. Raising here lets the other methods rely on stmt_ being set.
        if (!stmt_) throw EDatabaseError(context + "The statement is empty.");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return stmt_; }
    // SQLite's result code of one step.
    int StepCode() { return sqlite3_step(stmt_); }
    // True while rows come; raises on an error.
    bool Step(const std::string& context = {}) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        RaiseDb(db_, context);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Text read from a file another program wrote in the "ANSI" code page is
// turned into UTF-8, as text files are.
std::string ReadText(std::string_view s) { return IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s); }

// The case numbers are the positions of the alternatives in TCellView: 1 integer, 2 double, 3
// text, 4 BLOB. Position 0, a cell without a value, ends in the default and binds NULL. A change
// to the order of the alternatives has to be made here, in ValueText and in InternalOpen too.
void BindCell(sqlite3_stmt* st, int index, const TCellView& v) {
    switch (v.index()) {
        case 1:
            sqlite3_bind_int64(st, index, std::get<std::int64_t>(v));
            break;
        case 2:
            sqlite3_bind_double(st, index, std::get<double>(v));
            break;
        case 3: {
            // Text kept in the file is UTF-8, whatever a caller bound.
            const std::string s = ValidUtf8(std::get<std::string_view>(v));
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Without it the
            // statement would point into s, which is gone at the end of this case, before the
            // statement is stepped.
            sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case 4: {
            // The cell carries a pointer that is followed at once, so a BLOB cell must not hold a
            // null one; a missing BLOB is a cell without a value.
            const std::string& b = std::get<const TBlobData*>(v)->Bytes();
            sqlite3_bind_blob64(st, index, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_bind_null(st, index);
    }
}

void BindVariant(sqlite3_stmt* st, int index, const Variant& v) {
    switch (v.VarType()) {
        case TVarType::Empty:
        case TVarType::Null:
            sqlite3_bind_null(st, index);
            break;
        case TVarType::Integer:
            sqlite3_bind_int64(st, index, v.AsInteger());
            break;
        case TVarType::Boolean:
            sqlite3_bind_int64(st, index, v.AsBoolean() ? 1 : 0);
            break;
        case TVarType::Double:
            sqlite3_bind_double(st, index, v.AsDouble());
            break;
        case TVarType::Date:
            // Dates are kept as text in the ftDateTime form. BindCell has SQLite copy the bytes,
            // so the view need not outlive this one expression.
            BindCell(st, index, std::string_view(DateTimeToStorage(v.AsDateTime(), ftDateTime)));
            break;
        case TVarType::String:
            BindCell(st, index, std::string_view(v.AsString()));
            break;
    }
}

// Goes by the type of the value in the current row, not by the column's declared type, since
// SQLite lets rows hold different types in one column. An integer 5 in one row and the text "five"
// in the next give cells of different alternatives.
TCellValue ColumnCell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_TEXT: {
            // The pointer is fetched before the length: sqlite3_column_text may convert the value,
            // and sqlite3_column_bytes then tells the length of what that pointer leads to.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return ReadText(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
        }
        case SQLITE_BLOB: {
            // SQLite returns a null pointer for a BLOB of zero length, so an empty literal takes
            // its place and the cell stays an empty BLOB rather than no value.
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            return TBlobData::Shared(
                std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
        }
        default:
            return TCellValue{};
    }
}

// Runs statements as one unit: rolled back unless committed. The write lock
// is taken at the start, where the busy time-out can wait for it; a read
// that later wants to write could only fail.
class Transaction {
public:
    // A handle out of autocommit is already inside a transaction, such as one begun through
    // Execute. BEGIN would fail there, so a savepoint is set instead, and the outer transaction
    // then decides whether the work lasts.
    explicit Transaction(sqlite3* db) : db_(db), nested_(!sqlite3_get_autocommit(db)) {
        if (sqlite3_exec(db_, nested_ ? "SAVEPOINT qor_post" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            RaiseDb(db_, "Cannot save the record: ");
    }
    ~Transaction() {
        if (!open_) return;
        if (nested_) {
            // ROLLBACK TO undoes the work but leaves the savepoint itself in place, so RELEASE has
            // to follow. The outer transaction stays open with what it held before.
            sqlite3_exec(db_, "ROLLBACK TO qor_post", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE qor_post", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    void Commit() {
        // When this raises, open_ is still true, so the destructor rolls back while the exception
        // passes. Clearing the flag before the call would leave a refused COMMIT with its
        // transaction open.
        if (sqlite3_exec(db_, nested_ ? "RELEASE qor_post" : "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            RaiseDb(db_, "Cannot save the record: ");
        open_ = false;
    }

private:
    sqlite3* db_;
    bool nested_;
    bool open_ = true;
};

// Being a char array, it needs a std::string as the other operand of +, which is why literals
// joined to it are wrapped in std::string(...).
const char kPostError[] = "Cannot save the record: ";

// Handles of the process, shared by every connection: per file and mode,
// the idle ones and the inode they were opened on (a file replaced under
// the same name gets new handles).
class THandlePool {
public:
    // The pool is built on first use, which C++ guards against several threads arriving at once,
    // and it is destroyed when the process ends.
    static THandlePool& Get() {
        static THandlePool pool;
        return pool;
    }
    // Closes the idle handles only; one that is out with a connection belongs to that connection
    // until Give.
    ~THandlePool() {
        for (auto& [key, idle] : idle_)
            for (const TIdle& h : idle) sqlite3_close_v2(h.db);
    }
    THandlePool(const THandlePool&) = delete;
    THandlePool& operator=(const THandlePool&) = delete;

    // Hands out the idle handle returned last if the path still leads to the file it was opened
    // on, and opens a new one when none fits. The mutex is released for the open, which may wait
    // for another process's lock, so that other threads can use the pool meanwhile. The handle is
    // counted only after the open has succeeded, so a throw leaves the count right.
    sqlite3* Take(const std::string& file, bool readOnly) {
        struct stat st {};
        const bool exists = ::stat(file.c_str(), &st) == 0;
        {
            std::lock_guard lock(mutex_);
            auto& idle = idle_[{file, readOnly}];
            while (!idle.empty()) {
                const TIdle h = idle.back();
                idle.pop_back();
                // A missing file or another device or inode means the handle still reads the file
                // that used to be there. Such handles are closed as the loop meets them: with two
                // stale ones idle, both go and a new one is opened.
                if (exists && h.dev == st.st_dev && h.ino == st.st_ino) {
                    inUse_[h.db] = {st.st_dev, st.st_ino};
                    return h.db;
                }
                sqlite3_close_v2(h.db);
                --open_;
            }
        }
        sqlite3* db = OpenHandle(file, readOnly);
        std::lock_guard lock(mutex_);
        ++open_;
        // The inode comes from the stat made before the open. If the file is replaced in between,
        // the handle carries the old inode, and a later Take sees the difference and closes it.
        inUse_[db] = {exists ? st.st_dev : 0, exists ? st.st_ino : 0};
        return db;
    }
    // Takes ownership of db back. The file and mode must be the ones it was taken with, as they
    // choose the idle list it joins. A handle is closed and uncounted when reuse is false or when
    // that list already holds kIdleHandlesPerFile.
    void Give(const std::string& file, bool readOnly, sqlite3* db, bool reuse) {
        std::lock_guard lock(mutex_);
        const auto it = inUse_.find(db);
        const std::pair<dev_t, ino_t> node = it == inUse_.end() ? std::pair<dev_t, ino_t>{} : it->second;
        if (it != inUse_.end()) inUse_.erase(it);
        auto& idle = idle_[{file, readOnly}];
        if (reuse && idle.size() < TADOConnection::kIdleHandlesPerFile) {
            idle.push_back({db, node.first, node.second});
            return;
        }
        sqlite3_close_v2(db);
        --open_;
    }
    std::size_t OpenCount() {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    THandlePool() = default;
    struct TIdle {
        sqlite3* db;
        dev_t dev;
        ino_t ino;
    };
    // The database's words, and the system's where a file could not be
    // opened or read: out of descriptors is not a broken file.
    static std::string Reason(sqlite3* db) {
        std::string msg = sqlite3_errmsg(db);
        // The low byte of an SQLite code is its primary code, so extended codes match as well:
        // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, which is SQLITE_IOERR.
        const int code = sqlite3_errcode(db) & 0xff;
        if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && sqlite3_system_errno(db) != 0)
            msg += " (" + std::system_category().message(sqlite3_system_errno(db)) + ")";
        return msg;
    }
    static sqlite3* OpenHandle(const std::string& file, bool readOnly) {
        const std::string shown = fs::path(file).filename().string();
        // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
        // SQLITE_OPEN_NOFOLLOW refuses a path that is a symbolic link.
        const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
        sqlite3* db = nullptr;
        // SQLite hands out a handle even when the open fails, unless it had no memory for one. The
        // reason is therefore read from it first and the handle closed after; closing null is a
        // no-op.
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string msg = db ? Reason(db) : "out of memory";
            sqlite3_close_v2(db);
            throw EDatabaseError("The database file \"" + shown + "\" cannot be opened: " + msg);
        }
        // Set before the first query, so that reading the schema already waits for a lock held
        // elsewhere instead of failing at once.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Reading the schema finds a file that is not a database.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string msg = Reason(db);
            sqlite3_close_v2(db);
            throw EDatabaseError("The database file \"" + shown + "\" cannot be read: " + msg);
        }
        try {
            // EnforceReferences throws without closing the handle, and nothing else owns it yet,
            // so it is closed here before the exception goes on.
            EnforceReferences(db, shown);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        return db;
    }

    // Guards idle_, inUse_ and open_.
    std::mutex mutex_;
    std::map<std::pair<std::string, bool>, std::vector<TIdle>> idle_;
    // The device and inode of the handles now lent out, kept so that Give can store them with a
    // handle when it becomes idle.
    std::unordered_map<sqlite3*, std::pair<dev_t, ino_t>> inUse_;
    // Counts the handles lent out as well as the idle ones.
    std::size_t open_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// TADOConnection

TADOConnection::TADOConnection() = default;

// The teardown mark comes first, so that closing a master here does not make a table that follows
// it read again. The data sets may live on after the connection; clearing their pointers keeps
// their own destructors from reaching into a list that is gone.
TADOConnection::~TADOConnection() {
    const TDataTeardown teardown;
    Close();
    for (TCustomADODataSet* ds : dataSets_) ds->connection_ = nullptr;
}

std::size_t TADOConnection::OpenHandleCount() { return THandlePool::Get().OpenCount(); }

// Lends the connection's handle for the life of this object and opens the connection if need be.
// Uses nest: InternalPost holds one while InternalRefetch makes another, so the count goes 1, 2,
// 1, 0 and the handle goes back only at 0. If opening or taking throws, the count has not yet been
// raised and stays right.
TADOConnection::THandleUse::THandleUse(TADOConnection& c) : connection_(c) {
    c.Open();
    // With no use counted, db_ can still be set because an earlier use left a transaction open.
    // That transaction lives on this handle alone, so the handle is used again and no other is
    // taken.
    if (c.uses_ == 0 && !c.db_) c.db_ = THandlePool::Get().Take(c.file_, c.readOnly_);
    ++c.uses_;
}

TADOConnection::THandleUse::~THandleUse() {
    if (--connection_.uses_ == 0) connection_.GiveHandleBack(true);
}

// The end of a use passes true, so a transaction begun in one Execute is still there for the next.
// Close passes false, and then the handle leaves the connection whatever its state. db_ is cleared
// in the same step, so the handle cannot be given back twice.
void TADOConnection::GiveHandleBack(bool keepIfInTransaction) {
    if (!db_) return;
    const bool inTransaction = !sqlite3_get_autocommit(db_);
    if (inTransaction && keepIfInTransaction) return;
    // A handle left inside a transaction is closed, which rolls it back.
    THandlePool::Get().Give(file_, readOnly_, std::exchange(db_, nullptr), !inTransaction);
}

void TADOConnection::SetConnectionString(std::string v) {
    if (v == connectionString_) return;
    Close();
    connectionString_ = std::move(v);
}

// Walks the name=value parts and returns the value of the first matching name, or an empty string
// when there is none. For Data Source="a;b";Mode=x and the key Mode, the first pass reads a;b as a
// value, steps over the ';' behind the closing quote, and the second pass returns x.
std::string TADOConnection::ConnectionStringValue(std::string_view cs, std::string_view key) {
    std::size_t i = 0;
    while (i < cs.size()) {
        const std::size_t eq = cs.find('=', i);
        if (eq == std::string_view::npos) break;
        const std::string name = Trim(cs.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < cs.size() && cs[j] == ' ') ++j;
        std::string value;
        if (j < cs.size() && (cs[j] == '"' || cs[j] == '\'')) {
            // Quoted value; a doubled quote stands for one.
            const char q = cs[j++];
            while (j < cs.size()) {
                if (cs[j] == q) {
                    if (j + 1 < cs.size() && cs[j + 1] == q) {
                        // So "a""b" gives a"b: the pair adds one quote and moves two characters
                        // on, and only a single quote ends the value.
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += cs[j++];
            }
            // Searching from behind the closing quote keeps a ';' inside the quotes from ending
            // the value; anything between that quote and the next ';' is skipped.
            const std::size_t semi = cs.find(';', j);
            j = semi == std::string_view::npos ? cs.size() : semi;
        } else {
            const std::size_t semi = cs.find(';', j);
            const std::size_t end = semi == std::string_view::npos ? cs.size() : semi;
            value = Trim(cs.substr(j, end - j));
            j = end;
        }
        if (SameText(name, key)) return value;
        // j is at the ';' or at the end of the text, so i lands on the next name or one past the
        // end, where the loop stops.
        i = j + 1;
    }
    return {};
}

// A connection string that names an .mdb file is served by the .db file beside it: "shop.mdb"
// loses its last 4 characters and becomes "shop.db". Other names are used as they stand.
std::string TADOConnection::DatabaseFile() const {
    std::string file = ConnectionStringValue(connectionString_, "Data Source");
    if (EndsText(".mdb", file)) file = file.substr(0, file.size() - 4) + ".db";
    return file;
}

void TADOConnection::Open() {
    if (open_) return;
    const std::string file = DatabaseFile();
    if (file.empty()) throw EDatabaseError("The connection names no database file.");
    const std::string shown = fs::path(file).filename().string();
    std::error_code ec;
    // The error_code overload keeps the file system from throwing its own exception; a path that
    // cannot be examined is reported like a missing one.
    if (!fs::is_regular_file(file, ec)) throw EDatabaseError("The database file \"" + shown + "\" does not exist.");
    file_ = file;
    // The file and mode are fixed here for as long as the connection is open. Take and Give both
    // use these copies, so a handle returns to the list it came from even if mode_ is changed in
    // between.
    readOnly_ = mode_ == cmRead;
    // A handle is borrowed once, so that a file that is no database fails
    // here as before.
    THandlePool::Get().Give(file_, readOnly_, THandlePool::Get().Take(file_, readOnly_), true);
    // Set last, so a throw above leaves the connection closed and the next Open starts afresh.
    open_ = true;
}

void TADOConnection::Close() {
    if (!open_) return;
    // Runs over a copy of the list, so the loop stays valid if closing a data set changes
    // dataSets_.
    for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(dataSets_)) ds->Close();
    GiveHandleBack(false);
    uses_ = 0;
    open_ = false;
}

int TADOConnection::Execute(std::string_view sql, const std::vector<Variant>& params) {
    const THandleUse use(*this);
    Statement st(use.Db(), sql);
    // SQLite numbers parameters from 1, hence i + 1. Parameters beyond the values given stay NULL.
    for (std::size_t i = 0; i < params.size(); ++i) BindVariant(st.Get(), static_cast<int>(i + 1), params[i]);
    // Runs the statement to its end, dropping any rows; a failure raises from Step.
    while (st.Step()) {
    }
    return sqlite3_changes(use.Db());
}

// ---------------------------------------------------------------------------
// TParameters

void TParameters::SetParamValue(std::string_view name, const Variant& value) {
    // A name that is already there has its value replaced, so the list holds one entry per name
    // and Find has no duplicates to choose from.
    for (auto& [n, v] : values_)
        if (SameText(n, name)) {
            v = value;
            return;
        }
    values_.emplace_back(std::string(name), value);
}

// Returns a pointer into values_, or null for a name that was not set. It should be used before
// another value is set, as adding one may move the entries.
const Variant* TParameters::Find(std::string_view name) const {
    for (const auto& [n, v] : values_)
        if (SameText(n, name)) return &v;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TCustomADODataSet

TCustomADODataSet::~TCustomADODataSet() {
    // Cutting the connection closes the data set and takes it off the connection's list. If the
    // connection went first, it has already cleared the pointer and SetConnection returns at once.
    const TDataTeardown teardown;
    SetConnection(nullptr);
}

// Closes first, since the records shown were read through the old connection. A data set is listed
// only by the connection it points to; the connection's Close and destructor rely on that list to
// reach it.
void TCustomADODataSet::SetConnection(TADOConnection* v) {
    if (v == connection_) return;
    Close();
    if (connection_) std::erase(connection_->dataSets_, this);
    connection_ = v;
    if (connection_) connection_->dataSets_.push_back(this);
}

TADOConnection& TCustomADODataSet::Conn() const {
    if (!connection_) throw EDatabaseError(Name() + ": Missing Connection or ConnectionString");
    return *connection_;
}

// Adds nothing here; TADOTable overrides it to supply the values of its master record.
void TCustomADODataSet::BindValues(std::vector<std::pair<std::string, Variant>>& named) const { (void)named; }

// Fills defs, origins_ and the records by one shared index: position i in each of them means the
// same result column. KeyColumns and the methods that write depend on this, so a column must not
// be added to or dropped from just one of them.
void TCustomADODataSet::InternalOpen(std::vector<TFieldDef>& defs, std::vector<TDataRecord>& rows) {
    const TADOConnection::THandleUse use(Conn());
    sqlite3* db = use.Db();
    const std::string context = Name().empty() ? std::string() : Name() + ": ";
    Statement st(db, SelectText(), context);
    sqlite3_stmt* s = st.Get();
    std::vector<std::pair<std::string, Variant>> named;
    BindValues(named);
    const int params = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= params; ++i) {
        const char* pn = sqlite3_bind_parameter_name(s, i);
        // A plain ? has no name to look up and stays NULL.
        if (!pn || !*pn) continue;
        // SQLite gives the name with its leading mark, which is dropped here: ":OrderNo" is looked
        // up as "OrderNo".
        const std::string_view bare(pn + 1);
        const Variant* v = parameters_.Find(bare);
        // A value from BindValues takes precedence over one of the same name in parameters_. A
        // parameter found in neither stays NULL.
        for (const auto& [n, val] : named)
            if (SameText(n, bare)) v = &val;
        if (v) BindVariant(s, i, *v);
    }

    const int n = sqlite3_column_count(s);
    defs.assign(static_cast<std::size_t>(n), TFieldDef{});
    origins_.assign(static_cast<std::size_t>(n), Origin{});
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) {
        TFieldDef& d = defs[i];
        std::string name = sqlite3_column_name(s, i) ? sqlite3_column_name(s, i) : "";
        // Repeated names (joins) get a suffix so that every field is found.
        std::string unique = name;
        // Three columns named id become id, id_1 and id_2: the third finds both id and id_1 taken
        // and goes on to 2. Names are compared in upper case, so ID and id clash too.
        for (int k = 1; seen.count(UpperCase(unique)); ++k) unique = name + "_" + IntToStr(k);
        seen.insert(UpperCase(unique));
        d.Name = unique;
        // SQLite returns null for an expression, which has no declared type; it is passed on as
        // empty text.
        const char* decl = sqlite3_column_decltype(s, i);
        d.DataType = FieldTypeFromDeclared(decl ? decl : "", d.Size);
        Origin& o = origins_[i];
        // These give the column behind the result, not its alias: for SELECT OrderNo AS n the
        // origin is OrderNo, which is the name an UPDATE needs. The calls exist only in an SQLite
        // built with SQLITE_ENABLE_COLUMN_METADATA.
        const char* table = sqlite3_column_table_name(s, i);
        const char* column = sqlite3_column_origin_name(s, i);
        const char* dbName = sqlite3_column_database_name(s, i);
        if (table && column) {
            o.Table = table;
            o.Column = column;
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db, dbName, table, column, nullptr, nullptr, &notNull, &pk, &autoinc) ==
                SQLITE_OK) {
                o.PrimaryKey = pk != 0;
                o.AutoIncrement = autoinc != 0;
                d.PrimaryKey = o.PrimaryKey;
            }
            // The table assigns such a key itself, so the field is made read-only, and
            // InternalPost refuses an update that changes it.
            if (o.AutoIncrement && (d.DataType == ftInteger || d.DataType == ftLargeint)) d.DataType = ftAutoInc;
            d.ReadOnly = d.DataType == ftAutoInc;
        } else {
            // Computed columns have no place to be written back to.
            d.ReadOnly = true;
        }
    }
    // Each row's values are seen where the statement holds them and copied
    // once, into the record's own block; only text in another code page and
    // BLOBs are made apart first.
    std::vector<TCellView> views(static_cast<std::size_t>(n));
    // Owns the values that ColumnCell makes, one slot per column, so the views into them hold
    // until the row has been copied into its record.
    std::vector<TCellValue> made(static_cast<std::size_t>(n));
    while (st.Step(context)) {
        for (int i = 0; i < n; ++i) {
            TCellView& v = views[static_cast<std::size_t>(i)];
            switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    v.emplace<1>(sqlite3_column_int64(s, i));
                    break;
                case SQLITE_FLOAT:
                    v.emplace<2>(sqlite3_column_double(s, i));
                    break;
                case SQLITE_TEXT: {
                    // The bytes belong to SQLite and last until the next step. The record is built
                    // from the view before that, at the end of this pass.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    const std::string_view text(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
                    if (IsValidUtf8(text)) {
                        v.emplace<3>(text);
                        break;
                    }
                    [[fallthrough]];
                }
                // NULLs arrive here as well, and give a cell without a value.
                default: {
                    TCellValue& held = made[static_cast<std::size_t>(i)];
                    held = ColumnCell(s, i);
                    v = CellView(held);
                }
            }
        }
        rows.push_back(TDataRecord{TRecordValues(views), 0});
    }
    // The rows are all read: the pages the connection kept while reading go
    // back, rather than stay with the session for as long as it lives.
    sqlite3_db_release_memory(db);
    // Columns without a declared type take the type of their first value.
    for (int i = 0; i < n; ++i) {
        if (defs[i].DataType != ftUnknown) continue;
        // Stays a string when the result has no rows or holds nothing but NULLs in this column.
        // Otherwise the first value that is not NULL decides: NULL, 7, "x" gives index 1 at the
        // second row and so ftLargeint.
        defs[i].DataType = ftString;
        for (const TDataRecord& r : rows) {
            const std::size_t k = r.Values[i].index();
            if (k == 0) continue;
            defs[i].DataType = k == 1 ? ftLargeint : k == 2 ? ftFloat : k == 3 ? ftString : ftBlob;
            break;
        }
    }
}

// Returns the positions in the result of the columns that identify a record of table, in key
// order. An empty list means that the record cannot be addressed, and the callers then refuse to
// write or skip the reread.
std::vector<std::size_t> TCustomADODataSet::KeyColumns(sqlite3* db, const std::string& table) const {
    std::vector<std::size_t> keys;
    Statement st(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    bool any = false;
    while (st.Step()) {
        any = true;
        const std::string pk = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
        bool found = false;
        for (std::size_t i = 0; i < origins_.size(); ++i)
            if (origins_[i].Table == table && SameText(origins_[i].Column, pk)) {
                keys.push_back(i);
                found = true;
                break;
            }
        // Part of a key could match other records. With a key of OrderNo and Pos and a query that
        // shows only OrderNo, no column is returned at all.
        if (!found) return {};
    }
    // any is false here only for a table without a primary key, because a key column missing from
    // the result has already returned above.
    if (any) return keys;
    // A table without a primary key: every plain column of it in the result.
    for (std::size_t i = 0; i < origins_.size(); ++i)
        if (origins_[i].Table == table && !FieldDefs()[i].ReadOnly && FieldDefs()[i].DataType != ftBlob &&
            FieldDefs()[i].DataType != ftGraphic)
            keys.push_back(i);
    return keys;
}

namespace {

// Characters of UTF-8 text.
std::size_t CharacterCount(std::string_view s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. "é" is C3 A9 in UTF-8:
    // C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so the result is 1.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A text longer than its column's declared size ("VARCHAR(30)") is refused,
// as the database engines that declare sizes do, before anything is written.
void CheckTextSize(const TFieldDef& def, const TCellView& value) {
    // A size of zero or less sets no limit. Cells that hold no text, NULL among them, pass because
    // get_if returns null for them. With a size of 30, a text of 30 characters passes and one of
    // 31 is refused.
    if (def.DataType != ftString || def.Size <= 0) return;
    const std::string_view* text = std::get_if<std::string_view>(&value);
    if (text && CharacterCount(*text) > static_cast<std::size_t>(def.Size))
        throw EDatabaseError(kPostError + std::string("field '") + def.Name + "' holds at most " +
                             std::to_string(def.Size) + " characters.");
}

}  // namespace

namespace {

// A stored value as a message shows it.
std::string ValueText(const TCellView& v) {
    switch (v.index()) {
        case 1:
            return IntToStr(std::get<std::int64_t>(v));
        case 2:
            return FloatToStr(std::get<double>(v));
        case 3:
            return std::string(std::get<std::string_view>(v));
        default:
            return {};
    }
}

// Where an identifier (quoted or bare) first appears in an expression;
// npos when it does not.
std::size_t IdentifierAt(std::string_view expr, std::string_view name) {
    const std::size_t quoted = expr.find(QuoteIdentifier(name));
    std::size_t bare = std::string_view::npos;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // A match counts only as a whole word. Looking for No in "OrderNo > 0 AND No < 9", the match
    // at 5 follows a letter and is passed over, and the one at 16 is taken.
    for (std::size_t at = expr.find(name); at != std::string_view::npos; at = expr.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !word(expr[at - 1])) && (end == expr.size() || !word(expr[end]))) {
            bare = at;
            break;
        }
    }
    // npos is the largest value of its type, so the smaller of the two is the place found, or npos
    // if neither form appears.
    return std::min(quoted, bare);
}

// The single-column references a table declares: its column, the table
// and column referred to (a reference to a primary key names none).
struct TReference {
    std::string from, table, to;
};
std::vector<TReference> ReferencesOf(sqlite3* db, const std::string& table) {
    std::vector<TReference> refs;
    Statement st(db,
                 "SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?1) WHERE id IN "
                 "(SELECT id FROM pragma_foreign_key_list(?1) GROUP BY id HAVING count(*) = 1)");
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (st.Step()) {
        const auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st.Get(), i);
            // SQLite gives NULL for the referred column when the declaration names none. It
            // becomes an empty string here, which ReferredColumn takes to mean the primary key.
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        refs.push_back({text(0), text(1), text(2)});
    }
    return refs;
}

// The referred column, or the referred table's one-column primary key.
std::string ReferredColumn(sqlite3* db, const TReference& ref) {
    if (!ref.to.empty()) return ref.to;
    Statement st(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0");
    sqlite3_bind_text(st.Get(), 1, ref.table.c_str(), -1, SQLITE_TRANSIENT);
    std::string name;
    if (st.Step()) name = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
    // A second row means a key of several columns, so there is no one column to name. If the first
    // step found no key, SQLite runs the finished statement again, which again gives no row, and
    // the empty name is returned.
    return st.Step() ? std::string() : name;
}

// The records of another table that refer to a value, as a refusal names
// them: "3 records of orders refer to" and " (OrderNo 1003, 1052 and 1060)",
// the first few by their key, with how many more.
struct TReferring {
    std::string subject, named;
};
constexpr int kNamedReferrers = 3;
TReferring Referring(sqlite3* db, const std::string& child, const std::string& from, const TCellView& value) {
    // The count covers every referring record, while the query further down reads only the first
    // few; the difference becomes the "others" in the text.
    Statement count(db, "SELECT count(*) FROM " + QuoteIdentifier(child) + " WHERE " + QuoteIdentifier(from) + " = ?1");
    BindCell(count.Get(), 1, value);
    const std::int64_t n = count.Step() ? sqlite3_column_int64(count.Get(), 0) : 0;
    TReferring r;
    r.subject =
        std::to_string(n) + (n == 1 ? " record of " : " records of ") + child + (n == 1 ? " refers to" : " refer to");
    std::vector<std::string> keys;
    Statement pk(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
    sqlite3_bind_text(pk.Get(), 1, child.c_str(), -1, SQLITE_TRANSIENT);
    while (pk.Step()) keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(pk.Get(), 0)));
    // A table without a key has no name for its records: the count says it.
    if (keys.empty()) return r;
    std::string columns;
    for (std::size_t k = 0; k < keys.size(); ++k) columns += (k ? ", " : "") + QuoteIdentifier(keys[k]);
    Statement first(db, "SELECT " + columns + " FROM " + QuoteIdentifier(child) + " WHERE " + QuoteIdentifier(from) +
                            " = ?1 ORDER BY " + columns + " LIMIT " + std::to_string(kNamedReferrers));
    BindCell(first.Get(), 1, value);
    std::vector<std::string> names;
    while (first.Step()) {
        std::string name;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // One key column is named once, before the first record.
            if (keys.size() > 1 || names.empty()) name += (k ? " " : "") + keys[k] + " ";
            name += ValueText(CellView(ColumnCell(first.Get(), static_cast<int>(k))));
        }
        names.push_back(std::move(name));
    }
    if (names.empty()) return r;
    // Names of several columns are parted by "; ", since each reads like "OrderNo 1003 Pos 2".
    const std::string between = keys.size() > 1 ? "; " : ", ";
    // With 5 records keyed by OrderNo, 3 are named and more is 2, giving " (OrderNo 1003, 1052,
    // 1060 and 2 others)". The word " and " comes before the last name only when nothing is left
    // over, so it does not appear twice.
    const std::int64_t more = n - static_cast<std::int64_t>(names.size());
    r.named = " (";
    for (std::size_t i = 0; i < names.size(); ++i)
        r.named += (i == 0 ? "" : i + 1 == names.size() && more <= 0 ? " and " : between) + names[i];
    if (more > 0) r.named += " and " + std::to_string(more) + (more == 1 ? " other" : " others");
    r.named += ")";
    return r;
}

// The records of any table that refer to value in table's column, or
// nothing when none does.
std::optional<TReferring> ReferredBy(sqlite3* db, const std::string& table, const std::string& column,
                                     const TCellView& value) {
    // The table names are gathered first, then the references of each table are tried in turn. The
    // search ends at the first one with a matching record, so a message names one table even if
    // several refer to the value.
    std::vector<std::string> children;
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.Step()) children.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables.Get(), 0)));
    for (const std::string& child : children)
        for (const TReference& ref : ReferencesOf(db, child)) {
            if (!SameText(ref.table, table) || !SameText(ReferredColumn(db, ref), column)) continue;
            Statement any(db, "SELECT 1 FROM " + QuoteIdentifier(child) + " WHERE " + QuoteIdentifier(ref.from) +
                                  " = ?1 LIMIT 1");
            BindCell(any.Get(), 1, value);
            // The probe stops at one match; the full count and the naming of records run only for
            // the reference that has one.
            if (any.Step()) return Referring(db, child, ref.from, value);
        }
    return std::nullopt;
}

// Whether some record of table holds value in column.
bool AnyHolds(sqlite3* db, const std::string& table, const std::string& column, const TCellView& value) {
    Statement st(db, "SELECT 1 FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier(column) + " = ?1 LIMIT 1");
    BindCell(st.Get(), 1, value);
    return st.Step();
}

}  // namespace

// Ends in a throw on every path. It must be called straight after the failed step: the code and
// text are copied from the handle first, because the lookups further down run statements that
// replace them. original is null for an insert.
void TCustomADODataSet::RaiseWriteError(sqlite3* db, const TDataRecord& edited, const TDataRecord* original) const {
    const int code = sqlite3_extended_errcode(db);
    const std::string raw = sqlite3_errmsg(db);
    // "UNIQUE constraint failed: orders.OrderNo" names table and column;
    // a CHECK names its expression.
    const std::size_t colon = raw.find(": ");
    // A view into raw, which therefore has to stay unchanged while named is in use.
    const std::string_view named =
        colon == std::string::npos ? std::string_view() : std::string_view(raw).substr(colon + 2);
    // One past the last position stands for "no column found".
    std::size_t column = origins_.size();
    if (code == SQLITE_CONSTRAINT_CHECK) {
        // The column named earliest in the expression is taken. In "Qty > 0 AND Price > 1" Qty is
        // at 0 and Price at 12, so Qty is chosen whatever their order in the result.
        std::size_t first = std::string_view::npos;
        for (std::size_t i = 0; i < origins_.size(); ++i)
            if (!origins_[i].Column.empty())
                if (const std::size_t at = IdentifierAt(named, origins_[i].Column); at < first) {
                    first = at;
                    column = i;
                }
    } else {
        // A key of several columns is listed as "lines.OrderNo, lines.Pos", and its first column
        // is taken. In "lines.OrderNo" the dot at 5 splits the table from the column; without a
        // comma the whole text is kept.
        const std::string_view one = named.substr(0, named.find(", "));
        const std::size_t dot = one.find('.');
        if (dot != std::string_view::npos)
            for (std::size_t i = 0; i < origins_.size(); ++i)
                if (origins_[i].Table == one.substr(0, dot) && origins_[i].Column == one.substr(dot + 1)) {
                    column = i;
                    break;
                }
    }
    std::string message;
    if (column < origins_.size()) {
        const TField* field = FindField(FieldDefs()[column].Name);
        const std::string label = field ? field->DisplayLabel() : FieldDefs()[column].Name;
        const std::string value = ValueText(edited.Values[column]);
        if (code == SQLITE_CONSTRAINT_NOTNULL)
            message = label + " is required";
        else if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            message = label + ": " + value + " is already used by another record";
        else if (code == SQLITE_CONSTRAINT_CHECK)
            message = label + ": " + value + " is not allowed";
    } else if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
        // SQLite names no column: the first field whose value no record of
        // the table it refers to holds.
        for (std::size_t i = 0; i < origins_.size() && message.empty(); ++i) {
            // A cell without a value refers to nothing, so it cannot be what broke the reference.
            if (origins_[i].Table.empty() || edited.Values[i].index() == 0) continue;
            for (const TReference& ref : ReferencesOf(db, origins_[i].Table)) {
                if (!SameText(ref.from, origins_[i].Column)) continue;
                const std::string to = ReferredColumn(db, ref);
                // A reference whose target column cannot be told is passed over, as is one whose
                // record exists.
                if (to.empty() || AnyHolds(db, ref.table, to, edited.Values[i])) continue;
                const TField* field = FindField(FieldDefs()[i].Name);
                message = (field ? field->DisplayLabel() : FieldDefs()[i].Name) + ": " + ValueText(edited.Values[i]) +
                          " matches no record of " + ref.table;
                break;
            }
        }
        // Else a key changed that other records still refer to.
        for (std::size_t i = 0; original && i < origins_.size() && message.empty(); ++i) {
            if (origins_[i].Table.empty() || SameCell(edited.Values[i], original->Values[i])) continue;
            const std::optional<TReferring> by =
                ReferredBy(db, origins_[i].Table, origins_[i].Column, original->Values[i]);
            if (!by) continue;
            const TField* field = FindField(FieldDefs()[i].Name);
            message = (field ? field->DisplayLabel() : FieldDefs()[i].Name) + ": " + ValueText(original->Values[i]) +
                      " cannot change, " + by->subject + " it" + by->named;
        }
        if (message.empty()) message = "The record refers to a record that does not exist";
    }
    // The readable text becomes the message and SQLite's own goes into the detail. When no field
    // could be named, SQLite's text is the message and there is no detail.
    EDatabaseError error(message.empty() ? kPostError + raw : message);
    if (!message.empty()) error.SetDetail(kPostError + raw);
    throw error;
}

// Without an original the record is inserted; otherwise one UPDATE is run per table that has
// changes, in a single transaction. Once something has been written, edited is filled with what
// the database now holds, such as keys and defaults. A failure throws before the commit, and the
// transaction undoes what was done.
void TCustomADODataSet::InternalPost(const TDataRecord* original, TDataRecord& edited) {
    const TADOConnection::THandleUse use(Conn());
    sqlite3* db = use.Db();
    // An update checks only the cells it changes, so a text already in the file that is too long
    // does not block a change to another field.
    for (std::size_t i = 0; i < origins_.size(); ++i)
        if (!original || !SameCell(edited.Values[i], original->Values[i]))
            CheckTextSize(FieldDefs()[i], edited.Values[i]);
    if (!original) {
        // A new record goes to the table of the first column that has one.
        std::string table;
        for (const Origin& o : origins_)
            if (!o.Table.empty()) {
                table = o.Table;
                break;
            }
        if (table.empty()) throw EDatabaseError(kPostError + std::string("the query has no table to insert into."));
        std::vector<std::size_t> cols;
        for (std::size_t i = 0; i < origins_.size(); ++i) {
            // Cells without a value are left out of the INSERT, so that the table's defaults and
            // automatic keys apply; an explicit NULL would take the place of a default.
            if (edited.Values[i].index() == 0) continue;
            if (origins_[i].Table != table)
                throw EDatabaseError(kPostError +
                                     std::string("a record of a query over several tables cannot be inserted."));
            cols.push_back(i);
        }
        Transaction tx(db);
        std::string sql = "INSERT INTO " + QuoteIdentifier(table);
        // SQLite does not accept an empty column list, so a record without any value uses this
        // form.
        if (cols.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (std::size_t k = 0; k < cols.size(); ++k) {
                names += (k ? ", " : "") + QuoteIdentifier(origins_[cols[k]].Column);
                marks += k ? ", ?" : "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
        Statement ins(db, sql, kPostError);
        for (std::size_t k = 0; k < cols.size(); ++k)
            BindCell(ins.Get(), static_cast<int>(k + 1), edited.Values[cols[k]]);
        if (ins.StepCode() != SQLITE_DONE) RaiseWriteError(db, edited);
        // Read back what the table filled in (keys, defaults).
        std::vector<std::size_t> mine;
        std::string names;
        for (std::size_t i = 0; i < origins_.size(); ++i)
            if (origins_[i].Table == table) {
                names += (mine.empty() ? "" : ", ") + QuoteIdentifier(origins_[i].Column);
                mine.push_back(i);
            }
        // The rowid finds the new record even when its key was assigned by the table and is not
        // yet in edited.
        Statement back(db, "SELECT " + names + " FROM " + QuoteIdentifier(table) + " WHERE rowid = ?1");
        // Read on the same handle that ran the insert, because SQLite keeps the last rowid per
        // handle; another connection's insert cannot change it.
        sqlite3_bind_int64(back.Get(), 1, sqlite3_last_insert_rowid(db));
        if (back.Step())
            for (std::size_t k = 0; k < mine.size(); ++k)
                edited.Values.Set(mine[k], ColumnCell(back.Get(), static_cast<int>(k)));
        tx.Commit();
        return;
    }

    // Changes are grouped by table, because one UPDATE can write to only one table of a joined
    // query.
    std::map<std::string, std::vector<std::size_t>> changed;
    for (std::size_t i = 0; i < origins_.size(); ++i) {
        if (SameCell(edited.Values[i], original->Values[i])) continue;
        if (origins_[i].Table.empty() || FieldDefs()[i].ReadOnly)
            throw EDatabaseError(kPostError + std::string("field '") + FieldDefs()[i].Name + "' cannot be modified.");
        changed[origins_[i].Table].push_back(i);
    }
    // Nothing differs from what was read, so neither a transaction nor a reread is made.
    if (changed.empty()) return;
    Transaction tx(db);
    for (const auto& [table, cols] : changed) {
        const std::vector<std::size_t> keys = KeyColumns(db, table);
        if (keys.empty())
            throw EDatabaseError(kPostError + std::string("the query holds no key of table \"") + table + "\".");
        std::string sql = "UPDATE " + QuoteIdentifier(table) + " SET ";
        for (std::size_t k = 0; k < cols.size(); ++k)
            sql += (k ? ", " : "") + QuoteIdentifier(origins_[cols[k]].Column) + " = ?";
        std::string where;
        for (std::size_t k = 0; k < keys.size(); ++k)
            where += (k ? " AND " : "") + QuoteIdentifier(origins_[keys[k]].Column) + " IS ?";
        // For a changed Note the statement reads: UPDATE orders SET Note = ? WHERE rowid = (SELECT
        // rowid FROM orders WHERE OrderNo IS ? LIMIT 1) AND Note IS ?. The inner query holds the
        // update to one row even where a table without a key has equal rows. IS is used because =
        // does not match NULL with NULL.
        sql += " WHERE rowid = (SELECT rowid FROM " + QuoteIdentifier(table) + " WHERE " + where + " LIMIT 1)";
        // Only while the columns it changes still hold what was read: a
        // change saved by someone else since is never overwritten unseen;
        // changes to other columns merge.
        for (const std::size_t c : cols) sql += " AND " + QuoteIdentifier(origins_[c].Column) + " IS ?";
        Statement up(db, sql, kPostError);
        // The three loops must follow the order of the marks in the SQL: new values, key, old
        // values. The key is taken from the original, so the key itself can be edited: changing 5
        // to 6 sets 6 where the key is still 5.
        int p = 1;
        for (const std::size_t c : cols) BindCell(up.Get(), p++, edited.Values[c]);
        for (const std::size_t k : keys) BindCell(up.Get(), p++, original->Values[k]);
        for (const std::size_t c : cols) BindCell(up.Get(), p++, original->Values[c]);
        if (up.StepCode() != SQLITE_DONE) RaiseWriteError(db, edited, original);
        // No row means the key is gone or a changed column no longer holds what was read. The
        // throw also undoes updates already made to other tables of the same record.
        if (sqlite3_changes(db) != 1) RaiseUpdateMissed(db, table, cols, *original);
    }
    tx.Commit();
    // What others saved in the other columns comes with the record.
    InternalRefetch(edited);
}

// Used when the old key finds no record any more. Returns text such as "OrderNo is now 1007" if
// exactly one record matches in the columns outside the key, and an empty string otherwise, which
// the caller reports as a deletion.
std::string TCustomADODataSet::ChangedKeyText(sqlite3* db, const std::string& table,
                                              const std::vector<std::size_t>& keys, const TDataRecord& original) const {
    // The one record that still holds everything else as it was read is
    // this record under a key someone else gave it.
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < origins_.size(); ++i)
        if (origins_[i].Table == table && std::find(keys.begin(), keys.end(), i) == keys.end()) others.push_back(i);
    // Without other columns there is nothing to recognise the record by.
    if (others.empty()) return {};
    std::string names, where;
    for (std::size_t k = 0; k < keys.size(); ++k) names += (k ? ", " : "") + QuoteIdentifier(origins_[keys[k]].Column);
    for (std::size_t k = 0; k < others.size(); ++k)
        where += (k ? " AND " : "") + QuoteIdentifier(origins_[others[k]].Column) + " IS ?";
    // Two rows are enough to tell one match from several.
    Statement find(db, "SELECT " + names + " FROM " + QuoteIdentifier(table) + " WHERE " + where + " LIMIT 2",
                   kPostError);
    for (std::size_t k = 0; k < others.size(); ++k)
        BindCell(find.Get(), static_cast<int>(k + 1), original.Values[others[k]]);
    if (!find.Step(kPostError)) return {};
    // The text is built before the second step below, since that step moves the statement off the
    // row whose cells are read here.
    std::string text;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const TCellValue current = ColumnCell(find.Get(), static_cast<int>(k));
        const TField* field = FindField(FieldDefs()[keys[k]].Name);
        text += (k ? ", " : "") + (field ? field->DisplayLabel() : FieldDefs()[keys[k]].Name) +
                (current.index() == 0 ? " is now empty" : " is now " + ValueText(CellView(current)));
    }
    // Two such records: which one it became cannot be told.
    return find.Step(kPostError) ? std::string() : text;
}

// Ends in a throw on every path. Looks the record up by its old key alone, without the test on the
// changed columns, which tells a record that is gone or has a new key from one whose fields
// differ.
void TCustomADODataSet::RaiseUpdateMissed(sqlite3* db, const std::string& table, const std::vector<std::size_t>& cols,
                                          const TDataRecord& original) const {
    const std::vector<std::size_t> keys = KeyColumns(db, table);
    std::string names, where;
    for (std::size_t k = 0; k < cols.size(); ++k) names += (k ? ", " : "") + QuoteIdentifier(origins_[cols[k]].Column);
    for (std::size_t k = 0; k < keys.size(); ++k)
        where += (k ? " AND " : "") + QuoteIdentifier(origins_[keys[k]].Column) + " IS ?";
    Statement now(db, "SELECT " + names + " FROM " + QuoteIdentifier(table) + " WHERE " + where + " LIMIT 1",
                  kPostError);
    for (std::size_t k = 0; k < keys.size(); ++k)
        BindCell(now.Get(), static_cast<int>(k + 1), original.Values[keys[k]]);
    if (!now.Step(kPostError)) {
        const std::string key = ChangedKeyText(db, table, keys, original);
        throw EUpdateConflict(
            kPostError + (key.empty() ? std::string("the record was deleted by someone else since "
                                                    "it was shown.")
                                      : "the record was changed by someone else since it was shown: " + key + "."));
    }
    std::string changed;
    for (std::size_t k = 0; k < cols.size(); ++k) {
        const TCellValue current = ColumnCell(now.Get(), static_cast<int>(k));
        // Only the edited columns are compared, with the value that was read. If Qty was read as 3
        // and is now 5, the text says "Qty is now 5"; a change to a field the user did not edit
        // causes no conflict.
        if (SameCell(CellView(current), original.Values[cols[k]])) continue;
        const TField* field = FindField(FieldDefs()[cols[k]].Name);
        const std::string value = ValueText(CellView(current));
        changed += (changed.empty() ? "" : ", ") + (field ? field->DisplayLabel() : FieldDefs()[cols[k]].Name) +
                   (current.index() == 0 ? " is now empty" : " is now " + value);
    }
    throw EUpdateConflict("The record was changed by someone else since it was shown" +
                          (changed.empty() ? std::string() : ": " + changed) +
                          ". Nothing was saved; the record shows its current values.");
}

// Rereads the record by the key it holds now, table by table. Returns false if one of them no
// longer has it, and then record is untouched, because the new values are put in only after the
// tables have been read. True can also mean that nothing could be reread.
bool TCustomADODataSet::InternalRefetch(TDataRecord& record) {
    // Before an open there are no origins, and with another number of values the positions would
    // not match the columns.
    if (origins_.empty() || record.Values.size() != origins_.size()) return true;
    const TADOConnection::THandleUse use(Conn());
    sqlite3* db = use.Db();
    std::map<std::string, std::vector<std::size_t>> byTable;
    for (std::size_t i = 0; i < origins_.size(); ++i)
        if (!origins_[i].Table.empty()) byTable[origins_[i].Table].push_back(i);
    std::vector<TCellValue> fresh(origins_.size());
    // Tells a column that was read as NULL from one that was not read, since both leave an empty
    // cell in fresh.
    std::vector<bool> read(origins_.size(), false);
    for (const auto& [table, cols] : byTable) {
        const std::vector<std::size_t> keys = KeyColumns(db, table);
        // Without a key the record cannot be found again; it stays as read.
        if (keys.empty()) continue;
        std::string names, where;
        for (std::size_t k = 0; k < cols.size(); ++k)
            names += (k ? ", " : "") + QuoteIdentifier(origins_[cols[k]].Column);
        for (std::size_t k = 0; k < keys.size(); ++k)
            where += (k ? " AND " : "") + QuoteIdentifier(origins_[keys[k]].Column) + " IS ?";
        Statement st(db, "SELECT " + names + " FROM " + QuoteIdentifier(table) + " WHERE " + where + " LIMIT 1");
        for (std::size_t k = 0; k < keys.size(); ++k)
            BindCell(st.Get(), static_cast<int>(k + 1), record.Values[keys[k]]);
        if (!st.Step()) return false;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            fresh[cols[k]] = ColumnCell(st.Get(), static_cast<int>(k));
            read[cols[k]] = true;
        }
    }
    std::vector<TCellView> views(origins_.size());
    // Computed columns and those of tables without a usable key keep the value they had.
    for (std::size_t i = 0; i < views.size(); ++i) views[i] = read[i] ? CellView(fresh[i]) : record.Values[i];
    record.Values.Assign(views);
    return true;
}

// Deletes from the table of the first column that has one, the same choice InternalPost makes for
// an insert. For a joined query only that table's record goes; the others stay.
void TCustomADODataSet::InternalDelete(const TDataRecord& record) {
    const TADOConnection::THandleUse use(Conn());
    sqlite3* db = use.Db();
    std::string table;
    for (const Origin& o : origins_)
        if (!o.Table.empty()) {
            table = o.Table;
            break;
        }
    if (table.empty()) throw EDatabaseError("Cannot delete the record: the query has no table.");
    const std::vector<std::size_t> keys = KeyColumns(db, table);
    if (keys.empty())
        throw EDatabaseError("Cannot delete the record: the query holds no key of table \"" + table + "\".");
    std::string where;
    for (std::size_t k = 0; k < keys.size(); ++k)
        where += (k ? " AND " : "") + QuoteIdentifier(origins_[keys[k]].Column) + " IS ?";
    Transaction tx(db);
    Statement del(db,
                  "DELETE FROM " + QuoteIdentifier(table) + " WHERE rowid = (SELECT rowid FROM " +
                      QuoteIdentifier(table) + " WHERE " + where + " LIMIT 1)",
                  "Cannot delete the record: ");
    int p = 1;
    for (const std::size_t k : keys) BindCell(del.Get(), p++, record.Values[k]);
    if (del.StepCode() != SQLITE_DONE) {
        // Has to come before any other call on db, as RaiseStillReferred takes SQLite's text from
        // the handle. It ends in a throw, so the general error below serves the other failures.
        if (sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_FOREIGNKEY) RaiseStillReferred(db, table, record);
        RaiseDb(db, "Cannot delete the record: ");
    }
    // No row means the key no longer finds the record. The throw comes before the commit.
    if (sqlite3_changes(db) != 1)
        throw EDatabaseError("Cannot delete the record: it was changed or deleted by another user.");
    tx.Commit();
}

// Looks for a column of the record whose value other records refer to, and gives a message like
// "Cannot delete the record: 3 records of orders refer to its CustNo 12 (OrderNo 1003, 1052 and
// 1060)."
void TCustomADODataSet::RaiseStillReferred(sqlite3* db, const std::string& table, const TDataRecord& record) const {
    // Taken first, because the lookups below run statements on the same handle and replace its
    // error text.
    const std::string detail = std::string("Cannot delete the record: ") + sqlite3_errmsg(db);
    std::string message;
    for (std::size_t i = 0; i < origins_.size() && message.empty(); ++i) {
        if (origins_[i].Table != table) continue;
        const std::optional<TReferring> by = ReferredBy(db, table, origins_[i].Column, record.Values[i]);
        if (!by) continue;
        const TField* field = FindField(FieldDefs()[i].Name);
        message = "Cannot delete the record: " + by->subject + " its " +
                  (field ? field->DisplayLabel() : FieldDefs()[i].Name) + " " + ValueText(record.Values[i]) +
                  by->named + ".";
    }
    EDatabaseError error(message.empty() ? "Cannot delete the record: other records refer to it." : message);
    error.SetDetail(detail);
    throw error;
}

// ---------------------------------------------------------------------------
// TADOQuery

TADOQuery::TADOQuery() {
    // The records and origins belong to the statement they were read with, so a change of the text
    // closes the query instead of leaving them beside another statement.
    sql_.OnChange = [this](TStringList&) {
        if (Active()) Close();
    };
}

TADOQuery::~TADOQuery() {
    const TDataTeardown teardown;
    // The handler captures this object, so it is removed before the members are destroyed.
    sql_.OnChange = nullptr;
    Close();
}

std::string TADOQuery::SelectText() const { return sql_.Text(); }

// Runs the text without making records. Named parameters are looked up as in InternalOpen, without
// their leading mark, and those not set stay NULL.
int TADOQuery::ExecSQL() {
    if (!Connection()) throw EDatabaseError(Name() + ": Missing Connection or ConnectionString");
    const TADOConnection::THandleUse use(*Connection());
    Statement st(use.Db(), sql_.Text());
    const int params = sqlite3_bind_parameter_count(st.Get());
    for (int i = 1; i <= params; ++i) {
        const char* pn = sqlite3_bind_parameter_name(st.Get(), i);
        if (!pn || !*pn) continue;
        if (const Variant* v = Parameters().Find(pn + 1)) BindVariant(st.Get(), i, *v);
    }
    while (st.Step()) {
    }
    return sqlite3_changes(use.Db());
}

// ---------------------------------------------------------------------------
// TADOTable

TADOTable::TADOTable() = default;

TADOTable::~TADOTable() {
    // Closed first: cutting the master link then reads nothing.
    const TDataTeardown teardown;
    Close();
    masterLink_.SetDataSource(nullptr);
}

void TADOTable::SetTableName(std::string v) {
    if (v == tableName_) return;
    Close();
    tableName_ = std::move(v);
}

void TADOTable::SetMasterSource(TDataSource* v) {
    masterLink_.SetDataSource(v);
    MasterChanged();
}

// Takes effect at once: MasterChanged compares the values the new names select with those last
// bound, and reads an open table again if they differ.
void TADOTable::SetMasterFields(std::string v) {
    masterFields_ = std::move(v);
    MasterChanged();
}

namespace {
std::vector<std::string> SplitNames(std::string_view s) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The <= also lets a last, empty piece through, which is then dropped. "OrderNo; Pos;" is 13
    // long: pieces start at 0, 8 and 13, and give OrderNo, Pos and nothing.
    while (start <= s.size()) {
        std::size_t end = s.find(';', start);
        if (end == std::string_view::npos) end = s.size();
        std::string n = Trim(s.substr(start, end - start));
        if (!n.empty()) names.push_back(std::move(n));
        start = end + 1;
    }
    return names;
}
}  // namespace

std::vector<std::string> TADOTable::MasterNames() const { return SplitNames(masterFields_); }
// Detail and master names are paired by position, so both lists need the same length and order.
// indexFieldNames_ serves where the columns are named differently in the two tables.
std::vector<std::string> TADOTable::DetailNames() const {
    return SplitNames(indexFieldNames_.empty() ? masterFields_ : indexFieldNames_);
}

std::string TADOTable::SelectText() const {
    if (tableName_.empty()) throw EDatabaseError(Name() + ": Missing TableName");
    std::string sql = "SELECT * FROM " + QuoteIdentifier(tableName_);
    if (MasterSource() && !masterFields_.empty()) {
        const auto detail = DetailNames();
        // With OrderNo as the only field this gives WHERE OrderNo = :qor_master0. The names must
        // match those BindValues makes. A comparison with NULL by = finds no rows, so an empty
        // master gives an empty detail.
        for (std::size_t i = 0; i < detail.size(); ++i)
            sql += (i ? " AND " : " WHERE ") + QuoteIdentifier(detail[i]) + " = :qor_master" +
                   IntToStr(static_cast<std::int64_t>(i));
    }
    return sql;
}

void TADOTable::BindValues(std::vector<std::pair<std::string, Variant>>& named) const {
    if (!MasterSource() || masterFields_.empty()) return;
    // Remembered as the values the records were read with; MasterChanged compares against them to
    // decide whether to read again.
    masterValues_ = CurrentMasterValues();
    for (std::size_t i = 0; i < masterValues_.size(); ++i)
        named.emplace_back("qor_master" + IntToStr(static_cast<std::int64_t>(i)), masterValues_[i]);
}

// Gives one value per master name whatever the state of the master, so the positions stay in step
// with the parameters. A master that is missing, closed or empty gives Null for each.
std::vector<Variant> TADOTable::CurrentMasterValues() const {
    std::vector<Variant> values;
    TDataSet* master = masterLink_.DataSet();
    for (const std::string& n : MasterNames()) {
        if (master && master->Active() && !master->IsEmpty()) {
            const TField& f = master->FieldByName(n);
            values.push_back(f.IsNull() ? Null() : f.AsVariant());
        } else {
            values.push_back(Null());
        }
    }
    return values;
}

// Called for each signal from the master, many of which leave the linked values as they were.
// Comparing them first avoids a new read when, say, another field of the master was edited.
void TADOTable::MasterChanged() {
    std::vector<Variant> values = CurrentMasterValues();
    auto same = [&] {
        // The sizes differ after the list was cleared or after the master fields were changed to
        // another number of names; that counts as a change.
        if (values.size() != masterValues_.size()) return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].IsNull() != masterValues_[i].IsNull()) return false;
            if (!values[i].IsNull() && VarToStr(values[i]) != VarToStr(masterValues_[i])) return false;
        }
        return true;
    };
    if (same()) return;
    if (!Active()) {
        // A closed table has nothing to reread; its next open binds the master's values afresh.
        masterValues_ = std::move(values);
        return;
    }
    if (TDataTeardown::Active()) {
        // A master (or this table) going away: nothing is read, and a
        // pending edit is cancelled, never posted. The next change of the
        // master reads again.
        masterValues_.clear();
        DropRecords();
        return;
    }
    // Reading binds (and remembers) the master's values; a pending edit
    // that cannot be posted leaves the old ones, so the next change tries
    // again.
    Refresh();
    // The rows now belong to another master record, so the position in the old ones means nothing.
    First();
}

void TADOTable::MasterLink::ActiveChanged() { owner_.MasterChanged(); }
void TADOTable::MasterLink::DataSetChanged() { owner_.MasterChanged(); }

}  // namespace qor
