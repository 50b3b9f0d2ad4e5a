/*
 * Writes small pictures as PNG bytes, puts them in a temporary folder and reads them back, once
 * directly and once by name through a resource folder. The comparison is on raw RGBA bytes, so a
 * lost or reordered pixel would show.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/storage/Picture.h"
#include "engine/storage/Resources.h"
#include "tests/support/EngineRig.h"

using testing_support::TempDir;

TEST(Picture, EncodesAsPngAndReadsBackTheSamePixels) {
    engine::Picture picture{3, 2, {}};
    // Four bytes a pixel and 3 x 2 = 6 pixels: the first byte runs 0, 40, 80 up to 200, so no two
    // pixels are alike.
    for (int i = 0; i < 6; ++i) picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(i * 40), 10, 200, 255});
    std::vector<std::uint8_t> png = picture.encodePng();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    TempDir dir;
    std::string path = dir.path() + "/p.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto back = engine::Picture::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, picture.rgba);

    EXPECT_TRUE(engine::Picture{}.encodePng().empty());
    // A 2 x 2 picture needs 16 bytes and this one has 3.
    EXPECT_TRUE((engine::Picture{2, 2, {1, 2, 3}}.encodePng().empty())) << "fewer pixels than its size";
    std::ofstream(dir.path() + "/bad.png") << "not a picture";
    EXPECT_FALSE(engine::Picture::load(dir.path() + "/bad.png"));
}

TEST(Picture, BuiltInPicturesAreFoundByPlainNamesInTheirFolderOnly) {
    TempDir dir;
    engine::Picture dot{1, 1, {1, 2, 3, 4}};
    auto png = dot.encodePng();
    std::ofstream(dir.path() + "/dot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    testing_support::QuietLog quiet;
    engine::Resources resources(quiet.log);
    EXPECT_FALSE(resources.picture("dot")) << "no folder yet";
    resources.setPictureFolder(dir.path() + "/sub");
    std::filesystem::create_directories(dir.path() + "/sub");
    // With "sub" created, ../dot.png does lead to a real file, so an empty result means that the
    // name was refused, not that nothing was there.
    EXPECT_FALSE(resources.picture("../dot"));
    EXPECT_FALSE(resources.picture(""));
    resources.setPictureFolder(dir.path());
    auto found = resources.picture("dot");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->rgba, dot.rgba);
    EXPECT_FALSE(resources.picture("missing"));
}
