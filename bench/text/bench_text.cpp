// Conversion and comparison speed on text of a realistic mix (Japanese with ASCII).
#include <platform/text.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

// `piece` repeated to exactly `size` units.
template <typename S> S repeated(const S& piece, std::size_t size)
{
    S s;
    // `piece` must not be empty, or this loop never ends for a nonzero size.
    while (s.size() < size)
        s += piece;
    // The cut counts units, not characters, so UTF-8 text can end partway through a character.
    s.resize(size);
    return s;
}

std::u16string sample(std::size_t units)
{
    return repeated<std::u16string>(u"工程表 Velta-X 2026/12/13 作業名「基礎工事」、日数 12 ", units);
}

void utf8_to_utf16(benchmark::State& state)
{
    // The argument counts UTF-16 units, while the rate below counts UTF-8 bytes: 64 units of this
    // sample become 104 bytes, as each Japanese character takes three.
    const std::string in = platform::utf16_to_utf8(sample(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::utf8_to_utf16(in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(utf8_to_utf16)->Arg(64)->Arg(4096);

// JSON text as the documents write it: mostly ASCII, Japanese in the names.
std::string json_sample(std::size_t bytes)
{
    return repeated(platform::utf16_to_utf8(u"{\"id\":1042,\"code\":\"A-101042\",\"name\":\"基礎工事 第3工区\","
                                            u"\"start\":\"2026-04-01T08:00:00\",\"duration\":12,"
                                            u"\"predecessors\":[1041],\"node\":{\"x\":240,\"y\":1600}},"),
                    bytes);
}

void utf8_to_utf16_json(benchmark::State& state)
{
    const std::string in = json_sample(static_cast<std::size_t>(state.range(0)));
    // One unit per input byte is enough room, since no UTF-8 sequence gives more UTF-16 units than
    // it has bytes. Made before the loop, the buffer adds no allocation to the timing.
    std::u16string out(in.size(), u'\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::utf8_to_utf16(in, out.data()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(utf8_to_utf16_json)->Arg(1 << 20);

// The reference: widening the same bytes one to one, the floor for any conversion.
void widen_json(benchmark::State& state)
{
    const std::string in = json_sample(static_cast<std::size_t>(state.range(0)));
    std::u16string out(in.size(), u'\0');
    for (auto _ : state) {
        // Bytes of Japanese characters do not become those characters here; only the cost of the
        // pass counts.
        std::copy(in.begin(), in.end(), out.begin());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
// Same size as utf8_to_utf16_json, so the two byte rates compare directly.
BENCHMARK(widen_json)->Arg(1 << 20);

void cp932_round_trip(benchmark::State& state)
{
    const std::u16string in = sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::cp932_to_utf16(platform::utf16_to_cp932(in)));
    // Each unit counts once per round, though it is converted twice.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(cp932_round_trip)->Arg(64)->Arg(4096);

void compare_string(benchmark::State& state)
{
    const std::u16string a = sample(40);
    std::u16string b = a;
    // The sample's piece is 39 units long, so 40 units end in a second 工. Replacing it leaves the
    // first 39 equal and puts the only difference at the very end.
    b.back() = u'X';
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1));
}
BENCHMARK(compare_string);

void format_checked(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::format_checked(u"QCalSet%02d", 42LL));
}
BENCHMARK(format_checked);

}  // namespace
