#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct sqlite3;

namespace qw::registry {

using KeyId = qint64;

struct StoredValue {
    DWORD type = 0;
    QByteArray data;
};

// One connection to the hive file, open for one registry call. Every
// operation answers a Win32 result code; a damaged file answers ERROR_BADDB
// or ERROR_REGISTRY_CORRUPT.
class Hive final {
public:
    // Opens the hive at `path`; a missing file is created with its tables and
    // root keys. No open waits, whatever file is found in the hive's place.
    explicit Hive(const QString& path);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    static QString CurrentPath();  // registry.db in the data root

    // The name of the hive file at `path`, or of a file SQLite keeps beside
    // it (-wal, -shm, -journal), that is there but is no regular file (a
    // FIFO, a device, a folder); empty when there is none. Such a hive
    // answers ERROR_CANTOPEN and is never opened.
    static QString NonRegularFile(const QString& path);

    [[nodiscard]] LONG status() const { return status_; }

    // A write transaction takes the write lock at once, so that two processes
    // never both read and then both write.
    [[nodiscard]] LONG Begin(bool write);
    [[nodiscard]] LONG Commit();

    // `*child` is 0 when the key has no such subkey.
    [[nodiscard]] LONG FindChild(KeyId parent, const QByteArray& name, KeyId* child);
    [[nodiscard]] LONG AddChild(KeyId parent, const QByteArray& name, KeyId* child);
    [[nodiscard]] LONG HasChildren(KeyId id, bool* has);
    [[nodiscard]] LONG DeleteKey(KeyId id);
    // Folded names of the key and its ancestors, the key's own last; `*root`
    // is the id of the root key the chain starts under. A deleted key answers
    // ERROR_KEY_DELETED, a chain that loops or misses its root
    // ERROR_REGISTRY_CORRUPT.
    [[nodiscard]] LONG PathOf(KeyId id, KeyId* root, QList<QByteArray>* folds);

    [[nodiscard]] LONG ReadValue(KeyId key, const QByteArray& name, std::optional<StoredValue>* value);
    [[nodiscard]] LONG WriteValue(KeyId key, const QByteArray& name, DWORD type, const QByteArray& data);
    [[nodiscard]] LONG DeleteValue(KeyId key, const QByteArray& name, bool* existed);
    [[nodiscard]] LONG ValueNames(KeyId key, QList<QByteArray>* names);
    // The spelling a value's name was first written with; empty when missing.
    [[nodiscard]] LONG StoredValueName(KeyId key, const QByteArray& name, QByteArray* stored);

private:
    static LONG CreateHiveFile(const QString& path);
    LONG Open(const QString& path);
    LONG SchemaVersion(qint64* version);
    LONG Exec(const char* sql, LONG failure);
    LONG CreateSchema();
    void Rollback();

    sqlite3* db_ = nullptr;
    LONG status_ = ERROR_SUCCESS;
    bool inTransaction_ = false;
    bool writing_ = false;
};

// The key id under which a predefined root's tree is stored.
KeyId RootKeyId(HKEY root);
bool IsRootKeyId(KeyId id);

}  // namespace qw::registry
