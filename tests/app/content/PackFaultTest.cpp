// The pack download against nginx, as users host packs, through a proxy that does what weak
// networks and full phones do: cuts at many places, a stall, error answers, a file changed
// between two requests, answers without a length, a full disk. After every case the book
// folder holds the old pack whole or the new one whole, byte for byte, the saved version
// says which, and the only staging left is one a resume goes on with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/content/AssetBundle_Manager.h"
#include "app/content/BookFolder.h"
#include "app/content/PackStaging.h"
#include "engine/net/WebClient.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppRig.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/NginxServer.h"
#include "tests/support/OldPack.h"
#include "tests/support/PackFiles.h"
#include "tests/support/ShelfDoubles.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;
using testing_support::AppRig;

namespace {

using testing_support::fileText;
using testing_support::folderFiles;
using testing_support::patterned;

constexpr std::size_t kBig = 400000;
constexpr std::size_t kSmall = 50000;

class PackFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::NginxServer::available())
            GTEST_SKIP() << "nginx is not installed here (scripts/bootstrap.sh installs nginx-light)";
        publish("03", patterned(kBig, 'a'), 2);
        publish("500info", patterned(kBig, 'a'), 2);
        publish("500bundle", patterned(kBig, 'a'), 2);
        publish("404bundle", patterned(kBig, 'a'), 2);
        fs::remove(served("404bundle") / "big.bundle");
        nginx = std::make_unique<testing_support::NginxServer>(
            root.path(), std::map<std::string, int>{{"/packs/500info/AssetBundleInfo.txt", 500}, {"/packs/500bundle/big.bundle", 500}});
        ASSERT_TRUE(nginx->running()) << nginx->errorLog();
        proxy = std::make_unique<testing_support::CuttingProxy>(nginx->port());

        app = std::make_unique<AppRig>(service.address());
        app->start();
        ASSERT_TRUE(app->runUntilScene("qel_Main"));
        app->manager().m_WebFileAddressArray[2] = proxy->url("/packs/");
        usePack("03");
        app->engine().web().setStallTimeout(1);
        auto& e = app->engine();
        shelf = &e.findWithTag("ObjectManager")->addComponent<testing_support::TestShelf>();
        shelf->cover = &e.createObject("ShelfCover");
        auto& itemObject = e.createObject("Book03");
        item = &itemObject.addComponent<testing_support::TestItem>();
        item->cover = shelf->cover;
        item->bar = &e.createObject("Bar", &itemObject).addComponent<engine::ProgressBar>();
        item->label = &e.createObject("Label", &itemObject).addComponent<engine::Text>();
        auto& managerObject = e.createObject("Packs");
        managerObject.setTag("AssetBundle_Manager");
        manager = &managerObject.addComponent<AssetBundle_Manager>();
        app->frames(1);
        bookFolder = BookFolder::fullPath(e, 2);
        staging = BookFolder::stagingPath(e, 2);
        putOldPack();
    }

    fs::path served(const std::string& pack) { return fs::path(root.path()) / "packs" / pack; }
    // A pack of two files built by nura-pack into the served folder.
    void publish(const std::string& pack, const std::string& big, int version) {
        fs::path source = fs::path(sources.path()) / pack;
        fs::create_directories(source);
        std::ofstream(source / "big.bundle", std::ios::binary) << big;
        std::ofstream(source / "small.mp4", std::ios::binary) << patterned(kSmall, 'A');
        std::string command = std::string(NURA_PACK_BIN) + " --version " + std::to_string(version) + " '" + source.string() + "' '" +
                              served(pack).string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void usePack(const std::string& pack) { app->manager().subPath[2] = pack + "/"; }

    void putOldPack() { testing_support::putOldPack(*app, *item); }
    void request() {
        shelf->cover->setActive(true);
        shelf->swipe = false;
        shelf->downloading = true;
        manager->AssetBundle_Content_Checking(2, item->bar, item->label, item, false);
        ASSERT_TRUE(app->runUntil([&] { return !shelf->downloading; }, 20000));
    }

    // The book folder is one pack whole (the old, or the served one byte for byte), the
    // saved version is that pack's, nothing lies outside the folder, and a staging left is
    // one a resume uses. Returns whether the new pack is in.
    bool consistent(const std::string& pack, const std::string& what) {
        auto inFolder = folderFiles(bookFolder);
        bool isNew = inFolder == folderFiles(served(pack));
        bool isOld =
            inFolder == std::map<std::string, std::string>{{"a.bundle", "old"}, {"AssetBundleInfo.txt", testing_support::kOldPackInfo}};
        EXPECT_TRUE(isNew || isOld) << what << ": a mixed pack";
        std::string prefs = app->engine().prefs().getString("bookVersion");
        EXPECT_EQ(prefs, isNew ? "[0,0,2,0,0,0,0,0,0,0]" : "[0,0,1,0,0,0,0,0,0,0]") << what;
        EXPECT_EQ(app->engine().prefs().getString("bookDownLoad"), "[0,0,1,0,0,0,0,0,0,0]") << what;
        std::set<std::string> besides;
        for (const auto& entry : fs::directory_iterator(fs::path(bookFolder).parent_path()))
            besides.insert(entry.path().filename().string());
        for (const auto& name : besides) EXPECT_TRUE(name == "03" || name == ".staging-03") << what << ": " << name;
        if (fs::exists(staging)) {
            std::ifstream in(staging + "/" + PackStaging::kStateFile);
            auto state = nlohmann::json::parse(in, nullptr, false);
            EXPECT_TRUE(state.is_object() && state.value("ver", -1) == 2) << what << ": a staging nothing resumes";
            for (const auto& entry : fs::directory_iterator(staging)) {
                std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == PackStaging::kStateFile || name == "big.bundle" || name == "small.mp4") << what << ": " << name;
            }
        }
        return isNew;
    }

    testing_support::TempDir root, sources;
    std::unique_ptr<testing_support::NginxServer> nginx;
    std::unique_ptr<testing_support::CuttingProxy> proxy;
    testing_support::FakeService service;
    std::unique_ptr<AppRig> app;
    testing_support::TestShelf* shelf = nullptr;
    testing_support::TestItem* item = nullptr;
    AssetBundle_Manager* manager = nullptr;
    std::string bookFolder, staging;
};

}  // namespace

TEST_F(PackFaults, ACutAtAnyOfTenPlacesLeavesTheOldPackAndTheNextPressFetchesOnlyTheRest) {
    std::size_t infoBytes = fs::file_size(served("03") / "AssetBundleInfo.txt");
    for (int k = 1; k <= 10; ++k) {
        std::size_t at = kBig * static_cast<std::size_t>(k) / 11;
        std::string what = "cut at " + std::to_string(at);
        putOldPack();
        proxy->cutNext("big.bundle", at);
        request();
        EXPECT_FALSE(consistent("03", what)) << what << ": the request failed, the old pack stays";
        EXPECT_EQ(fs::file_size(staging + "/big.bundle"), at) << what << ": what arrived is kept";
        proxy->resetCount();
        request();
        EXPECT_TRUE(consistent("03", what + ", resumed")) << what;
        EXPECT_EQ(proxy->bodyBytes(), infoBytes + (kBig - at) + kSmall) << what << ": the rest only";
        EXPECT_FALSE(fs::exists(staging));
    }
}

TEST_F(PackFaults, AStalledTransferEndsAfterItsTimeOutAndIsResumed) {
    proxy->cutNext("big.bundle", 120000, true);
    request();
    EXPECT_FALSE(consistent("03", "stalled"));
    EXPECT_TRUE(app->engine().log().contains("다운로드에 실패하였습니다.네트워크 에러"));
    request();
    EXPECT_TRUE(consistent("03", "after the stall"));
}

TEST_F(PackFaults, ErrorAnswersOnTheInfoFileOrABundleLeaveTheOldPack) {
    for (const char* pack : {"500info", "500bundle", "404bundle"}) {
        putOldPack();
        usePack(pack);
        request();
        EXPECT_TRUE(shelf->swipe) << pack;
        auto inFolder = folderFiles(bookFolder);
        EXPECT_EQ(inFolder.at("a.bundle"), "old") << pack;
        EXPECT_EQ(inFolder.size(), 2u) << pack;
        EXPECT_EQ(app->engine().prefs().getString("bookVersion"), "[0,0,1,0,0,0,0,0,0,0]") << pack;
    }
}

TEST_F(PackFaults, AFileChangedBetweenTwoRequestsIsFetchedAgainWholeNotSpliced) {
    proxy->cutNext("big.bundle", 150000);
    request();
    EXPECT_FALSE(consistent("03", "cut"));
    // The publisher puts out the pack again, the big file changed, at the same version.
    std::string changed = patterned(kBig, 'k');
    publish("03", changed, 2);
    // Its time of change moves on, and with it the server's validator (a second apart at least).
    fs::path big = served("03") / "big.bundle";
    fs::last_write_time(big, fs::last_write_time(big) + std::chrono::hours(1));
    proxy->resetCount();
    request();
    EXPECT_TRUE(consistent("03", "changed"));
    EXPECT_TRUE(fileText(bookFolder + "/big.bundle") == changed) << "the new file, not the old one's start and the new one's end";
    EXPECT_GE(proxy->bodyBytes(), kBig) << "the changed file came whole";
}

TEST_F(PackFaults, AnswersWithoutALengthAreHeldToTheInfoFilesSizes) {
    proxy->dropContentLength(true);
    request();
    EXPECT_TRUE(consistent("03", "no length"));
    // Without a length, a cut looks like the end of the answer; the size shows it is not.
    putOldPack();
    proxy->cutNext("big.bundle", 200000);
    request();
    EXPECT_FALSE(consistent("03", "no length, cut"));
    request();
    EXPECT_TRUE(consistent("03", "no length, again"));
}

TEST_F(PackFaults, AFullDiskRefusesThePackOrFailsItsWriteAndTheOldPackStays) {
    // A small file system where the books live; only a test run as root can mount one.
    auto disk = testing_support::SmallDisk::mount(300);
    if (!disk) GTEST_SKIP() << "cannot mount a small file system here (it takes root): the full-disk case is not run";
    fs::path data = fs::path(bookFolder).parent_path();
    fs::remove_all(data);
    fs::create_directory_symlink(disk->path(), data);
    putOldPack();
    request();
    EXPECT_FALSE(consistent("03", "no room"));
    auto dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"].get<std::string>().rfind(AssetBundle_Manager::kNoSpace, 0), 0u) << dialogs.back()["message"];
    // The free space said there was room, and the disk filled meanwhile.
    manager->freeSpace = [](const std::string&) { return std::uintmax_t{1} << 40; };
    request();
    EXPECT_FALSE(consistent("03", "filled"));
    EXPECT_TRUE(app->engine().log().contains("콘텐츠를 저장하지 못하였습니다."));
}

TEST_F(PackFaults, AnAnswerOfUnsaidLengthStopsAtTheFreeSpaceOfASmallDisk) {
    auto disk = testing_support::SmallDisk::mount(300);
    if (!disk) GTEST_SKIP() << "cannot mount a small file system here (it takes root): the full-disk case is not run";
    fs::path data = fs::path(bookFolder).parent_path();
    fs::remove_all(data);
    fs::create_directory_symlink(disk->path(), data);
    // A pack without the sizes: nothing but the answers could say how much comes, and they do not.
    publish("nosizes", patterned(kBig, 'a'), 2);
    std::string info = fileText(served("nosizes") / "AssetBundleInfo.txt");
    std::ofstream(served("nosizes") / "AssetBundleInfo.txt", std::ios::trunc) << info.substr(0, info.find("[BundleCheck]"));
    usePack("nosizes");
    proxy->dropContentLength(true);
    putOldPack();
    request();
    auto dialogs = app->traced("dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()["message"], AssetBundle_Manager::kNoSpace) << "refused at the room, before the disk is full";
    EXPECT_FALSE(consistent("nosizes", "no sizes, no length"));
    EXPECT_FALSE(fs::exists(staging + "/big.bundle"));
}
