#include "platform/registry/Hive.h"

#include "platform/Folders.h"
#include "platform/TemporaryFile.h"
#include "platform/registry/NameFold.h"
#include "platform/registry/NonBlockingOpen.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw::registry {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

// The hive's own name and those SQLite gives the files it keeps beside it.
const char* const kHiveFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                  "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// A damaged file is told apart from other failures (busy, full disk, I/O).
LONG ResultOf(int sqliteCode, LONG failure)
{
    switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    case SQLITE_CORRUPT:
        return ERROR_REGISTRY_CORRUPT;
    default:
        return failure;
    }
}

// One prepared statement with bound parameters.
class Statement final {
public:
    Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, qint64 number)
    {
        if (code_ == SQLITE_OK)
            code_ = sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    // Always a blob, also when empty (a null pointer would bind NULL).
    Statement& Bind(int index, const QByteArray& bytes)
    {
        if (code_ == SQLITE_OK)
            code_ = sqlite3_bind_blob(stmt_, index, bytes.isEmpty() ? "" : bytes.constData(),
                                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there; code() tells whether the end was reached cleanly.
    bool Next()
    {
        if (code_ != SQLITE_OK && code_ != SQLITE_ROW)
            return false;
        code_ = sqlite3_step(stmt_);
        return code_ == SQLITE_ROW;
    }
    int Run()
    {
        Next();
        return code_ == SQLITE_ROW ? SQLITE_OK : code_;
    }
    int code() const { return code_; }
    qint64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    QByteArray Blob(int column) const
    {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

// Puts a finished file at `to` unless something is there already; true also
// when another process got there first.
bool LinkIntoPlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) == 0 || errno == EEXIST)
        return true;
    // A file system without hard links: a rename that never replaces.
    return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0 ||
           errno == EEXIST;
}

}  // namespace

KeyId RootKeyId(HKEY root) { return static_cast<KeyId>(root - HKEY_CLASSES_ROOT) + 1; }

bool IsRootKeyId(KeyId id)
{
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        if (id == RootKeyId(root))
            return true;
    }
    return false;
}

QString Hive::CurrentPath() { return GetSystemFolder() + QStringLiteral("/registry.db"); }

Hive::Hive(const QString& path) { status_ = Open(path); }

Hive::~Hive()
{
    if (inTransaction_)
        Rollback();
    sqlite3_close_v2(db_);
}

// A new hive is built whole under a private name and then linked into place:
// no process ever opens a half-made hive, and two first writers on a new data
// root never set up one file together (SQLite answers one of them "busy" at
// once there). Whoever loses the race uses the winner's file. The file is
// created owner-only; SQLite gives its -wal and -shm files the same mode.
LONG Hive::CreateHiveFile(const QString& path)
{
    TemporaryFile file = CreateTemporaryBeside(path);
    if (!file.fd.isOpen())
        return ERROR_CANTOPEN;
    (void)file.fd.close();  // empty yet: SQLite writes it through its own descriptor
    const QString name = QFile::decodeName(file.path);
    LONG result = ERROR_SUCCESS;
    {
        Hive fresh(name);
        result = fresh.status();
        // Everything into the file itself before it is linked: its WAL stays
        // behind under the private name, and a short checkpoint at the close
        // (a full disk) would leave a file that reads as damaged.
        if (result == ERROR_SUCCESS)
            result = fresh.Exec("PRAGMA wal_checkpoint(TRUNCATE)", ERROR_CANTWRITE);
    }
    if (result == ERROR_SUCCESS && !LinkIntoPlace(name, path))
        result = ERROR_CANTOPEN;
    // The private name goes, and with it whatever SQLite made beside it: a
    // build that failed on a full disk must not take the last room.
    for (const char* suffix : kHiveFileSuffixes)
        ::unlink((file.path + suffix).constData());
    return result;
}

QString Hive::NonRegularFile(const QString& path)
{
    for (const char* suffix : kHiveFileSuffixes) {
        // stat never opens the file, so a FIFO cannot make it wait.
        struct stat info {};
        if (::stat(QFile::encodeName(path + QLatin1String(suffix)).constData(), &info) == 0 &&
            !S_ISREG(info.st_mode))
            return QFileInfo(path).fileName() + QLatin1String(suffix);
    }
    return {};
}

LONG Hive::Open(const QString& path)
{
    // The check tells the reason; the non-blocking opens keep a FIFO put in
    // place after it from hanging the process.
    MakeSqliteOpensNonBlocking();
    if (!NonRegularFile(path).isEmpty())
        return ERROR_CANTOPEN;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        if (const LONG result = CreateHiveFile(path); result != ERROR_SUCCESS)
            return result;
    }
    const int code =
        sqlite3_open_v2(path.toLocal8Bit().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK)
        return ResultOf(code, ERROR_CANTOPEN);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    // WAL lets one process read while another writes; FULL keeps a committed
    // write through a power loss.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        if (const LONG result = Exec(pragma, ERROR_CANTOPEN); result != ERROR_SUCCESS)
            return result;
    }
    return CreateSchema();
}

LONG Hive::Exec(const char* sql, LONG failure)
{
    Statement statement(db_, sql);
    while (statement.Next()) {
    }
    return ResultOf(statement.code(), failure);
}

LONG Hive::SchemaVersion(qint64* version)
{
    // Read and finished at once: a statement left open would hold a read
    // snapshot that keeps a later write transaction from starting.
    Statement select(db_, "PRAGMA user_version");
    *version = select.Next() ? select.Int(0) : 0;
    return ResultOf(select.code(), ERROR_CANTOPEN);
}

LONG Hive::CreateSchema()
{
    qint64 found = 0;
    if (const LONG result = SchemaVersion(&found); result != ERROR_SUCCESS)
        return result;
    if (found == kSchemaVersion)
        return ERROR_SUCCESS;
    if (found != 0)
        return ERROR_BADDB;  // a newer or foreign layout: leave it alone

    if (const LONG result = Begin(true); result != ERROR_SUCCESS)
        return result;
    // Another process may have created the tables while we waited for the lock.
    if (const LONG result = SchemaVersion(&found); result != ERROR_SUCCESS)
        return result;
    if (found == kSchemaVersion)
        return Commit();

    const char* const tables[] = {
        "CREATE TABLE reg_keys ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " parent INTEGER REFERENCES reg_keys(id),"
        " name BLOB NOT NULL,"
        " fold BLOB NOT NULL,"
        " UNIQUE (parent, fold))",
        "CREATE TABLE reg_values ("
        " key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,"
        " name BLOB NOT NULL,"
        " fold BLOB NOT NULL,"
        " type INTEGER NOT NULL,"
        " data BLOB NOT NULL,"
        " PRIMARY KEY (key, fold))",
    };
    for (const char* sql : tables) {
        if (const LONG result = Exec(sql, ERROR_CANTWRITE); result != ERROR_SUCCESS)
            return result;
    }
    // The persistent roots; HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA hold no keys.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        const QByteArray name = kRootNames[root - HKEY_CLASSES_ROOT];
        Statement insert(db_, "INSERT INTO reg_keys (id, parent, name, fold) VALUES (?, NULL, ?, ?)");
        insert.Bind(1, RootKeyId(root)).Bind(2, name).Bind(3, FoldName(name));
        if (const LONG result = ResultOf(insert.Run(), ERROR_CANTWRITE); result != ERROR_SUCCESS)
            return result;
    }
    // Keys that every installed system has, so that programs may open them
    // without creating them first.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        KeyId parent = RootKeyId(root);
        for (const char* name : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Run"}) {
            if (const LONG result = AddChild(parent, name, &parent); result != ERROR_SUCCESS)
                return result;
        }
    }
    if (const LONG result = Exec("PRAGMA user_version=1", ERROR_CANTWRITE); result != ERROR_SUCCESS)
        return result;
    return Commit();
}

LONG Hive::Begin(bool write)
{
    if (status_ != ERROR_SUCCESS)
        return status_;
    const LONG result = Exec(write ? "BEGIN IMMEDIATE" : "BEGIN", write ? ERROR_CANTWRITE : ERROR_CANTREAD);
    inTransaction_ = result == ERROR_SUCCESS;
    writing_ = write;
    return result;
}

LONG Hive::Commit()
{
    const LONG result = Exec("COMMIT", writing_ ? ERROR_CANTWRITE : ERROR_CANTREAD);
    if (result == ERROR_SUCCESS)
        inTransaction_ = false;
    else
        Rollback();
    return result;
}

void Hive::Rollback()
{
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
}

LONG Hive::FindChild(KeyId parent, const QByteArray& name, KeyId* child)
{
    Statement select(db_, "SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
    select.Bind(1, parent).Bind(2, FoldName(name));
    *child = select.Next() ? select.Int(0) : 0;
    return ResultOf(select.code(), ERROR_CANTREAD);
}

LONG Hive::AddChild(KeyId parent, const QByteArray& name, KeyId* child)
{
    Statement insert(db_, "INSERT INTO reg_keys (parent, name, fold) VALUES (?, ?, ?)");
    insert.Bind(1, parent).Bind(2, name).Bind(3, FoldName(name));
    const LONG result = ResultOf(insert.Run(), ERROR_CANTWRITE);
    *child = result == ERROR_SUCCESS ? sqlite3_last_insert_rowid(db_) : 0;
    return result;
}

LONG Hive::HasChildren(KeyId id, bool* has)
{
    Statement select(db_, "SELECT 1 FROM reg_keys WHERE parent = ? LIMIT 1");
    select.Bind(1, id);
    *has = select.Next();
    return ResultOf(select.code(), ERROR_CANTREAD);
}

LONG Hive::DeleteKey(KeyId id)
{
    Statement remove(db_, "DELETE FROM reg_keys WHERE id = ?");
    remove.Bind(1, id);
    return ResultOf(remove.Run(), ERROR_CANTWRITE);
}

LONG Hive::PathOf(KeyId id, KeyId* root, QList<QByteArray>* folds)
{
    folds->clear();
    // A sound chain ends at one of the roots, which have no parent. A chain
    // that comes back to a key it passed, that runs through a root, or that
    // ends anywhere else is damage; followed blindly it would never end.
    QSet<KeyId> passed;
    for (KeyId current = id;;) {
        Statement select(db_, "SELECT parent, fold FROM reg_keys WHERE id = ?");
        select.Bind(1, current);
        if (!select.Next()) {
            if (select.code() != SQLITE_DONE)
                return ResultOf(select.code(), ERROR_CANTREAD);
            return current == id && !IsRootKeyId(id) ? ERROR_KEY_DELETED : ERROR_REGISTRY_CORRUPT;
        }
        const bool isRoot = IsRootKeyId(current), hasParent = !select.IsNull(0);
        if (isRoot && !hasParent) {
            *root = current;
            return ERROR_SUCCESS;
        }
        if (isRoot || !hasParent)
            return ERROR_REGISTRY_CORRUPT;
        if (passed.contains(current))
            return ERROR_REGISTRY_CORRUPT;
        passed.insert(current);
        folds->prepend(select.Blob(1));
        current = select.Int(0);
    }
}

LONG Hive::ReadValue(KeyId key, const QByteArray& name, std::optional<StoredValue>* value)
{
    Statement select(db_, "SELECT type, data FROM reg_values WHERE key = ? AND fold = ?");
    select.Bind(1, key).Bind(2, FoldName(name));
    if (select.Next())
        *value = StoredValue{static_cast<DWORD>(select.Int(0)), select.Blob(1)};
    else
        value->reset();
    return ResultOf(select.code(), ERROR_CANTREAD);
}

LONG Hive::WriteValue(KeyId key, const QByteArray& name, DWORD type, const QByteArray& data)
{
    // The name keeps the spelling it was first given, like a key's name.
    Statement upsert(db_,
                     "INSERT INTO reg_values (key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
                     " ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    upsert.Bind(1, key).Bind(2, name).Bind(3, FoldName(name)).Bind(4, static_cast<qint64>(type)).Bind(5, data);
    return ResultOf(upsert.Run(), ERROR_CANTWRITE);
}

LONG Hive::DeleteValue(KeyId key, const QByteArray& name, bool* existed)
{
    Statement remove(db_, "DELETE FROM reg_values WHERE key = ? AND fold = ?");
    remove.Bind(1, key).Bind(2, FoldName(name));
    const LONG result = ResultOf(remove.Run(), ERROR_CANTWRITE);
    *existed = result == ERROR_SUCCESS && sqlite3_changes(db_) > 0;
    return result;
}

LONG Hive::ValueNames(KeyId key, QList<QByteArray>* names)
{
    names->clear();
    Statement select(db_, "SELECT name FROM reg_values WHERE key = ?");
    select.Bind(1, key);
    while (select.Next())
        names->append(select.Blob(0));
    return ResultOf(select.code(), ERROR_CANTREAD);
}

LONG Hive::StoredValueName(KeyId key, const QByteArray& name, QByteArray* stored)
{
    Statement select(db_, "SELECT name FROM reg_values WHERE key = ? AND fold = ?");
    select.Bind(1, key).Bind(2, FoldName(name));
    *stored = select.Next() ? select.Blob(0) : QByteArray();
    return ResultOf(select.code(), ERROR_CANTREAD);
}

}  // namespace qw::registry
