#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the content service serves from a root (the packs, and for each app id the version
// answer and the book list with their "{base}"), made into a web root that a static server
// serves as it is, with nginx's server block for it:
//
//   OUT/www/service/ID/version.json, list_cdn.json   the two answers, every "{base}" filled in
//   OUT/www/PATH/vVER-DIGEST/...                      each listed pack, in a folder of its own
//   OUT/www/...                                       every other file of the root, as it is
//   OUT/nginx.conf                                    one server block, to include inside http
//
// A pack's folder is named after its version and a digest of its files, and the book list
// names that folder: a pack's address never serves other bytes, so a cache in front of the
// server may keep it for good and can never hand out an old file beside a new info file.
// Publishing again into the same OUT adds the folders of new packs and keeps the old ones
// (an app that read the book list before, or a cache that still holds it, asks for them);
// the answers are replaced last, each in one step.
class CataloguePublisher {
public:
    struct Options {
        std::string root;
        std::string out;
        std::string base;  // the address at which the web root's top is reached
        std::string listen = "127.0.0.1:8080";
    };

    // An answer of the service is read whole, as the app reads it.
    static constexpr std::uintmax_t kMaxAnswerBytes = 1024 * 1024;
    static constexpr const char* kInfoFile = "AssetBundleInfo.txt";
    static constexpr const char* kWebRoot = "www";
    static constexpr const char* kServerBlock = "nginx.conf";

    CataloguePublisher(Options options, std::ostream& out);

    // False with the reason when nothing could be published; warnings go to the output.
    [[nodiscard]] bool publish(std::string& why);

private:
    struct App {
        std::string version;  // the version answer, as it stands
        nlohmann::json list;  // the book list
    };

    [[nodiscard]] bool checkOptions(std::string& why);
    [[nodiscard]] bool readAnswers(std::string& why);
    [[nodiscard]] bool readAnswer(const std::filesystem::path& file, std::string& text, std::string& why);
    [[nodiscard]] bool publishPacks(const std::string& appId, App& app, std::string& why);
    // The folder of the web root that holds the pack of ROOT/relative, made when it is not
    // there yet; empty with the reason when the pack cannot be published.
    [[nodiscard]] std::string publishPack(const std::string& relative, std::string& why);
    // The files of a pack folder, in name order: plain files only, none through a link.
    [[nodiscard]] bool packFiles(const std::filesystem::path& source, std::vector<std::filesystem::path>& files, std::string& why);
    // "v" + the pack's version + "-" + the start of a digest of its files' names and bytes.
    [[nodiscard]] std::string folderName(const std::filesystem::path& source, const std::vector<std::filesystem::path>& files,
                                         std::string& why);
    [[nodiscard]] bool fillBase(const std::string& appId, nlohmann::json& list, std::string& why);
    [[nodiscard]] bool copyTheRest(std::string& why);
    [[nodiscard]] bool writeAnswers(std::string& why);
    [[nodiscard]] bool writeServerBlock(std::string& why);
    void warn(const std::string& text);

    Options options_;
    std::ostream& out_;
    std::filesystem::path root_, web_;
    std::map<std::string, App> apps_;
    // Pack folders of the root (relative) and the web root's folder each went to.
    std::map<std::string, std::string> packs_;
    std::set<std::string> added_;
};
