/*
 * Checks the built-in texts that come from a folder: which files are listed, when their bytes are
 * read and how long they are shared. Listing gives a count, while reading waits until text() is
 * called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/storage/Resources.h"
#include "tests/support/EngineRig.h"

using testing_support::QuietLog;
using testing_support::TempDir;

TEST(Resources, TextsLoadFromAFolderByTheirEndingWithTheirBytesWhole) {
    TempDir dir;
    // The length is given because the text holds a zero byte: without it the string would stop
    // after 4 characters instead of 12.
    std::string bytes("NURA\0\x01\xff page", 12);
    std::ofstream(dir.path() + "/qel_000_03_3D.bytes", std::ios::binary) << bytes;
    std::ofstream(dir.path() + "/notes.txt") << "not a classifier";
    std::ofstream(dir.path() + "/.bytes") << "a name that is only the ending";
    std::filesystem::create_directory(dir.path() + "/folder.bytes");
    // Too large to be a built-in text: skipped, and said.
    std::ofstream(dir.path() + "/huge.bytes").close();
    std::filesystem::resize_file(dir.path() + "/huge.bytes", (16u << 20) + 1);

    QuietLog quiet;
    engine::Resources resources(quiet.log);
    // The count of 1 leaves out the other ending, the empty name, the folder and the file one byte
    // over 16 MiB.
    EXPECT_EQ(resources.loadTexts(dir.path(), ".bytes"), 1);
    auto text = resources.text("qel_000_03_3D");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name, "qel_000_03_3D");
    EXPECT_EQ(text->text, bytes);
    EXPECT_FALSE(resources.text("notes"));
    EXPECT_FALSE(resources.text("huge"));
    EXPECT_EQ(resources.loadTexts(dir.path() + "/missing", ".bytes"), 0);
}

TEST(Resources, AFoldersTextIsReadWhenAskedForAndLetGoWhenNobodyHoldsIt) {
    TempDir dir;
    std::string path = dir.path() + "/page.bytes";
    std::ofstream(path) << "first";
    QuietLog quiet;
    engine::Resources resources(quiet.log);
    ASSERT_EQ(resources.loadTexts(dir.path(), ".bytes"), 1);
    std::ofstream(path) << "second";
    auto held = resources.text("page");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->text, "second") << "read when asked for, not when the folder was listed";
    std::ofstream(path) << "third";
    // Compares the pointers, so it asks for the same object and not merely equal text.
    EXPECT_EQ(resources.text("page"), held) << "the same text while it is held";
    // Drops the last holder; the next request has to go back to the file.
    held.reset();
    EXPECT_EQ(resources.text("page")->text, "third") << "read again once nobody held it";
    std::filesystem::remove(path);
    EXPECT_FALSE(resources.text("page")) << "a file gone since is said and gives nothing";
}
