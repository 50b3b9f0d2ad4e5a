#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

namespace vision {

// Nearest binary descriptors (32 bytes, Hamming distance) among many: a tree of clusters
// of like descriptors, searched best branch first until a given number of descriptors has
// been compared. Made for a few thousand queries a frame over up to a
// few hundred thousand descriptors: its descriptors lie in the order of its leaves, and a
// comparison is four 64-bit population counts.
class DescriptorIndex {
public:
    using Descriptor = std::array<std::uint64_t, 4>;

    // Over the rows of a CV_8U matrix of 32 columns. The same rows always give the same index.
    void build(const cv::Mat& descriptors);
    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }

    // For each query row, up to k nearest rows with their distances, nearest first, found
    // after comparing about `checks` descriptors.
    void search(const cv::Mat& queries, int k, int checks, std::vector<std::vector<cv::DMatch>>& out) const;

    static int distance(const std::uint8_t* a, const std::uint8_t* b);
    static int distance(const Descriptor& a, const Descriptor& b);

private:
    struct Node {
        Descriptor centre{};
        int firstChild = -1, children = 0;  // a branch: its children's nodes
        int begin = 0, end = 0;             // a leaf: its descriptors
    };
    // What one search keeps between its queries, so that a query allocates nothing.
    struct Scratch {
        std::vector<std::uint64_t> siblings;  // runs of children by distance to their centres: distance, node
        std::vector<std::uint64_t> waiting;   // the next child of a run: distance, its place in siblings
        std::vector<std::uint64_t> found;     // distance, position; nearest first
    };
    void buildNode(int self, std::uint64_t& seed);
    // Each of the members from `begin` on to its nearest centre; how many each centre has.
    void assign(int begin, const std::vector<Descriptor>& centres, std::vector<int>& cluster, std::vector<int>& sizes) const;
    void moveCentres(int begin, const std::vector<int>& cluster, const std::vector<int>& sizes, std::vector<Descriptor>& centres) const;
    void searchOne(const Descriptor& query, int queryRow, int k, int checks, Scratch& scratch, std::vector<cv::DMatch>& best) const;

    std::vector<Descriptor> descriptors_;  // in leaf order
    std::vector<int> rows_;                // each one's row in the matrix built from
    std::vector<Node> nodes_;
};

}  // namespace vision
