/*
 * Gives property dialogs what they need around the stock frame: an undo step on the document,
 * label texts for colours and fonts, and snapshots that put nodes back. A PropertyDialogStep holds
 * the document's command engine from construction until it is finished, cancelled or abandoned.
 * Snapshots must be taken before the edit, and the matching restore functions write back what was
 * stored. Interfaces are found by query, so an object of another kind skips the steps it does not
 * support.
 */
#include "property_dialog.h"

#include <common/object_json.h>
#include <common/stock_frame.h>
#include <common/text_convert.h>
#include <platform/ui/service.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnodes.h>
#include <schedra/isubitems.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "net_geometry.h"
#include "schedra_strings.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

template <typename I> ComPtr<I> face_of(IUnknown* unk, REFIID iid)
{
    ComPtr<I> face;
    if (unk) unk->QueryInterface(iid, face.put_void());
    return face;
}

// The document's sub-item list, when the document is a project document that has one.
ComPtr<ISubItems> sub_items_of(IUnknown* document)
{
    if (!face_of<IPlanwork>(document, IID_IPlanwork)) return {};
    return face_of<ISubItems>(document, IID_ISubItems);
}

using AliasPair = std::pair<std::u16string_view, std::u16string_view>;

// The alias list as compact JSON text; null for an empty list.
platform::Bstr alias_bstr(std::initializer_list<AliasPair> pairs)
{
    try {
        Json list;
        for (const auto& [key, alias] : pairs)
            common::MakeKeyAliasArray(key, alias, list);
        if (!list.is_array() || list.empty()) return {};
        return platform::Bstr(common::Utf8ToU16(list.dump()));
    } catch (const std::exception&) {
        // A failure while building the text gives null, the same as an empty list, so a JSON error
        // does not reach the dialog code.
        return {};
    }
}

}  // namespace

// ---- the undo step ----

PropertyDialogStep::PropertyDialogStep(IUnknown* document) : document_(document)
{
    engine_ = face_of<IQCmdProc>(document, IID_IQCmdProc);
    // held_ is set only when the engine accepted the hold, so SetSemapho(0) is sent only to undo a
    // 1 that succeeded.
    if (engine_) held_ = SUCCEEDED(engine_->SetSemapho(1));
}

// A step that ends without finish or cancel only lets go of the hold; nothing is revoked or
// committed.
PropertyDialogStep::~PropertyDialogStep()
{
    abandon();
}

void PropertyDialogStep::abandon()
{
    if (held_) engine_->SetSemapho(0);
    held_ = false;
}

void PropertyDialogStep::cancel()
{
    // Clearing held_ without SetSemapho(0) also keeps the destructor from sending it after Revoke
    // and Commit.
    held_ = false;
    if (!engine_) return;
    engine_->Revoke();
    engine_->Commit();
}

void PropertyDialogStep::finish()
{
    // The hold is released before Commit, so the commit runs without it. held_ is then false, and
    // the destructor's abandon does nothing more.
    abandon();
    if (engine_) engine_->Commit();
}

void PropertyDialogStep::notify_all()
{
    if (auto plan = face_of<IPlanwork>(document_.get(), IID_IPlanwork)) plan->RequestNotify(nullptr, -1);
}

// ---- nodes moved by linked moves ----

void NodePlaces::take(IUnknown* document, IUnknown* layer)
{
    places_.clear();
    std::vector<ComPtr<IUnknown>> layers;
    if (auto list = face_of<IProjLayers>(document, IID_IProjLayers)) {
        SHORT count = 0;
        list->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> item;
            if (SUCCEEDED(list->Item(i, item.put())) && item) layers.emplace_back(item.get());
        }
    }
    // When the document yields no layers, the given layer alone is covered.
    if (layers.empty() && layer) layers.emplace_back(layer);
    for (const auto& l : layers) {
        const auto nodes = face_of<IProjNodes>(l.get(), IID_IProjNodes);
        if (!nodes) continue;
        SHORT count = 0;
        nodes->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> item;
            if (FAILED(nodes->Item(i, item.put())) || !item) continue;
            Place place;
            place.node = face_of<IProjNode>(item.get(), IID_IProjNode);
            if (!place.node) continue;
            place.node->get_HorzID(&place.column);
            place.node->get_Date(&place.date);
            places_.push_back(std::move(place));
        }
    }
}

// Only nodes whose column or date differs are written back: one taken at column 3 and now at 5
// gets 3 again, while one that did not move is left alone. With none moved, no recalculation
// starts.
void NodePlaces::restore(IUnknown* document) const
{
    std::vector<IProjNode*> moved;
    for (const Place& place : places_) {
        LONG column = 0;
        DATE date = 0;
        place.node->get_HorzID(&column);
        place.node->get_Date(&date);
        if (column == place.column && date == place.date) continue;
        place.node->put_HorzID(place.column);
        place.node->put_Date(place.date);
        moved.push_back(place.node.get());
    }
    if (moved.empty()) return;
    // Every node stands where it stood before any term is counted again.
    if (auto plan = face_of<IPlanwork>(document, IID_IPlanwork)) plan->InitMark();
    for (IProjNode* node : moved)
        node->RecalcDays();
}

// ---- sub-item choice ----

std::optional<int> TakeSubMasterID(IUnknown* document)
{
    // No value means the document is not a plan, and the node snapshot then leaves out its subid
    // member. A plan that gives no sub-item id answers -1, which is stored.
    if (!face_of<IPlanwork>(document, IID_IPlanwork)) return std::nullopt;
    SHORT id = -1;
    if (auto subs = sub_items_of(document)) subs->get_SubMasterID(&id);
    return id;
}

void RestoreSubMasterID(IUnknown* document, const Json& snapshot)
{
    const auto it = snapshot.find("subid");
    if (it == snapshot.end() || !it->is_number_integer()) return;
    // Only the low 16 bits count, and they are read as signed: -1 becomes 65535 and then -1 again.
    if (auto subs = sub_items_of(document))
        subs->put_SubMasterID(static_cast<SHORT>(static_cast<std::uint16_t>(it->get<std::int64_t>() & 0xFFFF)));
}

// ---- the frame ----

HRESULT ShowNetworkFrame(LONG_PTR owner, std::u16string_view caption, IUnknown* object, std::span<const CLSID> pages,
                         IUnknown* document, const platform::Bstr& color_aliases, const platform::Bstr& font_aliases)
{
    HWND window = reinterpret_cast<HWND>(owner);
    if (!window) window = GetActiveWindow();
    // A string view need not end in a null character, so the caption is copied to get one for
    // c_str.
    const std::u16string text(caption);
    IUnknown* objects[] = {object};
    return common::ShowStockPropertyFrame(window, text.c_str(), objects, 1, pages.data(), static_cast<ULONG>(pages.size()),
                                          document, color_aliases.get(), font_aliases.get());
}

// ---- alias texts ----

platform::Bstr MakeActColorAliasText()
{
    return alias_bstr({{u"TextColor", strings::kActTextAlias},
                       {u"LineColor", strings::kActLineAlias},
                       {u"BarFore", strings::kActBarForeAlias},
                       {u"BarBack", strings::kActBarBackAlias},
                       {u"BarShadow", strings::kActBarShadowAlias}});
}

platform::Bstr MakeActFontAliasText()
{
    // The text font shares its label with TextColor in the colour list, so one change to that
    // string shows in both.
    return alias_bstr({{u"TextFont", strings::kActTextAlias}});
}

platform::Bstr MakeLayerColorAliasText()
{
    return alias_bstr({{u"Color", u"識別"}, {u"ActualLineColor", u"進捗線"}});
}

platform::Bstr MakeNodeColorAliasText()
{
    return alias_bstr({{u"TextColor", strings::kNodeTextAlias}});
}

platform::Bstr MakeNodeFontAliasText()
{
    return alias_bstr({{u"TextFont", strings::kNodeTextAlias}});
}

// ---- the node dialog's snapshot ----

void TakeNodeDialogSnapshot(IProjNode* node, Json& snapshot)
{
    snapshot = common::GetObjectJson(node);
    // The members below are set by key, which needs an object; a string or an array here would
    // make the JSON library throw.
    if (!snapshot.is_object()) snapshot = Json::object();
    ComPtr<IUnknown> layer_unknown;
    node->get_Layer(layer_unknown.put());
    int start_index = -1;
    if (auto layer = face_of<IProjLayer>(layer_unknown.get(), IID_IProjLayer)) {
        ComPtr<IUnknown> start;
        layer->get_StartNode(start.put());
        SHORT at = -1;
        const auto nodes = face_of<IProjNodes>(layer_unknown.get(), IID_IProjNodes);
        // The start node is stored as its position in the layer's node list, so it can be found
        // again only while that order is unchanged. -1 stands for no start node or one not found.
        if (start && nodes && SUCCEEDED(nodes->FindIndex(start.get(), &at))) start_index = at;
    }
    snapshot["start_node"] = start_index;
    const ComPtr<IUnknown> document = GetDocumentFromLayer(layer_unknown.get());
    if (const auto id = TakeSubMasterID(document.get())) snapshot["subid"] = *id;
}

void RestoreNodeDialogSnapshot(IProjNode* node, Json& snapshot)
{
    ComPtr<IUnknown> layer_unknown;
    node->get_Layer(layer_unknown.put());
    const auto layer = face_of<IProjLayer>(layer_unknown.get(), IID_IProjLayer);
    const ComPtr<IUnknown> document = GetDocumentFromLayer(layer_unknown.get());
    RestoreSubMasterID(document.get(), snapshot);
    common::SetObjectJson(node, snapshot);
    // A snapshot without the member leaves the start node as it is.
    const auto it = snapshot.find("start_node");
    if (layer && it != snapshot.end() && it->is_number_integer()) {
        const auto index = static_cast<SHORT>(static_cast<std::uint16_t>(it->get<std::int64_t>() & 0xFFFF));
        ComPtr<IDispatch> start;
        // A stored -1 skips the lookup and leaves start null, as does a lookup that fails;
        // put_StartNode is then called with null.
        if (index >= 0) {
            if (auto nodes = face_of<IProjNodes>(layer_unknown.get(), IID_IProjNodes))
                if (FAILED(nodes->Item(index, start.put()))) start = nullptr;
        }
        layer->put_StartNode(start.get());
    }
    node->_updateLeader2();
}

}  // namespace schedra
