#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class WebRequest;
}

// The web service's answers at start, read from their text. Nothing in them is trusted:
// each field is checked for its kind, and one that does not fit reads as none.
class ServiceAnswers {
public:
    // Unreadable: the request failed, the answer is empty (no problem to say) or it is no
    // JSON; NotAnObject: JSON of another kind; Object: the store link it gives ("" for
    // none) and the version it names, if it names one.
    struct Version {
        enum class Kind { Unreadable, NotAnObject, Object };
        Kind kind = Kind::Unreadable;
        std::string problem;
        std::string storeLink;
        std::optional<long long> version;
    };

    // One item of the book list; none for an item that is not an object.
    struct Book {
        std::string url;
        std::string path;
        int articleNo = 0;
        bool use = false;
    };
    // The list's items in order, or the problem that left it unread.
    struct BookList {
        std::string problem;
        std::vector<std::optional<Book>> items;
    };

    static Version readVersion(const engine::WebRequest& request);
    static Version readVersionText(std::string_view text);
    static BookList readBookList(const engine::WebRequest& request);
    static BookList readBookListText(std::string_view text);
};
