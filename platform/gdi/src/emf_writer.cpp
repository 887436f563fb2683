// Enhanced-metafile writer. The metafile DC keeps a log of the calls it receives (the same
// lines the recording DC produces); at close the log is turned into records. Objects are
// described in the log by their attributes, so one record creates each distinct object and
// later selections reuse its handle index. What a log line cannot carry (the points of several
// figures, bitmaps, regions, patterns, the caller's advances) the drawing layer hands over
// through the hooks at the end of this file, as data an `EmfData(i)` line names.
#include "emf_writer.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "emf_format.h"
#include "internal.h"

namespace platform::gdi::emf {
namespace {

// ---- reading the log ----------------------------------------------------------------------

bool is_call_start(const std::string& s, size_t at)
{
    if (at >= s.size()) return true;
    size_t i = at;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
        ++i;
    return i > at && i < s.size() && s[i] == '(';
}

// Splits "a, b, {c,d}, [e,f g,h], \"t\"" at the top-level separators. Each argument is taken
// whole from where it starts to its separator.
std::vector<std::string> split_args(const std::string& s)
{
    std::vector<std::string> out;
    int depth = 0;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') --depth;
        if (depth == 0 && c == ',' && i + 1 < s.size() && s[i + 1] == ' ') {
            out.emplace_back(s, start, i - start);
            start = i + 2;
            ++i;
        }
    }
    if (start < s.size() || !out.empty()) out.emplace_back(s, start, s.size() - start);
    return out;
}

long num(const std::string& s)
{
    return std::strtol(s.c_str(), nullptr, 10);
}

COLORREF color(const std::string& s)
{
    if (!s.empty() && s[0] == '#') return static_cast<COLORREF>(std::strtoul(s.c_str() + 1, nullptr, 16));
    return static_cast<COLORREF>(std::strtoul(s.c_str(), nullptr, 16));
}

std::vector<POINT> points(const std::string& s)
{
    std::vector<POINT> out;
    const char* p = s.c_str();
    if (*p == '[') ++p;
    while (*p && *p != ']') {
        char* e = nullptr;
        const long x = std::strtol(p, &e, 10);
        if (e == p || *e != ',') break;
        p = e + 1;
        const long y = std::strtol(p, &e, 10);
        if (e == p) break;
        out.push_back({static_cast<LONG>(x), static_cast<LONG>(y)});
        p = e;
        while (*p == ' ')
            ++p;
    }
    return out;
}

std::vector<long> numbers(const std::string& s)
{
    std::vector<long> out;
    const char* p = s.c_str();
    while (*p && (*p == '[' || *p == '{'))
        ++p;
    while (*p) {
        char* e = nullptr;
        const long v = std::strtol(p, &e, 10);
        if (e == p) break;
        out.push_back(v);
        p = e;
        while (*p == ' ' || *p == ',')
            ++p;
    }
    return out;
}

std::optional<RECT> rect_arg(const std::string& s)
{
    const auto v = numbers(s);
    if (s == "null" || v.size() != 4) return std::nullopt;
    return RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
}

// "key=value" out of an object description.
std::string field(const std::string& desc, const std::string& key)
{
    const std::string k = " " + key + "=";
    const size_t at = desc.find(k);
    if (at == std::string::npos) return {};
    const size_t start = at + k.size();
    const size_t stop = desc.find(' ', start);
    return desc.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

std::u16string from_utf8(const std::string& s)
{
    return ustr(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
}

int stock_index(const std::string& name)
{
    static const char* names[] = {
        "WHITE_BRUSH",     "LTGRAY_BRUSH",      "GRAY_BRUSH",       "DKGRAY_BRUSH", "BLACK_BRUSH",
        "NULL_BRUSH",      "WHITE_PEN",         "BLACK_PEN",        "NULL_PEN",     "",
        "OEM_FIXED_FONT",  "ANSI_FIXED_FONT",   "ANSI_VAR_FONT",    "SYSTEM_FONT",  "DEVICE_DEFAULT_FONT",
        "DEFAULT_PALETTE", "SYSTEM_FIXED_FONT", "DEFAULT_GUI_FONT", "DC_BRUSH",     "DC_PEN"};
    for (int i = 0; i < 20; ++i)
        if (name == names[i] && i != 9) return i;
    return -1;
}

enum class Kind { None, Pen, Brush, Font };

Kind stock_kind(int i)
{
    if (i <= BLACK_BRUSH + 1 || i == DC_BRUSH) return Kind::Brush;
    if (i <= NULL_PEN || i == DC_PEN) return Kind::Pen;
    if (i == DEFAULT_PALETTE) return Kind::None;
    return Kind::Font;
}

LOGFONTW font_from(const std::string& desc)
{
    LOGFONTW lf{};
    const size_t q1 = desc.find('"'), q2 = desc.rfind('"');
    if (q1 != std::string::npos && q2 > q1) {
        const std::u16string face = from_utf8(desc.substr(q1 + 1, q2 - q1 - 1));
        for (size_t i = 0; i < face.size() && i + 1 < static_cast<size_t>(LF_FACESIZE); ++i)
            lf.lfFaceName[i] = face[i];
    }
    const std::string tail = q2 == std::string::npos ? desc : desc.substr(q2 + 1);
    lf.lfHeight = static_cast<LONG>(num(field(tail, "h")));
    lf.lfWidth = static_cast<LONG>(num(field(tail, "w")));
    lf.lfEscapement = lf.lfOrientation = static_cast<LONG>(num(field(tail, "esc")));
    lf.lfWeight = static_cast<LONG>(num(field(tail, "weight")));
    lf.lfItalic = tail.find(" italic") != std::string::npos;
    lf.lfUnderline = tail.find(" underline") != std::string::npos;
    lf.lfStrikeOut = tail.find(" strikeout") != std::string::npos;
    // The charset does not travel in the log: a face named in Japanese asks for the Japanese set.
    bool wide = false;
    for (char16_t c : std::u16string(lf.lfFaceName))
        wide = wide || c > 0x7F;
    lf.lfCharSet = wide ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
    return lf;
}

// ---- writing records -------------------------------------------------------------------

class Builder {
public:
    Builder(HDC shadow, const HeaderInfo& h, const std::vector<std::vector<std::uint8_t>>* data)
        : shadow_(shadow), data_(data), h_(h)
    {}

    std::vector<std::uint8_t> run(const std::string& log);

private:
    struct Selection {
        std::uint32_t pen = kStockFlag | BLACK_PEN, brush = kStockFlag | WHITE_BRUSH, font = kStockFlag | SYSTEM_FONT;
    };

    void header();
    // The call's name is a view into the log: names are compared by length first, so finding
    // a call among the many it might be costs little more than one comparison.
    void call(std::string_view name, const std::string& args);
    void text_call(std::string_view name, const std::string& args, const std::u16string& text, bool has_text);
    void emit_text(LONG x, LONG y, UINT options, const RECT* rc, const std::u16string& text);
    void draw_text(const std::u16string& text, const RECT& rc, UINT format);
    void simple(std::uint32_t type, std::initializer_list<std::int32_t> values);
    void poly(std::uint32_t type16, std::uint32_t type32, const std::vector<POINT>& pts);
    void poly_draw(const std::vector<POINT>& pts, const std::vector<long>& types);
    void box(std::uint32_t type, const std::vector<long>& v, size_t count);
    RECT device_bounds(const std::vector<POINT>& pts) const;
    void select(const std::string& desc);
    std::optional<std::uint32_t> object_for(const std::string& desc, Kind& kind);
    void emit_select(std::uint32_t ih);
    void pat_blt(LONG x, LONG y, LONG cx, LONG cy, DWORD rop);
    void extents_from_shadow();
    void take_data(size_t index);
    void clear_data();
    bool emit_pending(const std::string& brush = {});

    HDC shadow_;
    const std::vector<std::vector<std::uint8_t>>* data_ = nullptr;
    // Data from the drawing layer for the call on the next log line.
    const std::vector<std::uint8_t>* record_ = nullptr;   // a whole record
    const std::vector<std::uint8_t>* pattern_ = nullptr;  // a pattern brush's creation record
    const std::vector<std::uint8_t>* dx_ = nullptr;       // the caller's text advances
    bool fresh_ = false;
    const HeaderInfo& h_;
    Writer w_;
    std::map<std::string, std::uint32_t> objects_;
    std::map<std::string, platform::GdiOwner<HFONT>> shadow_fonts_;
    std::uint32_t next_ = 1;
    Selection sel_;
    std::vector<Selection> saved_;
};

void Builder::header()
{
    const size_t at = w_.begin(EMR_HEADER);
    w_.rect(h_.bounds_px);
    w_.rect(h_.frame);
    w_.u32(kSignature);
    w_.u32(kVersion);
    w_.u32(0);  // nBytes, filled in at the end
    w_.u32(0);  // nRecords
    w_.u16(0);  // nHandles
    w_.u16(0);
    const std::uint32_t desc_len = h_.description.empty() ? 0 : static_cast<std::uint32_t>(h_.description.size() + 1);
    w_.u32(desc_len);
    w_.u32(desc_len ? kHeaderSize : 0);
    w_.u32(0);  // no palette
    w_.i32(h_.device_px.cx);
    w_.i32(h_.device_px.cy);
    w_.i32(static_cast<std::int32_t>(std::lround(h_.device_px.cx * 25.4 / h_.dpi_x)));
    w_.i32(static_cast<std::int32_t>(std::lround(h_.device_px.cy * 25.4 / h_.dpi_y)));
    w_.u32(0);  // no pixel format
    w_.u32(0);
    w_.u32(0);  // not OpenGL
    w_.i32(static_cast<std::int32_t>(std::lround(h_.device_px.cx * 25400.0 / h_.dpi_x)));
    w_.i32(static_cast<std::int32_t>(std::lround(h_.device_px.cy * 25400.0 / h_.dpi_y)));
    if (desc_len) {
        for (char16_t c : h_.description)
            w_.u16(c);
        w_.u16(0);
    }
    w_.end(at);
}

void Builder::simple(std::uint32_t type, std::initializer_list<std::int32_t> values)
{
    const size_t at = w_.begin(type);
    for (std::int32_t v : values)
        w_.i32(v);
    w_.end(at);
}

RECT Builder::device_bounds(const std::vector<POINT>& pts) const
{
    if (pts.empty()) return {0, 0, -1, -1};
    const DcState& st = dc_of(shadow_)->st;
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const POINT& p : pts) {
        const POINT d = to_device(st, p);
        r.left = std::min(r.left, d.x);
        r.top = std::min(r.top, d.y);
        r.right = std::max(r.right, d.x);
        r.bottom = std::max(r.bottom, d.y);
    }
    return r;
}

void Builder::poly(std::uint32_t type16, std::uint32_t type32, const std::vector<POINT>& pts)
{
    if (pts.empty()) return;
    bool small = true;
    for (const POINT& p : pts)
        small = small && p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    const size_t at = w_.begin(small ? type16 : type32);
    w_.rect(device_bounds(pts));
    w_.u32(static_cast<std::uint32_t>(pts.size()));
    for (const POINT& p : pts) {
        if (small) {
            w_.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.x)));
            w_.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.y)));
        } else {
            w_.point(p.x, p.y);
        }
    }
    w_.end(at);
}

void Builder::poly_draw(const std::vector<POINT>& pts, const std::vector<long>& types)
{
    if (pts.empty() || pts.size() != types.size()) return;
    bool small = true;
    for (const POINT& p : pts)
        small = small && p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    const size_t at = w_.begin(small ? EMR_POLYDRAW16 : EMR_POLYDRAW);
    w_.rect(device_bounds(pts));
    w_.u32(static_cast<std::uint32_t>(pts.size()));
    for (const POINT& p : pts) {
        if (small) {
            w_.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.x)));
            w_.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.y)));
        } else {
            w_.point(p.x, p.y);
        }
    }
    for (long t : types)
        w_.u8(static_cast<std::uint8_t>(t));
    w_.end(at);
}

void Builder::box(std::uint32_t type, const std::vector<long>& v, size_t count)
{
    if (v.size() != count) return;
    const size_t at = w_.begin(type);
    for (long x : v)
        w_.i32(static_cast<std::int32_t>(x));
    w_.end(at);
}

void Builder::emit_select(std::uint32_t ih)
{
    simple(EMR_SELECTOBJECT, {static_cast<std::int32_t>(ih)});
}

std::optional<std::uint32_t> Builder::object_for(const std::string& desc, Kind& kind)
{
    const int stock = stock_index(desc);
    if (stock >= 0) {
        kind = stock_kind(stock);
        return kStockFlag | static_cast<std::uint32_t>(stock);
    }
    const bool ext_pen = desc.rfind("extpen ", 0) == 0, pen = desc.rfind("pen ", 0) == 0;
    const bool brush = desc.rfind("brush ", 0) == 0, font = desc.rfind("font ", 0) == 0;
    kind = (pen || ext_pen) ? Kind::Pen : brush ? Kind::Brush : font ? Kind::Font : Kind::None;
    if (kind == Kind::None) return std::nullopt;
    // A pattern brush is known by its pixels, which its hook handed over.
    const bool pattern = brush && desc.rfind("brush pattern", 0) == 0 && pattern_ && pattern_->size() >= 12;
    const std::string key = pattern ? desc + '\n' + std::string(pattern_->begin(), pattern_->end()) : desc;
    if (auto it = objects_.find(key); it != objects_.end()) return it->second;
    if (next_ >= 0xFFFF) return std::nullopt;  // the handle table is full
    const std::uint32_t ih = next_++;
    objects_[key] = ih;
    if (pattern) {
        std::vector<std::uint8_t> rec = *pattern_;
        for (int i = 0; i < 4; ++i)
            rec[8 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(ih >> (8 * i));
        w_.bytes.insert(w_.bytes.end(), rec.begin(), rec.end());
        ++w_.records;
    } else if (ext_pen) {
        std::vector<long> dashes;
        const std::string d = field(desc, "dashes");
        if (!d.empty()) dashes = numbers(d);
        const size_t at = w_.begin(EMR_EXTCREATEPEN);
        w_.u32(ih);
        for (int i = 0; i < 4; ++i)
            w_.u32(0);  // no brush bitmap
        w_.u32(static_cast<std::uint32_t>(std::strtoul(field(desc, "style").c_str(), nullptr, 16)));
        w_.u32(static_cast<std::uint32_t>(num(field(desc, "width"))));
        w_.u32(BS_SOLID);
        w_.u32(color(field(desc, "color")));
        w_.u32(0);
        w_.u32(static_cast<std::uint32_t>(dashes.size()));
        for (long v : dashes)
            w_.u32(static_cast<std::uint32_t>(v));
        w_.end(at);
    } else if (pen) {
        const size_t at = w_.begin(EMR_CREATEPEN);
        w_.u32(ih);
        w_.u32(static_cast<std::uint32_t>(std::strtoul(field(desc, "style").c_str(), nullptr, 16)));
        w_.point(static_cast<LONG>(num(field(desc, "width"))), 0);
        w_.u32(color(field(desc, "color")));
        w_.end(at);
    } else if (brush) {
        UINT style = BS_SOLID;
        COLORREF c = 0;
        std::uint32_t hatch = 0;
        if (desc.rfind("brush solid ", 0) == 0) {
            c = color(desc.substr(12));
        } else if (desc == "brush null") {
            style = BS_NULL;
        } else if (desc.rfind("brush hatch=", 0) == 0) {
            style = BS_HATCHED;
            hatch = static_cast<std::uint32_t>(num(desc.substr(12)));
            c = color(desc.substr(desc.rfind(' ') + 1));
        } else {
            // A pattern whose pixels no hook handed over: a mid grey stands in for it.
            c = RGB(128, 128, 128);
        }
        const size_t at = w_.begin(EMR_CREATEBRUSHINDIRECT);
        w_.u32(ih);
        w_.u32(style);
        w_.u32(c);
        w_.u32(hatch);
        w_.end(at);
    } else {
        const LOGFONTW lf = font_from(desc);
        const size_t at = w_.begin(EMR_EXTCREATEFONTINDIRECTW);
        w_.u32(ih);
        w_.i32(lf.lfHeight);
        w_.i32(lf.lfWidth);
        w_.i32(lf.lfEscapement);
        w_.i32(lf.lfOrientation);
        w_.i32(lf.lfWeight);
        for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                       lf.lfQuality, lf.lfPitchAndFamily})
            w_.u8(b);
        for (int i = 0; i < LF_FACESIZE; ++i)
            w_.u16(lf.lfFaceName[i]);
        w_.end(at);
    }
    return ih;
}

void Builder::select(const std::string& desc)
{
    Kind kind = Kind::None;
    const auto ih = object_for(desc, kind);
    if (!ih) return;
    emit_select(*ih);
    if (kind == Kind::Pen) sel_.pen = *ih;
    if (kind == Kind::Brush) sel_.brush = *ih;
    if (kind == Kind::Font) {
        sel_.font = *ih;
        // The shadow DC measures text with the same font.
        HGDIOBJ f = nullptr;
        if (*ih & kStockFlag) {
            f = GetStockObject(static_cast<int>(*ih & ~kStockFlag));
        } else {
            auto it = shadow_fonts_.find(desc);
            if (it == shadow_fonts_.end()) {
                const LOGFONTW lf = font_from(desc);
                it = shadow_fonts_.emplace(desc, platform::GdiOwner<HFONT>(CreateFontIndirectW(&lf))).first;
            }
            f = it->second.get();
        }
        SelectObject(shadow_, f);
    }
}

// Extents count only in the two scalable modes; there the layer may have adjusted them (an
// isotropic mapping shrinks one viewport extent), so the records carry the resulting values.
void Builder::extents_from_shadow()
{
    const DcState& st = dc_of(shadow_)->st;
    if (st.map_mode != MM_ISOTROPIC && st.map_mode != MM_ANISOTROPIC) return;
    simple(EMR_SETWINDOWEXTEX, {st.win_ext.cx, st.win_ext.cy});
    simple(EMR_SETVIEWPORTEXTEX, {st.vp_ext.cx, st.vp_ext.cy});
}

void Builder::text_call(std::string_view name, const std::string& args, const std::u16string& text, bool has_text)
{
    const auto a = split_args(args);
    const bool ext = name == "ExtTextOutW";
    if (a.size() < (ext ? 4u : 2u)) return;
    const LONG x = static_cast<LONG>(num(a[0])), y = static_cast<LONG>(num(a[1]));
    UINT options = ext ? static_cast<UINT>(std::strtoul(a[2].c_str(), nullptr, 10)) : 0;
    options &= ~static_cast<UINT>(ETO_PDY);
    const std::optional<RECT> rc = ext ? rect_arg(a[3]) : std::nullopt;
    if (options & ETO_GLYPH_INDEX) return;
    if (!has_text && !(rc && (options & ETO_OPAQUE))) return;
    emit_text(x, y, options, rc ? &*rc : nullptr, text);
}

void Builder::emit_text(LONG x, LONG y, UINT options, const RECT* rc, const std::u16string& text)
{
    // Advances in logical units as the shadow DC measures them.
    const int n = static_cast<int>(text.size());
    std::vector<INT> ext_at(static_cast<size_t>(n)), dx(static_cast<size_t>(n));
    if (dx_ && dx_->size() >= 8 + 4 * static_cast<size_t>(n)) {
        // The caller's own advances.
        Reader r(dx_->data(), dx_->size());
        for (int i = 0; i < n; ++i)
            dx[static_cast<size_t>(i)] = r.i32(8 + 4 * static_cast<size_t>(i));
        dx_ = nullptr;
    } else {
        SIZE total{};
        if (n > 0) GetTextExtentExPointW(shadow_, text.data(), n, 0, nullptr, ext_at.data(), &total);
        for (int i = 0; i < n; ++i)
            dx[static_cast<size_t>(i)] = ext_at[static_cast<size_t>(i)] - (i ? ext_at[static_cast<size_t>(i - 1)] : 0);
    }

    const size_t at = w_.begin(EMR_EXTTEXTOUTW);
    w_.rect({0, 0, -1, -1});  // bounds: not used by readers
    w_.u32(GM_COMPATIBLE);
    const DcState& st = dc_of(shadow_)->st;
    const Scale k = scale_of(st);
    // Page units to 0.01 mm: the reference device's pixel size times pixels per logical unit.
    w_.f32(static_cast<float>(2540.0 / h_.dpi_x * std::abs(k.sx)));
    w_.f32(static_cast<float>(2540.0 / h_.dpi_y * std::abs(k.sy)));
    // EmrText: reference, chars, offString, options, rectangle, offDx; offsets from the record start.
    const std::uint32_t off_string = 76;
    const std::uint32_t off_dx = off_string + ((static_cast<std::uint32_t>(n) * 2 + 3) & ~3u);
    w_.point(x, y);
    w_.u32(static_cast<std::uint32_t>(n));
    w_.u32(off_string);
    w_.u32(options);
    w_.rect(rc ? *rc : RECT{0, 0, 0, 0});
    w_.u32(off_dx);
    for (char16_t c : text)
        w_.u16(c);
    w_.pad();
    for (INT d : dx)
        w_.i32(d);
    w_.end(at);
}

bool is_wide_char(char16_t c)
{
    return c >= 0x1100;
}

// Formatted text is written as one text record per line, laid out as the drawing layer does:
// paragraphs at line breaks, words wrapped at spaces or between wide characters, each line
// aligned in the rectangle and clipped to it.
void Builder::draw_text(const std::u16string& raw, const RECT& rc, UINT format)
{
    if (format & DT_CALCRECT) return;  // measures only
    std::u16string s;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (!(format & DT_NOPREFIX) && raw[i] == u'&' && i + 1 < raw.size()) ++i;
        if (raw[i] == u'\t' && (format & DT_EXPANDTABS)) {
            do
                s += u' ';
            while (s.size() % 8);
            continue;
        }
        s += raw[i];
    }
    const bool single = format & DT_SINGLELINE;
    std::vector<std::u16string> paragraphs(1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            if (single) continue;
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            paragraphs.emplace_back();
            continue;
        }
        paragraphs.back() += s[i];
    }
    const DcState& st = dc_of(shadow_)->st;
    const Scale k = scale_of(st);
    auto width_px = [&](const std::u16string& t) {
        SIZE sz{};
        if (!t.empty()) GetTextExtentPoint32W(shadow_, t.data(), static_cast<int>(t.size()), &sz);
        return static_cast<int>(std::lround(std::abs(sz.cx * k.sx)));
    };
    TEXTMETRICW tm{};
    GetTextMetricsW(shadow_, &tm);
    const int line_h = static_cast<int>(
        std::lround(std::abs((tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0)) * k.sy)));
    const POINT a = to_device(st, {rc.left, rc.top}), c = to_device(st, {rc.right, rc.bottom});
    const int left = std::min(a.x, c.x), right = std::max(a.x, c.x);
    const int top = std::min(a.y, c.y), bottom = std::max(a.y, c.y);
    const int limit = right - left;

    std::vector<std::u16string> lines;
    for (const std::u16string& p : paragraphs) {
        if (!(format & DT_WORDBREAK) || single) {
            lines.push_back(p);
            continue;
        }
        size_t start = 0;
        while (start < p.size()) {
            size_t end = start + 1, last_break = 0;
            while (end < p.size()) {
                const bool can_break =
                    (p[end - 1] == u' ' && p[end] != u' ') || is_wide_char(p[end]) || is_wide_char(p[end - 1]);
                if (can_break) last_break = end;
                if (width_px(p.substr(start, end + 1 - start)) > limit && p[end] != u' ') break;
                ++end;
            }
            if (end >= p.size()) {
                lines.push_back(p.substr(start));
                break;
            }
            const size_t cut = last_break > start ? last_break : end;
            lines.push_back(p.substr(start, cut - start));
            start = cut;
            while (start < p.size() && p[start] == u' ')
                ++start;
        }
    }

    int y = top;
    if (single && (format & DT_VCENTER))
        y = top + (bottom - top - line_h) / 2;
    else if (single && (format & DT_BOTTOM))
        y = bottom - line_h;
    const UINT align = GetTextAlign(shadow_);
    const bool realign = align != (TA_LEFT | TA_TOP);
    if (realign) simple(EMR_SETTEXTALIGN, {static_cast<std::int32_t>(TA_LEFT | TA_TOP)});
    for (const std::u16string& line : lines) {
        std::u16string shown = line;
        while (!shown.empty() && shown.back() == u' ')
            shown.pop_back();
        const int w = width_px(shown);
        int x = left;
        if (format & DT_CENTER)
            x = left + (limit - w) / 2;
        else if (format & DT_RIGHT)
            x = right - w;
        const POINT at = to_logical(st, {x, y});
        emit_text(at.x, at.y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, &rc, line);
        y += line_h;
    }
    if (realign) simple(EMR_SETTEXTALIGN, {static_cast<std::int32_t>(align)});
}

void Builder::take_data(size_t index)
{
    if (!data_ || index >= data_->size()) return;
    const auto& d = (*data_)[index];
    if (d.size() < 8) return;
    const std::uint32_t type = Reader(d.data(), d.size()).u32(0);
    if (type == 0)
        dx_ = &d;
    else if (type == EMR_CREATEDIBPATTERNBRUSHPT || type == EMR_CREATEMONOBRUSH)
        pattern_ = &d;
    else
        record_ = &d;
    fresh_ = true;
}

void Builder::clear_data()
{
    record_ = pattern_ = dx_ = nullptr;
}

// Writes the record a hook made for this call; region fills get the brush's handle index.
bool Builder::emit_pending(const std::string& brush)
{
    if (!record_) return false;
    std::vector<std::uint8_t> rec = *record_;
    record_ = nullptr;
    const std::uint32_t type = Reader(rec.data(), rec.size()).u32(0);
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
        Kind kind = Kind::None;
        const auto ih = object_for(brush, kind);
        if (!ih || kind != Kind::Brush || rec.size() < 32) return false;
        for (int i = 0; i < 4; ++i)
            rec[28 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(*ih >> (8 * i));
    }
    w_.bytes.insert(w_.bytes.end(), rec.begin(), rec.end());
    ++w_.records;
    return true;
}

void Builder::call(std::string_view name, const std::string& args)
{
    const auto a = split_args(args);
    auto arg = [&](size_t i) { return i < a.size() ? num(a[i]) : 0; };
    auto i32 = [&](size_t i) { return static_cast<std::int32_t>(arg(i)); };
    if (name == "EmfData") {
        if (!a.empty() && arg(0) >= 0) take_data(static_cast<size_t>(arg(0)));
    } else if (name == "SelectObject") {
        if (!a.empty()) select(a[0]);
    } else if ((name == "BitBlt" || name == "StretchBlt") && !record_) {
        // A transfer whose raster operation leaves the source out.
        const auto v = numbers(args);
        const DWORD rop = v.size() == 9 ? static_cast<DWORD>(v[8]) : 0;
        const unsigned t = (rop >> 16) & 0xFF;
        if (v.size() == 9 && ((t >> 2) & 0x33) == (t & 0x33))
            pat_blt(static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3]),
                    rop);
    } else if (name == "PolyPolygon" || name == "PolyPolyline" || name == "BitBlt" || name == "StretchBlt" ||
               name == "StretchDIBits" || name == "GradientFill" || name == "AlphaBlend" || name == "PaintRgn" ||
               name == "InvertRgn") {
        emit_pending();
    } else if ((name == "FillRgn" || name == "FrameRgn") && a.size() >= 2) {
        emit_pending(a[1]);
    } else if (name == "SaveDC") {
        simple(EMR_SAVEDC, {});
        SaveDC(shadow_);
        saved_.push_back(sel_);
    } else if (name == "RestoreDC") {
        const long long depth = static_cast<long long>(saved_.size());
        const long long n = arg(0);
        const long long level = n < 0 ? depth + 1 + n : n;
        if (level < 1 || level > depth) return;
        simple(EMR_RESTOREDC, {static_cast<std::int32_t>(level - depth - 1)});
        RestoreDC(shadow_, static_cast<int>(level));
        sel_ = saved_[static_cast<size_t>(level - 1)];
        saved_.resize(static_cast<size_t>(level - 1));
    } else if (name == "SetMapMode") {
        if (!SetMapMode(shadow_, i32(0))) return;
        simple(EMR_SETMAPMODE, {i32(0)});
        extents_from_shadow();
    } else if (name == "SetWindowOrgEx") {
        simple(EMR_SETWINDOWORGEX, {i32(0), i32(1)});
        SetWindowOrgEx(shadow_, i32(0), i32(1), nullptr);
    } else if (name == "SetViewportOrgEx") {
        simple(EMR_SETVIEWPORTORGEX, {i32(0), i32(1)});
        SetViewportOrgEx(shadow_, i32(0), i32(1), nullptr);
    } else if (name == "SetWindowExtEx") {
        if (SetWindowExtEx(shadow_, i32(0), i32(1), nullptr)) extents_from_shadow();
    } else if (name == "SetViewportExtEx") {
        if (SetViewportExtEx(shadow_, i32(0), i32(1), nullptr)) extents_from_shadow();
    } else if (name == "ScaleViewportExtEx") {
        if (ScaleViewportExtEx(shadow_, i32(0), i32(1), i32(2), i32(3), nullptr)) extents_from_shadow();
    } else if (name == "ScaleWindowExtEx") {
        if (ScaleWindowExtEx(shadow_, i32(0), i32(1), i32(2), i32(3), nullptr)) extents_from_shadow();
    } else if (name == "OffsetWindowOrgEx") {
        OffsetWindowOrgEx(shadow_, i32(0), i32(1), nullptr);
        const DcState& st = dc_of(shadow_)->st;
        simple(EMR_SETWINDOWORGEX, {st.win_org.x, st.win_org.y});
    } else if (name == "OffsetViewportOrgEx") {
        OffsetViewportOrgEx(shadow_, i32(0), i32(1), nullptr);
        const DcState& st = dc_of(shadow_)->st;
        simple(EMR_SETVIEWPORTORGEX, {st.vp_org.x, st.vp_org.y});
    } else if (name == "SetBkMode") {
        simple(EMR_SETBKMODE, {i32(0)});
    } else if (name == "SetTextAlign") {
        simple(EMR_SETTEXTALIGN, {i32(0)});
        SetTextAlign(shadow_, static_cast<UINT>(arg(0)));
    } else if (name == "SetROP2") {
        simple(EMR_SETROP2, {i32(0)});
    } else if (name == "SetPolyFillMode") {
        simple(EMR_SETPOLYFILLMODE, {i32(0)});
    } else if (name == "SetStretchBltMode") {
        simple(EMR_SETSTRETCHBLTMODE, {i32(0)});
    } else if (name == "SetArcDirection") {
        simple(EMR_SETARCDIRECTION, {i32(0)});
    } else if (name == "SetBkColor" || name == "SetTextColor") {
        if (a.empty()) return;
        simple(name == "SetBkColor" ? EMR_SETBKCOLOR : EMR_SETTEXTCOLOR, {static_cast<std::int32_t>(color(a[0]))});
    } else if (name == "SetBrushOrgEx") {
        simple(EMR_SETBRUSHORGEX, {i32(0), i32(1)});
    } else if (name == "MoveToEx") {
        simple(EMR_MOVETOEX, {i32(0), i32(1)});
    } else if (name == "LineTo") {
        simple(EMR_LINETO, {i32(0), i32(1)});
    } else if (name == "Polyline" && !a.empty()) {
        poly(EMR_POLYLINE16, EMR_POLYLINE, points(a[0]));
    } else if (name == "Polygon" && !a.empty()) {
        poly(EMR_POLYGON16, EMR_POLYGON, points(a[0]));
    } else if (name == "PolyBezier" && !a.empty()) {
        poly(EMR_POLYBEZIER16, EMR_POLYBEZIER, points(a[0]));
    } else if (name == "PolylineTo" && !a.empty()) {
        poly(EMR_POLYLINETO16, EMR_POLYLINETO, points(a[0]));
    } else if (name == "PolyBezierTo" && !a.empty()) {
        poly(EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, points(a[0]));
    } else if (name == "PolyDraw" && a.size() == 2) {
        poly_draw(points(a[0]), numbers(a[1]));
    } else if (name == "Rectangle" || name == "Ellipse") {
        box(name == "Rectangle" ? EMR_RECTANGLE : EMR_ELLIPSE, numbers(args), 4);
    } else if (name == "RoundRect") {
        box(EMR_ROUNDRECT, numbers(args), 6);
    } else if (name == "Arc" || name == "ArcTo" || name == "Pie" || name == "Chord") {
        const std::uint32_t type = name == "Arc"     ? EMR_ARC
                                   : name == "ArcTo" ? EMR_ARCTO
                                   : name == "Pie"   ? EMR_PIE
                                                     : EMR_CHORD;
        box(type, numbers(args), 8);
    } else if (name == "BeginPath") {
        simple(EMR_BEGINPATH, {});
    } else if (name == "EndPath") {
        simple(EMR_ENDPATH, {});
    } else if (name == "CloseFigure") {
        simple(EMR_CLOSEFIGURE, {});
    } else if (name == "AbortPath") {
        simple(EMR_ABORTPATH, {});
    } else if (name == "StrokePath" || name == "FillPath" || name == "StrokeAndFillPath") {
        const std::uint32_t type = name == "StrokePath" ? EMR_STROKEPATH
                                   : name == "FillPath" ? EMR_FILLPATH
                                                        : EMR_STROKEANDFILLPATH;
        simple(type, {0, 0, -1, -1});
    } else if (name == "SelectClipPath") {
        simple(EMR_SELECTCLIPPATH, {i32(0)});
    } else if (name == "IntersectClipRect" || name == "ExcludeClipRect") {
        box(name == "IntersectClipRect" ? EMR_INTERSECTCLIPRECT : EMR_EXCLUDECLIPRECT, numbers(args), 4);
    } else if (name == "ExtSelectClipRgn" && a.size() == 2) {
        const std::int32_t mode = i32(1);
        if (a[0] == "null") {
            if (mode == RGN_COPY) simple(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
        } else if (record_) {
            // The region's rectangles in device units, as the hook took them.
            std::vector<std::uint8_t> rec = *record_;
            record_ = nullptr;
            if (rec.size() < 16 || Reader(rec.data(), rec.size()).u32(0) != EMR_EXTSELECTCLIPRGN) return;
            for (int i = 0; i < 4; ++i)
                rec[12 + static_cast<size_t>(i)] =
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(mode) >> (8 * i));
            w_.bytes.insert(w_.bytes.end(), rec.begin(), rec.end());
            ++w_.records;
        }
    } else if (name == "OffsetClipRgn") {
        simple(EMR_OFFSETCLIPRGN, {i32(0), i32(1)});
    } else if (name == "SetPixel" && a.size() == 3) {
        simple(EMR_SETPIXELV, {i32(0), i32(1), static_cast<std::int32_t>(color(a[2]))});
    } else if (name == "PatBlt") {
        const auto v = numbers(args);
        if (v.size() != 5) return;
        pat_blt(static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3]),
                static_cast<DWORD>(v[4]));
    } else if (name == "InvertRect") {
        const auto r = a.empty() ? std::nullopt : rect_arg(a[0]);
        if (r) pat_blt(r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
    } else if ((name == "FillRect" || name == "FrameRect") && a.size() == 2 && a[1] != "null") {
        // A rectangle filled (or framed one logical unit wide) with a brush: pattern transfers
        // with that brush selected for the moment.
        const auto r = rect_arg(a[0]);
        if (!r || r->right <= r->left || r->bottom <= r->top) return;
        const std::uint32_t old_brush = sel_.brush;
        select(a[1]);
        const LONG w = r->right - r->left, h = r->bottom - r->top;
        if (name == "FillRect" || w <= 2 || h <= 2) {
            pat_blt(r->left, r->top, w, h, PATCOPY);
        } else {
            pat_blt(r->left, r->top, w, 1, PATCOPY);
            pat_blt(r->left, r->bottom - 1, w, 1, PATCOPY);
            pat_blt(r->left, r->top + 1, 1, h - 2, PATCOPY);
            pat_blt(r->right - 1, r->top + 1, 1, h - 2, PATCOPY);
        }
        if (sel_.brush != old_brush) {
            emit_select(old_brush);
            sel_.brush = old_brush;
        }
    }
}

// A block transfer without a source: the brush, the destination or both.
void Builder::pat_blt(LONG x, LONG y, LONG cx, LONG cy, DWORD rop)
{
    const size_t at = w_.begin(EMR_BITBLT);
    w_.rect(device_bounds({{x, y}, {x + cx, y + cy}}));
    w_.point(x, y);
    w_.point(cx, cy);
    w_.u32(rop);
    w_.point(0, 0);
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        w_.f32(f);  // XformSrc: identity
    w_.u32(0);      // BkColorSrc
    w_.u32(DIB_RGB_COLORS);
    for (int i = 0; i < 4; ++i)
        w_.u32(0);  // no source bitmap
    w_.end(at);
}

std::vector<std::uint8_t> Builder::run(const std::string& log)
{
    header();
    size_t pos = 0;
    while (pos < log.size()) {
        const size_t open = log.find('(', pos);
        const size_t nl = log.find('\n', pos);
        if (open == std::string::npos || (nl != std::string::npos && nl < open)) {
            if (nl == std::string::npos) break;
            pos = nl + 1;
            continue;
        }
        const std::string_view name = std::string_view(log).substr(pos, open - pos);
        if (name != "EmfData") {
            // Data lines stand just before the call they belong to.
            if (!fresh_) clear_data();
            fresh_ = false;
        }
        if (name == "TextOutW" || name == "ExtTextOutW") {
            // The text is the last argument and may itself hold newlines and quotes: it ends at
            // the first `")` that closes a line followed by another call.
            // A call without text ends its own line with `null)`; only that line is looked at,
            // so that the search stays local to the call however long the recording is.
            constexpr std::string_view kNullEnd = "null)";
            const std::string_view line =
                std::string_view(log).substr(open, nl == std::string::npos ? std::string::npos : nl - open);
            if (nl != std::string::npos && line.size() > kNullEnd.size() && line.ends_with(kNullEnd) &&
                line.find('"') >= line.size() - kNullEnd.size()) {
                const size_t null_text = nl - kNullEnd.size();
                text_call(name, log.substr(open + 1, null_text - open - 1), {}, false);
                pos = nl + 1;
                continue;
            }
            const size_t quote = log.find('"', open);
            if (quote == std::string::npos) break;
            size_t end = log.find("\")\n", quote + 1);
            while (end != std::string::npos && !is_call_start(log, end + 3))
                end = log.find("\")\n", end + 1);
            if (end == std::string::npos) break;
            const std::string text = log.substr(quote + 1, end - quote - 1);
            text_call(name, log.substr(open + 1, quote - open - 1), from_utf8(text), true);
            pos = end + 3;
            continue;
        }
        if (name == "DrawTextW") {
            // DrawTextW("text", {l,t,r,b}, format): the text may hold anything, so its end is
            // the first `", {` followed by a rectangle, a format and the end of the line.
            const size_t quote = open + 1;
            if (quote >= log.size() || log[quote] != '"') {
                pos = nl == std::string::npos ? log.size() : nl + 1;
                continue;
            }
            size_t end = log.find("\", {", quote + 1);
            bool parsed = false;
            while (end != std::string::npos) {
                const size_t line_end = log.find(")\n", end);
                if (line_end != std::string::npos && is_call_start(log, line_end + 2)) {
                    const std::string tail = log.substr(end + 3, line_end - end - 3);  // "l,t,r,b}, format"
                    const size_t brace = tail.find("}, ");
                    const auto r = rect_arg("{" + tail.substr(0, brace == std::string::npos ? 0 : brace + 1));
                    if (brace != std::string::npos && r && tail.find('"') == std::string::npos) {
                        draw_text(from_utf8(log.substr(quote + 1, end - quote - 1)), *r,
                                  static_cast<UINT>(std::strtoul(tail.c_str() + brace + 3, nullptr, 10)));
                        pos = line_end + 2;
                        parsed = true;
                        break;
                    }
                }
                end = log.find("\", {", end + 1);
            }
            if (!parsed) break;
            continue;
        }
        const size_t stop = nl == std::string::npos ? log.size() : nl;
        const size_t close = log.rfind(')', stop);
        if (close != std::string::npos && close > open) call(name, log.substr(open + 1, close - open - 1));
        pos = stop + 1;
    }
    // Objects go back to the stock ones and are deleted before the end.
    if (!objects_.empty()) {
        emit_select(kStockFlag | BLACK_PEN);
        emit_select(kStockFlag | WHITE_BRUSH);
        emit_select(kStockFlag | SYSTEM_FONT);
        std::vector<std::uint32_t> ids;
        for (auto& [desc, ih] : objects_)
            ids.push_back(ih);
        std::sort(ids.begin(), ids.end());
        for (std::uint32_t ih : ids)
            simple(EMR_DELETEOBJECT, {static_cast<std::int32_t>(ih)});
    }
    const size_t at = w_.begin(EMR_EOF);
    w_.u32(0);   // no palette entries
    w_.u32(16);  // where they would start
    w_.u32(20);  // this record's size, repeated at its end
    w_.end(at);
    w_.patch32(48, static_cast<std::uint32_t>(w_.bytes.size()));
    w_.patch32(52, w_.records);
    w_.bytes[56] = static_cast<std::uint8_t>(next_ & 0xFF);
    w_.bytes[57] = static_cast<std::uint8_t>(next_ >> 8);
    return std::move(w_.bytes);
}

}  // namespace

std::vector<std::uint8_t> write_from_calls(const std::string& log, HDC shadow, const HeaderInfo& header,
                                           const std::vector<std::vector<std::uint8_t>>* data)
{
    Builder b(shadow, header, data);
    return b.run(log);
}

}  // namespace platform::gdi::emf

// ---- hooks: the exact data of calls the log describes only in part -------------------------

namespace platform::gdi::emf {
namespace {

bool fits16(const POINT& p)
{
    return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
}

// Inclusive device bounds of logical points.
RECT bounds_of(const DcState& st, const POINT* pts, size_t n)
{
    if (n == 0) return {0, 0, -1, -1};
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < n; ++i) {
        const POINT d = to_device(st, pts[i]);
        r.left = std::min(r.left, d.x);
        r.top = std::min(r.top, d.y);
        r.right = std::max(r.right, d.x);
        r.bottom = std::max(r.bottom, d.y);
    }
    return r;
}

RECT bounds_of(const QRect& r)
{
    if (r.isEmpty()) return {0, 0, -1, -1};
    return {r.left(), r.top(), r.right(), r.bottom()};
}

void attach(DcObject& dc, std::vector<std::uint8_t> data)
{
    dc.emf_data.push_back(std::move(data));
    log_call(dc, "EmfData(" + std::to_string(dc.emf_data.size() - 1) + ")");
}

// RegionData: a 32-byte header (size, type, rectangle count, size of the rectangles, bounds)
// and the rectangles, right and bottom exclusive. With `logical` the device rectangles are
// turned into the DC's logical units (the drawing records want them so; a clip stays in
// device units).
void region_data(Writer& w, const QRegion& rgn, const DcState* logical = nullptr)
{
    auto out = [&](const QRect& q) -> RECT {
        if (q.isEmpty()) return {0, 0, 0, 0};
        RECT r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        if (!logical) return r;
        const POINT a = to_logical(*logical, {r.left, r.top}), b = to_logical(*logical, {r.right, r.bottom});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    const auto count = static_cast<std::uint32_t>(rgn.rectCount());
    w.u32(32);
    w.u32(1);  // RDH_RECTANGLES
    w.u32(count);
    w.u32(count * 16);
    w.rect(out(rgn.boundingRect()));
    for (const QRect& q : rgn)
        w.rect(out(q));
}

std::uint32_t region_data_size(const QRegion& rgn)
{
    return 32 + 16 * static_cast<std::uint32_t>(rgn.rectCount());
}

// A bottom-up 32-bit DIB: the 40-byte BitmapInfoHeader, then the rows (blue, green, red, and
// the fourth byte: zero, or the alpha when `alpha` is set).
void dib_header(Writer& w, const QImage& img)
{
    w.u32(40);
    w.i32(img.width());
    w.i32(img.height());
    w.u16(1);
    w.u16(32);
    w.u32(0);  // BI_RGB
    w.u32(static_cast<std::uint32_t>(img.width()) * static_cast<std::uint32_t>(img.height()) * 4);
    w.u32(0);
    w.u32(0);
    w.u32(0);
    w.u32(0);
}

void dib_bits(Writer& w, const QImage& src, bool alpha)
{
    const QImage img = src.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            w.u8(static_cast<std::uint8_t>(qBlue(line[x])));
            w.u8(static_cast<std::uint8_t>(qGreen(line[x])));
            w.u8(static_cast<std::uint8_t>(qRed(line[x])));
            w.u8(alpha ? static_cast<std::uint8_t>(qAlpha(line[x])) : 0);
        }
    }
}

constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};

}  // namespace

bool records_emf(const DcObject& dc)
{
    return dc.recording && dc.target == Target::Picture && dc.object_type == OBJ_ENHMETADC;
}

void hook_poly_poly(DcObject& dc, const POINT* pts, const std::uint32_t* counts, size_t polys, bool polygon)
{
    if (!records_emf(dc)) return;
    size_t total = 0;
    for (size_t i = 0; i < polys; ++i)
        total += counts[i];
    bool small = true;
    for (size_t i = 0; i < total; ++i)
        small = small && fits16(pts[i]);
    Writer w;
    const size_t at = w.begin(polygon ? (small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON)
                                      : (small ? EMR_POLYPOLYLINE16 : EMR_POLYPOLYLINE));
    w.rect(bounds_of(dc.st, pts, total));
    w.u32(static_cast<std::uint32_t>(polys));
    w.u32(static_cast<std::uint32_t>(total));
    for (size_t i = 0; i < polys; ++i)
        w.u32(counts[i]);
    for (size_t i = 0; i < total; ++i) {
        if (small) {
            w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(pts[i].x)));
            w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(pts[i].y)));
        } else {
            w.point(pts[i].x, pts[i].y);
        }
    }
    w.end(at);
    attach(dc, std::move(w.bytes));
}

namespace {

// EMR_STRETCHBLT and EMR_ALPHABLEND share one layout: the source is the bitmap whole (identity
// source transform), and the four bytes after the destination hold the raster operation or the
// blend function.
void stretched_pixels(DcObject& dc, std::uint32_t type, int x, int y, int w_, int h_, const QImage& pixels,
                      std::uint32_t operation, bool keep_alpha)
{
    Writer w;
    const size_t at = w.begin(type);
    const POINT corners[2] = {{x, y}, {far_edge(x, w_), far_edge(y, h_)}};
    w.rect(bounds_of(dc.st, corners, 2));
    w.point(x, y);
    w.point(w_, h_);
    w.u32(operation);
    w.point(0, 0);
    for (float f : kIdentity)
        w.f32(f);
    w.u32(dc.st.bk_color);
    w.u32(DIB_RGB_COLORS);
    const std::uint32_t off_bmi = 108, cb_bmi = 40, off_bits = off_bmi + cb_bmi;
    w.u32(off_bmi);
    w.u32(cb_bmi);
    w.u32(off_bits);
    w.u32(static_cast<std::uint32_t>(pixels.width()) * static_cast<std::uint32_t>(pixels.height()) * 4);
    w.i32(pixels.width());
    w.i32(pixels.height());
    dib_header(w, pixels);
    dib_bits(w, pixels, keep_alpha);
    w.end(at);
    attach(dc, std::move(w.bytes));
}

}  // namespace

void hook_blit(DcObject& dc, int x, int y, int w_, int h_, const QImage& pixels, DWORD rop)
{
    if (!records_emf(dc) || pixels.isNull()) return;
    stretched_pixels(dc, EMR_STRETCHBLT, x, y, w_, h_, pixels, rop, false);
}

void hook_region(DcObject& dc, std::uint32_t type, const QRegion& rgn, int width, int height)
{
    if (!records_emf(dc)) return;
    // Region records: bounds, the size of the region data, the brush (filled in by the writer,
    // which owns the handle table), the frame size, then the region in logical units.
    Writer w;
    const size_t at = w.begin(type);
    w.rect(bounds_of(rgn.boundingRect()));
    w.u32(region_data_size(rgn));
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) w.u32(0);
    if (type == EMR_FRAMERGN) {
        w.i32(width);
        w.i32(height);
    }
    region_data(w, rgn, &dc.st);
    w.end(at);
    attach(dc, std::move(w.bytes));
}

void hook_clip(DcObject& dc, const QRegion& rgn)
{
    if (!records_emf(dc)) return;
    Writer w;
    const size_t at = w.begin(EMR_EXTSELECTCLIPRGN);
    w.u32(region_data_size(rgn));
    w.u32(RGN_COPY);  // the writer puts in the call's mode
    region_data(w, rgn);
    w.end(at);
    attach(dc, std::move(w.bytes));
}

void hook_pattern(DcObject& dc, const BrushObject& brush)
{
    if (!records_emf(dc) || brush.pattern.isNull() || brush.style == BS_SOLID || brush.style == BS_NULL ||
        brush.style == BS_HATCHED)
        return;
    Writer w;
    const QImage& p = brush.pattern;
    if (brush.mono_pattern) {
        // EMR_CREATEMONOBRUSH: a 1-bit DIB with black and white in its colour table; where it
        // is used, the 0 bits take the text colour and the 1 bits the background.
        const std::uint32_t stride = ((static_cast<std::uint32_t>(p.width()) + 31) / 32) * 4;
        const std::uint32_t size = stride * static_cast<std::uint32_t>(p.height());
        const size_t at = w.begin(EMR_CREATEMONOBRUSH);
        w.u32(0);  // the handle index: the writer's
        w.u32(DIB_RGB_COLORS);
        w.u32(32);
        w.u32(48);
        w.u32(80);
        w.u32(size);
        w.u32(40);
        w.i32(p.width());
        w.i32(p.height());
        w.u16(1);
        w.u16(1);
        w.u32(0);
        w.u32(size);
        for (int i = 0; i < 4; ++i)
            w.u32(0);
        w.u32(0);           // black
        w.u32(0x00FFFFFF);  // white
        for (int y = p.height() - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(stride, 0);
            for (int x = 0; x < p.width(); ++x)
                if (qGray(p.pixel(x, y)) >= 128)
                    row[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            for (std::uint8_t v : row)
                w.u8(v);
        }
        w.end(at);
        attach(dc, std::move(w.bytes));
        return;
    }
    const size_t at = w.begin(EMR_CREATEDIBPATTERNBRUSHPT);
    w.u32(0);  // the handle index: the writer's
    w.u32(DIB_RGB_COLORS);
    w.u32(32);
    w.u32(40);
    w.u32(72);
    w.u32(static_cast<std::uint32_t>(p.width()) * static_cast<std::uint32_t>(p.height()) * 4);
    dib_header(w, p);
    dib_bits(w, p, false);
    w.end(at);
    attach(dc, std::move(w.bytes));
}

void hook_dx(DcObject& dc, const INT* dx, size_t count)
{
    if (!records_emf(dc) || !dx) return;
    // Not a record: type 0 marks the caller's advances for the text call that follows.
    Writer w;
    const size_t at = w.begin(0);
    for (size_t i = 0; i < count; ++i)
        w.i32(dx[i]);
    w.end(at);
    attach(dc, std::move(w.bytes));
}

void hook_gradient(DcObject& dc, const TRIVERTEX* v, ULONG n_vertices, const void* mesh, ULONG n_mesh, ULONG mode)
{
    if (!records_emf(dc)) return;
    std::vector<POINT> pts;
    for (ULONG i = 0; i < n_vertices; ++i)
        pts.push_back({v[i].x, v[i].y});
    Writer w;
    const size_t at = w.begin(EMR_GRADIENTFILL);
    w.rect(bounds_of(dc.st, pts.data(), pts.size()));
    w.u32(n_vertices);
    w.u32(n_mesh);
    w.u32(mode);
    for (ULONG i = 0; i < n_vertices; ++i) {
        w.i32(v[i].x);
        w.i32(v[i].y);
        w.u16(v[i].Red);
        w.u16(v[i].Green);
        w.u16(v[i].Blue);
        w.u16(v[i].Alpha);
    }
    for (ULONG m = 0; m < n_mesh; ++m) {
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[m];
            w.u32(t.Vertex1);
            w.u32(t.Vertex2);
            w.u32(t.Vertex3);
        } else {
            const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[m];
            w.u32(r.UpperLeft);
            w.u32(r.LowerRight);
        }
    }
    w.end(at);
    attach(dc, std::move(w.bytes));
}

void hook_dib(DcObject& dc, int x, int y, int w_, int h_, int sx, int sy, int sw, int sh, const BITMAPINFOHEADER& hd,
              const std::uint8_t* bits, size_t bits_size, DWORD rop)
{
    if (!records_emf(dc) || !bits || bits_size > (1u << 30)) return;
    // EMR_STRETCHDIBITS: destination and source, the header at 80, the bits after it.
    Writer w;
    const size_t at = w.begin(EMR_STRETCHDIBITS);
    const POINT corners[2] = {{x, y}, {far_edge(x, w_), far_edge(y, h_)}};
    w.rect(bounds_of(dc.st, corners, 2));
    w.point(x, y);
    w.point(sx, sy);
    w.point(sw, sh);
    const std::uint32_t off_bmi = 80, cb_bmi = 40, off_bits = off_bmi + cb_bmi;
    w.u32(off_bmi);
    w.u32(cb_bmi);
    w.u32(off_bits);
    w.u32(static_cast<std::uint32_t>(bits_size));
    w.u32(DIB_RGB_COLORS);
    w.u32(rop);
    w.point(w_, h_);
    w.u32(40);
    w.i32(hd.biWidth);
    w.i32(hd.biHeight);
    w.u16(hd.biPlanes);
    w.u16(hd.biBitCount);
    w.u32(hd.biCompression);
    w.u32(static_cast<std::uint32_t>(bits_size));
    w.i32(hd.biXPelsPerMeter);
    w.i32(hd.biYPelsPerMeter);
    w.u32(0);
    w.u32(0);
    w.bytes.insert(w.bytes.end(), bits, bits + bits_size);
    w.end(at);
    attach(dc, std::move(w.bytes));
}

void hook_alpha_blend(DcObject& dc, int x, int y, int w_, int h_, const QImage& pixels, BLENDFUNCTION bf)
{
    if (!records_emf(dc) || pixels.isNull()) return;
    const std::uint32_t blend =
        static_cast<std::uint32_t>(bf.BlendOp) | (static_cast<std::uint32_t>(bf.BlendFlags) << 8) |
        (static_cast<std::uint32_t>(bf.SourceConstantAlpha) << 16) | (static_cast<std::uint32_t>(bf.AlphaFormat) << 24);
    stretched_pixels(dc, EMR_ALPHABLEND, x, y, w_, h_, pixels, blend, bf.AlphaFormat != 0);
}

}  // namespace platform::gdi::emf
