#pragma once
// The geometry of network objects that painting, hit testing and the trackers share: display
// points, end points and their visibility, text anchors and boxes. Screen metrics throughout
// (the print flag is always 0); coordinates are client pixels of the view.
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct IProjNode;
struct IProjAct;
struct IProjComment;
struct IQSheetDC;

namespace arrowpane {

// A node's pixel point: recomputed when asked, else the cached one.
POINT NodePoint(IProjNode* node, bool recompute);
// The pixel points of an activity's start and end node; false without both nodes.
bool ActivityEndPoints(IProjAct* act, POINT* p1, POINT* p2);
// Whether the activity between p1 and p2 shows in the rectangle (see the shape rules);
// `heading_y` is the y of its heading row for the heading shapes.
bool ActivityVisibleIn(IProjAct* act, POINT p1, POINT p2, const RECT& rect, IQSheetDC* sheet);
// A node's display point and screen visibility flag as a visibility update left them.
struct NodeSeen {
    POINT point{0, 0};
    bool visible = false;
};

// The nodes placed during one paint, by the pointer their layer's collection lent (the node's
// identity as a rule), in an open-addressed table: a paint looks up two nodes for each of
// thousands of activities. Entries of earlier paints stay (their nodes mostly come again, and are
// then only updated) but are not answered.
class NodesSeen {
public:
    // Starts a paint: what earlier paints placed is no longer answered.
    void begin()
    {
        if (used_ > 2 * placed_ + 4096) {  // many nodes have gone since
            slots_.clear();
            used_ = 0;
        }
        if (++serial_ == 0) ++serial_;
        placed_ = 0;
        active_ = true;
    }
    void end() { active_ = false; }
    bool active() const { return active_; }
    void put(IUnknown* node, NodeSeen seen)
    {
        if (!node) return;
        if (2 * (used_ + 1) > slots_.size()) grow();
        Slot& slot = slots_[index_of(node)];
        if (!slot.node) {
            slot.node = node;
            ++used_;
        }
        slot.seen = seen;
        slot.serial = serial_;
        ++placed_;
    }
    // The node as this paint placed it, or null.
    const NodeSeen* find(IUnknown* node) const
    {
        if (!active_ || slots_.empty() || !node) return nullptr;
        const Slot& slot = slots_[index_of(node)];
        return slot.node == node && slot.serial == serial_ ? &slot.seen : nullptr;
    }

private:
    struct Slot {
        IUnknown* node = nullptr;
        NodeSeen seen;
        unsigned serial = 0;
    };
    // The node's slot, or the empty one where it would go.
    std::size_t index_of(IUnknown* node) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i =
            static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(node) >> 3) * 0x9E3779B97F4A7C15ull >> 20) &
            mask;
        while (slots_[i].node && slots_[i].node != node)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
        for (const Slot& s : old)
            if (s.node) slots_[index_of(s.node)] = s;
    }

    std::vector<Slot> slots_;  // a power of two in size, at most half used
    std::size_t used_ = 0;
    std::size_t placed_ = 0;
    unsigned serial_ = 0;
    bool active_ = false;
};

// ActivityEndPoints and ActivityVisibleIn in one, each node looked up once (in `seen` when it
// holds both): false when a node is missing or the activity does not show in the rectangle; the
// points are set whenever both nodes were found.
bool ActivityEndsIn(IProjAct* act, const RECT& rect, IQSheetDC* sheet, POINT* p1, POINT* p2,
                    const NodesSeen* seen = nullptr);
// The y of an activity's heading row (shapes 3 and 4); 0 without a sheet.
LONG ActivityHeadingY(IProjAct* act, IQSheetDC* sheet);
// A comment's frame, or an empty rectangle and E_FAIL without a comment.
HRESULT CommentFrame(IProjComment* comment, RECT* rect);
// Whether the node's point lies in the rectangle grown by 2 pixels on each side.
bool NodeNearRect(const RECT& rect, IProjNode* node);
// False for a zero-length activity and when both end x lie left of the rectangle or both right.
bool ActivityCrossesSpan(const RECT& rect, IProjAct* act);

// Moves the point to the anchor of the node's text by its TextAlign and sets the placement code.
void GetNodeTextAnchor(IProjNode* node, POINT& point, int& code, int radius);
// Moves a node text box placed centred above its anchor to the place its TextAlign asks for.
void OffsetNodeTextRect(IProjNode* node, RECT& rect);
// The box of the activity's name centred on the point, in the device context's font.
RECT GetActivityTextRectAt(HDC hdc, IProjAct* act, POINT point);
// The text's extent in the device context's font.
SIZE TextExtent(HDC hdc, std::u16string_view text);

// Calls fn for every member of an enumerator, in order, until fn answers false.
void ForEachInEnum(IUnknown* enumerator, const std::function<bool(IUnknown*)>& fn);

// Calls fn for every member of the collection face C (IProjNodes, IProjActs, IProjComments) that
// the holder answers, in order, until fn answers false.
template <typename C> void ForEachMember(IUnknown* holder, const std::function<bool(IUnknown*)>& fn)
{
    platform::ComPtr<C> collection;
    if (!holder || FAILED(holder->QueryInterface(uuidof<C>(), collection.put_void()))) return;
    platform::ComPtr<IUnknown> enumerator;
    if (FAILED(collection->get__NewEnum(enumerator.put())) || !enumerator) return;
    ForEachInEnum(enumerator.get(), fn);
}

}  // namespace arrowpane
