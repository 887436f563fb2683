// Runs of node symbols. A view draws a layer's nodes one after another with nothing between
// them; their round symbols on a picture in memory are set from stamps. What each such symbol
// would ask of the context (its kind, mapping, pen, brush and clip) is asked once for the run,
// and the clip is put back once after all of them.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include "draw_helper.h"

namespace penline {

namespace {

// Whether the style draws a round symbol in display mode `mode` (as node_symbol chooses), and
// whether it is filled with the window's colour.
bool round_symbol(SHORT style, SHORT mode, bool print_image, bool* window)
{
    switch (style) {
    case 0:
    case 1:
        *window = true;
        return !(print_image && mode >= 2) && (mode == 0 || mode == 1);
    case 2:
        *window = true;
        return true;
    case 3:
        *window = false;
        return true;
    default:
        return false;
    }
}

}  // namespace

HRESULT CVeltaDrawHelper::draw_nodes(HDC dc, ULONG count, const SHORT* styles, const POINT* points, SHORT mode)
{
    if (count == 0) return S_OK;
    if (!styles || !points) return E_POINTER;
    pending_stamps_.clear();
    // The stamps of the two round kinds, looked up once: setting stamps later changes nothing of
    // the context that chose them. A symbol drawn otherwise leaves them to be looked up again.
    NodeStamp* found[2] = {nullptr, nullptr};
    bool looked[2] = {false, false};
    const int r = s_.NodeRadius;
    for (ULONG i = 0; i < count; ++i) {
        bool window = true;
        NodeStamp* stamp = nullptr;
        if (round_symbol(styles[i], mode, s_.PrintImage != 0, &window) && !on_metafile()) {
            const int kind = window ? 0 : 1;
            if (!looked[kind]) {
                looked[kind] = true;
                // A stamp made now may let the kept ones go: those waiting are set first.
                if (node_stamps_.size() >= kMostNodeStamps) {
                    set_pending_stamps(dc);
                    looked[1 - kind] = false;
                    found[1 - kind] = nullptr;
                }
                if (GetObjectType(dc) == OBJ_MEMDC && GetROP2(dc) == R2_COPYPEN) {
                    const LOGBRUSH window_brush{BS_SOLID, window ? GetSysColor(COLOR_WINDOW) : 0, 0};
                    found[kind] = node_stamp(dc, r, window ? &window_brush : nullptr, &pending_origin_);
                }
            }
            stamp = found[kind];
        }
        if (stamp) {
            const POINT centre{points[i].x + pending_origin_.x, points[i].y + pending_origin_.y};
            const RECT box{centre.x + stamp->box.left, centre.y + stamp->box.top, centre.x + stamp->box.right,
                           centre.y + stamp->box.bottom};
            pending_stamps_.push_back(PendingStamp{stamp, points[i], centre, box});
        } else {
            set_pending_stamps(dc);
            node_symbol(dc, styles[i], points[i], mode);
            looked[0] = looked[1] = false;
            found[0] = found[1] = nullptr;
        }
        dc_kind_ = 0;
    }
    set_pending_stamps(dc);
    return S_OK;
}

// Sets the stamps waiting, in their order, each copied cut to its symbol as stamp_circle does. A
// symbol wholly inside a clip of one rectangle (or without clip) is cut to its own shape, which
// gives the pixels the shape cut by the clip gives.
void CVeltaDrawHelper::set_pending_stamps(HDC dc)
{
    if (pending_stamps_.empty()) return;
    {
        const ClipHold hold(*this, dc);
        RECT clip{0, 0, 0, 0};
        const int kind = hold.had_clip() > 0 ? GetRgnBox(held_clip_.get(), &clip) : NULLREGION;
        // The stamp whose shape is the context's clip, about `clipped_at`: the next symbol of that
        // stamp moves the clip, which leaves it the only holder of its rectangles.
        const NodeStamp* clipped_to = nullptr;
        POINT clipped_at{0, 0};
        for (PendingStamp& p : pending_stamps_) {
            if (hold.had_clip() < 0) {
                copy_stamp(dc, *p.stamp, p.pt, p.centre);
                continue;
            }
            NodeStamp& stamp = *p.stamp;
            const bool inside =
                hold.had_clip() == 0 || (kind == SIMPLEREGION && p.box.left >= clip.left && p.box.top >= clip.top &&
                                         p.box.right <= clip.right && p.box.bottom <= clip.bottom);
            if (inside && clipped_to == &stamp) {
                OffsetClipRgn(dc, p.centre.x - clipped_at.x, p.centre.y - clipped_at.y);
            } else {
                OffsetRgn(stamp.shape.get(), p.centre.x - stamp.at.x, p.centre.y - stamp.at.y);
                stamp.at = p.centre;
                if (!inside) SelectClipRgn(dc, held_clip_.get());
                ExtSelectClipRgn(dc, stamp.shape.get(), inside ? RGN_COPY : RGN_AND);
            }
            clipped_to = inside ? &stamp : nullptr;
            clipped_at = p.centre;
            const int size = 2 * stamp.half + 1;
            BitBlt(dc, p.pt.x - stamp.half, p.pt.y - stamp.half, size, size, stamp.dc.get(), 0, 0, SRCCOPY);
        }
    }
    // Where the last symbol's path leaves the current position.
    const PendingStamp& last = pending_stamps_.back();
    MoveToEx(dc, last.pt.x - s_.NodeRadius, last.pt.y, nullptr);
    pending_stamps_.clear();
}

}  // namespace penline
