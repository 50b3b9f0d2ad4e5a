/*
 * Turns the program's arguments into an AppOptions value, or into one error message. Plain flags
 * are recognised in parse itself; an option with a value is looked up in a table whose row holds
 * its name, its reader and the words for the error. Readers write straight into the options being
 * built, which parse drops as a whole when a reader refuses. The environment's service address is
 * applied before the arguments, so --service replaces it.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <cctype>

#include <charconv>

namespace {
// Succeeds only when the whole text is one number: "60" passes, while "60fps", " 60", "+60" and ""
// fail. A number with text after it has already been stored in value when this returns false, so
// callers must not use value then.
template <class Number>
bool readNumber(const std::string& text, Number& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first x: "720x1280" gives 720 and 1280. In "720x1280x2" the second part is
// "1280x2", which readNumber refuses. Both sides must lie between 1 and 8192.
bool readSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    return x != std::string::npos && readNumber(text.substr(0, x), width) && readNumber(text.substr(x + 1), height) && width > 0 &&
           height > 0 && width <= 8192 && height <= 8192;
}

// An unknown word leaves mode as it was and returns false.
bool readPermissions(const std::string& text, AppOptions::PermissionMode& mode) {
    using Mode = AppOptions::PermissionMode;
    if (text == "granted") mode = Mode::Granted;
    else if (text == "denied") mode = Mode::Denied;
    else if (text == "forever-denied") mode = Mode::ForeverDenied;
    else if (text == "ask") mode = Mode::Ask;
    else return false;
    return true;
}

bool isWebAddress(const std::string& text) {
    return (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) && text.size() > 8 &&
           text.find_first_of(" \r\n\t") == std::string::npos;
}
}  // namespace

const char* AppOptions::usage() {
    return "usage: nura [options]\n"
           "  --help                 this text\n"
           "  --version              the app's version name and code\n"
           "  --headless             run without a window\n"
           "  --keep-shape           the screen keeps the shape of --size, as a window does, when a screen asks\n"
           "                         to be turned (headless runs otherwise turn as a phone does)\n"
           "  --data-dir DIR         the app's data folder (default: $XDG_DATA_HOME/nura or ~/.local/share/nura)\n"
           "  --platform KIND        android, ios, editor or other (default android)\n"
           "  --network KIND         none, carrier or local (default local)\n"
           "  --permissions ANSWER   granted, denied, forever-denied or ask (default granted)\n"
           "  --settings-page WHAT   grant or keep: what the user does on the app's settings page (default keep)\n"
           "  --service URL          the web service (default: $NURA_SERVICE, else http://127.0.0.1:8080)\n"
           "  --script FILE          play a script of user actions\n"
           "  --trace FILE           write a trace of the run, one JSON object a line\n"
           "  --fps N                frames a second (default 60)\n"
           "  --max-frames N         stop after N frames\n"
           "  --size WxH             screen size in pixels (default 720x1280)\n"
           "  --camera SOURCE        webcam, webcam:N, file:PICTURE or video:FILE (default: the first webcam,\n"
           "                         else none: the camera screen says that no camera was found)\n"
           "  --video-screen KIND    texture or engine: the player of the video screen (default texture)\n"
           "  --open-content NAME    open a downloaded book's content (qel_sub1_book01, say) instead of the shelf\n"
           "  --book N               the book of --open-content, 1 to 10 (default 1)\n";
}

namespace {
// One option that takes a value: how to read it into the options, and what it takes.
struct ValueOption {
    const char* name;
    // Parse puts this text into the error when read returns false, so a row may leave it null only
    // if its reader accepts everything.
    const char* takes;  // null: any text
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    bool (*read)(const std::string& value, AppOptions& options);
};

// A new option with a value needs only a row here, besides its line in usage. The form "o.field =
// v, true" stores the value and then yields true. The number readers store first and check the
// range afterwards, which works because a refusal discards all the options.
const ValueOption kValueOptions[] = {
    {"--data-dir", nullptr, [](const std::string& v, AppOptions& o) { return o.dataDir = v, true; }},
    {"--script", nullptr, [](const std::string& v, AppOptions& o) { return o.script = v, true; }},
    {"--trace", nullptr, [](const std::string& v, AppOptions& o) { return o.trace = v, true; }},
    {"--platform", "android, ios, editor or other",
     [](const std::string& v, AppOptions& o) {
         auto kind = engine::parsePlatformKind(v);
         // The assignment runs only when the parser recognised the word; otherwise the default
         // platform stays and the value is refused.
         return kind && (o.platform = *kind, true);
     }},
    {"--network", "none, carrier or local",
     [](const std::string& v, AppOptions& o) {
         auto reach = engine::parseReachability(v);
         return reach && (o.network = *reach, true);
     }},
    {"--permissions", "granted, denied, forever-denied or ask",
     [](const std::string& v, AppOptions& o) { return readPermissions(v, o.permissions); }},
    {"--settings-page", "grant or keep",
     [](const std::string& v, AppOptions& o) {
         if (v != "grant" && v != "keep") return false;
         o.settingsPageGrants = v == "grant";
         return true;
     }},
    {"--service", "an http:// or https:// address",
     [](const std::string& v, AppOptions& o) {
         if (!isWebAddress(v)) return false;
         o.service = v;
         while (!o.service.empty() && o.service.back() == '/') o.service.pop_back();
         return true;
     }},
    {"--fps", "a number of frames a second from 1 to 1000",
     [](const std::string& v, AppOptions& o) { return readNumber(v, o.fps) && o.fps >= 1 && o.fps <= 1000; }},
    {"--max-frames", "a whole number", [](const std::string& v, AppOptions& o) { return readNumber(v, o.maxFrames) && o.maxFrames >= 0; }},
    {"--camera", "webcam, webcam:N, file:PICTURE or video:FILE",
     [](const std::string& v, AppOptions& o) {
         // "file:" has five characters and "video:" six, so the size tests demand at least one
         // character after the colon.
         bool known = v == "webcam" || v.rfind("webcam:", 0) == 0 || (v.rfind("file:", 0) == 0 && v.size() > 5) ||
                      (v.rfind("video:", 0) == 0 && v.size() > 6);
         return known && (o.camera = v, true);
     }},
    {"--video-screen", "texture or engine",
     [](const std::string& v, AppOptions& o) {
         if (v != "texture" && v != "engine") return false;
         o.videoScreen = v == "engine" ? VideoScreenKind::Engine : VideoScreenKind::Texture;
         return true;
     }},
    {"--open-content", "a content name of letters, digits and _",
     [](const std::string& v, AppOptions& o) {
         // Slashes and dots are refused, so the name cannot carry a path. The lambda takes
         // unsigned char because isalnum is undefined for negative values.
         bool plain =
             !v.empty() && v.size() <= 100 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
         return plain && (o.openContent = v, true);
     }},
    {"--book", "a book number from 1 to 10",
     [](const std::string& v, AppOptions& o) { return readNumber(v, o.book) && o.book >= 1 && o.book <= 10; }},
    {"--size", "WIDTHxHEIGHT in pixels", [](const std::string& v, AppOptions& o) { return readSize(v, o.width, o.height); }},
};
}  // namespace

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error, const char* environmentService) {
    AppOptions options;
    // An unset and an empty variable count the same. A bad address ends the parse here, before any
    // argument is read, even if --service is among them.
    if (environmentService && *environmentService) {
        if (!isWebAddress(environmentService)) {
            error = std::string("NURA_SERVICE takes an http:// or https:// address, not '") + environmentService + "'";
            return std::nullopt;
        }
        // The check above guarantees a scheme at the front, so the stripping stops before the
        // string is empty and back() stays valid.
        options.service = environmentService;
        while (options.service.back() == '/') options.service.pop_back();
    }
    // A repeated option overwrites its earlier value. Reading goes on after --help and --version,
    // so a bad argument behind them still fails the parse.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        if (arg == "--keep-shape") {
            options.keepShape = true;
            continue;
        }
        const ValueOption* option = nullptr;
        // Names must match exactly, so "--fps=30" is an unknown option.
        for (const auto& o : kValueOptions)
            if (arg == o.name) option = &o;
        if (!option) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like: "--script --headless"
        // names a script called "--headless" and sets no flag. The increment keeps the loop from
        // reading it again as an option.
        const std::string& value = args[++i];
        if (!option->read(value, options)) {
            error = arg + " takes " + option->takes + ", not '" + value + "'";
            return std::nullopt;
        }
    }
    return options;
}
