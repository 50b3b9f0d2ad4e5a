#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AssetTypes.h"
#include "tools/DoctorFinding.h"

namespace engine {
class ContentBundle;
class Engine;
}  // namespace engine

// What a publisher runs before publishing: every model, animation, video, picture, sound
// and content tree of a place read as the app reads them (its own readers and limits, a
// content tree's objects made in a headless engine with the app's components), and for
// each whether the app can show it and what it leaves out and why. A pack is also checked
// whole (every file its info file lists there, of the size and hash it gives). A file is
// taken by what its bytes are: one that is no content of a kind the app reads is said to be
// carried as it is.
class ContentDoctor {
public:
    ContentDoctor();
    ~ContentDoctor();
    ContentDoctor(const ContentDoctor&) = delete;
    ContentDoctor& operator=(const ContentDoctor&) = delete;

    // A pack, a content folder (its "tree.json" and files, as nura-pack would bundle it), a
    // bundle, a file, or a folder holding any of them; what is said is named from `name`.
    void examine(const std::filesystem::path& place, const std::string& name);
    // The PNG and JPEG pictures of a folder as printed pages (PageCheck).
    void examinePages(const std::filesystem::path& folder, const std::string& name);

    const std::vector<DoctorFinding>& findings() const { return findings_; }
    // Whether nothing examined is refused.
    bool allShow() const;

private:
    void examineFolder(const std::filesystem::path& folder, const std::string& name);
    void examinePack(const std::filesystem::path& folder, const std::string& name);
    void examineFile(const std::filesystem::path& file, const std::string& name, bool inPack);
    void examineBundle(const engine::ContentBundle& bundle, const std::string& name);
    void examineContent(const engine::ContentBundle& bundle, const std::string& asset, const std::string& name);
    void examineVideo(const std::filesystem::path& file, const std::string& name);
    // A file decoded by its kind (its bytes, where it is among the files `neighbours` reads).
    DoctorFinding decoded(const std::vector<std::uint8_t>& bytes, const std::string& path,
                          const engine::AssetTypes::ReadNeighbour& neighbours, const std::string& name);

    std::string dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<DoctorFinding> findings_;
};
