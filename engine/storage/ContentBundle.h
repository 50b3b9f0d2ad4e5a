#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/InputLimits.h"

typedef struct zip zip_t;

namespace engine {

// What a bundle may hold at most, as the archive's directory says before anything is read.
struct ContentBundleLimits {
    std::uint64_t entryBytes = limits::kBundleEntryBytes;  // one entry, unpacked
    std::uint64_t entries = limits::kBundleEntries;
    std::uint64_t totalBytes = limits::kBundleBytes;  // every entry, unpacked
};

// A content bundle: one zip archive holding a header ("bundle.json": the format's name, its
// version and the names of its assets), one object tree description a named asset
// ("assets/NAME.json") and the files the trees use (models, pictures, clips, animations),
// stored uncompressed. Opening checks the whole archive before anything is read from it:
// the header and its version, every entry's path (none may leave the archive), the number
// of entries, every entry's size and their sum against limits, and that each asset named has
// its description. Reading an entry checks that it gives the size the archive says, taking
// memory only for the bytes that really come; the header and the descriptions are texts of
// a bounded size. Entries may be read from any thread.
class ContentBundle {
public:
    static constexpr const char* kFormat = "nura-bundle";
    static constexpr int kVersion = 1;
    static constexpr const char* kHeader = "bundle.json";
    // Null, with the reason, when the file is not a bundle this app can read.
    using Limits = ContentBundleLimits;
    [[nodiscard]] static std::unique_ptr<ContentBundle> open(const std::string& path, std::string& why, Limits limits = Limits());
    // The same from a bundle file's bytes (a web answer).
    [[nodiscard]] static std::unique_ptr<ContentBundle> openBytes(std::vector<std::uint8_t> bytes, std::string& why,
                                                                  Limits limits = Limits());
    ~ContentBundle();
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    const std::string& path() const { return path_; }
    const std::vector<std::string>& assetNames() const { return assets_; }
    bool hasAsset(const std::string& name) const;
    bool hasEntry(const std::string& entry) const { return sizes_.contains(entry); }
    std::uint64_t entrySize(const std::string& entry) const;

    // The whole entry; false, with the reason, when it is missing or does not read whole.
    [[nodiscard]] bool read(const std::string& entry, std::vector<std::uint8_t>& bytes, std::string& why) const;
    // The description of a named asset, read and parsed.
    [[nodiscard]] bool description(const std::string& asset, nlohmann::json& out, std::string& why) const;

    static std::string descriptionEntry(const std::string& asset) { return "assets/" + asset + ".json"; }
    // A path that stays inside the archive: relative, "/" between non-empty parts, none "."
    // or "..", no backslash or control character.
    static bool isSafeEntryPath(const std::string& path);

private:
    ContentBundle(std::string path, zip_t* archive, std::vector<std::uint8_t> bytes = {})
        : path_(std::move(path)), archive_(archive), bytes_(std::move(bytes)) {}
    [[nodiscard]] static std::unique_ptr<ContentBundle> checked(std::unique_ptr<ContentBundle> bundle, const Limits& limits,
                                                                std::string& why);
    [[nodiscard]] bool checkEntries(const Limits& limits, std::string& why);
    [[nodiscard]] bool readHeader(std::string& why);
    // An entry read as a text (the header, a description), refused beyond their limit.
    [[nodiscard]] bool readText(const std::string& entry, std::vector<std::uint8_t>& bytes, std::string& why) const;

    std::string path_;
    zip_t* archive_;
    std::vector<std::uint8_t> bytes_;  // what an archive read from memory reads
    mutable std::mutex mutex_;         // the archive reads one entry at a time
    std::map<std::string, std::uint64_t> sizes_;
    std::vector<std::string> assets_;
};

}  // namespace engine
