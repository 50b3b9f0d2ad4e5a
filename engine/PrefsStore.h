#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

class Log;

// The preferences store: string keys to string values in the SQLite file
// prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL). Reads and writes work on a copy in
// memory; save() writes the changes in one transaction, after which they survive a killed
// process. A store file that cannot be read is logged, kept beside the new one with a
// ".corrupt-..." name, and replaced by an empty store.
class PrefsStore {
public:
    PrefsStore(std::string path, Log& log);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();
    std::vector<std::string> keys() const;

    // Commits every change so far; false (and logged) when the disk refused it, in which
    // case the changes stay pending for the next try.
    bool save();
    bool hasUnsavedChanges() const { return clearAll_ || !pending_.empty(); }
    const std::string& path() const { return path_; }

private:
    bool open();
    bool load();
    void quarantine();
    void close();
    bool exec(const char* sql);
    bool writePending();

    std::string path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::optional<std::string>> pending_;  // nullopt: deleted
    bool clearAll_ = false;
};

}  // namespace engine
