// The layer list's JSON face: the array of its layers' own JSON, and its requests "layers" (the
// array through GetJson/SetJson) and "jsonbackup" (the layers' backups).
#include <common/json_helpers.h>
#include <common/object_json.h>

#include <utility>

#include "proj_layers.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

constexpr std::u16string_view kListPost = u"POST";
constexpr std::u16string_view kListGet = u"GET";

}  // namespace

bool CProjLayers::read_json(const Json& j)
{
    // The old layers are torn down as Remove does, once the new ones are in place.
    std::vector<ComPtr<IUnknown>> old(members().begin(), members().end());
    if (!set_items_from_json(j, CLSID_ProjLayer)) return false;
    for (auto& layer : old)
        if (layer) release_member(layer.detach());
    return true;
}

HRESULT CProjLayers::Post(BSTR className, BSTR json, BSTR* status)
{
    const std::u16string_view key = platform::bstr_view(className);
    if (common::IsRequestKey(className, "layers")) {
        const bool ok = SUCCEEDED(SetJson(json));
        common::SetStatusText(status, ok ? common::json_status::Success(kListPost, key)
                                         : common::json_status::Failure(kListPost, key));
        return ok ? S_OK : E_FAIL;
    }
    if (!common::IsRequestKey(className, "jsonbackup")) {
        common::SetStatusText(status, common::json_status::UndefinedClass(kListPost));
        return E_FAIL;
    }
    return common::JsonGuard([&] {
        const Json j = common::JsonFromBstr(json);
        const HRESULT hr = j.is_discarded() ? E_FAIL : SetBackupValue(j);
        common::SetStatusText(status, SUCCEEDED(hr) ? common::json_status::Success(kListPost, key)
                                                    : common::json_status::Failure(kListPost, key));
        return hr;
    });
}

HRESULT CProjLayers::SetBackupValue(const Json& value)
{
    const std::vector<int> same = std::exchange(keep_next_backup_, {});
    return common::JsonGuard([&] {
        // Each element becomes a new layer through its own backup; one that refuses it is left out.
        // An element the caller found alike with a layer of the list keeps that layer: reading it
        // again would make the same layer anew, and a layer of thousands of objects is most of
        // the time a backup's reading takes.
        const Members now = members();
        std::vector<bool> stays(now.size(), false);
        Members made;
        std::size_t element_at = 0;
        for (const Json* element : JsonElements(value)) {
            const std::size_t at = element_at++;
            if (at < same.size() && same[at] >= 0 && static_cast<std::size_t>(same[at]) < now.size() &&
                now[static_cast<std::size_t>(same[at])] && !stays[static_cast<std::size_t>(same[at])]) {
                IUnknown* layer = now[static_cast<std::size_t>(same[at])];
                stays[static_cast<std::size_t>(same[at])] = true;
                layer->AddRef();
                made.push_back(layer);
                continue;
            }
            ComPtr<IUnknown> layer;
            if (FAILED(create_member(CLSID_ProjLayer, layer.put())) || !layer) continue;
            ComPtr<IProjLayer> face;
            if (FAILED(layer->QueryInterface(IID_IProjLayer, face.put_void())) || !face) continue;
            if (!common::SetJsonBackup(layer.get(), *element)) {
                face->Init(1);
                continue;
            }
            made.push_back(layer.detach());
        }
        Init(1);
        Init(0);
        // The list's references pass to `now`: a layer that stays only loses the list's one (the
        // new list holds another), the others are let go as RemoveAll lets them go.
        remove_all(FALSE);
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!now[i]) continue;
            if (stays[i])
                now[i]->Release();
            else
                release_member(now[i]);
        }
        for (IUnknown* layer : made)
            add_member(layer);
        return S_OK;
    });
}

void CProjLayers::write_backup_marked(common::JsonWriter& out, const std::function<std::size_t()>& mark,
                                      std::vector<std::pair<std::size_t, std::size_t>>& spans) const
{
    spans.clear();
    out.begin_array();
    for (IUnknown* entry : members()) {
        const std::size_t start = mark();
        out.object_json(entry);
        spans.emplace_back(start, mark());
    }
    out.end_array();
}

HRESULT CProjLayers::Get(BSTR className, BSTR* json, BSTR* status)
{
    const std::u16string_view key = platform::bstr_view(className);
    if (common::IsRequestKey(className, "layers")) {
        const bool ok = SUCCEEDED(GetJson(json));
        common::SetStatusText(status, ok ? common::json_status::Success(kListGet, key)
                                         : common::json_status::Failure(kListGet, key));
        return ok ? S_OK : E_FAIL;
    }
    if (!common::IsRequestKey(className, "jsonbackup")) {
        if (json) *json = nullptr;
        common::SetStatusText(status, common::json_status::UndefinedClass(kListGet));
        return E_FAIL;
    }
    if (SUCCEEDED(GetJson(json))) {
        common::SetStatusText(status, common::json_status::Success(kListGet, key));
        return S_OK;
    }
    common::SetStatusText(status, common::json_status::NotConvertible(kListGet, key));
    return E_FAIL;
}

}  // namespace schedra
