#pragma once
// The XML document object model of the suite: documents, nodes, node lists, attribute maps and
// parse errors behind COM-style interfaces, with texts as BSTR and typed values as VARIANT.
//
// Semantics the suite relies on:
//   - load and loadXML answer S_FALSE with *isSuccessful = VARIANT_FALSE when the document
//     cannot be read (missing file, refused address, not well-formed); parseError then tells
//     why, and the document is left empty.
//   - load accepts local paths and file: URLs only. Network addresses are refused; no external
//     entity, external DTD or other resource is ever fetched, and a document that declares
//     entities is refused.
//   - selectSingleNode answers S_FALSE and a null node when nothing matches; getAttribute
//     answers S_FALSE and VT_NULL for a missing attribute.
//   - selectNodes and selectSingleNode take XPath 1.0. Prefixes resolve through the namespace
//     declarations in scope at the context node and those on the document element.
//   - Files are read in UTF-8, UTF-16 (byte-order mark) or Shift_JIS (read as the Japanese
//     Windows code page) and saved in the encoding the document declares, UTF-8 without a
//     declaration; xml answers the text as UTF-16 and leaves the encoding out of the
//     declaration.
//   - nodeTypedValue with dataType "dateTime" or "date" reads ISO 8601 text as a DATE and
//     writes a DATE back as "yyyy-mm-ddThh:mm:ss".
#include <platform/com/com_ptr.h>
#include <platform/com/hresult.h>
#include <platform/com/memory.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/com/variant.h>

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// Error codes in IXMLDOMParseError::errorCode.
constexpr HRESULT XML_E_NOT_WELL_FORMED = hr_from(0xC00CE500);  // the text is not well-formed XML
constexpr HRESULT XML_E_ENTITY_REFUSED = hr_from(0xC00CE501);   // the document declares entities
constexpr HRESULT XML_E_UNSUPPORTED_ENCODING = hr_from(0xC00CE502);
constexpr HRESULT XML_E_TOO_LARGE = hr_from(0xC00CE503);           // the input exceeds the size limit
constexpr HRESULT XML_E_TOO_DEEP = hr_from(0xC00CE504);            // elements nest deeper than 256 levels
constexpr HRESULT XML_E_RESOURCE_NOT_FOUND = hr_from(0x800C0005);  // the file cannot be opened
constexpr HRESULT XML_E_ADDRESS_REFUSED = hr_from(0x800C0011);     // not a local path or file: URL

// Node operations answer E_INVALIDARG for a node of another document or a reference node that
// is not a child, and E_FAIL for a change the tree cannot take (a node into its own subtree, a
// second document element, a child of a text node ...).

struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMParseError;

// clang-format off
PLATFORM_INTERFACE(IXMLDOMNode, IUnknown, "D19C1372-D551-467D-B956-B4FE0A7FA9C6")
{
    // "#document", "#text", "#comment", "#cdata-section" or the qualified name.
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // Text of attributes, text, comments and processing instructions; VT_NULL otherwise.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeValue(VARIANT value) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    // A live list of the children.
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    // The attributes of an element (null for other nodes, S_FALSE).
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // Inserts newChild before refChild (an IXMLDOMNode in VT_UNKNOWN or VT_DISPATCH; VT_EMPTY,
    // VT_NULL or a null pointer appends). A node already in a tree moves.
    virtual HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** oldChild) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
    virtual HRESULT get_nodeTypeString(BSTR* type) = 0;
    // The text of the node and its descendants; without preserveWhiteSpace the text of an
    // element or document is trimmed of leading and trailing white space. put_text replaces
    // the children of an element by one text node.
    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT put_text(BSTR text) = 0;
    // The value converted by the node's dataType (the text as VT_BSTR when it has none).
    virtual HRESULT get_nodeTypedValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeTypedValue(VARIANT value) = 0;
    // The data type name as VT_BSTR, or VT_NULL (S_FALSE) when the node has none.
    virtual HRESULT get_dataType(VARIANT* type) = 0;
    // "dateTime", "date" or "string"; an empty name clears it; other names answer E_FAIL.
    virtual HRESULT put_dataType(BSTR type) = 0;
    virtual HRESULT get_xml(BSTR* xml) = 0;
    // Selects with an XPath 1.0 expression, this node as the context node. An expression that
    // does not compile or does not answer nodes is E_FAIL.
    virtual HRESULT selectNodes(BSTR query, IXMLDOMNodeList** result) = 0;
    virtual HRESULT selectSingleNode(BSTR query, IXMLDOMNode** result) = 0;
    virtual HRESULT get_namespaceURI(BSTR* uri) = 0;
    virtual HRESULT get_prefix(BSTR* prefix) = 0;
    virtual HRESULT get_baseName(BSTR* name) = 0;
};

PLATFORM_INTERFACE(IXMLDOMNodeList, IUnknown, "1ECC5EB5-9B6F-47C4-A435-EBA30B844D83")
{
    // S_FALSE and null past the end.
    virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    // The node at the cursor, moving the cursor on; S_FALSE and null at the end.
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;
};

PLATFORM_INTERFACE(IXMLDOMNamedNodeMap, IUnknown, "7C043BC0-3D12-4BD2-A32B-4FB8DC8E84CB")
{
    // S_FALSE and null when there is no such attribute.
    virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** node) = 0;
    virtual HRESULT removeNamedItem(BSTR name, IXMLDOMNode** node) = 0;
    virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;
};

PLATFORM_INTERFACE(IXMLDOMParseError, IUnknown, "7BEB7CF8-4ED2-4FA5-84E3-E2148FAE644D")
{
    // 0 after a successful load, else one of the XML_E_* codes.
    virtual HRESULT get_errorCode(LONG* code) = 0;
    virtual HRESULT get_url(BSTR* url) = 0;
    virtual HRESULT get_reason(BSTR* reason) = 0;
    virtual HRESULT get_srcText(BSTR* text) = 0;
    virtual HRESULT get_line(LONG* line) = 0;
    virtual HRESULT get_linepos(LONG* column) = 0;
    virtual HRESULT get_filepos(LONG* offset) = 0;
};

PLATFORM_INTERFACE(IXMLDOMElement, IXMLDOMNode, "E2FCC506-E1B5-4A2A-9E9F-9DA3E098CEA4")
{
    virtual HRESULT get_tagName(BSTR* name) = 0;
    // By qualified name. The value as VT_BSTR; a missing attribute gives VT_NULL and S_FALSE.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    // The value is converted to text (VariantChangeType to VT_BSTR); E_INVALIDARG when it
    // does not convert or the name is not an XML name.
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    // S_FALSE when there was no such attribute.
    virtual HRESULT removeAttribute(BSTR name) = 0;
    virtual HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
    // Descendant elements by qualified name ("*" for all), in document order.
    virtual HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** result) = 0;
};

PLATFORM_INTERFACE(IXMLDOMAttribute, IXMLDOMNode, "B500E90C-2686-4CF7-A6EB-10A6081CBB7C")
{
    virtual HRESULT get_name(BSTR* name) = 0;
    virtual HRESULT get_value(VARIANT* value) = 0;
    virtual HRESULT put_value(VARIANT value) = 0;
};

// Text, comments and CDATA sections share the character-data members.
PLATFORM_INTERFACE(IXMLDOMCharacterData, IXMLDOMNode, "89005D2C-5AB7-455D-8A78-E3DD2F6DE96E")
{
    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
};

PLATFORM_INTERFACE(IXMLDOMText, IXMLDOMCharacterData, "987AB2DD-A7D1-4796-833C-30F8DE105F39"){};

PLATFORM_INTERFACE(IXMLDOMComment, IXMLDOMCharacterData, "76DB02CA-C6C0-43A9-8C06-1E72E0CDF189"){};

PLATFORM_INTERFACE(IXMLDOMProcessingInstruction, IXMLDOMNode, "032B32F0-A1F5-48CE-A124-2C56FCA112CF")
{
    virtual HRESULT get_target(BSTR* target) = 0;
    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;
};

PLATFORM_INTERFACE(IXMLDOMDocument, IXMLDOMNode, "6CBAF2B2-15CA-401E-9C6A-E6F6056E87ED")
{
    // S_FALSE and null when the document has no element.
    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    // Replaces the document element (or sets the first one).
    virtual HRESULT putref_documentElement(IXMLDOMElement* element) = 0;
    virtual HRESULT createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT createComment(BSTR data, IXMLDOMComment** comment) = 0;
    virtual HRESULT createCDATASection(BSTR data, IXMLDOMText** section) = 0;
    // A processing instruction. The target "xml" gives the XML declaration instead: inserting
    // it at the top of the document sets the version, encoding and standalone flag that save
    // writes; it does not become a child.
    virtual HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) = 0;
    virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result) = 0;
    // type: a DOMNodeType as a number (VT_I2, VT_I4 ...) or a node type name ("element",
    // "attribute", "text", "comment", "cdatasection", "processinginstruction"). A prefixed
    // name with a namespace URI declares the prefix on the new node.
    virtual HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
    // source: a path or file: URL (VT_BSTR), or an ISequentialStream/IStream (VT_UNKNOWN).
    virtual HRESULT load(VARIANT source, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) = 0;
    // destination: a path or file: URL (written through a temporary file, then renamed), or an
    // ISequentialStream/IStream (VT_UNKNOWN).
    virtual HRESULT save(VARIANT destination) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
    // The address of the last load, empty after loadXML or for a new document.
    virtual HRESULT get_url(BSTR* url) = 0;
    // Loading is always synchronous; the flag is kept for callers that set it.
    virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
    virtual HRESULT put_async(VARIANT_BOOL async) = 0;
    // Always 4 (completed).
    virtual HRESULT get_readyState(LONG* state) = 0;
    // Kept for callers; no DTD is ever read, so nothing is validated.
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL validate) = 0;
    // Kept for callers; external resources are never resolved.
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL resolve) = 0;
    // Off by default: white-space-only text is dropped on load and text is trimmed.
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
};

// clang-format on

// Class identifiers under which callers create a document.
inline constexpr CLSID CLSID_DOMDocument = make_guid("F6D90F11-9C73-11D3-B32E-00C04F990BB4");
inline constexpr CLSID CLSID_DOMDocument30 = make_guid("F5078F32-C551-11D3-89B9-0000F81FE221");
inline constexpr CLSID CLSID_DOMDocument26 = make_guid("F5078F1B-C551-11D3-89B9-0000F81FE221");

namespace platform {

// A new empty document.
HRESULT CreateXmlDocument(IXMLDOMDocument** document);

}  // namespace platform

using IXMLDOMNodePtr = platform::ComPtr<IXMLDOMNode>;
using IXMLDOMNodeListPtr = platform::ComPtr<IXMLDOMNodeList>;
using IXMLDOMNamedNodeMapPtr = platform::ComPtr<IXMLDOMNamedNodeMap>;
using IXMLDOMParseErrorPtr = platform::ComPtr<IXMLDOMParseError>;
using IXMLDOMElementPtr = platform::ComPtr<IXMLDOMElement>;
using IXMLDOMAttributePtr = platform::ComPtr<IXMLDOMAttribute>;
using IXMLDOMTextPtr = platform::ComPtr<IXMLDOMText>;
using IXMLDOMCommentPtr = platform::ComPtr<IXMLDOMComment>;
using IXMLDOMProcessingInstructionPtr = platform::ComPtr<IXMLDOMProcessingInstruction>;
using IXMLDOMDocumentPtr = platform::ComPtr<IXMLDOMDocument>;
