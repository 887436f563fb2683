// Feeds arbitrary input to the XML DOM's readers (from a sequential stream, as UTF-16 text, and
// through the document's stream face, as a control's property stream hands it over), then walks,
// selects and writes what loaded; what the stream face took it writes again, and that reads back.
#include <platform/com/ole.h>
#include <platform/storage/storage.h>
#include <platform/com/object.h>
#include <platform/storage/stream.h>
#include <platform/xml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

class ByteStream final : public platform::ComObject<ByteStream, ISequentialStream> {
public:
    std::string bytes;
    std::size_t pos = 0;
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override
    {
        const std::size_t n = std::min<std::size_t>(cb, bytes.size() - pos);
        std::memcpy(pv, bytes.data() + pos, n);
        pos += n;
        if (read) *read = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override
    {
        bytes.append(static_cast<const char*>(pv), cb);
        if (written) *written = cb;
        return S_OK;
    }
};

void exercise(IXMLDOMDocument* doc)
{
    platform::Bstr xml;
    doc->get_xml(xml.put());
    IXMLDOMNodeListPtr all;
    if (doc->getElementsByTagName(platform::Bstr(u"*"), all.put()) == S_OK) {
        IXMLDOMNodePtr n;
        for (int i = 0; i < 64 && all->nextNode(n.put()) == S_OK; ++i) {
            platform::Bstr text;
            n->get_text(text.put());
            n->put_dataType(platform::Bstr(u"dateTime"));
            platform::Variant v;
            n->get_nodeTypedValue(v.put());
        }
    }
    IXMLDOMNodeListPtr attrs;
    doc->selectNodes(platform::Bstr(u"//@*"), attrs.put());
    auto out = ByteStream::make();
    doc->save(platform::Variant(static_cast<IUnknown*>(out.get())));
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(xml, &ok);
}

void load_through_stream_face(const std::uint8_t* data, std::size_t size)
{
    IXMLDOMDocumentPtr doc;
    if (FAILED(platform::CreateXmlDocument(doc.put()))) return;
    platform::ComPtr<IPersistStreamInit> persist;
    if (FAILED(doc->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist) std::abort();
    platform::ComPtr<IStream> in;
    if (FAILED(platform::create_memory_stream(data, size, in.put()))) return;
    if (persist->Load(in.get()) != S_OK) return;
    platform::ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put())) || FAILED(persist->Save(out.get(), TRUE)))
        std::abort();
    const auto written = fuzz::contents(out.get());
    IXMLDOMDocumentPtr again;
    if (FAILED(platform::CreateXmlDocument(again.put()))) return;
    platform::ComPtr<IPersistStreamInit> persist_again;
    again->QueryInterface(IID_IPersistStreamInit, persist_again.put_void());
    platform::ComPtr<IStream> back;
    if (FAILED(platform::create_memory_stream(written.data(), written.size(), back.put()))) return;
    if (persist_again->Load(back.get()) != S_OK) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IXMLDOMDocumentPtr doc;
    if (FAILED(platform::CreateXmlDocument(doc.put()))) return 0;

    auto in = ByteStream::make();
    in->bytes.assign(reinterpret_cast<const char*>(data), size);
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (doc->load(platform::Variant(static_cast<IUnknown*>(in.get())), &ok) == S_OK) exercise(doc.get());

    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    if (doc->loadXML(platform::Bstr(text), &ok) == S_OK) exercise(doc.get());

    load_through_stream_face(data, size);
    return 0;
}
