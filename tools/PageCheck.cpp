/*
 * Trains the page recogniser on one picture, rates the result and reports it as a finding with a
 * verdict, notes, advice and a PNG heat map. Control runs straight through examine: the picture is
 * loaded, trained and rated, then the features of one level feed both the advice on sparse thirds
 * and the map. The helpers share no state, and a picture that cannot be read ends the run early
 * with neither advice nor map.
 */
#include "tools/PageCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "vision/src/PageTrainer.h"

namespace {

// The heat map's width: enough to see a page's parts, small beside the report's text.
constexpr int kMapWidth = 480;
// A third of the page holding less than this share of the features is too plain: an even
// spread gives each third a third.
constexpr double kThinShare = 0.12;

// The level the rating reads: the square-on one nearest what a camera usually sees.
const vision::PageClassifier::Level& ratedLevel(const vision::PageClassifier& classifier) {
    // There must be at least one level, since front() on an empty list is undefined; examine
    // checks this before calling.
    const auto* rated = &classifier.levels.front();
    const auto& widths = vision::PageTrainer::levelWidths();
    // The strict comparison keeps the earlier level on a tie: of widths 200 and 280, both 40 away
    // from 240, the first stays.
    for (std::size_t i = 0; i < std::min(classifier.levels.size(), widths.size()); ++i)
        if (std::abs(classifier.levels[i].width - 240) < std::abs(rated->width - 240)) rated = &classifier.levels[i];
    return *rated;
}

// Where the features are, as warm colours over the page in grey.
std::vector<std::uint8_t> heatMap(const cv::Mat& page, const std::vector<vision::PageClassifier::Feature>& features) {
    int width = kMapWidth;
    // The map keeps the page's proportions: an 800x600 picture gives 480 * 600 / 800 = 360 rows. A
    // very wide strip still gets one row.
    int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(kMapWidth) * page.rows / page.cols)));
    cv::Mat density = cv::Mat::zeros(height, width, CV_32F);
    for (const auto& f : features) {
        // Positions are fractions of the page: x = 0.5 lands in column 240, while x = 1.0 would
        // give 480 and is held to 479, the last column.
        int x = std::clamp(static_cast<int>(f.x * static_cast<float>(width)), 0, width - 1);
        int y = std::clamp(static_cast<int>(f.y * static_cast<float>(height)), 0, height - 1);
        density.at<float>(y, x) += 1.0f;
    }
    // A sigma of 480 / 24 = 20 pixels spreads the single-pixel counts into soft patches; the zero
    // size makes OpenCV derive the kernel from sigma.
    cv::GaussianBlur(density, density, cv::Size(0, 0), kMapWidth / 24.0);
    double most = 0;
    cv::minMaxLoc(density, nullptr, &most);
    cv::Mat level;
    // The densest spot is stretched to 255, so colours compare parts of one page, not one page
    // with another. Without features the scale is 0, which avoids dividing by zero.
    density.convertTo(level, CV_8U, most > 0 ? 255.0 / most : 0.0);
    cv::Mat colours;
    cv::applyColorMap(level, colours, cv::COLORMAP_JET);
    cv::Mat grey, base;
    cv::resize(page, base, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    cv::cvtColor(base, grey, cv::COLOR_BGR2GRAY);
    // Back to three channels, because addWeighted needs both pictures alike in size and channels.
    cv::cvtColor(grey, base, cv::COLOR_GRAY2BGR);
    cv::Mat out;
    cv::addWeighted(base, 0.45, colours, 0.55, 0, out);
    std::vector<std::uint8_t> png;
    cv::imencode(".png", out, png);
    return png;
}

// The thirds of the page (across and down) with too few of its features.
std::vector<std::string> thinThirds(const std::vector<vision::PageClassifier::Feature>& features) {
    static const std::array<const char*, 3> kRows = {"upper third", "middle third (across)", "lower third"};
    static const std::array<const char*, 3> kColumns = {"left third", "middle third (down)", "right third"};
    std::array<int, 3> rows{}, columns{};
    for (const auto& f : features) {
        // A y of 0.5 gives 1.5, cut to row 1; a y of 1.0 gives 3 and is held to row 2.
        ++rows[static_cast<std::size_t>(std::clamp(static_cast<int>(f.y * 3), 0, 2))];
        ++columns[static_cast<std::size_t>(std::clamp(static_cast<int>(f.x * 3), 0, 2))];
    }
    std::vector<std::string> advice;
    // At least 1, so an empty list divides cleanly: all six shares are then 0 and all six pieces
    // of advice are given.
    auto total = static_cast<double>(std::max<std::size_t>(features.size(), 1));
    for (std::size_t i = 0; i < 3; ++i) {
        if (rows[i] / total < kThinShare)
            advice.push_back(std::string("the ") + kRows[i] +
                             " has too little detail: add drawing or writing there, for the camera finds the page by its details");
        if (columns[i] / total < kThinShare)
            advice.push_back(std::string("the ") + kColumns[i] +
                             " has too little detail: add drawing or writing there, for the camera finds the page by its details");
    }
    return advice;
}

}  // namespace

DoctorFinding PageCheck::examine(const std::string& path, const std::string& name) {
    DoctorFinding finding;
    finding.kind = "page";
    finding.name = name;
    std::error_code error;
    // The error-code overload reports a bad path without throwing, so a missing file and an
    // undecodable one both arrive below as an empty picture.
    cv::Mat picture = std::filesystem::is_regular_file(path, error) ? cv::imread(path, cv::IMREAD_COLOR) : cv::Mat();
    if (picture.empty()) {
        finding.verdict = DoctorFinding::Verdict::DoesNotShow;
        finding.notes.push_back("it cannot be read as a PNG or JPEG picture");
        return finding;
    }
    vision::PageClassifier classifier = vision::PageTrainer::train(picture);
    vision::PageTrainer::Rating rating = vision::PageTrainer::rate(picture, classifier);
    finding.score = rating.score;
    finding.notes.push_back(std::to_string(picture.cols) + "x" + std::to_string(picture.rows) + " pixels, recognition score " +
                            std::to_string(rating.score) + "/5");
    // This assignment replaces the whole list, so it must come before the thirds' advice is
    // appended.
    finding.advice = rating.warnings;
    std::vector<vision::PageClassifier::Feature> features;
    if (!classifier.levels.empty()) features = ratedLevel(classifier).features;
    for (auto& line : thinThirds(features)) finding.advice.push_back(std::move(line));
    finding.heatMap = heatMap(picture, features);
    // A score of 0 fails, 1 and 2 pass with difficulty, and from 3 up the verdict stays as
    // DoctorFinding sets it by default.
    if (rating.score == 0) {
        finding.verdict = DoctorFinding::Verdict::DoesNotShow;
        finding.notes.push_back("the camera will not find it");
    } else if (rating.score < 3) {
        finding.verdict = DoctorFinding::Verdict::ShowsWithout;
        finding.notes.push_back("the camera will find it with difficulty");
    }
    return finding;
}
