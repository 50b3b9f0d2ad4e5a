/*
 * Runs the old download screen against a local web server, and the book buttons against hand-made
 * scene objects. OldScreen joins the server to an app that has been through the shelf: a test
 * fills in the files to serve, adds the downloader, then runs frames until a log line shows how
 * the fetch ended. Only then does it compare the requests made and the contents of book 1's
 * folder. The server answers on threads of its own, so whatever it reads must be set before the
 * downloader is added.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/content/Btn_Controll.h"
#include "app/content/DownloadManager.h"
#include "tests/support/AppRig.h"
#include "tests/support/PackFiles.h"
#include "tests/support/TestHttpServer.h"

#include "engine/net/Network.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PrefsStore.h"

namespace fs = std::filesystem;
using testing_support::ShelfApp;

namespace {
// The web server outlives the app, whose connections it would otherwise wait for.
struct OldScreen {
    std::map<std::string, std::string> files;
    // The request for this name cuts the network.
    std::string lostAt;
    // Atomic because the test's thread sets it while a request handler on a server thread polls
    // it.
    std::atomic<bool> released{false};
    testing_support::RequestLog asked;
    testing_support::TestHttpServer web;
    // Declared after web because members are destroyed in reverse order: the app goes first, then
    // the server.
    ShelfApp shelf;
    testing_support::AppRig& app = shelf.app;
    OldScreen() {
        // The captured part is the path below the pack's folder, so "a.bundle" is both the name
        // logged and the key looked up in files.
        web.server.Get(R"(/webdata/appfile/86/1430/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            asked.add(name);
            if (name == lostAt) {
                // The network goes while this file is under way, and the answer waits until
                // the screen is gone, so that it can never arrive before the loss is seen.
                static_cast<engine::FixedNetwork&>(app.engine().network()).setReachability(engine::Reachability::NotReachable);
                // The wait is capped at 3000 sleeps of 10 ms, about 30 seconds, so a test that
                // never releases it still ends.
                for (int i = 0; !released && i < 3000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            testing_support::answerFrom(files, name, res);
        });
        web.start();
        // The shelf was reached offline; this screen is online.
        static_cast<engine::FixedNetwork&>(app.engine().network()).setReachability(engine::Reachability::LocalNetwork);
    }
    // A destructor's body runs before its members are destroyed, so a handler still waiting is let
    // go before the server is torn down.
    ~OldScreen() { released = true; }
    DownloadManager& downloader() {
        auto& d = app.engine().createObject("Downloader").addComponent<DownloadManager>();
        // Set after the component is added, so this relies on the component not reading the
        // address while it is being added.
        d.downloadRootURL = web.url(DownloadManager::kFolder);
        return d;
    }
    std::string bookFolder() { return app.engine().dataFolder().persistentDataPath() + "/Data/01"; }
};
}  // namespace

TEST(DownloadManager, FetchesTheWholeFixedPackIntoBookOneAndSavesNothing) {
    OldScreen s;
    s.files = {{"AssetBundleInfo.txt", "[VerSion]\nVer = 7\n[AssetBundleInfo]\nBundle0 = a.bundle\nBundle1 = b.bundle\n"},
               {"a.bundle", "aaa"},
               {"b.bundle", "bbb"}};
    // Read before the downloader exists, to show afterwards that the fetch did not touch the saved
    // version.
    std::string before = s.app.engine().prefs().getString("bookVersion");
    auto& d = s.downloader();
    ASSERT_TRUE(s.app.runUntil([&] { return s.app.engine().log().contains("every file of the pack has arrived"); }));
    // The info file comes first because it names the others, which then follow in the order of
    // their Bundle keys, with no file asked for twice.
    EXPECT_EQ(s.asked.all(), (std::vector<std::string>{"AssetBundleInfo.txt", "a.bundle", "b.bundle"}));
    EXPECT_EQ(d.iniVer, 7);
    EXPECT_EQ(fs::file_size(s.bookFolder() + "/b.bundle"), 3u);
    EXPECT_EQ(s.app.engine().prefs().getString("bookVersion"), before);
}

TEST(DownloadManager, WithoutNetworkNothingIsAskedButTheFolderIsMade) {
    testing_support::ShelfApp offline;  // the start road, offline: the network stays off
    auto& d = offline.app.engine().createObject("Downloader").addComponent<DownloadManager>();
    // A few frames give the component time to start, make its folder and give up. There is no
    // server here, so the trace has to show that no request went out.
    offline.app.frames(3);
    EXPECT_TRUE(fs::is_directory(d.assetBundlePath));
    EXPECT_TRUE(offline.app.engine().log().contains("다운로드에 실패하였습니다.\n잠시 후 다시 시도하여 주십시요."));
    EXPECT_TRUE(offline.app.traced("request").empty());
}

TEST(DownloadManager, BadNamesOrAMissingFileEndIt) {
    OldScreen s;
    // The name climbs out of the book's folder, so it must be turned down before anything is
    // requested for it.
    s.files = {{"AssetBundleInfo.txt", "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = ../../x.bundle\n"}};
    s.downloader();
    ASSERT_TRUE(s.app.runUntil([&] { return s.app.engine().log().contains("bad file name '../../x.bundle'"); }));
    // More frames after the refusal, so that a request sent late would still be counted. The
    // single one expected is for the info file.
    s.app.frames(5);
    EXPECT_EQ(s.asked.size(), 1u);

    OldScreen t;
    // The info file is served but the bundle it lists is not, so the failure comes from the fetch
    // and not from the name.
    t.files = {{"AssetBundleInfo.txt", "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = gone.bundle\n"}};
    t.downloader();
    ASSERT_TRUE(t.app.runUntil([&] { return t.app.engine().log().contains("다운로드에 실패하였습니다.네트워크 에러"); }));
    EXPECT_FALSE(fs::exists(t.bookFolder() + "/gone.bundle"));
}

// Files are replaced one at a time, not as a whole pack: a file that arrived stays when a later
// one fails. With b.bundle missing on the server, the folder ends with the new info file, "new a"
// and "old b".
TEST(DownloadManager, AFailedFetchLeavesTheCopyInBookOneAsItWas) {
    const std::string oldInfo = "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = a.bundle\nBundle1 = b.bundle\n";
    const std::string newInfo = "[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = a.bundle\nBundle1 = b.bundle\n";
    struct Case {
        const char* what;
        // What the server has, by file name.
        std::map<std::string, std::string> served;
        const char* lostAt;
        // Part of the log line that marks this failure, which is also what the test waits for.
        const char* logged;
        std::map<std::string, std::string> after;  // book 1's folder afterwards
    };
    const Case cases[] = {
        {"no info file", {}, "", "다운로드 오류 : ", {{"AssetBundleInfo.txt", oldInfo}, {"a.bundle", "old a"}, {"b.bundle", "old b"}}},
        {"a web page for the info file",
         {{"AssetBundleInfo.txt", "<html><body>Sign in to the network</body></html>\n"}},
         "",
         "the info file is no pack's",
         {{"AssetBundleInfo.txt", oldInfo}, {"a.bundle", "old a"}, {"b.bundle", "old b"}}},
        {"the second file missing",
         {{"AssetBundleInfo.txt", newInfo}, {"a.bundle", "new a"}},
         "",
         "다운로드에 실패하였습니다.네트워크 에러",
         {{"AssetBundleInfo.txt", newInfo}, {"a.bundle", "new a"}, {"b.bundle", "old b"}}},
        {"the network lost in the first file",
         {{"AssetBundleInfo.txt", newInfo}, {"a.bundle", "new a"}, {"b.bundle", "new b"}},
         "a.bundle",
         "다운로드에 실패하였습니다. 네트워크 미접속.",
         {{"AssetBundleInfo.txt", newInfo}, {"a.bundle", "old a"}, {"b.bundle", "old b"}}},
    };
    for (const auto& c : cases) {
        OldScreen s;
        s.files = c.served;
        s.lostAt = c.lostAt;
        // Book 1 starts with a complete older pack, so a file that was lost, emptied or half
        // written shows up in the comparison.
        fs::create_directories(s.bookFolder());
        std::ofstream(s.bookFolder() + "/AssetBundleInfo.txt") << oldInfo;
        std::ofstream(s.bookFolder() + "/a.bundle") << "old a";
        std::ofstream(s.bookFolder() + "/b.bundle") << "old b";
        s.downloader();
        ASSERT_TRUE(s.app.runUntil([&] { return s.app.engine().log().contains(c.logged); }, 3000, c.logged)) << c.what;
        s.app.frames(5);
        EXPECT_EQ(testing_support::folderFiles(s.bookFolder()), c.after) << c.what;
        std::vector<std::string> besides;
        // Lists the parent folder too, where a temporary download folder left behind would appear
        // next to "01".
        for (const auto& entry : fs::directory_iterator(s.app.engine().dataFolder().persistentDataPath() + "/Data"))
            besides.push_back(entry.path().filename().string());
        EXPECT_EQ(besides, std::vector<std::string>{"01"}) << c.what << ": nothing is left beside it";
    }
}

TEST(Btn_Controll, TakesItsBookFromItsNameAndDimsBooksNotDownloaded) {
    ShelfApp s;
    auto& e = s.app.engine();
    auto& data = e.createObject("Data");
    data.setTag("DATACONTROLL");
    // The list has two entries, so Book_9 falls past its end and must be treated as not downloaded
    // instead of being read out of range.
    data.addComponent<Data_Controll>().bookDownLoad = {true, false};
    std::vector<Btn_Controll*> buttons;
    for (const char* name : {"Book_1", "Book_2", "Book_9"}) {
        auto& o = e.createObject(name);
        // The test never assigns dimBtn or downLoadSlider, so the component has to find these
        // children itself; they are made before it is added.
        e.createObject("Dim_Btn", &o).addComponent<engine::Button>();
        // Starts away from zero so that the later check for 0.0 proves the component resets it.
        e.createObject("DownLoad_Slider", &o).addComponent<engine::ProgressBar>().setValue(0.7f);
        buttons.push_back(&o.addComponent<Btn_Controll>());
    }
    // The fields checked below are read only after a frame has run, when the components have had
    // their start.
    s.app.frames(1);
    EXPECT_EQ(buttons[0]->btnIndex, 0);
    EXPECT_EQ(buttons[1]->btnIndex, 1);
    EXPECT_FALSE(buttons[0]->dimBtn->gameObject().activeSelf()) << "book 1 is downloaded";
    EXPECT_TRUE(buttons[1]->dimBtn->gameObject().activeSelf());
    EXPECT_TRUE(buttons[2]->dimBtn->gameObject().activeSelf()) << "no data: not downloaded";
    EXPECT_FALSE(buttons[1]->downLoadSlider->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(buttons[1]->downLoadSlider->value(), 0.0f);
    // Clicking a book that is not downloaded must switch its dim button off for further presses.
    buttons[1]->BtnClick();
    EXPECT_FALSE(buttons[1]->dimBtn->interactable);
}
