#pragma once
// Connection, query and table on SQLite database files. A connection
// string's "Data Source" names the file; a name ending in ".mdb" stands for
// the SQLite file of the same name with the extension ".db". A connection
// holds no handle of its own between operations: each open, post, delete or
// statement borrows one of the handles the process keeps per file (one per
// operation under way at once, a few idle), so that thousands of sessions
// on a database page hold no descriptor each. Handles wait for another's
// lock with a busy time-out instead of failing at once.
// Writes are parameterised statements keyed by the primary key of the table
// a column came from.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/DB.h"
#include "platform/rtl/Classes.h"

struct sqlite3;

namespace qor {

// How long a statement waits for another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

// Switches a handle's checks of references between records on and reads
// the setting back; raises EDatabaseError naming the file `shown` when it
// did not take, since every write would then go unchecked.
void EnforceReferences(sqlite3* db, const std::string& shown);

enum TConnectMode {
    cmUnknown,
    cmRead,
    cmWrite,
    cmReadWrite,
    cmShareDenyRead,
    cmShareDenyWrite,
    cmShareExclusive,
    cmShareDenyNone
};
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };

class TCustomADODataSet;

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }
    // "Key=Value;..." entries; only "Data Source" is used.
    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string v);
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool v) { loginPrompt_ = v; }
    TConnectMode Mode() const { return mode_; }
    void SetMode(TConnectMode v) { mode_ = v; }

    // Opens the database file; a missing file or one that is not a database
    // raises EDatabaseError naming the file.
    void Open();
    // Closes the data sets of this connection first.
    void Close();
    bool Connected() const { return open_; }
    void SetConnected(bool v) { v ? Open() : Close(); }
    // The file the connection string names, after the extension mapping.
    std::string DatabaseFile() const;

    // Runs a statement that returns no rows; answers the rows it changed.
    int Execute(std::string_view sql, const std::vector<Variant>& params = {});

    // Handles the process keeps open for every file together (idle and in
    // use), and how many of them sit idle at most per file.
    static std::size_t OpenHandleCount();
    static constexpr std::size_t kIdleHandlesPerFile = 8;

    // The value of one connection string entry (key without regard to case).
    static std::string ConnectionStringValue(std::string_view connectionString, std::string_view key);

private:
    friend class TCustomADODataSet;
    friend class TADOQuery;
    // A handle borrowed for the object's life; nested uses share it. It goes
    // back with the last use, unless a transaction of its own is still open.
    class THandleUse {
    public:
        explicit THandleUse(TADOConnection& c);
        ~THandleUse();
        THandleUse(const THandleUse&) = delete;
        THandleUse& operator=(const THandleUse&) = delete;
        sqlite3* Db() const { return connection_.db_; }

    private:
        TADOConnection& connection_;
    };
    void GiveHandleBack(bool keepIfInTransaction);

    std::string name_;
    std::string connectionString_;
    bool loginPrompt_ = true;
    TConnectMode mode_ = cmUnknown;
    bool open_ = false;
    // The file and mode of the open, and the handle borrowed while in use.
    std::string file_;
    bool readOnly_ = false;
    sqlite3* db_ = nullptr;
    int uses_ = 0;
    std::vector<TCustomADODataSet*> dataSets_;
};

// Named parameters of a statement, written ":Name" in the SQL text.
class TParameters {
public:
    void SetParamValue(std::string_view name, const Variant& value);
    const Variant* Find(std::string_view name) const;
    void Clear() { values_.clear(); }
    int Count() const { return static_cast<int>(values_.size()); }

private:
    std::vector<std::pair<std::string, Variant>> values_;
};

class TCustomADODataSet : public TDataSet {
public:
    ~TCustomADODataSet() override;

    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* v);
    // All cursors are static: the records of the open are kept in memory.
    TCursorType CursorType() const { return cursorType_; }
    void SetCursorType(TCursorType v) { cursorType_ = v; }
    TADOLockType LockType() const { return lockType_; }
    void SetLockType(TADOLockType v) { lockType_ = v; }
    TParameters& Parameters() { return parameters_; }

protected:
    // The statement to run and its parameters.
    virtual std::string SelectText() const = 0;
    virtual void BindValues(std::vector<std::pair<std::string, Variant>>& named) const;

    void InternalOpen(std::vector<TFieldDef>& defs, std::vector<TDataRecord>& rows) override;
    void InternalPost(const TDataRecord* original, TDataRecord& edited) override;
    void InternalDelete(const TDataRecord& record) override;
    bool InternalRefetch(TDataRecord& record) override;

private:
    friend class TADOConnection;
    // Where a result column came from.
    struct Origin {
        std::string Table, Column;
        bool PrimaryKey = false;
        bool AutoIncrement = false;
    };
    // The connection, or EDatabaseError without one.
    TADOConnection& Conn() const;
    std::vector<std::size_t> KeyColumns(sqlite3* db, const std::string& table) const;
    // Raises the error of a write the database refused: a broken constraint
    // names the field as the page shows it, the database's words go to the
    // error's detail.
    // An update passes the record as read: a key others refer to is named
    // with the records that refer to it.
    [[noreturn]] void RaiseWriteError(sqlite3* db, const TDataRecord& edited,
                                      const TDataRecord* original = nullptr) const;
    // Raises the refusal of deleting a record of table that others still
    // refer to, naming the field and the records that refer to it.
    [[noreturn]] void RaiseStillReferred(sqlite3* db, const std::string& table, const TDataRecord& record) const;
    // The key another session gave the record read as `original` ("Name is
    // now 3"), or empty when it cannot be told from a deletion.
    std::string ChangedKeyText(sqlite3* db, const std::string& table, const std::vector<std::size_t>& keys,
                               const TDataRecord& original) const;
    // Raises why an update of the table's changed columns found no record:
    // deleted, or changed by someone else (naming the fields and what they
    // hold now).
    [[noreturn]] void RaiseUpdateMissed(sqlite3* db, const std::string& table, const std::vector<std::size_t>& cols,
                                        const TDataRecord& original) const;

    TADOConnection* connection_ = nullptr;
    TCursorType cursorType_ = ctStatic;
    TADOLockType lockType_ = ltOptimistic;
    TParameters parameters_;
    std::vector<Origin> origins_;
};

class TADOQuery : public TCustomADODataSet {
public:
    TADOQuery();
    ~TADOQuery() override;
    // The statement; changing it closes the query.
    TStringList& SQL() { return sql_; }
    const TStringList& SQL() const { return sql_; }
    // Runs a statement that returns no rows; answers the rows it changed.
    int ExecSQL();

protected:
    std::string SelectText() const override;

private:
    TStringList sql_;
};

// All records of one table; with a master source, only those whose
// IndexFieldNames (default: MasterFields) equal the master's MasterFields.
class TADOTable : public TCustomADODataSet {
public:
    TADOTable();
    ~TADOTable() override;
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string v);
    TDataSource* MasterSource() const { return masterLink_.DataSource(); }
    void SetMasterSource(TDataSource* v);
    // Field names joined by ';'.
    const std::string& MasterFields() const { return masterFields_; }
    void SetMasterFields(std::string v);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(std::string v) { indexFieldNames_ = std::move(v); }

protected:
    std::string SelectText() const override;
    void BindValues(std::vector<std::pair<std::string, Variant>>& named) const override;

private:
    class MasterLink : public TDataLink {
    public:
        explicit MasterLink(TADOTable& owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override;
        void DataSetChanged() override;
        void DataSetScrolled(int) override { DataSetChanged(); }
        void RecordChanged(TField*) override {}

    private:
        TADOTable& owner_;
    };
    void MasterChanged();
    std::vector<Variant> CurrentMasterValues() const;
    std::vector<std::string> DetailNames() const;
    std::vector<std::string> MasterNames() const;

    std::string tableName_;
    std::string masterFields_, indexFieldNames_;
    MasterLink masterLink_{*this};
    // The master values the open records belong to.
    mutable std::vector<Variant> masterValues_;
};

}  // namespace qor
