// Content bundles: written by the writer and read back into objects, and refused, with a
// reason, when hand-made archives are not what a bundle must be.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/AssetTypes.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Trace.h"
#include "engine/storage/BundleLoad.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/ContentBundle.h"
#include "engine/storage/ContentBundleWriter.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineRig.h"

namespace {

using engine::ContentBundle;
using engine::ContentBundleWriter;

// What a ".txt" file of a bundle is decoded into by the decoder registered in `SetUp`.
struct Note {
    std::string text;
};

// A component of the kind a bundle holds: plain values, references into its tree and a
// decoded file; it notes what it had when it was set up.
class Gadget : public engine::Component {
public:
    // Stays 0 when a bundle's value does not fit, as with the "many" of the Broken object.
    int count = 0;
    float speed = 0;
    std::string label;
    engine::Vec3 offset;
    // Given in the bundle as a path of names from the tree's root, "Rig/Arm" for instance; an
    // empty path means the root itself.
    engine::Ref<engine::GameObject> target;
    // Written as the path of an object, but holds the Gadget found on that object.
    engine::Ref<Gadget> partner;
    std::shared_ptr<const Note> note;
    std::vector<int> steps;
    // -1 means that `awake` has not run, which keeps it apart from a set-up that saw a count of 0.
    int countAtSetUp = -1;
    bool targetAtSetUp = false;

protected:
    // Copies what is in place at this moment, so a test can tell fields filled before set-up from
    // fields filled after it.
    void awake() override {
        countAtSetUp = count;
        targetAtSetUp = static_cast<bool>(target);
    }
};

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Declared ahead because the fixture's `loadWideTree` calls it; the body stands next to the tests
// that use it.
nlohmann::json wideTree();

nlohmann::json gadgetTree() {
    // Good and bad values are mixed on purpose of the checks: "colour" and "count2" are no fields
    // of Gadget, "Sparkle" is no registered type, "many" is no number and "Nowhere" is no object.
    // Each costs only itself, and the rest of the tree is still made.
    return nlohmann::json::parse(R"({
        "name": "Earth", "tag": "Content", "layer": 3, "position": [0, 1, 2], "scale": [2, 2, 2],
        "components": [{"type": "Gadget", "fields": {
            "count": 7, "speed": 1.5, "label": "지구", "offset": [1, 2, 3],
            "target": {"ref": "Rig/Arm"}, "partner": {"ref": "Rig"}, "note": {"asset": "files/note.txt"},
            "steps": [1, 2, 3], "colour": [1, 0, 0, 1], "count2": 1}}],
        "children": [
            {"name": "Rig", "rotation": [0, 90, 0], "components": [{"type": "Gadget", "fields": {"count": 2}},
                                                                 {"type": "Sparkle"}],
             "children": [{"name": "Arm", "active": false}]},
            {"name": "Broken", "components": [{"type": "Gadget", "fields": {"count": "many", "target": {"ref": "Nowhere"}}}]}
        ]})");
}

class Bundles : public ::testing::Test {
protected:
    // Registers by name what the trees may use: the Gadget type with its fields and its one
    // operation, and the decoder for ".txt". A name not registered here ends in a warning or a
    // failed load.
    void SetUp() override {
        rig_.engine()
            .componentTypes()
            .add<Gadget>("Gadget")
            .field("count", &Gadget::count)
            .field("speed", &Gadget::speed)
            .field("label", &Gadget::label)
            .field("offset", &Gadget::offset)
            .field("target", &Gadget::target)
            .field("partner", &Gadget::partner)
            .field("note", &Gadget::note)
            .field("steps", &Gadget::steps)
            .operation("Bump", [](Gadget& g) { ++g.count; });
        // A null result with `why` filled in is how a decoder refuses a file. The load then fails
        // and carries that reason, as in "does not decode: empty".
        kinds_.add<Note>(".txt", [](std::span<const std::uint8_t> b, const std::string&, std::string& why) -> std::shared_ptr<const Note> {
            if (b.empty()) {
                why = "empty";
                return nullptr;
            }
            return std::make_shared<Note>(Note{std::string(b.begin(), b.end())});
        });
        // Keeps the text of warnings only, for `warned` to search; other trace lines are passed
        // over.
        rig_.engine().trace().listen([this](const nlohmann::ordered_json& line) {
            if (line["event"] == "log" && line["level"] == "warning") warnings_.push_back(line["text"]);
        });
    }
    // Returns the path even when writing failed, since the check does not end the function; the
    // load that follows then fails too. Two bundles in one test need different names, or the
    // second goes to the path of the first.
    std::string write(ContentBundleWriter& writer, const std::string& name = "b.bundle") {
        std::string path = dir_.path() + "/" + name;
        std::string why;
        EXPECT_TRUE(writer.write(path, why)) << why;
        return path;
    }
    // The wide tree below, written into a bundle and loaded.
    std::shared_ptr<const engine::LoadedAsset> loadWideTree() {
        ContentBundleWriter writer;
        writer.addAsset("tree", wideTree());
        std::string why;
        auto asset = load(write(writer), "tree", why);
        EXPECT_TRUE(asset) << why;
        return asset;
    }
    // Opens the bundle, starts the load and waits for it. On failure it returns null with the
    // reason in `why`, which comes from `open` if the archive was refused and from the load
    // otherwise.
    std::shared_ptr<const engine::LoadedAsset> load(const std::string& path, const std::string& asset, std::string& why) {
        auto bundle = std::shared_ptr<const ContentBundle>(ContentBundle::open(path, why));
        if (!bundle) return nullptr;
        auto loading = engine::BundleLoad::start(bundle, asset, kinds_);
        // A limit on the wait, so a load that never ends fails the test instead of hanging it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        float last = 0;
        while (!loading->isDone() && std::chrono::steady_clock::now() < until) {
            // Progress may stand still between two looks but must not go back.
            EXPECT_GE(loading->progress(), last);
            last = loading->progress();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(loading->isDone());
        // Holds for failed loads as well: the tests that expect a reason also come through here.
        EXPECT_EQ(loading->progress(), 1.0f);
        why = loading->error();
        return loading->asset();
    }
    // Looks for a part of a warning, so the tests need not repeat whole messages.
    bool warned(const std::string& part) const {
        return std::any_of(warnings_.begin(), warnings_.end(), [&](const std::string& w) { return w.find(part) != std::string::npos; });
    }

    testing_support::TempDir dir_;
    testing_support::EngineRig rig_;
    // Decoders by file extension, handed to each load.
    engine::AssetTypes kinds_;
    std::vector<std::string> warnings_;
};

TEST_F(Bundles, AnAssetIsReadIntoObjectsWithTheirFieldsInPlaceBeforeTheyAreSetUp) {
    ContentBundleWriter writer;
    writer.addAsset("qel_sub1_book01", gadgetTree());
    writer.addFile("files/note.txt", bytes("안녕"));
    std::string path = write(writer);
    std::string why;
    auto asset = load(path, "qel_sub1_book01", why);
    ASSERT_TRUE(asset) << why;
    // Makes the whole tree in one call, unlike the stepwise making tested further down.
    engine::GameObject& root = engine::BundleObjects::instantiate(rig_.engine(), *asset);
    rig_.frames(1);
    EXPECT_EQ(root.name(), "Earth");
    EXPECT_EQ(root.tag(), "Content");
    EXPECT_EQ(root.layer(), 3);
    EXPECT_TRUE(root.activeInHierarchy());
    EXPECT_FLOAT_EQ(root.transform().localPosition().z, 2);
    auto* gadget = root.getComponent<Gadget>();
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->count, 7);
    EXPECT_EQ(gadget->countAtSetUp, 7) << "fields are in before set-up";
    EXPECT_TRUE(gadget->targetAtSetUp);
    EXPECT_FLOAT_EQ(gadget->speed, 1.5f);
    EXPECT_EQ(gadget->label, "지구");
    EXPECT_FLOAT_EQ(gadget->offset.y, 2);
    ASSERT_EQ(root.children().size(), 2u);
    engine::GameObject* rigObject = root.children()[0];
    // The path starts below the root, so "Rig/Arm" is the first child of the first child. Arm is
    // inactive, and the reference finds it all the same.
    EXPECT_EQ(gadget->target.get(), rigObject->children()[0]);
    EXPECT_FALSE(rigObject->children()[0]->activeSelf());
    EXPECT_EQ(gadget->partner.get(), rigObject->getComponent<Gadget>());
    ASSERT_TRUE(gadget->note);
    EXPECT_EQ(gadget->note->text, "안녕");
    EXPECT_EQ(gadget->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(rigObject->transform().localEulerAngles().y, 90, 1e-3);
    // What cannot be made is said and left out.
    EXPECT_TRUE(warned("no component type 'Sparkle'"));
    EXPECT_TRUE(warned("Gadget.colour: no such field"));
    EXPECT_TRUE(warned("Earth/Broken: Gadget.count: expected a whole number"));
    EXPECT_TRUE(warned("no object at 'Nowhere'"));
    // The component is there although its count was refused; only the one field kept its default.
    EXPECT_EQ(root.children()[1]->getComponent<Gadget>()->count, 0);
    // A second copy is made from the same load.
    engine::GameObject& again = engine::BundleObjects::instantiate(rig_.engine(), *asset);
    EXPECT_NE(&again, &root);
    EXPECT_EQ(again.getComponent<Gadget>()->note, gadget->note) << "the decoded file is shared";
}

// A tree of 1 + 40 + 40 objects; the first object of each branch points at its last.
nlohmann::json wideTree() {
    nlohmann::json branches = nlohmann::json::array();
    // Each Gadget has its branch's number as count, and all 40 point at "Branch39/Leaf", the last
    // object of the tree. None of these references can be filled before the whole tree exists.
    for (int i = 0; i < 40; ++i)
        branches.push_back({{"name", "Branch" + std::to_string(i)},
                            {"components", {{{"type", "Gadget"}, {"fields", {{"count", i}, {"target", {{"ref", "Branch39/Leaf"}}}}}}}},
                            {"children", {{{"name", "Leaf"}}}}});
    return {{"name", "Tree"}, {"children", branches}};
}

TEST_F(Bundles, StepByStepTheTreeIsMadeOverFramesAndSetUpOnlyOnceWhole) {
    auto asset = loadWideTree();
    ASSERT_TRUE(asset);
    // The root is made by the constructor, before the first step, so `root()` can be used at once.
    engine::BundleObjects making(rig_.engine(), asset);
    ASSERT_NE(making.root(), nullptr);
    EXPECT_FALSE(making.root()->activeSelf()) << "held inactive while it is made";
    // No time to spare: one object a step, in the tree's own order.
    int steps = 0;
    float last = making.progress();
    // `step` returns true once the tree is complete. A budget of zero still makes one object, so
    // every call moves on and the loop ends.
    while (!making.step(std::chrono::microseconds(0))) {
        ++steps;
        EXPECT_GT(making.progress(), last);
        last = making.progress();
        EXPECT_FALSE(making.root()->activeSelf());
        // A frame between steps gives the engine the chance to set up what exists so far; the
        // inactive root is what holds it back.
        rig_.frames(1);
    }
    // 40 branches and 40 leaves are 80 steps. The first 79 return false and are counted; the 80th
    // returns true and ends the loop uncounted.
    EXPECT_EQ(steps, 79) << "80 objects after the root, the last step also sets the tree up";
    EXPECT_FLOAT_EQ(making.progress(), 1);
    rig_.frames(1);
    engine::GameObject& root = *making.root();
    EXPECT_TRUE(root.activeInHierarchy());
    ASSERT_EQ(root.children().size(), 40u);
    EXPECT_EQ(root.children()[0]->name(), "Branch0");
    auto* first = root.children()[0]->getComponent<Gadget>();
    // 0 is the count of Branch0, while -1 would mean it was never set up.
    EXPECT_EQ(first->countAtSetUp, 0);
    EXPECT_TRUE(first->targetAtSetUp) << "a reference to the last object made, in place at set-up";
    EXPECT_EQ(root.children()[39]->getComponent<Gadget>()->countAtSetUp, 39);
    // With time to spare, all of it in one step.
    engine::BundleObjects atOnce(rig_.engine(), asset);
    EXPECT_TRUE(atOnce.step(std::chrono::seconds(10)));
    EXPECT_EQ(atOnce.root()->children().size(), 40u);
}

TEST_F(Bundles, ATreeDestroyedWhileItIsMadeEndsTheMaking) {
    auto asset = loadWideTree();
    ASSERT_TRUE(asset);
    engine::BundleObjects making(rig_.engine(), asset);
    // Ten steps make ten of the 80 objects, so Branch20 does not exist yet when the tree is
    // destroyed.
    for (int i = 0; i < 10; ++i) making.step(std::chrono::microseconds(0));
    rig_.engine().destroy(*making.root());
    rig_.frames(1);
    // True here means there is nothing left to do, not that the tree is whole. A caller looping
    // until true comes to an end, and tells the two cases apart by the null `root()`.
    EXPECT_TRUE(making.step(std::chrono::microseconds(0)));
    EXPECT_EQ(making.root(), nullptr);
    EXPECT_EQ(rig_.engine().find("Branch20"), nullptr) << "nothing more is made";
}

TEST_F(Bundles, AButtonOfTheTreeCallsAnOperationOfAComponentOfTheTree) {
    ContentBundleWriter writer;
    // Both buttons aim at the Gadget on the panel itself through the empty path. Press has one
    // good call; Broken has the same good call followed by one to an operation that was not
    // registered.
    writer.addAsset("panel", nlohmann::json::parse(R"({
        "name": "Panel", "components": [{"type": "Gadget"}],
        "children": [
            {"name": "Press", "components": [{"type": "Button", "fields": {"onClick": [
                {"ref": "", "type": "Gadget", "call": "Bump"}]}}]},
            {"name": "Broken", "components": [{"type": "Button", "fields": {"onClick": [
                {"ref": "", "type": "Gadget", "call": "Bump"},
                {"ref": "", "type": "Gadget", "call": "Explode"}]}}]}]})"));
    std::string why;
    auto asset = load(write(writer), "panel", why);
    ASSERT_TRUE(asset) << why;
    engine::GameObject& root = engine::BundleObjects::instantiate(rig_.engine(), *asset);
    rig_.frames(1);
    auto* button = root.children()[0]->getComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // Each click runs Bump once, taking the count from 0 to 2.
    button->click();
    button->click();
    EXPECT_EQ(root.getComponent<Gadget>()->count, 2);
    // A list with a call that cannot be is a value that does not fit: left out whole, and said.
    EXPECT_TRUE(warned("Panel/Broken: Button.onClick: item 1: Gadget has no operation 'Explode'"));
    // The first item of this list would work alone, so a count still at 2 shows that it was
    // dropped together with the bad one.
    root.children()[1]->getComponent<engine::Button>()->click();
    EXPECT_EQ(root.getComponent<Gadget>()->count, 2);
    // The call does nothing once its component is gone.
    rig_.engine().destroy(*root.getComponent<Gadget>());
    rig_.frames(1);
    // There is no Gadget left to read a count from; the check is that the click returns without
    // harm.
    button->click();
}

TEST_F(Bundles, ALoadFailsWithAReasonForAMissingNameOrAFileThatDoesNotDecode) {
    ContentBundleWriter writer;
    writer.addAsset("tree", gadgetTree());
    // Empty content makes the ".txt" decoder refuse, which is what fails "tree".
    writer.addFile("files/note.txt", {});
    // No decoder is registered for ".bin", so this asset fails before the content of its file
    // matters.
    writer.addAsset("strange", {{"name", "S"}, {"components", {{{"type", "Gadget"}, {"fields", {{"note", {{"asset", "files/x.bin"}}}}}}}}});
    writer.addFile("files/x.bin", bytes("?"));
    std::string path = write(writer);
    struct Case {
        const char* asset;
        const char* reason;
    } cases[] = {{"elsewhere", "no asset 'elsewhere'"}, {"tree", "does not decode: empty"}, {"strange", "of no kind"}};
    // The three share one bundle that opens well; each failure belongs to the asset asked for.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(load(path, c.asset, why)) << c.asset;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.asset << ": " << why;
    }
}

// Archives made by hand, each wrong in one way; none opens, each says why.
TEST_F(Bundles, ArchivesThatAreNotWhatABundleMustBeAreRefusedWithAReason) {
    // Writes the entries with libzip just as given, going around the writer so that archives it is
    // not meant to produce can be made.
    auto archive = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string path = dir_.path() + "/" + name;
        int code = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const auto& [entry, text] : entries) {
            // The last argument of `zip_source_buffer` hands the memory to libzip, which releases
            // it with `free`, so it has to come from `malloc`. It must also outlive this loop,
            // because libzip reads it only in `zip_close`. The extra byte avoids a request for
            // zero bytes when a text is empty.
            auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
            std::memcpy(copy, text.data(), text.size());
            zip_file_add(z, entry.c_str(), zip_source_buffer(z, copy, text.size(), 1), ZIP_FL_OVERWRITE);
        }
        zip_close(z);
        return path;
    };
    std::string tree = R"({"name":"T"})";
    // Version 1 is the one accepted; the "newer version" case passes 2.
    auto header = [](int version) { return R"({"format":"nura-bundle","version":)" + std::to_string(version) + R"(,"assets":["t"]})"; };
    ContentBundleWriter good;
    good.addAsset("t", nlohmann::json::parse(tree));
    // 4096 equal bytes pack into very little, but the limits are held against the unpacked size:
    // over 1000 for one entry, and over 4000 for all together.
    good.addFile("files/big.txt", std::vector<std::uint8_t>(4096, 'x'));
    std::string whole = write(good, "whole.bundle");
    std::ifstream in(whole, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::string cut = dir_.path() + "/cut.bundle";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is opened. A zip keeps its directory at the end, and the first half has lost it.
    std::ofstream(cut, std::ios::binary) << all.substr(0, all.size() / 2);
    std::string text = dir_.path() + "/text.bundle";
    std::ofstream(text) << "demo content of book 01, page 01";

    struct Case {
        const char* what;
        std::string path;
        const char* reason;
        // In order: the bytes allowed in one entry, the number of entries, and the bytes of all
        // entries together. Empty braces leave the defaults. The good bundle has a header, a
        // description and a file, three entries, so a limit of 2 refuses it.
        engine::ContentBundleLimits limits;
    } cases[] = {
        {"missing", dir_.path() + "/none.bundle", "cannot be opened", {}},
        {"not an archive", text, "not a bundle archive", {}},
        {"cut short", cut, "not a bundle archive", {}},
        {"no header", archive("nohead.bundle", {{"assets/t.json", tree}}), "no header", {}},
        {"another format", archive("other.bundle", {{"bundle.json", R"({"format":"zip","version":1,"assets":[]})"}}), "not a bundle's", {}},
        {"a newer version", archive("v2.bundle", {{"bundle.json", header(2)}, {"assets/t.json", tree}}), "version 2", {}},
        {"a path out",
         archive("escape.bundle", {{"bundle.json", header(1)}, {"assets/t.json", tree}, {"../evil.txt", "x"}}),
         "outside the bundle",
         {}},
        {"an absolute path",
         archive("abs.bundle", {{"bundle.json", header(1)}, {"assets/t.json", tree}, {"/etc/evil", "x"}}),
         "outside the bundle",
         {}},
        {"an asset without description", archive("nodesc.bundle", {{"bundle.json", header(1)}}), "has no description", {}},
        {"an entry too large", whole, "more than the 1000 allowed", {1000, 100}},
        {"too many entries", whole, "more than 2", {1u << 20, 2}},
        {"entries larger together than a bundle", whole, "unpack to more than the 4000 bytes allowed", {1u << 20, 100, 4000}},
        // Header fields of the wrong type are refused, never thrown.
        {"a format that is no text",
         archive("format.bundle", {{"bundle.json", R"({"format":7,"version":1,"assets":[]})"}}),
         "not a bundle's",
         {}},
        {"a version that is no whole number",
         archive("version.bundle", {{"bundle.json", R"({"format":"nura-bundle","version":"1","assets":[]})"}}),
         "\"version\" is a text",
         {}},
        {"a header larger than a text may be",
         archive("longhead.bundle",
                 {{"bundle.json", R"({"format":"nura-bundle","version":1,"assets":[],"x":")" + std::string(2 << 20, 'x') + "\"}"}}),
         "more than the 1048576 a description may be",
         {}},
    };
    // The table built its archives while it was filled, so all the files are there by now. The
    // reason is matched in part, which ties each refusal to its own fault and not to some other
    // one.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ContentBundle::open(c.path, why, c.limits)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // The bundle that three cases refused under tight limits opens with the default ones, so it
    // was the limits that refused it.
    std::string why;
    auto opened = ContentBundle::open(whole, why);
    ASSERT_TRUE(opened) << why;
    EXPECT_EQ(opened->assetNames(), std::vector<std::string>{"t"});
}

TEST(ContentBundlePaths, OnlyPathsThatStayInsideTheArchiveAreSafe) {
    // Names outside ASCII are accepted, and so are several levels of folders.
    for (const char* safe : {"bundle.json", "files/earth.glb", "a/b/c.png", "지구/모델.glb"})
        EXPECT_TRUE(ContentBundle::isSafeEntryPath(safe)) << safe;
    // Paths are judged as written, not resolved first: "a/../b" would end up inside the archive
    // and is still refused. So are empty parts, as in "a//b" and "a/", and backslashes and line
    // breaks.
    for (const char* unsafe : {"", "/etc/passwd", "../x", "a/../b", "a//b", "./a", "a\\b", "a/", "a\nb"})
        EXPECT_FALSE(ContentBundle::isSafeEntryPath(unsafe)) << unsafe;
}

}  // namespace
