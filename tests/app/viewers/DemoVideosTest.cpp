// Every demo page of a book in the demo catalogue leads to a video that its book's pack
// brings, lists and can play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/content/BookFolder.h"
#include "app/core/DataManager.h"
#include "engine/video/VideoDecoder.h"
#include "tests/support/DemoRoot.h"

namespace {

// The pack folders decide which books count. Each page picture of those books is then followed by
// name through DataManager::VideoNames() to the file in its book's pack, and that file is opened
// with the real decoder.
TEST(DemoVideos, EveryCataloguedPageHasItsVideoInItsBooksPackAndItPlays) {
    testing_support::DemoRoot root;
    ASSERT_TRUE(root.ok());
    std::set<int> catalogued;
    // Entries here must be named by number: std::stoi throws on a name that does not begin with
    // one, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(root.path() + "/packs"))
        catalogued.insert(std::stoi(entry.path().filename().string()));
    ASSERT_GE(catalogued.size(), 6u);
    const auto names = DataManager::VideoNames();
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NURA_BUILD_DIR) + "/demo/pages")) {
        std::string page = entry.path().stem().string();
        if (entry.path().extension() != ".png") continue;
        // The book is read from the three digits after "qel_": "qel_031_02_2D" gives 31, less 30,
        // book 1.
        int book = std::stoi(page.substr(4, 3)) - 30;
        if (!catalogued.count(book)) continue;
        SCOPED_TRACE(page);
        auto named = names.find(page);
        ASSERT_NE(named, names.end());
        std::string pack = root.path() + "/packs/" + BookFolder::twoDigits(book - 1);
        std::string video = pack + "/" + named->second + ".mp4";
        ASSERT_TRUE(std::filesystem::is_regular_file(video));
        std::ifstream info(pack + "/AssetBundleInfo.txt");
        // An info file that cannot be opened reads as an empty string, so the search below fails
        // instead of passing unnoticed.
        std::string listed((std::istreambuf_iterator<char>(info)), {});
        EXPECT_NE(listed.find(named->second + ".mp4"), std::string::npos) << "listed in the pack's info file";
        std::string why;
        auto decoder = engine::VideoDecoder::open(video, why);
        ASSERT_TRUE(decoder) << why;
        EXPECT_EQ(decoder->width(), 1280);
        EXPECT_EQ(decoder->height(), 720);
        EXPECT_GE(decoder->duration(), 3.0);
        EXPECT_LE(decoder->duration(), 8.0);
        EXPECT_TRUE(decoder->hasSound());
        ++checked;
    }
    // Pages of books without a pack are skipped above, so this count keeps the loop from passing
    // with too little checked: six packs need exactly 30 pages.
    EXPECT_EQ(checked, static_cast<int>(catalogued.size()) * 5) << "five pages a book";
}

}  // namespace
