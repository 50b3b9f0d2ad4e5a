/*
 * Checks two layers of JSON reading: parseJson, which turns a text into a value or gives a reason,
 * and JsonFields, which takes typed fields out of an object already parsed. Bad input is answered
 * with a message that says where it went wrong and stays short however long the text is. The tests
 * mostly walk tables of texts and the messages they should give.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonFields.h"
#include "engine/core/JsonParse.h"

using engine::parseJson;

TEST(JsonParse, GoodTextsAreRead) {
    std::string why;
    auto parsed = parseJson(R"([{"Url":"x","Version":3},[1,[2,[3]]],"텍스트",null])", why);
    ASSERT_TRUE(parsed) << why;
    EXPECT_EQ((*parsed)[0]["Version"], 3);
    // Follows the nesting inwards: [1,[2,[3]]], then [2,[3]], then [3], then 3.
    EXPECT_EQ((*parsed)[1][1][1][0], 3);
    EXPECT_EQ((*parsed)[2], "텍스트");
    EXPECT_EQ(why, "");
}

TEST(JsonParse, RefusalsNameTheirPlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Items are counted from 0, so "item 2" is the third one. In the "tru" row, column 17 is the
    // closing bracket, the first character that cannot continue the word. 1e400 is well formed but
    // too large for a double.
    const Case cases[] = {
        {R"([{"Version":1},{"Url":"a"},{"Url":"b","ArticleNo":1e400}])", "item 2, field \"ArticleNo\": number overflow parsing '1e400'"},
        {R"({"list":[1,2,tru]})", "field \"list\", item 2: parse error at line 1, column 17: syntax error"},
        {"", "parse error at line 1, column 1: syntax error"},
        {"not json", "parse error at line 1, column 2: syntax error"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parseJson(c.text, why)) << c.text;
        // rfind with position 0 tries the start of the string only, so this asks whether the
        // message begins with the expected text and lets more words follow.
        EXPECT_EQ(why.rfind(c.error, 0), 0u) << c.text << " gave: " << why;
    }
}

TEST(JsonParse, NestingPastTheLimitIsRefusedWithoutRecursion) {
    // 65 is the first depth past the limit. 200000 is deep enough that a call per level could
    // exhaust the stack.
    for (std::size_t depth : {65u, 200000u}) {
        std::string text = std::string(depth, '[') + std::string(depth, ']');
        std::string why;
        EXPECT_FALSE(parseJson(text, why)) << depth;
        EXPECT_NE(why.find("nested deeper than 64 levels"), std::string::npos) << why;
        EXPECT_LT(why.size(), 400u);
    }
    // The limit itself is still accepted.
    std::string sixtyFour = std::string(64, '[') + std::string(64, ']');
    std::string why;
    EXPECT_TRUE(parseJson(sixtyFour, why));
}

TEST(JsonParse, ErrorsQuoteOnlyAnExcerpt) {
    // A raw control character is not allowed inside a JSON string. It comes after a megabyte of
    // text, so a message quoting the whole string would be just as long.
    std::string text = "[\"" + std::string(1 << 20, 'a') + "\x01\"]";
    std::string why;
    EXPECT_FALSE(parseJson(text, why));
    EXPECT_LT(why.size(), 400u) << why.size();
}

// Fields read by their types: present ones of the right type are taken, missing ones keep
// their defaults, and the first of the wrong type (or out of range) fails with its name;
// nothing throws.
TEST(JsonFields, ReadByTheirTypesTheFirstWrongOneGivesTheReason) {
    // Gives an empty string when every field could be read, so one table column can hold both
    // outcomes.
    auto read = [](const std::string& text, std::string& name, bool& flag, float& length, int& count) {
        auto object = nlohmann::json::parse(text);
        engine::JsonFields fields(object, "the state");
        fields.text("name", name).flag("loop", flag).number("length", length).integer("count", count);
        return fields.ok() ? std::string() : fields.why();
    };
    // The number rows stand at the edges of the types: 1e300 fits a double but not a float,
    // 3000000000 is above the largest 32-bit int, and 18446744073709551615 fits only an unsigned
    // 64-bit integer.
    struct Case {
        const char* text;
        const char* why;  // empty: read
    } cases[] = {
        {R"({"name": "walk", "loop": false, "length": 2.5, "count": 3})", ""},
        {R"({})", ""},
        {R"({"name": 7})", "the state: \"name\" is a number, not a text"},
        {R"({"loop": "yes"})", "the state: \"loop\" is a text, not true or false"},
        {R"({"length": null})", "the state: \"length\" is null, not a finite number"},
        {R"({"length": 1e300})", "the state: \"length\" is too large a number"},
        {R"({"count": 1.5})", "the state: \"count\" is a number, not a whole number"},
        {R"({"count": 3000000000})", "the state: \"count\" is too large a number"},
        {R"({"count": 18446744073709551615})", "the state: \"count\" is too large a number"},
        {R"({"name": [], "loop": 1})", "the state: \"name\" is an array, not a text"},
        {R"([1, 2])", "the state is an array, not an object"},
    };
    for (const auto& c : cases) {
        // The defaults differ from the values in the "walk" row, so a field that was not taken
        // would be noticed there.
        std::string name = "stand";
        bool flag = true;
        float length = 1;
        int count = 0;
        EXPECT_EQ(read(c.text, name, flag, length, count), c.why) << c.text;
        if (std::string(c.text) == "{}") {
            EXPECT_EQ(name, "stand") << "a missing field keeps its default";
            EXPECT_EQ(length, 1.0f);
        }
        if (std::string(c.text).find("walk") != std::string::npos) {
            EXPECT_EQ(name, "walk");
            EXPECT_FALSE(flag);
            EXPECT_FLOAT_EQ(length, 2.5f);
            EXPECT_EQ(count, 3);
        }
    }
}
