// Base64 and UTF-8 validation over 10 MB, each against memcpy of the same bytes in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Library/FMStringUtilities.h"

namespace {

using Clock = std::chrono::steady_clock;

// 10,485,760 bytes.
constexpr size_t kSize = 10 * 1024 * 1024;

const std::string& RandomBytes()
{
    static const std::string bytes = [] {
        std::string text(kSize, '\0');
        // The fixed seed gives the same bytes on each run, so ratios from different runs compare
        // the same input.
        std::mt19937 random(11);
        for (char& c : text)
            c = static_cast<char>(random());
        return text;
    }();
    return bytes;
}

// Mostly ASCII prose with accented letters, symbols and emoji mixed in: valid UTF-8.
const std::string& Utf8Text()
{
    static const std::string text = [] {
        const char* pieces[] = {"The quick brown fox ", "caf\xC3\xA9 ", "12 \xE2\x82\xAC ",
                                "jumps over the lazy dog. ", "\xF0\x9F\x98\x80 ", "\n"};
        std::string result;
        std::mt19937 random(13);
        // One draw in six picks among all six pieces; the rest take piece 0 or 3, the two long
        // ASCII phrases. Half of the six have a multi-byte character, so about one piece in twelve
        // does. Only whole pieces are added, so no character is cut and the text may pass kSize by
        // up to 24 bytes.
        while (result.size() < kSize)
            result += pieces[random() % 6 == 0 ? random() % std::size(pieces) : (random() % 2) * 3];
        return result;
    }();
    return text;
}

// The target must already be at least as long as the source, since memcpy does not grow it.
double MemcpySeconds(const std::string& source, std::string& target)
{
    auto start = Clock::now();
    std::memcpy(target.data(), source.data(), source.size());
    // Makes the compiler treat the copied bytes as read, so that it cannot drop the copy.
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Copy and operation alternate within one loop, so a slow spell of the machine affects both sums.
// The ratio is the total of one over the total of the other: 50 ms against 5 ms gives 10. The
// library's own time covers both, so the bytes per second include the copy.
template <typename Operation>
void RunAgainstMemcpy(benchmark::State& state, const std::string& input, Operation operation)
{
    // Allocated and filled once before the loop, so the timed copies do not pay for new memory.
    std::string target(input.size(), '\0');
    double seconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        floorSeconds += MemcpySeconds(input, target);
        auto start = Clock::now();
        operation(input);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.counters["ratio"] = seconds / floorSeconds;
}

void BM_Base64Encode(benchmark::State& state)
{
    RunAgainstMemcpy(state, RandomBytes(), [](const std::string& input) {
        std::string encoded = FMLibrary::Base64Encode(input);
        benchmark::DoNotOptimize(encoded.data());
    });
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state)
{
    // Encoded once, outside the timing. Base64 makes four characters of three bytes, so the floor
    // here is a copy about a third larger than for encoding.
    static const std::string encoded = FMLibrary::Base64Encode(RandomBytes());
    RunAgainstMemcpy(state, encoded, [](const std::string& input) {
        std::string decoded = FMLibrary::Base64Decode(input);
        benchmark::DoNotOptimize(decoded.data());
    });
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

void BM_IsValidUtf8(benchmark::State& state)
{
    RunAgainstMemcpy(state, Utf8Text(), [](const std::string& input) {
        bool valid = FMLibrary::IsValidUtf8(input);
        benchmark::DoNotOptimize(valid);
    });
}
BENCHMARK(BM_IsValidUtf8)->Unit(benchmark::kMillisecond);

// Splitting a text of many lines must stay linear: the line breaks that do not occur (CR
// and U+2028 in a text of LF lines) may not be searched for again at every line.
void BM_SplitLines(benchmark::State& state)
{
    // Cut at a byte count, so the last character may be incomplete; only the line breaks matter
    // here.
    static const std::string text = Utf8Text().substr(0, 1024 * 1024);
    RunAgainstMemcpy(state, text, [](const std::string& input) {
        std::vector<std::string> lines = FMLibrary::SplitLines(input);
        benchmark::DoNotOptimize(lines.data());
    });
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

void BM_IsValidUtf8Ascii(benchmark::State& state)
{
    // No multi-byte sequence at all, to set beside the mixed text of BM_IsValidUtf8.
    static const std::string ascii(kSize, 'a');
    RunAgainstMemcpy(state, ascii, [](const std::string& input) {
        bool valid = FMLibrary::IsValidUtf8(input);
        benchmark::DoNotOptimize(valid);
    });
}
BENCHMARK(BM_IsValidUtf8Ascii)->Unit(benchmark::kMillisecond);

}
