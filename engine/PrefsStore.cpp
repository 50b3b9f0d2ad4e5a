/*
 * Keeps preferences in a map in memory and writes changes to SQLite in batches. The constructor
 * loads every row into values_, and reads are then answered from there without touching the
 * database. Each change updates values_ at once and is also noted in pending_ or clearAll_, which
 * save() replays inside one transaction and clears only after the commit. The destructor saves
 * before it closes, since save() does nothing without an open database.
 */
#include "engine/PrefsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Gives a null statement when the SQL cannot be compiled. The owner finalizes the statement on
// leaving scope, which has to happen before sqlite3_close, as that refuses to close a database
// with live statements.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
    return Statement(raw);
}

bool bindText(sqlite3_stmt* s, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
    // Passing the length keeps any zero bytes inside the text.
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string quarantineName(const std::string& path) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
    std::string base = path + ".corrupt-" + std::to_string(seconds);
    std::string name = base;
    // Two bad files set aside within one second still get different names: "p.corrupt-50", then
    // "p.corrupt-50-1", then "p.corrupt-50-2".
    for (int n = 1; fs::exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}
}  // namespace

PrefsStore::PrefsStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {
    if (open() && load()) return;
    log_.error("preferences store '" + path_ + "' is unreadable; starting with an empty store");
    // Closing comes first because SQLite can leave a handle behind even when opening fails, and
    // the file should not be open while it is renamed.
    close();
    quarantine();
    // A load that failed partway may already have put some rows in the map.
    values_.clear();
    if (open() && load()) return;
    log_.error("preferences store '" + path_ + "' cannot be created; values last only for this run");
    close();
    // With this path open() skips creating a directory, and path() reports ":memory:" from now on.
    path_ = ":memory:";
    open();
    load();
}

PrefsStore::~PrefsStore() {
    save();
    close();
}

bool PrefsStore::open() {
    if (path_ != ":memory:") {
        std::error_code ignored;
        // A failure here is ignored because opening the file then fails too and is handled there.
        fs::create_directories(fs::path(path_).parent_path(), ignored);
    }
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 2000);
    return exec("PRAGMA synchronous=FULL") &&
           exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

bool PrefsStore::load() {
    Statement select = prepare(db_, "SELECT key, value FROM prefs");
    if (!select) return false;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        auto text = [&](int column) {
            const auto* bytes = sqlite3_column_text(select.get(), column);
            return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                       static_cast<std::size_t>(sqlite3_column_bytes(select.get(), column)))
                         : std::string();
        };
        values_[text(0)] = text(1);
    }
    // The loop also ends on a read error, so only SQLITE_DONE proves that every row was read.
    // SQLite reads the file lazily, and damage may first show up here.
    return rc == SQLITE_DONE;
}

void PrefsStore::quarantine() {
    std::string kept = quarantineName(path_);
    std::error_code error;
    fs::rename(path_, kept, error);
    // A file that cannot be renamed is deleted instead, to make room for a new store; its content
    // is then not kept.
    if (error) {
        fs::remove(path_, error);
        return;
    }
    log_.warning("unreadable preferences kept as '" + kept + "'");
    // A journal left beside the bad file belongs to it; the new store must not replay it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, kept + suffix, error);
}

void PrefsStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool PrefsStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (message) {
        log_.error(std::string("preferences store: ") + message);
        sqlite3_free(message);
    }
    return false;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PrefsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    pending_[key] = value;
}

void PrefsStore::deleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    // The deletion is noted even if the key was set after the last save; removing a row that isn't
    // there still succeeds.
    pending_[key] = std::nullopt;
}

void PrefsStore::deleteAll() {
    values_.clear();
    // Earlier changes are moot once the table is emptied. After set a, deleteAll, set b, only b is
    // pending, and save() empties the table and then writes b.
    pending_.clear();
    clearAll_ = true;
}

std::vector<std::string> PrefsStore::keys() const {
    std::vector<std::string> list;
    for (const auto& [key, value] : values_) list.push_back(key);
    return list;
}

bool PrefsStore::writePending() {
    // Must run before the pending rows are written, or it would wipe the values set after
    // deleteAll().
    if (clearAll_ && !exec("DELETE FROM prefs")) return false;
    Statement upsert = prepare(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement remove = prepare(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert || !remove) return false;
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* s = value ? upsert.get() : remove.get();
        bool ok = bindText(s, 1, key) && (!value || bindText(s, 2, *value)) && sqlite3_step(s) == SQLITE_DONE;
        // The same statement serves many keys and must be reset before it can be bound again.
        sqlite3_reset(s);
        if (!ok) return false;
    }
    return true;
}

bool PrefsStore::save() {
    if (!db_ || !hasUnsavedChanges()) return true;
    // Takes the write lock up front, so a database locked by another connection is noticed before
    // any row is changed.
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (writePending() && exec("COMMIT")) {
        pending_.clear();
        clearAll_ = false;
        return true;
    }
    // The error text is read before ROLLBACK, which would replace it. pending_ and clearAll_ stay
    // as they are, so the next save() tries everything again.
    log_.error("preferences store: could not save (" + std::string(sqlite3_errmsg(db_)) + ")");
    exec("ROLLBACK");
    return false;
}

}  // namespace engine
