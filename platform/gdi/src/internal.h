#pragma once
// Objects behind the handles and the device-context state shared by the drawing sources.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/qt.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class QPdfWriter;
class QIODevice;
class QPagedPaintDevice;
class QGuiApplication;

namespace platform::gdi {

// Reference counting shared by every object kind: an object stays alive while a DC (or a saved
// DC state) has it selected, even after DeleteObject, and goes when the last selection ends.
struct Tracked {
    int selections = 0;
    bool stock = false;
    bool delete_pending = false;
    virtual ~Tracked() = default;
};

// A number no other object of the process has had: what a cache keys on, where an address can
// come back for a new object once the old one is gone.
std::uint64_t new_serial();

struct PenObject final : PenHandle, Tracked {
    const std::uint64_t serial = new_serial();
    DWORD style = PS_SOLID;  // full style word: type, style, end cap, join
    int width = 0;           // logical units; 0 = one device pixel
    COLORREF color = 0;
    bool extended = false;  // made by ExtCreatePen
    UINT brush_style = BS_SOLID;
    ULONG_PTR hatch = 0;
    std::vector<DWORD> user_style;
    bool dc_pen = false;  // the DC_PEN stock object: colour comes from the DC
};

struct BitmapObject;

struct BrushObject final : BrushHandle, Tracked {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;  // BS_PATTERN: the 8x8 (or larger) pattern, RGB32
    bool mono_pattern = false;
    bool dc_brush = false;
};

struct FontObject final : FontHandle, Tracked {
    LOGFONTW lf{};
};

struct DcObject;

struct BitmapObject final : BitmapHandle, Tracked {
    ~BitmapObject() override;  // ends a painter still open on the image
    QImage image;              // RGB32
    bool mono = false;
    int bits_pixel = 32;
    std::vector<uchar> dib;          // storage of a DIB section (the image wraps it)
    int selected_in = 0;             // a bitmap can be selected into one memory DC at a time
    DcObject* painted_by = nullptr;  // the DC whose kept painter is open on the image
};

// Ends any painter kept open on the bitmap's image: before the image is handed out, replaced or
// shared, so that no painter writes into pixels someone else now holds.
void settle(BitmapObject& bm);

struct RegionObject final : RegionHandle, Tracked {
    QRegion region;
};

struct PaletteObject final : PaletteHandle, Tracked {
    std::vector<PALETTEENTRY> entries;
};

struct MetaFileObject final : EnhMetaFileHandle, Tracked {
    QPicture picture;
    RECT bounds{};    // 0.01 mm
    RECT frame_px{};  // the recorded area in reference device pixels
    std::u16string description;
    bool enhanced = true;
};

enum class Target { Memory, Device, Painter, Pdf, Picture, Recording };

struct DcState {
    PenObject* pen = nullptr;
    BrushObject* brush = nullptr;
    FontObject* font = nullptr;
    BitmapObject* bitmap = nullptr;
    PaletteObject* palette = nullptr;
    int map_mode = MM_TEXT;
    POINT win_org{0, 0}, vp_org{0, 0};
    SIZE win_ext{1, 1}, vp_ext{1, 1};
    int bk_mode = OPAQUE;
    COLORREF bk_color = 0xFFFFFF;
    COLORREF text_color = 0;
    UINT text_align = 0;
    int rop2 = R2_COPYPEN;
    int fill_mode = ALTERNATE;
    int stretch_mode = BLACKONWHITE;
    int arc_dir = AD_COUNTERCLOCKWISE;
    POINT brush_org{0, 0};
    POINT cur{0, 0};
    bool has_clip = false;
    QRegion clip;  // device units
    COLORREF dc_pen = 0;
    COLORREF dc_brush = 0xFFFFFF;
};

struct PathState {
    bool open = false;   // between BeginPath and EndPath
    bool ready = false;  // closed by EndPath, not yet used
    QPainterPath path;   // device units
};

struct FontCache {
    const FontObject* font = nullptr;
    int em_px = 0;
    QFont qfont;
    std::optional<QFontMetricsF> metrics;
    bool vertical = false;  // an "@" face: CJK glyphs stand upright along the rotated baseline
    LOGFONTW lf{};
    double scale_x = 1, scale_y = 1;  // the mapping the font was realised for
    int dpi_y = 96;
    int ascent = 0, descent = 0, internal_leading = 0, external_leading = 0;
    int avg_width = 0, max_width = 0;
    std::unordered_map<char32_t, int> advances;  // per-character advances, device pixels
    // Glyphs of the font by character and the laid-out runs of texts drawn recently (text.cpp).
    std::shared_ptr<struct TextLayouts> layouts;
};

// How a line of a one-pixel pen copied onto a colour raster is written straight into the raster
// (render.cpp): its image and colour, whether its ends are capped (a geometric pen of one pixel
// with square or round ends), and its dashes. No image when the line must go through the painter.
struct ThinLine {
    QImage* img = nullptr;
    QRgb colour = 0;
    bool caps = false;
    bool styled = false;  // a styled pen: its lines are walked, never filled as runs
    // A styled pen's dashes as the stroker keeps them: the ends of the dashes and gaps from the
    // pattern's start, in 64ths of a pixel, walked forwards and (for a line drawn backwards)
    // from the pattern's end. No dashes for a solid line.
    static constexpr int kMaxDashes = 32;
    int dashes = 0;
    int length = 0;
    int forward[kMaxDashes] = {};
    int backward[kMaxDashes] = {};
    bool whole_pixels = true;  // every dash and gap a pixel long or more
    // Dashes and gaps of whole pixels from the pattern's start, the pattern at most kMaxPeriod
    // pixels long (the common dotted and dashed lines): `period` pixels, and for each pixel of the
    // pattern, walked forwards [0] and backwards [1], whether it is lit and how many pixels from
    // it on, up to the pattern's end, are lit or dark as it is. No period otherwise.
    static constexpr int kMaxPeriod = 64;
    int period = 0;
    std::uint8_t lit[2][kMaxPeriod] = {};
    std::uint8_t alike[2][kMaxPeriod] = {};
    // The lit places of the pattern in order, each way, and how many there are.
    std::uint8_t lit_at[2][kMaxPeriod] = {};
    int lit_count[2] = {};
};

// A context's ThinLine with what it was worked out from: the pen, the raster and its kind, the
// raster operation, the horizontal scale (a geometric pen's width and dashes) and the pen's colour.
// A line drawn after another with the same pen, or with a pen made alike (a drawing often makes
// its pen afresh for each figure, and takes turns with a few), finds it here.
struct KeptThinLine {
    bool valid = false;
    const PenObject* pen = nullptr;
    std::uint64_t serial = 0;
    // What the pen was made with, apart from its colour (below).
    DWORD style = 0;
    int width = 0;
    bool extended = false;
    UINT brush_style = 0;
    ULONG_PTR hatch = 0;
    std::vector<DWORD> user_style;
    bool dc_pen = false;
    const QImage* img = nullptr;
    int format = 0;
    bool mono = false;
    int rop2 = 0;
    LONG vp_cx = 0, win_cx = 0;
    COLORREF colour = 0;
    ThinLine line;
};

struct DcObject final : DeviceContextHandle, Tracked {
    DcObject();
    ~DcObject() override;  // ends an open painter before its device goes

    Target target = Target::Memory;
    DWORD object_type = OBJ_MEMDC;
    int technology = DT_RASDISPLAY;
    int dpi_x = 96, dpi_y = 96;
    int width_px = 1, height_px = 1;  // HORZRES, VERTRES
    int phys_w = 0, phys_h = 0, phys_off_x = 0, phys_off_y = 0;
    int bits_pixel = 32;

    DcState st;
    std::vector<DcState> saved;
    PathState path;
    std::list<FontCache> font_caches;  // most recently used first; references stay valid

    QPaintDevice* device = nullptr;
    QPainter* painter_ext = nullptr;
    QTransform base_transform;
    std::unique_ptr<QIODevice> pdf_sink;  // the memory a CreatePdfMemoryDC writer writes into
    bool pdf_ended = false;               // EndDoc finished the document
    std::u16string pdf_path;              // the file a CreatePdfDC writer writes
    // The characters drawn into a PDF document: its text maps are mended against them at EndDoc.
    std::unique_ptr<std::bitset<0x10000>> pdf_drawn;
    std::unique_ptr<QPdfWriter> pdf;      // owned PDF writer of CreatePdfDC
    QPagedPaintDevice* paged = nullptr;   // the page device of a printer or PDF DC
    std::unique_ptr<QPicture> picture;
    std::unique_ptr<QPainter> painter_own;  // declared after its devices: it ends first
    int pages = 0;
    bool in_page = false;
    bool aborting = false;
    PrintJobHooks job;  // a printer job's start and end of document (platform/print)
    RECT meta_bounds{};
    std::u16string meta_desc, meta_file;
    BitmapObject* owned_bitmap = nullptr;  // the recording DC's own surface

    bool recording = false;
    std::string log;
    // An enhanced-metafile DC: what the text log cannot carry (points of several figures,
    // bitmaps, regions, patterns, advances) travels as data the log names by index.
    std::vector<std::vector<std::uint8_t>> emf_data;

    // A memory DC keeps one painter open on its bitmap between drawing calls: opening a painter
    // costs more than most single calls draw.
    std::unique_ptr<QPainter> kept;
    BitmapObject* kept_on = nullptr;
    // What the drawing calls set at the kept painter's own level, outside the save and restore
    // around each of them: its render hints once it is opened, and the clip (kept_clip, or none)
    // while the context's clip stays the same.
    bool kept_settled = false;
    bool kept_clipped = false;
    QRegion kept_clip;
    QPainter& surface_painter();  // the kept painter, opened on the selected bitmap if need be
    void end_painting();

    // A metafile's picture painter holds the transform, hints and clip the drawing calls share at
    // a save level of its own, set again only when they change: the picture records every state
    // it is given, and setting them around each call made most of its bytes. Dropping the clip
    // restores that level, so that a call without one draws as on the painter's own state.
    // The pen of the last drawing stays set at that level too (see render): a drawing that
    // strokes with the painter's own pen rather than one it sets (a picture played into this
    // one) sets picture_pen, the pen the painter began with, first.
    bool picture_settled = false;
    bool picture_clipped = false;
    QRegion picture_clip;
    QPen picture_pen;
    void end_picture_level();  // before the picture painter ends

    KeptThinLine thin_lines[4];
    unsigned next_thin_line = 0;  // the one a new pen replaces: each in turn

    // Where strokes with a raster operation are drawn before they combine with the raster; all
    // transparent between calls, so that only the pixels a stroke touched need looking at.
    QImage stroke_layer;

    QImage* raster();            // the raster of a memory-like DC, else nullptr
    QPainter* device_painter();  // the painter of a device-like DC, else nullptr
};

// Handle registry.
void register_object(std::unique_ptr<GdiObjectBase> obj);
void destroy_object(GdiObjectBase* h);
Tracked* tracked(GdiObjectBase* h);

// The handles a thread found live, made or looked up last, while the removals it has seen are
// all there were: drawing asks about the same context and tools call after call, and the
// registry's lock and lookup cost more than many a drawing call. One place per handle, chosen
// by its address: a lookup is one comparison, and a handle that lands on an occupied place only
// pushes the other out (it is looked up again if asked for).
struct LiveHandles {
    static constexpr unsigned kSize = 1024;
    const GdiObjectBase* handles[kSize] = {};
    std::uint64_t removals = ~std::uint64_t{0};
    static unsigned place(const GdiObjectBase* h)
    {
        const auto a = reinterpret_cast<std::uintptr_t>(h);
        return static_cast<unsigned>((a >> 4) ^ (a >> 14)) % kSize;
    }
    void add(const GdiObjectBase* h) { handles[place(h)] = h; }
    bool has(const GdiObjectBase* h) const { return handles[place(h)] == h; }
    void remove(const GdiObjectBase* h)
    {
        if (has(h)) handles[place(h)] = nullptr;
    }
};

// The drawing thread's table (objects.cpp): the first thread to check a handle owns it, and only
// that thread touches it. Hidden, so that the checks reach it without the global offset table.
#define GDI_HIDDEN __attribute__((visibility("hidden")))
extern LiveHandles g_owner_live GDI_HIDDEN;
extern std::atomic<std::uintptr_t> g_owner GDI_HIDDEN;
// Bumped after each object leaves the registry (and once when the registry goes at exit): a
// handle found live stays live until then.
extern std::atomic<std::uint64_t> g_removals GDI_HIDDEN;
#undef GDI_HIDDEN

// The calling thread as a number no other running thread has and that is never 0: its thread
// pointer, read from its register where the compiler offers that (the value pthread_self gives,
// without a call).
inline std::uintptr_t this_thread()
{
#if defined(__x86_64__) && defined(__has_builtin)
#if __has_builtin(__builtin_thread_pointer)
    return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
#endif
#endif
    return static_cast<std::uintptr_t>(pthread_self());
}

// Whether `h` is an object of this library that is still there. Inline for the drawing thread
// finding the handle in its table, as nearly every check does: nearly every call asks it, often
// for its context and for an object. No owner yet (0) matches no thread; the registry gone at
// exit bumps the removals, so a table that has seen them all predates it.
bool is_live_elsewhere(const GdiObjectBase* h);
[[gnu::always_inline]] inline bool is_live(const GdiObjectBase* h)
{
    if (h && g_owner.load(std::memory_order_relaxed) == this_thread() && g_owner_live.has(h) &&
        g_owner_live.removals == g_removals.load(std::memory_order_acquire)) [[likely]]
        return true;
    return is_live_elsewhere(h);
}
// The object as its concrete kind, or null. Every kind is final, so comparing the dynamic type
// answers what a dynamic_cast would, for a fraction of its price: nearly every call asks it.
// The type records are compared by address: every object is made in this library, whose kinds
// have one record each, and comparing records by name would compare the names' text each time
// the kinds differ (as a call trying one kind after another mostly finds).
template <class T> T* exact(GdiObjectBase* h)
{
    static_assert(std::is_final_v<T>);
    return h && &typeid(*h) == &typeid(T) ? static_cast<T*>(h) : nullptr;
}
template <class T> T* as(GdiObjectBase* h)
{
    return is_live(h) ? exact<T>(h) : nullptr;
}
template <class T, class... A> T* make_object(A&&... a)
{
    auto obj = std::make_unique<T>(std::forward<A>(a)...);
    T* raw = obj.get();
    register_object(std::move(obj));
    return raw;
}
// Inline into every call: nearly every call begins with it.
[[gnu::always_inline]] inline DcObject* dc_of(HDC h)
{
    return is_live(h) ? exact<DcObject>(h) : nullptr;
}
inline void add_ref(Tracked* t)
{
    if (t) ++t->selections;
}
// Ends a selection of `obj` (a pen, brush, font, bitmap or palette a DC or a saved state holds):
// the object goes if it was deleted while selected. A held object is live by its selection, so
// no handle check is needed.
template <class T> void release(T* obj)
{
    static_assert(std::is_base_of_v<Tracked, T> && std::is_base_of_v<GdiObjectBase, T>);
    if (!obj) return;
    Tracked& t = *obj;
    if (t.selections > 0) --t.selections;
    if (t.selections == 0 && t.delete_pending && !t.stock) destroy_object(obj);
}
void hold_state(const DcState& s);
void release_state(const DcState& s);

QGuiApplication* ensure_gui();
PenObject* stock_pen(int index);
BrushObject* stock_brush(int index);
FontObject* stock_font(int index);
BitmapObject* stock_bitmap();
PaletteObject* stock_palette();
void init_dc(DcObject& dc);  // selects the default objects and sets the metrics

// Coordinates.
constexpr int kMaxCoord = 1 << 27;  // device coordinates beyond this are clamped
inline int clamp_coord(long long v)
{
    return static_cast<int>(v < -kMaxCoord ? -kMaxCoord : (v > kMaxCoord ? kMaxCoord : v));
}
struct Scale {
    double sx = 1, sy = 1;
};
Scale scale_of(const DcState& s);
// Whether window and viewport extents are equal (and not zero): the scale is then exactly 1 and
// a mapping only moves points, in whole units.
inline bool unscaled(const DcState& s)
{
    return s.vp_ext.cx == s.win_ext.cx && s.vp_ext.cy == s.win_ext.cy && s.win_ext.cx != 0 && s.win_ext.cy != 0;
}
POINT to_device_scaled(const DcState& s, POINT p);
POINT to_logical_scaled(const DcState& s, POINT p);
// Points map inline when the mapping only moves them, as a screen's drawing mostly does: every
// point of every call is mapped.
inline POINT to_device(const DcState& s, POINT p)
{
    if (unscaled(s)) [[likely]]
        return {clamp_coord(static_cast<long long>(p.x) - s.win_org.x + s.vp_org.x),
                clamp_coord(static_cast<long long>(p.y) - s.win_org.y + s.vp_org.y)};
    return to_device_scaled(s, p);
}
inline POINT to_logical(const DcState& s, POINT p)
{
    if (unscaled(s)) [[likely]]
        return {clamp_coord(static_cast<long long>(p.x) - s.vp_org.x + s.win_org.x),
                clamp_coord(static_cast<long long>(p.y) - s.vp_org.y + s.win_org.y)};
    return to_logical_scaled(s, p);
}
// Normalised, right/bottom exclusive.
inline QRect device_rect(const DcState& s, int l, int t, int r, int b)
{
    const POINT a = to_device(s, {l, t}), c = to_device(s, {r, b});
    const int x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x);
    const int y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}
double device_length_x(const DcState& s, double v);
double device_length_y(const DcState& s, double v);

// Colours.
inline QRgb to_rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF to_colorref(QRgb c)
{
    return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)));
}
COLORREF resolve_color(COLORREF c);  // system-colour indices and palette forms to plain RGB

// Rendering.
// Runs `fn` with a painter in device units on the DC's surface with clipping applied. `rop2`
// applies the DC's binary raster operation to every pixel the call sets.
// `bounds`, when given, is a device rectangle that holds everything the call draws.
// `pen` and `font`, when given, are the pen `fn` strokes with and the font it writes in: a
// metafile's picture sets them beforehand at the level it keeps, so that a run of drawings with
// one pen or font records it once.
void render(DcObject& dc, const std::function<void(QPainter&)>& fn, bool rop2 = true, const QRect* bounds = nullptr,
            const QPen* pen = nullptr, const QFont* font = nullptr);
// Draws a stroke along `outline` (device units; nothing is filled) as render() does with the DC's
// binary raster operation. `margin` is how far the pen reaches from the outline. On a raster the
// operation then visits only the pixels within that reach, not the outline's bounding box.
void render_stroke(DcObject& dc, const std::function<void(QPainter&)>& fn, const QPainterPath& outline, int margin,
                   const QPen* pen = nullptr);
// Applies the ternary raster operation `rop` to the device rectangle `r`, with `src` (already at
// the size of `r`, or null) and the DC's brush as pattern. `src_opaque` says that the fourth
// byte of every source pixel is 0xFF (which a DIB section's caller-written pixels need not be).
void raster_op(DcObject& dc, const QRect& r, const QImage* src, DWORD rop, bool src_opaque = false);
// Draws a line with a one-pixel pen, solid or dashed, copied onto a colour raster, straight into
// the raster: the pixels Qt's thin-line stroker sets for it alone, through the same clip. A solid
// line along one row or one column is filled as runs, without the stroker's walk pixel by pixel
// through the clip; any other is walked pixel by pixel. False when the line or the context is
// not of that kind, or the clip has too many pieces for the walk (nothing is drawn).
bool draw_thin_line(DcObject& dc, QPointF a, QPointF b);
QPainter::CompositionMode composition_for(int rop2);
// Draws `img` over the device rectangle `r`: as it is when it has r's size, else scaled by the
// painter (a large area computed at a reduced size, or a source stretched while it is drawn).
inline void draw_image_over(QPainter& p, const QRect& r, const QImage& img)
{
    if (img.size() == r.size())
        p.drawImage(r.topLeft(), img);
    else
        p.drawImage(QRectF(r), img);
}  // Qt's raster operation for an R2 code
QPen make_pen(const DcObject& dc, const PenObject* pen, bool for_background = false);
QBrush make_brush(const DcObject& dc, const BrushObject* brush, bool background = false);
bool pen_visible(const DcObject& dc);
bool brush_visible(const DcObject& dc, const BrushObject* brush);
bool pen_styled(const DcObject& dc);
double pen_device_width(const DcObject& dc);  // 1 for cosmetic pens
// How far past a figure's control points a stroke may paint, in device pixels (bounded).
int stroke_margin(const DcObject& dc, double factor = 1);
// Fills and strokes a device path with the selected brush and pen (each optional).
void draw_path(DcObject& dc, const QPainterPath& path, bool fill, bool stroke);
// Fills `fill` and then strokes `stroke` (each optional) in one drawing, as draw_path does one path.
void draw_paths(DcObject& dc, const QPainterPath* fill, const QPainterPath* stroke);
void fill_region(DcObject& dc, const QRegion& rgn, BrushObject* brush);
std::uint32_t rop2_apply(int rop2, std::uint32_t pen, std::uint32_t dst);
std::uint32_t rop3_apply(DWORD rop, std::uint32_t pat, std::uint32_t src, std::uint32_t dst);
QImage brush_pattern(const DcObject& dc, const BrushObject* brush);  // 8x8 (or 1x1 solid) RGB32

// Text.
const FontCache& font_for(DcObject& dc);
QString face_for(const std::u16string& face, bool* vertical);
void register_font_substitutes();

// Recording.
void log_call(DcObject& dc, const std::string& line);
std::string describe(HGDIOBJ h);
std::string hex(COLORREF c);

// Helpers.
QString qstr(LPCWSTR text, int count);
inline std::u16string ustr(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
int region_type(const QRegion& r);

// The far edge of `extent` units from `origin`, without overflow: a sum beyond what a coordinate
// holds stops at the limit.
inline LONG far_edge(int origin, int extent)
{
    const long long v = static_cast<long long>(origin) + extent;
    return static_cast<LONG>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

}  // namespace platform::gdi

namespace platform::gdi {
// One recorded call: "Name(arg, arg, ...)".
inline std::string rec_arg(const std::string& s)
{
    return s;
}
inline std::string rec_arg(const char* s)
{
    return s;
}
template <class T>
requires std::is_arithmetic_v<T> std::string rec_arg(T v)
{
    return std::to_string(v);
}
inline std::string rec_arg(const RECT* r)
{
    if (!r) return "null";
    return "{" + std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom) + "}";
}
inline std::string rec_points(const POINT* p, long long n)
{
    std::string s = "[";
    for (long long i = 0; p && i < n; ++i)
        s += (i ? " " : "") + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    return s + "]";
}
std::string rec_text(LPCWSTR text, long long count);
template <class... A> std::string rec_call(const char* name, const A&... a)
{
    std::string s = name;
    s += "(";
    bool first = true;
    ((s += (first ? "" : ", ") + rec_arg(a), first = false), ...);
    return s + ")";
}
}  // namespace platform::gdi

#define GDI_RECORD(dcptr, ...)                                                                                         \
    do {                                                                                                               \
        if ((dcptr) && (dcptr)->recording)                                                                             \
            ::platform::gdi::log_call(*(dcptr), ::platform::gdi::rec_call(__VA_ARGS__));                               \
    } while (0)
