#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/AssetTypes.h"
#include "engine/core/WorkerThread.h"

namespace engine {

class ContentBundle;

// A named asset of a bundle, read and decoded: its object tree description and the files
// the tree uses, each made into its type, ready for objects to be made from.
struct LoadedAsset {
    struct File {
        std::type_index type;
        std::shared_ptr<const void> value;
    };
    std::string name;
    nlohmann::json description;
    std::map<std::string, File> files;
};

// Loads a named asset of a bundle on a thread of its own: the description, checked against
// the limits of a tree (objects, depth, name lengths), then every file it uses ({"asset":
// PATH} anywhere in it), each read when a decoding thread takes it up and decoded by its
// kind. Progress runs from 0 to 1 with the bytes read and decoded. A file that is missing
// or does not decode fails the load, with the reason; so does a name the bundle does not
// hold, and anything the work throws. Destroying the load stops it between files and joins
// its thread.
class BundleLoad {
public:
    static std::shared_ptr<BundleLoad> start(std::shared_ptr<const ContentBundle> bundle, const std::string& asset,
                                             const AssetTypes& kinds);
    ~BundleLoad();
    BundleLoad(const BundleLoad&) = delete;
    BundleLoad& operator=(const BundleLoad&) = delete;

    // The files a description uses: every {"asset": PATH} in it.
    static std::set<std::string> assetPaths(const nlohmann::json& description);
    // The same, here and now.
    [[nodiscard]] static std::shared_ptr<const LoadedAsset> loadNow(const ContentBundle& bundle, const std::string& asset,
                                                                    const AssetTypes& kinds, std::string& why);

    float progress() const { return progress_; }
    bool isDone() const;
    // Once done: the asset, or null when the load failed.
    std::shared_ptr<const LoadedAsset> asset() const;
    std::string error() const;

private:
    BundleLoad(std::shared_ptr<const ContentBundle> bundle, std::string asset, AssetTypes kinds);
    void run();
    // Progress goes to `progress`; a stop of `worker` ends it between files.
    [[nodiscard]] static std::shared_ptr<const LoadedAsset> read(const ContentBundle& bundle, const std::string& name,
                                                                 const AssetTypes& kinds, std::atomic<float>* progress,
                                                                 const WorkerThread* worker, std::string& why);

    std::shared_ptr<const ContentBundle> bundle_;
    std::string name_;
    AssetTypes kinds_;
    mutable std::mutex mutex_;
    std::shared_ptr<const LoadedAsset> asset_;
    std::string error_;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    // Last, so that the thread is stopped before anything it uses goes.
    WorkerThread worker_;
};

}  // namespace engine
