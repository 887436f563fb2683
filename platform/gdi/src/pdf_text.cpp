// Mending the character maps of a finished PDF (pdf_text.h). The maps are the writer's ToUnicode
// streams, written as plain text: sections of `beginbfrange` and `beginbfchar` entries whose
// targets are hexadecimal UTF-16 codes. The mending rewrites a section within its own bytes, so
// that no offset of the file changes.
#include "pdf_text.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gdi {

namespace text_maps {

struct Equivalent {
    char32_t code, as;
};

// Every CJK radical (the supplement's and the Kangxi radicals) with the unified ideograph of the
// same shape, from Unicode's own table, generated at build time (cmake/RadicalTable.cmake).
constexpr Equivalent kRadicals[] = {
#include "radical_ideographs.inc"
};

constexpr bool sorted_by_code(const Equivalent* first, const Equivalent* last)
{
    for (const Equivalent* p = first; p + 1 < last; ++p)
        if (!(p->code < (p + 1)->code)) return false;
    return true;
}
static_assert(sorted_by_code(std::begin(kRadicals), std::end(kRadicals)), "the radicals are looked up by halving");

// The spaces a font draws with one glyph: the writer names the glyph by the lowest of them (a tab
// for the space, an em space or em quad for the ideographic space).
constexpr Equivalent kSpaces[] = {
    {0x0009, 0x0020}, {0x000A, 0x0020}, {0x000D, 0x0020}, {0x00A0, 0x0020}, {0x2001, 0x3000}, {0x2003, 0x3000},
};

char32_t equivalent_of(char32_t c)
{
    const auto* r = std::lower_bound(std::begin(kRadicals), std::end(kRadicals), c,
                                     [](const Equivalent& e, char32_t code) { return e.code < code; });
    if (r != std::end(kRadicals) && r->code == c) return r->as;
    for (const Equivalent& e : kSpaces)
        if (e.code == c) return e.as;
    return 0;
}

}  // namespace text_maps

char32_t character_drawn_for(char32_t c, const DrawnChars* drawn)
{
    const char32_t ideograph = text_maps::equivalent_of(c);
    if (ideograph == 0) return 0;
    // The document drew the radical (or the tab) itself and never what it stands for.
    const bool drew_ideograph = ideograph <= 0xFFFF && drawn && (*drawn)[ideograph];
    if (drawn && c <= 0xFFFF && (*drawn)[c] && !drew_ideograph) return 0;
    return ideograph;
}

// Named rather than anonymous: the module builds as one unity unit with the other sources.
namespace text_maps {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Token {
    enum Kind { hex, open, close, end } kind = end;
    std::size_t at = 0;  // the first digit of a hex token
    std::size_t digits = 0;
};

// Reads the tokens of one section: hex strings and the brackets of an array, nothing else.
class Tokens {
public:
    Tokens(const char* data, std::size_t begin, std::size_t end) : data_(data), pos_(begin), end_(end) {}

    // False for anything a character map does not hold (the section is then left alone).
    bool next(Token& t)
    {
        while (pos_ < end_ && (data_[pos_] == ' ' || data_[pos_] == '\n' || data_[pos_] == '\r' || data_[pos_] == '\t'))
            ++pos_;
        if (pos_ >= end_) {
            t.kind = Token::end;
            return true;
        }
        const char c = data_[pos_];
        if (c == '[' || c == ']') {
            t.kind = c == '[' ? Token::open : Token::close;
            ++pos_;
            return true;
        }
        if (c != '<') return false;
        const std::size_t first = ++pos_;
        while (pos_ < end_ && hex_value(data_[pos_]) >= 0)
            ++pos_;
        if (pos_ >= end_ || data_[pos_] != '>') return false;
        t.kind = Token::hex;
        t.at = first;
        t.digits = pos_ - first;
        ++pos_;
        return true;
    }

private:
    const char* data_;
    std::size_t pos_, end_;
};

// A target to rewrite: the hex token's place and the character it is to give.
struct Patch {
    std::size_t at;
    char32_t code;
    bool lower;
};

// A section's tokens in order, with the patches of its targets.
struct Section {
    std::vector<Token> tokens;
    std::vector<Patch> patches;
};

// The code of a four-digit target, or -1.
long target_code(const char* data, const Token& t)
{
    if (t.kind != Token::hex || t.digits != 4) return -1;
    long v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v * 16 + hex_value(data[t.at + i]);
    return v;
}

void consider(const char* data, const Token& t, const DrawnChars* drawn, std::vector<Patch>& patches)
{
    const long code = target_code(data, t);
    if (code < 0) return;
    const char32_t drawn_code = character_drawn_for(static_cast<char32_t>(code), drawn);
    if (drawn_code == 0) return;
    bool lower = false;
    for (std::size_t i = 0; i < 4; ++i)
        lower = lower || (data[t.at + i] >= 'a' && data[t.at + i] <= 'f');
    patches.push_back({t.at, drawn_code, lower});
}

// The section's tokens and patches, or none when it does not read as a character map section.
Section read_section(const char* data, std::size_t begin, std::size_t end, bool ranges, const DrawnChars* drawn)
{
    Section s;
    Tokens tokens(data, begin, end);
    auto next = [&](Token& t) {
        if (!tokens.next(t)) return false;
        if (t.kind != Token::end) s.tokens.push_back(t);
        return true;
    };
    Token t;
    for (;;) {
        Token first;
        if (!next(first)) return {};
        if (first.kind == Token::end) return s;
        if (first.kind != Token::hex) return {};
        if (!ranges) {
            // <source> <target>
            if (!next(t) || t.kind != Token::hex) return {};
            consider(data, t, drawn, s.patches);
            continue;
        }
        // <low> <high> <target>, or <low> <high> [<target> ...]
        Token high;
        if (!next(high) || high.kind != Token::hex) return {};
        if (!next(t)) return {};
        if (t.kind == Token::hex) {
            // A target that counts up over several codes cannot be mended; one code can.
            if (target_code(data, first) >= 0 && target_code(data, first) == target_code(data, high))
                consider(data, t, drawn, s.patches);
            continue;
        }
        if (t.kind != Token::open) return {};
        for (;;) {
            if (!next(t)) return {};
            if (t.kind == Token::close) break;
            if (t.kind != Token::hex) return {};
            consider(data, t, drawn, s.patches);
        }
    }
}

// The UTF-16 hex digits of a character: four, or eight for a surrogate pair.
std::string utf16_digits(char32_t c, bool lower)
{
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    auto unit = [&](unsigned u, std::string& out) {
        for (int i = 0; i < 4; ++i)
            out += digits[(u >> (12 - 4 * i)) & 0xF];
    };
    std::string out;
    if (c > 0xFFFF) {
        unit(0xD800 + ((c - 0x10000) >> 10), out);
        unit(0xDC00 + ((c - 0x10000) & 0x3FF), out);
    } else {
        unit(static_cast<unsigned>(c), out);
    }
    return out;
}

// Writes the section's patches into [begin, end) without changing its length. A target of the
// basic plane takes the four digits in place. A surrogate pair needs four more: the section is
// written again without the spaces between its tokens (brackets delimit them), and the room won
// pads its end; when that is still too short the pairs are left out. Answers the patches written.
std::size_t write_section(char* data, std::size_t begin, std::size_t end, const Section& s)
{
    const bool wide = std::any_of(s.patches.begin(), s.patches.end(), [](const Patch& p) { return p.code > 0xFFFF; });
    if (wide) {
        std::string text = "\n";
        std::size_t next_patch = 0;
        for (const Token& t : s.tokens) {
            if (t.kind == Token::open || t.kind == Token::close) {
                text += t.kind == Token::open ? '[' : ']';
                continue;
            }
            text += '<';
            if (next_patch < s.patches.size() && s.patches[next_patch].at == t.at) {
                text += utf16_digits(s.patches[next_patch].code, s.patches[next_patch].lower);
                ++next_patch;
            } else {
                text.append(data + t.at, t.digits);
            }
            text += '>';
        }
        if (text.size() <= end - begin) {
            if (text.size() < end - begin) {
                text.resize(end - begin - 1, ' ');
                text += '\n';
            }
            std::memcpy(data + begin, text.data(), text.size());
            return s.patches.size();
        }
    }
    std::size_t written = 0;
    for (const Patch& p : s.patches) {
        if (p.code > 0xFFFF) continue;
        const std::string digits = utf16_digits(p.code, p.lower);
        std::memcpy(data + p.at, digits.data(), 4);
        ++written;
    }
    return written;
}

std::size_t find_word(const char* data, std::size_t size, std::size_t from, std::string_view what)
{
    if (from >= size || what.size() > size - from) return size;
    const char* hit = static_cast<const char*>(memmem(data + from, size - from, what.data(), what.size()));
    return hit ? static_cast<std::size_t>(hit - data) : size;
}

}  // namespace text_maps

using namespace text_maps;

std::size_t mend_pdf_text_maps(char* data, std::size_t size, const DrawnChars* drawn)
{
    if (!data) return 0;
    std::size_t mended = 0;
    for (const bool ranges : {true, false}) {
        const std::string_view begin_word = ranges ? "beginbfrange" : "beginbfchar";
        const std::string_view end_word = ranges ? "endbfrange" : "endbfchar";
        for (std::size_t at = find_word(data, size, 0, begin_word); at < size;) {
            const std::size_t begin = at + begin_word.size();
            const std::size_t end = find_word(data, size, begin, end_word);
            if (end >= size) break;
            mended += write_section(data, begin, end, read_section(data, begin, end, ranges, drawn));
            at = find_word(data, size, end + end_word.size(), begin_word);
        }
    }
    return mended;
}

bool mend_pdf_text_file(const QString& path, const DrawnChars* drawn)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) return false;
    if (mend_pdf_text_maps(bytes.data(), static_cast<std::size_t>(bytes.size()), drawn) == 0) return true;
    return file.seek(0) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace platform::gdi
