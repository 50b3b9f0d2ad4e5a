/*
 * Checks two ways of keeping the log short: cutting long texts without splitting a character, and
 * counting repeated lines per source.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "tests/support/EngineRig.h"

TEST(Log, ExcerptsCutLongTextsOnACharacterBoundary) {
    EXPECT_EQ(engine::excerpt("short", 200), "short");
    std::string korean;
    for (int i = 0; i < 100; ++i) korean += "가";  // three bytes each
    // Ten bytes would end inside the fourth character, so the cut falls back to nine, three whole
    // ones. The note gives the full length, 100 times 3.
    std::string cut = engine::excerpt(korean, 10);
    EXPECT_EQ(cut, "가가가... (300 bytes)");
}

TEST(Log, RepeatedLinesOfASourceAreHeldBackAndCounted) {
    testing_support::QuietLog quiet;
    for (int i = 0; i < 100; ++i) quiet.log.writeUnlessRepeated("store", engine::LogLevel::Error, "disk full");
    quiet.log.writeUnlessRepeated("other", engine::LogLevel::Error, "disk full");
    quiet.log.writeUnlessRepeated("store", engine::LogLevel::Error, "read-only");
    std::vector<std::string> texts;
    for (const auto& line : quiet.log.history()) texts.push_back(line.text);
    // The first "store" line is written at once and 99 are held back. Their count appears only
    // when "store" says something else, just before the new line. "other" has the same text but is
    // counted apart.
    EXPECT_EQ(texts, (std::vector<std::string>{"disk full", "disk full", "(store: the line before repeated 99 more times)", "read-only"}));
}
