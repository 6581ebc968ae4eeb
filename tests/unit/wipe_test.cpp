/*
 * Tests that wipe zeroes a string's whole buffer in place, for both short and long texts. It also
 * tests that wipeStrings blanks every string in a JSON body, however deeply nested, while keeping
 * numbers, booleans and structure.
 */
#include <gtest/gtest.h>

#include <string>

#include "page/bridge_message.h"
#include "text/wipe.h"

namespace quendle {
namespace {

TEST(Wipe, ZeroesTheWholeBufferOfShortAndLongTexts)
{
    // The short text fits inside the string object and the long one is on the heap, so both
    // storage paths get wiped.
    for (const std::string words : {"short", "a quote long enough to live on the heap, not in the string itself"}) {
        std::string text = words;
        // A shorter text later leaves the longer one's tail in the buffer.
        text.resize(3);
        const char* buffer = text.data();
        const auto capacity = text.capacity();
        wipe(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), buffer) << "the same buffer, now blank";
        // The whole capacity is checked, not just the size, to catch the tail left behind by
        // resize.
        EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0')) << words;
    }
}

TEST(Wipe, ReachesEveryStringOfAMessageBody)
{
    auto body = nlohmann::json::parse(
        R"({"action":"pasteFields","sections":["S: sad","O: tearful"],"nested":{"text":"deep"},"n":3,"b":true})");
    wipeStrings(body);
    // The dump lists keys alphabetically. Arrays keep their length, with every element blanked.
    EXPECT_EQ(body.dump(), R"({"action":"","b":true,"n":3,"nested":{"text":""},"sections":["",""]})");
}

}  // namespace
}  // namespace quendle
