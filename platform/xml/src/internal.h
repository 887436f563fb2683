#pragma once
// Shared internals of the XML DOM: the document object, which owns the libxml2 tree, and the
// wrapper objects of its nodes.
//
// Ownership: the document object owns one xmlDoc for its whole life. Every node wrapper holds a
// reference to the document, so the tree outlives every wrapper. A node's wrapper is found
// through xmlNode::_private (one wrapper per node at most, so interface identity holds). Nodes
// that are not in the tree (created and not yet inserted, or removed) are kept in the
// document's detached set and freed as soon as neither the tree nor any wrapper reaches them.
#include <platform/com/object.h>
#include <platform/com/ole.h>
#include <platform/text/convert.h>
#include <platform/xml/dom.h>

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::xml_detail {

class Document;

// A libxml2 output buffer, freed with its holder.
struct SaveBuffer {
    xmlBufferPtr buf = xmlBufferCreate();
    ~SaveBuffer()
    {
        if (buf) xmlBufferFree(buf);
    }
};

// Reaches the libxml2 node behind any node object of this implementation.
PLATFORM_INTERFACE(IXmlNodeAccess, IUnknown, "E438AC91-21FA-416C-B84A-31C337087306")
{
    virtual xmlNodePtr raw_node() = 0;
    virtual Document* owner() = 0;
};

// Text passes between UTF-16 and the UTF-8 of libxml2 through platform/text (utf8_to_utf16,
// utf16_to_utf8): ill-formed input becomes U+FFFD.
inline std::u16string from_xml(const xmlChar* s)
{
    return s ? utf8_to_utf16(reinterpret_cast<const char*>(s)) : std::u16string();
}
inline const xmlChar* xc(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Visits `root` and everything below it in document order, attributes of an element before its
// children; entity references and the DTD are not entered.
template <typename F> void walk_tree(xmlNodePtr root, F&& f)
{
    std::vector<xmlNodePtr> stack{root};
    while (!stack.empty()) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        f(n);
        if (n->type == XML_ENTITY_REF_NODE || n->type == XML_DTD_NODE) continue;
        for (xmlNodePtr c = n->last; c; c = c->prev)
            stack.push_back(c);
        if (n->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                stack.push_back(reinterpret_cast<xmlNodePtr>(a));
    }
}

// The white space of XML: space, tab, CR and LF.
inline bool is_xml_blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// ISO 8601 "yyyy-mm-dd[Thh:mm[:ss[.fff]]][Z|+hh:mm|-hh:mm]" to a DATE (the zone is not applied);
// false when the text is no such date or out of the DATE range.
bool parse_iso_datetime(std::u16string_view text, DATE* out);
// "yyyy-mm-ddThh:mm:ss" (with_time) or "yyyy-mm-dd"; empty when the DATE is out of range.
std::u16string format_iso_datetime(DATE d, bool with_time);

HRESULT out_bstr(BSTR* out, std::u16string_view s);
HRESULT out_string_variant(VARIANT* out, std::u16string_view s);
// Text of a BSTR argument as UTF-8.
inline std::string arg_utf8(BSTR b)
{
    return utf16_to_utf8(bstr_view(b));
}

// Data types a node may carry for nodeTypedValue.
enum class DataType { string, date_time, date };

// The libxml2 node behind an interface pointer of this implementation, or null.
xmlNodePtr node_of(IUnknown* p, Document** owner = nullptr);

class ParseError final : public ComObject<ParseError, IXMLDOMParseError> {
public:
    HRESULT code = S_OK;
    std::u16string url, reason, src_text;
    LONG line = 0, linepos = 0, filepos = 0;

    HRESULT get_errorCode(LONG* v) override;
    HRESULT get_url(BSTR* v) override { return out_bstr(v, url); }
    HRESULT get_reason(BSTR* v) override { return out_bstr(v, reason); }
    HRESULT get_srcText(BSTR* v) override { return out_bstr(v, src_text); }
    HRESULT get_line(LONG* v) override;
    HRESULT get_linepos(LONG* v) override;
    HRESULT get_filepos(LONG* v) override;
};

// The IXMLDOMNode members, implemented once by the document over any of its nodes; both the
// node wrappers and the document itself forward to them.
// clang-format off
#define PLATFORM_XML_NODE_MEMBERS \
    HRESULT get_nodeName(BSTR* v) override { return doc().n_get_nodeName(node(), v); } \
    HRESULT get_nodeValue(VARIANT* v) override { return doc().n_get_nodeValue(node(), v); } \
    HRESULT put_nodeValue(VARIANT v) override { return doc().n_put_nodeValue(node(), v); } \
    HRESULT get_nodeType(DOMNodeType* v) override { return doc().n_get_nodeType(node(), v); } \
    HRESULT get_parentNode(IXMLDOMNode** v) override { return doc().n_get_parentNode(node(), v); } \
    HRESULT get_childNodes(IXMLDOMNodeList** v) override { return doc().n_get_childNodes(node(), v); } \
    HRESULT get_firstChild(IXMLDOMNode** v) override { return doc().n_get_firstChild(node(), v); } \
    HRESULT get_lastChild(IXMLDOMNode** v) override { return doc().n_get_lastChild(node(), v); } \
    HRESULT get_previousSibling(IXMLDOMNode** v) override { return doc().n_get_previousSibling(node(), v); } \
    HRESULT get_nextSibling(IXMLDOMNode** v) override { return doc().n_get_nextSibling(node(), v); } \
    HRESULT get_attributes(IXMLDOMNamedNodeMap** v) override { return doc().n_get_attributes(node(), v); } \
    HRESULT insertBefore(IXMLDOMNode* c, VARIANT r, IXMLDOMNode** o) override { return doc().n_insertBefore(node(), c, r, o); } \
    HRESULT replaceChild(IXMLDOMNode* n, IXMLDOMNode* o, IXMLDOMNode** out) override { return doc().n_replaceChild(node(), n, o, out); } \
    HRESULT removeChild(IXMLDOMNode* c, IXMLDOMNode** o) override { return doc().n_removeChild(node(), c, o); } \
    HRESULT appendChild(IXMLDOMNode* c, IXMLDOMNode** o) override { return doc().n_appendChild(node(), c, o); } \
    HRESULT hasChildNodes(VARIANT_BOOL* v) override { return doc().n_hasChildNodes(node(), v); } \
    HRESULT get_ownerDocument(IXMLDOMDocument** v) override { return doc().n_get_ownerDocument(node(), v); } \
    HRESULT cloneNode(VARIANT_BOOL d, IXMLDOMNode** v) override { return doc().n_cloneNode(node(), d, v); } \
    HRESULT get_nodeTypeString(BSTR* v) override { return doc().n_get_nodeTypeString(node(), v); } \
    HRESULT get_text(BSTR* v) override { return doc().n_get_text(node(), v); } \
    HRESULT put_text(BSTR v) override { return doc().n_put_text(node(), v); } \
    HRESULT get_nodeTypedValue(VARIANT* v) override { return doc().n_get_nodeTypedValue(node(), v); } \
    HRESULT put_nodeTypedValue(VARIANT v) override { return doc().n_put_nodeTypedValue(node(), v); } \
    HRESULT get_dataType(VARIANT* v) override { return doc().n_get_dataType(node(), v); } \
    HRESULT put_dataType(BSTR v) override { return doc().n_put_dataType(node(), v); } \
    HRESULT get_xml(BSTR* v) override { return doc().n_get_xml(node(), v); } \
    HRESULT selectNodes(BSTR q, IXMLDOMNodeList** v) override { return doc().n_selectNodes(node(), q, v); } \
    HRESULT selectSingleNode(BSTR q, IXMLDOMNode** v) override { return doc().n_selectSingleNode(node(), q, v); } \
    HRESULT get_namespaceURI(BSTR* v) override { return doc().n_get_namespaceURI(node(), v); } \
    HRESULT get_prefix(BSTR* v) override { return doc().n_get_prefix(node(), v); } \
    HRESULT get_baseName(BSTR* v) override { return doc().n_get_baseName(node(), v); }
// clang-format on

class Document final : public ComObject<Document, IXMLDOMDocument, IPersistStreamInit, IXmlNodeAccess> {
public:
    Document();
    ~Document() override;

    Document& doc() { return *this; }
    xmlNodePtr node() { return reinterpret_cast<xmlNodePtr>(doc_); }
    xmlNodePtr raw_node() override { return node(); }
    Document* owner() override { return this; }

    PLATFORM_XML_NODE_MEMBERS

    // IXMLDOMDocument
    HRESULT get_documentElement(IXMLDOMElement** element) override;
    HRESULT putref_documentElement(IXMLDOMElement* element) override;
    HRESULT createElement(BSTR tagName, IXMLDOMElement** element) override;
    HRESULT createTextNode(BSTR data, IXMLDOMText** text) override;
    HRESULT createComment(BSTR data, IXMLDOMComment** comment) override;
    HRESULT createCDATASection(BSTR data, IXMLDOMText** section) override;
    HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) override;
    HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result) override;
    HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* isSuccessful) override;
    HRESULT loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) override;
    HRESULT save(VARIANT destination) override;
    HRESULT get_parseError(IXMLDOMParseError** error) override;
    HRESULT get_url(BSTR* url) override;
    HRESULT get_async(VARIANT_BOOL* v) override;
    HRESULT put_async(VARIANT_BOOL v) override;
    HRESULT get_readyState(LONG* v) override;
    HRESULT get_validateOnParse(VARIANT_BOOL* v) override;
    HRESULT put_validateOnParse(VARIANT_BOOL v) override;
    HRESULT get_resolveExternals(VARIANT_BOOL* v) override;
    HRESULT put_resolveExternals(VARIANT_BOOL v) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* v) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL v) override;

    // IPersistStreamInit: Load reads the stream to its end and fails (with parseError filled
    // and the document empty) when the bytes are no document; Save writes what save writes.
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;

    // Node members over any node of this document.
    HRESULT n_get_nodeName(xmlNodePtr n, BSTR* v);
    HRESULT n_get_nodeValue(xmlNodePtr n, VARIANT* v);
    HRESULT n_put_nodeValue(xmlNodePtr n, VARIANT v);
    HRESULT n_get_nodeType(xmlNodePtr n, DOMNodeType* v);
    HRESULT n_get_parentNode(xmlNodePtr n, IXMLDOMNode** v);
    HRESULT n_get_childNodes(xmlNodePtr n, IXMLDOMNodeList** v);
    HRESULT n_get_firstChild(xmlNodePtr n, IXMLDOMNode** v);
    HRESULT n_get_lastChild(xmlNodePtr n, IXMLDOMNode** v);
    HRESULT n_get_previousSibling(xmlNodePtr n, IXMLDOMNode** v);
    HRESULT n_get_nextSibling(xmlNodePtr n, IXMLDOMNode** v);
    HRESULT n_get_attributes(xmlNodePtr n, IXMLDOMNamedNodeMap** v);
    HRESULT n_insertBefore(xmlNodePtr n, IXMLDOMNode* child, VARIANT ref, IXMLDOMNode** out);
    HRESULT n_replaceChild(xmlNodePtr n, IXMLDOMNode* fresh, IXMLDOMNode* old, IXMLDOMNode** out);
    HRESULT n_removeChild(xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode** out);
    HRESULT n_appendChild(xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode** out);
    HRESULT n_hasChildNodes(xmlNodePtr n, VARIANT_BOOL* v);
    HRESULT n_get_ownerDocument(xmlNodePtr n, IXMLDOMDocument** v);
    HRESULT n_cloneNode(xmlNodePtr n, VARIANT_BOOL deep, IXMLDOMNode** v);
    HRESULT n_get_nodeTypeString(xmlNodePtr n, BSTR* v);
    HRESULT n_get_text(xmlNodePtr n, BSTR* v);
    HRESULT n_put_text(xmlNodePtr n, BSTR v);
    HRESULT n_get_nodeTypedValue(xmlNodePtr n, VARIANT* v);
    HRESULT n_put_nodeTypedValue(xmlNodePtr n, VARIANT v);
    HRESULT n_get_dataType(xmlNodePtr n, VARIANT* v);
    HRESULT n_put_dataType(xmlNodePtr n, BSTR v);
    HRESULT n_get_xml(xmlNodePtr n, BSTR* v);
    HRESULT n_selectNodes(xmlNodePtr n, BSTR query, IXMLDOMNodeList** v);
    HRESULT n_selectSingleNode(xmlNodePtr n, BSTR query, IXMLDOMNode** v);
    HRESULT n_get_namespaceURI(xmlNodePtr n, BSTR* v);
    HRESULT n_get_prefix(xmlNodePtr n, BSTR* v);
    HRESULT n_get_baseName(xmlNodePtr n, BSTR* v);

    // Element members.
    HRESULT e_getAttribute(xmlNodePtr n, BSTR name, VARIANT* value);
    HRESULT e_setAttribute(xmlNodePtr n, BSTR name, VARIANT value);
    HRESULT e_removeAttribute(xmlNodePtr n, BSTR name, IXMLDOMNode** removed);
    HRESULT e_getAttributeNode(xmlNodePtr n, BSTR name, IXMLDOMNode** attribute);
    HRESULT e_getElementsByTagName(xmlNodePtr n, BSTR name, IXMLDOMNodeList** result);
    // The attribute of an element by qualified name.
    xmlAttrPtr find_attribute(xmlNodePtr element, std::string_view qname);

    // The wrapper of a node (made on first use), as IXMLDOMNode.
    ComPtr<IXMLDOMNode> wrap(xmlNodePtr n);
    HRESULT out_node(xmlNodePtr n, IXMLDOMNode** out);
    // Called by a node wrapper when its last reference goes.
    void wrapper_released(xmlNodePtr n);

    // The node's text as the DOM shows it (without trimming).
    static std::u16string raw_text(xmlNodePtr n);
    std::u16string shown_text(xmlNodePtr n);
    // Replaces the content of a node by text.
    HRESULT set_text(xmlNodePtr n, const std::string& text);
    // Serialises a node (or the whole document) as UTF-8.
    std::string node_xml(xmlNodePtr n);
    // The qualified name of an element or attribute.
    static std::string qualified_name(xmlNodePtr n);

private:
    friend class Node;

    // Takes a node out of its tree, keeping its namespace references valid.
    void unlink(xmlNodePtr n);
    // Unlinks a node and frees it, or keeps it detached while wrappers still reach it.
    void discard(xmlNodePtr n);
    void keep_detached(xmlNodePtr n) { detached_.insert(n); }
    // Notes a change of the content for IsDirty.
    void touch() { dirty_ = true; }
    void free_subtree(xmlNodePtr n);
    static bool has_wrappers(xmlNodePtr n);
    void drop_redundant_ns(xmlNodePtr n);
    HRESULT insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
    HRESULT check_insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replaced);
    void apply_declaration(xmlNodePtr pi);

    // Loading.
    VARIANT_BOOL finish_load(HRESULT hr, ParseError& error);
    HRESULT parse_into(const std::string& bytes, bool from_text, ParseError& error);
    void adopt(xmlDocPtr parsed);
    void clear_tree();
    void strip_blank_text(xmlNodePtr root);

    // Saving.
    HRESULT serialise(std::string& out);

    xmlDocPtr doc_ = nullptr;
    // The XPath context of this document's queries, made at the first and kept: making one
    // (its function table, its object cache) cost more than most of the queries it served.
    xmlXPathContextPtr xpath_ = nullptr;
    std::unordered_set<xmlNodePtr> detached_;
    std::vector<xmlNsPtr> kept_ns_;
    std::unordered_map<const void*, DataType> data_types_;
    ComPtr<ParseError> parse_error_;
    std::u16string url_;
    VARIANT_BOOL async_ = VARIANT_TRUE;
    VARIANT_BOOL validate_ = VARIANT_TRUE;
    VARIANT_BOOL resolve_ = VARIANT_FALSE;
    VARIANT_BOOL preserve_ = VARIANT_FALSE;
    bool dirty_ = false;
};

// The wrapper of one node that is not the document node. It answers the interface of its node
// type (IXMLDOMElement, IXMLDOMAttribute, IXMLDOMText ...) besides IXMLDOMNode.
class Node final : public ComObject<Node, IXmlNodeAccess>,
                   public IXMLDOMElement,
                   public IXMLDOMAttribute,
                   public IXMLDOMText,
                   public IXMLDOMComment,
                   public IXMLDOMProcessingInstruction {
public:
    Node(Document* owner, xmlNodePtr n);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }
    void final_release() override;

    Document& doc() { return *doc_; }
    xmlNodePtr node() { return n_; }
    xmlNodePtr raw_node() override { return n_; }
    Document* owner() override { return doc_.get(); }
    IXMLDOMNode* as_node() { return static_cast<IXMLDOMElement*>(this); }

    PLATFORM_XML_NODE_MEMBERS

    // IXMLDOMElement
    HRESULT get_tagName(BSTR* name) override { return doc().n_get_nodeName(n_, name); }
    HRESULT getAttribute(BSTR name, VARIANT* value) override { return doc().e_getAttribute(n_, name, value); }
    HRESULT setAttribute(BSTR name, VARIANT value) override { return doc().e_setAttribute(n_, name, value); }
    HRESULT removeAttribute(BSTR name) override { return doc().e_removeAttribute(n_, name, nullptr); }
    HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** result) override
    {
        return doc().e_getElementsByTagName(n_, name, result);
    }
    // IXMLDOMAttribute
    HRESULT get_name(BSTR* name) override { return doc().n_get_nodeName(n_, name); }
    HRESULT get_value(VARIANT* value) override { return doc().n_get_nodeValue(n_, value); }
    HRESULT put_value(VARIANT value) override { return doc().n_put_nodeValue(n_, value); }
    // IXMLDOMCharacterData and IXMLDOMProcessingInstruction
    HRESULT get_data(BSTR* data) override;
    HRESULT put_data(BSTR data) override;
    HRESULT get_length(LONG* length) override;
    HRESULT get_target(BSTR* target) override { return doc().n_get_nodeName(n_, target); }

private:
    ComPtr<Document> doc_;
    xmlNodePtr n_;
};

// A live list of the children of a node.
class ChildList final : public ComObject<ChildList, IXMLDOMNodeList> {
public:
    ChildList(Document* owner, xmlNodePtr parent);
    HRESULT get_item(LONG index, IXMLDOMNode** node) override;
    HRESULT get_length(LONG* length) override;
    HRESULT nextNode(IXMLDOMNode** node) override;
    HRESULT reset() override;

private:
    ComPtr<Document> doc_;
    ComPtr<IXMLDOMNode> parent_;  // keeps the parent node alive
    xmlNodePtr n_;
    LONG cursor_ = 0;
};

// A fixed list of nodes (selections and searches).
class SnapshotList final : public ComObject<SnapshotList, IXMLDOMNodeList> {
public:
    explicit SnapshotList(std::vector<ComPtr<IXMLDOMNode>> nodes) : nodes_(std::move(nodes)) {}
    HRESULT get_item(LONG index, IXMLDOMNode** node) override;
    HRESULT get_length(LONG* length) override;
    HRESULT nextNode(IXMLDOMNode** node) override;
    HRESULT reset() override;

private:
    std::vector<ComPtr<IXMLDOMNode>> nodes_;
    std::size_t cursor_ = 0;
};

// The live attributes of an element.
class AttributeMap final : public ComObject<AttributeMap, IXMLDOMNamedNodeMap> {
public:
    AttributeMap(Document* owner, xmlNodePtr element);
    HRESULT getNamedItem(BSTR name, IXMLDOMNode** node) override;
    HRESULT removeNamedItem(BSTR name, IXMLDOMNode** node) override;
    HRESULT get_item(LONG index, IXMLDOMNode** node) override;
    HRESULT get_length(LONG* length) override;
    HRESULT nextNode(IXMLDOMNode** node) override;
    HRESULT reset() override;

private:
    ComPtr<Document> doc_;
    ComPtr<IXMLDOMNode> element_;
    xmlNodePtr n_;
    LONG cursor_ = 0;
};

}  // namespace platform::xml_detail
