#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/storage/Picture.h"
#include "engine/core/Forward.h"

namespace engine {

// A text built into the app, by name; it may hold any bytes (a page classifier).
struct TextAsset {
    std::string name;
    std::string text;
};
using TextAssetPtr = std::shared_ptr<const TextAsset>;

// The app's built-in resources, found by name: the clips that ship with it.
class Resources {
public:
    explicit Resources(Log& log) : log_(log) {}

    void addClip(const std::string& name, AudioClipPtr clip) { clips_[name] = std::move(clip); }
    void addText(TextAsset asset) {
        std::string name = asset.name;
        texts_[name] = std::make_shared<const TextAsset>(std::move(asset));
    }
    // The text of that name, or null.
    TextAssetPtr text(const std::string& name) const;
    // Adds every file of the folder whose name ends so as a text named after the file
    // without its ending; returns how many were added. Files over 16 MiB are logged and
    // skipped. A file is read when its text is first asked for and kept while anyone holds
    // it, so that what only one screen needs (the camera's page classifiers) takes memory
    // only while that screen is open.
    int loadTexts(const std::string& folder, const std::string& ending);
    // The clip of that name, or null.
    AudioClipPtr clip(const std::string& name) const;
    // Adds every WAV and Ogg Vorbis file of the folder as a clip named after the file
    // without its ending; returns how many were added. Unreadable files are logged and
    // skipped.
    int loadClips(const std::string& folder);
    // A built-in object, made afresh for each copy: a path ("AR/AR_Object_03") and how to
    // make it in a scene.
    using Prefab = std::function<GameObject&(Scene& scene)>;
    void addPrefab(const std::string& path, Prefab make) { prefabs_[path] = std::move(make); }
    // A copy of the built-in object at that path, placed in the scene; null, said in the
    // log, when there is none.
    GameObject* instantiate(const std::string& path, Scene& scene) const;
    // Built-in pictures are the PNG files of this folder, read when asked for.
    void setPictureFolder(std::string folder) { pictureFolder_ = std::move(folder); }
    // The built-in picture of that name (the file's name without ".png"), or nothing, said
    // in the log, when there is none; a name that is not a plain file name finds nothing.
    std::optional<Picture> picture(const std::string& name) const;

private:
    Log& log_;
    std::map<std::string, AudioClipPtr> clips_;
    std::map<std::string, TextAssetPtr> texts_;
    std::map<std::string, std::string> textFiles_;  // by name
    mutable std::map<std::string, std::weak_ptr<const TextAsset>> textsRead_;
    std::map<std::string, Prefab> prefabs_;
    std::string pictureFolder_;
};

}  // namespace engine
