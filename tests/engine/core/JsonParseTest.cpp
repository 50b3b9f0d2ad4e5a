#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonParse.h"

using engine::parseJson;

TEST(JsonParse, GoodTextsAreRead) {
    auto parsed = parseJson(R"([{"Url":"x","Version":3},[1,[2,[3]]],"텍스트",null])");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.value[0]["Version"], 3);
    EXPECT_EQ(parsed.value[1][1][1][0], 3);
    EXPECT_EQ(parsed.value[2], "텍스트");
}

TEST(JsonParse, RefusalsNameTheirPlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {R"([{"Version":1},{"Url":"a"},{"Url":"b","ArticleNo":1e400}])",
         "item 2, field \"ArticleNo\": number overflow parsing '1e400'"},
        {R"({"list":[1,2,tru]})", "field \"list\", item 2: parse error at line 1, column 17: syntax error"},
        {"", "parse error at line 1, column 1: syntax error"},
        {"not json", "parse error at line 1, column 2: syntax error"},
    };
    for (const auto& c : cases) {
        auto parsed = parseJson(c.text);
        EXPECT_FALSE(parsed.ok()) << c.text;
        EXPECT_TRUE(parsed.value.is_null()) << c.text;
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.text << " gave: " << parsed.error;
    }
}

TEST(JsonParse, NestingPastTheLimitIsRefusedWithoutRecursion) {
    for (std::size_t depth : {65u, 200000u}) {
        std::string text = std::string(depth, '[') + std::string(depth, ']');
        auto parsed = parseJson(text);
        EXPECT_FALSE(parsed.ok()) << depth;
        EXPECT_NE(parsed.error.find("nested deeper than 64 levels"), std::string::npos) << parsed.error;
        EXPECT_LT(parsed.error.size(), 400u);
    }
    std::string sixtyFour = std::string(64, '[') + std::string(64, ']');
    EXPECT_TRUE(parseJson(sixtyFour).ok());
}

TEST(JsonParse, ErrorsQuoteOnlyAnExcerpt) {
    std::string text = "[\"" + std::string(1 << 20, 'a') + "\x01\"]";
    auto parsed = parseJson(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_LT(parsed.error.size(), 400u) << parsed.error.size();
}
