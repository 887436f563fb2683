#pragma once
// A digest of everything the schedule computation of a project reads and writes (the network's
// links, columns, dates, terms and critical flags, the comments' and progress lines' days, the
// calendar and the switches). The document keeps the digest the network had when it was last
// computed: a change notice that finds the same digest changed nothing the computation depends
// on, and computing again would give the network it has.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace schedra {

class ScheduleInputs {
public:
    void add_int(std::int64_t value)
    {
        const auto v = static_cast<std::uint64_t>(value);
        // 64-bit mixing (a multiply and xor-shift per word): a collision of two different
        // networks is as unlikely as 2^-64.
        h_ = (h_ ^ v) * 0x100000001B3ULL;
        h_ ^= h_ >> 29;
        h_ *= 0xBF58476D1CE4E5B9ULL;
    }
    // An object's identity: the links of the network.
    void add_ptr(const void* p) { add_int(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    void add_real(double d)
    {
        std::int64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        add_int(bits);
    }
    void add_text(std::u16string_view text)
    {
        add_int(static_cast<std::int64_t>(text.size()));
        for (char16_t c : text)
            add_int(c);
    }
    std::uint64_t digest() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ULL;
};

}  // namespace schedra
