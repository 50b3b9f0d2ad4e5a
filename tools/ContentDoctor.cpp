/*
 * Tries content in a headless engine and collects findings on whether it would show. examine sends
 * a folder to the pack check, to a bundle made on the spot, or through its entries one by one; a
 * file goes by its bytes to the video check, to the bundle check, or to decoded. Bundles are
 * judged twice, file by file and then as a whole, with their objects instantiated and stepped for
 * a few frames. Results gather in findings_, from which allShow draws its answer; examinePages is
 * a separate way in, for a folder of page pictures.
 */
#include "tools/ContentDoctor.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/AppTypes.h"
#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/RelativePath.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/net/Sha256.h"
#include "engine/render/ModelData.h"
#include "engine/runtime/EngineSetup.h"
#include "engine/storage/BundleLoad.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/ContentBundle.h"
#include "engine/storage/ContentBundleWriter.h"
#include "engine/storage/Picture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/world/Animator.h"
#include "engine/world/VectorAnimation.h"
#include "tools/PageCheck.h"

namespace fs = std::filesystem;
using Verdict = DoctorFinding::Verdict;
using engine::excerpt;

namespace {

constexpr const char* kInfoFile = "AssetBundleInfo.txt";
constexpr const char* kTree = "tree.json";
// A video's first picture is waited for this long at most: a file that gives none by then
// gives none to the app either.
constexpr auto kFirstPictureWait = std::chrono::seconds(10);

// A file that cannot be opened gives no bytes, which kindOf takes as Other.
std::vector<std::uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The magic is measured with strlen, so it must not contain a zero byte; bytes too short for it do
// not match.
bool startsWith(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* magic) {
    std::size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

std::string lowerExtension(const fs::path& path) {
    std::string ending = path.extension().string();
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ending;
}

// What a file is by its bytes (and, for texts, by what they hold).
enum class Kind { Bundle, Zip, Video, Model, Picture, Sound, Animation, Animator, Other };

// The bytes decide, and the ending only parts a .bundle from other zip archives. The order matters
// for JSON: an object with both "layers" and "states" is an Animation, because layers are looked
// for first.
Kind kindOf(const std::vector<std::uint8_t>& bytes, const std::string& ending) {
    if (startsWith(bytes, 0, "PK\x03\x04") || startsWith(bytes, 0, "PK\x05\x06")) return ending == ".bundle" ? Kind::Bundle : Kind::Zip;
    // RIFF is a container for sound and video alike, so the name at byte 8 has to tell AVI from
    // WAVE.
    if (startsWith(bytes, 4, "ftyp") || startsWith(bytes, 0, "\x1a\x45\xdf\xa3") ||
        (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "AVI ")))
        return Kind::Video;
    if (startsWith(bytes, 0, "glTF")) return Kind::Model;
    if (startsWith(bytes, 0, "\x89PNG") || startsWith(bytes, 0, "\xff\xd8\xff")) return Kind::Picture;
    if (startsWith(bytes, 0, "OggS") || (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE"))) return Kind::Sound;
    // Only a text whose first byte may lead to a JSON object is parsed, which spares large foreign
    // files a parse; the empty test must come first, as front() needs a byte.
    if (bytes.empty() || (bytes.front() != '{' && bytes.front() != ' ' && bytes.front() != '\n' && bytes.front() != '\t'))
        return Kind::Other;
    // A text that is not JSON is no kind of content: the reason does not matter here.
    std::string unread;
    auto parsed = engine::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), unread);
    if (!parsed || !parsed->is_object()) return Kind::Other;
    const auto& json = *parsed;
    if (json.contains("asset") && (json.contains("nodes") || json.contains("meshes") || json.contains("scenes"))) return Kind::Model;
    if (json.contains("layers")) return Kind::Animation;
    if (json.contains("states")) return Kind::Animator;
    return Kind::Other;
}

// The file ending a decoder is registered under for a file of that kind.
std::string endingFor(Kind kind, const std::string& ending) {
    // JPEG pictures get .png as well, and a model keeps .gltf only when the file is named so; the
    // default is not reached from examineFile, which has dealt with the other kinds before.
    switch (kind) {
        case Kind::Model: return ending == ".gltf" ? ".gltf" : ".glb";
        case Kind::Picture: return ".png";
        case Kind::Sound: return ending == ".wav" ? ".wav" : ".ogg";
        case Kind::Animation: return ".lottie";
        case Kind::Animator: return ".controller";
        default: return ending;
    }
}

const char* kindName(std::type_index type) {
    if (type == typeid(engine::ModelData)) return "model";
    if (type == typeid(engine::VectorClip)) return "animation";
    if (type == typeid(engine::Picture)) return "picture";
    if (type == typeid(engine::AudioClip)) return "sound";
    if (type == typeid(engine::AnimatorController)) return "animator";
    return "file";
}

std::string seconds(double s) {
    std::ostringstream out;
    // The precision counts significant digits: 3.14159 becomes "3.1 s" and 75.26 becomes "75.3 s".
    out.precision(s < 10 ? 2 : 3);
    out << s << " s";
    return out.str();
}

std::size_t trianglesOf(const engine::ModelData& model) {
    std::size_t n = 0;
    // Three indices make a triangle, so 36 indices count as 12.
    for (const auto& mesh : model.meshes)
        for (const auto& primitive : mesh.primitives) n += primitive.mesh.indices.size() / 3;
    return n;
}

// What a decoded file is, and what its reading left out.
void describe(std::type_index type, const std::shared_ptr<const void>& value, DoctorFinding& finding) {
    // Warnings lower the verdict to ShowsWithout; without any, it stays as the caller set it.
    auto leftOut = [&](const std::vector<std::string>& warnings) {
        for (const auto& w : warnings) finding.notes.push_back(w);
        if (!warnings.empty()) finding.verdict = Verdict::ShowsWithout;
    };
    // The value comes without its type, so each cast rests on the type test before it; type must
    // be the one the decoder was registered with.
    if (type == typeid(engine::ModelData)) {
        const auto& model = *static_cast<const engine::ModelData*>(value.get());
        std::string clips;
        for (const auto& a : model.animations) clips += (clips.empty() ? "" : ", ") + excerpt(a.name, 40);
        finding.notes.push_back(std::to_string(model.meshes.size()) + " meshes, " + std::to_string(trianglesOf(model)) + " triangles, " +
                                std::to_string(model.skins.size()) + " skins, " + std::to_string(model.animations.size()) + " animations" +
                                (clips.empty() ? "" : " (" + clips + ")"));
        leftOut(model.warnings);
    } else if (type == typeid(engine::VectorClip)) {
        const auto& clip = *static_cast<const engine::VectorClip*>(value.get());
        std::string sequences;
        for (const auto& s : clip.sequences()) sequences += (sequences.empty() ? "" : ", ") + excerpt(s.name, 40);
        finding.notes.push_back(std::to_string(clip.width()) + "x" + std::to_string(clip.height()) + ", " + std::to_string(clip.frames()) +
                                " frames at " + std::to_string(static_cast<int>(std::lround(clip.frameRate()))) + " a second, " +
                                (sequences.empty() ? "no markers: the friend plays it whole, as its idle loop" : "sequences " + sequences));
        leftOut(clip.warnings());
    } else if (type == typeid(engine::Picture)) {
        const auto& picture = *static_cast<const engine::Picture*>(value.get());
        finding.notes.push_back(std::to_string(picture.width) + "x" + std::to_string(picture.height) + " pixels");
    } else if (type == typeid(engine::AudioClip)) {
        const auto& clip = *static_cast<const engine::AudioClip*>(value.get());
        finding.notes.push_back(seconds(clip.length()) + ", " + std::to_string(clip.channels()) + " channels");
    } else if (type == typeid(engine::AnimatorController)) {
        const auto& controller = *static_cast<const engine::AnimatorController*>(value.get());
        finding.notes.push_back(std::to_string(controller.states.size()) + " states, starting in '" + excerpt(controller.defaultState, 40) +
                                "'");
    }
}

const char* matrixName(engine::VideoColour::Matrix m) {
    switch (m) {
        case engine::VideoColour::Matrix::Bt709: return "BT.709";
        case engine::VideoColour::Matrix::Bt2020: return "BT.2020";
        default: return "BT.601";
    }
}

// A folder of its own for the doctor's headless engine, removed with it.
std::string temporaryFolder() {
    // mkdtemp writes the name it chose over the X's, so the pattern must be a writable string; a
    // failure gives an empty name, which the destructor checks for before it removes anything.
    std::string pattern = (fs::temp_directory_path() / "nura-doctor-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? made : "";
}

}  // namespace

// The folder comes first, as the engine is set up on it. The app's component types are registered
// before any content is instantiated, and the scene's builder adds nothing, so that it holds only
// what is being examined.
ContentDoctor::ContentDoctor() : dataDir_(temporaryFolder()) {
    auto setup = engine::headlessSetup(dataDir_, 60.0);
    setup.echoLog = false;
    engine_ = engine::buildEngine(std::move(setup));
    registerAppTypes(engine_->componentTypes());
    engine_->scenes().registerScene("doctor", 0, [](engine::Scene&) {});
    engine_->scenes().loadScene("doctor");
    engine_->step();
}

ContentDoctor::~ContentDoctor() {
    // The engine goes first, while its folder still exists; left to the member's own destruction,
    // it would outlive the folder.
    engine_.reset();
    std::error_code ignored;
    if (!dataDir_.empty()) fs::remove_all(dataDir_, ignored);
}

bool ContentDoctor::allShow() const {
    // Only DoesNotShow counts against it: ShowsWithout and NotContent pass, and so does an empty
    // list.
    return std::none_of(findings_.begin(), findings_.end(), [](const DoctorFinding& f) { return f.verdict == Verdict::DoesNotShow; });
}

void ContentDoctor::examine(const fs::path& place, const std::string& name) {
    std::error_code error;
    if (fs::is_directory(place, error)) return examineFolder(place, name);
    // A file named directly counts as in a pack, so that even a foreign one gets a finding instead
    // of silence.
    if (fs::is_regular_file(place, error)) return examineFile(place, name, true);
    findings_.push_back({"file", name, Verdict::DoesNotShow, {"there is no such file or folder"}});
}

void ContentDoctor::examineFolder(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // The info file is looked for first, so a folder that has both it and a tree.json is examined
    // as a pack.
    if (fs::exists(folder / kInfoFile, error)) return examinePack(folder, name);
    if (fs::is_regular_file(folder / kTree, error)) {
        // A content folder: the bundle nura-pack would make of it.
        engine::ContentBundleWriter writer;
        std::string why;
        // The same path is used for each content folder; the bundle is examined before this call
        // returns, so the next one may write over it.
        fs::path made = fs::path(dataDir_) / "content.bundle";
        if (!writer.addFolder(folder.string(), why) || !writer.write(made.string(), why)) {
            findings_.push_back({"content", name, Verdict::DoesNotShow, {why}});
            return;
        }
        auto bundle = engine::ContentBundle::open(made.string(), why);
        if (!bundle) findings_.push_back({"content", name, Verdict::DoesNotShow, {why}});
        else examineBundle(*bundle, name);
        return;
    }
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
    // Directory order is unspecified; sorted, the findings come in the same order on each run.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    for (const auto& entry : entries) {
        std::string inner = name + "/" + entry.path().filename().string();
        // Links are not followed: a publisher's folder is what it holds.
        if (entry.is_symlink()) continue;
        // In a plain folder inPack is false: files of no known kind are passed over in silence.
        if (entry.is_directory()) examineFolder(entry.path(), inner);
        else if (entry.is_regular_file()) examineFile(entry.path(), inner, false);
    }
}

// Pushes the pack's own finding last, after those of its files, because the loop still adds to it.
// A problem with one file does not end the loop, so one run names them all.
void ContentDoctor::examinePack(const fs::path& folder, const std::string& name) {
    DoctorFinding pack{"pack", name, Verdict::Shows, {}};
    IniFile info;
    std::ifstream in(folder / kInfoFile, std::ios::binary);
    info.Load(in);
    PackInfo listed = PackInfo::read(info);
    pack.notes.push_back("version " + std::to_string(listed.version) + ", " + std::to_string(listed.bundleNames.size()) + " files");
    if (const std::string* bad = listed.firstBadName()) {
        pack.verdict = Verdict::DoesNotShow;
        pack.notes.push_back("'" + excerpt(*bad, 60) + "' is not a plain file name: the app refuses the pack");
    }
    // The index ties each name to its entry in checks, which may be shorter than the list.
    for (std::size_t i = 0; i < listed.bundleNames.size(); ++i) {
        const std::string& file = listed.bundleNames[i];
        std::error_code error;
        if (file.empty() || !fs::is_regular_file(folder / file, error)) {
            pack.verdict = Verdict::DoesNotShow;
            pack.notes.push_back("'" + excerpt(file, 60) + "' is listed and missing: the pack is not whole, and none of its content opens");
            continue;
        }
        if (i < listed.checks.size()) {
            const auto& check = listed.checks[i];
            // The size is compared first, so a file of the wrong length is not hashed.
            if (static_cast<std::int64_t>(fs::file_size(folder / file, error)) != check.size ||
                engine::Sha256::ofFile((folder / file).string()) != check.sha256) {
                pack.verdict = Verdict::DoesNotShow;
                pack.notes.push_back("'" + excerpt(file, 60) + "' is not the size and hash its info file gives: a download of it fails");
            }
        }
        // A file that failed its check is examined all the same; a name with a slash is not
        // followed.
        if (file.find('/') == std::string::npos) examineFile(folder / file, name + "/" + file, true);
    }
    if (listed.checks.empty() && !listed.checkProblem.empty())
        pack.notes.push_back("its files are not checked as they arrive: " + listed.checkProblem);
    findings_.push_back(std::move(pack));
}

void ContentDoctor::examineFile(const fs::path& file, const std::string& name, bool inPack) {
    std::string ending = lowerExtension(file);
    if (ending == ".txt" && file.filename() == kInfoFile) return;
    std::vector<std::uint8_t> bytes = readAll(file);
    Kind kind = kindOf(bytes, ending);
    // Videos and bundles have checks of their own; only kinds that a single decoder reads go on
    // past the switch.
    switch (kind) {
        case Kind::Video: return examineVideo(file, name);
        case Kind::Bundle: {
            std::string why;
            auto bundle = engine::ContentBundle::open(file.string(), why);
            if (!bundle) findings_.push_back({"content", name, Verdict::DoesNotShow, {"the bundle does not open: " + why}});
            else examineBundle(*bundle, name);
            return;
        }
        case Kind::Zip:
            // Told in plain folders too, unlike other zip archives: the ending shows that an
            // animation was meant.
            if (ending == ".lottie")
                findings_.push_back({"animation",
                                     name,
                                     Verdict::DoesNotShow,
                                     {"a dotLottie archive, which this app does not read: export the animation as Lottie JSON"}});
            else if (inPack)
                findings_.push_back({"file", name, Verdict::NotContent, {"a zip archive that is no content bundle: carried as it is"}});
            return;
        case Kind::Other:
            if (inPack) findings_.push_back({"file", name, Verdict::NotContent, {"no content of a kind the app reads: carried as it is"}});
            return;
        default: break;
    }
    // Its neighbours are the files beside it, never outside its folder.
    fs::path folder = file.parent_path();
    engine::AssetTypes::ReadNeighbour beside = [folder](const std::string& path, std::vector<std::uint8_t>& out, std::string& why) {
        std::error_code error;
        fs::path neighbour = folder / path;
        if (fs::is_symlink(neighbour, error) || !fs::is_regular_file(neighbour, error)) {
            why = "no file '" + excerpt(path, 60) + "' beside it";
            return false;
        }
        out = readAll(neighbour);
        return true;
    };
    // decoded picks its decoder by the path, so the ending that fits the bytes is appended:
    // photo.jpg is passed as photo.jpg.png. substr(1) drops the dot and needs an ending that is
    // not empty, which endingFor gives for each kind that gets here.
    findings_.push_back(decoded(bytes, file.filename().string() + "." + endingFor(kind, ending).substr(1), beside, name));
}

DoctorFinding ContentDoctor::decoded(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                     const engine::AssetTypes::ReadNeighbour& neighbours, const std::string& name) {
    DoctorFinding finding{"file", name, Verdict::Shows, {}};
    // Found by the path, so a bundle's entry goes by its own name, while examineFile passes one
    // made to fit.
    const engine::AssetTypes::Kind* kind = engine_->assetTypes().kindOf(path);
    if (!kind) {
        finding.verdict = Verdict::DoesNotShow;
        finding.notes.push_back("of no kind this app reads");
        return finding;
    }
    finding.kind = kindName(kind->type);
    std::string why;
    std::shared_ptr<const void> value;
    // A decoder that throws leaves value null and its message in why, so one broken file becomes a
    // finding and does not end the run.
    try {
        value = kind->decode(bytes, path, neighbours, why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!value) {
        finding.verdict = Verdict::DoesNotShow;
        finding.notes.push_back(why);
        return finding;
    }
    describe(kind->type, value, finding);
    return finding;
}

void ContentDoctor::examineBundle(const engine::ContentBundle& bundle, const std::string& name) {
    // The bundle is held by reference, which is enough because the reader is used only within this
    // call. The path is tested before the lookup, as it comes from the content itself.
    engine::AssetTypes::ReadNeighbour inBundle = [&bundle](const std::string& entry, std::vector<std::uint8_t>& out, std::string& why) {
        if (!engine::ContentBundle::isSafeEntryPath(entry) || !bundle.hasEntry(entry)) {
            why = "no entry '" + excerpt(entry, 60) + "'";
            return false;
        }
        return bundle.read(entry, out, why);
    };
    // A file that two assets use is decoded and reported for each.
    for (const auto& asset : bundle.assetNames()) {
        nlohmann::json description;
        std::string why;
        if (!bundle.description(asset, description, why)) {
            findings_.push_back({"content", name + ": " + asset, Verdict::DoesNotShow, {why}});
            continue;
        }
        // Each file its tree uses, on its own, so that what fails is named.
        for (const auto& path : engine::BundleLoad::assetPaths(description)) {
            std::string where = name + ": " + path;
            // Moving on still leaves the whole asset to be tried below, so a missing file can show
            // up in both findings.
            if (!bundle.hasEntry(path)) {
                findings_.push_back({"file", where, Verdict::DoesNotShow, {"its tree uses it and the bundle does not hold it"}});
                continue;
            }
            std::vector<std::uint8_t> bytes;
            if (!bundle.read(path, bytes, why)) {
                findings_.push_back({"file", where, Verdict::DoesNotShow, {why}});
                continue;
            }
            findings_.push_back(decoded(bytes, path, inBundle, where));
        }
        examineContent(bundle, asset, name + ": " + asset);
    }
}

void ContentDoctor::examineContent(const engine::ContentBundle& bundle, const std::string& asset, const std::string& name) {
    DoctorFinding content{"content", name, Verdict::Shows, {}};
    std::string why;
    auto loaded = engine::BundleLoad::loadNow(bundle, asset, engine_->assetTypes(), why);
    if (!loaded) {
        content.verdict = Verdict::DoesNotShow;
        content.notes.push_back("it does not load, and the child sees \"콘텐츠를 열 수 없습니다.\": " + why);
        findings_.push_back(std::move(content));
        return;
    }
    // Its objects made as the app makes them, with what is said of them on the way.
    std::vector<std::string> said;
    // Listens while the objects are made and stepped. Only log lines other than info that begin
    // with "bundle object " are kept, once each, since a message may repeat from frame to frame.
    // The lambda writes to said, so it must be taken off before said goes.
    auto listening = engine_->trace().listen([&](const nlohmann::ordered_json& line) {
        if (line["event"] != "log" || line["level"] == "info") return;
        std::string text = line["text"];
        if (text.rfind("bundle object ", 0) == 0 && std::find(said.begin(), said.end(), text) == said.end()) said.push_back(text);
    });
    engine::GameObject& root = engine::BundleObjects::instantiate(*engine_, *loaded, nullptr);
    std::size_t objects = 0;
    // Walks the tree with a list of its own instead of recursion; the root counts, so a root with
    // two children gives 3.
    std::vector<engine::GameObject*> pending{&root};
    while (!pending.empty()) {
        engine::GameObject* at = pending.back();
        pending.pop_back();
        ++objects;
        for (auto* child : at->children()) pending.push_back(child);
    }
    // A few frames let the components run, so that what they log is caught as well.
    for (int frame = 0; frame < 3; ++frame) engine_->step();
    // Taken out again, with a step after it, so that the next content starts without these
    // objects.
    engine_->destroy(root);
    engine_->step();
    engine_->trace().stopListening(listening);
    content.notes.push_back(std::to_string(loaded->files.size()) + " files, " + std::to_string(objects) +
                            " objects once its models are in place");
    // The prefix can be cut unchecked because the listener kept only texts that have it: "bundle
    // object tail: no clip" becomes "tail: no clip: left out".
    for (auto& line : said) content.notes.push_back(line.substr(std::strlen("bundle object ")) + ": left out");
    if (!said.empty()) content.verdict = Verdict::ShowsWithout;
    findings_.push_back(std::move(content));
}

void ContentDoctor::examineVideo(const fs::path& file, const std::string& name) {
    DoctorFinding video{"video", name, Verdict::Shows, {}};
    std::string why;
    auto decoder = engine::VideoDecoder::open(file.string(), why);
    if (!decoder) {
        video.verdict = Verdict::DoesNotShow;
        video.notes.push_back("it does not open, and the child sees \"영상을 재생할 수 없습니다.\": " + why);
        findings_.push_back(std::move(video));
        return;
    }
    engine::VideoDecoder::Picture picture;
    auto until = std::chrono::steady_clock::now() + kFirstPictureWait;
    bool shown = false;
    // Ends with the first picture, with a decoder that has no more to give, or at the deadline;
    // the short sleep keeps the wait from taking a whole core.
    while (!(shown = decoder->takePicture(1e9, picture)) && !decoder->drained() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::ostringstream facts;
    facts << decoder->width() << "x" << decoder->height() << ", " << seconds(decoder->duration()) << ", "
          << static_cast<int>(std::lround(decoder->frameRate())) << " pictures a second, " << matrixName(decoder->colour().matrix) << " "
          << (decoder->colour().fullRange ? "full" : "studio") << " range, " << (decoder->hasSound() ? "with sound" : "silent");
    video.notes.push_back(facts.str());
    // A quarter turn is 90 degrees, so 3 reads as 270.
    if (decoder->quarterTurns() != 0)
        video.notes.push_back("turned " + std::to_string(decoder->quarterTurns() * 90) +
                              " degrees as its display matrix asks, so it shows upright");
    // A transfer that is neither Sdr nor Pq is named HLG.
    if (decoder->colour().transfer != engine::VideoColour::Transfer::Sdr)
        video.notes.push_back(std::string(decoder->colour().transfer == engine::VideoColour::Transfer::Pq ? "PQ" : "HLG") +
                              " HDR, mapped to the screen's SDR");
    if (!decoder->soundLeftOut().empty()) {
        video.verdict = Verdict::ShowsWithout;
        video.notes.push_back(decoder->soundLeftOut() + ": its sound is left out");
    }
    // Comes after the sound, so that the worse verdict wins: a video with neither sound nor
    // picture must end as DoesNotShow.
    if (!shown) {
        video.verdict = Verdict::DoesNotShow;
        std::string failure = decoder->failure();
        video.notes.push_back("no picture of it decodes" + (failure.empty() ? std::string() : ": " + failure));
    }
    findings_.push_back(std::move(video));
}

void ContentDoctor::examinePages(const fs::path& folder, const std::string& name) {
    std::error_code error;
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string ending = lowerExtension(entry.path());
        // Chosen by name only, in this folder and not below it; the pictures' contents are left to
        // PageCheck.
        if (entry.is_regular_file() && !entry.is_symlink() && (ending == ".png" || ending == ".jpg" || ending == ".jpeg"))
            pictures.push_back(entry.path());
    }
    if (error || pictures.empty()) {
        findings_.push_back({"page", name, Verdict::DoesNotShow, {"no page pictures (PNG or JPEG) in it"}});
        return;
    }
    // Sorted as text, so page10.png comes before page2.png; numbers need leading zeros to keep
    // their order.
    std::sort(pictures.begin(), pictures.end());
    for (const auto& picture : pictures)
        findings_.push_back(PageCheck::examine(picture.string(), name + "/" + picture.filename().string()));
}
