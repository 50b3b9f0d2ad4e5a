/*
 * Checks, against real folders on disk, how a downloaded pack takes the place of a book's folder
 * and how a folder tree is removed. Every call under test returns a bool and fills a reason
 * string, so the tests compare both with what is left on disk. The folders come from a fresh
 * engine rig, except for one path the kernel provides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/content/BookFolder.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/EngineRig.h"
#include "tests/support/PackFiles.h"

namespace fs = std::filesystem;
using testing_support::folderFiles;

TEST(BookFolder, AMoveInThatCannotPutThePackInPlaceLeavesTheOldPackWhereItWas) {
    struct Case {
        const char* what;
        bool packThere;
    };
    for (const Case c : {Case{"the pack moves in", true}, Case{"the pack's folder cannot be moved", false}}) {
        // A new rig for each case, so the second one cannot find the pack that the first moved in.
        testing_support::EngineRig rig;
        std::string book = BookFolder::fullPath(rig.engine(), 2), pack = BookFolder::stagingPath(rig.engine(), 2);
        fs::create_directories(book);
        std::ofstream(book + "/a.bundle") << "old";
        // Without the staging folder there is nothing to move, so replace must return false, give
        // a reason and leave "old" in the book's folder.
        if (c.packThere) {
            fs::create_directories(pack);
            std::ofstream(pack + "/a.bundle") << "new";
        }
        std::string why;
        EXPECT_EQ(BookFolder::replace(rig.engine(), 2, pack, why), c.packThere) << c.what;
        EXPECT_EQ(folderFiles(book), (std::map<std::string, std::string>{{"a.bundle", c.packThere ? "new" : "old"}})) << c.what;
        EXPECT_FALSE(fs::exists(BookFolder::trashPath(rig.engine(), 2))) << c.what;
        EXPECT_EQ(why.empty(), c.packThere) << c.what << ": " << why;
    }
}

TEST(BookFolder, ATreeIsRemovedWholeReadOnlyPartsTooAndALinkGoesWithoutWhatItPointsTo) {
    testing_support::EngineRig rig;
    fs::path root = rig.engine().dataFolder().persistentDataPath(), tree = root / "tree", outside = root / "outside";
    fs::create_directories(tree / "sub" / "deeper");
    fs::create_directories(outside);
    std::ofstream(tree / "a.bundle") << "a";
    std::ofstream(tree / "sub" / "deeper" / "b.bundle") << "b";
    std::ofstream(outside / "keep.txt") << "mine";
    fs::permissions(tree / "a.bundle", fs::perms::owner_read);
    // On POSIX, removing b.bundle needs write permission on the folder holding it, not on the
    // file, so an ordinary user must regain that permission before the tree can go.
    fs::permissions(tree / "sub" / "deeper", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(outside, tree / "sub" / "folderlink");
    fs::create_symlink(outside / "keep.txt", tree / "filelink");

    // Starts non-empty so that the check below proves a successful removal clears an earlier
    // reason.
    std::string why = "left from before";
    EXPECT_TRUE(BookFolder::removeTree(tree.string(), why)) << why;
    EXPECT_TRUE(why.empty());
    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(folderFiles(outside.string()), (std::map<std::string, std::string>{{"keep.txt", "mine"}}));

    EXPECT_TRUE(BookFolder::removeTree(tree.string(), why)) << "nothing there is nothing left";
    fs::create_directory_symlink(outside, tree);
    EXPECT_TRUE(BookFolder::removeTree(tree.string(), why)) << "a link in the tree's place goes as a link";
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(BookFolder, WhatCannotBeRemovedIsNamedWithItsReason) {
    // A file of the process's own information can be neither changed nor removed, by anyone.
    std::string why;
    EXPECT_FALSE(BookFolder::removeTree("/proc/self/status", why));
    EXPECT_NE(why.find("/proc/self/status"), std::string::npos) << why;
}
