/*
 * Writes a list of findings in two forms: indented text on a stream the caller owns, or a folder
 * with index.html and a PNG for each finding that carries a heat map. Both take the verdict's
 * wording from DoctorFinding, while the page also needs a CSS class for its colour. The page is
 * written row by row, and a row's heat map goes to disk before the image tag that names it. Text
 * taken from a finding is escaped on its way into the page; the text form prints it as it is.
 */
#include "tools/DoctorReport.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using Verdict = DoctorFinding::Verdict;

namespace {

// Works in one pass over the input, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". A single quote passes through unchanged, so in an attribute the result belongs between
// double quotes, as in the image's alt text.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// These names must match the class selectors in kStyle and the spans of the summary line, or the
// colours are lost.
const char* verdictClass(Verdict verdict) {
    switch (verdict) {
        case Verdict::Shows: return "shows";
        case Verdict::ShowsWithout: return "without";
        case Verdict::DoesNotShow: return "refused";
        default: return "other";
    }
}

// A heat map's file name, from the page picture's name: letters, digits, '-' and '_'.
std::string mapName(const std::string& page, std::size_t index) {
    // The index keeps apart pages that share a file name in different folders: "a/page 1.jpg" at
    // index 3 gives "heat-3-page_1.png". The result goes into the src attribute unescaped, which
    // the narrow set of characters allows.
    std::string name = "heat-" + std::to_string(index) + "-";
    for (char c : fs::path(page).stem().string()) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return name + ".png";
}

const char* kStyle = R"(
body { font-family: sans-serif; margin: 2em; color: #222; }
table { border-collapse: collapse; width: 100%; }
td, th { border-bottom: 1px solid #ddd; padding: 0.4em; text-align: left; vertical-align: top; }
.shows { color: #1a7f37; } .without { color: #9a6700; } .refused { color: #cf222e; font-weight: bold; } .other { color: #777; }
img { max-width: 480px; }
)";

}  // namespace

void DoctorReport::writeText(const std::vector<DoctorFinding>& findings, std::ostream& out) {
    for (const auto& f : findings) {
        out << DoctorFinding::verdictText(f.verdict) << ": " << f.kind << " " << f.name << "\n";
        for (const auto& note : f.notes) out << "    " << note << "\n";
        for (const auto& line : f.advice) out << "    advice: " << line << "\n";
    }
}

bool DoctorReport::writeHtml(const std::vector<DoctorFinding>& findings, const std::string& folder, std::string& why) {
    std::error_code error;
    // An existing folder sets no error, though the call then returns false; so the error code is
    // tested, not the result.
    fs::create_directories(folder, error);
    if (error) {
        why = "cannot make '" + folder + "': " + error.message();
        return false;
    }
    // Indexing the map adds a zero for a verdict that no finding has, so the summary prints 0 for
    // it.
    std::map<Verdict, int> counts;
    for (const auto& f : findings) ++counts[f.verdict];
    std::ofstream html(fs::path(folder) / "index.html", std::ios::binary | std::ios::trunc);
    html << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Content report</title><style>" << kStyle
         << "</style></head><body>\n<h1>Content report</h1>\n<p>" << findings.size() << " examined: "
         << "<span class=\"shows\">" << counts[Verdict::Shows] << " show</span>, <span class=\"without\">" << counts[Verdict::ShowsWithout]
         << " show leaving something out</span>, <span class=\"refused\">" << counts[Verdict::DoesNotShow]
         << " do not show</span>, <span class=\"other\">" << counts[Verdict::NotContent] << " are no content</span>.</p>\n";
    html << "<table>\n<tr><th>what</th><th>where</th><th>verdict</th><th>notes</th></tr>\n";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const auto& f = findings[i];
        html << "<tr><td>" << escaped(f.kind) << "</td><td>" << escaped(f.name) << "</td><td class=\"" << verdictClass(f.verdict) << "\">"
             << DoctorFinding::verdictText(f.verdict) << "</td><td><ul>";
        for (const auto& note : f.notes) html << "<li>" << escaped(note) << "</li>";
        for (const auto& line : f.advice) html << "<li>advice: " << escaped(line) << "</li>";
        html << "</ul>";
        if (!f.heatMap.empty()) {
            std::string image = mapName(f.name, i);
            std::ofstream png(fs::path(folder) / image, std::ios::binary | std::ios::trunc);
            png.write(reinterpret_cast<const char*>(f.heatMap.data()), static_cast<std::streamsize>(f.heatMap.size()));
            // The flush pushes out buffered bytes, so a full disk shows here; a file that did not
            // open fails here too. Returning now leaves the page and the earlier heat maps on
            // disk, unfinished.
            if (!png.flush()) {
                why = "cannot write '" + (fs::path(folder) / image).string() + "'";
                return false;
            }
            html << "<img src=\"" << image << "\" alt=\"where the camera finds the features of " << escaped(f.name) << "\">";
        }
        html << "</td></tr>\n";
    }
    html << "</table>\n</body></html>\n";
    // A failed stream stays failed and ignores later writes, so this one test covers opening the
    // page and everything written to it.
    if (!html.flush()) {
        why = "cannot write '" + (fs::path(folder) / "index.html").string() + "'";
        return false;
    }
    return true;
}
