#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "vision/src/PageClassifier.h"

namespace vision {

// Makes a page's classifier from its picture, and rates the picture for recognition.
class PageTrainer {
public:
    // The widths (pixels across the page) the page is described at.
    static const std::vector<float>& levelWidths();
    // The tracker's view of a picture: grey, with its contrast evened out, as frames are.
    static cv::Mat prepare(const cv::Mat& grey);
    // How a picture is cut into parts for spreading its features: cells across and down,
    // and how many times its even share of the budget a cell may keep.
    struct Grid {
        int columns, rows;
        double share;
    };
    // The strongest corners of each part of a picture of that size, then the strongest of
    // the rest, up to `budget`: busy parts cannot take the whole budget from plain ones.
    // Without a grid, a page's.
    static std::vector<cv::KeyPoint> spread(std::vector<cv::KeyPoint> points, cv::Size size, int budget, Grid grid);
    static std::vector<cv::KeyPoint> spread(std::vector<cv::KeyPoint> points, cv::Size size, int budget);

    // A classifier for the picture (grey or colour); an empty one for an empty picture.
    static PageClassifier train(const cv::Mat& picture);

    struct Rating {
        int score = 0;  // 0 to 5
        std::vector<std::string> warnings;
    };
    // How well the page will be found: many distinct features spread over the whole page
    // score high; a flat colour, a repeated pattern or a tiny picture are said.
    static Rating rate(const cv::Mat& picture, const PageClassifier& classifier);
};

}  // namespace vision
