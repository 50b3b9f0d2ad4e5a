// The demo catalogue published with nura-pack publish and served by nginx alone, as a
// publisher runs it: the app's whole road with no content service anywhere; and behind an
// edge cache, a book put out again at a new version, once in place (the edge hands out its
// old bundles beside the new info file: the app refuses them, and installs the new pack once
// the edge lets go of them) and once through the publish step (a new folder: nothing stale
// to hand out).
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/PrefsStore.h"
#include "tests/support/AppProcess.h"
#include "tests/support/DemoRoot.h"
#include "tests/support/EdgeCache.h"
#include "tests/support/EngineRig.h"
#include "tests/support/NginxServer.h"
#include "tests/support/PackFiles.h"
#include "tests/support/PublishedCatalogue.h"

namespace fs = std::filesystem;
using testing_support::folderFiles;
using testing_support::runApp;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

const std::string kFirstShelf =
    "until scene qel_Main timeout 20\nwait 0.3s\ntap FirstHelpCloseBtn\nwait 0.3s\ntap AR_Popup/Card/Left_Btn\nwait 0.3s\n";
const std::string kShelfAgain = "until scene qel_Main timeout 20\nwait 0.5s\n";
constexpr const char* kBundleError = "다운로드에 실패하였습니다.네트워크 에러";

std::string download(int slot) {
    std::string item = std::to_string(slot);
    return "tap Page_0/Item_" + item + "/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n" +
           "until event item_state slot=" + item + " state=DownLoad timeout 30\nwait 0.3s\n";
}
// Book 3's camera button: its update check, then on to the camera.
const std::string kBookThreesCamera = "tap Page_0/Item_2/Book_Front/Camera_Btn\n";

// The demo catalogue published into a web root of its own, and the app's data folder.
struct Publisher {
    testing_support::DemoRoot root;
    testing_support::PublishedCatalogue catalogue{root.path()};
    TempDir device;

    std::string bookFolder(const std::string& book) const {
        return device.path() + "/data/sdcard/Android/data/kr.nura.science/files/Data/" + book;
    }
    // The folder of the web root that the published book list names for book 3.
    std::string servedFolderOfBookThree() const {
        std::ifstream in(catalogue.webRoot() + "/service/2131/list_cdn.json");
        auto list = nlohmann::json::parse(in);
        return catalogue.webRoot() + list[2]["Path"].get<std::string>();
    }
    // Book 3's pack made again at `version` into `into`, one bundle's bytes changed and its
    // size kept, so that only its hash tells the two apart.
    void remakeBookThree(int version, const std::string& into) const {
        TempDir source;
        for (const auto& [name, bytes] : folderFiles(root.path() + "/packs/03"))
            if (name != "AssetBundleInfo.txt") std::ofstream(source.path() + "/" + name, std::ios::binary) << bytes;
        std::string changed = source.path() + "/qel_003_02.bundle";
        std::string bytes = testing_support::patterned(fs::file_size(changed), 'v');
        std::ofstream(changed, std::ios::binary | std::ios::trunc) << bytes;
        std::string command =
            std::string(NURA_PACK_BIN) + " --version " + std::to_string(version) + " '" + source.path() + "' '" + into + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string savedVersions() const {
        testing_support::QuietLog quiet;
        engine::PrefsStore prefs(device.path() + "/data/prefs.db", quiet.log);
        return prefs.getString("bookVersion");
    }
    RunResult play(const std::string& script, const std::string& service) { return runApp(device, script, "--service " + service); }
};

std::vector<std::string> dialogMessages(const RunResult& run) {
    std::vector<std::string> messages;
    for (const auto& e : run.trace)
        if (e["event"] == "dialog") messages.push_back(e["message"]);
    return messages;
}

bool reached(const RunResult& run, const std::string& scene) {
    for (const auto& e : run.trace)
        if (e["event"] == "scene" && e["name"] == scene) return true;
    return false;
}

}  // namespace

class PublishedCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::NginxServer::available())
            GTEST_SKIP() << "nginx is not installed here (scripts/bootstrap.sh installs nginx-light)";
        ASSERT_TRUE(publisher.root.ok());
        origin = std::make_unique<testing_support::NginxServer>(publisher.catalogue.site(), 64);
        ASSERT_TRUE(origin->running()) << publisher.catalogue.said() << origin->errorLog();
    }

    Publisher publisher;
    std::unique_ptr<testing_support::NginxServer> origin;
};

TEST_F(PublishedCatalogue, TheWholeRoadRunsOnNginxAlone) {
    std::string nginx = origin->url("");
    std::string firstFolder = publisher.servedFolderOfBookThree();
    std::string notAPage = std::string(NURA_ASSETS_DIR) + "/sprites/title_art.png";
    RunResult first = publisher.play(kFirstShelf + download(0) + download(2) + kBookThreesCamera +
                                         "until scene qel_AR timeout 30\n"
                                         "camera " +
                                         std::string(NURA_BUILD_DIR) +
                                         "/demo/pages/qel_033_02_2D.png\n"
                                         "until event page_found tracker=qel_033_02_2D timeout 10\n"
                                         "until event video state=first_frame timeout 20\n"
                                         "camera " +
                                         notAPage +
                                         "\n"
                                         "until event video state=end timeout 20\n"
                                         "until scene qel_AR timeout 20\nwait 0.3s\ntap BackBtn\n" +
                                         kShelfAgain +
                                         "tap Page_0/Item_2/Book_Front/Camera_Btn/Content_Btn\n"
                                         "until event content_load name=qel_sub1_book03 timeout 20\n"
                                         "wait 0.3s\ntap BackBtn\nuntil scene qel_AR timeout 20\nwait 0.3s\ntap BackBtn\n" +
                                         kShelfAgain + "quit\n",
                                     nginx);
    ASSERT_EQ(first.exitCode, 0) << first.output;

    // The version check and the book list were nginx's answers; every request went there.
    std::vector<std::string> asked;
    for (const auto& e : first.trace) {
        if (e["event"] != "request") continue;
        std::string url = e["url"];
        EXPECT_EQ(url.rfind(nginx + "/", 0), 0u) << url;
        EXPECT_EQ(e["status"], 200) << url;
        asked.push_back(url.substr(nginx.size()));
    }
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], "/service/version.aspx?appid=2131");
    EXPECT_EQ(asked[1], "/service/list_cdn.aspx?appid=2131");
    const auto* found = first.first("page_found");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["tracker"], "qel_033_02_2D");
    std::vector<std::string> played;
    for (const auto& e : first.trace)
        if (e["event"] == "video") played.push_back(e["state"]);
    EXPECT_EQ(played, (std::vector<std::string>{"ready", "first_frame", "end"}));
    const auto* content = first.first("content_load");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ((*content)["state"], "loaded") << (*content).dump();
    EXPECT_TRUE(folderFiles(publisher.bookFolder("03")) == folderFiles(firstFolder)) << "the published pack, byte for byte";
    EXPECT_EQ(publisher.savedVersions(), "[1,0,2,0,0,0,0,0,0,0]");

    // Book 3 put out again at version 3 and published: at its next start the app updates it
    // through its camera button; then book 1 is deleted.
    publisher.remakeBookThree(3, publisher.root.path() + "/packs/03");
    ASSERT_EQ(publisher.catalogue.publish(nginx, origin->port()), 0) << publisher.catalogue.said();
    std::string secondFolder = publisher.servedFolderOfBookThree();
    ASSERT_NE(secondFolder, firstFolder);
    // This run has no camera: the camera screen says so, with its own way back.
    RunResult second = publisher.play(kShelfAgain + kBookThreesCamera +
                                          "until scene qel_AR timeout 30\nwait 0.3s\ntap NoCamera/Card/BackBtn\n" + kShelfAgain +
                                          "tap TrashBtn\nuntil event item_state slot=0 state=Delete timeout 5\n"
                                          "tap Item_0/Book_Front/X_Button\n"
                                          "until event item_state slot=0 state=DeleteComplete timeout 5\nwait 0.5s\n"
                                          "tap TrashBtnOff\nuntil event item_state slot=0 state=NoDownLoad timeout 5\nquit\n",
                                      nginx);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(dialogMessages(second), std::vector<std::string>{});
    EXPECT_TRUE(folderFiles(publisher.bookFolder("03")) == folderFiles(secondFolder)) << "the new pack, whole";
    EXPECT_FALSE(fs::exists(publisher.bookFolder("01"))) << "book 1 was deleted";
    EXPECT_EQ(publisher.savedVersions(), "[0,0,3,0,0,0,0,0,0,0]");
}

// Behind an edge cache: the app asks the edge for everything; the edge asks the origin.
class BehindAnEdge : public PublishedCatalogue {
protected:
    void SetUp() override {
        PublishedCatalogue::SetUp();
        if (IsSkipped()) return;
        edge = std::make_unique<testing_support::EdgeCache>(origin->port());
        ASSERT_TRUE(edge->running()) << edge->errorLog();
        ASSERT_EQ(publisher.catalogue.publish(edge->url(""), origin->port()), 0) << publisher.catalogue.said();
        RunResult first = publisher.play(kFirstShelf + download(2) + "quit\n", edge->url(""));
        ASSERT_EQ(first.exitCode, 0) << first.output;
        oldFolder = publisher.servedFolderOfBookThree();
        oldPack = folderFiles(oldFolder);
        ASSERT_TRUE(folderFiles(publisher.bookFolder("03")) == oldPack);
    }
    // What the edge says of a file of the web root it holds: HIT when it answers from its copy.
    std::string edgeCopy(const std::string& file) {
        httplib::Client client("127.0.0.1", edge->port());
        auto answer = client.Get(file.substr(publisher.catalogue.webRoot().size()));
        return answer ? answer->get_header_value("X-Cache") : "no answer";
    }
    RunResult updateBookThree() {
        return publisher.play(kShelfAgain + kBookThreesCamera + "until scene qel_AR timeout 30\nquit\n", edge->url(""));
    }

    std::unique_ptr<testing_support::EdgeCache> edge;
    std::string oldFolder;
    std::map<std::string, std::string> oldPack;
};

TEST_F(BehindAnEdge, APackPutOutAgainInPlaceIsRefusedUntilTheEdgeLetsGoOfItsOldFiles) {
    // The new version copied over the old files, at their addresses: the origin serves it,
    // the edge still holds the old bundles, and the info file (asked with its fresh query)
    // passes to the origin.
    publisher.remakeBookThree(3, oldFolder);
    ASSERT_EQ(edgeCopy(oldFolder + "qel_003_02.bundle"), "HIT");
    RunResult refused = publisher.play(
        kShelfAgain + kBookThreesCamera + "until dialog timeout 30\ndialog press \"확인\"\nwait 0.3s\nquit\n", edge->url(""));
    ASSERT_EQ(refused.exitCode, 0) << refused.output;
    EXPECT_EQ(dialogMessages(refused), std::vector<std::string>{kBundleError});
    EXPECT_NE(refused.output.find("does not match its SHA-256"), std::string::npos) << refused.output;
    EXPECT_FALSE(reached(refused, "qel_AR"));
    EXPECT_TRUE(folderFiles(publisher.bookFolder("03")) == oldPack) << "the old pack, whole: nothing of the new one beside it";
    EXPECT_EQ(publisher.savedVersions(), "[0,0,2,0,0,0,0,0,0,0]");

    edge->purge();
    RunResult updated = updateBookThree();
    ASSERT_EQ(updated.exitCode, 0) << updated.output;
    EXPECT_EQ(dialogMessages(updated), std::vector<std::string>{});
    EXPECT_TRUE(reached(updated, "qel_AR"));
    EXPECT_TRUE(folderFiles(publisher.bookFolder("03")) == folderFiles(oldFolder)) << "the new pack, whole";
    EXPECT_EQ(publisher.savedVersions(), "[0,0,3,0,0,0,0,0,0,0]");
}

TEST_F(BehindAnEdge, APackPublishedAgainArrivesWholeAtOnceWhileTheEdgeStillHoldsTheOldOne) {
    publisher.remakeBookThree(3, publisher.root.path() + "/packs/03");
    ASSERT_EQ(publisher.catalogue.publish(edge->url(""), origin->port()), 0) << publisher.catalogue.said();
    std::string newFolder = publisher.servedFolderOfBookThree();
    ASSERT_NE(newFolder, oldFolder);
    EXPECT_EQ(edgeCopy(oldFolder + "qel_003_02.bundle"), "HIT") << "the old bundle is still there to hand out";
    int originBefore = origin->requests();

    RunResult updated = updateBookThree();
    ASSERT_EQ(updated.exitCode, 0) << updated.output;
    EXPECT_EQ(dialogMessages(updated), std::vector<std::string>{});
    EXPECT_TRUE(reached(updated, "qel_AR"));
    EXPECT_TRUE(folderFiles(publisher.bookFolder("03")) == folderFiles(newFolder)) << "the new pack, whole, at the first try";
    EXPECT_EQ(publisher.savedVersions(), "[0,0,3,0,0,0,0,0,0,0]");
    EXPECT_GT(origin->requests(), originBefore) << "the new folder's files came from the origin through the edge";
    EXPECT_EQ(edgeCopy(newFolder + "qel_003_02.bundle"), "HIT") << "and the edge keeps them for the next family";
}
