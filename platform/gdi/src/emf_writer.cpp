// Enhanced-metafile writer. The metafile DC keeps a log of the calls it receives (the same
// lines the recording DC produces); at close the log is turned into records. Objects are
// described in the log by their attributes, so one record creates each distinct object and
// later selections reuse its handle index.
#include "emf_writer.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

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

// Splits "a, b, {c,d}, [e,f g,h], \"t\"" at the top-level separators.
std::vector<std::string> split_args(const std::string& s)
{
    std::vector<std::string> out;
    int depth = 0;
    bool quoted = false;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') quoted = !quoted;
        if (!quoted) {
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') --depth;
            if (depth == 0 && c == ',' && i + 1 < s.size() && s[i + 1] == ' ') {
                out.push_back(cur);
                cur.clear();
                ++i;
                continue;
            }
        }
        cur += c;
    }
    if (!cur.empty() || !out.empty()) out.push_back(cur);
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
    Builder(HDC shadow, const HeaderInfo& h) : shadow_(shadow), h_(h) {}
    ~Builder()
    {
        for (auto& [desc, font] : shadow_fonts_)
            DeleteObject(font);
    }

    std::vector<std::uint8_t> run(const std::string& log);

private:
    struct Selection {
        std::uint32_t pen = kStockFlag | BLACK_PEN, brush = kStockFlag | WHITE_BRUSH, font = kStockFlag | SYSTEM_FONT;
    };

    void header();
    void call(const std::string& name, const std::string& args);
    void text_call(const std::string& name, const std::string& args, const std::u16string& text, bool has_text);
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

    HDC shadow_;
    const HeaderInfo& h_;
    Writer w_;
    std::map<std::string, std::uint32_t> objects_;
    std::map<std::string, HFONT> shadow_fonts_;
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
    if (auto it = objects_.find(desc); it != objects_.end()) return it->second;
    if (next_ >= 0xFFFF) return std::nullopt;  // the handle table is full
    const std::uint32_t ih = next_++;
    objects_[desc] = ih;
    if (ext_pen) {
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
            // The pattern itself is not in the log; a mid grey stands in for it.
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
                it = shadow_fonts_.emplace(desc, CreateFontIndirectW(&lf)).first;
            }
            f = it->second;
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

void Builder::text_call(const std::string& name, const std::string& args, const std::u16string& text, bool has_text)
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
    SIZE total{};
    if (n > 0) GetTextExtentExPointW(shadow_, text.data(), n, 0, nullptr, ext_at.data(), &total);
    for (int i = 0; i < n; ++i)
        dx[static_cast<size_t>(i)] = ext_at[static_cast<size_t>(i)] - (i ? ext_at[static_cast<size_t>(i - 1)] : 0);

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

void Builder::call(const std::string& name, const std::string& args)
{
    const auto a = split_args(args);
    auto arg = [&](size_t i) { return i < a.size() ? num(a[i]) : 0; };
    auto i32 = [&](size_t i) { return static_cast<std::int32_t>(arg(i)); };
    if (name == "SelectObject") {
        if (!a.empty()) select(a[0]);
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
        // The log names a region by its bounding box, in device units as the record wants them.
        const std::int32_t mode = i32(1);
        const auto r = a[0] == "null" ? std::nullopt
                                      : rect_arg(a[0].substr(a[0].find('{') == std::string::npos ? 0 : a[0].find('{')));
        const size_t at = w_.begin(EMR_EXTSELECTCLIPRGN);
        if (!r) {
            if (mode != RGN_COPY) {
                w_.bytes.resize(at);
                return;
            }
            w_.u32(0);
            w_.u32(RGN_COPY);
        } else {
            // RegionData: header (size, type, rectangle count, size of the rectangles, bounds),
            // then the rectangles.
            w_.u32(32 + 16);
            w_.u32(static_cast<std::uint32_t>(mode));
            w_.u32(32);
            w_.u32(1);
            w_.u32(1);
            w_.u32(16);
            w_.rect(*r);
            w_.rect(*r);
        }
        w_.end(at);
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
        const std::string name = log.substr(pos, open - pos);
        if (name == "TextOutW" || name == "ExtTextOutW") {
            // The text is the last argument and may itself hold newlines and quotes: it ends at
            // the first `")` that closes a line followed by another call.
            const size_t quote = log.find('"', open);
            const size_t null_text = log.find("null)\n", open);
            if (null_text != std::string::npos && (quote == std::string::npos || null_text < quote) &&
                null_text < log.find('\n', open)) {
                text_call(name, log.substr(open + 1, null_text - open - 1), {}, false);
                pos = null_text + 6;
                continue;
            }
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

std::vector<std::uint8_t> write_from_calls(const std::string& log, HDC shadow, const HeaderInfo& header)
{
    Builder b(shadow, header);
    return b.run(log);
}

}  // namespace platform::gdi::emf
