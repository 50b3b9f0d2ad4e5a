// nura-pack doctor and the pack builder's checks, on a publisher's folder made of our own
// fixtures: what shows, what shows leaving something out, what does not show, and why;
// pages with their heat maps; the report read back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/MeshShapes.h"
#include "engine/storage/Picture.h"
#include "tests/support/EngineRig.h"
#include "tests/support/PackTool.h"
#include "tests/support/VideoFiles.h"
#include "tools/LottieMaker.h"
#include "tools/ModelMaker.h"

namespace fs = std::filesystem;
using testing_support::runPack;
using testing_support::TempDir;

namespace {

// Makes the parent folders first, so a fixture can name a nested path such as files/model.glb in
// one call. The stream is a temporary that closes at the end of its statement, so the bytes are on
// disk before a tool is run on them.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void write(const fs::path& path, const std::string& text) { write(path, std::vector<std::uint8_t>(text.begin(), text.end())); }

// A file that cannot be opened reads as an empty string rather than an error, so a caller that
// depends on the file has to check for that itself.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines the doctor printed for a thing: its verdict line and its notes.
std::string saidOf(const std::string& output, const std::string& name) {
    // The space before and the line end after pin the whole name: "pack" finds the verdict line of
    // the pack and not that of "pack/qel_033_02.bundle". With no such line the result is empty,
    // and the callers' checks on the verdict then fail.
    std::size_t at = output.find(" " + name + "\n");
    if (at == std::string::npos) return "";
    // Steps back to the start of the verdict line, as the name stands at its end; npos means that
    // it is the first line of the output.
    std::size_t start = output.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    // The 2 counts the space before the name and the line end after it, so this is the start of
    // the next line. Lines indented by four spaces are notes of the same thing, and the first line
    // without that indent ends them.
    std::size_t end = at + name.size() + 2;
    while (end < output.size() && output.compare(end, 4, "    ") == 0) end = output.find('\n', end) + 1;
    return output.substr(start, end - start);
}

// One white quad, which the doctor counts as 1 mesh of 2 triangles. With `lines` set the same
// shape is marked as made of lines, the kind of part that is reported as left out.
ModelMaker::Part square(const std::string& name, bool lines = false) {
    ModelMaker::Part part{name, engine::MeshShapes::quad(1, 1), {1, 1, 1, 1}};
    part.lines = lines;
    return part;
}

// A page picture: shapes of many sizes over its upper two thirds, the lower third blank.
engine::Picture pageWithABlankLowerThird() {
    const int w = 600, h = 450;
    // Filled with 255 throughout, which is opaque white; the shapes below write three of the four
    // channels, so alpha stays at 255.
    engine::Picture page{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255)};
    // A fixed seed and wrapping unsigned arithmetic give the same picture on every run, so the
    // doctor's advice for it does not vary.
    unsigned seed = 7;
    for (int n = 0; n < 400; ++n) {
        seed = seed * 1103515245u + 12345u;
        // The column comes from the remainder by the width and the row from the quotient. The
        // first step makes the seed 3429651764: x 164, y 186, size 10, and a shade of 164. Rows
        // start below 300, two thirds of 450.
        int x = static_cast<int>(seed % w), y = static_cast<int>((seed / w) % (h * 2 / 3)), size = 3 + static_cast<int>(seed % 17);
        std::uint8_t shade = static_cast<std::uint8_t>(seed % 200);
        // Clipped at row 300 as well as at the right edge: a shape of size 19 that starts at row
        // 290 stops at 299, which keeps the lower third wholly blank.
        for (int yy = y; yy < std::min(y + size, h * 2 / 3); ++yy)
            for (int xx = x; xx < std::min(x + size, w); ++xx) {
                std::uint8_t* p = &page.rgba[static_cast<std::size_t>((yy * w + xx) * 4)];
                p[0] = shade;
                p[1] = static_cast<std::uint8_t>(255 - shade);
                p[2] = static_cast<std::uint8_t>(shade / 2);
            }
    }
    return page;
}

}  // namespace

TEST(ContentDoctor, SaysOfEachThingWhetherItShowsWhatItLeavesOutAndWhy) {
    TempDir dir;
    fs::path folder = fs::path(dir.path()) / "publisher";
    // The plain case that the others vary: one part that can be drawn and nothing to leave out.
    write(folder / "good.glb", ModelMaker::writeModel({"Good", {square("Card")}, {}}).model);
    write(folder / "outlined.glb", ModelMaker::writeModel({"Outlined", {square("Card"), square("Outline", true)}, {}}).model);
    // Written with both of writeModel's flags set, and still expected to be reported with the same
    // counts as good.glb.
    write(folder / "squeezed.glb", ModelMaker::writeModel({"Squeezed", {square("Card")}, {}}, true, true).model);
    auto glb = ModelMaker::writeModel({"Broken", {square("Card")}, {}}).model;
    // Half the bytes are kept, so the file still starts as a model but ends too early, and has to
    // be refused with a reason.
    glb.resize(glb.size() / 2);
    write(folder / "broken.glb", glb);
    LottieMaker::Extras bare;
    bare.markers = false;
    write(folder / "bare.json", LottieMaker::friendAnimation({1, 0.8f, 0.2f, 1}, bare).dump());
    LottieMaker::Extras withText;
    withText.text = "안녕";
    write(folder / "talking.lottie", LottieMaker::friendAnimation({1, 0.8f, 0.2f, 1}, withText).dump());
    write(folder / "cover.png", engine::Picture{4, 4, std::vector<std::uint8_t>(64, 90)}.encodePng());
    write(folder / "notes.txt", "not content");
    // Goes beside the publisher's folder and not into it, so the doctor has no verdict to give on
    // this source video, just on the turned copy made from it.
    std::string stored = testing_support::generatedVideo(
        dir, "stored.mp4", "-f lavfi -i color=red:s=64x32:d=0.2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    ASSERT_FALSE(stored.empty());
    // A turn of 90 is asked for and the doctor is expected to say 270, the same turn counted the
    // other way round (360 - 90).
    ASSERT_FALSE(testing_support::turnedVideo(dir, stored, "publisher/phone.mp4", 90).empty());
    // 4112 is 16 above the limit of 4096 a side, and even, as yuv420p needs.
    ASSERT_FALSE(testing_support::generatedVideo(dir, "publisher/too-wide.mp4",
                                                 "-f lavfi -i color=red:s=4112x16:d=0.1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p")
                     .empty());

    std::string output;
    // One thing that does not show is enough for exit code 1, though the doctor still has to speak
    // of all the others.
    EXPECT_EQ(runPack("doctor '" + folder.string() + "'", &output), 1) << "something does not show:\n" << output;
    struct Case {
        const char* name;
        const char* verdict;
        const char* why;  // a part of what is said of it
    };
    const Case cases[] = {
        {"publisher/good.glb", "shows: model", "1 meshes, 2 triangles"},
        {"publisher/outlined.glb", "shows, leaving out: model", "made of lines, which are not drawn"},
        {"publisher/squeezed.glb", "shows: model", "1 meshes, 2 triangles"},
        {"publisher/broken.glb", "does not show: model", "cannot be read"},
        {"publisher/bare.json", "shows: animation", "no markers: the friend plays it whole"},
        {"publisher/talking.lottie", "shows, leaving out: animation", "text layer 'caption' is not drawn"},
        {"publisher/cover.png", "shows: picture", "4x4 pixels"},
        {"publisher/phone.mp4", "shows: video", "turned 270 degrees"},
        {"publisher/too-wide.mp4", "does not show: video", "more than the 4096 a side"},
    };
    for (const Case& c : cases) {
        std::string said = saidOf(output, c.name);
        // rfind with position 0 can match at the very start and nowhere else, so this asks whether
        // the text begins with the verdict. "shows: model" therefore does not pass for "shows,
        // leaving out: model" or "does not show: model".
        EXPECT_EQ(said.rfind(c.verdict, 0), 0u) << c.name << ":\n" << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << c.name << ":\n" << said;
    }
    EXPECT_EQ(output.find("notes.txt"), std::string::npos) << "a file of no content kind, outside a pack, is not spoken of";
}

TEST(ContentDoctor, APagesScoreComesWithItsHeatMapAndAdviceForItsPlainParts) {
    TempDir dir;
    fs::path pages = fs::path(dir.path()) / "pages";
    write(pages / "busy_top.png", pageWithABlankLowerThird().encodePng());
    // One flat value all over, so there is no detail for recognition to hold on to and the score
    // is 0/5.
    write(pages / "blank.png", engine::Picture{400, 300, std::vector<std::uint8_t>(400 * 300 * 4, 230)}.encodePng());
    fs::path report = fs::path(dir.path()) / "report";
    std::string output;
    EXPECT_EQ(runPack("doctor --pages '" + pages.string() + "' --report '" + report.string() + "'", &output), 1)
        << "a page the camera will not find does not show:\n"
        << output;
    std::string blank = saidOf(output, "pages/blank.png");
    EXPECT_EQ(blank.rfind("does not show: page", 0), 0u) << blank;
    EXPECT_NE(blank.find("recognition score 0/5"), std::string::npos) << blank;
    std::string busy = saidOf(output, "pages/busy_top.png");
    EXPECT_NE(busy.find("advice: the lower third has too little detail"), std::string::npos) << busy;
    // The shapes fill the upper third, so advice about it would mean that the thirds are mixed up.
    EXPECT_EQ(busy.find("advice: the upper third"), std::string::npos) << busy;

    // The report: each page with its heat map beside its score and advice.
    std::string html = readText(report / "index.html");
    // Stops here if the report was not written, as the searches below would then fail without
    // saying why.
    ASSERT_FALSE(html.empty());
    EXPECT_NE(html.find("busy_top.png"), std::string::npos);
    EXPECT_NE(html.find("the lower third has too little detail"), std::string::npos);
    EXPECT_NE(html.find("class=\"refused\">does not show"), std::string::npos);
    // Counts the pictures in the report folder: one heat map for each of the two pages, the
    // refused one included.
    std::size_t images = 0;
    for (const auto& entry : fs::directory_iterator(report)) {
        if (entry.path().extension() != ".png") continue;
        ++images;
        EXPECT_NE(html.find("src=\"" + entry.path().filename().string() + "\""), std::string::npos) << entry.path();
        std::string why;
        std::string bytes = readText(entry.path());
        auto map = engine::Picture::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), why);
        ASSERT_TRUE(map) << why;
        // The same width for pages 600 and 400 wide: the map has a width of its own, not that of
        // its page.
        EXPECT_EQ(map->width, 480);
    }
    EXPECT_EQ(images, 2u);
    // Where the features are is warm; the blank lower third is cold (the colour map's blue).
    std::string bytes = readText(report / "heat-1-busy_top.png");
    std::string why;
    auto map = engine::Picture::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), why);
    ASSERT_TRUE(map) << why;
    // Points at the four bytes of a pixel, red at 0 and blue at 2. Nothing is checked, so x and y
    // have to lie within the map.
    auto at = [&](int x, int y) { return &map->rgba[static_cast<std::size_t>((y * map->width + x) * 4)]; };
    // The middle column, ten rows above the bottom edge, where the page has no shapes.
    const std::uint8_t* low = at(240, map->height - 10);
    EXPECT_GT(low[2], low[0]) << "blue where nothing is";
    // Samples every eighth pixel both ways, 60 to a row, over the upper half. The shapes reach
    // down to two thirds, so the samples keep clear of the border with the blank part.
    int warm = 0;
    for (int y = 0; y < map->height / 2; y += 8)
        for (int x = 0; x < map->width; x += 8) warm += at(x, y)[0] > at(x, y)[2] ? 1 : 0;
    EXPECT_GT(warm, 20) << "red and yellow where the features are";
}

TEST(ContentDoctor, APackIsMadeOnlyWhenItsContentShowsAndIsCheckedWhole) {
    TempDir dir;
    fs::path source = fs::path(dir.path()) / "src";
    // A hundred plain bytes are enough for a file of the pack that is no content: the doctor lists
    // it as such, and the pack still shows.
    write(source / "qel_033_02.bundle", std::string(100, 'x'));
    // A content folder whose tree uses a model that does not decode.
    fs::path content = fs::path(dir.path()) / "qel_sub1_book03";
    // The tree has one fault of each weight: a model that can be made unreadable, which refuses
    // the pack, and an unknown component type, which only earns a warning.
    write(content / "tree.json", R"({"name": "qel_sub1_book03", "children": [
        {"name": "Obj3D", "components": [{"type": "Model", "fields": {"model": {"asset": "files/model.glb"}}},
                                         {"type": "Wobbler"}]}]})");
    auto glb = ModelMaker::writeModel({"Model", {square("Card"), square("Outline", true)}, {}}).model;
    // The first third of a good model. The whole one replaces it under the same name later, so the
    // model's bytes are all that differs between the two builds.
    std::vector<std::uint8_t> broken(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 3));
    write(content / "files/model.glb", broken);
    fs::path out = fs::path(dir.path()) / "pack";
    std::string output;
    EXPECT_EQ(runPack("--version 1 '" + source.string() + "' '" + out.string() + "' --bundle '" + content.string() + "'", &output), 1);
    EXPECT_NE(output.find("model qel_sub1_book03.bundle: files/model.glb does not show"), std::string::npos) << output;
    EXPECT_NE(output.find("the pack is refused"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out / "AssetBundleInfo.txt")) << "no pack is made";

    // The same with a model that decodes, leaving its lines out: the pack is made, and the
    // builder says what is left out (the unknown component too).
    write(content / "files/model.glb", glb);
    // Builds into the same output folder as the refused attempt, which must not have left anything
    // that gets in the way.
    EXPECT_EQ(runPack("--version 1 '" + source.string() + "' '" + out.string() + "' --bundle '" + content.string() + "'", &output), 0)
        << output;
    EXPECT_TRUE(fs::exists(out / "AssetBundleInfo.txt"));
    EXPECT_NE(output.find("warning: model qel_sub1_book03.bundle: files/model.glb leaves out"), std::string::npos) << output;
    EXPECT_NE(output.find("no component type 'Wobbler'"), std::string::npos) << output;

    // The doctor on the pack: whole, then with a listed file gone.
    EXPECT_EQ(runPack("doctor '" + out.string() + "'", &output), 0) << output;
    EXPECT_EQ(saidOf(output, "pack").rfind("shows: pack", 0), 0u) << output;
    EXPECT_EQ(saidOf(output, "pack/qel_033_02.bundle").rfind("not content: file", 0), 0u) << output;
    // The file goes but its entry in the pack's list stays, and that mismatch is what the doctor
    // has to notice.
    fs::remove(out / "qel_033_02.bundle");
    EXPECT_EQ(runPack("doctor '" + out.string() + "'", &output), 1);
    // saidOf takes the first match, so this depends on `output` holding the last run alone and not
    // the earlier verdict.
    std::string pack = saidOf(output, "pack");
    EXPECT_EQ(pack.rfind("does not show: pack", 0), 0u) << pack;
    EXPECT_NE(pack.find("'qel_033_02.bundle' is listed and missing"), std::string::npos) << pack;
}
