#include "app/AppOptions.h"

#include <charconv>

namespace {
template <class Number>
bool readNumber(const std::string& text, Number& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool readSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    return x != std::string::npos && readNumber(text.substr(0, x), width) &&
           readNumber(text.substr(x + 1), height) && width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

std::optional<std::optional<engine::PermissionAnswer>> readPermissions(const std::string& text) {
    if (text == "granted") return std::optional<engine::PermissionAnswer>();
    if (text == "denied") return engine::PermissionAnswer::Denied;
    if (text == "forever-denied") return engine::PermissionAnswer::DeniedForGood;
    return std::nullopt;
}
}  // namespace

const char* AppOptions::usage() {
    return "usage: nura [options]\n"
           "  --help                 this text\n"
           "  --headless             run without a window\n"
           "  --data-dir DIR         the app's data folder (default: $XDG_DATA_HOME/nura or ~/.local/share/nura)\n"
           "  --platform KIND        android, ios, editor or other (default android)\n"
           "  --network KIND         none, carrier or local (default local)\n"
           "  --permissions ANSWER   granted, denied or forever-denied (default granted)\n"
           "  --script FILE          play a script of user actions\n"
           "  --trace FILE           write a trace of the run, one JSON object a line\n"
           "  --fps N                frames a second (default 60)\n"
           "  --max-frames N         stop after N frames\n"
           "  --size WxH             screen size in pixels (default 720x1280)\n";
}

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return std::nullopt;
        } else if (arg == "--script") {
            if (!value(options.script)) return std::nullopt;
        } else if (arg == "--trace") {
            if (!value(options.trace)) return std::nullopt;
        } else if (arg == "--platform") {
            if (!value(v)) return std::nullopt;
            auto kind = engine::parsePlatformKind(v);
            if (!kind) {
                error = "--platform takes android, ios, editor or other, not '" + v + "'";
                return std::nullopt;
            }
            options.platform = *kind;
        } else if (arg == "--network") {
            if (!value(v)) return std::nullopt;
            auto reach = engine::parseReachability(v);
            if (!reach) {
                error = "--network takes none, carrier or local, not '" + v + "'";
                return std::nullopt;
            }
            options.network = *reach;
        } else if (arg == "--permissions") {
            if (!value(v)) return std::nullopt;
            auto answer = readPermissions(v);
            if (!answer) {
                error = "--permissions takes granted, denied or forever-denied, not '" + v + "'";
                return std::nullopt;
            }
            options.permissionAnswer = *answer;
        } else if (arg == "--fps") {
            if (!value(v)) return std::nullopt;
            if (!readNumber(v, options.fps) || options.fps < 1 || options.fps > 1000) {
                error = "--fps takes a number of frames a second from 1 to 1000, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--max-frames") {
            if (!value(v)) return std::nullopt;
            if (!readNumber(v, options.maxFrames) || options.maxFrames < 0) {
                error = "--max-frames takes a whole number, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--size") {
            if (!value(v)) return std::nullopt;
            if (!readSize(v, options.width, options.height)) {
                error = "--size takes WIDTHxHEIGHT in pixels, not '" + v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    return options;
}
