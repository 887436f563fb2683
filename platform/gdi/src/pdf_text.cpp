// Mending the character maps of a finished PDF (pdf_text.h). The maps are the writer's ToUnicode
// streams, written as plain text: sections of `beginbfrange` and `beginbfchar` entries whose
// targets are hexadecimal UTF-16 codes. A radical's code and its ideograph's are both four hex
// digits, so the mending overwrites digits in place.
#include "pdf_text.h"

#include <QChar>
#include <QFile>
#include <QString>

#include <cstring>
#include <string_view>
#include <vector>

namespace platform::gdi {

char32_t radical_as_ideograph(char32_t c, const DrawnChars* drawn)
{
    // The Kangxi radicals and the supplement's radicals that fold to an ideograph.
    if (c < 0x2E80 || c > 0x2FDF) return 0;
    if (QChar::decompositionTag(c) != QChar::Compat) return 0;
    const QString d = QChar::decomposition(c);
    if (d.size() != 1) return 0;
    const char32_t ideograph = d.at(0).unicode();
    if (drawn && (*drawn)[c] && !(*drawn)[ideograph]) return 0;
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
        while (pos_ < end_ && (data_[pos_] == ' ' || data_[pos_] == '\n' || data_[pos_] == '\r' ||
                               data_[pos_] == '\t'))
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

struct Patch {
    std::size_t at;
    char32_t code;
    bool lower;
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
    const char32_t ideograph = radical_as_ideograph(static_cast<char32_t>(code), drawn);
    if (ideograph == 0 || ideograph > 0xFFFF) return;
    bool lower = false;
    for (std::size_t i = 0; i < 4; ++i)
        lower = lower || (data[t.at + i] >= 'a' && data[t.at + i] <= 'f');
    patches.push_back({t.at, ideograph, lower});
}

// The patches of one section, or none when it does not read as a character map section.
std::vector<Patch> section_patches(const char* data, std::size_t begin, std::size_t end, bool ranges,
                                   const DrawnChars* drawn)
{
    std::vector<Patch> patches;
    Tokens tokens(data, begin, end);
    Token t;
    for (;;) {
        Token first;
        if (!tokens.next(first)) return {};
        if (first.kind == Token::end) return patches;
        if (first.kind != Token::hex) return {};
        if (!ranges) {
            // <source> <target>
            if (!tokens.next(t) || t.kind != Token::hex) return {};
            consider(data, t, drawn, patches);
            continue;
        }
        // <low> <high> <target>, or <low> <high> [<target> ...]
        Token high;
        if (!tokens.next(high) || high.kind != Token::hex) return {};
        if (!tokens.next(t)) return {};
        if (t.kind == Token::hex) {
            // A target that counts up over several codes cannot be mended in place; one code can.
            if (target_code(data, first) >= 0 && target_code(data, first) == target_code(data, high))
                consider(data, t, drawn, patches);
            continue;
        }
        if (t.kind != Token::open) return {};
        for (;;) {
            if (!tokens.next(t)) return {};
            if (t.kind == Token::close) break;
            if (t.kind != Token::hex) return {};
            consider(data, t, drawn, patches);
        }
    }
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
            for (const Patch& p : section_patches(data, begin, end, ranges, drawn)) {
                const char* digits = p.lower ? "0123456789abcdef" : "0123456789ABCDEF";
                for (int i = 0; i < 4; ++i)
                    data[p.at + static_cast<std::size_t>(i)] = digits[(p.code >> (12 - 4 * i)) & 0xF];
                ++mended;
            }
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
