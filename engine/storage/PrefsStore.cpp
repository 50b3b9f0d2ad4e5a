/*
 * Keeps string preferences in a map in memory and mirrors them to an SQLite file. The constructor
 * opens the file, checks it and loads its rows, and turns each kind of failure into a wait, a
 * fresh file or an in-memory database. Setters change values_ at once and note the change in
 * pending_ or clearAll_; save() replays those notes in one transaction and forgets them only after
 * the commit. Once loaded, values are read from the map and not from the database. The SQLite
 * helpers report by result code, and some leave a text in lastError_.
 */
#include "engine/storage/PrefsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The first try waits only briefly for a lock: a lock held that long is said in the log
// before the longer wait begins.
constexpr int kFirstBusyWaitMs = 200;
// Later writes wait this long for a reader of another program to let go.
constexpr int kWriteBusyWaitMs = 2000;
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Statements must be finalized before close(), since sqlite3_close refuses a connection that still
// has some. The helpers below hold them in locals, so they are gone when the helper returns.
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(code == SQLITE_OK ? raw : nullptr);
}

bool bindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// The length is taken from SQLite rather than from a terminating zero, so a text with zero bytes
// inside comes back whole; an SQL NULL becomes an empty string.
std::string columnText(sqlite3_stmt* s, int column) {
    const auto* bytes = sqlite3_column_text(s, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                 : std::string();
}

std::string quarantineName(const std::string& path) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string base = path + ".corrupt-" + std::to_string(seconds);
    std::string name = base;
    // A second file set aside within the same second gets a counter: base, then base-1, then
    // base-2.
    for (int n = 1; fs::exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string secondsText(double seconds) { return std::to_string(static_cast<long long>(std::lround(seconds))) + " s"; }
}  // namespace

PrefsStore::PrefsStore(std::string path, Log& log, double lockWaitSeconds) : path_(std::move(path)), log_(log) {
    std::error_code ignored;
    fs::create_directories(fs::path(path_).parent_path(), ignored);
    removeLinks();
    OpenResult result = openAndLoad(kFirstBusyWaitMs);
    if (result == OpenResult::Locked) {
        log_.warning("preferences store '" + path_ + "' is locked by another program; waiting up to " + secondsText(lockWaitSeconds));
        result = openAndLoad(static_cast<int>(lockWaitSeconds * 1000));
    }
    // Lets one damaged file be replaced; if the new one is found damaged too, the loop ends in
    // memory instead of setting files aside again and again.
    bool quarantined = false;
    for (;;) {
        switch (result) {
            case OpenResult::Ok: return;
            case OpenResult::Locked:
                startInMemory("is still locked after " + secondsText(lockWaitSeconds) +
                              "; this run keeps its values in memory and leaves the file alone");
                return;
            case OpenResult::DiskFull:
                removeIfLeftEmpty();
                startInMemory("cannot be written: the disk is full; values last only for this run");
                return;
            case OpenResult::Failed:
                removeIfLeftEmpty();
                startInMemory("cannot be opened (" + lastError_ + "); values last only for this run");
                return;
            case OpenResult::Damaged:
                if (quarantined) {
                    startInMemory("cannot be made anew (" + lastError_ + "); values last only for this run");
                    return;
                }
                log_.error("preferences store '" + path_ + "' is damaged (" + lastError_ + "); starting with an empty store");
                quarantine();
                quarantined = true;
                result = openAndLoad(kFirstBusyWaitMs);
                break;
        }
    }
}

// Last try to write pending changes; it does not wait for the back-off, and what fails here is
// lost with the object.
PrefsStore::~PrefsStore() {
    save();
    close();
}

PrefsStore::OpenResult PrefsStore::openAndLoad(int busyWaitMs) {
    close();
    values_.clear();
    // SQLite reads the file only when a statement needs it, so a file that is no database shows up
    // in the steps below rather than here.
    int code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db_, busyWaitMs);
        code = exec("PRAGMA synchronous=FULL");
    }
    if (code == SQLITE_OK) code = exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    if (code == SQLITE_OK) code = checkIntegrity();
    if (code == SQLITE_OK) code = load();
    if (code != SQLITE_OK) {
        // The text is taken before close(), which ends the connection it comes from. A message
        // already set by exec() or checkIntegrity() is kept.
        if (lastError_.empty()) lastError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        close();
        values_.clear();
        return classify(code);
    }
    sqlite3_busy_timeout(db_, kWriteBusyWaitMs);
    return OpenResult::Ok;
}

PrefsStore::OpenResult PrefsStore::classify(int code) {
    // An extended code keeps its primary code in the low byte: 261, SQLITE_BUSY_RECOVERY, gives 5,
    // SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return OpenResult::Locked;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return OpenResult::Damaged;
        case SQLITE_FULL: return OpenResult::DiskFull;
        default: return OpenResult::Failed;
    }
}

void PrefsStore::startInMemory(const std::string& why) {
    log_.error("preferences store '" + path_ + "' " + why);
    inMemoryOnly_ = true;
    close();
    values_.clear();
    // The same table in a private database lets save() and writePending() run unchanged, though
    // nothing reaches the file.
    if (sqlite3_open(":memory:", &db_) == SQLITE_OK) exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

void PrefsStore::removeLinks() {
    // A link in the store's place (or a journal's) would have the store written into a file
    // elsewhere, or made where the link points: the link goes, and the store is made here.
    // Links further up the path (a data folder on another disk) are the user's and stay.
    std::vector<std::string> names{path_};
    for (const char* suffix : kJournalSuffixes) names.push_back(path_ + suffix);
    for (const auto& name : names) {
        std::error_code error;
        // symlink_status looks at the name itself, where status would follow the link. A missing
        // name is no link and is passed over.
        if (!fs::is_symlink(fs::symlink_status(name, error))) continue;
        fs::remove(name, error);
        if (error) log_.error("preferences store: cannot remove the link '" + name + "': " + error.message());
        else log_.warning("preferences store: '" + name + "' was a link; it is removed, and what it points to left alone");
    }
}

void PrefsStore::removeIfLeftEmpty() {
    // An empty file holds no values: it is what a creation that failed leaves behind, and
    // a later start must not take it for a store, nor keep it aside as a damaged one.
    std::error_code error;
    if (!fs::is_regular_file(path_, error) || fs::file_size(path_, error) != 0 || error) return;
    fs::remove(path_, error);
    for (const char* suffix : kJournalSuffixes) fs::remove(path_ + suffix, error);
}

int PrefsStore::checkIntegrity() {
    int code = SQLITE_OK;
    Statement check = prepare(db_, "PRAGMA quick_check", code);
    if (!check) return code;
    code = sqlite3_step(check.get());
    if (code != SQLITE_ROW) return code;
    // quick_check gives the single row "ok" when it finds nothing wrong, else rows that describe
    // problems; the first is enough for the log.
    std::string verdict = columnText(check.get(), 0);
    if (verdict == "ok") return SQLITE_OK;
    lastError_ = "integrity check: " + excerpt(verdict);
    return SQLITE_CORRUPT;
}

int PrefsStore::load() {
    int code = SQLITE_OK;
    Statement select = prepare(db_, "SELECT key, value FROM prefs", code);
    if (!select) return code;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) values_[columnText(select.get(), 0)] = columnText(select.get(), 1);
    // Anything but SQLITE_DONE means the rows stopped early; openAndLoad() then clears the part
    // already read.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

void PrefsStore::quarantine() {
    std::string kept = quarantineName(path_);
    std::error_code error;
    fs::rename(path_, kept, error);
    if (error) {
        fs::remove(path_, error);
        return;
    }
    log_.warning("damaged preferences kept as '" + kept + "'");
    // A journal left beside the bad file belongs to it; the new store must not replay it.
    for (const char* suffix : kJournalSuffixes)
        if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, kept + suffix, error);
}

// May be called with nothing open. A failed sqlite3_open_v2 usually still leaves a handle, which
// is released here as well.
void PrefsStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int PrefsStore::exec(const char* sql) {
    // Cleared first, so that a text found after this call does not come from an earlier one.
    lastError_.clear();
    char* message = nullptr;
    int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (message) {
        lastError_ = message;
        sqlite3_free(message);
    }
    return code;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

// One entry per key: of several changes before a save only the last is written.
void PrefsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    pending_[key] = value;
}

void PrefsStore::deleteKey(const std::string& key) {
    // values_ already reflects the pending changes, so a key missing here has nothing further to
    // delete.
    if (values_.erase(key) == 0) return;
    pending_[key] = std::nullopt;
}

// Earlier pending changes are dropped because the whole table will be emptied; later ones gather
// in pending_ and are written after that.
void PrefsStore::deleteAll() {
    values_.clear();
    pending_.clear();
    clearAll_ = true;
}

std::vector<std::string> PrefsStore::keys() const {
    std::vector<std::string> list;
    for (const auto& [key, value] : values_) list.push_back(key);
    return list;
}

int PrefsStore::writePending() {
    int code = SQLITE_OK;
    // The clearing comes first: after deleteAll() and setString("a", "1") the table is emptied and
    // then given a, so the new value survives.
    if (clearAll_ && (code = exec("DELETE FROM prefs")) != SQLITE_OK) return code;
    Statement upsert = prepare(db_,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               code);
    if (!upsert) return code;
    Statement remove = prepare(db_, "DELETE FROM prefs WHERE key = ?1", code);
    if (!remove) return code;
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* s = value ? upsert.get() : remove.get();
        if (!bindText(s, 1, key) || (value && !bindText(s, 2, *value))) return SQLITE_NOMEM;
        code = sqlite3_step(s);
        // A statement must be reset before it is bound and stepped again; code already holds the
        // result of the step.
        sqlite3_reset(s);
        if (code != SQLITE_DONE) return code;
    }
    return SQLITE_OK;
}

std::string PrefsStore::commitPending() {
    // IMMEDIATE takes the write lock at once, so a file locked by another program is met here,
    // before any row has changed.
    int code = exec("BEGIN IMMEDIATE");
    if (code == SQLITE_OK) code = writePending();
    if (code == SQLITE_OK) code = exec("COMMIT");
    if (code == SQLITE_OK) return {};
    // Copied before the rollback, whose own result would replace the connection's error text.
    std::string cause = sqlite3_errmsg(db_);
    // A failed statement or commit may have ended the transaction already; a rollback is
    // only asked for while one is open.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return cause;
}

bool PrefsStore::save() {
    if (!db_ || !hasUnsavedChanges()) return true;
    std::string cause = commitPending();
    if (cause.empty()) {
        pending_.clear();
        clearAll_ = false;
        if (saveRetry_.noteSuccess()) log_.info("preferences store: saved again");
        return true;
    }
    if (saveRetry_.noteFailure(cause))
        log_.error("preferences store: could not save (" + cause + "); the values are kept in memory and saving is retried");
    return false;
}

// The back-off binds only this path: save() called directly tries at once, and schedules no retry
// when it fails.
void PrefsStore::saveIfDue(double now) {
    if (!hasUnsavedChanges() || !saveRetry_.isDue(now)) return;
    if (!save()) saveRetry_.scheduleRetry(now);
}

}  // namespace engine
