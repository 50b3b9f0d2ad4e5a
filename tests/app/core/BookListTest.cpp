/*
 * Starts the whole app against a fake service that answers with a chosen book list, then reads
 * what the manager made of it. Started puts the answer in place, starts the app and runs it until
 * the shelf scene, so the tests look at settled state: the manager's ten slots, the stored bookUse
 * string and the log.
 */
#include <gtest/gtest.h>

#include "tests/support/AppRig.h"

#include "engine/storage/PrefsStore.h"

using testing_support::AppRig;
using testing_support::FakeService;

namespace {
// The use text goes in as raw JSON, so a string value must bring its own quotes. item("true", 3)
// gives Path "03/" and ArticleNo 5003, and an empty use drops the field.
std::string item(const std::string& use, int n) {
    char path[16];
    std::snprintf(path, sizeof path, "%02d/", n);
    return R"({"Url":"http://cdn.example/", "Path":")" + std::string(path) + R"(", "ArticleNo":)" + std::to_string(5000 + n) +
           (use.empty() ? "" : R"(, "use":)" + use) + "}";
}

std::string listOf(int count, const std::string& use = "true") {
    std::string text = "[";
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "," : "") + item(use, i);
    return text + "]";
}

// The service is declared before the app so that it is destroyed after it. The list must be set
// before start(), since it is asked for during start-up.
struct Started {
    FakeService service;
    std::unique_ptr<AppRig> app;
    explicit Started(const std::string& list) {
        service.bookList = list;
        app = std::make_unique<AppRig>(service.address());
        app->start();
        app->runUntilScene("qel_Main");
    }
};
}  // namespace

TEST(BookList, ThreeItemsFillTheFirstThreeSlotsAndTheRestKeepTheirValues) {
    Started s(listOf(3));
    DataManager& m = s.app->manager();
    EXPECT_EQ(m.m_WebFileAddressArray[2], "http://cdn.example/");
    EXPECT_EQ(m.subPath[2], "03/");
    EXPECT_EQ(m.articleNo[2], 5003);
    EXPECT_EQ(m.webFileAddress, "http://cdn.example/");
    EXPECT_EQ(m.m_WebFileAddressArray[3], "");
    EXPECT_EQ(m.subPath[9], "");
    // Slots past the end of the list keep their preset number, here 3784 + 3.
    EXPECT_EQ(m.articleNo[3], 3787);
    EXPECT_EQ(m.bookUseList, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.app->engine().prefs().getString("bookUse"), "[1,1,1,0,0,0,0,0,0,0]");
}

TEST(BookList, TwelveItemsFillTenSlotsAndTheRestIsIgnoredAndLogged) {
    Started s(listOf(12));
    EXPECT_EQ(s.app->manager().subPath[9], "10/");
    EXPECT_EQ(s.app->manager().bookUseList, std::vector<int>(10, 1));
    EXPECT_TRUE(s.app->engine().log().contains("book list has 12 items"));
}

TEST(BookList, UseInItsForms) {
    struct Case {
        std::string use;  // "" leaves the field out
        int expected;
    };
    // Only true, and strings other than "false" or the empty one, count as used; the bare numbers
    // 1 and 0 both do.
    const Case cases[] = {{"true", 1}, {"false", 0}, {R"("TRUE")", 1}, {R"("False")", 0}, {R"("")", 0},
                          {"", 0},     {"null", 0},  {R"("yes")", 1},  {"1", 1},          {"0", 1}};
    for (const auto& c : cases) {
        Started s("[" + item(c.use, 1) + "]");
        EXPECT_EQ(s.app->manager().bookUseList[0], c.expected) << "use: " << c.use;
    }
}

TEST(BookList, OddItemsAreLoggedAndTheirSlotsKept) {
    // A bad item still takes up its slot, so the object lands in slot 1. Its fields are judged one
    // by one: the wrongly typed Url and Path stay empty, while the number in quotes is read as 12.
    Started s(R"([7, {"Url":5,"Path":["x"],"ArticleNo":"12","use":true}])");
    DataManager& m = s.app->manager();
    EXPECT_EQ(m.articleNo[0], 3784);
    EXPECT_TRUE(s.app->engine().log().contains("book list item 0 is not an object"));
    EXPECT_EQ(m.m_WebFileAddressArray[1], "");
    EXPECT_EQ(m.subPath[1], "");
    EXPECT_EQ(m.articleNo[1], 12);
    EXPECT_EQ(m.bookUseList[1], 1);
}

TEST(BookList, AnswerThatIsNotAListOpensTheShelfWithTheStoredCatalogue) {
    // Valid JSON that is no list, text that is no JSON, and an empty body.
    for (const char* answer : {R"({"Url":"x"})", "garbage", ""}) {
        Started s(answer);
        EXPECT_EQ(s.app->engine().scenes().activeSceneName(), "qel_Main") << answer;
        EXPECT_TRUE(s.app->traced("dialog").empty());
        EXPECT_EQ(s.app->engine().prefs().getString("bookUse"), "[0,0,0,0,0,0,0,0,0,0]");
    }
}

TEST(BookList, ANumberOutOfRangeIsNamedByItsItemAndField) {
    std::string list = listOf(4);
    // rfind hits the last item's ArticleNo. 1e400 is beyond the range of a double, and the log
    // counts items from 0, hence item 3.
    list.replace(list.rfind("5004"), 4, "1e400");
    Started s(list);
    EXPECT_EQ(s.app->engine().scenes().activeSceneName(), "qel_Main");
    EXPECT_TRUE(
        s.app->engine().log().contains("book list unavailable (not JSON: item 3, field \"ArticleNo\": number overflow parsing '1e400')"));
}
