// Feeds arbitrary input to the XML DOM's readers, then walks, selects and writes what loaded.
#include <platform/com/object.h>
#include <platform/storage/stream.h>
#include <platform/xml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
    return 0;
}
