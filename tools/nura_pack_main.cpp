// nura-pack --version N SRC OUT [--with FILE ...] [--bundle DIR ...]: makes the content pack
// folder OUT from the files of SRC, each FILE given with --with (a page video, say) and a
// bundle made of each DIR: each file copied whole, and "AssetBundleInfo.txt" listing them with
// the pack's version and, in the group "BundleCheck", each one's size and SHA-256.
// nura-pack --bundle DIR OUT: makes the content bundle OUT of the folder DIR: its "tree.json"
// is the object tree of the asset named after the folder, and every other file of the folder
// goes in by its path in it ("files/earth.glb").
// nura-pack --classifier PICTURE OUT: makes the page tracker's classifier of a page picture
// (PNG or JPEG) and rates the picture for recognition on its last line.
// nura-pack --classifiers PICTURES OUT: the same for every PNG file of the folder PICTURES,
// each into OUT as its name with ".bytes".
// nura-pack publish ROOT OUT --base URL [--listen HOST:PORT]: makes what the content service
// serves from ROOT into a web root for a static server, OUT/www, with nginx's server block
// for it, OUT/nginx.conf (CataloguePublisher).
// nura-pack doctor PACK_OR_FOLDER ... [--pages PICTURES] [--report OUT]: says of every model,
// animation, video, picture and content of each place (and of each page picture of the
// folder PICTURES) whether the app can show it, what it leaves out and why (ContentDoctor),
// with an HTML report in OUT; exit code 1 when something does not show. A pack is made only
// when everything in it that is content shows.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "app/content/IniFile.h"
#include "engine/core/JsonParse.h"
#include "engine/net/Sha256.h"
#include "engine/storage/ContentBundleWriter.h"
#include "tools/CataloguePublisher.h"
#include "tools/CommandLine.h"
#include "tools/ContentDoctor.h"
#include "tools/DoctorReport.h"
#include "vision/src/PageTrainer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kInfoFile = "AssetBundleInfo.txt";
constexpr const char* kCheckGroup = "BundleCheck";

int fail(const std::string& problem) {
    std::cerr << "nura-pack: " << problem << "\n";
    return 1;
}

// A name the app writes into a book folder as it is: no folders, nothing hidden, nothing
// the INI syntax would change.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.front() != '.' && name.find_first_of("/\\=\r\n") == std::string::npos &&
           name.front() != ' ' && name.back() != ' ' && name != kInfoFile;
}

int makeClassifier(const std::string& picturePath, const std::string& outPath) {
    std::error_code error;
    cv::Mat picture = fs::is_regular_file(picturePath, error) ? cv::imread(picturePath, cv::IMREAD_COLOR) : cv::Mat();
    if (picture.empty()) return fail("cannot read the picture '" + picturePath + "' (a PNG or JPEG file)");
    vision::PageClassifier classifier = vision::PageTrainer::train(picture);
    std::vector<std::uint8_t> bytes = classifier.toBytes();
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return fail("cannot write '" + outPath + "'");
    auto rating = vision::PageTrainer::rate(picture, classifier);
    for (const auto& warning : rating.warnings) std::cout << "nura-pack: warning: " << warning << "\n";
    std::cout << "nura-pack: " << outPath << ": " << bytes.size() << " bytes\n";
    std::cout << "recognition score: " << rating.score << "/5\n";
    return 0;
}

int makeClassifiers(const fs::path& pictures, const fs::path& out) {
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(pictures, error))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    if (error) return fail("cannot read '" + pictures.string() + "': " + error.message());
    if (files.empty()) return fail("no PNG pictures in '" + pictures.string() + "'");
    fs::create_directories(out, error);
    if (error) return fail("cannot make '" + out.string() + "': " + error.message());
    std::sort(files.begin(), files.end());
    int failed = 0;
    for (const auto& file : files) failed += makeClassifier(file.string(), (out / file.stem()).string() + ".bytes") != 0;
    return failed == 0 ? 0 : 1;
}

// The bundle of a content folder: its tree under the folder's name, and its files.
bool makeBundle(const fs::path& folder, const fs::path& out, std::string& why) {
    engine::ContentBundleWriter writer;
    if (!writer.addFolder(folder.string(), why)) return false;
    if (!writer.write(out.string(), why)) {
        why = "'" + out.string() + "': " + why;
        return false;
    }
    return true;
}

// The words after a command's own word: its places, and each option's value, the options
// anywhere among them. False, with the usage said, when an option comes without a value.
bool readWords(const std::vector<std::string>& args, const std::string& usage, const std::map<std::string, std::string*>& options,
               std::vector<std::string>& places) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto option = options.find(args[i]);
        if (option == options.end()) {
            places.push_back(args[i]);
            continue;
        }
        if (i + 1 == args.size()) {
            std::cerr << "nura-pack: " << args[i] << " needs a value\nusage: " << usage << "\n";
            return false;
        }
        *option->second = args[++i];
    }
    return true;
}

// publish ROOT OUT --base URL [--listen HOST:PORT], the options anywhere after the word.
int publish(const std::vector<std::string>& args, const std::string& usage) {
    CataloguePublisher::Options options;
    std::vector<std::string> places;
    if (!readWords(args, usage, {{"--base", &options.base}, {"--listen", &options.listen}}, places)) return 2;
    if (places.size() != 2 || options.base.empty()) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    options.root = places[0];
    options.out = places[1];
    CataloguePublisher publisher(options, std::cout);
    std::string why;
    if (!publisher.publish(why)) return fail(why);
    return 0;
}

// doctor PLACES ... [--pages PICTURES] [--report OUT], the options anywhere after the word.
int doctor(const std::vector<std::string>& args, const std::string& usage) {
    std::vector<std::string> places;
    std::string pages, report;
    if (!readWords(args, usage, {{"--pages", &pages}, {"--report", &report}}, places)) return 2;
    if (places.empty() && pages.empty()) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    ContentDoctor examiner;
    for (const auto& place : places) examiner.examine(place, fs::path(place).lexically_normal().filename().string());
    if (!pages.empty()) examiner.examinePages(pages, fs::path(pages).lexically_normal().filename().string());
    DoctorReport::writeText(examiner.findings(), std::cout);
    std::string why;
    if (!report.empty()) {
        if (!DoctorReport::writeHtml(examiner.findings(), report, why)) return fail(why);
        std::cout << "nura-pack: the report is " << (fs::path(report) / "index.html").string() << "\n";
    }
    return examiner.allShow() ? 0 : 1;
}

// The pack's files as the doctor sees them: what does not show refuses the pack (said
// with why), what shows leaving something out is said as a warning.
bool packShows(const fs::path& out, const std::map<std::string, fs::path>& files) {
    ContentDoctor examiner;
    for (const auto& [name, from] : files) examiner.examine(out / name, name);
    for (const auto& f : examiner.findings()) {
        if (f.verdict != DoctorFinding::Verdict::DoesNotShow && f.verdict != DoctorFinding::Verdict::ShowsWithout) continue;
        bool refused = f.verdict == DoctorFinding::Verdict::DoesNotShow;
        std::cerr << "nura-pack: " << (refused ? "" : "warning: ") << f.kind << " " << f.name
                  << (refused ? " does not show" : " leaves out") << "\n";
        for (const auto& note : f.notes) std::cerr << "    " << note << "\n";
    }
    return examiner.allShow();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "nura-pack --version N SRC OUT [--with FILE ...] [--bundle DIR ...] | nura-pack --bundle DIR OUT | "
        "nura-pack --classifier PICTURE OUT | nura-pack --classifiers PICTURES OUT | "
        "nura-pack publish ROOT OUT --base URL [--listen HOST:PORT] | "
        "nura-pack doctor PACK_OR_FOLDER ... [--pages PICTURES] [--report OUT]";
    if (auto done = CommandLine::screen(
            argc, argv, usage,
            {"--version", "--with", "--bundle", "--classifier", "--classifiers", "--base", "--listen", "--pages", "--report"}))
        return *done;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "publish") return publish(args, usage);
    if (!args.empty() && args[0] == "doctor") return doctor(args, usage);
    if (args.size() == 3 && args[0] == "--classifier") return makeClassifier(args[1], args[2]);
    if (args.size() == 3 && args[0] == "--classifiers") return makeClassifiers(args[1], args[2]);
    if (args.size() == 3 && args[0] == "--bundle") {
        std::string why;
        if (!makeBundle(args[1], args[2], why)) return fail(why);
        std::cout << "nura-pack: " << args[2] << "\n";
        return 0;
    }
    std::vector<fs::path> extras, bundles;
    while (args.size() > 4 && args.size() % 2 == 0 && (args[args.size() - 2] == "--with" || args[args.size() - 2] == "--bundle")) {
        auto& list = args[args.size() - 2] == "--with" ? extras : bundles;
        list.insert(list.begin(), args.back());
        args.resize(args.size() - 2);
    }
    if (args.size() != 4 || args[0] != "--version") {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    int version = 0;
    auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), version);
    if (ec != std::errc() || end != args[1].data() + args[1].size() || version < 1)
        return fail("--version takes a whole number from 1 up, not '" + args[1] + "'");
    fs::path source = args[2];
    fs::path out = args[3];
    std::error_code error;
    if (!fs::is_directory(source, error)) return fail("'" + source.string() + "' is not a folder");

    // Each file of the pack by its name, from wherever it comes.
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::directory_iterator(source, error)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory()) return fail("'" + name + "' is a folder; a pack holds files only");
        if (!entry.is_regular_file()) return fail("'" + name + "' is not a plain file");
        if (!isPlainFileName(name)) return fail("'" + name + "' is not a plain file name for a pack");
        files[name] = entry.path();
    }
    if (error) return fail("cannot read '" + source.string() + "': " + error.message());
    for (const auto& extra : extras) {
        std::string name = extra.filename().string();
        if (!fs::is_regular_file(extra, error)) return fail("'" + extra.string() + "' is not a plain file");
        if (!isPlainFileName(name)) return fail("'" + name + "' is not a plain file name for a pack");
        if (!files.emplace(name, extra).second) return fail("'" + name + "' is in the pack twice");
    }

    fs::create_directories(out, error);
    if (error) return fail("cannot make '" + out.string() + "': " + error.message());
    for (const auto& folder : bundles) {
        std::string name = folder.filename().string() + ".bundle";
        if (!fs::is_directory(folder, error)) return fail("'" + folder.string() + "' is not a folder");
        if (!isPlainFileName(name)) return fail("'" + name + "' is not a plain file name for a pack");
        if (files.contains(name)) return fail("'" + name + "' is in the pack twice");
        std::string why;
        if (!makeBundle(folder, out / name, why)) return fail(why);
        files[name] = out / name;
    }
    for (const auto& [name, from] : files) {
        if (from == out / name) continue;
        fs::copy_file(from, out / name, fs::copy_options::overwrite_existing, error);
        if (error) return fail("cannot copy '" + name + "': " + error.message());
    }
    // Checked as the app will read it, before its info file makes it a pack.
    if (!packShows(out, files)) return fail("the pack is refused: what is said above does not show in the app");
    IniFile info;
    info.BeginGroup("VerSion");
    info.SetInt("Ver", version);
    info.EndGroup();
    info.BeginGroup("AssetBundleInfo");
    std::size_t i = 0;
    for (const auto& [name, from] : files) info.SetString("Bundle" + std::to_string(i++), name);
    info.EndGroup();
    // Each file's size and SHA-256, in a group of their own beside the list (a group under
    // the list would count as more files), in the list's order.
    info.BeginGroup(kCheckGroup);
    i = 0;
    for (const auto& [name, from] : files) {
        std::string digest = engine::Sha256::ofFile((out / name).string());
        if (digest.empty()) return fail("cannot read '" + (out / name).string() + "'");
        info.SetString("Size" + std::to_string(i), std::to_string(fs::file_size(out / name)));
        info.SetString("Sha256_" + std::to_string(i++), digest);
    }
    info.EndGroup();
    std::ofstream file(out / kInfoFile, std::ios::binary | std::ios::trunc);
    info.Save(file);
    if (!file) return fail("cannot write '" + (out / kInfoFile).string() + "'");
    std::cout << "nura-pack: " << out.string() << ": version " << version << ", " << files.size() << " files\n";
    return 0;
}
