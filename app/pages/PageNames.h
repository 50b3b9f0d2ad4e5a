#pragma once

#include <map>
#include <string>

// The names of the printed page pictures ("qel_031_01_2D": product, book code 30 + book,
// page, content kind), by book and by target number in that book's tracking set-up, and of
// the pages' videos. The app, the page painter and the video maker share this one table,
// which depends on nothing else, so that the demo art is made again only when it changes.
class PageNames {
public:
    using Table = std::map<int, std::map<int, std::string>>;

    // Books 1 to 10, five pages each, book 1 with a sixth target (the books' sample page
    // picture) named as its fourth page; book 0 has an empty row.
    static const Table& table();
    // The picture behind a book's target, whose classifier the tracking set-up loads: the
    // target's own page, except book 1's sixth, which is the books' sample page picture.
    static std::string pictureOf(int book, int target);
    // Each page's video by its page picture's name: the page's own name with "_2M"; the
    // sample page plays book 1's fourth.
    static std::map<std::string, std::string> videos();
};
