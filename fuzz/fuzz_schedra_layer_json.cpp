// Feeds arbitrary text to a layer's JSON readers and to the layer list's requests. The first
// byte picks the reader: the layer's SetJson, its Post under each key, or the list's Post under
// "layers" or "jsonbackup". A layer that refuses a text must be left as it was; a text it takes
// must come back the same when written and read again.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "proj_layer.h"
#include "proj_layers.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

constexpr const char* kLayerKeys[] = {"cur_layer", "jsonbackup", "cur_act", "cur_node", "cur_cmt", "cmts", "tline"};

platform::Bstr bstr_of(std::string_view utf8)
{
    return platform::Bstr::adopt(common::Utf8ToBstr(std::string(utf8)));
}

std::string json_of(IQJson* face)
{
    BSTR text = nullptr;
    face->GetJson(&text);
    const platform::Bstr json = platform::Bstr::adopt(text);
    return common::BstrToUtf8(json.get());
}

// A layer with a node, an activity on it and a current node.
ComPtr<schedra::CProjLayer> sample_layer()
{
    auto layer = schedra::CProjLayer::make();
    layer->Init(0);
    const std::string text =
        R"({"nodes":[{"x":1},{"x":4}],"acts":[{"n1":0,"n2":1,"name":"A"}],"cmts":[],"tline":{"id":-1},)"
        R"("id":2,"name":"L","cur_node":1,"renderdata":{"is_bar1":true,"barheight1":30}})";
    static_cast<IQJson*>(layer.get())->SetJson(bstr_of(text).get());
    return layer;
}

void read_layer(std::uint8_t selector, std::string_view text)
{
    auto layer = sample_layer();
    IQJson* face = layer.get();
    const std::string before = json_of(face);
    const platform::Bstr body = bstr_of(text);
    HRESULT hr;
    if (selector == 0) {
        hr = face->SetJson(body.get());
    } else {
        platform::Bstr status;
        hr = face->Post(bstr_of(kLayerKeys[(selector - 1) % std::size(kLayerKeys)]).get(), body.get(), status.put());
        if (!status.get()) std::abort();
    }
    const std::string after = json_of(face);
    if (FAILED(hr) && selector <= 2 && after != before) std::abort();
    if (SUCCEEDED(hr) && selector <= 2) {
        auto again = schedra::CProjLayer::make();
        again->Init(0);
        IQJson* other = again.get();
        if (FAILED(other->SetJson(bstr_of(after).get())) || json_of(other) != after) std::abort();
        again->Init(1);
    }
    layer->Init(1);
}

void read_list(bool backup, std::string_view text)
{
    auto list = schedra::CProjLayers::make();
    IQJson* face = list.get();
    platform::Bstr status;
    face->Post(bstr_of(backup ? "jsonbackup" : "layers").get(), bstr_of(text).get(), status.put());
    if (!status.get()) std::abort();
    // Torn down as its document does: the item positions hold the list itself.
    list->Init(1);
    list->RemoveAll(1);
}

template <typename T> void register_class(REFCLSID clsid)
{
    static auto factory = platform::ClassFactory::make(&platform::create_class_instance<T>);
    DWORD cookie = 0;
    CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("schedra_layer");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // A layer's members and attributes are made by class id, in this process.
    register_class<penline::CQLine2>(CLSID_QLine2);
    register_class<penline::CQLine>(CLSID_QLine);
    register_class<penline::CQRect2>(CLSID_QRect2);
    register_class<schedra::CProjComments>(CLSID_ProjComments);
    register_class<schedra::CProjComment>(CLSID_ProjComment);
    register_class<schedra::CQThunderLine>(CLSID_QThunderLine);
    register_class<schedra::CProjLayer>(CLSID_ProjLayer);
    fuzz::offer_seeds([] {
        auto layer = sample_layer();
        const std::string text = json_of(layer.get());
        fuzz::write_seed("layer.json", 0, text);
        fuzz::write_seed("layer-backup.json", 2, text);
        fuzz::write_seed("layers.json", 0x81, "[" + text + "," + text + "]");
        layer->Init(1);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    const std::string_view text = fuzz::chars_of(input->rest);
    if (input->first & 0x80)
        read_list(input->first & 1, text);
    else
        read_layer(static_cast<std::uint8_t>(input->first % (std::size(kLayerKeys) + 1)), text);
    return 0;
}
