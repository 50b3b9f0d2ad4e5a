/*
 * Tests the download of a book's pack, end to end: an app run frame by frame fetches from a local
 * HTTP server into real folders on disk. The fixture starts both, and its route logs each request
 * it takes before choosing an answer: a whole file, a cut one, a trickle, one of unsaid length or
 * a misplaced part. A test sets what is served, usually puts version 1 of the pack on the device,
 * starts a request for book index 2 and runs frames until the shelf no longer says it is
 * downloading. It then checks the book folder, the staging folder, the stored prefs, the dialogs,
 * the shelf's state and the log of requests. The handlers run on the server's threads, so the
 * switches a test flips while a request is under way are atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "app/audio/Audio_Controller.h"
#include "app/content/AssetBundle_Manager.h"
#include "app/content/BookFolder.h"
#include "app/content/PackStaging.h"
#include "engine/net/Sha256.h"
#include "tests/support/AppRig.h"
#include "tests/support/OldPack.h"
#include "tests/support/PackFiles.h"
#include "tests/support/ShelfDoubles.h"
#include "tests/support/TestHttpServer.h"

#include "engine/net/Network.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PrefsStore.h"

namespace fs = std::filesystem;
using testing_support::AppRig;
using testing_support::FakeService;
using testing_support::TestItem;
using testing_support::TestShelf;

namespace {

// The shelf reached online, a pack server, and one request's parts.
class PackTest : public ::testing::Test {
protected:
    // The order matters: the pack server must be listening before its address is put into the book
    // list, and the main scene must be loaded before the object tagged "ObjectManager" can be
    // looked up. A failed ASSERT here keeps the test's body from running.
    void SetUp() override {
        packs.server.Get(R"(/packs/03/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            // Logged before any answer is chosen, so a request that is held, cut or refused still
            // counts. The info file is logged with its requestTime and a bundle by its bare name,
            // which is how the tests tell the two apart.
            asked.add(name + (req.params.empty() ? "" : "?requestTime=" + req.get_param_value("requestTime")));
            // The answer promises 100000 bytes, sends 1000 and then returns false, which makes
            // httplib drop the connection. The client sees a body shorter than its stated length.
            if (name == "cut.bundle") {
                res.set_content_provider(100000, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0) return false;  // the server goes away after the first part
                    std::string part(1000, 'c');
                    return sink.write(part.data(), part.size());
                });
                return;
            }
            if (name == "AssetBundleInfo.txt" && trickleInfo) return trickle(res);
            if (name == "unsized.bundle") return answerUnsized(res);
            if (name == "placed.bundle") return answerPlaced(req, res);
            // Held until the test has seen what happens meanwhile, however slow the machine.
            for (int i = 0; name == "slow.bundle" && !slowReleased && i < 3000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Files put into `resuming` are answered there, with validators, cuts and a count of
            // bytes sent. What is left comes from the plain `files` map.
            if (resuming.has(name)) return resuming.answer(name, req, res);
            testing_support::answerFrom(files, name, res);
        });
        packs.start();
        app = std::make_unique<AppRig>(service.address(), [this](engine::EngineSetup& setup) {
            // A fixed clock makes the requestTime of the info file predictable. The fields 5, 9,
            // 2026, 14, 5, 7 and 42, joined without zero padding, give the 592026145742 that the
            // tests expect.
            setup.localTime = [] { return engine::LocalTime{2026, 5, 9, 14, 5, 7, 42}; };
            // This also sets `networkControl`, through which a test can take the network away in
            // the middle of a request.
            testing_support::controllableNetwork(networkControl)(setup);
        });
        app->start();
        ASSERT_TRUE(app->runUntilScene("qel_Main"));
        DataManager& m = app->manager();
        // Address, sub path and file name are joined, so a.bundle is asked for at
        // /packs/03/a.bundle, the form the route above matches. Index 2 is the book numbered 03.
        m.m_WebFileAddressArray[2] = packs.url("/packs/");
        m.subPath[2] = "03/";

        auto& e = app->engine();
        auto* holder = e.findWithTag("ObjectManager");
        shelf = &holder->addComponent<TestShelf>();
        shelf->cover = &e.createObject("ShelfCover");
        auto& itemObject = e.createObject("Book03");
        item = &itemObject.addComponent<TestItem>();
        item->cover = shelf->cover;
        item->bar = &e.createObject("Bar", &itemObject).addComponent<engine::ProgressBar>();
        item->label = &e.createObject("Label", &itemObject).addComponent<engine::Text>();
        // Hidden at the start, so a bar seen later was shown by the request.
        item->bar->gameObject().setActive(false);
        auto& managerObject = e.createObject("Packs");
        managerObject.setTag("AssetBundle_Manager");
        manager = &managerObject.addComponent<AssetBundle_Manager>();
        app->frames(1);
        bookFolder = BookFolder::fullPath(e, 2);
    }
    // Ends the answers still being held or trickled. Without it a slow.bundle handler would sleep
    // for up to 30 seconds (3000 waits of 10 ms), and a trickle would go on for as long as its
    // client listens, while the server is being taken down.
    void TearDown() override { slowReleased = true; }

    // A byte a tenth of a second, never the end: past the stall guard for ever.
    void trickle(httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return !slowReleased && sink.write("[", 1);
        });
    }
    // A file of 300 KB in pieces, its length never said.
    void answerUnsized(httplib::Response& res) {
        // 75 pieces of 4096 bytes make exactly 307200, so the offset lands on the limit and the
        // file is 300 KB to the byte, as the test of the free space expects. A chunked answer
        // carries no Content-Length.
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= 300 * 1024) {
                sink.done();
                return true;
            }
            std::string piece(4096, 'u');
            return sink.write(piece.data(), piece.size());
        });
    }
    // "placed.bundle", 1000 bytes: the first answer is cut after 400 of them; a request for
    // the rest gets a partial answer from byte `placedFrom` to the end.
    void answerPlaced(const httplib::Request& req, httplib::Response& res) {
        // The same validator goes with each answer, so as far as the ETag tells the file has not
        // changed between the cut and the resume.
        res.set_header("ETag", "\"p\"");
        if (!req.has_header("Range")) {
            // The exchange cuts just one answer. A later request without a Range header gets all
            // 1000 bytes, which is what lets a file started again come in whole.
            bool cut = cutPlaced.exchange(false);
            res.set_content_provider(placed.size(), "application/octet-stream",
                                     [this, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (cut && offset >= 400) return false;  // the connection drops here
                                         return sink.write(placed.data() + offset, (cut ? 400 : placed.size()) - offset);
                                     });
            return;
        }
        // httplib has already parsed the Range header and would apply it to the body of a 206
        // itself, slicing it again and setting its own Content-Range. With the ranges cleared the
        // answer goes out as built: for `placedFrom` 200, "bytes 200-999/1000" and 800 bytes.
        const_cast<httplib::Request&>(req).ranges.clear();
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(placedFrom) + "-999/1000");
        res.set_content(placed.substr(placedFrom), "application/octet-stream");
    }

    // Replaces the whole map, so files of an earlier case are gone. The info file is put in last
    // and wins over a bundle given under the same name.
    void serve(const std::string& info, std::map<std::string, std::string> bundles) {
        files = std::move(bundles);
        files["AssetBundleInfo.txt"] = info;
    }
    // The caller's half of a request, then the request, run to its end.
    void request(bool camera = false) {
        // Cover up, swipe off and downloading on is the state a request has to undo, and
        // restored() checks just these three. The result of runUntil is not looked at: a request
        // that never ends leaves `downloading` set, and restored() then fails.
        shelf->cover->setActive(true);
        shelf->swipe = false;
        shelf->downloading = true;
        manager->AssetBundle_Content_Checking(2, item->bar, item->label, item, camera);
        app->runUntil([&] { return !shelf->downloading; }, 2000);
    }
    std::string prefs(const char* key) { return app->engine().prefs().getString(key); }
    bool restored() { return shelf->swipe && !shelf->downloading && !shelf->cover->activeSelf(); }
    bool noStagingLeft() { return !fs::exists(BookFolder::stagingPath(app->engine(), 2)); }
    // No staging, or one that a resume goes on with: the state kept for the version asked
    // for, and none but the files the pack lists.
    bool stagingOnlyForAResume(int version, const std::set<std::string>& listed) {
        // No staging at all counts as good. Otherwise the state file has to be there and parse;
        // the non-throwing parse turns a missing or broken one into a value that is no object, and
        // the answer is false. A state without "ver" reads as -1 and so does not match.
        std::string staging = BookFolder::stagingPath(app->engine(), 2);
        if (!fs::exists(staging)) return true;
        std::ifstream in(staging + "/" + PackStaging::kStateFile);
        auto state = nlohmann::json::parse(in, nullptr, false);
        if (!state.is_object() || state.value("ver", -1) != version) return false;
        for (const auto& entry : fs::directory_iterator(staging)) {
            std::string name = entry.path().filename().string();
            // The info file is not excused here: a staged AssetBundleInfo.txt makes the check fail
            // unless the caller lists it.
            if (name != PackStaging::kStateFile && !listed.contains(name)) return false;
        }
        return true;
    }
    // A file that is not there reads as an empty string, so a comparison with its expected content
    // fails instead of throwing.
    std::string read(const std::string& name) {
        std::ifstream in(bookFolder + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // An info file of that version listing the files, with their sizes and SHA-256 (the
    // hash of `hashOf` where given, to stand for a file changed on the server).
    static std::string checkedInfo(int version, const std::vector<std::pair<std::string, std::string>>& bundles,
                                   const std::map<std::string, std::string>& hashOf = {}) {
        // The list and the checks are built side by side, since the number ties them together:
        // Bundle0 goes with Size0 and Sha256_0.
        std::string list = "[VerSion]\nVer = " + std::to_string(version) + "\n[AssetBundleInfo]\n", checks = "[BundleCheck]\n";
        for (std::size_t i = 0; i < bundles.size(); ++i) {
            const auto& [name, content] = bundles[i];
            auto other = hashOf.find(name);
            engine::Sha256 digest;
            // The size is taken from the real content even when the hash is of something else.
            // Such a file passes a check of its size and can be caught by the hash alone.
            const std::string& hashed = other == hashOf.end() ? content : other->second;
            digest.add(hashed.data(), hashed.size());
            list += "Bundle" + std::to_string(i) + " = " + name + "\n";
            checks += "Size" + std::to_string(i) + " = " + std::to_string(content.size()) + "\nSha256_" + std::to_string(i) + " = " +
                      digest.hex() + "\n";
        }
        return list + checks;
    }
    void putOldPack() { testing_support::putOldPack(*app, *item); }
    // Looks at both the content and the version line, so a new info file beside old bundles, or
    // the reverse, does not pass as the old pack.
    bool oldPackWhole() { return read("a.bundle") == "old" && read("AssetBundleInfo.txt").find("Ver = 1") != std::string::npos; }

    // The server's handlers read these from its threads: they outlive it.
    testing_support::ResumingFiles resuming;
    std::map<std::string, std::string> files;
    // Names in the order asked for. Tests clear it between requests to count one request alone.
    testing_support::RequestLog asked;
    // Set once to let go of slow.bundle and to end a trickle. Nothing sets it back, so a test that
    // needs answers held must not release it early.
    std::atomic<bool> slowReleased{false};
    std::atomic<bool> trickleInfo{false};
    const std::string placed = testing_support::patterned(1000, 'p');
    std::atomic<bool> cutPlaced{true};
    std::atomic<std::size_t> placedFrom{0};
    FakeService service;
    // Members are destroyed in reverse order: the app goes first, then this server, then the data
    // its handlers read. Moving it above that data would leave running handlers with destroyed
    // objects.
    testing_support::TestHttpServer packs;
    std::unique_ptr<AppRig> app;
    // Not owned; it points into the running app's set-up and is of no use once `app` is gone.
    engine::FixedNetwork* networkControl = nullptr;
    TestShelf* shelf = nullptr;
    TestItem* item = nullptr;
    AssetBundle_Manager* manager = nullptr;
    std::string bookFolder;
};

// Has no [BundleCheck] part, so its files are taken without a size or hash to hold them against.
const char* kThreeFiles = "[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = a.bundle\nBundle1 = b.bundle\nBundle2 = c.mp4\n";

}  // namespace

// A first download with nothing on the device. It does not go through request(), because the label
// and the bar have to be sampled while the files come.
TEST_F(PackTest, NewPackIsFetchedWithProgressAndSavedWhole) {
    serve(kThreeFiles, {{"a.bundle", std::string(50000, 'a')}, {"b.bundle", "bb"}, {"c.mp4", "video"}});
    item->state = BookItemState::NoDownLoad;
    std::vector<std::string> labels;
    std::vector<float> bars;
    bool barSeen = false;
    shelf->cover->setActive(true);
    manager->AssetBundle_Content_Checking(2, item->bar, item->label, item);
    app->runUntil([&] {
        // Recorded only on a change, so the many frames that show the same text count once and the
        // last three entries can be compared as a sequence.
        if (labels.empty() || labels.back() != item->label->text) labels.push_back(item->label->text);
        bars.push_back(item->bar->value());
        barSeen = barSeen || item->bar->gameObject().activeSelf();
        return !shelf->downloading;
    });
    // The info file comes first, then the bundles one after the other in the order of the list,
    // without a requestTime.
    EXPECT_EQ(asked.all(), (std::vector<std::string>{"AssetBundleInfo.txt?requestTime=592026145742", "a.bundle", "b.bundle", "c.mp4"}));
    EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_FLOAT_EQ(bars.back(), 1.0f);
    EXPECT_TRUE(barSeen) << "the bar shows while the files come";
    EXPECT_FALSE(item->bar->gameObject().activeSelf()) << "and goes when they are in";
    EXPECT_EQ(item->states, (std::vector<BookItemState>{BookItemState::NoDownLoad, BookItemState::DownLoad}));
    EXPECT_EQ(read("a.bundle").size(), 50000u);
    EXPECT_EQ(read("c.mp4"), "video");
    // The info file is stored exactly as it was served. Its version line is also what
    // oldPackWhole() reads.
    EXPECT_EQ(read("AssetBundleInfo.txt"), kThreeFiles);
    // One entry for each of ten books. The third, index 2, holds the version from the info file,
    // and the list below holds the downloaded flag.
    EXPECT_EQ(prefs("bookVersion"), "[0,0,2,0,0,0,0,0,0,0]");
    EXPECT_EQ(prefs("bookDownLoad"), "[0,0,1,0,0,0,0,0,0,0]");
    EXPECT_TRUE(restored());
    EXPECT_EQ(item->blinks, 1);
    EXPECT_TRUE(noStagingLeft());
    std::vector<std::string> sounds;
    for (auto& e : app->traced("sound")) sounds.push_back(e["clip"]);
    EXPECT_EQ(std::vector<std::string>(sounds.end() - 3, sounds.end()), (std::vector<std::string>{"CameraGage", "Gage_Up", "Select"}));
}

TEST_F(PackTest, CurrentPackFetchesOnlyTheInfoFileAndOpensTheCamera) {
    serve(kThreeFiles, {});
    // Equal to the version served, 2, so there is nothing to fetch. The bundles are not even on
    // the server here.
    app->manager().bookVersionList[2] = 2;
    request(true);
    // The one request is the info file's: the version on the server has to be read before the pack
    // on the device can be called current.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(item->states, (std::vector<BookItemState>{BookItemState::DownLoad}));
    EXPECT_TRUE(restored());
    EXPECT_EQ(DataManager::currentTracker, "AR_Object_03");
    EXPECT_TRUE(app->runUntilScene("qel_AR"));
    EXPECT_TRUE(noStagingLeft());
}

namespace {
// Answers in the info file's place that are no pack's info file: what a captive portal, a
// proxy or a broken server sends.
const char kGzippedInfo[] =
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x8b\x0e\x4b\x2d\x0a\xce\xcc\xcf\x8b\xe5\x02\x32\x14\x6c\x15\x8c\xb9\xa2\x1d\x8b"
    "\x8b\x53\x4b\x9c\x4a\xf3\x52\x72\x52\x3d\xf3\xd2\xf2\x63\xb9\x20\x6c\x03\xa0\x6c\xa2\x5e\x12\x98\xcd\x05\x00\xbe\x1c\x5e"
    "\xc9\x37\x00\x00\x00";
struct NoInfoFile {
    const char* what;
    // A std::string and not a char pointer, because one of the answers has zero bytes in it.
    std::string answer;
};
// The compressed answer is given with its length for the same reason: built from the bare pointer,
// the string would end at the first zero, after three bytes. The "- 1" leaves out the terminator
// the compiler adds to the literal. The last two answers are well formed but lack one half each,
// the files or the version.
const NoInfoFile kNoInfoFiles[] = {
    {"a captive portal's page",
     "<!DOCTYPE html>\n<html><head><title>Wi-Fi</title></head>\n<body><form action=\"/login\" method=\"post\">\n"
     "<input name=\"user\"><input type=\"submit\" value=\"Sign in\"></form></body></html>\n"},
    {"an empty answer", ""},
    {"the bytes of a compressed info file", std::string(kGzippedInfo, sizeof kGzippedInfo - 1)},
    {"a version without files", "[VerSion]\nVer = 3\n[AssetBundleInfo]\n"},
    {"files without a version", "[AssetBundleInfo]\nBundle0 = a.bundle\n"},
};
}  // namespace

// Each answer is tried over an existing pack and as a first download. The request asks for the
// camera, so an answer wrongly accepted would also show itself by a change of scene.
TEST_F(PackTest, AnAnswerThatIsNoPacksInfoFileTouchesNeitherTheBookNorTheStore) {
    for (bool downloaded : {true, false})
        for (const auto& c : kNoInfoFiles) {
            std::string what = std::string(c.what) + (downloaded ? ", over a pack" : ", a first download");
            putOldPack();
            // Takes back what putOldPack() set up: the folder, the lists in memory, the stored
            // lists and the item's state. They have to agree, or the request would start from a
            // book that is half downloaded.
            if (!downloaded) {
                fs::remove_all(bookFolder);
                app->manager().bookVersionList[2] = app->manager().bookDownLoadList[2] = 0;
                app->engine().prefs().setString("bookVersion", "[0,0,0,0,0,0,0,0,0,0]");
                app->engine().prefs().setString("bookDownLoad", "[0,0,0,0,0,0,0,0,0,0]");
                item->state = BookItemState::NoDownLoad;
            }
            auto before = testing_support::folderFiles(bookFolder);
            std::string versions = prefs("bookVersion"), flags = prefs("bookDownLoad");
            // The trace of dialogs grows through the whole test, so one new dialog is shown by the
            // count going up by one.
            std::size_t dialogs = app->traced("dialog").size();
            asked.clear();
            item->states.clear();
            // A real a.bundle is on the server, so going on past the bad info file would succeed
            // and change the folder, and not pass unnoticed as a failed download.
            serve(c.answer, {{"a.bundle", "new"}});
            request(true);
            EXPECT_EQ(testing_support::folderFiles(bookFolder), before) << what << ": the book folder byte for byte";
            EXPECT_EQ(prefs("bookVersion"), versions) << what;
            EXPECT_EQ(prefs("bookDownLoad"), flags) << what;
            auto shown = app->traced("dialog");
            ASSERT_EQ(shown.size(), dialogs + 1) << what;
            // rfind with position 0 yields 0 only where the text starts with the message; what
            // follows it is left open.
            EXPECT_EQ(shown.back()["message"].get<std::string>().rfind("콘텐츠 정보가 올바르지 않습니다.", 0), 0u) << what;
            EXPECT_EQ(asked.size(), 1u) << what << ": nothing but the info file is asked for";
            EXPECT_EQ(item->state, downloaded ? BookItemState::DownLoad : BookItemState::NoDownLoad) << what;
            EXPECT_TRUE(restored()) << what;
            EXPECT_TRUE(noStagingLeft()) << what;
            EXPECT_EQ(app->engine().scenes().activeSceneName(), "qel_Main") << what << ": the camera does not open";
            // Closes this case's dialog before the next one. The shelf was already checked as
            // restored above, with the dialog still up.
            app->engine().dialogs().press("확인");
        }
}

TEST_F(PackTest, FailuresRestoreTheShelfAndLeaveTheOldPackWhole) {
    struct Case {
        std::string info;
        std::map<std::string, std::string> bundles;
        std::string message;
    };
    const std::string twoFiles = "[VerSion]\nVer = 3\n[AssetBundleInfo]\nBundle0 = a.bundle\nBundle1 = ";
    // The first two fail while a bundle is fetched, after a good info file. The other three are
    // refused for the info file itself: a name that climbs out of the folder, a list that starts
    // at Bundle1 with no Bundle0, and a file made larger than 2 MiB by a comment line.
    const Case cases[] = {
        {twoFiles + "missing.bundle\n", {{"a.bundle", "new"}}, "다운로드에 실패하였습니다.네트워크 에러"},
        {twoFiles + "cut.bundle\n", {{"a.bundle", "new"}}, "다운로드에 실패하였습니다.네트워크 에러"},
        {twoFiles + "../escape.bundle\n", {{"a.bundle", "new"}}, "콘텐츠 정보가 올바르지 않습니다."},
        {"[VerSion]\nVer = 3\n[AssetBundleInfo]\nBundle1 = a.bundle\n", {{"a.bundle", "new"}}, "콘텐츠 정보가 올바르지 않습니다."},
        {twoFiles + "a.bundle\n; " + std::string(2 * 1024 * 1024, 'x') + "\n", {{"a.bundle", "new"}}, "콘텐츠 정보가 올바르지 않습니다."},
    };
    for (const auto& c : cases) {
        // An older pack, version 1, is on the device.
        putOldPack();
        item->states.clear();
        serve(c.info, c.bundles);
        request();
        // Keeps the 2 MiB case from filling the test's output.
        std::string info = engine::excerpt(c.info, 80);
        EXPECT_TRUE(restored()) << info;
        EXPECT_EQ(item->state, BookItemState::DownLoad) << info;
        EXPECT_TRUE(app->engine().log().contains(c.message)) << info;
        EXPECT_EQ(read("a.bundle"), "old") << "the old pack stays whole";
        EXPECT_NE(read("AssetBundleInfo.txt").find("Ver = 1"), std::string::npos);
        EXPECT_EQ(prefs("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]");
        // Version 3 is the one asked for in each case. A download that broke off may leave its
        // staging for a later resume, but with no files beyond those listed.
        EXPECT_TRUE(stagingOnlyForAResume(3, {"a.bundle", "missing.bundle", "cut.bundle"})) << info;
        // The place a name with one "../" would reach from a folder directly under Data.
        EXPECT_FALSE(fs::exists(app->engine().dataFolder().persistentDataPath() + "/Data/escape.bundle"));
    }
}

// A bundle with one of these names would overwrite the staging's record or the info file. The
// content served for it is a well-formed record for version 3, so if it were stored it could be
// read back as the staging's own.
TEST_F(PackTest, NamesTheStagingKeepsForItselfAreRefusedLikeTheInfoFilesOwn) {
    for (const std::string own : {".staging.json", ".staging.json.new", "AssetBundleInfo.txt"}) {
        putOldPack();
        item->states.clear();
        asked.clear();
        serve("[VerSion]\nVer = 3\n[AssetBundleInfo]\nBundle0 = a.bundle\nBundle1 = " + own + "\n",
              {{"a.bundle", "new"}, {own, R"({"ver":3,"files":{}})"}});
        request();
        EXPECT_TRUE(restored()) << own;
        EXPECT_EQ(item->state, BookItemState::DownLoad) << own;
        // The quoted name ties the log entry to this case, as the log keeps what the earlier ones
        // wrote.
        EXPECT_TRUE(app->engine().log().contains("lists the bad file name '" + own + "'")) << own;
        EXPECT_TRUE(oldPackWhole()) << own;
        EXPECT_FALSE(fs::exists(bookFolder + "/.staging.json")) << own;
        EXPECT_EQ(prefs("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]") << own;
        EXPECT_EQ(prefs("bookDownLoad"), "[0,0,1,0,0,0,0,0,0,0]") << own;
        // a.bundle stands before the bad name in the list, so this shows that the whole list is
        // checked before the first file is fetched.
        for (const auto& a : asked.all()) EXPECT_EQ(a.rfind("AssetBundleInfo.txt", 0), 0u) << own << ": a bundle was asked for: " << a;
    }
}

TEST_F(PackTest, LosingTheNetworkDuringAFileEndsTheRequest) {
    serve("[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = slow.bundle\n", {{"slow.bundle", "s"}});
    shelf->cover->setActive(true);
    manager->AssetBundle_Content_Checking(2, item->bar, item->label, item);
    // Two requests logged means the info file is in and slow.bundle is being held by its handler.
    // The network is taken away at exactly that point.
    ASSERT_TRUE(app->runUntil([&] { return asked.size() == 2; }));
    networkControl->setReachability(engine::Reachability::NotReachable);
    // The server still holds the answer here, so it is the lost network that ends the request and
    // not the file's arrival.
    ASSERT_TRUE(app->runUntil([&] { return !shelf->downloading; }, 100));
    auto dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"], "다운로드에 실패하였습니다. 네트워크 미접속.");
    EXPECT_EQ(prefs("bookDownLoad"), "[0,0,0,0,0,0,0,0,0,0]");
    EXPECT_TRUE(noStagingLeft());
    // Dismissing the message with the back key restores as its button does.
    shelf->swipe = false;
    app->engine().input().queueKeyPress(engine::Key::Escape);
    app->frames(2);
    EXPECT_TRUE(shelf->swipe);
    EXPECT_FALSE(app->engine().dialogs().anyShowing());
}

// Nothing is asked of the server, not even the info file, and the shelf is restored although both
// dialogs are still to be closed.
TEST_F(PackTest, NoNetworkAtTheRequestShowsBothMessagesOnADevice) {
    networkControl->setReachability(engine::Reachability::NotReachable);
    request();
    auto dialogs = app->traced("dialog");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]["message"], "네트워크에 연결되어 있지 않습니다.\n잠시 후 다시 시도하여 주십시요.");
    EXPECT_EQ(dialogs[1]["message"], "네트워크에 연결되어 있지 않습니다.");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(restored());
}

TEST_F(PackTest, NewerPackOnADeviceAsksFirstWhenTheManagerIsToldTo) {
    serve(kThreeFiles, {{"a.bundle", "a"}, {"b.bundle", "b"}, {"c.mp4", "c"}});
    // An older version than the 2 served, and not 0: an update and not a first download.
    app->manager().bookVersionList[2] = 1;
    // The argument reads the other way round from its effect: with false, the question about the
    // new version does come up.
    manager->SetIsUseUpdatePopup(false);
    shelf->cover->setActive(true);
    manager->AssetBundle_Content_Checking(2, item->bar, item->label, item);
    ASSERT_TRUE(app->runUntil([&] { return app->engine().dialogs().anyShowing(); }));
    EXPECT_EQ(app->engine().dialogs().top()->message(), "새로운 버젼이 있습니다.");
    // The bundles wait for the answer to the dialog; so far the info file alone has been fetched.
    EXPECT_EQ(asked.size(), 1u);
    app->engine().dialogs().press("확인");
    ASSERT_TRUE(app->runUntil([&] { return !shelf->downloading; }));
    EXPECT_EQ(read("b.bundle"), "b");
}

using testing_support::patterned;

// Two presses with the connection cut in the first. The validators and the version stay the same
// in between, which is what allows the second to go on from the staged bytes.
TEST_F(PackTest, ACutRequestIsResumedAtTheNextPressFetchingOnlyTheRest) {
    const std::string a = patterned(100000, 'a'), b = patterned(60000, 'A');
    resuming.put("r_a.bundle", a, "\"a1\"");
    resuming.put("r_b.bundle", b, "\"b1\"");
    std::string info = checkedInfo(4, {{"r_a.bundle", a}, {"r_b.bundle", b}});
    serve(info, {});
    putOldPack();
    // Cuts the next answer from `resuming` after 30000 bytes, so r_a.bundle breaks off and
    // r_b.bundle is not reached.
    resuming.cutNextAfter(30000);
    request();
    EXPECT_TRUE(restored());
    EXPECT_TRUE(app->engine().log().contains("다운로드에 실패하였습니다.네트워크 에러"));
    EXPECT_TRUE(oldPackWhole()) << "the old pack stays whole while the new one is not";
    EXPECT_EQ(prefs("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]");
    EXPECT_TRUE(stagingOnlyForAResume(4, {"r_a.bundle", "r_b.bundle"}));

    // From here the count covers the second press alone: 100000 - 30000 for the rest of the first
    // file and 60000 for the other, 130000 bytes.
    resuming.resetCount();
    request();
    EXPECT_TRUE(restored());
    EXPECT_EQ(read("r_a.bundle"), a) << "byte for byte";
    EXPECT_EQ(read("r_b.bundle"), b);
    EXPECT_EQ(read("AssetBundleInfo.txt"), info);
    // The new pack does not list a.bundle, so its absence shows that the folder was replaced and
    // not added to.
    EXPECT_FALSE(fs::exists(bookFolder + "/a.bundle")) << "the new pack in place of the old, not beside it";
    EXPECT_EQ(prefs("bookVersion"), "[0,0,4,0,0,0,0,0,0,0]");
    EXPECT_EQ(prefs("bookDownLoad"), "[0,0,1,0,0,0,0,0,0,0]");
    EXPECT_EQ(resuming.bytesSent(), a.size() - 30000 + b.size()) << "only the rest of the cut file, and the other";
    EXPECT_TRUE(noStagingLeft());
}

TEST_F(PackTest, AFileThatIsNotAsTheInfoFileSaysIsNeverTaken) {
    const std::string a = patterned(50000, 'a');
    struct Case {
        const char* what;
        std::string info;
    };
    // The first case has the right size and a wrong hash. In the second, 40000 is stated for a
    // file of 50000; its hash has the proper 64 digits, so the checks are well formed and are
    // used.
    const Case cases[] = {
        {"another hash", checkedInfo(5, {{"r_a.bundle", a}}, {{"r_a.bundle", "something else"}})},
        {"a smaller size", "[VerSion]\nVer = 5\n[AssetBundleInfo]\nBundle0 = r_a.bundle\n[BundleCheck]\nSize0 = 40000\nSha256_0 = " +
                               std::string(64, 'a') + "\n"},
    };
    resuming.put("r_a.bundle", a, "\"a1\"");
    for (const auto& c : cases) {
        serve(c.info, {});
        putOldPack();
        request();
        EXPECT_TRUE(restored()) << c.what;
        EXPECT_TRUE(oldPackWhole()) << c.what;
        EXPECT_EQ(prefs("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]") << c.what;
        // Unlike a cut download, a file that fails its check must not stay: a resume would build
        // on bytes already known to be wrong.
        EXPECT_TRUE(noStagingLeft()) << c.what << ": nothing of the file that was not right is kept";
    }
    // Checks that do not hold together are not used, and said; the files come as they are.
    serve("[VerSion]\nVer = 6\n[AssetBundleInfo]\nBundle0 = r_a.bundle\n[BundleCheck]\nSize0 = many\n", {});
    request();
    EXPECT_EQ(read("r_a.bundle"), a);
    EXPECT_TRUE(app->engine().log().contains("its checks are not used: file 0 has no sound size and SHA-256"));
}

TEST_F(PackTest, APackTheFreeSpaceCannotHoldIsRefusedBeforeAnyFileIsAskedFor) {
    const std::string a = patterned(3 * 1024 * 1024, 'a');
    resuming.put("r_a.bundle", a, "\"a1\"");
    serve(checkedInfo(7, {{"r_a.bundle", a}}), {});
    putOldPack();
    // Stands in for the disk's free space: 3 MiB are needed and 1 MiB is free, so the message says
    // 2.0 MB are missing. It stays in force for the second half of the test.
    manager->freeSpace = [](const std::string&) { return std::uintmax_t{1024 * 1024}; };
    request();
    auto dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"], "저장 공간이 부족합니다.\n2.0 MB가 더 필요합니다.");
    // With sizes in the info file the shortage is known before any bundle is asked for.
    EXPECT_EQ(asked.size(), 1u) << "only the info file";
    EXPECT_TRUE(restored());
    EXPECT_TRUE(oldPackWhole());

    // Without sizes in the info file, the answer's length is held against the free space.
    serve("[VerSion]\nVer = 7\n[AssetBundleInfo]\nBundle0 = r_a.bundle\n", {});
    putOldPack();
    request();
    dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"], "저장 공간이 부족합니다.\n2.0 MB가 더 필요합니다.");
    EXPECT_TRUE(restored());
    EXPECT_TRUE(oldPackWhole());
    EXPECT_TRUE(noStagingLeft());
}

TEST_F(PackTest, TheBarFollowsTheBytesOfTheWholePackAndNeverGoesBack) {
    // The sizes are uneven so that progress by bytes differs from progress by files. Of 604000
    // bytes the first file is 400000, so the bar stands near 0.662 after it and near 0.669 after
    // the second, where a count of files would give 0.333 and 0.667.
    const std::string a = patterned(400000, 'a'), b = patterned(4000, 'b'), c = patterned(200000, 'c');
    resuming.put("r_a.bundle", a, "\"a\"");
    resuming.put("r_b.bundle", b, "\"b\"");
    resuming.put("r_c.bundle", c, "\"c\"");
    serve(checkedInfo(8, {{"r_a.bundle", a}, {"r_b.bundle", b}, {"r_c.bundle", c}}), {});
    std::vector<float> bars;
    std::vector<std::string> labels;
    shelf->cover->setActive(true);
    manager->AssetBundle_Content_Checking(2, item->bar, item->label, item);
    app->runUntil([&] {
        bars.push_back(item->bar->value());
        if (labels.empty() || labels.back() != item->label->text) labels.push_back(item->label->text);
        return !shelf->downloading;
    });
    ASSERT_FALSE(bars.empty());
    EXPECT_FLOAT_EQ(bars.back(), 1.0f);
    // Equal neighbours are allowed, as the bar may stand still for some frames.
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end())) << "never back";
    EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    // After the first file the bar stands at its share of the bytes, not a third.
    float afterFirst = -1;
    for (std::size_t i = 0; i < bars.size() && afterFirst < 0; ++i)
        if (bars[i] >= 0.66f) afterFirst = bars[i];
    EXPECT_GT(afterFirst, 0.66f);
}

// Each case puts a symbolic link where the download keeps or gathers files, to a target outside.
// The download must take the link away without writing through it, and still finish.
TEST_F(PackTest, LinksWhereThePackIsGatheredOrKeptAreRemovedAndWhatTheyPointToIsLeftAlone) {
    const std::string outside = app->rig().dataDir() + "/outside";
    const std::string elsewhere = outside + "/folder", missing = outside + "/missing";
    const std::string staging = BookFolder::stagingPath(app->engine(), 2), trash = BookFolder::trashPath(app->engine(), 2);
    struct Case {
        const char* what;
        std::string link;    // where the link stands
        std::string target;  // what it points to
    };
    const Case cases[] = {
        {"the staging to a folder", staging, elsewhere},
        {"the staging dangling", staging, missing},
        {"the trash to a folder", trash, elsewhere},
        {"the trash dangling", trash, missing},
        {"the book folder to a folder", bookFolder, elsewhere},
        {"the book folder dangling", bookFolder, missing},
        {"the staged info file to a file", staging + "/AssetBundleInfo.txt", elsewhere + "/keep.txt"},
        {"a file the staging would resume to a file", staging + "/a.bundle", elsewhere + "/keep.txt"},
    };
    for (const auto& c : cases) {
        putOldPack();
        fs::remove_all(outside);
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere + "/keep.txt") << "mine";
        // A snapshot by name and content, to be compared after the request.
        auto mine = testing_support::folderFiles(elsewhere);
        // A link cannot be made where a folder already stands, so the old book folder has to go
        // first.
        if (c.link == bookFolder) fs::remove_all(bookFolder);
        // For the two cases inside the staging this makes the staging folder itself; for the
        // others, the folder around the link.
        fs::create_directories(fs::path(c.link).parent_path());
        // Some platforms tell links to folders from links to files, so the kind is chosen by the
        // target. A missing target is not a folder and gets the plain kind.
        fs::is_directory(c.target) ? fs::create_directory_symlink(c.target, c.link) : fs::create_symlink(c.target, c.link);
        // The record of an earlier request that would go on from the bytes there.
        if (fs::is_directory(fs::symlink_status(staging)))
            std::ofstream(staging + "/" + PackStaging::kStateFile)
                << R"({"ver":2,"files":{"a.bundle":{"validator":"\"a\"","complete":false}}})";
        serve("[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = a.bundle\n", {{"a.bundle", "new"}});
        request();
        EXPECT_EQ(testing_support::folderFiles(elsewhere), mine) << c.what << ": nothing written where the link pointed";
        // Asked with symlink_status so that even a dangling link left at that place would be
        // found.
        EXPECT_FALSE(fs::exists(fs::symlink_status(missing))) << c.what << ": nothing made where a dangling link pointed";
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(c.link))) << c.what;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(bookFolder))) << c.what;
        EXPECT_EQ(read("a.bundle"), "new") << c.what << ": the pack comes in all the same";
        EXPECT_EQ(prefs("bookVersion"), "[0,0,2,0,0,0,0,0,0,0]") << c.what;
    }
}

TEST_F(PackTest, APartialAnswerThatIsNotTheRestStartsTheFileAgain) {
    const std::string info = "[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = placed.bundle\n";
    // Each start is tried against a file cut at 400: 0 sends the whole file as a partial answer,
    // 400 exactly the rest, and 200 a part that overlaps what is already there.
    for (std::size_t from : {std::size_t{0}, std::size_t{200}, std::size_t{400}}) {
        putOldPack();
        serve(info, {});
        // The first answer uses up the cut, so it is set again for each start.
        cutPlaced = true;
        placedFrom = from;
        request();
        ASSERT_TRUE(fs::exists(BookFolder::stagingPath(app->engine(), 2) + "/placed.bundle")) << from << ": the cut part is kept";
        // Counts the second press alone: the info file and the resumed file make two, and for 200
        // a further request for the whole file makes three.
        asked.clear();
        request();
        EXPECT_EQ(read("placed.bundle"), placed) << "the rest from byte " << from << ", for a file cut at 400";
        EXPECT_EQ(prefs("bookVersion"), "[0,0,2,0,0,0,0,0,0,0]") << from;
        // The rest, or the whole file in a partial answer, is taken as it is; any other part
        // sends the file for again, whole.
        EXPECT_EQ(asked.size(), from == 200 ? 3u : 2u) << from;
    }
}

TEST_F(PackTest, AnAnswerOfUnsaidLengthStopsAtTheFreeSpace) {
    putOldPack();
    serve("[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = unsized.bundle\n", {});
    // 200 KB are free for a file of 300 KB. As the answer gives no length, the shortage cannot be
    // known at the start and shows only while the bytes come in; the message therefore names no
    // missing amount.
    manager->freeSpace = [](const std::string&) { return std::uintmax_t{200 * 1024}; };
    request();
    auto dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"], "저장 공간이 부족합니다.");
    EXPECT_TRUE(restored());
    EXPECT_TRUE(oldPackWhole());
    EXPECT_TRUE(noStagingLeft()) << "nothing of the file that passed the room is kept";

    app->engine().dialogs().press("확인");
    manager->freeSpace = [](const std::string&) { return std::uintmax_t{1024 * 1024}; };
    request();
    EXPECT_EQ(read("unsized.bundle").size(), 300u * 1024) << "with room, the whole file";
}

TEST_F(PackTest, AnInfoFileThatTricklesEndsAtTheBoundOfTheServicesAnswers) {
    // The default is the bound used for the service's small answers. It is checked here before the
    // test shortens it to one second.
    EXPECT_EQ(manager->infoTimeLimitSeconds, engine::WebClient::kSmallAnswer.timeLimitSeconds);
    putOldPack();
    serve(kThreeFiles, {});
    // A byte comes each 100 ms, so the transfer never looks stalled and only a limit on the whole
    // time can end it.
    trickleInfo = true;
    manager->infoTimeLimitSeconds = 1;
    shelf->cover->setActive(true);
    shelf->downloading = true;
    manager->AssetBundle_Content_Checking(2, item->bar, item->label, item);
    // The watchdog is many times the bound: the outcome, not the time it took, is the point.
    ASSERT_TRUE(app->runUntil([&] { return !shelf->downloading; }, 40000, "the info file's bound"));
    auto dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"], "다운로드 오류 : no whole answer within 1 s");
    EXPECT_TRUE(restored());
    EXPECT_TRUE(oldPackWhole());
    // The transfer itself has ended too, and is not left running behind the message.
    EXPECT_EQ(app->engine().web().pendingCount(), 0u);
}

TEST_F(PackTest, ARequestCancelledFromItsItemEndsAtOnceAndKeepsWhatArrived) {
    const std::string a = patterned(100000, 'a');
    resuming.put("r_a.bundle", a, "\"a1\"");
    struct Case {
        const char* what;
        bool duringTheInfoFile;
    };
    // The case with a file comes last on purpose: the press at the end of the test goes on from
    // the staging it leaves.
    for (const Case c : {Case{"while the info file comes", true}, Case{"while a file comes", false}}) {
        putOldPack();
        serve("[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = r_a.bundle\nBundle1 = slow.bundle\n", {{"slow.bundle", "s"}});
        trickleInfo = c.duringTheInfoFile;
        asked.clear();
        shelf->cover->setActive(true);
        shelf->downloading = true;
        manager->AssetBundle_Content_Checking(2, item->bar, item->label, item);
        // While the info file trickles one request has been logged. In the other case it is three,
        // the info file, r_a.bundle and slow.bundle, so r_a.bundle is complete and slow.bundle is
        // held when the cancel comes.
        std::size_t under = c.duringTheInfoFile ? 1 : 3;
        ASSERT_TRUE(app->runUntil([&] { return asked.size() == under; })) << c.what;
        EXPECT_TRUE(manager->IsRequesting()) << c.what;
        std::size_t dialogs = app->traced("dialog").size();
        manager->CancelRequest();
        EXPECT_FALSE(manager->IsRequesting()) << c.what;
        // No frame is run between the cancel and this check, so the shelf must be restored within
        // the call.
        EXPECT_TRUE(restored()) << c.what << ": at once, not a frame later";
        EXPECT_EQ(item->state, BookItemState::DownLoad) << c.what;
        EXPECT_EQ(app->engine().web().pendingCount(), 0u) << c.what << ": the transfer ends with it";
        EXPECT_TRUE(oldPackWhole()) << c.what;
        EXPECT_EQ(prefs("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]") << c.what;
        if (!c.duringTheInfoFile) {
            EXPECT_EQ(fs::file_size(BookFolder::stagingPath(app->engine(), 2) + "/r_a.bundle"), a.size()) << "what arrived stays";
        }
        // Gives a late failure message some frames to appear, so that its absence means something.
        app->frames(5);
        EXPECT_EQ(app->traced("dialog").size(), dialogs) << c.what << ": a cancel is no failure to report";
    }
    // Both switches are turned before the last press, or its info file would trickle and
    // slow.bundle would be held again.
    trickleInfo = false;
    slowReleased = true;
    request();
    EXPECT_EQ(read("r_a.bundle"), a) << "the next press goes on from what was kept";
}

TEST_F(PackTest, FileNamesGoIntoTheAddressesPercentEncoded) {
    // Left as they are in an address, "#" would start a fragment, "?" a query, and "%20" would
    // reach the server as a space. That last name has a real percent sign, which must itself be
    // encoded to arrive unchanged.
    const std::vector<std::pair<std::string, std::string>> bundles = {
        {"a b.mp4", "space"}, {"c#d.bundle", "hash"}, {"e?f.bundle", "question"}, {"g%20h.bundle", "percent"}, {"그림.bundle", "hangul"}};
    std::string info = "[VerSion]\nVer = 2\n[AssetBundleInfo]\n";
    std::map<std::string, std::string> served;
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        info += "Bundle" + std::to_string(i) + " = " + bundles[i].first + "\n";
        served[bundles[i].first] = bundles[i].second;
    }
    serve(info, served);
    request();
    std::vector<std::string> expected{"AssetBundleInfo.txt?requestTime=592026145742"};
    for (const auto& [name, content] : bundles) {
        expected.push_back(name);
        EXPECT_EQ(read(name), content) << name;
    }
    // The server logs names after decoding them, so getting back the original names in list order
    // shows that each was encoded exactly once.
    EXPECT_EQ(asked.all(), expected) << "each name asked for as it is";
    EXPECT_EQ(prefs("bookDownLoad"), "[0,0,1,0,0,0,0,0,0,0]");
}

TEST_F(PackTest, ABookListAddressOfAnotherProtocolThanTheWebsIsRefused) {
    // A complete pack of version 9 really lies at this path. A client that followed the address
    // would find a newer pack and install it, so the refusal is not just a file that could not be
    // found.
    const std::string local = app->rig().dataDir() + "/local-pack/";
    fs::create_directories(local);
    std::ofstream(local + "AssetBundleInfo.txt") << "[VerSion]\nVer = 9\n[AssetBundleInfo]\nBundle0 = a.bundle\n";
    std::ofstream(local + "a.bundle") << "a local file";
    // The upper-case form makes sure the protocol is recognised whatever its case.
    for (const std::string& address : std::vector<std::string>{"file://" + local, "FILE://" + local, "ftp://127.0.0.1/"}) {
        putOldPack();
        app->manager().m_WebFileAddressArray[2] = address;
        // The address already ends in the pack's own folder, so no sub path may be added to it.
        app->manager().subPath[2] = "";
        request();
        auto dialogs = app->traced("dialog");
        ASSERT_FALSE(dialogs.empty()) << address;
        EXPECT_EQ(dialogs.back()["message"], std::string("다운로드 오류 : ") + engine::WebClient::kNotAWebAddress) << address;
        EXPECT_TRUE(oldPackWhole()) << address;
        EXPECT_EQ(prefs("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]") << address;
        app->engine().dialogs().press("확인");
    }
}
