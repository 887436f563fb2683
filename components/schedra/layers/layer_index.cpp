// The layer's spatial index: its nodes and activities by sheet cell, and the search that turns a
// rectangle of logical units into the cells it can show.
#include <platform/com/com_ptr.h>

#include <algorithm>
#include <limits>
#include <schedra/iprojact.h>
#include <schedra/iprojnode.h>

#include "member_access.h"
#include "proj_act.h"
#include "proj_collection.h"
#include "proj_layer.h"
#include "proj_node.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The members of a layer list as its enumeration walks them (every entry, nulls left out).
std::vector<IUnknown*> listed_members(IUnknown* list)
{
    std::vector<IUnknown*> out;
    ComPtr<IEnumVARIANT> walk;
    if (!list || FAILED(list->QueryInterface(IID_IEnumVARIANT, walk.put_void())) || !walk) return out;
    walk->Reset();
    VARIANT v;
    ULONG got = 0;
    while (walk->Next(1, &v, &got) == S_OK && got == 1)
        if (v.punkVal) out.push_back(v.punkVal);
    return out;
}

LONG floor_div(LONG a, LONG b)
{
    const LONG q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

bool CProjLayer::ensure_index()
{
    const std::uint64_t generation = NetworkGeometryGeneration();
    if (index_.current(generation)) return true;
    index_.clear();
    std::vector<IUnknown*> nodes = listed_members(nodes_.get());
    std::vector<IUnknown*> acts = listed_members(acts_.get());
    std::vector<CellArea> node_cells;
    node_cells.reserve(nodes.size());
    LONG low = 0, high = 0;
    auto sub = [&](LONG s) {
        low = std::min(low, s);
        high = std::max(high, s);
    };
    auto cell_of = [&](IProjNode* node, CellArea& cell) {
        LONG col = 0, vert = 0;
        SHORT row = 0;
        node->get_HorzID(&col);
        node->get_HeadingPosition(&row);
        node->get_VertID(&vert);
        sub(vert);
        cell = CellArea{col, col, row, row};
    };
    // Members of this library are reached as their class: the index is built over every node
    // and activity of a project at its first paint, and queries cost more than the cells.
    for (IUnknown* member : nodes) {
        ComPtr<IProjNode> queried;
        IProjNode* node = OwnObject<CProjNode>(member);
        if (!node) {
            if (FAILED(member->QueryInterface(IID_IProjNode, queried.put_void())) || !queried) return false;
            node = queried.get();
        }
        node_cells.emplace_back();
        cell_of(node, node_cells.back());
    }
    std::vector<NetworkIndex::ActCells> act_cells;
    act_cells.reserve(acts.size());
    for (IUnknown* member : acts) {
        CProjAct* const own = OwnObject<CProjAct>(member);
        ComPtr<IProjAct> act;
        ComPtr<IProjNode> start, end;
        if (own) {
            act = ComPtr<IProjAct>(own);
            start = ComPtr<IProjNode>(own->start_node());
            end = ComPtr<IProjNode>(own->end_node());
        } else {
            if (FAILED(member->QueryInterface(IID_IProjAct, act.put_void())) || !act) return false;
            ComPtr<IUnknown> start_unk, end_unk;
            act->get_StartNode(start_unk.put());
            act->get_EndNode(end_unk.put());
            start = start_unk.query<IProjNode>();
            end = end_unk.query<IProjNode>();
        }
        NetworkIndex::ActCells a;
        act->get_Shape(&a.shape);
        {
            ComPtr<IUnknown> leader;
            ComPtr<IFontDisp> font;
            LONG vertical = 0;
            act->get_Leader(leader.put());
            act->get_TextFont(font.put());
            act->get_IsVert(&vertical);
            a.free_text = leader || font || vertical;
        }
        if (own) a.name = &own->values().name;
        if (!start || !end) {
            // Without both ends the painter passes it over; it shows nowhere.
            a.shape = 0;
            a.box = CellArea{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min()};
            act_cells.push_back(a);
            continue;
        }
        CellArea s, e;
        cell_of(start.get(), s);
        cell_of(end.get(), e);
        a.box = CellArea{std::min(s.col0, e.col0), std::max(s.col0, e.col0), std::min(s.row0, e.row0),
                         std::max(s.row0, e.row0)};
        a.text_row = (s.row0 + e.row0) / 2;
        if (a.shape == 3 || a.shape == 4) {
            SHORT heading = 0;
            LONG offset = 0;
            act->get_HeadingPosition(&heading);
            act->get_HeadingPositionY(&offset);
            sub(offset);
            a.box.row0 = std::min<LONG>(a.box.row0, heading);
            a.box.row1 = std::max<LONG>(a.box.row1, heading);
            a.text_row = a.band_row = heading;
            a.has_band_row = true;
        } else if (a.shape == 5) {
            a.band_col = s.col0;
            a.text_row = a.band_row = e.row0;
            a.has_band_col = a.has_band_row = true;
        } else if (a.shape == 6) {
            a.band_col = e.col0;
            a.text_row = a.band_row = s.row0;
            a.has_band_col = a.has_band_row = true;
        }
        act_cells.push_back(a);
    }
    min_sub_ = low;
    max_sub_ = high;
    index_.build(std::move(nodes), node_cells, std::move(acts), act_cells, generation);
    return true;
}

bool CProjLayer::cell_area(LONG bPrint, const RECT& rect, CellArea* area, LONG* column_x0, LONG* column_unit,
                           bool heights_checked)
{
    IQSheetDC* sheet = document_sheet();
    if (!document() || !sheet || !nodes_ || !acts_) return false;
    SHORT sort = 0;
    if (SUCCEEDED(acts_->get_SortMode(&sort)) && sort != 0) return false;
    // Columns are evenly wide; rows are found by halving their start table, which needs rows of
    // no negative height.
    SHORT items = 0;
    sheet->get_ItemCount(&items);
    for (SHORT i = 0; !heights_checked && i < items; ++i) {
        SHORT height = 0;
        if (SUCCEEDED(sheet->get_ItemHeight(i, &height)) && height < 0) return false;
    }
    LONG x0 = 0, x1 = 0;
    if (FAILED(sheet->_SHtoLP(0, 0, 0, &x0, bPrint)) || FAILED(sheet->_SHtoLP(0, 1, 0, &x1, bPrint))) return false;
    const LONG unit = x1 - x0;
    if (unit <= 0) return false;
    if (!ensure_index()) return false;
    if (column_x0) *column_x0 = x0;
    if (column_unit) *column_unit = unit;

    // A node's point lies at its column's left (half a column on for an event); the painter
    // takes points up to a few pixels beyond the rectangle. A column each way more covers both.
    area->col0 = floor_div(rect.left - unit - 8 - x0, unit) - 1;
    area->col1 = floor_div(rect.right + 8 - x0, unit) + 1;
    // A node stands at its row's start plus its sub-line in row units.
    area->row0 = std::numeric_limits<LONG>::min();
    area->row1 = std::numeric_limits<LONG>::max();
    if (items > 0) {
        LONG top0 = 0, top1 = 0;
        const bool rows_known = SUCCEEDED(sheet->_SHtoLP(1, 0, 0, &top0, bPrint)) &&
                                SUCCEEDED(sheet->_SHtoLP(1, 0, 1, &top1, bPrint));
        const LONG row_unit = rows_known ? std::max<LONG>(top1 - top0, 0) : 0;
        if (rows_known) {
            const LONG margin = 8 + row_unit;
            const LONG lowest = rect.top - margin - max_sub_ * row_unit;
            const LONG highest = rect.bottom + margin - min_sub_ * row_unit;
            auto top_of = [&](LONG row) {
                LONG y = 0;
                sheet->_SHtoLP(1, row, 0, &y, bPrint);
                return y;
            };
            // The first row starting at or after `lowest`, less one; the last starting at or
            // before `highest`, plus one.
            LONG lo = 0, hi = items;
            while (lo < hi) {
                const LONG mid = lo + (hi - lo) / 2;
                if (top_of(mid) < lowest)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            const LONG first = lo - 1;
            lo = 0;
            hi = items;
            while (lo < hi) {
                const LONG mid = lo + (hi - lo) / 2;
                if (top_of(mid) <= highest)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            const LONG last = lo;  // one past the last row starting at or before `highest`
            // Rows before the first and beyond the last item row are placed on them.
            area->row0 = first <= 0 ? std::numeric_limits<LONG>::min() : first;
            area->row1 = last >= items - 1 ? std::numeric_limits<LONG>::max() : last;
        }
    }
    return true;
}

HRESULT CProjLayer::find_in_rect(LONG bPrint, const RECT* rect, std::vector<IUnknown*>* nodes,
                                 std::vector<IUnknown*>* acts)
{
    if (!rect) return E_POINTER;
    if (nodes) nodes->clear();
    if (acts) acts->clear();
    CellArea area;
    if (!cell_area(bPrint, *rect, &area)) return S_FALSE;
    index_.find(area, area, nodes, acts);
    return S_OK;
}

HRESULT CProjLayer::find_in_rect_split(LONG bPrint, const RECT* rect, LONG reach, std::vector<IUnknown*>* nodes,
                                       std::vector<IUnknown*>* acts, std::vector<BYTE>* kinds, std::vector<LONG>* gaps,
                                       std::vector<LONG>* name_lengths)
{
    if (!rect) return E_POINTER;
    if (nodes) nodes->clear();
    if (acts) acts->clear();
    if (kinds) kinds->clear();
    if (gaps) gaps->clear();
    if (name_lengths) name_lengths->clear();
    CellArea area, route_area;
    LONG x0 = 0, unit = 1;
    reach = std::max<LONG>(reach, 0);
    const RECT grown{rect->left - reach, rect->top - reach, rect->right + reach, rect->bottom + reach};
    // The second area is of the same sheet: its rows' heights were checked for the first.
    if (!cell_area(bPrint, *rect, &area, &x0, &unit) || !cell_area(bPrint, grown, &route_area, nullptr, nullptr, true))
        return S_FALSE;
    std::vector<CellArea> spans;
    index_.find_split(area, route_area, area, nodes, acts, kinds, gaps ? &spans : nullptr, name_lengths);
    if (gaps) {
        gaps->reserve(spans.size());
        for (const CellArea& span : spans) {
            const long long left = static_cast<long long>(x0) + static_cast<long long>(span.col0) * unit;
            const long long right = static_cast<long long>(x0) + (static_cast<long long>(span.col1) + 2) * unit;
            const long long gap = std::max({0LL, rect->left - right, left - rect->right});
            gaps->push_back(static_cast<LONG>(std::min<long long>(gap, std::numeric_limits<LONG>::max())));
        }
    }
    return S_OK;
}

}  // namespace schedra
