#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the content doctor says of one thing a publisher hands in (a model, an animation, a
// video, a picture, a sound, a content tree, a pack, a printed page): whether the app can
// show it, and what it leaves out and why.
struct DoctorFinding {
    enum class Verdict {
        Shows,         // shown whole
        ShowsWithout,  // shown, leaving something out (said in the notes)
        DoesNotShow,   // refused (the reason in the notes)
        NotContent,    // no content of a kind the app reads: carried as it is
    };
    std::string kind;  // "model", "animation", "video", "picture", "sound", "animator", "content", "pack", "page"
    std::string name;  // where it is, under the place examined
    Verdict verdict = Verdict::Shows;
    std::vector<std::string> notes{};  // what it is, then what is left out or why it is refused
    // A printed page: its recognition score (0 to 5), advice, and a PNG of where its
    // features are, drawn over it.
    int score = -1;
    std::vector<std::string> advice{};
    std::vector<std::uint8_t> heatMap{};

    static const char* verdictText(Verdict verdict) {
        switch (verdict) {
            case Verdict::Shows: return "shows";
            case Verdict::ShowsWithout: return "shows, leaving out";
            case Verdict::DoesNotShow: return "does not show";
            default: return "not content";
        }
    }
};
