#include "vision/src/DescriptorIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>

// The functions that count bits are made twice where it pays: with the processor's own
// population count and without, the one to run chosen when the program starts.
#if defined(__x86_64__) && !defined(NURA_ADDRESS_SANITIZER)
#define NURA_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define NURA_POPCOUNT_CLONES
#endif

namespace vision {

namespace {
// Children of a branch at most, the most descriptors a leaf holds, and the rounds that
// move each branch's centres to the middle of their members.
constexpr int kBranching = 16;
constexpr int kLeafSize = 96;
constexpr int kRefinements = 2;

// Inlined into the functions that count bits, so that each of their versions counts its own way.
inline __attribute__((always_inline)) int bitsApart(const std::uint64_t* a, const std::uint64_t* b) {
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

NURA_POPCOUNT_CLONES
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

NURA_POPCOUNT_CLONES
void DescriptorIndex::assign(int begin, const std::vector<Descriptor>& centres, std::vector<int>& cluster, std::vector<int>& sizes) const {
    std::fill(sizes.begin(), sizes.end(), 0);
    for (std::size_t i = 0; i < cluster.size(); ++i) {
        const Descriptor& d = descriptors_[static_cast<std::size_t>(begin) + i];
        int nearest = 0, bits = 257;
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (int b = bitsApart(d.data(), centres[c].data()); b < bits) {
                bits = b;
                nearest = static_cast<int>(c);
            }
        cluster[i] = nearest;
        ++sizes[static_cast<std::size_t>(nearest)];
    }
}

void DescriptorIndex::moveCentres(int begin, const std::vector<int>& cluster, const std::vector<int>& sizes,
                                  std::vector<Descriptor>& centres) const {
    // Each bit of a centre is the one most of its members have. The ones are counted
    // eight bits of a word at a time, in byte-wide lanes of a 64-bit counter (bit j of each
    // byte in counter j), which are emptied into the totals before a lane could overflow.
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
    struct Counts {
        std::array<std::array<std::uint64_t, 8>, 4> lanes{};
        int pending = 0;
        std::array<int, 256> ones{};
        void flush() {
            for (std::size_t word = 0; word < 4; ++word)
                for (std::size_t j = 0; j < 8; ++j) {
                    for (std::size_t lane = 0; lane < 8; ++lane)
                        ones[word * 64 + lane * 8 + j] += static_cast<int>((lanes[word][j] >> (8 * lane)) & 0xffu);
                    lanes[word][j] = 0;
                }
            pending = 0;
        }
    };
    std::vector<Counts> counts(centres.size());
    for (std::size_t i = 0; i < cluster.size(); ++i) {
        const Descriptor& d = descriptors_[static_cast<std::size_t>(begin) + i];
        Counts& c = counts[static_cast<std::size_t>(cluster[i])];
        for (std::size_t word = 0; word < 4; ++word)
            for (std::size_t j = 0; j < 8; ++j) c.lanes[word][j] += (d[word] >> j) & kLowBits;
        if (++c.pending == 255) c.flush();
    }
    for (std::size_t c = 0; c < centres.size(); ++c) {
        if (sizes[c] == 0) continue;
        counts[c].flush();
        Descriptor middle{};
        for (std::size_t bit = 0; bit < 256; ++bit)
            if (2 * counts[c].ones[bit] > sizes[c]) middle[bit / 64] |= std::uint64_t{1} << (bit % 64);
        centres[c] = middle;
    }
}

void DescriptorIndex::buildNode(int self, std::uint64_t& seed) {
    int begin = nodes_[static_cast<std::size_t>(self)].begin, end = nodes_[static_cast<std::size_t>(self)].end;
    int count = end - begin;
    if (count <= kLeafSize) return;
    // As many children as there are leaves to fill, up to a full branch: a node just over
    // a leaf's size splits in two rather than into sixteen crumbs that a search must each
    // step into. Centres start at members picked at random, each member goes to its
    // nearest, and the centres move to the middle of their members a few times, which
    // makes clusters of like descriptors, more even in size.
    int branches = std::clamp((count + kLeafSize - 1) / kLeafSize, 2, kBranching);
    std::vector<Descriptor> centres;
    for (int i = 0; i < branches; ++i)
        centres.push_back(descriptors_[static_cast<std::size_t>(begin + static_cast<int>(next(seed) % static_cast<std::uint64_t>(count)))]);
    std::vector<int> cluster(static_cast<std::size_t>(count));
    std::vector<int> sizes(static_cast<std::size_t>(branches), 0);
    assign(begin, centres, cluster, sizes);
    for (int round = 0; round < kRefinements; ++round) {
        moveCentres(begin, cluster, sizes, centres);
        assign(begin, centres, cluster, sizes);
    }
    // Members all alike (the same descriptor many times): the node stays a leaf.
    if (*std::max_element(sizes.begin(), sizes.end()) == count) return;
    // Members in the order of their clusters: each cluster's run is a child.
    std::vector<int> starts(static_cast<std::size_t>(branches) + 1, 0);
    for (std::size_t c = 0; c < sizes.size(); ++c) starts[c + 1] = starts[c] + sizes[c];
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
    for (std::size_t c = 0; c < sizes.size(); ++c)
        if (sizes[c] > 0) nodes_.push_back({centres[c], -1, 0, begin + starts[c], begin + starts[c + 1]});
    int children = static_cast<int>(nodes_.size()) - first;
    nodes_[static_cast<std::size_t>(self)].firstChild = first;
    nodes_[static_cast<std::size_t>(self)].children = children;
    for (int i = 0; i < children; ++i) buildNode(first + i, seed);
}

namespace {
// A search keeps its pairs of numbers (a distance and a node, a distance and a position, a
// waiting child's distance and its place in the list of siblings, which names its node)
// packed into one word each, the first in the high bits, so that they sort as the pairs
// would with one comparison of integers.
constexpr int kHigh = 32;
constexpr std::uint64_t kLow = (std::uint64_t{1} << kHigh) - 1;
constexpr std::uint64_t kNoChild = ~std::uint64_t{0};

std::uint64_t pair(int high, int low) { return static_cast<std::uint64_t>(high) << kHigh | static_cast<std::uint32_t>(low); }
int high(std::uint64_t p) { return static_cast<int>(p >> kHigh); }
int low(std::uint64_t p) { return static_cast<int>(p & kLow); }
}  // namespace

inline __attribute__((always_inline)) void DescriptorIndex::searchOne(const Descriptor& query, int queryRow, int k, int checks,
                                                                      Scratch& scratch, std::vector<cv::DMatch>& best) const {
    // A branch's children are put in order of their centres' distance; the nearest is
    // taken, and the rest wait in a heap by their next child only, each one taken in turn
    // bringing on the one after it. The nearest descriptors found so far are kept in order.
    auto& siblings = scratch.siblings;
    auto& waiting = scratch.waiting;
    auto& found = scratch.found;
    siblings.clear();
    waiting.clear();
    found.clear();
    auto worst = [&] { return static_cast<int>(found.size()) < k ? 257 : high(found.back()); };
    auto wait = [&](std::size_t at) {
        std::uint64_t s = siblings[at];
        waiting.push_back(pair(high(s), static_cast<int>(at)));
        std::push_heap(waiting.begin(), waiting.end(), std::greater<>());
    };
    int compared = 0;
    int node = 0;
    while (true) {
        const Node& n = nodes_[static_cast<std::size_t>(node)];
        if (n.children == 0) {
            int limit = worst();
            for (int i = n.begin; i < n.end; ++i) {
                int bits = bitsApart(query.data(), descriptors_[static_cast<std::size_t>(i)].data());
                if (bits >= limit) continue;
                std::uint64_t entry = pair(bits, i);
                found.insert(std::upper_bound(found.begin(), found.end(), entry), entry);
                if (static_cast<int>(found.size()) > k) found.pop_back();
                limit = worst();
            }
            compared += n.end - n.begin;
            if (compared >= checks || waiting.empty()) break;
            std::pop_heap(waiting.begin(), waiting.end(), std::greater<>());
            auto at = static_cast<std::size_t>(low(waiting.back()));
            waiting.pop_back();
            node = low(siblings[at]);
            if (siblings[at + 1] != kNoChild) wait(at + 1);
            continue;
        }
        // The children in order, ended by a mark that no child follows.
        std::size_t first = siblings.size();
        for (int c = 0; c < n.children; ++c) {
            int child = n.firstChild + c;
            siblings.push_back(pair(bitsApart(query.data(), nodes_[static_cast<std::size_t>(child)].centre.data()), child));
        }
        std::sort(siblings.begin() + static_cast<std::ptrdiff_t>(first), siblings.end());
        siblings.push_back(kNoChild);
        node = low(siblings[first]);
        if (n.children > 1) wait(first + 1);
    }
    best.clear();
    best.reserve(found.size());
    for (std::uint64_t f : found) best.emplace_back(queryRow, rows_[static_cast<std::size_t>(low(f))], static_cast<float>(high(f)));
}

NURA_POPCOUNT_CLONES
void DescriptorIndex::search(const cv::Mat& queries, int k, int checks, std::vector<std::vector<cv::DMatch>>& out) const {
    out.resize(static_cast<std::size_t>(queries.rows));
    if (empty() || queries.cols != 32 || queries.type() != CV_8U) {
        for (auto& list : out) list.clear();
        return;
    }
    Scratch scratch;
    for (int q = 0; q < queries.rows; ++q)
        searchOne(load(queries.ptr<std::uint8_t>(q)), q, k, checks, scratch, out[static_cast<std::size_t>(q)]);
}

}  // namespace vision
