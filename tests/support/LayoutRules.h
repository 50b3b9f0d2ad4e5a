#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// What a `trace layout` event says of a screen, and the rules a child's screen keeps: every
// element that takes a tap is at least a finger wide and high and whole on the screen, keeps
// room from its neighbours, lies over no other element's words, and no word is in Latin
// letters but "3D". An element that covers the whole screen (a cover, a popup's shade, the
// world's touch area) starts a layer of its own: what it covers is not compared with what
// lies over it. An area larger than the screen either way (a world area that takes drags)
// is not a button, and keeps no button's rules.
struct ScreenLayout {
    struct Element {
        std::string path;
        double x = 0, y = 0, w = 0, h = 0;
        bool tappable = false;
        std::string text;
        int layer = 0;
    };

    static constexpr double kFinger = 96;
    static constexpr double kRoom = 8;
    // Rounding of the layout's sums.
    static constexpr double kSlack = 0.5;

    double width = 0, height = 0;
    std::vector<Element> elements;

    explicit ScreenLayout(const nlohmann::json& event) {
        width = event["screen"][0].get<double>();
        height = event["screen"][1].get<double>();
        int layer = 0;
        for (const auto& e : event["elements"]) {
            Element element{e["path"],
                            e["rect"][0].get<double>(),
                            e["rect"][1].get<double>(),
                            e["rect"][2].get<double>(),
                            e["rect"][3].get<double>(),
                            e["tappable"].get<bool>(),
                            e["text"],
                            0};
            if (coversScreen(element)) ++layer;
            element.layer = layer;
            elements.push_back(element);
        }
    }

    bool coversScreen(const Element& e) const {
        return e.x <= kSlack && e.y <= kSlack && e.x + e.w >= width - kSlack && e.y + e.h >= height - kSlack;
    }
    bool area(const Element& e) const { return coversScreen(e) || e.w > width + kSlack || e.h > height + kSlack; }
    static bool under(const Element& child, const Element& parent) { return child.path.rfind(parent.path + "/", 0) == 0; }
    static double overlap(double a, double aw, double b, double bw) { return std::min(a + aw, b + bw) - std::max(a, b); }
    static bool overlaps(const Element& a, const Element& b) {
        return overlap(a.x, a.w, b.x, b.w) > kSlack && overlap(a.y, a.h, b.y, b.h) > kSlack;
    }
    static bool contains(const Element& a, const Element& b) {
        return b.x >= a.x - kSlack && b.y >= a.y - kSlack && b.x + b.w <= a.x + a.w + kSlack && b.y + b.h <= a.y + a.h + kSlack;
    }
    // The room between two rectangles that do not overlap.
    static double room(const Element& a, const Element& b) { return std::max(-overlap(a.x, a.w, b.x, b.w), -overlap(a.y, a.h, b.y, b.h)); }
    static std::string describe(const Element& e) {
        auto n = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
        return e.path + " [" + n(e.x) + ", " + n(e.y) + ", " + n(e.w) + ", " + n(e.h) + "]";
    }
    const Element* find(const std::string& pathEnd) const {
        for (const auto& e : elements)
            if (e.path.size() >= pathEnd.size() && e.path.compare(e.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0) return &e;
        return nullptr;
    }

    // What breaks the rules, one line each; empty when none does.
    std::vector<std::string> faults() const {
        std::vector<std::string> found;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& a = elements[i];
            if (latin(a.text)) found.push_back("Latin letters in " + a.path + ": " + a.text);
            if (!a.tappable || area(a)) continue;
            if (a.w < kFinger - kSlack || a.h < kFinger - kSlack) found.push_back("smaller than a finger: " + describe(a));
            if (a.x < -kSlack || a.y < -kSlack || a.x + a.w > width + kSlack || a.y + a.h > height + kSlack)
                found.push_back("not whole on the screen: " + describe(a));
            for (std::size_t j = 0; j < elements.size(); ++j) {
                const Element& b = elements[j];
                if (j == i || b.layer != a.layer || under(b, a) || under(a, b)) continue;
                if (j < i && !b.text.empty() && overlaps(a, b))
                    found.push_back(describe(a) + " lies over the words of " + describe(b) + " \"" + b.text + "\"");
                if (j > i && b.tappable && !area(b) && !contains(a, b) && !contains(b, a) && (overlaps(a, b) || room(a, b) < kRoom))
                    found.push_back("no room between " + describe(a) + " and " + describe(b));
            }
        }
        return found;
    }

    // Latin letters, but for the "3D" of the content buttons.
    static bool latin(std::string text) {
        for (auto at = text.find("3D"); at != std::string::npos; at = text.find("3D")) text.erase(at, 2);
        return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    }
};

}  // namespace testing_support
