#pragma once

#include <cstdint>
#include <map>
#include <string>

// The pack being gathered beside a book folder: the files so far and what is known of each
// (the validator its answer gave, whether it arrived whole and checked), kept on disk in the
// staging folder so that a request cut short, or a process killed, goes on from there at the
// next request for the same pack version. A staging of another version is thrown away.
class PackStaging {
public:
    static constexpr const char* kStateFile = ".staging.json";
    // The state file while it is written, before it is moved over the old one.
    static constexpr const char* kStateFileBeingWritten = ".staging.json.new";
    // The names the staging keeps for itself: no file of a pack may have one.
    static bool isOwnName(const std::string& name) { return name == kStateFile || name == kStateFileBeingWritten; }

    struct File {
        std::string validator;
        bool complete = false;
    };

    explicit PackStaging(std::string folder) : folder_(std::move(folder)) {}

    // Reads what an earlier request kept; when it was for another version (or nothing
    // readable was kept), everything but the keep-file goes. Makes the folder.
    void open(int version, const std::string& keep);
    File& file(const std::string& name) { return files_[name]; }
    // The bytes of the file on disk, 0 when there is none.
    std::uint64_t bytesOf(const std::string& name) const;
    // The file and what was known of it go.
    void forget(const std::string& name);
    // False when the state cannot be written: the request then goes on without a resume.
    bool save() const;
    void discard();
    // After a failed request: only what the next request can go on with stays (files whole,
    // or begun with a validator to resume them by); with nothing of that, the folder goes.
    void tidy();
    std::string pathOf(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    int version_ = 0;
    std::map<std::string, File> files_;
};
