#pragma once
// CVeltaDrawHelper: the element drawing object. It holds only drawing settings and, optionally, a
// selected line and box attribute; every call draws on the device context the caller hands in.
// The work is split by subject: draw_helper.cpp (settings, lines, arrows, routes),
// draw_activity.cpp (activities and nodes), draw_box.cpp (texts, leaders, boxes, samples) and
// draw_region.cpp (hit regions).
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/gdi/owner.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <penline/iveltanodesymbols.h>
#include <penline/penline.h>
#include <vector>

namespace penline {

// The settings of the drawing object, kept together so that a call that changes some of them for
// its own duration can put them back in one step.
struct DrawSettings {
    SHORT NodeRadius = 3;
    SHORT WaveHeight = 3;
    SHORT ArrowLength = 9;
    SHORT ArrowDegree = 15;
    SHORT ArrowType = 0;
    SHORT LineStyle = 0;
    SHORT LineShape = 6;
    SHORT DispMode = 0;
    LONG PrintImage = 0;
    LONG UnitWidth = 20;
    LONG UnitHeight = 18;
    OLE_COLOR ArrowColor = 0;
    SHORT ArrowWeight = 1;
    LONG IsStartNodeOffset = 1;
    LONG IsEndNodeOffset = 1;
    SHORT LeftLim = 0;
    SHORT RightLim = 0;
    SHORT BarHeight1 = 50;
    SHORT BarHeight2 = 50;
    SHORT BarOffset = 9;
    LONG STDx = 0;
    LONG STDy = 0;
    LONG IsSlant = 1;
    SHORT HideType = 3;
    LONG IsBarNet = 0;
};

// The offset by which an arrow's end is pulled back to the edge of a node of radius r: the
// direction is snapped to the eight compass points by the rounded slope.
POINT node_pull_back(POINT from, POINT to, int r);
// An OLE colour (system colours included) as a COLORREF.
COLORREF resolve_colour(OLE_COLOR c);
// One stroke from a to b in the current pen.
void stroke(HDC dc, POINT a, POINT b);
// Whether strokes of a pen of the weight about the points cannot set a pixel of the picture in
// memory the context draws on (false for any other context).
bool raster_misses(HDC dc, std::initializer_list<POINT> points, int weight);

// The region (device units) of the band t either side of the segment a-b in logical units; null
// for a point.
HRGN segment_region(HDC dc, POINT a, POINT b, int t);
// The control point of the curved route from pt1 to pt2 with the signed offset.
POINT curve_control(POINT pt1, POINT pt2, int offset);
// The start, control points and end of the curve of a bent route's bend from g to h, rounded by
// the node radius r (a single line's).
void bend_curve(POINT g, POINT h, int r, bool down_first, POINT out[4]);
// The outline of a comment box or bar with shaped ends (codes 0..3).
std::vector<POINT> box_outline(const RECT& rc, int left, int right, int unit_width, bool attribute);
// A top-down section of 32-bit colour pixels, w by h; `bits` points at its bytes, row after row.
HBITMAP colour_section(HDC dc, int w, int h, void** bits);
// A two-colour gradient with white, by kind 0..7.
void paint_gradient(HDC dc, RECT rc, int kind, COLORREF colour);

// A bend as it recurs along a network: its span from g to h, the node radius that rounds it,
// the way it turns, which of its legs run level (their steps, or none), and the pen's shape.
struct BendKey {
    POINT span{0, 0};
    int radius = 0;
    bool down_first = false;
    POINT first_step{0, 0};
    POINT second_step{0, 0};
    bool extended_pen = false;
    DWORD pen_style = 0;
    DWORD pen_width = 0;
    DWORD dash_count = 0;
    std::array<DWORD, 16> dashes{};
    bool operator==(const BendKey& o) const
    {
        return span.x == o.span.x && span.y == o.span.y && radius == o.radius && down_first == o.down_first &&
               first_step.x == o.first_step.x && first_step.y == o.first_step.y && second_step.x == o.second_step.x &&
               second_step.y == o.second_step.y && extended_pen == o.extended_pen && pen_style == o.pen_style &&
               pen_width == o.pen_width && dash_count == o.dash_count && dashes == o.dashes;
    }
};
// What such a bend sets between its legs: how many of its pixels each level leg sets when it
// is drawn on into the bend, and the rest, from g.
struct BendPixels {
    BendKey key;
    bool usable = false;  // false: the bend is drawn through its curve
    int first_on = 0;
    int second_back = 0;
    std::vector<POINT> rest;
};
class CVeltaDrawHelper final
    : public platform::ComObject<CVeltaDrawHelper, IVeltaDrawHelper,
                                 platform::SupportErrorInfoImpl<IID_IVeltaDrawHelper>,
                                 common::IQReleaseCheckImpl<CVeltaDrawHelper>, common::IQXmlImpl<CVeltaDrawHelper>> {
public:
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IVeltaNodeSymbols) {
            node_symbols_face_.AddRef();
            *ppv = static_cast<IVeltaNodeSymbols*>(&node_symbols_face_);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    const DrawSettings& settings() const { return s_; }
    int context_kind() const { return dc_kind_; }
    // Whether round node symbols are set from the pixels one drawing of their path left (off:
    // each is drawn through its path, as a check).
    void set_node_stamps(bool on)
    {
        stamp_nodes_ = on;
        node_stamps_.clear();
    }
    // Whether the bends of routes on pictures in memory are set from the pixels one drawing of
    // their shape left (off: each is drawn through its curve, as a check).
    void set_bend_pixels(bool on)
    {
        bend_pixels_on_ = on;
        bends_.clear();
    }
    // How many bends were set from their pixels.
    std::size_t bends_set() const { return bends_set_; }

    // Settings.
    HRESULT STDMETHODCALLTYPE get_NodeRadius(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_NodeRadius(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_WaveHeight(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_WaveHeight(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_ArrowLength(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ArrowLength(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_ArrowDegree(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ArrowDegree(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_ArrowType(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ArrowType(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_LineShape(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_LineShape(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_DispMode(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DispMode(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_PrintImage(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_PrintImage(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_UnitWidth(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_UnitWidth(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_UnitHeight(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_UnitHeight(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_ArrowColor(OLE_COLOR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ArrowColor(OLE_COLOR newVal) override;
    HRESULT STDMETHODCALLTYPE get_ArrowWeight(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ArrowWeight(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsStartNodeOffset(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsStartNodeOffset(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsEndNodeOffset(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsEndNodeOffset(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_LeftLim(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_LeftLim(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_RightLim(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_RightLim(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_BarOffset(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_BarOffset(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_STDx(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_STDx(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_STDy(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_STDy(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_SelectedQLine2(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_SelectedQLine2(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_SelectedQRect2(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_SelectedQRect2(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsSlant(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_HideType(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_HideType(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsBarNet(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsBarNet(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE SetHDC(HDC hDC) override;

    // Lines, arrows and pens (draw_helper.cpp).
    HRESULT STDMETHODCALLTYPE DrawLine(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle) override;
    HRESULT STDMETHODCALLTYPE DrawArrow(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle, LONG bNode,
                                        LONG bAccoss) override;
    HRESULT STDMETHODCALLTYPE DrawArrowHead(HDC hDC, POINT pt1, POINT pt2, SHORT nArrowType) override;
    HRESULT STDMETHODCALLTYPE DrawQLine(HDC hDC, POINT pt1, POINT pt2, IUnknown* pLine) override;
    HRESULT STDMETHODCALLTYPE DrawQLine2(HDC hDC, POINT pt1, POINT pt2, IUnknown* pLine2) override;
    HRESULT STDMETHODCALLTYPE SelectQLine(HDC hDC, IQLine* pLine, LONG_PTR* pholdpn) override;
    HRESULT STDMETHODCALLTYPE SelectQRect(HDC hDC, IQRect* pRect, LONG_PTR* pholdpn, LONG_PTR* pholdbr) override;

    // Activities and nodes (draw_activity.cpp).
    HRESULT STDMETHODCALLTYPE DrawActivity(HDC hDC, POINT pt1, POINT pt2, LONG bAcross) override;
    HRESULT STDMETHODCALLTYPE DrawActivity2(HDC hDC, POINT pt1, POINT pt2, LONG bAcross) override;
    HRESULT STDMETHODCALLTYPE DrawNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode) override;
    HRESULT STDMETHODCALLTYPE DrawHalfNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode,
                                           SHORT nHalfCode) override;

    // Texts, leaders, boxes and samples (draw_box.cpp).
    HRESULT STDMETHODCALLTYPE DrawFrame(HDC hDC, RECT* lprc) override;
    HRESULT STDMETHODCALLTYPE DrawShapeSample(HDC hDC, RECT* lprc, SHORT nDispMode) override;
    HRESULT STDMETHODCALLTYPE DrawNullFormSample(HDC hDC, RECT* lprc) override;
    HRESULT STDMETHODCALLTYPE DrawShapeSampleEx(HDC hDC, RECT* lprc, SHORT nDispMode, SHORT nTextMode,
                                                SHORT nTextFormat, SHORT nLeaderType, SHORT nLeaderStyle,
                                                SHORT nLeaderAlign) override;
    HRESULT STDMETHODCALLTYPE DrawSelectedCircle(HDC hDC, RECT* lprc) override;
    HRESULT STDMETHODCALLTYPE DrawLeaderSample(HDC hDC, RECT* lprc, POINT ptTo, SHORT nTextMode, SHORT nType,
                                               SHORT nStyle, SHORT nAlign) override;
    HRESULT STDMETHODCALLTYPE DrawAttrText(HDC hDC, RECT* prc, LPWSTR pText, SHORT nAlign, LONG fVert,
                                           SHORT nTextStyle) override;
    HRESULT STDMETHODCALLTYPE DrawLeader(HDC hDC, RECT* lprcText, POINT ptTo, SHORT nTextMode, SHORT nType,
                                         SHORT nStyle, SHORT nAlign) override;
    HRESULT STDMETHODCALLTYPE DrawComment(HDC hDC, RECT* prc, SHORT nLeftLim, SHORT nRightLim) override;
    HRESULT STDMETHODCALLTYPE DrawComment2(HDC hDC, RECT* prc, SHORT nLeftLim, SHORT nRightLim) override;
    HRESULT STDMETHODCALLTYPE MultiLineTextOut(HDC hDC, LPWSTR lpsz, SHORT nLen, RECT* prc, SHORT nAlign,
                                               SHORT nLineHeight) override;
    HRESULT STDMETHODCALLTYPE DrawShapeSample2(HDC hDC, RECT* lprc, SHORT nDispMode) override;
    HRESULT STDMETHODCALLTYPE DrawShapeSample2Ex(HDC hDC, RECT* lprc, SHORT nDispMode, SHORT nTextMode,
                                                 SHORT nTextFormat, SHORT nLeaderType, SHORT nLeaderStyle,
                                                 SHORT nLeaderAlign) override;

    // Hit regions (draw_region.cpp).
    HRESULT STDMETHODCALLTYPE CreateActivityRgn(HDC hDC, POINT pt1, POINT pt2, HRGN* phRgn) override;
    HRESULT STDMETHODCALLTYPE CreateActivityRgnEx(HDC hDC, POINT pt1, POINT pt2, SHORT nWeight, HRGN* phRgn) override;
    HRESULT STDMETHODCALLTYPE CreateNodeRgn(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, HRGN* phRgn) override;
    HRESULT STDMETHODCALLTYPE CreateNodeRgnEx(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, SHORT nWeight,
                                              HRGN* phRgn) override;
    HRESULT STDMETHODCALLTYPE PtOnLine(POINT pt1, POINT pt2, SHORT nWeight, POINT pt) override;

private:
    // Routes (draw_helper.cpp).
    void draw_route(HDC dc, POINT pt1, POINT pt2, bool slant, LONG bAcross);
    void curved_route(HDC dc, POINT pt1, POINT pt2, int offset, SHORT style);
    void bent_down_across(HDC dc, POINT pt1, POINT pt2, bool slant, SHORT style);
    void bent_across_down(HDC dc, POINT pt1, POINT pt2, bool slant, SHORT style);
    void routed(HDC dc, POINT pt1, POINT pt2, bool slant, SHORT style);
    void bent_corner(HDC dc, POINT s, POINT g, POINT h, POINT centre, bool down_first, SHORT style);
    // The legs s-g and h-e of a bent route with the bend between them (draw_bend.cpp).
    void bent_legs(HDC dc, POINT s, POINT g, POINT h, POINT e, POINT centre, bool down_first, SHORT style);
    bool bend_by_pixels(HDC dc, POINT s, POINT g, POINT h, POINT e, bool down_first, SHORT style);
    const BendPixels* bend_pixels(HDC dc, const BendKey& key);
    void dummy_arrow(HDC dc, POINT pt1, POINT pt2);
    HRESULT arrow_head_scaled(HDC dc, POINT pt1, POINT pt2, SHORT style);
    // The dotted pen of dummy arrows and dotted leaders, in the given colour.
    HPEN make_dotted_pen(HDC dc, COLORREF colour) const;
    bool on_metafile() const { return dc_kind_ == 4; }

    // Activities (draw_activity.cpp).
    bool too_short(POINT pt1, POINT pt2, bool slant);
    void plain_bar(HDC dc, POINT pt1, POINT pt2, int mode);
    void attribute_bar(HDC dc, POINT pt1, POINT pt2, int mode);
    template <class BarFn> void bar_table(HDC dc, POINT pt1, POINT pt2, LONG bAcross, BarFn bar);
    void node_symbol(HDC dc, SHORT style, POINT pt, SHORT mode);
    bool stamp_circle(HDC dc, POINT pt, int r, const LOGBRUSH* fill);
    void half_circle(HDC dc, POINT pt, int code);

    // Boxes (draw_box.cpp).
    void paint_box(HDC dc, const RECT& rc, int left, int right, bool bars, IQRect2* box);
    void sample_nodes(HDC dc, POINT s, POINT e, int mode);
    void sample_activity(HDC dc, POINT s, POINT e, int mode, bool attributes);
    void sample_bar3(HDC dc, POINT s, POINT e, int m);
    HRESULT sample_ex(HDC dc, RECT* lprc, SHORT mode, SHORT text_mode, SHORT text_format, SHORT leader_type,
                      SHORT leader_style, SHORT leader_align, bool second);
    void leader(HDC dc, const RECT& rc, POINT to, bool below, SHORT type, SHORT style, SHORT align);

    // Regions (draw_region.cpp).
    HRESULT activity_region(HDC dc, POINT pt1, POINT pt2, int half_width, int grow, HRGN* out);
    HRGN straight_region(HDC dc, POINT pt1, POINT pt2, int t);
    HRGN bar_region(HDC dc, POINT pt1, POINT pt2, int grow);
    HRGN node_region(HDC dc, SHORT style, POINT pt, SHORT mode, int r);
    HRGN curve_region(HDC dc, POINT pt1, POINT pt2, int offset, int t);
    HRGN bent_region(HDC dc, POINT pt1, POINT pt2, bool down_first, bool slant, int t);
    HRGN network_region(HDC dc, POINT pt1, POINT pt2, int t);

    DrawSettings s_;
    int dc_kind_ = 0;  // 0 ordinary, 4 metafile, 12 enhanced metafile
    // The pen (by weight and colour) and brush (by colour) of the last arrowhead drawn on a
    // picture in memory, kept for the next: the arrowheads of a network mostly share them.
    platform::GdiOwner<HPEN> arrow_pen_;
    int arrow_pen_weight_ = 0;
    COLORREF arrow_pen_colour_ = 0;
    platform::GdiOwner<HBRUSH> arrow_brush_;
    COLORREF arrow_brush_colour_ = 0;
    // The window-coloured fill of the open node symbols, kept for pictures in memory as the
    // arrowheads' pen and brush are.
    platform::GdiOwner<HBRUSH> window_brush_;
    COLORREF window_brush_colour_ = 0;
    platform::ComPtr<IQLine2> line_;
    platform::ComPtr<IQRect2> box_;
    struct StampPixel {
        int dx, dy;
        std::uint32_t value;
    };
    // The pixels a round node symbol of one radius, pen and brush sets about its centre: the
    // symbol drawn once on a picture of its own (`half` pixels each side of the centre) and the
    // region of device pixels it set. A network draws hundreds of like symbols a paint, each
    // through a filled and outlined curve; a copy of the picture through the region is one
    // transfer.
    struct NodeStamp {
        int radius = 0;
        LOGPEN pen{};
        LOGBRUSH brush{};
        int fill_mode = 0;
        bool usable = false;  // false: the symbol reached the stamp's edge, it is drawn as before
        POINT at{0, 0};       // where the region stands: the device point of the centre
        int half = 0;
        platform::GdiOwner<HRGN> shape;
        platform::GdiOwner<HDC> dc;  // holds `picture` while both live
        platform::GdiOwner<HBITMAP> picture;
        HGDIOBJ before = nullptr;
        std::vector<StampPixel> pixels;  // the pixels a copy sets, about the centre
        RECT box{0, 0, 0, 0};            // their bounds about the centre
        NodeStamp() = default;
        NodeStamp(const NodeStamp&) = delete;
        NodeStamp& operator=(const NodeStamp&) = delete;
        ~NodeStamp()
        {
            if (dc && before) SelectObject(dc.get(), before);
        }
    };
    static constexpr std::size_t kMostNodeStamps = 16;
    std::vector<std::unique_ptr<NodeStamp>> node_stamps_;  // each stays where it is while kept
    // The context's clip while a copy is cut to symbols.
    platform::GdiOwner<HRGN> held_clip_;
    class ClipHold {
    public:
        ClipHold(CVeltaDrawHelper& helper, HDC dc);
        ~ClipHold();
        ClipHold(const ClipHold&) = delete;
        ClipHold& operator=(const ClipHold&) = delete;
        int had_clip() const { return had_; }

    private:
        HDC dc_;
        platform::GdiOwner<HRGN>& held_;
        int had_ = -1;  // GetClipRgn's answer: 1 a clip, 0 none, -1 the whole state saved
    };
    NodeStamp* node_stamp(HDC dc, int r, const LOGBRUSH* fill, POINT* origin);
    void copy_stamp(HDC dc, NodeStamp& stamp, POINT pt, POINT centre);
    bool stamp_nodes_ = true;
    // A run of node symbols (draw_nodes.cpp): the stamps waiting to be set, in order.
    struct PendingStamp {
        NodeStamp* stamp;
        POINT pt;      // logical
        POINT centre;  // device
        RECT box;      // device: the pixels it sets
    };
    std::vector<PendingStamp> pending_stamps_;
    POINT pending_origin_{0, 0};
    HRESULT draw_nodes(HDC dc, ULONG count, const SHORT* styles, const POINT* points, SHORT mode);
    void set_pending_stamps(HDC dc);
    class NodeSymbolsFace final : public IVeltaNodeSymbols {
    public:
        explicit NodeSymbolsFace(CVeltaDrawHelper& owner) : owner_(owner) {}
        NodeSymbolsFace(const NodeSymbolsFace&) = delete;
        NodeSymbolsFace& operator=(const NodeSymbolsFace&) = delete;
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return owner_.controlling_unknown()->QueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return owner_.controlling_unknown()->AddRef(); }
        ULONG Release() override { return owner_.controlling_unknown()->Release(); }
        HRESULT DrawNodes(HDC hDC, ULONG count, const SHORT* styles, const POINT* points, SHORT nDispMode) override
        {
            return owner_.draw_nodes(hDC, count, styles, points, nDispMode);
        }

    private:
        CVeltaDrawHelper& owner_;
    };
    NodeSymbolsFace node_symbols_face_{*this};
    // The bends of routes by their shape and pen (draw_bend.cpp).
    std::vector<BendPixels> bends_;
    bool bend_pixels_on_ = true;
    std::size_t bends_set_ = 0;
};

}  // namespace penline
