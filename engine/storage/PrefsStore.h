#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/RetryBackoff.h"

struct sqlite3;

namespace engine {

// The preferences store: string keys to string values in the SQLite file
// prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL). Reads and writes work on a copy in
// memory; save() writes the changes in one transaction, after which they survive a killed
// process.
//
// Opening tells apart what can go wrong, since a wrong guess loses a family's saved books:
// only a file that SQLite finds is no database, or damaged, is kept aside with a
// ".corrupt-..." name and replaced by an empty store. A file that another program holds
// locked is waited for, up to a bound; still locked, this run keeps its values in memory
// and leaves the file alone. A full disk, or a file that cannot be opened, also leaves the
// values in memory for this run; an empty file that a failed creation left is removed. A
// link in the file's place is removed, never followed.
class PrefsStore {
public:
    static constexpr double kLockWaitSeconds = 10.0;

    PrefsStore(std::string path, Log& log, double lockWaitSeconds = kLockWaitSeconds);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();
    std::vector<std::string> keys() const;

    // Commits every change so far; false when the disk refused it, in which case the
    // changes stay pending for the next try. A failure is logged once for each cause, and
    // the first save that works again says so.
    bool save();
    // The engine's commit after a frame: tries only when changes wait and, after a failed
    // try, only once its back-off has passed (1, 2, 4 ... seconds, at most a minute).
    void saveIfDue(double now);
    bool hasUnsavedChanges() const { return clearAll_ || !pending_.empty(); }
    // True when this run's values are not backed by the file (see above).
    bool inMemoryOnly() const { return inMemoryOnly_; }
    const std::string& path() const { return path_; }

private:
    enum class OpenResult { Ok, Locked, Damaged, DiskFull, Failed };

    OpenResult openAndLoad(int busyWaitMs);
    OpenResult classify(int code);
    void startInMemory(const std::string& why);
    void removeLinks();
    void removeIfLeftEmpty();
    void quarantine();
    void close();
    int exec(const char* sql);
    int checkIntegrity();
    int load();
    int writePending();
    std::string commitPending();

    std::string path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    std::string lastError_;
    bool inMemoryOnly_ = false;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::optional<std::string>> pending_;  // nullopt: deleted
    bool clearAll_ = false;
    RetryBackoff saveRetry_;
};

}  // namespace engine
