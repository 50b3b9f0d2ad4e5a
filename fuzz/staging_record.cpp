// The record a pack's staging folder keeps of a download under way (".staging.json"), as the
// pack manager reads it back at the next request: a stored value, outside input like any
// file of the data folder. Read for the version it names and for another, then written again.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/content/PackStaging.h"

namespace {
// The run's staging folder, removed when the run ends.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nura-fuzz-staging-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& folder() {
    static const Folder staging;
    return staging.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int version : {1, 7}) {
        {
            std::ofstream out(folder() + "/" + PackStaging::kStateFile, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        PackStaging staging(folder());
        staging.open(version, PackStaging::kStateFile);
        staging.file("a.bundle").complete = true;
        [[maybe_unused]] bool saved = staging.save();
    }
    return 0;
}
