#include "undo_view_spot.h"

#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/ui/monitor.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iqsheetdc.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace veltax {

using platform::ComPtr;

namespace {

long json_long(const common::Json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_number_integer() ? found->get<long>() : 0;
}

ComPtr<IQSheetDC> sheet_of(IPlanwork* project)
{
    ComPtr<IQSheetDC> sheet;
    if (project) project->QueryInterface(IID_IQSheetDC, sheet.put_void());
    return sheet;
}

}  // namespace

ComPtr<IUnknown> CurrentLayerOf(IPlanwork* project)
{
    ComPtr<IUnknown> layer, identity;
    if (project) project->get_CurrentLayer(layer.put());
    if (layer) layer->QueryInterface(IID_IUnknown, identity.put_void());
    return identity;
}

std::vector<LayerObject> ReadLayerObjects(IUnknown* layer_object)
{
    // The layer's own JSON, not the project's: the other layers and parts are no concern here.
    std::vector<LayerObject> objects;
    ComPtr<IQJson> face;
    platform::Bstr text;
    if (!layer_object || FAILED(layer_object->QueryInterface(IID_IQJson, face.put_void())) || !face ||
        FAILED(face->GetJson(text.put())))
        return objects;
    // The long lists are read one element at a time, not built into one tree of the layer.
    static const common::JsonDeferRule lists = [](const std::vector<std::string>& path) {
        return path.size() == 1 && (path[0] == "nodes" || path[0] == "acts" || path[0] == "cmts");
    };
    const common::Json layer = common::JsonParse16(text.view(), lists);
    if (!layer.is_object()) return objects;
    const auto each = [&](const char* name, const std::function<void(const common::Json&)>& visit) {
        const auto found = layer.find(name);
        if (found == layer.end()) return;
        common::JsonForEachElement(*found, [&](const common::Json& element) {
            if (element.is_object()) visit(element);
            return true;
        });
    };
    const auto node_cell = [&](const common::Json& node) {
        return std::pair<long, long>{json_long(node, "x"), json_long(node, "kid")};
    };
    // Each node's cell by its number (none for an element that is no node).
    std::vector<std::optional<std::pair<long, long>>> node_cells;
    if (const auto found = layer.find("nodes"); found != layer.end())
        common::JsonForEachElement(*found, [&](const common::Json& node) {
            node_cells.push_back(node.is_object() ? std::optional(node_cell(node)) : std::nullopt);
            if (node.is_object()) objects.push_back({"n" + node.dump(), {node_cell(node)}});
            return true;
        });
    each("acts", [&](const common::Json& act) {
        common::Json named = act;
        LayerObject object;
        for (const char* end : {"n1", "n2"}) {
            const long index = json_long(act, end);
            if (index < 0 || index >= static_cast<long>(node_cells.size()) || !node_cells[static_cast<std::size_t>(index)])
                continue;
            const auto cell = *node_cells[static_cast<std::size_t>(index)];
            named[end] = {cell.first, cell.second};
            object.cells.push_back(cell);
        }
        object.text = "a" + named.dump();
        objects.push_back(std::move(object));
    });
    each("cmts", [&](const common::Json& comment) {
        objects.push_back({"c" + comment.dump(),
                           {{json_long(comment, "x1"), json_long(comment, "kid")},
                            {json_long(comment, "x2"), json_long(comment, "kid")}}});
    });
    return objects;
}

std::vector<std::pair<long, long>> ChangedCells(const std::vector<LayerObject>& before,
                                                const std::vector<LayerObject>& after)
{
    // The objects of one state that the other lacks (counted, so that twins stay apart).
    const auto missing_from = [](const std::vector<LayerObject>& from, const std::vector<LayerObject>& in) {
        std::unordered_map<std::string, int> count;
        for (const LayerObject& o : in)
            ++count[o.text];
        std::vector<std::pair<long, long>> cells;
        for (const LayerObject& o : from) {
            if (auto found = count.find(o.text); found != count.end() && found->second > 0) {
                --found->second;
                continue;
            }
            cells.insert(cells.end(), o.cells.begin(), o.cells.end());
        }
        return cells;
    };
    auto cells = missing_from(after, before);
    if (cells.empty()) cells = missing_from(before, after);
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
    spot.objects = ReadLayerObjects(spot.layer.get());
    return spot;
}

void ShowChangedObjects(IPlanwork* project, HWND view_window, const ViewSpot& spot)
{
    auto sheet = sheet_of(project);
    if (!sheet) return;
    sheet->put_LeftColumn(0, spot.left_column);
    sheet->put_TopRow(0, spot.top_row);
    // A step that left the current layer alike keeps the very layer object: nothing on it changed,
    // and its objects need no reading.
    const ComPtr<IUnknown> layer = CurrentLayerOf(project);
    const auto cells = layer && layer.get() == spot.layer.get()
                           ? std::vector<std::pair<long, long>>{}
                           : ChangedCells(spot.objects, ReadLayerObjects(layer.get()));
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
