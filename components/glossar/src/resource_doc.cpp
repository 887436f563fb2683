/*
 * Makes, loads, saves and reads resource documents, and turns attribute texts into numbers and
 * numbers into display text. New documents come from MakeDom, whose replaceable maker is the one
 * piece of shared state and is guarded by a mutex. Saving goes through XmlText to UTF-8 bytes;
 * loading collects the stream's bytes, then parses them into the document the caller already
 * holds. The attribute helpers turn a failed read into an empty text, which the number readers
 * turn into 0.
 */
#include "resource_doc.h"

#include <common/stream_io.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/storage/hglobal.h>
#include <platform/text/convert.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace glossar {

namespace {

// Guards maker(); hold it for each access. Both are function-local statics, so they exist at first
// use whatever the order in which other static objects are set up.
std::mutex& maker_lock()
{
    static std::mutex m;
    return m;
}
DomMaker& maker()
{
    static DomMaker m;
    return m;
}

// Puts one '?' for each UTF-16 unit outside ASCII, which makes the C number readers stop there:
// "12円" reads as 12, while full-width digits read as 0.
std::string narrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

HRESULT MakeDom(const CLSID& clsid, IXMLDOMDocument** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    DomMaker custom;
    {
        // The maker is copied under the lock and called after it is released, so a maker may
        // itself call MakeDom or SetDomMakerForTests without a deadlock.
        std::lock_guard lock(maker_lock());
        custom = maker();
    }
    if (custom) return custom(clsid, out);
    // Only the platform's path checks the class; a replaced maker is handed whatever class was
    // asked for.
    if (clsid != CLSID_DOMDocument && clsid != CLSID_DOMDocument30 && clsid != CLSID_DOMDocument26)
        return REGDB_E_CLASSNOTREG;
    return platform::CreateXmlDocument(out);
}

void SetDomMakerForTests(DomMaker m)
{
    std::lock_guard lock(maker_lock());
    maker() = std::move(m);
}

// `out` is emptied first and set only after the last step, so a failure at any point leaves the
// caller with null, not a half-built document.
HRESULT NewResourceDocument(bool try_every_class, platform::ComPtr<IXMLDOMDocument>& out)
{
    out.reset();
    static const CLSID* const kEvery[] = {&CLSID_DOMDocument, &CLSID_DOMDocument30, &CLSID_DOMDocument26,
                                          &CLSID_DOMDocument};
    platform::ComPtr<IXMLDOMDocument> document;
    HRESULT hr = E_FAIL;
    for (const CLSID* clsid : kEvery) {
        hr = MakeDom(*clsid, document.put());
        // Success without a document counts as a failure too; the return after the loop then gives
        // E_FAIL instead of passing on the success code.
        if (SUCCEEDED(hr) && document) break;
        document.reset();
        if (!try_every_class) break;
    }
    if (!document) return FAILED(hr) ? hr : E_FAIL;

    platform::ComPtr<IXMLDOMElement> root;
    if (FAILED(hr = NewElement(document.get(), kDataRoot, root))) return hr;
    platform::ComPtr<IXMLDOMComment> comment;
    platform::Bstr text(kComment);
    if (FAILED(hr = document->createComment(text.get(), comment.put())) || !comment) return FAILED(hr) ? hr : E_FAIL;
    platform::ComPtr<IXMLDOMNode> added;
    if (FAILED(hr = document->appendChild(comment.get(), added.put()))) return hr;
    added.reset();
    if (FAILED(hr = document->appendChild(root.get(), added.put()))) return hr;
    out = std::move(document);
    return S_OK;
}

// Looks at the top-level nodes only, passing over the declaration and comments, and returns the
// first match.
platform::ComPtr<IXMLDOMNode> DataRoot(IXMLDOMDocument* document)
{
    platform::ComPtr<IXMLDOMNode> node;
    if (!document) return node;
    // Children of the document by name, so that a document whose prefix is bound elsewhere is
    // still found as the control finds it.
    platform::ComPtr<IXMLDOMNode> child;
    document->get_firstChild(child.put());
    while (child) {
        if (NameIs(child.get(), kDataRoot)) return child;
        platform::ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = std::move(next);
    }
    return node;
}

HRESULT NewElement(IXMLDOMDocument* document, std::u16string_view name, platform::ComPtr<IXMLDOMElement>& out)
{
    out.reset();
    if (!document) return E_POINTER;
    platform::Variant type(static_cast<LONG>(NODE_ELEMENT));
    platform::Bstr qname(name), uri(kNamespace);
    platform::ComPtr<IXMLDOMNode> node;
    // createNode takes the namespace along with the prefixed name; createElement would make an
    // element whose pm: prefix is bound to no namespace.
    HRESULT hr = document->createNode(type.get(), qname.get(), uri.get(), node.put());
    if (FAILED(hr)) return hr;
    out = node.query<IXMLDOMElement>();
    return out ? S_OK : E_NOINTERFACE;
}

// A failed read looks the same as no document; LoadDocument takes the empty text to mean that
// there is nothing to restore.
std::u16string XmlText(IXMLDOMDocument* document)
{
    if (!document) return {};
    platform::Bstr text;
    if (FAILED(document->get_xml(text.put()))) return {};
    return text.str();
}

// Saving can change the document itself: one without a declaration gets it as a real node ahead of
// its first child, where XML requires it. The written bytes always start with the fixed
// declaration below, with no byte-order mark.
HRESULT SaveDocument(IXMLDOMDocument* document, IStream* stream)
{
    if (!document) return E_NOINTERFACE;
    if (!stream) return E_POINTER;
    // The document declares UTF-8 from its first save on, as a document read back does.
    std::u16string text = XmlText(document);
    if (!text.starts_with(u"<?xml")) {
        platform::ComPtr<IXMLDOMProcessingInstruction> declaration;
        platform::Bstr target(u"xml"), data(u"version=\"1.0\" encoding=\"UTF-8\"");
        platform::ComPtr<IXMLDOMNode> first, inserted;
        if (SUCCEEDED(document->createProcessingInstruction(target.get(), data.get(), declaration.put())) &&
            declaration) {
            document->get_firstChild(first.put());
            platform::Variant before(static_cast<IUnknown*>(first.get()));
            document->insertBefore(declaration.get(), before.get(), inserted.put());
        }
        text = XmlText(document);
    }
    // The document's own declaration (if any) gives way to the one that names UTF-8.
    if (text.starts_with(u"<?xml")) {
        const auto end = text.find(u"?>");
        if (end != std::u16string::npos) {
            std::size_t body = end + 2;
            // Line breaks after the old declaration go with it, since the new one brings its own.
            while (body < text.size() && (text[body] == u'\r' || text[body] == u'\n'))
                ++body;
            text.erase(0, body);
        }
    }
    std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    bytes += platform::utf16_to_utf8(text);
    return common::write_all(stream, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Reads from the stream's current position to its end and does not rewind it first.
HRESULT LoadDocument(IXMLDOMDocument* document, IStream* stream)
{
    if (!document) return E_NOINTERFACE;
    if (!stream) return E_POINTER;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr)) return hr;
        if (got == 0) break;
        // Tested before the bytes are added, so the buffer never grows past the limit; a stream of
        // exactly kMaxStreamBytes is still accepted.
        if (bytes.size() + got > kMaxStreamBytes) return XML_E_TOO_LARGE;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read ends the loop only together with S_FALSE. After a short read with S_OK the
        // loop asks again and stops when nothing more comes.
        if (got < sizeof chunk && hr == S_FALSE) break;
    }
    // The held document (which pages and wrappers may hold) takes the text at once; one that
    // does not parse has it read back from the text it held, so it stays as it was. A stored list
    // is parsed once, not first into a scratch document and then again.
    auto load_into = [&](IXMLDOMDocument* target) -> HRESULT {
        platform::ComPtr<IStream> memory;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.put());
        if (FAILED(hr)) return hr;
        if (!bytes.empty() && FAILED(hr = common::write_all(memory.get(), bytes))) return hr;
        LARGE_INTEGER zero{};
        // Writing left the position at the end; without the seek the parser would find nothing to
        // read.
        memory->Seek(zero, STREAM_SEEK_SET, nullptr);
        platform::Variant source(static_cast<IUnknown*>(memory.get()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        hr = target->load(source.get(), &ok);
        if (FAILED(hr)) return hr;
        // A text that does not parse can come back as a success code with `ok` false, so both have
        // to be checked.
        return ok == VARIANT_TRUE ? S_OK : E_FAIL;
    };
    // Must be taken before the load, which discards the old content even when the new text is
    // refused.
    const std::u16string before = XmlText(document);
    const HRESULT hr = load_into(document);
    if (FAILED(hr) && !before.empty()) {
        platform::Bstr text(before);
        VARIANT_BOOL ok = VARIANT_FALSE;
        document->loadXML(text.get(), &ok);
    }
    // The caller gets the load's own error, whether or not the old text was put back.
    return hr;
}

std::u16string AttributeText(IXMLDOMNode* node, std::u16string_view name)
{
    if (!node) return {};
    auto element = platform::ComPtr<IXMLDOMNode>(node).query<IXMLDOMElement>();
    if (!element) return {};
    platform::Bstr key(name);
    platform::Variant value;
    // getAttribute answers S_FALSE for a missing attribute, which SUCCEEDED would let through;
    // hence the compare with S_OK.
    if (element->getAttribute(key.get(), value.put()) != S_OK || value.get().vt != VT_BSTR) return {};
    return std::u16string(platform::bstr_view(value.get().bstrVal));
}

HRESULT SetAttributeText(IXMLDOMNode* node, std::u16string_view name, std::u16string_view value)
{
    if (!node) return E_POINTER;
    auto element = platform::ComPtr<IXMLDOMNode>(node).query<IXMLDOMElement>();
    if (!element) return E_NOINTERFACE;
    platform::Bstr key(name);
    platform::Variant text(value);
    return element->setAttribute(key.get(), text.get());
}

// Leading blanks and a sign are accepted, reading stops at the first other character, and a value
// out of range is clamped to the limits of long.
long TextToLong(std::u16string_view text)
{
    return std::strtol(narrow(text).c_str(), nullptr, 10);
}

// Grouping is not understood: "1,200" stops at the comma and gives 1.
double TextToDouble(std::u16string_view text)
{
    return std::strtod(narrow(text).c_str(), nullptr);
}

bool NameIs(IXMLDOMNode* node, std::u16string_view name)
{
    if (!node) return false;
    platform::Bstr text;
    if (FAILED(node->get_nodeName(text.put()))) return false;
    const std::u16string_view have = text.view();
    // Equal lengths are needed before the loop, which indexes both texts by the length of the
    // first. Only A to Z are folded.
    if (have.size() != name.size()) return false;
    for (std::size_t i = 0; i < have.size(); ++i) {
        char16_t a = have[i], b = name[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
        if (a != b) return false;
    }
    return true;
}

std::u16string NumberText(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Rounds at digit r, then prints n digits. With 1234.5 and no decimals, the "%f" text is
// "1234.500000", the kept part "1234." and the deciding digit 5, so 1235 is printed as "1,235".
std::u16string FormatNumber(double value, int decimals, int rounding, std::u16string_view minus,
                            std::u16string_view separator, std::u16string_view prefix, std::u16string_view suffix)
{
    if (decimals >= 5 || decimals < 0) return {};
    const int n = std::max(decimals, rounding < 0 ? 0 : rounding);
    // With at most four digits kept, the deciding digit is the fifth at the latest, so the six
    // decimals of "%f" always contain it.
    if (n >= 5) return {};
    const bool negative = value < 0;
    double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude)) return {};

    // The digit after the kept ones decides, read from the "%f" text so that 2.345 rounds up as
    // it is written rather than as it is stored.
    const int r = rounding < 0 ? 0 : rounding;
    // The largest double has 309 digits before the point, so point and decimals fit as well.
    char fixed[400];
    std::snprintf(fixed, sizeof fixed, "%f", magnitude);
    const std::string digits(fixed);
    const auto point = digits.find('.');
    std::string kept = point == std::string::npos ? digits : digits.substr(0, point + 1 + r);
    char decider = '0';
    if (point != std::string::npos && point + 1 + r < digits.size()) decider = digits[point + 1 + r];
    magnitude = std::strtod(kept.c_str(), nullptr);
    // Adds one unit of the last kept digit. 1.005 with r = 2 is stored slightly below its written
    // value, yet keeps "1.00", sees a 5 and becomes 1.01.
    if (decider > '4') magnitude += std::pow(10.0, -r);

    char formatted[400];
    std::snprintf(formatted, sizeof formatted, "%.*f", n, magnitude);
    std::string whole(formatted), fraction;
    if (n >= 1) {
        const auto dot = whole.find('.');
        if (dot != std::string::npos) {
            fraction = whole.substr(dot);
            whole.erase(dot);
        }
    }
    std::u16string grouped;
    const std::size_t len = whole.size();
    for (std::size_t i = 0; i < len; ++i) {
        grouped += static_cast<char16_t>(whole[i]);
        // `left` counts the digits still to come: for "1234567" it is 6 after the 1 and 3 after
        // the 4, giving "1,234,567".
        const std::size_t left = len - i - 1;
        if (left > 0 && left % 3 == 0) grouped += separator;
    }
    std::u16string out;
    if (negative) out += minus;
    out += prefix;
    out += grouped;
    out += suffix;
    out += std::u16string(fraction.begin(), fraction.end());
    return out;
}

}  // namespace glossar
