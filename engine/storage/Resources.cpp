/*
 * Finds built-in clips, texts, pictures and objects by name. Clips are read when loadClips() runs
 * and held from then on; loadTexts() only notes file paths, and text() reads a file on demand;
 * pictures are read afresh at each request. A name that leads nowhere gives null or an empty
 * optional, with a log line for objects and pictures.
 */
#include "engine/storage/Resources.h"

#include <filesystem>

#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"

namespace engine {

AudioClipPtr Resources::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

namespace {
constexpr std::uintmax_t kLargestText = 16u << 20;
}  // namespace

// A text given through addText() wins over a file of the same name. textsRead_ holds weak
// pointers, so callers share one copy while any of them keeps it, and the file is read again once
// the last has let go.
TextAssetPtr Resources::text(const std::string& name) const {
    if (auto it = texts_.find(name); it != texts_.end()) return it->second;
    auto file = textFiles_.find(name);
    if (file == textFiles_.end()) return nullptr;
    if (TextAssetPtr held = textsRead_[name].lock()) return held;
    std::error_code sizeError;
    auto size = std::filesystem::file_size(file->second, sizeError);
    auto bytes = sizeError || size > kLargestText ? std::nullopt : readFileBytes(file->second);
    if (!bytes) {
        log_.warning("text '" + file->second + "' cannot be read");
        return nullptr;
    }
    auto read = std::make_shared<const TextAsset>(TextAsset{name, std::string(bytes->begin(), bytes->end())});
    textsRead_[name] = read;
    return read;
}

int Resources::loadTexts(const std::string& folder, const std::string& ending) {
    std::error_code error;
    int added = 0;
    // A folder that cannot be opened gives an empty range and sets error, so the loop is skipped
    // and the failure is logged after it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string file = entry.path().filename().string();
        // The name must be longer than the ending, so no text gets an empty name: with ".txt",
        // "a.txt" becomes "a" and a file called ".txt" is passed over.
        if (!entry.is_regular_file() || file.size() <= ending.size() || !file.ends_with(ending)) continue;
        std::error_code sizeError;
        if (entry.file_size(sizeError) > kLargestText || sizeError) {
            log_.warning("text '" + entry.path().string() + "' skipped: larger than 16 MiB");
            continue;
        }
        textFiles_[file.substr(0, file.size() - ending.size())] = entry.path().string();
        ++added;
    }
    if (error) log_.warning("no built-in texts in '" + folder + "': " + error.message());
    return added;
}

int Resources::loadClips(const std::string& folder) {
    std::error_code error;
    int added = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".wav" && extension != ".ogg") continue;
        std::string name = entry.path().stem().string();
        std::string why;
        auto clip = extension == ".wav" ? WavFile::read(entry.path().string(), name, why)
                                        : OggFile::read(entry.path().string(), name, why);
        if (!clip) {
            log_.warning("clip '" + entry.path().string() + "' skipped: " + why);
            continue;
        }
        // a.wav and a.ogg share the name a: the one listed later replaces the other, and both are
        // counted.
        addClip(name, std::move(clip));
        ++added;
    }
    if (error) log_.warning("no built-in clips in '" + folder + "': " + error.message());
    return added;
}

GameObject* Resources::instantiate(const std::string& path, Scene& scene) const {
    auto prefab = prefabs_.find(path);
    if (prefab == prefabs_.end()) {
        log_.warning("no built-in object '" + excerpt(path, 60) + "'");
        return nullptr;
    }
    return &prefab->second(scene);
}

std::optional<Picture> Resources::picture(const std::string& name) const {
    // Separators and dot names are refused so that the name picks a file directly in
    // pictureFolder_.
    bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                 name.find('\\') == std::string::npos;
    if (!plain || pictureFolder_.empty()) {
        log_.warning("no built-in picture '" + excerpt(name, 60) + "'");
        return std::nullopt;
    }
    auto picture = Picture::load(pictureFolder_ + "/" + name + ".png");
    if (!picture) log_.warning("built-in picture '" + name + "' cannot be read from '" + pictureFolder_ + "'");
    return picture;
}

}  // namespace engine
