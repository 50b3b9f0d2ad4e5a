#include "vision/src/DescriptorIndex.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace vision {

namespace {
// Children of a branch, and the most descriptors a leaf holds.
constexpr int kBranching = 16;
constexpr int kLeafSize = 48;

// The processor's own population count where it has one, chosen when the program starts.
#if defined(__x86_64__) && !defined(NURA_ADDRESS_SANITIZER)
__attribute__((target_clones("popcnt", "default")))
#endif
int bitsApart(const std::uint64_t* a, const std::uint64_t* b) {
    return __builtin_popcountll(a[0] ^ b[0]) + __builtin_popcountll(a[1] ^ b[1]) + __builtin_popcountll(a[2] ^ b[2]) +
           __builtin_popcountll(a[3] ^ b[3]);
}

DescriptorIndex::Descriptor load(const std::uint8_t* bytes) {
    DescriptorIndex::Descriptor d;
    std::memcpy(d.data(), bytes, sizeof d);
    return d;
}

// A fixed sequence of pseudo-random numbers, so that the same set always gives the same tree.
std::uint64_t next(std::uint64_t& seed) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
}
}  // namespace

int DescriptorIndex::distance(const Descriptor& a, const Descriptor& b) { return bitsApart(a.data(), b.data()); }

int DescriptorIndex::distance(const std::uint8_t* a, const std::uint8_t* b) { return distance(load(a), load(b)); }

void DescriptorIndex::build(const cv::Mat& descriptors) {
    descriptors_.clear();
    rows_.clear();
    nodes_.clear();
    if (descriptors.empty() || descriptors.cols != 32 || descriptors.type() != CV_8U) return;
    for (int r = 0; r < descriptors.rows; ++r) {
        descriptors_.push_back(load(descriptors.ptr<std::uint8_t>(r)));
        rows_.push_back(r);
    }
    std::uint64_t seed = 0x1dec;
    nodes_.reserve(descriptors_.size() / 8 + 1);
    nodes_.push_back({Descriptor{}, -1, 0, 0, static_cast<int>(descriptors_.size())});
    buildNode(0, seed);
}

void DescriptorIndex::buildNode(int self, std::uint64_t& seed) {
    int begin = nodes_[static_cast<std::size_t>(self)].begin, end = nodes_[static_cast<std::size_t>(self)].end;
    int count = end - begin;
    if (count <= kLeafSize) return;
    // Centres are members picked at random; each member goes to its nearest centre.
    std::vector<Descriptor> centres;
    for (int i = 0; i < kBranching; ++i) centres.push_back(descriptors_[static_cast<std::size_t>(begin + static_cast<int>(next(seed) % static_cast<std::uint64_t>(count)))]);
    std::vector<int> cluster(static_cast<std::size_t>(count));
    std::vector<int> sizes(kBranching, 0);
    for (int i = 0; i < count; ++i) {
        const Descriptor& d = descriptors_[static_cast<std::size_t>(begin + i)];
        int nearest = 0, bits = 257;
        for (int c = 0; c < kBranching; ++c)
            if (int b = distance(d, centres[static_cast<std::size_t>(c)]); b < bits) {
                bits = b;
                nearest = c;
            }
        cluster[static_cast<std::size_t>(i)] = nearest;
        ++sizes[static_cast<std::size_t>(nearest)];
    }
    // Members all alike (the same descriptor many times): the node stays a leaf.
    if (*std::max_element(sizes.begin(), sizes.end()) == count) return;
    // Members in the order of their clusters: each cluster's run is a child.
    std::vector<int> starts(kBranching + 1, 0);
    for (int c = 0; c < kBranching; ++c) starts[static_cast<std::size_t>(c + 1)] = starts[static_cast<std::size_t>(c)] + sizes[static_cast<std::size_t>(c)];
    std::vector<Descriptor> sorted(static_cast<std::size_t>(count));
    std::vector<int> sortedRows(static_cast<std::size_t>(count));
    std::vector<int> fill(starts.begin(), starts.end() - 1);
    for (int i = 0; i < count; ++i) {
        int at = fill[static_cast<std::size_t>(cluster[static_cast<std::size_t>(i)])]++;
        sorted[static_cast<std::size_t>(at)] = descriptors_[static_cast<std::size_t>(begin + i)];
        sortedRows[static_cast<std::size_t>(at)] = rows_[static_cast<std::size_t>(begin + i)];
    }
    std::copy(sorted.begin(), sorted.end(), descriptors_.begin() + begin);
    std::copy(sortedRows.begin(), sortedRows.end(), rows_.begin() + begin);
    // Children take consecutive nodes, so a branch names only its first.
    int first = static_cast<int>(nodes_.size());
    for (int c = 0; c < kBranching; ++c)
        if (sizes[static_cast<std::size_t>(c)] > 0)
            nodes_.push_back({centres[static_cast<std::size_t>(c)], -1, 0, begin + starts[static_cast<std::size_t>(c)],
                              begin + starts[static_cast<std::size_t>(c + 1)]});
    int children = static_cast<int>(nodes_.size()) - first;
    nodes_[static_cast<std::size_t>(self)].firstChild = first;
    nodes_[static_cast<std::size_t>(self)].children = children;
    for (int i = 0; i < children; ++i) buildNode(first + i, seed);
}

void DescriptorIndex::search(const cv::Mat& queries, int k, int checks, std::vector<std::vector<cv::DMatch>>& out) const {
    out.assign(static_cast<std::size_t>(queries.rows), {});
    if (empty() || queries.cols != 32 || queries.type() != CV_8U) return;
    for (int q = 0; q < queries.rows; ++q) searchOne(load(queries.ptr<std::uint8_t>(q)), q, k, checks, out[static_cast<std::size_t>(q)]);
}

void DescriptorIndex::searchOne(const Descriptor& query, int queryRow, int k, int checks, std::vector<cv::DMatch>& best) const {
    // Branches not taken wait, nearest centre first.
    using Waiting = std::pair<int, int>;  // distance to its centre, node
    std::priority_queue<Waiting, std::vector<Waiting>, std::greater<>> waiting;
    std::vector<std::pair<int, int>> found;  // distance, position; nearest first
    auto worst = [&] { return static_cast<int>(found.size()) < k ? 257 : found.back().first; };
    int compared = 0;
    int node = 0;
    while (true) {
        const Node& n = nodes_[static_cast<std::size_t>(node)];
        if (n.children == 0) {
            for (int i = n.begin; i < n.end; ++i) {
                int bits = distance(query, descriptors_[static_cast<std::size_t>(i)]);
                if (bits >= worst()) continue;
                auto at = std::upper_bound(found.begin(), found.end(), std::pair<int, int>{bits, i});
                found.insert(at, {bits, i});
                if (static_cast<int>(found.size()) > k) found.pop_back();
            }
            compared += n.end - n.begin;
            if (compared >= checks || waiting.empty()) break;
            node = waiting.top().second;
            waiting.pop();
            continue;
        }
        int nearest = -1, bits = 257;
        for (int c = 0; c < n.children; ++c) {
            int child = n.firstChild + c;
            int b = distance(query, nodes_[static_cast<std::size_t>(child)].centre);
            if (b < bits) {
                if (nearest >= 0) waiting.push({bits, nearest});
                bits = b;
                nearest = child;
            } else {
                waiting.push({b, child});
            }
        }
        node = nearest;
    }
    best.clear();
    for (const auto& [bits, position] : found) best.emplace_back(queryRow, rows_[static_cast<std::size_t>(position)], static_cast<float>(bits));
}

}  // namespace vision
