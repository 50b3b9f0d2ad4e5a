#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/content/BookFolder.h"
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
        testing_support::EngineRig rig;
        std::string book = BookFolder::fullPath(rig.engine(), 2), pack = BookFolder::stagingPath(rig.engine(), 2);
        fs::create_directories(book);
        std::ofstream(book + "/a.bundle") << "old";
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
