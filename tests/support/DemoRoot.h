#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/EngineRig.h"

namespace testing_support {

// The demo catalogue as the run command serves it: the service's answers and a content
// pack for every book listed in demo/packs/versions.txt, made with the pack builder from the
// book's bundles, its page videos and its interactive content.
class DemoRoot {
public:
    DemoRoot() {
        namespace fs = std::filesystem;
        fs::copy(NURA_DEMO_ROOT, path(), fs::copy_options::recursive);
        std::string packs = std::string(NURA_DEMO_ROOT) + "/../packs";
        std::ifstream versions(packs + "/versions.txt");
        std::string line;
        while (std::getline(versions, line)) {
            std::istringstream words(line);
            std::string book, version;
            if (!(words >> book >> version) || book.front() == '#') continue;
            std::string command = std::string(NURA_PACK_BIN) + " --version " + version + " '" + packs + "/" + book + "' '" + path() +
                                  "/packs/" + book + "'" + videosOf(book) + " --bundle '" + NURA_DEMO_CONTENT_DIR + "/qel_sub1_book" +
                                  book + "' > /dev/null";
            ok_ = ok_ && std::system(command.c_str()) == 0;
        }
    }
    const std::string& path() const { return dir_.path(); }
    // Every pack was made.
    bool ok() const { return ok_; }

private:
    // "--with VIDEO" for each of the book's page videos ("qel_033_..." for book 03).
    static std::string videosOf(const std::string& book) {
        std::string prefix = "qel_0" + std::to_string(30 + std::stoi(book)) + "_";
        std::vector<std::string> videos;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(NURA_DEMO_VIDEOS_DIR, error)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".mp4") videos.push_back(entry.path().string());
        }
        std::sort(videos.begin(), videos.end());
        std::string with;
        for (const auto& video : videos) with += " --with '" + video + "'";
        return with;
    }

    TempDir dir_;
    bool ok_ = true;
};

}  // namespace testing_support
