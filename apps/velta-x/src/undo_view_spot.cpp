#include "undo_view_spot.h"

#include <common/json_face.h>
#include <platform/com/memory.h>
#include <platform/ui/monitor.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iqsheetdc.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

namespace veltax {

using platform::ComPtr;

namespace {

ComPtr<IQSheetDC> sheet_of(IPlanwork* project)
{
    ComPtr<IQSheetDC> sheet;
    if (project) project->QueryInterface(IID_IQSheetDC, sheet.put_void());
    return sheet;
}

// A walk over the compact JSON text a layer writes of itself, handing out the texts of members
// and elements as they stand. Comparing objects needs no values: two objects of the layer are
// alike exactly when the layer wrote the same text for them, and the few numbers the view needs
// (cells, node numbers) are read from their members' texts. Any text it cannot follow ends the
// walk with false.
class LayerTextWalk {
public:
    // The members of the object `text` (key without quotes, value as it stands), in order.
    template <typename Visit> static bool members(std::u16string_view text, Visit&& visit)
    {
        std::size_t at = 0;
        if (!open(text, at, u'{')) return false;
        if (close(text, at, u'}')) return ends(text, at);
        for (;;) {
            skip_space(text, at);
            const std::size_t key_start = at;
            if (!skip_string(text, at)) return false;
            const std::u16string_view key = text.substr(key_start + 1, at - key_start - 2);
            skip_space(text, at);
            if (at >= text.size() || text[at] != u':') return false;
            ++at;
            std::u16string_view value;
            if (!next_value(text, at, value)) return false;
            visit(key, value);
            if (!after_item(text, at, u'}')) return false;
            if (text[at - 1] == u'}') return ends(text, at);
        }
    }

    // The elements of the array `text`, in order.
    template <typename Visit> static bool elements(std::u16string_view text, Visit&& visit)
    {
        std::size_t at = 0;
        if (!open(text, at, u'[')) return false;
        if (close(text, at, u']')) return ends(text, at);
        for (;;) {
            std::u16string_view value;
            if (!next_value(text, at, value)) return false;
            visit(value);
            if (!after_item(text, at, u']')) return false;
            if (text[at - 1] == u']') return ends(text, at);
        }
    }

    // A whole number as the text of a member; nullopt for any other value (a fraction too).
    static std::optional<long> whole_number(std::u16string_view text)
    {
        std::size_t at = text.starts_with(u'-') ? 1 : 0;
        if (at == text.size() || text.size() - at > 18) return std::nullopt;
        long value = 0;
        for (; at < text.size(); ++at) {
            if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
            value = value * 10 + (text[at] - u'0');
        }
        return text.starts_with(u'-') ? -value : value;
    }

private:
    // Nothing but spaces after the closing bracket.
    static bool ends(std::u16string_view text, std::size_t at)
    {
        skip_space(text, at);
        return at == text.size();
    }
    static bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static void skip_space(std::u16string_view text, std::size_t& at)
    {
        while (at < text.size() && is_space(text[at]))
            ++at;
    }
    static bool open(std::u16string_view text, std::size_t& at, char16_t bracket)
    {
        skip_space(text, at);
        if (at >= text.size() || text[at] != bracket) return false;
        ++at;
        return true;
    }
    // An empty object or array closed right away.
    static bool close(std::u16string_view text, std::size_t& at, char16_t bracket)
    {
        std::size_t look = at;
        skip_space(text, look);
        if (look >= text.size() || text[look] != bracket) return false;
        at = look + 1;
        return true;
    }
    // After a member or element: a comma (`at` past it) or the closing bracket (`at` past it).
    static bool after_item(std::u16string_view text, std::size_t& at, char16_t bracket)
    {
        skip_space(text, at);
        if (at >= text.size() || (text[at] != u',' && text[at] != bracket)) return false;
        ++at;
        return true;
    }
    // A string from its opening quote; `at` past the closing one.
    static bool skip_string(std::u16string_view text, std::size_t& at)
    {
        if (at >= text.size() || text[at] != u'"') return false;
        for (++at; at < text.size(); ++at) {
            if (text[at] == u'\\')
                ++at;
            else if (text[at] == u'"')
                return ++at, true;
        }
        return false;
    }
    static bool next_value(std::u16string_view text, std::size_t& at, std::u16string_view& value)
    {
        skip_space(text, at);
        const std::size_t start = at;
        if (at >= text.size()) return false;
        if (text[at] == u'"') {
            if (!skip_string(text, at)) return false;
        } else if (text[at] == u'{' || text[at] == u'[') {
            // Nested objects and arrays by their brackets, strings stepped over whole.
            std::size_t depth = 0;
            while (at < text.size()) {
                const char16_t c = text[at];
                if (c == u'"') {
                    if (!skip_string(text, at)) return false;
                    continue;
                }
                ++at;
                if (c == u'{' || c == u'[') {
                    ++depth;
                } else if (c == u'}' || c == u']') {
                    if (--depth == 0) break;
                }
            }
            if (depth != 0) return false;
        } else {
            while (at < text.size() && text[at] != u',' && text[at] != u'}' && text[at] != u']' && !is_space(text[at]))
                ++at;
            if (at == start) return false;
        }
        value = text.substr(start, at - start);
        return true;
    }
};

long whole_or_zero(std::u16string_view text)
{
    return LayerTextWalk::whole_number(text).value_or(0);
}

void append_number(std::u16string& out, long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// An object's text with its kind, the key ChangedCells tells objects apart by.
struct ObjectKey {
    char kind;
    std::u16string_view text;
    bool operator==(const ObjectKey&) const = default;
};

struct ObjectKeyHash {
    std::size_t operator()(const ObjectKey& key) const
    {
        return std::hash<std::u16string_view>{}(key.text) ^ static_cast<std::size_t>(key.kind);
    }
};

bool alike(const LayerObject& a, const LayerObject& b)
{
    return a.kind == b.kind && a.key() == b.key();
}

}  // namespace

ComPtr<IUnknown> CurrentLayerOf(IPlanwork* project)
{
    ComPtr<IUnknown> layer, identity;
    if (project) project->get_CurrentLayer(layer.put());
    if (layer) layer->QueryInterface(IID_IUnknown, identity.put_void());
    return identity;
}

platform::Bstr LayerText(IUnknown* layer_object)
{
    // The layer's own JSON, not the project's: the other layers and parts are no concern here.
    ComPtr<IQJson> face;
    platform::Bstr text;
    if (!layer_object || FAILED(layer_object->QueryInterface(IID_IQJson, face.put_void())) || !face ||
        FAILED(face->GetJson(text.put())))
        return {};
    return text;
}

std::vector<LayerObject> ReadLayerObjects(std::u16string_view layer_text)
{
    std::vector<LayerObject> objects;
    std::u16string_view nodes, acts, comments;
    if (!LayerTextWalk::members(layer_text, [&](std::u16string_view key, std::u16string_view value) {
            if (key == u"nodes")
                nodes = value;
            else if (key == u"acts")
                acts = value;
            else if (key == u"cmts")
                comments = value;
        }))
        return {};
    // A list that is no array (or missing) has no objects; a text the walk cannot follow ends the
    // reading. An element that is no object is no object of the layer, though a node's still takes
    // its number (`other`).
    bool bad = false;
    const auto each = [&](std::u16string_view list, const auto& visit, const auto& other) {
        return !list.starts_with(u'[') || LayerTextWalk::elements(list, [&](std::u16string_view element) {
            if (element.starts_with(u'{'))
                visit(element);
            else
                other();
        });
    };
    const auto nothing = [] {};
    // Each node's cell by its number (none for an element that is no node).
    std::vector<std::optional<std::pair<long, long>>> node_cells;
    const auto node_cell = [&](std::u16string_view node) {
        std::pair<long, long> cell{0, 0};
        bad = bad || !LayerTextWalk::members(node, [&](std::u16string_view key, std::u16string_view value) {
            if (key == u"x")
                cell.first = whole_or_zero(value);
            else if (key == u"kid")
                cell.second = whole_or_zero(value);
        });
        node_cells.emplace_back(cell);
        LayerObject object;
        object.kind = 'n';
        object.text = node;
        object.cells[0] = cell;
        object.cell_count = 1;
        objects.push_back(std::move(object));
    };
    const auto act_cells = [&](std::u16string_view act) {
        // The node numbers give way to the cells they stand for, in the order of the members.
        LayerObject object;
        object.kind = 'a';
        std::size_t copied = 0;
        bad = bad || !LayerTextWalk::members(act, [&](std::u16string_view key, std::u16string_view value) {
            if (key != u"n1" && key != u"n2") return;
            const long index = whole_or_zero(value);
            if (index < 0 || index >= static_cast<long>(node_cells.size()) || !node_cells[static_cast<std::size_t>(index)])
                return;
            const auto cell = *node_cells[static_cast<std::size_t>(index)];
            const auto at = static_cast<std::size_t>(value.data() - act.data());
            object.own_text.append(act.substr(copied, at - copied));
            object.own_text += u'[';
            append_number(object.own_text, cell.first);
            object.own_text += u',';
            append_number(object.own_text, cell.second);
            object.own_text += u']';
            copied = at + value.size();
            if (object.cell_count < object.cells.size()) object.cells[object.cell_count++] = cell;
        });
        object.own_text.append(act.substr(copied));
        objects.push_back(std::move(object));
    };
    const auto comment_cells = [&](std::u16string_view comment) {
        long x1 = 0, x2 = 0, row = 0;
        bad = bad || !LayerTextWalk::members(comment, [&](std::u16string_view key, std::u16string_view value) {
            if (key == u"x1")
                x1 = whole_or_zero(value);
            else if (key == u"x2")
                x2 = whole_or_zero(value);
            else if (key == u"kid")
                row = whole_or_zero(value);
        });
        LayerObject object;
        object.kind = 'c';
        object.text = comment;
        object.cells = {std::pair<long, long>{x1, row}, std::pair<long, long>{x2, row}};
        object.cell_count = 2;
        objects.push_back(std::move(object));
    };
    // The nodes first: the activities before them in the text name them by number.
    const bool walked = each(nodes, node_cell, [&] { node_cells.emplace_back(); }) && each(acts, act_cells, nothing) &&
                        each(comments, comment_cells, nothing);
    if (!walked || bad) return {};
    return objects;
}

std::vector<std::pair<long, long>> ChangedCells(const std::vector<LayerObject>& before,
                                                const std::vector<LayerObject>& after)
{
    // A step changes a few objects of thousands: the alike objects at both ends of the two lists
    // pair off at once, and only those between are looked up.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && alike(before[head], after[head]))
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           alike(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    const std::span<const LayerObject> rest_before(before.data() + head, before.size() - head - tail);
    const std::span<const LayerObject> rest_after(after.data() + head, after.size() - head - tail);
    // The objects of one state that the other lacks (counted, so that twins stay apart).
    const auto missing_from = [](std::span<const LayerObject> from, std::span<const LayerObject> in) {
        std::unordered_map<ObjectKey, int, ObjectKeyHash> count;
        count.reserve(in.size());
        for (const LayerObject& o : in)
            ++count[{o.kind, o.key()}];
        std::vector<std::pair<long, long>> cells;
        for (const LayerObject& o : from) {
            if (auto found = count.find({o.kind, o.key()}); found != count.end() && found->second > 0) {
                --found->second;
                continue;
            }
            cells.insert(cells.end(), o.cells.begin(), o.cells.begin() + static_cast<std::ptrdiff_t>(o.cell_count));
        }
        return cells;
    };
    auto cells = missing_from(rest_after, rest_before);
    if (cells.empty()) cells = missing_from(rest_before, rest_after);
    return cells;
}

ViewSpot TakeViewSpot(IPlanwork* project)
{
    ViewSpot spot;
    if (auto sheet = sheet_of(project)) {
        sheet->get_LeftColumn(0, &spot.left_column);
        sheet->get_TopRow(0, &spot.top_row);
    }
    spot.layer = CurrentLayerOf(project);
    spot.text = LayerText(spot.layer.get());
    return spot;
}

void ShowChangedObjects(IPlanwork* project, HWND view_window, const ViewSpot& spot)
{
    auto sheet = sheet_of(project);
    if (!sheet) return;
    sheet->put_LeftColumn(0, spot.left_column);
    sheet->put_TopRow(0, spot.top_row);
    // A step that left the current layer alike keeps the very layer object: nothing on it changed,
    // and its objects need no reading. Nor do they when the layer wrote the same text again.
    const ComPtr<IUnknown> layer = CurrentLayerOf(project);
    std::vector<std::pair<long, long>> cells;
    if (!layer || layer.get() != spot.layer.get()) {
        const platform::Bstr text = LayerText(layer.get());
        if (text.view() != spot.text.view())
            cells = ChangedCells(ReadLayerObjects(spot.text.view()), ReadLayerObjects(text.view()));
    }
    RECT client{};
    if (cells.empty() || !IsWindow(view_window) || !GetClientRect(view_window, &client)) return;

    // The part of the window that shows the network: right of the item area, below the calendar
    // header, clear of the scroll bars.
    LONG item_area = 0, header = 0, column_width = 0, row_height = 0, columns = 0, rows = 0;
    sheet->get_RowHeaderWidth(0, &item_area);
    sheet->get_ColumnHeaderHeight(0, &header);
    sheet->get_ColumnUnitWidth(0, &column_width);
    sheet->get_RowUnitHeight(0, &row_height);
    sheet->get_Columns(0, &columns);
    sheet->get_Rows(0, &rows);
    const RECT shown{item_area, header, client.right - GetSystemMetrics(SM_CXVSCROLL),
                     client.bottom - GetSystemMetrics(SM_CYHSCROLL)};
    if (shown.right <= shown.left || shown.bottom <= shown.top || column_width <= 0 || row_height <= 0) return;

    RECT box{0, 0, 0, 0};
    bool first = true;
    for (const auto& [column, row] : cells) {
        LONG x = 0, y = 0;
        if (FAILED(sheet->SHtoLP(static_cast<LONG>(column), 0, static_cast<LONG>(row), 2, &x, &y, 0))) continue;
        box = first ? RECT{x, y, x, y}
                    : RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        first = false;
    }
    if (first) return;
    // A direction whose changed cells are all shown keeps its position; another puts them a
    // quarter into the shown part.
    if (box.left < shown.left || box.right >= shown.right) {
        const LONG target = shown.left + (shown.right - shown.left) / 4;
        const LONG left = spot.left_column + (box.left - target) / column_width;
        sheet->put_LeftColumn(0, std::clamp<LONG>(left, 0, std::max<LONG>(0, columns - 1)));
    }
    if (box.top < shown.top || box.bottom >= shown.bottom) {
        const LONG target = shown.top + (shown.bottom - shown.top) / 4;
        const LONG top = spot.top_row + (box.top - target) / row_height;
        sheet->put_TopRow(0, std::clamp<LONG>(top, 0, std::max<LONG>(0, rows - 1)));
    }
}

void ForgetCurrentNodes(IPlanwork* project)
{
    ComPtr<IProjLayers> layers;
    if (!project || FAILED(project->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return;
    SHORT count = 0;
    layers->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        ComPtr<IProjLayer> layer;
        if (SUCCEEDED(layers->Item(i, item.put())) && item &&
            SUCCEEDED(item->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
            layer->put_CurrentNode(nullptr);
    }
}

}  // namespace veltax
