/*
 * Builds the table of page names on first use and answers later calls from that same table. The
 * picture lookup and the video list read it, and each adds the sample page's own name by hand,
 * since the table does not hold it.
 */
#include "app/pages/PageNames.h"

namespace {

PageNames::Table buildNames() {
    // The content kind of each book's five pages; "3D" marks the page with a model.
    const char* kinds[10][5] = {
        {"2D", "2D", "2D", "3D", "2D"}, {"2D", "2D", "3D", "2D", "2D"}, {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "2D", "2D", "3D"},
        {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "3D", "2D", "2D"}, {"2D", "2D", "2D", "2D", "3D"},
        {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "2D", "3D", "2D"},
    };
    PageNames::Table table;
    table[0];
    for (int book = 1; book <= 10; ++book)
        for (int page = 1; page <= 5; ++page)
            table[book][page - 1] = "qel_0" + std::to_string(30 + book) + "_0" + std::to_string(page) + "_" + kinds[book - 1][page - 1];
    // Targets count from 0 and pages from 1: page 4 is target 3, "qel_031_04_3D", and target 5
    // repeats that name.
    table[1][5] = table[1][3];
    return table;
}

}  // namespace

const PageNames::Table& PageNames::table() {
    static const Table table = buildNames();
    return table;
}

std::string PageNames::pictureOf(int book, int target) {
    if (book == 1 && target == 5) return "qel_000_03_3D";
    auto row = table().find(book);
    // Unlike [], find adds no row for an unknown book; an unknown target gives an empty name too.
    if (row == table().end()) return {};
    auto name = row->second.find(target);
    return name == row->second.end() ? std::string() : name->second;
}

std::map<std::string, std::string> PageNames::videos() {
    std::map<std::string, std::string> names{{"qel_000_03_3D", "qel_031_04_3D_2M"}};
    for (const auto& [book, row] : table())
        for (const auto& [target, name] : row) names[name] = name + "_2M";
    return names;
}
