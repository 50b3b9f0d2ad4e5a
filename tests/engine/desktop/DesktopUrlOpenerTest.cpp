/*
 * Checks which addresses may be handed to the desktop's opener: http and https ones pass, while
 * other schemes, option-like text, an empty string and a web link containing a line break are
 * refused.
 */
#include <gtest/gtest.h>

#include "engine/desktop/DesktopUrlOpener.h"

using engine::DesktopUrlOpener;

TEST(DesktopUrlOpener, OpensOnlyWebLinks) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://play.example/store?id=1", true},
        {"http://127.0.0.1:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://ok.example/\n--new-window", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopUrlOpener::isOpenable(c.url), c.openable) << c.url;
}
