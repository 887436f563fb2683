#pragma once
// The two forms an activity's resources come in: "pm:Resource" elements of an XML resource
// document (attributes name, price, volume, dailyFlag), and the "resources" array of the
// activity's JSON extension (members name, price, volume, is_daily). Both are read element by
// element, in their order, into the same entry.
#include <platform/com/unknown.h>

#include <functional>
#include <string>
#include <string_view>

namespace graphel {

struct ResourceEntry {
    std::u16string name;
    double price = 0;
    double volume = 0;
    // The volume is the whole activity's, shared over its working slots, not per slot.
    bool daily = false;
};

using ResourceVisitor = std::function<void(const ResourceEntry&)>;

// Whether an element counts for the graph's resource name: the same name (case-sensitive), or an
// element without a name, which counts for every name.
inline bool ResourceMatches(const ResourceEntry& entry, std::u16string_view name)
{
    return entry.name.empty() || entry.name == name;
}

// A number at the start of a text, as the C runtime's atof reads it: leading blanks, a sign,
// digits with a point and an exponent; 0 when there is none.
double LeadingNumber(std::u16string_view text);

// Whether the object is a resource document (answers IXMLDOMDocument).
bool IsResourceDocument(IUnknown* source);

// Visits every "pm:Resource" element of the document `source`, anywhere in it, in document
// order. S_FALSE when `source` is no document (nothing visited), S_OK after the walk, else the
// document's error.
HRESULT ForEachXmlResource(IUnknown* source, const ResourceVisitor& visit);

// Visits every element of the "resources" array of an extension text (UTF-8 JSON); a missing
// array visits nothing. False when the text does not parse.
bool ForEachJsonResource(std::string_view ext_json, const ResourceVisitor& visit);

// The sum of price × volume over the matching elements.
// XML form: `source` null takes the JSON form of `ext_json`; a non-document gives 0 and 1; else 0
// or the document's error. The result is zeroed first.
HRESULT XmlAmount(IUnknown* source, std::string_view ext_json, std::u16string_view name, double& result);
// JSON form: 0, or 1 when the text does not parse (the result is then left as it was).
int JsonAmount(std::string_view ext_json, std::u16string_view name, double& result);

// The "extjson" member of an activity's JSON text, compact, when "is_extjson" is the boolean
// true; empty otherwise (a text that does not parse included).
std::string ExtensionOfActivityJson(std::u16string_view activity_json);
// The same from the activity's extension text itself (not empty), as its JSON form carries it:
// the JSON value, compact, or a text that is no JSON as a JSON string.
std::string ExtensionOfActivityText(std::u16string_view extension);

}  // namespace graphel
