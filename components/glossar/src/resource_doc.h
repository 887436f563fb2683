#pragma once
// What the resource document, its list control and the item wrappers share: making a new
// document, finding its data root, reading attributes, the number format of prices and
// amounts, and the stream form of a document (its XML text).
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/xml/dom.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace glossar {

// The one namespace every pm: element of a resource document is in.
inline constexpr std::u16string_view kNamespace = u"urn:velta-x:resources";
inline constexpr std::u16string_view kComment = u"ＶＥＬＴＡ用のリソースデータをＸＭＬで表現しています。";
inline constexpr std::u16string_view kDataRoot = u"pm:dataRoot";
inline constexpr std::u16string_view kResource = u"pm:Resource";
inline constexpr std::u16string_view kProgress = u"pm:Progress";

// A stream form larger than this is refused rather than read.
inline constexpr std::uint64_t kMaxStreamBytes = 64ull << 20;

// Makes an empty DOM document of one of the three document classes. The platform has one DOM;
// tests replace the maker to see what happens when no document class can be made.
using DomMaker = std::function<HRESULT(const CLSID&, IXMLDOMDocument**)>;
HRESULT MakeDom(const CLSID& clsid, IXMLDOMDocument** out);
void SetDomMakerForTests(DomMaker maker);  // an empty function restores the platform's

// A new resource document: the comment, then an empty pm:dataRoot in the pm namespace. The
// document object takes the first of the document classes that can be made; the list control
// tries only the first.
HRESULT NewResourceDocument(bool try_every_class, platform::ComPtr<IXMLDOMDocument>& out);

// pm:dataRoot of the document, or null.
platform::ComPtr<IXMLDOMNode> DataRoot(IXMLDOMDocument* document);
// A new element of the pm namespace (not yet in the document).
HRESULT NewElement(IXMLDOMDocument* document, std::u16string_view name, platform::ComPtr<IXMLDOMElement>& out);

// The whole XML text of a document; empty without one.
std::u16string XmlText(IXMLDOMDocument* document);
// The stream form: the document's XML in UTF-8 with a declaration. Loading reads at most
// kMaxStreamBytes (UTF-8, UTF-16 with a byte-order mark or Shift_JIS); a refused text leaves the
// document as it was.
HRESULT SaveDocument(IXMLDOMDocument* document, IStream* stream);
HRESULT LoadDocument(IXMLDOMDocument* document, IStream* stream);

// Attribute text of an element node (empty when missing or not an element).
std::u16string AttributeText(IXMLDOMNode* node, std::u16string_view name);
HRESULT SetAttributeText(IXMLDOMNode* node, std::u16string_view name, std::u16string_view value);
// Text to number as the C library reads it: leading digits, 0 for none.
long TextToLong(std::u16string_view text);
double TextToDouble(std::u16string_view text);
// Node name compare, ignoring case.
bool NameIs(IXMLDOMNode* node, std::u16string_view name);
// "%d" of a number.
std::u16string NumberText(long long value);

// Prices, volumes and amounts: `decimals` digits after the point (rounded half up at that
// digit), thousands grouped with `separator`, `minus` before a negative value; decimals of 5 or
// more give an empty text.
std::u16string FormatNumber(double value, int decimals, int rounding, std::u16string_view minus = u"-",
                            std::u16string_view separator = u",", std::u16string_view prefix = {},
                            std::u16string_view suffix = {});
inline std::u16string FormatAmount(double value, int decimals)
{
    return FormatNumber(value, decimals, decimals);
}

}  // namespace glossar
