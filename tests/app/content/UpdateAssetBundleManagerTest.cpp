/*
 * Runs the app's update pass over the downloaded books against a local HTTP server and checks what
 * was requested, what was saved and what the shelf was told. A pass starts with the book list and
 * a zeroed counter, then examines the first book, and the manager moves on through the list itself
 * while runUntil pumps frames. The server answers on its own threads from the `files` map, and its
 * handler can lose the network, cut an answer or hold one back for a chosen file. Those choices
 * and the served files are shared with the handler, so they are set before the pass asks for them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/content/BookFolder.h"
#include "app/content/UpdateAssetBundle_Manager.h"
#include "tests/support/AppRig.h"
#include "tests/support/PackFiles.h"
#include "tests/support/ShelfDoubles.h"
#include "tests/support/TestHttpServer.h"

#include "engine/net/Network.h"
#include "engine/platform/DialogService.h"
#include "app/core/PrefsValues.h"
#include "engine/net/WebClient.h"
#include "engine/storage/PrefsStore.h"

using testing_support::AppRig;
using testing_support::FakeService;
using testing_support::TestItem;
using testing_support::TestShelf;

namespace {

// Writes an info file without sizes or hashes. For example, info(2, 4) gives "Ver = 2" and the
// entries "Bundle0 = f0.bundle" to "Bundle3 = f3.bundle".
std::string info(int version, int files) {
    std::string text = "[VerSion]\nVer = " + std::to_string(version) + "\n[AssetBundleInfo]\n";
    for (int i = 0; i < files; ++i) text += "Bundle" + std::to_string(i) + " = f" + std::to_string(i) + ".bundle\n";
    return text;
}

// Sends the first half of the file, then the connection drops.
void answerCut(const std::string& content, httplib::Response& res) {
    // The provider is called after this function has returned, so the body is held by a shared
    // pointer that the lambda copies; a reference to `content` would not be certain to live that
    // long.
    auto body = std::make_shared<std::string>(content);
    res.set_content_provider(body->size(), "application/octet-stream", [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // The full size was announced, but only half is written: of 40000 bytes the first call
        // sends 20000, and the next, at offset 20000, returns false, which makes the server give
        // up the connection. The client sees an answer shorter than promised.
        std::size_t half = body->size() / 2;
        return offset < half && sink.write(body->data() + offset, half - offset);
    });
}

// The shelf with ten items; books 1 to 3 in use and downloaded at version 1, book 4
// downloaded but no longer offered.
class UpdatePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two groups make a key such as "02/f0.bundle", the same form used in `files`,
        // `lostAt`, `cutAt` and `heldAt`.
        packs.server.Get(R"(/packs/(\d\d)/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string key = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
            // Recorded before any wait below, so a test can tell that a file is under way while
            // its answer is still held back.
            asked.add(key);
            if (key == lostAt) {
                // The network goes while this file is under way, and the answer waits until
                // the test is over, so that it can never arrive before the loss is seen.
                network->setReachability(engine::Reachability::NotReachable);
                // The limit of 3000 waits of 10 ms, about 30 seconds, keeps a handler from hanging
                // for good if the test never releases it.
                for (int i = 0; !released && i < 3000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (key == cutAt) return answerCut(files.at(key), res);
            // Held until the test is over: the file is under way for as long as the test looks.
            for (int i = 0; key == heldAt && !released && i < 3000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Keys absent from `files` come through here as well; a test that serves no newer
            // bundle simply leaves it out of the map.
            testing_support::answerFrom(files, key, res);
        });
        // The route is registered before the server starts, and the port is then known when the
        // download address is made below.
        packs.start();
        // controllableNetwork takes the `network` pointer by reference for the handler to use
        // later, so the app must exist before a request can reach the lostAt branch.
        app = std::make_unique<AppRig>(service.address(), testing_support::controllableNetwork(network));
        app->start();
        ASSERT_TRUE(app->runUntilScene("qel_Main"));
        DataManager& m = app->manager();
        // Index 1 gives "/packs/02/". Joined to the root address set at the end of SetUp, this
        // makes the path that the route above matches.
        for (int i = 0; i < 10; ++i) m.subPath[static_cast<std::size_t>(i)] = "/packs/" + BookFolder::twoDigits(i) + "/";
        m.bookUseList = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        // Book 4 is marked as downloaded but not as in use. It must stay out of the pass, and its
        // flag and version must come through every outcome unchanged.
        m.bookDownLoadList = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
        m.bookVersionList = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
        // All four books start at version 1, the same as the version list, so without further
        // setup no pack is newer and no bundle file has to be served.
        for (int i = 0; i < 4; ++i) files[BookFolder::twoDigits(i) + "/AssetBundleInfo.txt"] = info(1, 1);

        auto& e = app->engine();
        shelf = &e.findWithTag("ObjectManager")->addComponent<TestShelf>();
        shelf->cover = &e.createObject("ShelfCover");
        // All ten items are made, although only three books take part, because the lists above
        // have ten places and the items are looked up by the same index.
        for (int i = 0; i < 10; ++i) {
            auto& o = e.createObject("Book" + BookFolder::twoDigits(i));
            auto& item = o.addComponent<TestItem>();
            item.cover = shelf->cover;
            item.bar = &e.createObject("Bar", &o).addComponent<engine::ProgressBar>();
            items.push_back(&item);
            shelf->items.push_back(&item);
        }
        auto& holder = e.createObject("Packs");
        holder.setTag("AssetBundle_Manager");
        update = &holder.addComponent<UpdateAssetBundle_Manager>();
        app->frames(1);
        update->downloadRootURL = packs.url("");
    }
    // Lets a handler that is still waiting leave its loop at its next 10 ms step, before the
    // fixture's members are destroyed.
    void TearDown() override { released = true; }

    // The shelf's camera button: the pass over the list, run to its end.
    void pass() {
        // Puts the shelf in the state of a running download, so that the end of the pass shows as
        // a change: swiping is allowed again and `downloading` goes false.
        shelf->cover->setActive(true);
        shelf->swipe = false;
        shelf->downloading = true;
        // False means the question about a new version has not been put yet in this pass, so the
        // first newer pack asks. Tests that pass true update without a dialog.
        update->SetIsUseUpdatePopup(false);
        auto list = update->GetDownLoadBookList();
        update->SetUpdateCnt(0);
        // The first entry is read without a check, so at least one book has to be both in use and
        // downloaded.
        update->AssetBundle_Content_Checking(list[0], items[static_cast<std::size_t>(list[0])]->bar,
                                             items[static_cast<std::size_t>(list[0])]);
        // A dialog also ends the wait, since the pass cannot go on until it is answered. Callers
        // have to find out which of the two happened.
        app->runUntil([&] { return !shelf->downloading || app->engine().dialogs().anyShowing(); }, 3000);
    }
    std::vector<std::string> infoFetches() {
        std::vector<std::string> books;
        // The first two characters of a key are the book, so "02/AssetBundleInfo.txt" gives "02".
        // Order and repeats are kept, which lets a test see both how far the pass came and whether
        // a book was examined twice.
        for (auto& a : asked.all())
            if (a.find("AssetBundleInfo") != std::string::npos) books.push_back(a.substr(0, 2));
        return books;
    }

    // The server's handlers read these from its threads: they outlive it.
    std::map<std::string, std::string> files;
    testing_support::RequestLog asked;
    std::string lostAt;
    // Written by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> released{false};
    std::string cutAt;
    // Unlike `lostAt`, a file held here leaves the network as it is, so the transfer stays open
    // until the test cancels it or ends.
    std::string heldAt;
    FakeService service;
    testing_support::TestHttpServer packs;
    std::unique_ptr<AppRig> app;
    // Filled in while the app is being built and not owned here.
    engine::FixedNetwork* network = nullptr;
    TestShelf* shelf = nullptr;
    std::vector<TestItem*> items;
    UpdateAssetBundle_Manager* update = nullptr;
};

}  // namespace

TEST_F(UpdatePassTest, ThreeCurrentBooksFetchOnlyTheirInfoFilesThenTheCameraOpens) {
    EXPECT_EQ(update->GetDownLoadBookList(), (std::vector<int>{0, 1, 2})) << "book 4 is not in use";
    pass();
    EXPECT_EQ(infoFetches(), (std::vector<std::string>{"01", "02", "03"}));
    // Three requests in all means that no bundle was fetched beside the three info files.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(app->traced("dialog").empty());
    EXPECT_EQ(shelf->completed, 1);
    EXPECT_TRUE(shelf->swipe);
    EXPECT_TRUE(shelf->cover->activeSelf()) << "the cover stays until the camera opens";
}

TEST_F(UpdatePassTest, OneQuestionAPassForTheNewerPacks) {
    // Books 2 and 3 both have a newer pack while book 1 is current, which is the smallest list
    // that can show a second question being left out.
    files["02/AssetBundleInfo.txt"] = info(2, 1);
    files["02/f0.bundle"] = "two";
    files["03/AssetBundleInfo.txt"] = info(2, 1);
    files["03/f0.bundle"] = "three";
    pass();
    ASSERT_TRUE(app->engine().dialogs().anyShowing());
    EXPECT_EQ(app->engine().dialogs().top()->message(), "새로운 버젼이 있습니다.");
    app->engine().dialogs().press("확인");
    // Stopping at a further dialog makes a repeated question fail at once in the count below,
    // where waiting for completion alone would only time out.
    ASSERT_TRUE(app->runUntil([&] { return shelf->completed == 1 || app->engine().dialogs().anyShowing(); }));
    EXPECT_EQ(app->traced("dialog").size(), 1u) << "the third book updates without asking";
    EXPECT_EQ(shelf->completed, 1);
    // Book 1 keeps version 1, books 2 and 3 move to 2, and the unused book 4 is not touched.
    EXPECT_EQ(app->engine().prefs().getString("bookVersion"), "[1,2,2,1,0,0,0,0,0,0]");
    EXPECT_EQ(app->engine().prefs().getString("bookDownLoad"), "[1,1,1,1,0,0,0,0,0,0]");
    // Two updates leave two true messages and no false one; the failure tests below expect a false
    // at the end.
    EXPECT_EQ(shelf->infoMessages, (std::vector<bool>{true, true}));
    EXPECT_FALSE(shelf->cover->activeSelf());
}

TEST_F(UpdatePassTest, NetworkLostInTheSecondBookEndsThePass) {
    files["02/AssetBundleInfo.txt"] = info(2, 1);
    files["02/f0.bundle"] = "two";
    // The third book is offered as newer too, so a pass that went on after the loss would fetch
    // its info file and show up in the request log.
    files["03/AssetBundleInfo.txt"] = info(2, 1);
    lostAt = "02/f0.bundle";
    update->SetIsUseUpdatePopup(true);
    shelf->cover->setActive(true);
    auto list = update->GetDownLoadBookList();
    update->SetUpdateCnt(0);
    update->SetIsUseUpdatePopup(true);
    update->AssetBundle_Content_Checking(list[0], items[0]->bar, items[0]);
    app->runUntil([&] { return !shelf->downloading; }, 3000);
    EXPECT_EQ(infoFetches(), (std::vector<std::string>{"01", "02"})) << "the third book is not examined";
    EXPECT_TRUE(app->engine().log().contains("다운로드에 실패하였습니다. 네트워크 미접속."));
    EXPECT_EQ(app->manager().bookDownLoadList, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0})) << "its old pack stands";
    EXPECT_EQ(app->manager().bookVersionList[1], 1);
    EXPECT_EQ(shelf->infoMessages.back(), false);
    EXPECT_EQ(shelf->completed, 0);
    EXPECT_TRUE(shelf->swipe);
    // Nothing of the broken update is left beside the book folder, so the old pack there is the
    // only one.
    EXPECT_FALSE(std::filesystem::exists(BookFolder::stagingPath(app->engine(), 1)));
}

TEST_F(UpdatePassTest, TheBarShowsTheShareOfTheWholePack) {
    // With one book in the list, the values seen on the bar belong to a single pack and do not
    // start again at the next book.
    app->manager().bookUseList = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    files["01/AssetBundleInfo.txt"] = info(2, 4);
    // Four files of equal size make the expected steps exact quarters: one finished file out of
    // four is 0.25.
    for (int i = 0; i < 4; ++i) files["01/f" + std::to_string(i) + ".bundle"] = std::string(20000, 'x');
    update->SetIsUseUpdatePopup(true);
    shelf->cover->setActive(true);
    auto list = update->GetDownLoadBookList();
    update->SetUpdateCnt(0);
    update->AssetBundle_Content_Checking(list[0], items[0]->bar, items[0]);
    std::vector<float> seen;
    // The condition doubles as a sampler: every time it is checked it stores the bar's value, the
    // last one included, before it decides whether to stop.
    app->runUntil([&] {
        seen.push_back(items[0]->bar->value());
        return !shelf->downloading;
    });
    // Exact comparison works because these four values have exact float forms. Each has to be on
    // the bar at one of the checks, so a bar that jumped from 0 to 1 would fail.
    for (float quarter : {0.25f, 0.5f, 0.75f, 1.0f}) EXPECT_NE(std::find(seen.begin(), seen.end(), quarter), seen.end()) << quarter;
    // The small allowance keeps a rounding difference between two equal shares from counting as a
    // step back.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i] + 1e-6f, seen[i - 1]) << "never backwards";
    EXPECT_EQ(shelf->completed, 1);
}

TEST_F(UpdatePassTest, AnAnswerThatIsNoPacksInfoFileEndsThePassWithTheBookAsItWas) {
    // The length is passed because the bytes contain zeros; without it the string would end at the
    // first one.
    const std::string gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x8b\x0e\x4b\x2d\x0a\xce\xcc\xcf\x8b\xe5\x02\x32", 22);
    const std::pair<const char*, std::string> answers[] = {
        {"a captive portal's page", "<!DOCTYPE html>\n<html><body><a href=\"/login\">Sign in</a></body></html>\n"},
        {"an empty answer", ""},
        {"the bytes of a compressed info file", gzipped},
        {"a version without files", "[VerSion]\nVer = 2\n[AssetBundleInfo]\n"},
    };
    const std::string book = BookFolder::fullPath(app->engine(), 1);
    std::filesystem::create_directories(book);
    // A real old pack is put on disk so that the comparison below has contents to protect, not an
    // empty folder.
    std::ofstream(book + "/AssetBundleInfo.txt") << info(1, 1);
    std::ofstream(book + "/f0.bundle") << "old";
    // SetUp fills only the manager's lists in memory. The saved texts are compared further down,
    // so they have to be written before the pass.
    app->manager().SaveList_PP("bookDownLoad", app->manager().bookDownLoadList);
    app->manager().SaveList_PP("bookVersion", app->manager().bookVersionList);
    for (const auto& [what, answer] : answers) {
        files["02/AssetBundleInfo.txt"] = answer;
        // The request log and the messages are emptied for each answer, as all four share one app.
        // The dialog trace cannot be emptied this way, so its count is taken before the pass and
        // compared with one more after it.
        asked.clear();
        shelf->infoMessages.clear();
        auto before = testing_support::folderFiles(book);
        std::size_t dialogs = app->traced("dialog").size();
        pass();
        ASSERT_TRUE(app->engine().dialogs().anyShowing()) << what;
        // rfind with position 0 tests for a prefix, so further text may follow this sentence in
        // the message.
        EXPECT_EQ(app->engine().dialogs().top()->message().rfind("콘텐츠 정보가 올바르지 않습니다.", 0), 0u) << what;
        EXPECT_EQ(app->traced("dialog").size(), dialogs + 1) << what;
        // The dialog is closed before the next answer is tried; left open, it would end the next
        // pass() at once.
        app->engine().dialogs().press("확인");
        EXPECT_EQ(testing_support::folderFiles(book), before) << what << ": the book folder byte for byte";
        EXPECT_EQ(infoFetches(), (std::vector<std::string>{"01", "02"})) << what << ": the pass ends there";
        EXPECT_EQ(app->engine().prefs().getString("bookDownLoad"), "[1,1,1,1,0,0,0,0,0,0]") << what;
        EXPECT_EQ(app->engine().prefs().getString("bookVersion"), "[1,1,1,1,0,0,0,0,0,0]") << what;
        EXPECT_EQ(items[1]->state, BookItemState::DownLoad) << what;
        EXPECT_EQ(shelf->completed, 0) << what << ": the camera does not open";
        EXPECT_TRUE(shelf->swipe) << what;
        EXPECT_FALSE(shelf->cover->activeSelf()) << what;
        EXPECT_FALSE(std::filesystem::exists(BookFolder::stagingPath(app->engine(), 1))) << what;
    }
}

TEST_F(UpdatePassTest, ACancelDuringTheSecondBookEndsThePassWithEveryBookAsItWas) {
    files["02/AssetBundleInfo.txt"] = info(2, 1);
    files["02/f0.bundle"] = "two";
    heldAt = "02/f0.bundle";
    shelf->cover->setActive(true);
    shelf->downloading = true;
    update->SetIsUseUpdatePopup(true);
    auto list = update->GetDownLoadBookList();
    update->SetUpdateCnt(0);
    update->AssetBundle_Content_Checking(list[0], items[0]->bar, items[0]);
    // The third request is the bundle after the info files of books 1 and 2. It is logged before
    // the handler waits, so at this point the answer is certain not to have come.
    ASSERT_TRUE(app->runUntil([&] { return asked.size() == 3; }));
    ASSERT_TRUE(update->IsRequesting());
    // The request has moved on from the first item it was started with to that of the book being
    // fetched.
    EXPECT_EQ(update->requestItem(), items[1]);
    update->CancelRequest();
    app->frames(5);
    EXPECT_EQ(infoFetches(), (std::vector<std::string>{"01", "02"})) << "the third book is not examined";
    EXPECT_EQ(items[1]->state, BookItemState::DownLoad);
    EXPECT_EQ(app->manager().bookDownLoadList, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(app->manager().bookVersionList[1], 1);
    // The true belongs to the update under way and the false to its cancelling.
    EXPECT_EQ(shelf->infoMessages, (std::vector<bool>{true, false}));
    EXPECT_EQ(shelf->completed, 0) << "the camera does not open";
    EXPECT_TRUE(shelf->swipe);
    EXPECT_FALSE(shelf->downloading);
    EXPECT_FALSE(shelf->cover->activeSelf());
    // The held transfer must be dropped by the client itself, because the server does not let it
    // go until the test is over.
    EXPECT_EQ(app->engine().web().pendingCount(), 0u);
}

// One book of the pass, the middle or the last, meets one outcome of its update.
enum class UpdateFault { Updated, NotAPack, NoRoom, NetworkLost, Cut };
// The slot is an index from 0 into the pass: 1 is book 2, in the middle, and 2 is book 3, the
// last.
struct UpdateOutcome {
    UpdateFault fault;
    int slot;
};

std::string outcomeName(const ::testing::TestParamInfo<UpdateOutcome>& outcome) {
    // Indexed by the enum's value, so the names must stay in the order in which UpdateFault
    // declares them.
    const char* faults[] = {"Updated", "NotAPack", "NoRoom", "NetworkLost", "Cut"};
    // Slot 1 reads as "Middle" and anything else as "Last", so {NoRoom, 1} is called
    // "NoRoomMiddle". Test names have to be unique, so a third slot would need a word of its own.
    return std::string(faults[static_cast<int>(outcome.param.fault)]) + (outcome.param.slot == 1 ? "Middle" : "Last");
}

class UpdateOutcomes : public UpdatePassTest, public ::testing::WithParamInterface<UpdateOutcome> {};

TEST_P(UpdateOutcomes, LeaveEachBookItsOwnLookAndStoredValues) {
    auto [fault, slot] = GetParam();
    // A newer pack that arrives whole updates the book and the pass goes on.
    bool updated = fault == UpdateFault::Updated;
    std::string book = BookFolder::twoDigits(slot);
    // Only the chosen book gets a new info file. The others keep version 1 and are passed as
    // current, so a changed value elsewhere would be the pass's own doing.
    files[book + "/AssetBundleInfo.txt"] = fault == UpdateFault::NotAPack ? "<html><body>Sign in</body></html>\n" : info(2, 1);
    files[book + "/f0.bundle"] = std::string(40000, 'n');
    if (fault == UpdateFault::NoRoom) {
        // The declared size is what makes the shortage visible beforehand: 40000 bytes are needed
        // and the replaced freeSpace reports 1000.
        files[book + "/AssetBundleInfo.txt"] += "[BundleCheck]\nSize0 = 40000\nSha256_0 = " + std::string(64, 'a') + "\n";
        update->freeSpace = [](const std::string&) { return std::uintmax_t{1000}; };
    }
    if (fault == UpdateFault::NetworkLost) lostAt = book + "/f0.bundle";
    if (fault == UpdateFault::Cut) cutAt = book + "/f0.bundle";
    // The store holds the catalogue the shelf was built from.
    app->manager().SaveList_PP("bookDownLoad", app->manager().bookDownLoadList);
    // The store is later compared in full, so it must hold the starting values even for outcomes
    // that save nothing.
    app->manager().SaveList_PP("bookVersion", app->manager().bookVersionList);
    // The question is taken as already put, so no dialog has to be answered for the update to
    // begin.
    update->SetIsUseUpdatePopup(true);
    shelf->cover->setActive(true);
    shelf->swipe = false;
    shelf->downloading = true;
    auto list = update->GetDownLoadBookList();
    update->SetUpdateCnt(0);
    update->AssetBundle_Content_Checking(list[0], items[0]->bar, items[0]);
    ASSERT_TRUE(app->runUntil([&] { return !shelf->downloading; }, 3000, "the pass to end"));
    app->frames(5);

    // Book 4 is included, although it takes no part in the pass, to show that its look is left
    // alone.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)]->state, BookItemState::DownLoad) << "book " << i + 1;
    // The list of states holds those the item was given, so a filled list shows the pass really
    // set this book's look and did not merely leave the starting one.
    ASSERT_FALSE(items[static_cast<std::size_t>(slot)]->states.empty());
    EXPECT_EQ(items[static_cast<std::size_t>(slot)]->states.back(), BookItemState::DownLoad);
    std::vector<int> flags{1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    std::vector<int> versions{1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    // A successful update changes one number only: for slot 1 the versions become 1, 2, 1, 1. The
    // download flags are the same in every outcome.
    if (updated) versions[static_cast<std::size_t>(slot)] = 2;
    EXPECT_EQ(app->manager().bookDownLoadList, flags) << "every book's old pack stands, or its new one";
    EXPECT_EQ(app->engine().prefs().getString("bookDownLoad"), PrefsValues::intArrayText(flags));
    EXPECT_EQ(app->manager().bookVersionList, versions);
    EXPECT_EQ(app->engine().prefs().getString("bookVersion"), PrefsValues::intArrayText(versions));
    // Only a pass that reaches its end counts as completed; each of the four faults stops it at
    // the chosen book.
    EXPECT_EQ(shelf->completed, updated ? 1 : 0);
    EXPECT_TRUE(shelf->swipe);
    // A pass whose last book was current leaves the cover for the camera; one that ends on
    // an update or a failure hides it.
    EXPECT_EQ(shelf->cover->activeSelf(), updated && slot == 1);
    if (!updated) {
        // Slot 1 stops after two info files, "01" and "02". With slot 2 all three are read, as the
        // faulty book is the last one.
        EXPECT_EQ(infoFetches().size(), static_cast<std::size_t>(slot + 1)) << "the books after it are not examined";
        EXPECT_EQ(shelf->infoMessages.back(), false);
    }
}

// Five outcomes at two places make ten runs. Both places are needed because a fault in the middle
// must also stop later books, while an update there must let them go on.
INSTANTIATE_TEST_SUITE_P(MiddleAndLastBook, UpdateOutcomes,
                         ::testing::Values(UpdateOutcome{UpdateFault::Updated, 1}, UpdateOutcome{UpdateFault::Updated, 2},
                                           UpdateOutcome{UpdateFault::NotAPack, 1}, UpdateOutcome{UpdateFault::NotAPack, 2},
                                           UpdateOutcome{UpdateFault::NoRoom, 1}, UpdateOutcome{UpdateFault::NoRoom, 2},
                                           UpdateOutcome{UpdateFault::NetworkLost, 1}, UpdateOutcome{UpdateFault::NetworkLost, 2},
                                           UpdateOutcome{UpdateFault::Cut, 1}, UpdateOutcome{UpdateFault::Cut, 2}),
                         outcomeName);
