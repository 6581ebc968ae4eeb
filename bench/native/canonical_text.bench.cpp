// Times canonical hashing, equality and search on long texts and reports each against
// a baseline measured in the same run: the same operation on plain ASCII of
// the same length. A text of marks must cost about what plain text costs.
// Run: build/bench/native/canonical_text_bench
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "text/unicode.h"

namespace {

constexpr std::size_t length = 300 * 1024;

// One letter, then U+0301 U+0316 pairs: each pair is out of canonical order.
std::string marksOutOfOrder()
{
    std::string text = "a";
    while (text.size() + 4 <= length)
        text += "\xCC\x81\xCC\x96";
    return text;
}

// The same text with each pair in canonical order: equivalent, not equal.
std::string marksInOrder()
{
    std::string text = "a";
    while (text.size() + 4 <= length)
        text += "\xCC\x96\xCC\x81";
    return text;
}

std::string ascii(char last)
{
    std::string text;
    while (text.size() < length)
        text += "Slept badly, work is a mess. ";
    text.resize(length - 1);
    return text + last;
}

// Milliseconds per run, over at least 300 ms after a warm-up.
double time(const std::function<void()>& run)
{
    run();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int runs = 0;
    while (Clock::now() - start < std::chrono::milliseconds(300)) {
        run();
        ++runs;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

volatile std::size_t sink;

}  // namespace

int main()
{
    using namespace quendle::text;
    const auto plainA = ascii('a');
    const auto plainB = ascii('b');
    const auto outOfOrder = marksOutOfOrder();
    const auto inOrder = marksInOrder();
    // The standard search's worst case: almost a match at every position.
    const std::string letters(length, 'a');
    std::string almost(length / 2, 'a');
    almost.back() = 'b';

    const double hashBaseline = time([&] { sink = canonicalHash(plainA); });
    const double equalBaseline = time([&] { sink = canonicallyEqual(plainA, plainB); });
    struct Row {
        const char* name;
        double ms;
        double baseline;
    };
    const Row rows[] = {
        {"canonicalHash, 300 KB of marks out of order", time([&] { sink = canonicalHash(outOfOrder); }), hashBaseline},
        {"canonicalHash, 300 KB of marks in order", time([&] { sink = canonicalHash(inOrder); }), hashBaseline},
        {"canonicallyEqual, 300 KB of marks, both orders", time([&] { sink = canonicallyEqual(outOfOrder, inOrder); }),
         equalBaseline},
        {"canonicallyContains, 300 KB a...a, 150 KB a...ab", time([&] { sink = canonicallyContains(letters, almost); }),
         hashBaseline},
    };
    std::printf("baseline canonicalHash, 300 KB ASCII: %.3f ms\n", hashBaseline);
    std::printf("baseline canonicallyEqual, 300 KB ASCII, last byte differs: %.3f ms\n", equalBaseline);
    for (const auto& row : rows)
        std::printf("%-50s %9.3f ms   x%.2f\n", row.name, row.ms, row.ms / row.baseline);
}
