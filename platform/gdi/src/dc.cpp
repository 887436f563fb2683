// Device contexts: creation over the suite's surfaces, selection, saved states, attributes and
// the logical-to-device mapping.
#include <QGuiApplication>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QScreen>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "emf_writer.h"
#include "internal.h"
#include "platform/gdi/pdf_memory.h"
#include "pdf_text.h"

namespace platform::gdi {

// Builds device contexts over Qt surfaces and keeps the state that drawing code elsewhere reads
// from them. A creation function fills target, resolution and size, then init_dc puts the default
// objects into `st`; selection, attribute and mapping calls change `st`, while SaveDC and
// RestoreDC move copies of it through `saved`. Pixels are reached through raster() and
// surface_painter() for bitmap-backed contexts, and through device_painter() for the
// painter-backed ones. Print contexts add a job order: StartDocW, StartPage, EndPage, EndDoc, and
// for a memory PDF then TakePdfBytes.
DcObject::DcObject() = default;
// Painters are ended here in the body, before member destruction starts, so the surfaces the
// context owns still exist when QPainter finishes with them. The picture level is popped first
// because restore() needs an active painter.
DcObject::~DcObject()
{
    end_painting();
    end_picture_level();
    if (painter_own && painter_own->isActive()) painter_own->end();
}

// picture_settled means one extra painter state is waiting to be popped. Clearing the flag makes a
// second call harmless, which matters because DeleteDC calls this and the destructor then calls it
// again.
void DcObject::end_picture_level()
{
    if (picture_settled && painter_own && painter_own->isActive()) painter_own->restore();
    picture_settled = picture_clipped = false;
    picture_clip = QRegion();
}

// A QPainter must not stay active on a QImage that is being destroyed, so whichever context still
// paints on this bitmap is made to finish first.
BitmapObject::~BitmapObject()
{
    settle(*this);
}

// Call this before another painter or direct pixel access touches the image. end_painting() clears
// `painted_by` on the bitmap, so settling it twice does nothing the second time.
void settle(BitmapObject& bm)
{
    if (bm.painted_by) bm.painted_by->end_painting();
}

// Keeps one painter open across drawing calls and reuses it as long as the same bitmap is
// selected, since begin() and end() for every primitive would be slow. With no bitmap, or when
// begin() fails, the painter comes back inactive and `kept_on` stays null, so callers have to cope
// with an inactive painter.
QPainter& DcObject::surface_painter()
{
    if (kept && kept->isActive() && kept_on == st.bitmap) return *kept;
    end_painting();
    if (!kept) kept = std::make_unique<QPainter>();
    if (st.bitmap) {
        settle(*st.bitmap);  // a stock bitmap may be selected into several DCs
        // Qt allows one active painter per image, which is why the bitmap was settled just above.
        // begin() resets the painter to Qt's defaults, so `kept_settled` is dropped along with it.
        if (kept->begin(&st.bitmap->image)) {
            kept_on = st.bitmap;
            kept_on->painted_by = this;
            kept_settled = false;
        }
    }
    return *kept;
}

// Closes the cached painter but keeps the QPainter object for the next begin(). The bitmap's back
// pointer is cleared only if it still names this context, so a context that has taken over the
// bitmap in the meantime keeps its claim.
void DcObject::end_painting()
{
    if (kept && kept->isActive()) kept->end();
    if (kept_on && kept_on->painted_by == this) kept_on->painted_by = nullptr;
    kept_on = nullptr;
}

// Returns the pixels for direct access, or null for targets that draw through a painter. It does
// not end a painter that is open on the image.
QImage* DcObject::raster()
{
    if ((target == Target::Memory || target == Target::Recording) && st.bitmap) return &st.bitmap->image;
    return nullptr;
}

QPainter* DcObject::device_painter()
{
    switch (target) {
    case Target::Painter:
        return painter_ext;
    case Target::Device:
    case Target::Picture:
        return painter_own.get();
    case Target::Pdf:
        // Drawing without a StartPage call opens the page by itself. If that fails before the
        // painter has begun, the check on the next line turns the result into null.
        if (!in_page) StartPage(this);
        return painter_own && painter_own->isActive() ? painter_own.get() : nullptr;
    default:
        return nullptr;
    }
}

namespace {
// Starts from 1920x1080 and replaces it with the bounds of the whole virtual desktop when Qt
// reports a usable screen, so a context can also be made with no screen present. The resolution
// stays 96 whatever the screen says.
void screen_metrics(DcObject& dc)
{
    ensure_gui();
    dc.dpi_x = dc.dpi_y = 96;
    dc.width_px = 1920;
    dc.height_px = 1080;
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->virtualGeometry();
        if (g.width() > 0 && g.height() > 0) {
            dc.width_px = g.width();
            dc.height_px = g.height();
        }
    }
    dc.phys_w = dc.width_px;
    dc.phys_h = dc.height_px;
    dc.technology = DT_RASDISPLAY;
}

void copy_metrics(DcObject& to, const DcObject& from)
{
    to.dpi_x = from.dpi_x;
    to.dpi_y = from.dpi_y;
    to.width_px = from.width_px;
    to.height_px = from.height_px;
    to.phys_w = from.phys_w;
    to.phys_h = from.phys_h;
    to.phys_off_x = from.phys_off_x;
    to.phys_off_y = from.phys_off_y;
    // A memory context made from a metafile context is still a bitmap surface, so it reports
    // itself as a raster display.
    to.technology = from.technology == DT_METAFILE ? DT_RASDISPLAY : from.technology;
}

// In the fixed modes one inch of logical units maps to one inch of device pixels. MM_LOMETRIC at
// 96 dpi gives window 254 and viewport (96, -96), so x = 254 lands 96 pixels to the right and y =
// 254 lands 96 pixels up. The negative height is what makes logical y grow upwards. The isotropic
// and anisotropic modes take the default branch and keep the extents of the previous mode.
void set_extents_for_mode(DcObject& dc)
{
    DcState& s = dc.st;
    auto fixed = [&](int units_per_inch) {
        s.win_ext = {units_per_inch, units_per_inch};
        s.vp_ext = {dc.dpi_x, -dc.dpi_y};
    };
    switch (s.map_mode) {
    case MM_TEXT:
        s.win_ext = {1, 1};
        s.vp_ext = {1, 1};
        break;
    case MM_LOMETRIC:
        fixed(254);
        break;
    case MM_HIMETRIC:
        fixed(2540);
        break;
    case MM_LOENGLISH:
        fixed(100);
        break;
    case MM_HIENGLISH:
        fixed(1000);
        break;
    case MM_TWIPS:
        fixed(1440);
        break;
    default:
        break;
    }
}

// Computes a * b / c in double and rounds halves away from zero. A zero divisor yields -1 instead
// of a division by zero.
long long muldiv(long long a, long long b, long long c)
{
    if (c == 0) return -1;
    const double v = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
    return std::llround(v);
}

// Makes both axes use the same scale by shrinking the viewport on the axis with the larger one.
// Window 100x100 with viewport 200x100 has scales 2 and 1, so the viewport width becomes 100 * 100
// / 100 = 100. Signs survive, so a flipped axis stays flipped. Both window extents must be
// non-zero on entry; set_ext and scale_ext refuse zeros for that reason.
void fix_isotropic(DcState& s)
{
    if (s.map_mode != MM_ISOTROPIC) return;
    const double xs = std::abs(static_cast<double>(s.vp_ext.cx) / s.win_ext.cx);
    const double ys = std::abs(static_cast<double>(s.vp_ext.cy) / s.win_ext.cy);
    if (xs < ys) {
        const long long v = muldiv(std::abs(s.vp_ext.cx), std::abs(s.win_ext.cy), std::abs(s.win_ext.cx));
        s.vp_ext.cy = static_cast<LONG>(s.vp_ext.cy < 0 ? -v : v);
    } else if (ys < xs) {
        const long long v = muldiv(std::abs(s.vp_ext.cy), std::abs(s.win_ext.cx), std::abs(s.win_ext.cy));
        s.vp_ext.cx = static_cast<LONG>(s.vp_ext.cx < 0 ? -v : v);
    }
    // Rounding can take a very small extent to zero. That would give a zero scale, by which
    // to_logical_scaled would then divide, so it is raised to 1.
    if (s.vp_ext.cx == 0) s.vp_ext.cx = 1;
    if (s.vp_ext.cy == 0) s.vp_ext.cy = 1;
}

std::string utf8(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}
}  // namespace

// `target` has to be set before this call, because only a memory context receives the stock bitmap
// here. hold_state comes last so that it sees the objects just put in place; something stored in
// `st` afterwards needs its own add_ref, as CreateRecordingDC does.
void init_dc(DcObject& dc)
{
    dc.st.pen = stock_pen(BLACK_PEN);
    dc.st.brush = stock_brush(WHITE_BRUSH);
    dc.st.font = stock_font(SYSTEM_FONT);
    dc.st.palette = stock_palette();
    if (dc.target == Target::Memory) dc.st.bitmap = stock_bitmap();
    hold_state(dc.st);
}

// Device pixels per logical unit on each axis, negative where the axis is flipped. Both window
// extents must be non-zero.
Scale scale_of(const DcState& s)
{
    return {static_cast<double>(s.vp_ext.cx) / s.win_ext.cx, static_cast<double>(s.vp_ext.cy) / s.win_ext.cy};
}

// Subtracts the window origin, scales, rounds, then adds the viewport origin. With MM_LOMETRIC at
// 96 dpi, window origin 0 and viewport origin (10, 10), the point (254, 254) becomes (96 + 10, -96
// + 10) = (106, -86). The sum is clamped, so far-off points end at the coordinate limit instead of
// wrapping.
POINT to_device_scaled(const DcState& s, POINT p)
{
    const Scale k = scale_of(s);
    const double x = (static_cast<double>(p.x) - s.win_org.x) * k.sx;
    const double y = (static_cast<double>(p.y) - s.win_org.y) * k.sy;
    return {clamp_coord(std::llround(x) + s.vp_org.x), clamp_coord(std::llround(y) + s.vp_org.y)};
}

// Runs the steps of to_device_scaled backwards: in its example, device x 106 gives 96 / (96 / 254)
// = 254. A round trip is not exact when the scale is below 1, since logical 1 there scales to
// about 0.38, rounds to pixel 0 and comes back as 0.
POINT to_logical_scaled(const DcState& s, POINT p)
{
    const Scale k = scale_of(s);
    const double x = (static_cast<double>(p.x) - s.vp_org.x) / k.sx;
    const double y = (static_cast<double>(p.y) - s.vp_org.y) / k.sy;
    return {clamp_coord(std::llround(x) + s.win_org.x), clamp_coord(std::llround(y) + s.win_org.y)};
}

// Lengths ignore both origins, and the absolute value removes the minus sign that a flipped axis
// puts into the scale.
double device_length_x(const DcState& s, double v)
{
    return std::abs(v * scale_of(s).sx);
}
double device_length_y(const DcState& s, double v)
{
    return std::abs(v * scale_of(s).sy);
}

int region_type(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void log_call(DcObject& dc, const std::string& line)
{
    dc.log += line;
    dc.log += '\n';
}

// Prints the value as stored. A COLORREF keeps red in the low byte, so pure red, 0x0000FF, prints
// as "#0000FF" and not in web order. When the top byte is set, as in CLR_INVALID or a palette
// reference, all eight digits are printed so that the flag is not lost.
std::string hex(COLORREF c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    if (c >> 24) {
        std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(c));
    }
    return buf;
}

// Gives a handle a text form for the call log without using its address, so the same calls log the
// same text in another run. Liveness is tested before the dynamic_casts because those would read a
// freed object. Stock objects are matched before the type tests, so they show by name instead of
// by their attributes.
std::string describe(HGDIOBJ h)
{
    if (!h) return "null";
    if (!is_live(h)) return "invalid";
    auto stock_name = [](HGDIOBJ o) -> const char* {
        // Indexed by stock object number, so the order must follow the GDI constants from
        // WHITE_BRUSH = 0 to DC_PEN = 19. Number 9 is not assigned, hence the null entry, which
        // the loop skips.
        static const char* names[] = {
            "WHITE_BRUSH",     "LTGRAY_BRUSH",      "GRAY_BRUSH",       "DKGRAY_BRUSH", "BLACK_BRUSH",
            "NULL_BRUSH",      "WHITE_PEN",         "BLACK_PEN",        "NULL_PEN",     nullptr,
            "OEM_FIXED_FONT",  "ANSI_FIXED_FONT",   "ANSI_VAR_FONT",    "SYSTEM_FONT",  "DEVICE_DEFAULT_FONT",
            "DEFAULT_PALETTE", "SYSTEM_FIXED_FONT", "DEFAULT_GUI_FONT", "DC_BRUSH",     "DC_PEN"};
        for (int i = 0; i <= DC_PEN; ++i)
            if (names[i] && GetStockObject(i) == o) return names[i];
        return nullptr;
    };
    if (const char* n = stock_name(h)) return n;
    if (auto* p = dynamic_cast<PenObject*>(h)) {
        std::string s = std::string(p->extended ? "extpen" : "pen") + " style=0x" +
                        [&] {
                            char b[16];
                            std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(p->style));
                            return std::string(b);
                        }() +
                        " width=" + std::to_string(p->width) + " color=" + hex(p->color);
        if (!p->user_style.empty()) {
            s += " dashes=";
            for (size_t i = 0; i < p->user_style.size(); ++i)
                s += (i ? "," : "") + std::to_string(p->user_style[i]);
        }
        return s;
    }
    if (auto* b = dynamic_cast<BrushObject*>(h)) {
        switch (b->style) {
        case BS_SOLID:
            return "brush solid " + hex(b->color);
        case BS_NULL:
            return "brush null";
        case BS_HATCHED:
            return "brush hatch=" + std::to_string(b->hatch) + " " + hex(b->color);
        default:
            return "brush pattern " + std::to_string(b->pattern.width()) + "x" + std::to_string(b->pattern.height());
        }
    }
    if (auto* f = dynamic_cast<FontObject*>(h)) {
        const LOGFONTW& lf = f->lf;
        return "font \"" + utf8(std::u16string(lf.lfFaceName)) + "\" h=" + std::to_string(lf.lfHeight) +
               " w=" + std::to_string(lf.lfWidth) + " esc=" + std::to_string(lf.lfEscapement) +
               " weight=" + std::to_string(lf.lfWeight) + (lf.lfItalic ? " italic" : "") +
               (lf.lfUnderline ? " underline" : "") + (lf.lfStrikeOut ? " strikeout" : "");
    }
    if (auto* bm = dynamic_cast<BitmapObject*>(h))
        return "bitmap " + std::to_string(bm->image.width()) + "x" + std::to_string(bm->image.height()) + "x" +
               std::to_string(bm->bits_pixel);
    if (auto* r = dynamic_cast<RegionObject*>(h)) {
        const QRect b = r->region.boundingRect();
        // QRect::right() and bottom() name the last pixel inside the rectangle. Adding 1 gives the
        // exclusive edges GDI uses, so a region covering x 0 to 9 prints a right edge of 10.
        return "region {" + std::to_string(b.left()) + "," + std::to_string(b.top()) + "," +
               std::to_string(b.right() + 1) + "," + std::to_string(b.bottom() + 1) + "}";
    }
    if (dynamic_cast<PaletteObject*>(h)) return "palette";
    return "object";
}

// A negative count means the text ends at its terminating null. A null pointer gives the bare word
// null, while an empty string gives a pair of quotes, so the log keeps the two apart.
std::string rec_text(LPCWSTR text, long long count)
{
    if (!text) return "null";
    if (count < 0) count = static_cast<long long>(std::char_traits<char16_t>::length(text));
    std::string s = "\"" + utf8(std::u16string(text, static_cast<size_t>(count))) + "\"";
    return s;
}

QString qstr(LPCWSTR text, int count)
{
    if (!text) return {};
    if (count < 0) count = static_cast<int>(std::char_traits<char16_t>::length(text));
    return QString::fromUtf16(text, count);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC hdc)
try {
    DcObject* ref = nullptr;
    // A null handle asks for a context like the screen. A handle that is given but not a valid
    // context is an error and does not fall back to the screen.
    if (hdc && !(ref = dc_of(hdc))) return nullptr;
    ensure_gui();
    auto* dc = make_object<DcObject>();
    dc->target = Target::Memory;
    dc->object_type = OBJ_MEMDC;
    if (ref)
        copy_metrics(*dc, *ref);
    else
        screen_metrics(*dc);
    init_dc(*dc);
    return dc;
} catch (...) {
    return nullptr;
}

// Painters end first, while the bitmap they paint on is still held. Then the references of the
// saved levels and of the current state are released, and the bitmap the context owns is deleted
// after that.
BOOL DeleteDC(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    dc->end_painting();
    dc->end_picture_level();
    if (dc->painter_own && dc->painter_own->isActive()) dc->painter_own->end();
    // SaveDC took a separate set of references for each saved level, so levels that were never
    // restored have to give theirs back here.
    for (auto& s : dc->saved)
        release_state(s);
    dc->saved.clear();
    release_state(dc->st);
    if (dc->st.bitmap && dc->st.bitmap->selected_in > 0) --dc->st.bitmap->selected_in;
    if (dc->owned_bitmap) DeleteObject(dc->owned_bitmap);
    destroy_object(dc);
    return TRUE;
} catch (...) {
    return FALSE;
}

int SaveDC(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return 0;
    GDI_RECORD(dc, "SaveDC");
    // The copy pushed next points at the same objects as the live state, so the references are
    // taken a second time for it. RestoreDC or DeleteDC gives them back later.
    hold_state(dc->st);
    dc->saved.push_back(dc->st);
    // The new depth doubles as the level number that RestoreDC accepts, so levels count from 1 and
    // 0 is left to mean failure.
    return static_cast<int>(dc->saved.size());
} catch (...) {
    return 0;
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "RestoreDC", nSavedDC);
    const long long size = static_cast<long long>(dc->saved.size());
    // Positive numbers name a level, negative ones count back from the newest. With three levels
    // saved, -1 gives 3 + 1 - 1 = 3 and -3 gives 1. Zero, and anything outside 1 to 3, fails the
    // next check before the state has been touched.
    const long long level = nSavedDC < 0 ? size + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > size) return FALSE;
    BitmapObject* old_bitmap = dc->st.bitmap;
    release_state(dc->st);
    dc->st = std::move(dc->saved[static_cast<size_t>(level - 1)]);  // takes over the saved references
    // Levels saved after the restored one are dropped, so their references are released. `level`
    // counts from 1, so as an index it already points at the entry after the restored one. With
    // three levels and level 2 restored, the loop releases index 2 and the resize leaves one
    // entry.
    for (long long i = level; i < size; ++i)
        release_state(dc->saved[static_cast<size_t>(i)]);
    dc->saved.resize(static_cast<size_t>(level - 1));
    if (old_bitmap != dc->st.bitmap) {
        // The cached painter is still open on the previous bitmap and has to close before drawing
        // goes to the restored one.
        dc->end_painting();
        if (old_bitmap && old_bitmap->selected_in > 0) --old_bitmap->selected_in;
        if (dc->st.bitmap) ++dc->st.bitmap->selected_in;
    }
    return TRUE;
} catch (...) {
    return FALSE;
}

int GetDeviceCaps(HDC hdc, int index)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return 0;
    // Converts pixels to whole millimetres: 1920 pixels at 96 dpi give 1920 * 25.4 / 96 = 508.
    auto mm = [](int px, int dpi) { return static_cast<int>(std::lround(px * 25.4 / dpi)); };
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return dc->technology;
    case HORZSIZE:
        return mm(dc->width_px, dc->dpi_x);
    case VERTSIZE:
        return mm(dc->height_px, dc->dpi_y);
    case HORZRES:
        return dc->width_px;
    case VERTRES:
        return dc->height_px;
    case DESKTOPHORZRES:
        return dc->width_px;
    case DESKTOPVERTRES:
        return dc->height_px;
    case BITSPIXEL:
        // One bit is reported only while a memory context has a monochrome bitmap selected, so the
        // answer can change with SelectObject. Other cases report 32.
        return dc->target == Target::Memory && dc->st.bitmap && dc->st.bitmap->mono ? 1 : 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case LOGPIXELSX:
        return dc->dpi_x;
    case LOGPIXELSY:
        return dc->dpi_y;
    // The two aspect values are the legs of a right triangle and ASPECTXY is its diagonal: 36 *
    // sqrt(2) is about 51.
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHDIB;
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS:
    case TEXTCAPS:
        return 0xFF;
    case CLIPCAPS:
        return 1;
    case PHYSICALWIDTH:
        // The physical page values have a meaning for printers only, so contexts with another
        // technology report 0 although the fields are filled for them too.
        return dc->technology == DT_RASPRINTER ? dc->phys_w : 0;
    case PHYSICALHEIGHT:
        return dc->technology == DT_RASPRINTER ? dc->phys_h : 0;
    case PHYSICALOFFSETX:
        return dc->technology == DT_RASPRINTER ? dc->phys_off_x : 0;
    case PHYSICALOFFSETY:
        return dc->technology == DT_RASPRINTER ? dc->phys_off_y : 0;
    case VREFRESH:
        return dc->technology == DT_RASDISPLAY ? 60 : 0;
    case SHADEBLENDCAPS:
        return 0x3F;
    default:
        return 0;
    }
} catch (...) {
    return 0;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !is_live(h)) return nullptr;
    // Logged before the selection is tried, so a selection refused further down, such as a bitmap
    // on a recording context, still appears in the log.
    if (dc->recording) {
        if (auto* b = exact<BrushObject>(h)) emf::hook_pattern(*dc, *b);
        log_call(*dc, rec_call("SelectObject", describe(h)));
    }
    // An object deleted while selected goes as this selection lets it go: its handle would name
    // freed memory (or, once the address is used again, another object), so the caller, who
    // selects the "old" object back when done, gets the context's default of that kind instead.
    auto swap = [](auto*& slot, auto* obj, auto stand_in) -> HGDIOBJ {
        auto* old = slot;
        // True when releasing the old object will be its end: it was deleted while selected, is
        // not a stock object, and this slot holds its last selection. If a saved level also holds
        // it, `selections` is above 1 and the real handle is returned.
        const bool goes = old && old != obj && old->delete_pending && !old->stock && old->selections <= 1;
        // The new object is referenced before the old one is released. When both are the same
        // object its count therefore never touches zero in between, which could destroy it.
        add_ref(obj);
        slot = obj;
        release(old);
        if (goes) return stand_in();
        return old;
    };
    if (auto* p = exact<PenObject>(h)) return swap(dc->st.pen, p, [] { return stock_pen(BLACK_PEN); });
    if (auto* b = exact<BrushObject>(h)) return swap(dc->st.brush, b, [] { return stock_brush(WHITE_BRUSH); });
    if (auto* f = exact<FontObject>(h)) return swap(dc->st.font, f, [] { return stock_font(SYSTEM_FONT); });
    if (auto* bm = exact<BitmapObject>(h)) {
        // Only a memory context takes its surface from a selected bitmap. Other targets draw on
        // what they were created with.
        if (dc->target != Target::Memory) return nullptr;
        if (bm == dc->st.bitmap) return bm;
        // A bitmap belongs to one memory context at a time. Stock bitmaps are exempt because each
        // new memory context starts with one, and surface_painter() settles the sharing between
        // them.
        if (bm->selected_in > 0 && !bm->stock) return nullptr;  // already selected into another memory DC
        BitmapObject* old = dc->st.bitmap;
        // The painter is closed and the old bitmap's count lowered before swap(), because swap()
        // may destroy the old bitmap.
        dc->end_painting();
        if (old && old->selected_in > 0) --old->selected_in;
        ++bm->selected_in;
        return swap(dc->st.bitmap, bm, [] { return stock_bitmap(); });
    }
    if (auto* r = exact<RegionObject>(h)) {
        // A region becomes the clip instead of filling a slot in the state. The result is
        // therefore the region type cast to a handle, not a previous object, and must not be
        // selected back or deleted.
        const int type = SelectClipRgn(hdc, r);
        return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(type));
    }
    return nullptr;
} catch (...) {
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return nullptr;
    // The handles are returned without adding a reference, so they are borrowed from the context.
    // Both pen types share one slot.
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_BITMAP:
        return dc->st.bitmap;
    case OBJ_PAL:
        return dc->st.palette;
    default:
        return nullptr;
    }
} catch (...) {
    return nullptr;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
try {
    DcObject* dc = dc_of(hdc);
    auto* p = as<PaletteObject>(pal);
    if (!dc || !p) return nullptr;
    PaletteObject* old = dc->st.palette;
    // As in SelectObject, referencing first keeps reselection of the current palette from dropping
    // its count to zero. The unnamed third parameter has no effect here.
    add_ref(p);
    dc->st.palette = p;
    release(old);
    return old;
} catch (...) {
    return nullptr;
}

UINT RealizePalette(HDC hdc)
try {
    // Every surface is true colour: there is nothing to map.
    return dc_of(hdc) ? 0 : GDI_ERROR;
} catch (...) {
    return 0;
}

// Generates a setter and getter pair over one field of `st`, which is why SaveDC and RestoreDC
// cover these attributes. `valid` is an expression over the setter's own parameter `value`; when
// it is false the call is neither recorded nor stored and returns 0. The colour macro further down
// returns CLR_INVALID on a bad handle instead, because 0 is black there.
#define GDI_ATTR(Set, Get, field, Type, valid)                                                                         \
    Type Set(HDC hdc, Type value)                                                                                      \
    {                                                                                                                  \
        DcObject* dc = dc_of(hdc);                                                                                     \
        if (!dc || !(valid)) return 0;                                                                                 \
        GDI_RECORD(dc, #Set, value);                                                                                   \
        Type old = dc->st.field;                                                                                       \
        dc->st.field = value;                                                                                          \
        return old;                                                                                                    \
    }                                                                                                                  \
    Type Get(HDC hdc)                                                                                                  \
    {                                                                                                                  \
        DcObject* dc = dc_of(hdc);                                                                                     \
        return dc ? dc->st.field : 0;                                                                                  \
    }

// The conditions are the accepted ranges. SetTextAlign takes whatever it is given, and since 0 is
// also a valid alignment (left, top, no position update), a 0 from that pair does not by itself
// mean failure.
GDI_ATTR(SetBkMode, GetBkMode, bk_mode, int, value == TRANSPARENT || value == OPAQUE)
GDI_ATTR(SetTextAlign, GetTextAlign, text_align, UINT, true)
GDI_ATTR(SetROP2, GetROP2, rop2, int, value >= R2_BLACK && value <= R2_WHITE)
GDI_ATTR(SetPolyFillMode, GetPolyFillMode, fill_mode, int, value == ALTERNATE || value == WINDING)
GDI_ATTR(SetStretchBltMode, GetStretchBltMode, stretch_mode, int, value >= BLACKONWHITE && value <= HALFTONE)
GDI_ATTR(SetArcDirection, GetArcDirection, arc_dir, int, value == AD_COUNTERCLOCKWISE || value == AD_CLOCKWISE)

#define GDI_COLOR_ATTR(Set, Get, field)                                                                                \
    COLORREF Set(HDC hdc, COLORREF value)                                                                              \
    {                                                                                                                  \
        DcObject* dc = dc_of(hdc);                                                                                     \
        if (!dc) return CLR_INVALID;                                                                                   \
        GDI_RECORD(dc, #Set, hex(value));                                                                              \
        COLORREF old = dc->st.field;                                                                                   \
        dc->st.field = value;                                                                                          \
        return old;                                                                                                    \
    }                                                                                                                  \
    COLORREF Get(HDC hdc)                                                                                              \
    {                                                                                                                  \
        DcObject* dc = dc_of(hdc);                                                                                     \
        return dc ? dc->st.field : CLR_INVALID;                                                                        \
    }

GDI_COLOR_ATTR(SetBkColor, GetBkColor, bk_color)
GDI_COLOR_ATTR(SetTextColor, GetTextColor, text_color)
GDI_COLOR_ATTR(SetDCPenColor, GetDCPenColor, dc_pen)
GDI_COLOR_ATTR(SetDCBrushColor, GetDCBrushColor, dc_brush)

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "SetBrushOrgEx", x, y);
    // The old origin is written out before the new one is stored, and a null `old` means the
    // caller does not want it. The other origin setters and MoveToEx follow the same order.
    if (old) *old = dc->st.brush_org;
    dc->st.brush_org = {x, y};
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !pt) return FALSE;
    *pt = dc->st.brush_org;
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "MoveToEx", x, y);
    if (old) *old = dc->st.cur;
    dc->st.cur = {x, y};
    // An open path holds device coordinates, so the point is converted with the mapping in force
    // now. Later changes of the mapping do not move points already in the path.
    if (dc->path.open) {
        const POINT d = to_device(dc->st, dc->st.cur);
        dc->path.path.moveTo(d.x, d.y);
    }
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !pt) return FALSE;
    *pt = dc->st.cur;
    return TRUE;
} catch (...) {
    return FALSE;
}

int SetMapMode(HDC hdc, int mode)
try {
    DcObject* dc = dc_of(hdc);
    // Refuses numbers outside the defined modes, which leaves 0 free to signal failure because
    // MM_TEXT is 1.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    GDI_RECORD(dc, "SetMapMode", mode);
    const int old = dc->st.map_mode;
    dc->st.map_mode = mode;
    // The extents must follow the mode before fix_isotropic evens them out. Entering MM_ISOTROPIC
    // from MM_TEXT keeps 1:1, while entering it from MM_TWIPS keeps the 1440 per inch extents as a
    // starting point.
    set_extents_for_mode(*dc);
    fix_isotropic(dc->st);
    return old;
} catch (...) {
    return 0;
}

int GetMapMode(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    return dc ? dc->st.map_mode : 0;
} catch (...) {
    return 0;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "SetWindowOrgEx", x, y);
    if (old) *old = dc->st.win_org;
    dc->st.win_org = {x, y};
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "SetViewportOrgEx", x, y);
    if (old) *old = dc->st.vp_org;
    dc->st.vp_org = {x, y};
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "OffsetWindowOrgEx", dx, dy);
    if (old) *old = dc->st.win_org;
    // The sum is formed in 64 bits and then clamped, so an offset near the integer limit stops at
    // the coordinate bound instead of overflowing.
    dc->st.win_org = {clamp_coord(static_cast<long long>(dc->st.win_org.x) + dx),
                      clamp_coord(static_cast<long long>(dc->st.win_org.y) + dy)};
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "OffsetViewportOrgEx", dx, dy);
    if (old) *old = dc->st.vp_org;
    // Widened and clamped like the window origin. Moving the viewport shifts the output in device
    // pixels, whereas moving the window shifts it in logical units and in the opposite direction.
    dc->st.vp_org = {clamp_coord(static_cast<long long>(dc->st.vp_org.x) + dx),
                     clamp_coord(static_cast<long long>(dc->st.vp_org.y) + dy)};
    return TRUE;
} catch (...) {
    return FALSE;
}

namespace {
// Shared by the window and viewport setters; `window` picks the field and `name` goes into the
// call log. The old extent is handed out before the checks, so the caller gets it even when the
// new one is ignored or refused. In a fixed mode the call reports success and changes nothing.
BOOL set_ext(HDC hdc, const char* name, int x, int y, LPSIZE old, bool window)
{
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, name, x, y);
    SIZE& ext = window ? dc->st.win_ext : dc->st.vp_ext;
    if (old) *old = ext;
    // Extents are fixed by the mapping mode except in the two scalable modes.
    if (dc->st.map_mode != MM_ISOTROPIC && dc->st.map_mode != MM_ANISOTROPIC) return TRUE;
    // Zero is refused because the extents serve as divisors; negative values are allowed and flip
    // the axis. The values are widened before abs(), since the absolute value of the smallest int
    // does not fit in an int.
    if (x == 0 || y == 0 || std::abs(static_cast<long long>(x)) > kMaxCoord ||
        std::abs(static_cast<long long>(y)) > kMaxCoord)
        return FALSE;
    ext = {x, y};
    // In MM_ISOTROPIC this trims the viewport even when the window was set, so callers should set
    // the window first. Window 100x100 followed by viewport 200x50 ends with viewport 50x50, and a
    // later window change starts from that trimmed size, not from 200x50.
    fix_isotropic(dc->st);
    return TRUE;
}

// Multiplies the extent by the ratios xn/xd and yn/yd, under the same rules as set_ext for fixed
// modes and for handing out the old value.
BOOL scale_ext(HDC hdc, const char* name, int xn, int xd, int yn, int yd, LPSIZE old, bool window)
{
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, name, xn, xd, yn, yd);
    SIZE& ext = window ? dc->st.win_ext : dc->st.vp_ext;
    if (old) *old = ext;
    if (dc->st.map_mode != MM_ISOTROPIC && dc->st.map_mode != MM_ANISOTROPIC) return TRUE;
    if (xd == 0 || yd == 0) return FALSE;
    // Multiplying first keeps precision, and 64 bits hold the product. The division truncates: 100
    // scaled by 1/3 becomes 33, and 1 scaled by 1/2 becomes 0, which the next line refuses,
    // leaving the extent as it was.
    const long long cx = static_cast<long long>(ext.cx) * xn / xd, cy = static_cast<long long>(ext.cy) * yn / yd;
    if (cx == 0 || cy == 0 || std::abs(cx) > kMaxCoord || std::abs(cy) > kMaxCoord) return FALSE;
    ext = {static_cast<LONG>(cx), static_cast<LONG>(cy)};
    fix_isotropic(dc->st);
    return TRUE;
}
}  // namespace

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old)
try {
    return set_ext(hdc, "SetWindowExtEx", x, y, old, true);
} catch (...) {
    return FALSE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old)
try {
    return set_ext(hdc, "SetViewportExtEx", x, y, old, false);
} catch (...) {
    return FALSE;
}
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old)
try {
    return scale_ext(hdc, "ScaleViewportExtEx", xn, xd, yn, yd, old, false);
} catch (...) {
    return FALSE;
}
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old)
try {
    return scale_ext(hdc, "ScaleWindowExtEx", xn, xd, yn, yd, old, true);
} catch (...) {
    return FALSE;
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !pt) return FALSE;
    *pt = dc->st.win_org;
    return TRUE;
} catch (...) {
    return FALSE;
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !pt) return FALSE;
    *pt = dc->st.vp_org;
    return TRUE;
} catch (...) {
    return FALSE;
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE size)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !size) return FALSE;
    *size = dc->st.win_ext;
    return TRUE;
} catch (...) {
    return FALSE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE size)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !size) return FALSE;
    *size = dc->st.vp_ext;
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count)
try {
    DcObject* dc = dc_of(hdc);
    // An empty request succeeds even with a null array, while a negative count fails. The points
    // are converted in place, so the caller's logical values are overwritten.
    if (!dc || count < 0 || (count > 0 && !pts)) return FALSE;
    for (int i = 0; i < count; ++i)
        pts[i] = to_device(dc->st, pts[i]);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || count < 0 || (count > 0 && !pts)) return FALSE;
    for (int i = 0; i < count; ++i)
        pts[i] = to_logical(dc->st, pts[i]);
    return TRUE;
} catch (...) {
    return FALSE;
}

namespace platform {

HDC CreateDCForPaintDevice(QPaintDevice* device, int technology)
try {
    if (!device) return nullptr;
    ensure_gui();
    auto painter = std::make_unique<QPainter>();
    // The painter is begun before the context object is made, so a device that cannot be painted
    // on leaves nothing to clean up.
    if (!painter->begin(device)) return nullptr;
    auto* dc = make_object<DcObject>();
    dc->target = Target::Device;
    dc->object_type = OBJ_DC;
    dc->technology = technology;
    dc->device = device;
    // Devices that report no resolution are taken as 96 dpi. A zero here would otherwise reach the
    // divisions in GetDeviceCaps and the fixed mapping modes.
    dc->dpi_x = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    dc->dpi_y = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    dc->width_px = std::max(1, device->width());
    dc->height_px = std::max(1, device->height());
    dc->phys_w = dc->width_px;
    dc->phys_h = dc->height_px;
    // Keeps the transform the painter had at the start, before drawing through the context can
    // change it.
    dc->base_transform = painter->worldTransform();
    // The context owns this painter, and DeleteDC ends it. The device itself is not owned and has
    // to outlive the context.
    dc->painter_own = std::move(painter);
    init_dc(*dc);
    return dc;
} catch (...) {
    return nullptr;
}

HDC CreateDCForPainter(QPainter* painter, int technology)
try {
    // The painter must already be active, because its device supplies the metrics below.
    if (!painter || !painter->isActive() || !painter->device()) return nullptr;
    ensure_gui();
    auto* dc = make_object<DcObject>();
    dc->target = Target::Painter;
    dc->object_type = OBJ_DC;
    dc->technology = technology;
    // Borrowed, not owned: DeleteDC ends `painter_own` only, so the caller's painter is still
    // active afterwards and must outlive the context.
    dc->painter_ext = painter;
    QPaintDevice* device = painter->device();
    dc->dpi_x = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    dc->dpi_y = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    dc->width_px = std::max(1, device->width());
    dc->height_px = std::max(1, device->height());
    dc->phys_w = dc->width_px;
    dc->phys_h = dc->height_px;
    dc->base_transform = painter->worldTransform();
    init_dc(*dc);
    return dc;
} catch (...) {
    return nullptr;
}

namespace {

// Sizes are in tenths of a millimetre, so the upper bound of 50000 is 5 metres. At 2400 dpi that
// is about 472,000 pixels, well inside an int.
bool pdf_page_fits(int pageWidthTenthMm, int pageHeightTenthMm, int dpi)
{
    return pageWidthTenthMm > 0 && pageHeightTenthMm > 0 && pageWidthTenthMm <= 50000 && pageHeightTenthMm <= 50000 &&
           dpi >= 72 && dpi <= 2400;
}

// The device a memory PDF writer writes into: appends to a byte vector, no copy on the way out.
class ByteSink : public QIODevice {
public:
    std::vector<std::uint8_t> bytes;

protected:
    // The sink is written and never read back through QIODevice, so a read reports an error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 count) override
    {
        // The vector either takes the whole block or throws, so there is no short write to report.
        bytes.insert(bytes.end(), data, data + count);
        return count;
    }
};

HDC pdf_dc(std::unique_ptr<QPdfWriter> writer, int pageWidthTenthMm, int pageHeightTenthMm, int dpi);

}  // namespace

HDC CreatePdfDC(const std::u16string& path, int pageWidthTenthMm, int pageHeightTenthMm, int dpi)
try {
    if (path.empty() || !pdf_page_fits(pageWidthTenthMm, pageHeightTenthMm, dpi)) return nullptr;
    ensure_gui();
    HDC hdc =
        pdf_dc(std::make_unique<QPdfWriter>(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size()))),
               pageWidthTenthMm, pageHeightTenthMm, dpi);
    // The path is remembered because EndDoc reopens the finished file to mend its text.
    if (DcObject* dc = dc_of(hdc)) dc->pdf_path = path;
    return hdc;
} catch (...) {
    return nullptr;
}

HDC CreatePdfMemoryDC(int pageWidthTenthMm, int pageHeightTenthMm, int dpi)
try {
    if (!pdf_page_fits(pageWidthTenthMm, pageHeightTenthMm, dpi)) return nullptr;
    ensure_gui();
    auto sink = std::make_unique<ByteSink>();
    if (!sink->open(QIODevice::WriteOnly)) return nullptr;
    HDC hdc = pdf_dc(std::make_unique<QPdfWriter>(sink.get()), pageWidthTenthMm, pageHeightTenthMm, dpi);
    // The writer holds a plain pointer to the sink. Moving the unique_ptr passes ownership to the
    // context but leaves the ByteSink at the same address, so that pointer stays valid.
    if (DcObject* dc = dc_of(hdc)) dc->pdf_sink = std::move(sink);
    return hdc;
} catch (...) {
    return nullptr;
}

std::vector<std::uint8_t> TakePdfBytes(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    auto* sink = dc ? static_cast<ByteSink*>(dc->pdf_sink.get()) : nullptr;
    // Bytes are handed out only after EndDoc has succeeded without an abort; before that the PDF
    // is incomplete. The exchange on the next line empties the sink, so a second call returns an
    // empty vector.
    if (!sink || !dc->pdf_ended) return {};
    return std::exchange(sink->bytes, {});
} catch (...) {
    return {};
}

namespace {

// Shared by the file and memory variants; the caller has checked the ranges. The resulting context
// owns the writer, and its painter is created but not begun until StartPage needs it.
HDC pdf_dc(std::unique_ptr<QPdfWriter> writer, int pageWidthTenthMm, int pageHeightTenthMm, int dpi)
{
    writer->setResolution(dpi);
    writer->setPageSize(QPageSize(QSizeF(pageWidthTenthMm / 10.0, pageHeightTenthMm / 10.0), QPageSize::Millimeter));
    // Without margins the drawing surface is the whole page, which is why the physical size below
    // equals the printable size.
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    auto* dc = make_object<DcObject>();
    dc->target = Target::Pdf;
    dc->object_type = OBJ_DC;
    dc->technology = DT_RASPRINTER;
    dc->dpi_x = dc->dpi_y = dpi;
    // There are 254 tenths of a millimetre in an inch. A4, 2100 by 2970, at 600 dpi gives 4960.6
    // and 7015.7, rounded to 4961 by 7016 pixels.
    dc->width_px = static_cast<int>(std::lround(pageWidthTenthMm / 254.0 * dpi));
    dc->height_px = static_cast<int>(std::lround(pageHeightTenthMm / 254.0 * dpi));
    dc->phys_w = dc->width_px;
    dc->phys_h = dc->height_px;
    // A plain pointer beside the owning one lets StartPage treat this writer and a caller's paged
    // device alike.
    dc->paged = writer.get();
    dc->pdf = std::move(writer);
    dc->painter_own = std::make_unique<QPainter>();
    init_dc(*dc);
    return dc;
}

}  // namespace

HDC CreateDCForPagedDevice(QPagedPaintDevice* device, int technology)
try {
    if (!device) return nullptr;
    ensure_gui();
    auto* dc = make_object<DcObject>();
    dc->target = Target::Pdf;
    dc->object_type = OBJ_DC;
    dc->technology = technology;
    // A paged device that reports no resolution is taken as 600 dpi, a printer-like value, instead
    // of the 96 used for other devices.
    dc->dpi_x = device->logicalDpiX() > 0 ? device->logicalDpiX() : 600;
    dc->dpi_y = device->logicalDpiY() > 0 ? device->logicalDpiY() : 600;
    // The printable area is the DC's surface; the physical page surrounds it.
    const QPageLayout layout = device->pageLayout();
    const QRect full = layout.fullRectPixels(dc->dpi_x);
    const QRect paint = layout.paintRectPixels(dc->dpi_x);
    dc->width_px = std::max(1, paint.width());
    dc->height_px = std::max(1, paint.height());
    dc->phys_w = std::max(1, full.width());
    dc->phys_h = std::max(1, full.height());
    // The distance from the paper edge to the printable area. A full rectangle starting at 0 and a
    // paint rectangle starting at 118 give an offset of 118, which GetDeviceCaps and Escape
    // report.
    dc->phys_off_x = paint.left() - full.left();
    dc->phys_off_y = paint.top() - full.top();
    // The device stays with the caller and must outlive the context. `pdf` is not set here, so
    // StartDocW does not set a title on it.
    dc->paged = device;
    dc->painter_own = std::make_unique<QPainter>();
    init_dc(*dc);
    return dc;
} catch (...) {
    return nullptr;
}

HDC CreateRecordingDC(int width, int height, int dpi)
try {
    // The side limit also bounds memory: 16384 by 16384 pixels at 4 bytes each is 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || dpi <= 0 || dpi > 2400) return nullptr;
    ensure_gui();
    auto* dc = make_object<DcObject>();
    dc->target = Target::Recording;
    dc->object_type = OBJ_DC;
    dc->recording = true;
    dc->dpi_x = dc->dpi_y = dpi;
    dc->width_px = width;
    dc->height_px = height;
    dc->phys_w = width;
    dc->phys_h = height;
    // A recording context also draws real pixels, into a white bitmap of its own that raster()
    // exposes and DeleteDC deletes.
    auto* bm = make_object<BitmapObject>();
    bm->image = QImage(width, height, QImage::Format_RGB32);
    bm->image.fill(Qt::white);
    // Marks the bitmap as in use, so SelectObject refuses to put it into a memory context as well.
    bm->selected_in = 1;
    dc->owned_bitmap = bm;
    init_dc(*dc);
    // Set after init_dc, whose hold_state has already run, so the state's reference on the bitmap
    // is added by hand on the next line. DeleteDC releases it with the rest of the state.
    dc->st.bitmap = bm;
    add_ref(bm);
    return dc;
} catch (...) {
    return nullptr;
}

std::string GetRecordedCalls(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    return dc ? dc->log : std::string();
} catch (...) {
    return {};
}

void ClearRecordedCalls(HDC hdc)
try {
    if (DcObject* dc = dc_of(hdc)) dc->log.clear();
} catch (...) {
}

}  // namespace platform

int StartDocW(HDC hdc, const DOCINFOW* di)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !di) return SP_ERROR;
    GDI_RECORD(dc, "StartDocW", rec_text(di->lpszDocName, -1));
    if (dc->pdf && di->lpszDocName) dc->pdf->setTitle(qstr(di->lpszDocName, -1));
    // The hook can refuse the job by returning false. It runs before the painter begins, which
    // happens in StartPage, so it can still prepare the output.
    if (dc->job.start && !dc->job.start(*di)) return SP_ERROR;
    return dc->target == Target::Pdf || dc->target == Target::Recording ? 1 : SP_ERROR;
} catch (...) {
    return 0;
}

int StartPage(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return SP_ERROR;
    GDI_RECORD(dc, "StartPage");
    if (dc->target != Target::Pdf) return dc->target == Target::Recording ? 1 : SP_ERROR;
    // A page may already be open because device_painter() started it for an early drawing call.
    // Starting it again must not add a blank page.
    if (dc->in_page) return 1;
    // Beginning the painter already provides the first page, so newPage() is called from the
    // second page on. Calling it for the first as well would leave an empty sheet in front.
    if (dc->pages == 0) {
        if (!dc->painter_own->begin(dc->paged)) return SP_ERROR;
    } else if (!dc->paged->newPage()) {
        return SP_ERROR;
    }
    ++dc->pages;
    dc->in_page = true;
    return 1;
} catch (...) {
    return 0;
}

int EndPage(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return SP_ERROR;
    GDI_RECORD(dc, "EndPage");
    if (dc->target != Target::Pdf) return dc->target == Target::Recording ? 1 : SP_ERROR;
    if (!dc->in_page) return SP_ERROR;
    // Nothing is sent to the device here. The page break comes with the next StartPage, so the
    // document does not end in a blank page, but drawing after this point opens a new page through
    // device_painter().
    dc->in_page = false;
    return 1;
} catch (...) {
    return 0;
}

namespace {

// A finished document gives back the text it drew (pdf_text.h), wherever it was written.
bool mend_pdf_text(DcObject& dc)
{
    const DrawnChars* drawn = dc.pdf_drawn.get();
    // A memory PDF is mended in place. Only the pointer and length are passed, so the byte count
    // cannot change.
    if (auto* sink = static_cast<platform::ByteSink*>(dc.pdf_sink.get())) {
        mend_pdf_text_maps(reinterpret_cast<char*>(sink->bytes.data()), sink->bytes.size(), drawn);
        return true;
    }
    // The context's own path comes first, then the one the print job names. With neither there is
    // no file to mend, and that counts as success.
    std::u16string path = dc.pdf_path;
    if (path.empty() && dc.job.output) path = dc.job.output();
    if (path.empty()) return true;
    return mend_pdf_text_file(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())), drawn);
}

}  // namespace

// Closes the document in a fixed order: end the painter, mend the text, tell the job hook, then
// publish the result in `pdf_ended`. Mending has to wait for end(), because the PDF is complete
// only then.
int EndDoc(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return SP_ERROR;
    GDI_RECORD(dc, "EndDoc");
    if (dc->target != Target::Pdf) return dc->target == Target::Recording ? 1 : SP_ERROR;
    dc->in_page = false;
    bool ok = true;
    // False when no page was ever started. There is then no painter to end and no text to mend,
    // yet the job hook still runs.
    const bool began = dc->painter_own->isActive();
    if (began) ok = dc->painter_own->end();
    // Reads and clears the abort request in one step, so it does not carry over to a later job on
    // the same context.
    const bool aborted = std::exchange(dc->aborting, false);
    if (ok && began && !aborted) ok = mend_pdf_text(*dc);
    // The hook also runs after a failure or an abort, and is told so by a true argument, so it can
    // discard the output. By returning false it can turn a good job into a failed one.
    if (dc->job.end && !dc->job.end(aborted || !ok)) ok = false;
    // An aborted job that closed cleanly still returns 1, but this stays false, so TakePdfBytes
    // yields nothing for it.
    dc->pdf_ended = ok && !aborted;
    return ok ? 1 : SP_ERROR;
} catch (...) {
    return 0;
}

int AbortDoc(HDC hdc)
try {
    // The flag has to be set before EndDoc, which does the actual closing and uses it to skip the
    // text mending and to inform the hook.
    if (DcObject* dc = dc_of(hdc)) dc->aborting = true;
    return EndDoc(hdc);
} catch (...) {
    return 0;
}

namespace platform {

bool SetPrintJobHooks(HDC hdc, PrintJobHooks hooks)
try {
    DcObject* dc = dc_of(hdc);
    // The hooks are used by StartDocW and EndDoc, so install them before StartDocW; a later call
    // replaces the earlier set.
    if (!dc || dc->target != Target::Pdf) return false;
    dc->job = std::move(hooks);
    return true;
} catch (...) {
    return false;
}

}  // namespace platform

int Escape(HDC hdc, int escape, int inCount, LPCSTR in, LPVOID out)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return 0;
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (inCount < static_cast<int>(sizeof(int)) || !in) return 0;
        int what = 0;
        // The input is a plain byte pointer that may not be aligned for an int, so the value is
        // copied out instead of read through a cast.
        std::memcpy(&what, in, sizeof what);
        return what == GETPHYSPAGESIZE || what == GETPRINTINGOFFSET || what == QUERYESCSUPPORT;
    }
    case GETPHYSPAGESIZE:
        if (!out) return 0;
        *static_cast<POINT*>(out) = {dc->phys_w, dc->phys_h};
        return 1;
    case GETPRINTINGOFFSET:
        if (!out) return 0;
        *static_cast<POINT*>(out) = {dc->phys_off_x, dc->phys_off_y};
        return 1;
    default:
        return 0;
    }
} catch (...) {
    return 0;
}
