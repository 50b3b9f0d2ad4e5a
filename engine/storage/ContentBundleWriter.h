#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Writes a content bundle: object tree descriptions under their asset names and the files
// they use, then the header. Files are stored as they are, descriptions compressed.
class ContentBundleWriter {
public:
    void addAsset(const std::string& name, const nlohmann::json& description);
    void addFile(const std::string& entry, std::vector<std::uint8_t> bytes);
    // A content folder: its "tree.json" as the asset named after the folder, and every other
    // file under it, by its path there. False, with the reason, when the tree is not an
    // object tree or the folder cannot be read.
    [[nodiscard]] bool addFolder(const std::string& folder, std::string& why);
    // False, with the reason, when the archive cannot be written or an entry's path would
    // leave it.
    [[nodiscard]] bool write(const std::string& path, std::string& why) const;

private:
    struct Entry {
        std::string path;
        std::vector<std::uint8_t> bytes;
        bool compress;
    };
    std::vector<std::string> assets_;
    std::vector<Entry> entries_;
};

}  // namespace engine
