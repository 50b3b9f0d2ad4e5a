/*
 * Runs the pack tool on small source folders written on the spot and reads its output back with
 * the readers the app uses. The pack's list goes through IniFile and PackInfo and a built bundle
 * through ContentBundle, so the tool and those readers have to agree on the format. Refusals are
 * told apart by the text printed as well as by the exit code: where a test pins the code, 1 is an
 * input turned down and 2 a command line without its folders.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "engine/net/Sha256.h"
#include "engine/storage/ContentBundle.h"
#include "tests/support/EngineRig.h"
#include "tests/support/PackTool.h"

using testing_support::runPack;
using testing_support::TempDir;

namespace {

// An ofstream creates no folders, so the parents are made first; those that exist already are left
// alone. Binary mode keeps the byte counts that the tests compare.
void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

TEST(PackBuilder, CopiesEveryFileAndListsThemWithTheVersion) {
    TempDir dir;
    std::string src = dir.path() + "/src";
    // Written in the reverse of name order, so the sorted list expected below can't come from the
    // order of creation.
    write(src + "/qel_033_02.bundle", std::string(1000, '\x01'));
    write(src + "/qel_033_01.mp4", "video");
    ASSERT_EQ(runPack("--version 4 '" + src + "' '" + dir.path() + "/out'"), 0);

    testing_support::QuietLog quiet;
    // Takes the log's address, so quiet is declared first and outlives it.
    IniFile info(&quiet.log);
    std::ifstream in(dir.path() + "/out/AssetBundleInfo.txt");
    info.Load(in);
    // Read before BeginGroup, since this key carries its group in front of the slash; the keys
    // below are relative to the group begun.
    EXPECT_EQ(info.GetInt("VerSion/Ver"), 4);
    info.BeginGroup("AssetBundleInfo");
    EXPECT_EQ(info.count(), 2);
    EXPECT_EQ(info.GetString("Bundle0"), "qel_033_01.mp4");
    EXPECT_EQ(info.GetString("Bundle1"), "qel_033_02.bundle");
    EXPECT_EQ(std::filesystem::file_size(dir.path() + "/out/qel_033_02.bundle"), 1000u);
    info.EndGroup();
    // Each file's size and SHA-256 beside the list, which still counts the files only.
    PackInfo pack = PackInfo::read(info);
    EXPECT_EQ(pack.bundleNames.size(), 2u) << "the list, which the pack check and the loaders read, counts the files only";
    // Asserted rather than expected, because the lines below index into checks.
    ASSERT_EQ(pack.checks.size(), 2u) << pack.checkProblem;
    // The checks follow the order of the names: index 0 is the mp4, whose text "video" is 5 bytes,
    // and index 1 the bundle of 1000.
    EXPECT_EQ(pack.checks[0].size, 5);
    // Hashed from the copy in the pack, so the listed sum has to match the bytes that were
    // delivered.
    EXPECT_EQ(pack.checks[0].sha256, engine::Sha256::ofFile(dir.path() + "/out/qel_033_01.mp4"));
    EXPECT_EQ(pack.checks[1].size, 1000);
    EXPECT_EQ(pack.checks[1].sha256, engine::Sha256::ofFile(dir.path() + "/out/qel_033_02.bundle"));
}

TEST(PackBuilder, RefusesWhatAPackCannotHold) {
    struct Case {
        const char* file;  // made inside SRC; a trailing "/" makes a folder
        const char* version;
        const char* error;
    };
    const Case cases[] = {
        {"inner/x.bundle", "1", "'inner' is a folder"},
        {"a=b.bundle", "1", "'a=b.bundle' is not a plain file name"},
        {".hidden", "1", "'.hidden' is not a plain file name"},
        {"AssetBundleInfo.txt", "1", "'AssetBundleInfo.txt' is not a plain file name"},
        {"ok.bundle", "0", "--version takes a whole number from 1 up, not '0'"},
        {"ok.bundle", "two", "--version takes a whole number from 1 up, not 'two'"},
    };
    // Each case gets a folder of its own, so an earlier case's files can't cause a later refusal.
    for (const auto& c : cases) {
        TempDir dir;
        // For "inner/x.bundle" this also creates the folder "inner" in the source, and that folder
        // is what the tool objects to.
        write(dir.path() + "/src/" + c.file, "x");
        std::string output;
        EXPECT_NE(runPack(std::string("--version ") + c.version + " '" + dir.path() + "/src' '" + dir.path() + "/out'", &output), 0)
            << c.file;
        EXPECT_NE(output.find(c.error), std::string::npos) << output;
        // A refused pack must leave no list behind, which a reader could take for a finished pack.
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out/AssetBundleInfo.txt")) << c.file;
    }
    EXPECT_EQ(runPack("--version 1"), 2);
}

TEST(PackBuilder, FilesGivenWithTheSourceJoinThePackInNameOrder) {
    TempDir dir;
    std::string src = dir.path() + "/src";
    write(src + "/qel_033_02.bundle", "bundle");
    write(dir.path() + "/videos/qel_033_01_2D_2M.mp4", "video one");
    write(dir.path() + "/videos/qel_033_03_2D_2M.mp4", "video three");
    std::string out = dir.path() + "/out";
    // The videos are given as 03 then 01, and the source folder holds 02. The list must still read
    // 01, 02, 03, so the sorting spans both origins and ignores the order of the options.
    ASSERT_EQ(runPack("--version 2 '" + src + "' '" + out + "' --with '" + dir.path() + "/videos/qel_033_03_2D_2M.mp4' --with '" +
                      dir.path() + "/videos/qel_033_01_2D_2M.mp4'"),
              0);
    testing_support::QuietLog quiet;
    IniFile info(&quiet.log);
    std::ifstream in(out + "/AssetBundleInfo.txt");
    info.Load(in);
    info.BeginGroup("AssetBundleInfo");
    EXPECT_EQ(info.count(), 3);
    EXPECT_EQ(info.GetString("Bundle0"), "qel_033_01_2D_2M.mp4");
    EXPECT_EQ(info.GetString("Bundle1"), "qel_033_02.bundle");
    EXPECT_EQ(info.GetString("Bundle2"), "qel_033_03_2D_2M.mp4");
    // "video three" is 11 bytes, which shows that the file itself was copied and not just listed.
    EXPECT_EQ(std::filesystem::file_size(out + "/qel_033_03_2D_2M.mp4"), 11u);

    std::string output;
    EXPECT_EQ(runPack("--version 2 '" + src + "' '" + out + "' --with '" + dir.path() + "/videos/missing.mp4'", &output), 1);
    EXPECT_NE(output.find("is not a plain file"), std::string::npos) << output;
    // The same file name from another folder with other contents: names alone decide what counts
    // as twice, since a pack is one flat folder.
    write(dir.path() + "/again/qel_033_02.bundle", "twin");
    EXPECT_EQ(runPack("--version 2 '" + src + "' '" + out + "' --with '" + dir.path() + "/again/qel_033_02.bundle'", &output), 1);
    EXPECT_NE(output.find("in the pack twice"), std::string::npos) << output;
}

TEST(PackBuilder, AContentFolderBecomesABundleOfItsTreeAndFiles) {
    TempDir dir;
    // One name serves the content folder, the root of its tree, the asset and, with ".bundle"
    // added, the file in the pack.
    std::string content = dir.path() + "/qel_sub1_book01";
    write(content + "/tree.json", R"({"name":"qel_sub1_book01","children":[{"name":"Obj3D"}]})");
    write(content + "/files/earth.glb", std::string(3000, '\x02'));
    write(content + "/files/sounds/hello.ogg", "ogg");
    std::string src = dir.path() + "/src";
    // Sorts before "qel_sub1_book01.bundle", which is why the bundle is expected as Bundle1 of
    // two.
    write(src + "/notes.txt", "x");
    std::string out = dir.path() + "/out";
    ASSERT_EQ(runPack("--version 3 '" + src + "' '" + out + "' --bundle '" + content + "'"), 0);
    std::string why;
    auto bundle = engine::ContentBundle::open(out + "/qel_sub1_book01.bundle", why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->assetNames(), std::vector<std::string>{"qel_sub1_book01"});
    // Entries keep their path relative to the content folder, "files/" included, and nested
    // folders such as "files/sounds" are kept too.
    EXPECT_EQ(bundle->entrySize("files/earth.glb"), 3000u);
    EXPECT_TRUE(bundle->hasEntry("files/sounds/hello.ogg"));
    EXPECT_FALSE(bundle->hasEntry("tree.json")) << "the tree is the asset's description";
    nlohmann::json tree;
    ASSERT_TRUE(bundle->description("qel_sub1_book01", tree, why)) << why;
    EXPECT_EQ(tree["children"][0]["name"], "Obj3D");
    testing_support::QuietLog quiet;
    IniFile info(&quiet.log);
    std::ifstream in(out + "/AssetBundleInfo.txt");
    info.Load(in);
    info.BeginGroup("AssetBundleInfo");
    EXPECT_EQ(info.count(), 2);
    EXPECT_EQ(info.GetString("Bundle1"), "qel_sub1_book01.bundle");

    // On its own, and refused without a tree.
    ASSERT_EQ(runPack("--bundle '" + content + "' '" + dir.path() + "/alone.bundle'"), 0);
    EXPECT_TRUE(engine::ContentBundle::open(dir.path() + "/alone.bundle", why)) << why;
    // Has a files folder but no tree.json, so there is nothing to describe the asset and the tool
    // exits with 1.
    write(dir.path() + "/empty/files/x.png", "x");
    std::string output;
    EXPECT_EQ(runPack("--bundle '" + dir.path() + "/empty' '" + dir.path() + "/empty.bundle'", &output), 1);
    EXPECT_NE(output.find("is not an object tree"), std::string::npos) << output;
}
