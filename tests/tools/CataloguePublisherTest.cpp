// nura-pack publish read back: the two answers with absolute addresses, each pack in a
// folder named after its version and bytes, the rest of the catalogue as it is, and a
// server block that nginx takes and serves as the content service does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/EngineRig.h"
#include "tests/support/NginxServer.h"
#include "tests/support/PackFiles.h"
#include "tests/support/PublishedCatalogue.h"

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::folderFiles;
using testing_support::PublishedCatalogue;
using testing_support::TempDir;

namespace {

// Both the file's text and the expected answer, compared as text, so even a change of spacing on
// the way would show.
constexpr const char* kVersion = R"({"Version": 13, "upDataURL": ""})";

// Replaces a file that is already there, which the refusal cases use to spoil an answer.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A catalogue as the content service serves it: app 2131's answers, the packs of books 1
// and 2 made by the pack builder, book 3 served from elsewhere, book 4 listed without a pack,
// and a file of its own.
class Catalogue {
public:
    // Books 1 and 2 get versions equal to their numbers, and the first test counts on that.
    // `{base}` marks an address for the publisher to fill in; book 3 has an address of its own,
    // with the slash at the end of its Url instead of the start of its Path.
    Catalogue() {
        write(root() + "/service/2131/version.json", kVersion);
        write(root() + "/service/2131/list_cdn.json", R"([
 {"Url": "{base}", "Path": "/packs/01/", "ArticleNo": 3784, "use": true},
 {"Url": "{base}", "Path": "/packs/02/", "ArticleNo": 3785, "use": true},
 {"Url": "https://elsewhere.example/", "Path": "packs/03/", "ArticleNo": 3786, "use": true},
 {"Url": "{base}", "Path": "/packs/04/", "ArticleNo": 3787, "use": false}
])");
        write(root() + "/notes/about.txt", "the demo catalogue");
        makePack("01", 1, "first");
        makePack("02", 2, "second");
    }
    std::string root() const { return dir_.path() + "/root"; }
    // The pack of a book at a version, its bundle's bytes from `seed`.
    void makePack(const std::string& book, int version, const std::string& seed) {
        std::string source = dir_.path() + "/source-" + book;
        // A book made again must hold this call's files only, not what an earlier version left in
        // the source folder.
        fs::remove_all(source);
        // The whole seed follows the pattern, because the pattern takes only its first letter: two
        // seeds with the same initial still give different bundles.
        write(source + "/qel_00" + book + ".bundle", testing_support::patterned(5000, seed[0]) + seed);
        write(source + "/qel_0" + book + "_01_2D_2M.mp4", "video of " + seed);
        std::string command = std::string(NURA_PACK_BIN) + " --version " + std::to_string(version) + " '" + source + "' '" + root() +
                              "/packs/" + book + "' > /dev/null";
        // ASSERT_EQ leaves only this function, which must return void for it. A failed build marks
        // the test as failed, but the caller goes on.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

private:
    // Holds the root and, beside it, the pack builder's source folders, so the sources are never
    // part of the catalogue that gets published.
    TempDir dir_;
};

// Reads the file anew at each call, so a list kept from before a second publish can be compared
// with the one after it. Text that is not JSON throws and fails the test.
nlohmann::json listOf(const PublishedCatalogue& published) {
    return nlohmann::json::parse(fileText(published.webRoot() + "/service/2131/list_cdn.json"));
}

// "/packs/NN/vVER-DIGEST/", the digest 16 hexadecimal digits.
bool isPackFolder(const std::string& path, const std::string& book, int version) {
    // For book "02" at version 3 the start is "/packs/02/v3-", 13 characters, and what follows
    // must be 17: the 16 digits and the closing slash.
    std::string start = "/packs/" + book + "/v" + std::to_string(version) + "-";
    // The min keeps substr from throwing on a path shorter than the start; the digest is then
    // empty and fails the size check, which comes before back() for that reason.
    std::string digest = path.substr(std::min(path.size(), start.size()));
    return path.rfind(start, 0) == 0 && digest.size() == 17 && digest.back() == '/' &&
           std::all_of(digest.begin(), digest.end() - 1, [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

}  // namespace

// The base is given with a last slash on purpose: the catalogue's own paths begin with one, so
// plain joining would double it.
TEST(CataloguePublisher, WritesBothAnswersWithAbsoluteAddressesAndEachPackInAFolderOfItsVersion) {
    Catalogue catalogue;
    PublishedCatalogue published(catalogue.root());
    ASSERT_EQ(published.publish("https://cdn.example/nura/", 8080), 0) << published.said();

    EXPECT_EQ(fileText(published.webRoot() + "/service/2131/version.json"), kVersion) << "the version answer as it stands";
    nlohmann::json list = listOf(published);
    ASSERT_TRUE(list.is_array());
    // Stops the test here when the count is wrong, since the checks below index the list up to 3.
    ASSERT_EQ(list.size(), 4u);
    // Searching backwards from position 0 can match only at the start. A `{base}` left unfilled
    // would fail here.
    for (const auto& item : list) EXPECT_EQ(item["Url"].get<std::string>().rfind("https://", 0), 0u) << item.dump();
    // Index i holds book i + 1 at version i + 1: index 1 is book "02" in a folder that starts with
    // "v2-".
    for (int i : {0, 1}) {
        std::string path = list[i]["Path"];
        EXPECT_EQ(list[i]["Url"], "https://cdn.example/nura") << "the base, its last slash left to the path";
        EXPECT_TRUE(isPackFolder(path, "0" + std::to_string(i + 1), i + 1)) << path << ": named after its version and bytes";
        auto served = folderFiles(published.webRoot() + path);
        EXPECT_EQ(served, folderFiles(catalogue.root() + "/packs/0" + std::to_string(i + 1))) << path << ": the pack byte for byte";
        // The bundle, the video and the AssetBundleInfo.txt of the built pack. The count also
        // keeps two empty folders from passing as equal.
        EXPECT_EQ(served.size(), 3u);
    }
    EXPECT_EQ(list[2]["Url"], "https://elsewhere.example/");
    EXPECT_EQ(list[2]["Path"], "packs/03/") << "a pack served elsewhere is left where it is";
    EXPECT_EQ(list[3]["Path"], "/packs/04/") << "a book without a pack keeps its folder";
    EXPECT_EQ(list[1]["ArticleNo"], 3785);
    EXPECT_EQ(list[1]["use"], true);

    EXPECT_EQ(fileText(published.webRoot() + "/notes/about.txt"), "the demo catalogue");
    EXPECT_FALSE(fs::exists(published.webRoot() + "/packs/01/AssetBundleInfo.txt")) << "a pack is served from its version's folder only";
    // No half-written list may stay under its temporary name once publishing has succeeded.
    EXPECT_FALSE(fs::exists(published.webRoot() + "/service/2131/list_cdn.json.partial"));

    std::string said;
    // The block is included from its own file, as a server's main configuration would do it. The
    // lambda needs neither of its arguments, because the block is already complete.
    EXPECT_TRUE(testing_support::NginxServer::takes([&](int, const std::string&) { return "  include " + published.serverBlock() + ";\n"; },
                                                    8080, said))
        << said << fileText(published.serverBlock());
}

// Publishes four times into the same web root, so each check is about what a later run adds to or
// leaves of an earlier one.
TEST(CataloguePublisher, PublishingAgainAddsTheNewPacksFolderAndKeepsTheOldOne) {
    Catalogue catalogue;
    PublishedCatalogue published(catalogue.root());
    ASSERT_EQ(published.publish("http://127.0.0.1:8080", 8080), 0) << published.said();
    nlohmann::json before = listOf(published);
    // Nothing changed in between, so the folder names must depend on the packs alone and not on
    // the time or number of runs.
    ASSERT_EQ(published.publish("http://127.0.0.1:8080", 8080), 0) << published.said();
    EXPECT_EQ(listOf(published), before) << "the same packs, the same folders";

    catalogue.makePack("02", 3, "third");
    ASSERT_EQ(published.publish("http://127.0.0.1:8080", 8080), 0) << published.said();
    nlohmann::json after = listOf(published);
    EXPECT_EQ(after[0]["Path"], before[0]["Path"]) << "book 1 is as it was";
    std::string oldFolder = before[1]["Path"], newFolder = after[1]["Path"];
    EXPECT_NE(newFolder, oldFolder);
    EXPECT_TRUE(isPackFolder(newFolder, "02", 3)) << newFolder;
    EXPECT_EQ(folderFiles(published.webRoot() + newFolder), folderFiles(catalogue.root() + "/packs/02"));
    // The expected bytes are rebuilt from the seed "second", since the catalogue itself holds the
    // third pack by now.
    EXPECT_EQ(fileText(published.webRoot() + oldFolder + "qel_0002.bundle"), testing_support::patterned(5000, 's') + "second")
        << "the old pack stays whole for whoever read the old book list";

    // The same version made again with other bytes is another folder too.
    catalogue.makePack("02", 3, "fourth");
    ASSERT_EQ(published.publish("http://127.0.0.1:8080", 8080), 0) << published.said();
    // The version is still 3, so only the digest can set the two folders apart. Without it, new
    // bytes would land under an address that caches may keep for a year.
    EXPECT_NE(listOf(published)[1]["Path"], newFolder);
}

// Each case runs the tool on a copy of a good catalogue with one thing wrong, and checks the exit
// code, the message and that no answer or server block was written.
TEST(CataloguePublisher, RefusesWhatItCannotPublishAndWritesNoAnswer) {
    struct Case {
        const char* what;
        // Damages the case's copy of the catalogue; null leaves it whole, for the cases where the
        // command line is at fault.
        std::function<void(const std::string& root)> spoil;
        std::string base;
        std::string listen;
        // A part of the expected message, enough to tell that the tool refused for this reason and
        // not for another.
        const char* said;
    };
    // The first cases have a bad argument and a good catalogue, the later ones good arguments and
    // a bad catalogue, so the refusal has one cause.
    const Case cases[] = {
        {"a base without scheme", nullptr, "cdn.example", "127.0.0.1:8080", "--base takes an absolute http or https address"},
        {"a base of another scheme", nullptr, "ftp://cdn.example", "127.0.0.1:8080", "--base takes"},
        {"a base with a space", nullptr, "http://cdn.example/a b", "127.0.0.1:8080", "--base takes"},
        {"a base with a query", nullptr, "http://cdn.example/?a=1", "127.0.0.1:8080", "--base takes"},
        {"a base without host", nullptr, "http:///packs", "127.0.0.1:8080", "--base takes"},
        {"a port alone", nullptr, "http://cdn.example", "8080", "--listen takes HOST:PORT"},
        {"port 0", nullptr, "http://cdn.example", "127.0.0.1:0", "--listen takes HOST:PORT"},
        {"a port past 65535", nullptr, "http://cdn.example", "127.0.0.1:70000", "--listen takes HOST:PORT"},
        {"no service folder", [](const std::string& root) { fs::remove_all(root + "/service"); }, "http://cdn.example", "127.0.0.1:8080",
         "has no service folder"},
        {"a book list that is no array", [](const std::string& root) { write(root + "/service/2131/list_cdn.json", "{}"); },
         "http://cdn.example", "127.0.0.1:8080", "the book list of app 2131 is no JSON array"},
        {"a version answer that is no JSON", [](const std::string& root) { write(root + "/service/2131/version.json", "{\"Version\": "); },
         "http://cdn.example", "127.0.0.1:8080", "the version answer of app 2131 is no JSON object"},
        {"a relative address",
         [](const std::string& root) {
             write(root + "/service/2131/list_cdn.json", R"([{"Url": "/packs/", "Path": "01/", "use": true}])");
         },
         "http://cdn.example", "127.0.0.1:8080", "its Url '/packs/' is no absolute http or https address"},
        {"a folder that leaves the catalogue",
         [](const std::string& root) {
             // From the root, "packs/../.." climbs one folder above it, so the path would name "x"
             // beside the catalogue.
             write(root + "/service/2131/list_cdn.json", R"([{"Url": "{base}", "Path": "/packs/../../x/", "use": true}])");
         },
         "http://cdn.example", "127.0.0.1:8080", "is no plain folder of the catalogue"},
        {"a pack that is a link to a folder outside",
         [](const std::string& root) {
             // The pack's files stay the same and readable through the link; only the place they
             // lead to is wrong. The folder moves to beside the root, still within the case's
             // temporary folder, and is removed with it.
             fs::rename(root + "/packs/01", root + "/../outside");
             fs::create_directory_symlink(root + "/../outside", root + "/packs/01");
         },
         "http://cdn.example", "127.0.0.1:8080", "leads outside the catalogue"},
        {"a pack holding a folder", [](const std::string& root) { fs::create_directories(root + "/packs/01/inner"); }, "http://cdn.example",
         "127.0.0.1:8080", "a pack holds files only"},
    };
    Catalogue catalogue;
    for (const auto& c : cases) {
        // Fresh folders for each case, so neither a spoiled catalogue nor output from one case can
        // reach the next.
        TempDir copy, out, log;
        std::string root = copy.path() + "/root";
        fs::copy(catalogue.root(), root, fs::copy_options::recursive);
        if (c.spoil) c.spoil(root);
        // The quotes hand the base to the tool as one argument, which the cases with a space or a
        // question mark need. Both output streams go to the file that is searched below.
        std::string command = std::string(NURA_PACK_BIN) + " publish '" + root + "' '" + out.path() + "' --base '" + c.base +
                              "' --listen '" + c.listen + "' > '" + log.path() + "/said.txt' 2>&1";
        int status = std::system(command.c_str());
        // system() gives a wait status, where an exit code of 1 reads as 256, so it has to be
        // unpacked. Asking for exactly 1 also tells a refusal from the shell's 127 for a tool it
        // cannot find.
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.what;
        std::string said = fileText(log.path() + "/said.txt");
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_FALSE(fs::exists(out.path() + "/www/service")) << c.what << ": an answer was written";
        EXPECT_FALSE(fs::exists(out.path() + "/nginx.conf")) << c.what;
    }
    // This one runs on the shared catalogue itself, after the loop that copies from it, and asks
    // only for a failing status.
    EXPECT_NE(std::system((std::string(NURA_PACK_BIN) + " publish '" + catalogue.root() + "' '" + catalogue.root() +
                           "/www' --base http://cdn.example > /dev/null 2>&1")
                              .c_str()),
              0)
        << "a web root inside the catalogue";
}

// Fetches the published catalogue over HTTP as a client would: the two answers by app number, then
// a pack's info file and its bundle, whole and in part.
TEST(CataloguePublisher, NginxServesTheAnswersAsJsonAndThePacksWithValidatorsAndCacheHeaders) {
    if (!testing_support::NginxServer::available())
        GTEST_SKIP() << "nginx is not installed here (scripts/bootstrap.sh installs nginx-light)";
    Catalogue catalogue;
    PublishedCatalogue published(catalogue.root());
    // Declared after the published catalogue, so it is destroyed first, while the files it serves
    // still exist.
    testing_support::NginxServer nginx(published.site(), 16);
    ASSERT_TRUE(nginx.running()) << published.said() << nginx.errorLog();
    httplib::Client client("127.0.0.1", nginx.port());

    auto version = client.Get("/service/version.aspx?appid=2131");
    // A result is false when no response came at all, and must be checked before it is
    // dereferenced; an error status still counts as a response.
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, kVersion);
    EXPECT_EQ(version->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(version->get_header_value("Cache-Control"), "no-cache") << "an edge asks again for every start's answer";
    auto list = client.Get("/service/list_cdn.aspx?appid=2131");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->get_header_value("Content-Type"), "application/json; charset=utf-8");
    nlohmann::json books = nlohmann::json::parse(list->body);
    EXPECT_EQ(books[0]["Url"], nginx.url(""));
    // An unknown app, no app number, and a number with an encoded slash that tries to step through
    // a parent folder. The last must not reach app 2131's real answer.
    for (const auto& [path, status] : std::vector<std::pair<std::string, int>>{
             {"/service/version.aspx?appid=99", 404}, {"/service/list_cdn.aspx", 400}, {"/service/list_cdn.aspx?appid=..%2F2131", 404}}) {
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, status) << path;
    }

    std::string folder = books[1]["Path"];
    // The query changes nothing about the file served. This file must be asked for again each
    // time, although the bundle beside it in the same folder may be kept.
    auto info = client.Get(folder + "AssetBundleInfo.txt?requestTime=12202614542");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    EXPECT_EQ(info->body, fileText(catalogue.root() + "/packs/02/AssetBundleInfo.txt"));
    EXPECT_EQ(info->get_header_value("Cache-Control"), "no-cache");

    std::string bundle = fileText(catalogue.root() + "/packs/02/qel_0002.bundle");
    auto whole = client.Get(folder + "qel_0002.bundle");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body, bundle);
    // The 31536000 seconds are 365 days. So long a life works because other bytes are published in
    // another folder, so this address keeps its content.
    EXPECT_EQ(whole->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    std::string etag = whole->get_header_value("ETag");
    EXPECT_FALSE(etag.empty());
    EXPECT_FALSE(whole->get_header_value("Last-Modified").empty());
    // Resumes a download: with the matching tag the server skips bytes 0 to 999 and answers 206
    // with the rest.
    auto rest = client.Get(folder + "qel_0002.bundle", httplib::Headers{{"Range", "bytes=1000-"}, {"If-Range", etag}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(rest->body, bundle.substr(1000));
    // The inner quotes belong to the tag's syntax. If the server sent a part here, a client would
    // join pieces of two different files.
    auto changed = client.Get(folder + "qel_0002.bundle", httplib::Headers{{"Range", "bytes=1000-"}, {"If-Range", "\"another\""}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200) << "a range of another file's version is answered whole";
    EXPECT_EQ(changed->body, bundle);
}
