// Feeds arbitrary bytes to the item library's readers: the item stream (with its object
// records and embedded-object images), the .itm file, the item JSON form and the item document's
// snapshot (bkoLoad, as the undo engine hands it back), and the item tree as XML taken into the
// document (ConvertFromXml, the text read into a DOM first). The first byte picks the reader. A
// refused read must leave the item, or the document, as it was. The objects an item holds (a
// resource list embedded, the system strings attached) are made by class identifier through the
// build tree's machine registry store (FUZZ_BUILD_REGISTRY); the seeds carry both.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glossar/ids.h>
#include <glossar/irdom.h>
#include <sysquote/ids.h>

#include "cmd_proc.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "item_records.h"
#include "rostel.h"
#include "rostel_document.h"

namespace {

using platform::ComPtr;

ComPtr<IStream> stream_over(std::span<const std::uint8_t> bytes)
{
    ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(bytes.data(), bytes.size(), s.put()))) return {};
    return s;
}

// The item's stream form as it stands.
std::vector<std::uint8_t> saved(IRostel* item)
{
    std::vector<std::uint8_t> bytes;
    if (FAILED(rostelstore::SavedBytes(item, bytes))) std::abort();  // a memory stream takes any item
    return bytes;
}

ComPtr<IRostel> sample_item()
{
    ComPtr<IRostel> item;
    if (FAILED(rostelstore::CRostel::create(item))) std::abort();
    ComPtr<IRostel> child;
    rostelstore::CRostel::create(child);
    item->Add(child.get());
    return item;
}

void release_tree(IRostel* item)
{
    item->put_Parent(nullptr);
    item->Clear();
}

void load_item_stream(std::span<const std::uint8_t> bytes)
{
    ComPtr<IRostel> item = sample_item();
    auto s = stream_over(bytes);
    if (!s) return;
    const auto before = saved(item.get());
    ComPtr<IPersistStreamInit> persist;
    item->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    if (FAILED(persist->Load(s.get())) && saved(item.get()) != before) std::abort();
    release_tree(item.get());
}

void load_item_json(std::span<const std::uint8_t> bytes)
{
    ComPtr<IRostel> item = sample_item();
    const auto before = saved(item.get());
    ComPtr<IQJson> json;
    item->QueryInterface(IID_IQJson, json.put_void());
    platform::Bstr text = platform::Bstr::adopt(
        common::Utf8ToBstr(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    if (FAILED(json->SetJson(text.get())) && saved(item.get()) != before) std::abort();
    release_tree(item.get());
}

// Private registry stores and item files of this process's own, removed when it ends.
const fuzz::ScratchFolder& scratch()
{
    static const fuzz::ScratchFolder folder("rostelstore");
    return folder;
}

void load_itm_file(std::span<const std::uint8_t> bytes)
{
    const std::u16string path = scratch().write("input.itm", bytes);
    ComPtr<IPersistFile> file;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IPersistFile, file.put_void()))) return;
    file->Load(path.c_str(), 0);
    if (ComPtr<IRostelDocument> doc = file.query<IRostelDocument>()) doc->Init(1);
}

ComPtr<IRostelDocument> sample_document()
{
    ComPtr<IRostelDocument> doc;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void())) ||
        FAILED(doc->Init(0)))
        std::abort();
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    if (auto tree = root.query<IRostel>()) {
        ComPtr<IRostel> item = sample_item();
        item->put_Name(platform::Bstr(u"基礎").get());
        tree->Add(item.get());
    }
    return doc;
}

std::vector<std::uint8_t> snapshot_of(IRostelDocument* doc)
{
    auto out = stream_over({});
    if (!out || FAILED(ComPtr<IRostelDocument>(doc).query<IBackupObject>()->bkoSave(out.get(), FALSE))) std::abort();
    return fuzz::contents(out.get());
}

void load_snapshot(std::span<const std::uint8_t> bytes)
{
    auto doc = sample_document();
    auto s = stream_over(bytes);
    if (!s) return;
    const auto before = snapshot_of(doc.get());
    if (FAILED(doc.query<IBackupObject>()->bkoLoad(s.get())) && snapshot_of(doc.get()) != before) std::abort();
    doc->Init(1);
}

// The item tree as the document writes it into a DOM, as XML text.
std::string xml_of(IRostelDocument* doc)
{
    ComPtr<IXMLDOMDocument> dom;
    ComPtr<IUnknown> element;
    if (FAILED(platform::CreateXmlDocument(dom.put())) || FAILED(doc->ConvertToXml(dom.get(), element.put())) ||
        !element)
        std::abort();
    ComPtr<IXMLDOMNode> node = element.query<IXMLDOMNode>(), added;
    if (!node || FAILED(dom->appendChild(node.get(), added.put()))) std::abort();
    platform::Bstr text;
    dom->get_xml(text.put());
    return common::BstrToUtf8(text.get());
}

void load_xml(std::span<const std::uint8_t> bytes)
{
    ComPtr<IXMLDOMDocument> dom;
    if (FAILED(platform::CreateXmlDocument(dom.put()))) std::abort();
    VARIANT_BOOL ok = VARIANT_FALSE;
    const platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    if (dom->loadXML(text.get(), &ok) != S_OK || ok != VARIANT_TRUE) return;
    ComPtr<IXMLDOMElement> root;
    if (FAILED(dom->get_documentElement(root.put())) || !root) return;
    auto doc = sample_document();
    const auto before = snapshot_of(doc.get());
    if (FAILED(doc->ConvertFromXml(root.get())) && snapshot_of(doc.get()) != before) std::abort();
    doc->Init(1);
}

void write_seeds()
{
    ComPtr<IRostel> item = sample_item();
    item->put_Name(platform::Bstr(u"躯体").get());
    fuzz::write_seed("item", 0, fuzz::Bytes(saved(item.get())));
    // An item holding an embedded resource list and attached system strings, as the editor's
    // insert and the item's property set them: its stream carries the object's storage image and
    // the attached object's record.
    {
        ComPtr<IRostel> holder = sample_item();
        ComPtr<IRDOMCtl> list;
        ComPtr<IUnknown> strings;
        if (FAILED(CoCreateInstance(CLSID_RDOMCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IRDOMCtl, list.put_void())) ||
            FAILED(CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, strings.put_void())))
            std::abort();
        list->AddProgressItem(7, 60);
        if (holder->put_ObjectEx(list.query<IDispatch>().get()) != S_OK) std::abort();
        holder->put_Sysquote(strings.get());
        fuzz::write_seed("item-objects", 0, fuzz::Bytes(saved(holder.get())));
        release_tree(holder.get());
    }
    platform::Bstr json;
    if (SUCCEEDED(item.query<IQJson>()->GetJson(json.put())))
        fuzz::write_seed("item-json", 2, common::BstrToUtf8(json.get()));
    release_tree(item.get());
    auto doc = sample_document();
    fuzz::write_seed("snapshot", 3, fuzz::Bytes(snapshot_of(doc.get())));
    fuzz::write_seed("tree.xml", 4, xml_of(doc.get()));
    const std::u16string path = scratch().write("seed.itm", {});
    if (SUCCEEDED(doc.query<IPersistFile>()->Save(path.c_str(), TRUE)))
        fuzz::write_seed("file", 1, fuzz::Bytes(fuzz::file_bytes(scratch().path() / "seed.itm")));
    doc->Init(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes are answered, neither shown nor kept; the user store is this process's own.
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    scratch().use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // Object records may name items: they are made in this process.
    rostelstore::AllowObjectClass(CLSID_Rostel, [](REFIID riid, void** ppv) {
        return rostelstore::CRostel::create_instance(nullptr, riid, ppv);
    });
    // The item document makes its undo engine by class identifier, in this process.
    static auto engines = platform::ClassFactory::make(&platform::create_class_instance<revertix::CQCmdProc>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QCmdProc, engines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        load_item_stream(rest);
        break;
    case 1:
        load_itm_file(rest);
        break;
    case 3:
        load_snapshot(rest);
        break;
    case 4:
        load_xml(rest);
        break;
    default:
        load_item_json(rest);
        break;
    }
    return 0;
}
