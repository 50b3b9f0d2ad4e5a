// Content bundles that a hostile pack could hold, each opened by the real app in a process of
// its own as the "3D" button opens a book's content: each is refused with its reason and the
// child is told, and none takes more memory than opening the book's real content does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/InputLimits.h"
#include "engine/storage/ContentBundleWriter.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HandMadeZip.h"
#include "tests/support/HugePicture.h"

namespace {

using testing_support::HandMadeZip;
using testing_support::MeasuredApp;
using testing_support::TempDir;

constexpr std::uint64_t kMiB = 1 << 20;
const std::string kContent = "qel_sub1_book03";
// The memory a refused bundle may take beyond what the real content takes to open.
constexpr long kMarginMegabytes = 64;

std::string bookFolder(const std::string& data) { return data + "/sdcard/Android/data/kr.nura.science/files/Data/03"; }

// Book 3's pack on the device: its info file, listing the content's bundle.
std::string packFolder(const std::string& data) {
    std::filesystem::create_directories(bookFolder(data));
    std::ofstream(bookFolder(data) + "/AssetBundleInfo.txt")
        << "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = " << kContent << ".bundle\n";
    return bookFolder(data) + "/" + kContent + ".bundle";
}

// A hand-made bundle of the content's one asset, its tree given as text.
HandMadeZip bundleOf(const std::string& tree) {
    HandMadeZip zip;
    zip.store("bundle.json", R"({"format":"nura-bundle","version":1,"assets":[")" + kContent + R"("]})");
    zip.deflate("assets/" + kContent + ".json", tree);
    return zip;
}

// A tree whose root uses the files named.
std::string treeUsing(const std::vector<std::string>& files) {
    nlohmann::json uses = nlohmann::json::array();
    for (const auto& file : files) uses.push_back({{"asset", file}});
    return nlohmann::json{{"name", kContent}, {"uses", uses}}.dump();
}

// `count` entries of `size` zero bytes each, in a few kilobytes a hundred megabytes.
HandMadeZip bomb(int count, std::uint64_t size) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) files.push_back("files/part" + std::to_string(i) + ".glb");
    HandMadeZip zip = bundleOf(treeUsing(files));
    std::string zeros = testing_support::deflatedZeros(size);
    std::uint32_t crc = testing_support::zerosCrc(size);
    for (const auto& file : files) zip.deflated(file, zeros, crc, size);
    return zip;
}

HandMadeZip lyingEntry() {
    HandMadeZip zip = bundleOf(treeUsing({"files/model.glb"}));
    std::string ten = "0123456789";
    // Ten bytes, compressed, that say they are 120 MiB.
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(ten.data());
    z.avail_in = static_cast<uInt>(ten.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    zip.deflated("files/model.glb", out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ten.data()), 10)), 120 * kMiB);
    return zip;
}

// A root of a long name with children of its own, each child a copy of a small object.
std::string wideTree(std::size_t nameBytes, std::size_t children, const std::string& child = "{}") {
    std::string tree = R"({"name":")" + std::string(nameBytes, 'n') + R"(","children":[)";
    for (std::size_t i = 0; i < children; ++i) tree += (i ? "," : "") + child;
    return tree + "]}";
}

std::string deepTree(int levels) {
    std::string tree = R"({"name":"leaf"})";
    for (int i = 0; i < levels; ++i) tree = R"({"name":"level","children":[)" + tree + "]}";
    return tree;
}

HandMadeZip hugePicture() {
    HandMadeZip zip = bundleOf(treeUsing({"files/page.png"}));
    zip.store("files/page.png", testing_support::hugePng(16000, 16000));
    return zip;
}

const char* kOpen = "until event content_load timeout 60\n";

TEST(HostileBundles, EachIsRefusedWithItsReasonAndNoneTakesTheMemoryItAsksFor) {
    TempDir dir;
    const std::string options = "--network none --open-content " + kContent + " --book 3";
    // The real content of the book, opened the same way: the measure of what opening takes.
    engine::ContentBundleWriter real;
    std::string why;
    ASSERT_TRUE(real.addFolder(std::string(NURA_DEMO_CONTENT_DIR) + "/" + kContent, why)) << why;
    ASSERT_TRUE(real.write(packFolder(dir.path() + "/real/data"), why)) << why;
    MeasuredApp realRun(dir.path() + "/real", std::string(kOpen) + "quit\n", options);

    struct Case {
        const char* what;
        HandMadeZip bundle;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"four entries of 500 MiB in 2 MB", bomb(4, 500 * kMiB), "more than the 134217728 allowed"});
    cases.push_back({"five entries of 120 MiB, more than a bundle's whole", bomb(5, 120 * kMiB), "unpack to more than the 536870912"});
    cases.push_back({"an entry that says 120 MiB and holds ten bytes", lyingEntry(), "does not read as the 125829120 bytes"});
    cases.push_back({"a root named with 4 MiB and 2,000 children", bundleOf(wideTree(4 * kMiB, 2000)), "a description may be"});
    cases.push_back({"a name of 64 KiB", bundleOf(wideTree(64 * 1024, 3)), "more than the 256 a name may be"});
    cases.push_back({"3,000,000 objects", bundleOf(wideTree(4, 3000000)), "a description may be"});
    cases.push_back({"200,000 objects", bundleOf(wideTree(4, 200000)), "more than the 10000 objects"});
    cases.push_back({"30 levels deep", bundleOf(deepTree(30)), "deeper than the 24 levels"});
    cases.push_back({"a picture of 16000 x 16000", hugePicture(), "a picture of 16000x16000"});
    std::vector<std::unique_ptr<MeasuredApp>> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string folder = dir.path() + "/case" + std::to_string(i);
        cases[i].bundle.write(packFolder(folder + "/data"));
        runs.push_back(std::make_unique<MeasuredApp>(folder, std::string(kOpen) + "until dialog timeout 5\nquit\n", options));
    }

    const auto& opened = realRun.wait();
    ASSERT_EQ(opened.exitCode, 0) << opened.output;
    ASSERT_NE(opened.first("content_load"), nullptr);
    ASSERT_EQ((*opened.first("content_load"))["state"], "loaded") << opened.output;
    long allowed = realRun.peakMegabytes() + kMarginMegabytes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto& run = runs[i]->wait();
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.output;
        const auto* load = run.first("content_load");
        ASSERT_NE(load, nullptr) << c.what;
        EXPECT_EQ((*load)["state"], "failed") << c.what;
        std::string reason = load->contains("why") && (*load)["why"].is_string() ? (*load)["why"].get<std::string>() : "";
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        const auto* dialog = run.first("dialog");
        ASSERT_NE(dialog, nullptr) << c.what;
        EXPECT_EQ((*dialog)["message"], "콘텐츠를 열 수 없습니다.") << c.what;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.what << ": the log says why";
        EXPECT_LE(runs[i]->peakMegabytes(), allowed) << c.what << ": the real content took " << realRun.peakMegabytes() << " MB";
    }
}

}  // namespace
