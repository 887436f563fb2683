// Handle registry, stock objects and the creation, inspection and deletion of GDI objects.
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unordered_map>

#include "internal.h"

namespace platform::gdi {

GdiObjectBase::~GdiObjectBase() = default;

std::atomic<std::uint64_t> g_removals{0};

namespace {
std::recursive_mutex& registry_mutex()
{
    static std::recursive_mutex m;
    return m;
}
// Set once the registry has gone at exit: no handle is live after it.
std::atomic<bool> g_closed{false};

struct Registry {
    std::unordered_map<const GdiObjectBase*, std::unique_ptr<GdiObjectBase>> objects;
    ~Registry()
    {
        objects.clear();
        // Every thread forgets the handles it found live: none is any more.
        g_closed.store(true, std::memory_order_release);
        g_removals.fetch_add(1, std::memory_order_release);
    }
};

std::unordered_map<const GdiObjectBase*, std::unique_ptr<GdiObjectBase>>& registry()
{
    // The application object comes first, so that the objects (fonts, pictures, painters) go
    // before it at exit.
    static QGuiApplication* app = ensure_gui();
    (void)app;
    static Registry r;
    return r.objects;
}
}  // namespace

std::uint64_t new_serial()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The drawing thread's table lives outside thread-local storage: the library is loaded at run
// time, so each thread-local access is a call into the dynamic linker, and the handle checks are
// among the most frequent calls of a paint. The first thread to check a handle owns it; any other
// thread keeps a thread-local table of its own. Only the owner touches the shared one, and a
// thread that reuses a finished owner's identity cannot run beside it.
LiveHandles g_owner_live;
std::atomic<std::uintptr_t> g_owner{0};

namespace {
// The thread's own removals keep its table (the removed handle leaves it); another thread's
// removal empties it, as that handle may be among them.
thread_local LiveHandles t_live;

LiveHandles& live_handles()
{
    const std::uintptr_t self = this_thread();
    std::uintptr_t owner = g_owner.load(std::memory_order_relaxed);
    if (owner == 0 && g_owner.compare_exchange_strong(owner, self, std::memory_order_relaxed)) owner = self;
    return owner == self ? g_owner_live : t_live;
}
}  // namespace

void register_object(std::unique_ptr<GdiObjectBase> obj)
{
    std::lock_guard lock(registry_mutex());
    const GdiObjectBase* key = obj.get();
    registry().emplace(key, std::move(obj));
    // Removals only happen under the lock: a cache that has seen them all stays true with the
    // new handle in it, and the calls that select and use the object next find it there.
    LiveHandles& seen = live_handles();
    if (seen.removals == g_removals.load(std::memory_order_relaxed)) seen.add(key);
}

namespace {
// Asks the registry, under its lock, about a handle the thread's cache does not hold.
[[gnu::noinline]] bool look_up(const GdiObjectBase* h, LiveHandles& seen, std::uint64_t removals)
{
    if (seen.removals != removals) {
        seen = LiveHandles{};
        seen.removals = removals;
    }
    bool live;
    {
        std::lock_guard lock(registry_mutex());
        live = registry().count(h) != 0;
    }
    if (live) seen.add(h);
    return live;
}
}  // namespace

// The check of a handle the owner thread's table does not answer, or of another thread.
bool is_live_elsewhere(const GdiObjectBase* h)
{
    if (!h || g_closed.load(std::memory_order_acquire)) return false;
    LiveHandles& seen = live_handles();
    const std::uint64_t removals = g_removals.load(std::memory_order_acquire);
    if (seen.removals == removals && seen.has(h)) return true;
    return look_up(h, seen, removals);
}

void destroy_object(GdiObjectBase* h)
{
    std::unique_ptr<GdiObjectBase> doomed;
    {
        std::lock_guard lock(registry_mutex());
        auto it = registry().find(h);
        if (it == registry().end()) return;
        doomed = std::move(it->second);
        registry().erase(it);
        const std::uint64_t before = g_removals.fetch_add(1, std::memory_order_release);
        // This thread's cache, true up to this removal, stays true without the removed handle.
        LiveHandles& seen = live_handles();
        if (seen.removals == before) {
            seen.remove(h);
            seen.removals = before + 1;
        }
    }
}

Tracked* tracked(GdiObjectBase* h)
{
    if (!is_live(h)) return nullptr;
    // Every kind is final and tracked: its exact type gives the cast that a dynamic_cast across
    // the hierarchy would, for much less, and selecting and deleting ask it all the time.
    if (auto* p = exact<PenObject>(h)) return p;
    if (auto* b = exact<BrushObject>(h)) return b;
    if (auto* f = exact<FontObject>(h)) return f;
    if (auto* r = exact<RegionObject>(h)) return r;
    if (auto* bm = exact<BitmapObject>(h)) return bm;
    if (auto* dc = exact<DcObject>(h)) return dc;
    if (auto* pal = exact<PaletteObject>(h)) return pal;
    if (auto* m = exact<MetaFileObject>(h)) return m;
    return dynamic_cast<Tracked*>(h);
}

void hold_state(const DcState& s)
{
    add_ref(s.pen);
    add_ref(s.brush);
    add_ref(s.font);
    add_ref(s.bitmap);
    add_ref(s.palette);
}

void release_state(const DcState& s)
{
    release(s.pen);
    release(s.brush);
    release(s.font);
    release(s.bitmap);
    release(s.palette);
}

QGuiApplication* ensure_gui()
{
    // Fonts and painters need a GUI application object. Programs create their own; tools and tests
    // that only draw get an off-screen one.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        if (QCoreApplication::instance()) return nullptr;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "platform-gdi";
        static char* argv[] = {name, nullptr};
        static QGuiApplication own(argc, argv);
        app = &own;
    }
    register_font_substitutes();
    return app;
}

COLORREF resolve_color(COLORREF c)
{
    // 0x02bbggrr (palette-relative RGB) draws as its RGB; 0x01 palette indices have no palette
    // on a true-colour surface and draw black as an unrealised palette would.
    if ((c >> 24) == 0x01) return 0;
    return c & 0x00FFFFFF;
}

namespace {
template <class T> T* make_stock(T* obj)
{
    obj->stock = true;
    return obj;
}

LOGFONTW default_logfont(LONG height, const char16_t* face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return lf;
}
}  // namespace

PenObject* stock_pen(int index)
{
    static PenObject* white = [] {
        auto* p = make_stock(make_object<PenObject>());
        p->color = 0xFFFFFF;
        return p;
    }();
    static PenObject* black = make_stock(make_object<PenObject>());
    static PenObject* null_pen = [] {
        auto* p = make_stock(make_object<PenObject>());
        p->style = PS_NULL;
        return p;
    }();
    static PenObject* dc_pen = [] {
        auto* p = make_stock(make_object<PenObject>());
        p->dc_pen = true;
        return p;
    }();
    switch (index) {
    case WHITE_PEN:
        return white;
    case BLACK_PEN:
        return black;
    case NULL_PEN:
        return null_pen;
    case DC_PEN:
        return dc_pen;
    default:
        return nullptr;
    }
}

BrushObject* stock_brush(int index)
{
    // Made once, as a static's first use makes it: a call_once would reach its state through
    // thread-local storage on every call.
    struct Brushes {
        BrushObject* plain[6] = {};
        BrushObject* dc_brush = nullptr;
    };
    static const Brushes brushes = [] {
        Brushes b;
        const COLORREF colors[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int i = 0; i < 5; ++i) {
            b.plain[i] = make_stock(make_object<BrushObject>());
            b.plain[i]->color = colors[i];
        }
        b.plain[5] = make_stock(make_object<BrushObject>());
        b.plain[5]->style = BS_NULL;
        b.dc_brush = make_stock(make_object<BrushObject>());
        b.dc_brush->dc_brush = true;
        return b;
    }();
    if (index >= 0 && index <= NULL_BRUSH) return brushes.plain[index];
    return index == DC_BRUSH ? brushes.dc_brush : nullptr;
}

FontObject* stock_font(int index)
{
    // The suite's Japanese user interface face stands in for every stock font; the fixed-pitch
    // ones use its monospaced form.
    static FontObject* prop = [] {
        auto* f = make_stock(make_object<FontObject>());
        f->lf = default_logfont(-12, u"ＭＳ Ｐゴシック");
        return f;
    }();
    static FontObject* fixed = [] {
        auto* f = make_stock(make_object<FontObject>());
        f->lf = default_logfont(-12, u"ＭＳ ゴシック");
        f->lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        return f;
    }();
    static FontObject* system = [] {
        auto* f = make_stock(make_object<FontObject>());
        f->lf = default_logfont(16, u"ＭＳ Ｐゴシック");
        f->lf.lfWeight = FW_BOLD;
        return f;
    }();
    switch (index) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return fixed;
    case ANSI_VAR_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        return prop;
    case SYSTEM_FONT:
        return system;
    default:
        return nullptr;
    }
}

BitmapObject* stock_bitmap()
{
    // The 1x1 monochrome bitmap that a new memory DC starts with.
    static BitmapObject* bmp = [] {
        auto* b = make_stock(make_object<BitmapObject>());
        b->image = QImage(1, 1, QImage::Format_RGB32);
        b->image.fill(Qt::white);
        b->mono = true;
        b->bits_pixel = 1;
        return b;
    }();
    return bmp;
}

PaletteObject* stock_palette()
{
    static PaletteObject* pal = [] {
        auto* p = make_stock(make_object<PaletteObject>());
        p->entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        return p;
    }();
    return pal;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ GetStockObject(int index)
try {
    // Drawing code asks for stock objects all the time: one table answers, made on first use.
    static const auto objects = [] {
        std::array<HGDIOBJ, DC_PEN + 1> all{};
        for (int i = 0; i <= DC_PEN; ++i) {
            if (auto* p = stock_pen(i))
                all[i] = p;
            else if (auto* b = stock_brush(i))
                all[i] = b;
            else if (auto* f = stock_font(i))
                all[i] = f;
            else if (i == DEFAULT_PALETTE)
                all[i] = stock_palette();
        }
        return all;
    }();
    return index >= 0 && index <= DC_PEN ? objects[static_cast<size_t>(index)] : nullptr;
} catch (...) {
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ h)
try {
    Tracked* t = tracked(h);
    if (!t || exact<DcObject>(h) || exact<MetaFileObject>(h)) return FALSE;
    if (t->stock) return TRUE;
    if (t->selections > 0) {
        // Still selected somewhere: it goes when the last DC lets go of it.
        t->delete_pending = true;
        return TRUE;
    }
    destroy_object(h);
    return TRUE;
} catch (...) {
    return FALSE;
}

DWORD GetObjectType(HGDIOBJ h)
try {
    if (!is_live(h)) return 0;
    if (auto* p = exact<PenObject>(h)) return p->extended ? OBJ_EXTPEN : OBJ_PEN;
    if (exact<BrushObject>(h)) return OBJ_BRUSH;
    if (exact<FontObject>(h)) return OBJ_FONT;
    if (exact<BitmapObject>(h)) return OBJ_BITMAP;
    if (exact<RegionObject>(h)) return OBJ_REGION;
    if (exact<PaletteObject>(h)) return OBJ_PAL;
    if (auto* m = exact<MetaFileObject>(h)) return m->enhanced ? OBJ_ENHMETAFILE : OBJ_METAFILE;
    if (auto* dc = exact<DcObject>(h)) return dc->object_type;
    return 0;
} catch (...) {
    return 0;
}

int GetObjectW(HGDIOBJ h, int size, LPVOID out)
try {
    if (!is_live(h) || size < 0) return 0;
    auto put = [&](const auto& value) -> int {
        const int need = static_cast<int>(sizeof(value));
        if (!out) return need;
        if (size < need) return 0;
        std::memcpy(out, &value, sizeof(value));
        return need;
    };
    if (auto* p = exact<PenObject>(h)) {
        if (p->extended) {
            // EXTLOGPEN with its style entries following the structure.
            const int entries = static_cast<int>(p->user_style.size());
            const int need =
                static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * std::max(entries, 1));
            if (!out) return need;
            if (size < need) return 0;
            EXTLOGPEN elp{};
            elp.elpPenStyle = p->style;
            elp.elpWidth = static_cast<DWORD>(p->width);
            elp.elpBrushStyle = p->brush_style;
            elp.elpColor = p->color;
            elp.elpHatch = p->hatch;
            elp.elpNumEntries = static_cast<DWORD>(entries);
            std::memcpy(out, &elp, offsetof(EXTLOGPEN, elpStyleEntry));
            auto* dst = static_cast<BYTE*>(out) + offsetof(EXTLOGPEN, elpStyleEntry);
            if (entries) std::memcpy(dst, p->user_style.data(), sizeof(DWORD) * entries);
            return need;
        }
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        return put(lp);
    }
    if (auto* b = exact<BrushObject>(h)) {
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        return put(lb);
    }
    if (auto* f = exact<FontObject>(h)) return put(f->lf);
    if (auto* bm = exact<BitmapObject>(h)) {
        BITMAP info{};
        info.bmWidth = bm->image.width();
        info.bmHeight = bm->image.height();
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(bm->bits_pixel);
        info.bmWidthBytes = ((info.bmWidth * bm->bits_pixel + 15) / 16) * 2;
        info.bmBits = bm->dib.empty() ? nullptr : bm->dib.data();
        return put(info);
    }
    if (auto* pal = exact<PaletteObject>(h)) {
        WORD n = static_cast<WORD>(pal->entries.size());
        return put(n);
    }
    return 0;
} catch (...) {
    return 0;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount, const DWORD* styles)
try {
    if (!lb) return nullptr;
    const DWORD kind = style & PS_STYLE_MASK;
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (kind > PS_ALTERNATE) return nullptr;
    if (!geometric && width != 1) return nullptr;  // cosmetic pens are one pixel wide
    if (geometric && kind == PS_ALTERNATE) return nullptr;
    if (kind == PS_USERSTYLE) {
        if (styleCount == 0 || styleCount > 16 || !styles) return nullptr;
        bool any = false;
        for (DWORD i = 0; i < styleCount; ++i)
            any = any || styles[i] != 0;
        if (!any) return nullptr;
    } else if (styleCount != 0 || styles) {
        return nullptr;
    }
    if (width > static_cast<DWORD>(kMaxCoord)) return nullptr;
    auto* p = make_object<PenObject>();
    p->style = style;
    p->width = geometric ? static_cast<int>(width) : 0;
    p->extended = true;
    p->brush_style = lb->lbStyle;
    p->hatch = lb->lbHatch;
    p->color = lb->lbStyle == BS_NULL ? 0 : lb->lbColor;
    if (lb->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    if (kind == PS_USERSTYLE) p->user_style.assign(styles, styles + styleCount);
    return p;
} catch (...) {
    return nullptr;
}

HPEN CreatePen(int style, int width, COLORREF color)
try {
    if (style < 0 || style > static_cast<int>(PS_INSIDEFRAME)) return nullptr;
    auto* p = make_object<PenObject>();
    p->style = static_cast<DWORD>(style);
    p->width = std::clamp(width, 0, kMaxCoord);
    p->color = color;
    return p;
} catch (...) {
    return nullptr;
}

HPEN CreatePenIndirect(const LOGPEN* lp)
try {
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
} catch (...) {
    return nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
try {
    auto* b = make_object<BrushObject>();
    b->color = color;
    return b;
} catch (...) {
    return nullptr;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
try {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto* b = make_object<BrushObject>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    return b;
} catch (...) {
    return nullptr;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
try {
    auto* bm = as<BitmapObject>(bitmap);
    if (!bm || bm->image.isNull()) return nullptr;
    auto* b = make_object<BrushObject>();
    b->style = BS_PATTERN;
    // The brush keeps its own copy: the bitmap may be changed or deleted afterwards.
    b->pattern = bm->image.copy();
    b->mono_pattern = bm->mono;
    return b;
} catch (...) {
    return nullptr;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
try {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto* b = make_object<BrushObject>();
        b->style = BS_NULL;
        return b;
    }
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
        return nullptr;
    }
} catch (...) {
    return nullptr;
}

HBRUSH GetSysColorBrush(int index)
try {
    if (index < 0 || index > 64) return nullptr;
    static std::unordered_map<int, BrushObject*> brushes;
    static std::mutex m;
    std::lock_guard lock(m);
    BrushObject*& b = brushes[index];
    const COLORREF c = GetSysColor(index);
    if (!b) {
        b = make_object<BrushObject>();
        b->stock = true;
    }
    b->color = c;
    return b;
} catch (...) {
    return nullptr;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf)
try {
    if (!lf) return nullptr;
    auto* f = make_object<FontObject>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;  // a face name without its terminator is cut
    return f;
} catch (...) {
    return nullptr;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face)
try {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) {
        size_t n = std::char_traits<char16_t>::length(face);
        n = std::min<size_t>(n, LF_FACESIZE - 1);
        std::char_traits<char16_t>::copy(lf.lfFaceName, face, n);
    }
    return CreateFontIndirectW(&lf);
} catch (...) {
    return nullptr;
}

namespace {
constexpr int kMaxBitmapSide = 1 << 15;
constexpr long long kMaxBitmapPixels = 1LL << 28;

bool bitmap_size_ok(long long w, long long h)
{
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels;
}
}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
try {
    if (planes != 1 || !bitmap_size_ok(width, height)) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 32 && bitsPerPixel != 24) return nullptr;
    auto* b = make_object<BitmapObject>();
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    b->bits_pixel = static_cast<int>(bitsPerPixel);
    b->mono = bitsPerPixel == 1;
    if (bits) {
        // Device-dependent bitmap bits: rows padded to 16 bits; 1 = white for monochrome.
        const auto* src = static_cast<const BYTE*>(bits);
        const int stride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(b->image.scanLine(y));
            const BYTE* row = src + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                if (bitsPerPixel == 1)
                    line[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                else if (bitsPerPixel == 24)
                    line[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                else
                    line[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
            }
        }
    }
    return b;
} catch (...) {
    return nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !bitmap_size_ok(width, height)) return nullptr;
    // A memory DC that still has its initial bitmap makes monochrome bitmaps, as it is.
    const bool mono = dc->target == Target::Memory && dc->st.bitmap && dc->st.bitmap->mono;
    auto* b = make_object<BitmapObject>();
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    b->mono = mono;
    b->bits_pixel = mono ? 1 : 32;
    return b;
} catch (...) {
    return nullptr;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, void* section, DWORD offset)
try {
    if (bits) *bits = nullptr;
    if (!bmi || usage != DIB_RGB_COLORS || section || offset) return nullptr;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // 32-bit top-down sections: their bytes are the raster itself, row after row.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB)
        return nullptr;
    if (h.biHeight >= 0) return nullptr;
    const long long w = h.biWidth, height = -static_cast<long long>(h.biHeight);
    if (!bitmap_size_ok(w, height)) return nullptr;
    auto* b = make_object<BitmapObject>();
    b->dib.assign(static_cast<size_t>(w * height * 4), 0);
    b->image = QImage(b->dib.data(), static_cast<int>(w), static_cast<int>(height), static_cast<qsizetype>(w * 4),
                      QImage::Format_RGB32);
    b->bits_pixel = 32;
    if (bits) *bits = b->dib.data();
    return b;
} catch (...) {
    return nullptr;
}

HPALETTE CreatePalette(const LOGPALETTE* lp)
try {
    if (!lp || lp->palNumEntries == 0 || lp->palVersion != 0x300) return nullptr;
    auto* p = make_object<PaletteObject>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return p;
} catch (...) {
    return nullptr;
}

namespace platform {

const QImage* BitmapImage(HBITMAP bitmap)
try {
    auto* b = as<BitmapObject>(bitmap);
    if (!b) return nullptr;
    gdi::settle(*b);  // the caller may copy the image: no painter may keep writing into it
    return &b->image;
} catch (...) {
    return nullptr;
}

HBITMAP CreateBitmapFromImage(const QImage& image)
try {
    if (image.isNull() || !bitmap_size_ok(image.width(), image.height())) return nullptr;
    auto* b = make_object<BitmapObject>();
    b->image = image.convertToFormat(QImage::Format_RGB32);
    return b;
} catch (...) {
    return nullptr;
}

}  // namespace platform
