// Node members, tree changes, selection and the node wrappers and lists.
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cmath>

#include "internal.h"

namespace platform::xml_detail {

namespace {

// Characters XML 1.0 can carry; others would make the saved file unreadable.
bool valid_xml_text(std::u16string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == 0x9 || c == 0xA || c == 0xD) continue;
        // Rejects control characters below the space, apart from the tab, line feed and carriage
        // return let through above, and the two noncharacters at the end of the 16-bit range.
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
        // A high surrogate needs a low one right after it. The extra step of i moves past that
        // second half, which the branch below would otherwise report as unpaired. For D83D DE00
        // the test passes at i = 0 and the loop goes on at i = 2.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The text form of a VARIANT argument.
HRESULT variant_text(const VARIANT& v, std::u16string& out)
{
    // A plain string is copied as it is. Every other type, a by-reference string included, goes
    // through VariantChangeType, and a value with no string form returns that call's error with
    // out untouched.
    if (v.vt == VT_BSTR) {
        out = std::u16string(bstr_view(v.bstrVal));
        return S_OK;
    }
    Variant tmp;
    const HRESULT hr = VariantChangeType(tmp.ptr(), &v, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    out = std::u16string(bstr_view(tmp.get().bstrVal));
    return S_OK;
}

// Maps libxml2 node types onto DOM ones. Types not listed give NODE_INVALID, which is 0.
// n_get_nodeTypeString uses the result as an array index, so a new case here must stay within its
// table.
DOMNodeType dom_type(xmlElementType t)
{
    switch (t) {
    case XML_ELEMENT_NODE:
        return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE:
        return NODE_ATTRIBUTE;
    case XML_TEXT_NODE:
        return NODE_TEXT;
    case XML_CDATA_SECTION_NODE:
        return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE:
        return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL:
        return NODE_ENTITY;
    case XML_PI_NODE:
        return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE:
        return NODE_COMMENT;
    case XML_DOCUMENT_NODE:
        return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE:
        return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE:
        return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE:
        return NODE_NOTATION;
    default:
        return NODE_INVALID;
    }
}

// These four types keep their text in the node's own content field, so it can be read and replaced
// without touching children. Processing instructions count too, which lets get_data and put_data
// work on them.
bool is_character_data(xmlNodePtr n)
{
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
           n->type == XML_PI_NODE;
}

// The comparison ignores case, so a target of "XML" is taken for the declaration as well.
bool is_declaration_pi(xmlNodePtr n)
{
    return n->type == XML_PI_NODE && n->name && xmlStrcasecmp(n->name, BAD_CAST "xml") == 0;
}

// Splits "prefix:local".
std::pair<std::string, std::string> split_qname(const std::string& q)
{
    // Without a colon the prefix is empty and the whole name is the local part. "a:b" gives "a"
    // and "b"; only the first colon counts.
    const std::size_t colon = q.find(':');
    if (colon == std::string::npos) return {std::string(), q};
    return {q.substr(0, colon), q.substr(colon + 1)};
}

bool valid_qname(const std::string& q)
{
    // The 0 passed to xmlValidateQName refuses blanks around the name, and a return of 0 means the
    // name is valid.
    return !q.empty() && xmlValidateQName(xc(q), 0) == 0;
}

// Installed on the XPath context by evaluate, so that a malformed query shows up as a failed
// HRESULT instead of text on stderr, where libxml2 writes by default.
void silent_error(void*, xmlErrorPtr) {}

// Frees the query result on every return path of evaluate. Freeing a node set releases the set and
// not the tree nodes in it, so pointers copied out before stay usable.
struct XPathObject {
    xmlXPathObjectPtr p = nullptr;
    ~XPathObject()
    {
        if (p) xmlXPathFreeObject(p);
    }
};

}  // namespace

// ---- Wrappers -----------------------------------------------------------------------------

ComPtr<IXMLDOMNode> Document::wrap(xmlNodePtr n)
{
    if (!n) return {};
    // The document node has no Node wrapper; the Document object itself stands for it.
    if (n == node()) return ComPtr<IXMLDOMNode>(static_cast<IXMLDOMDocument*>(this));
    // A node has at most one wrapper at a time, found again through _private. Asking twice for the
    // same node therefore gives the same COM object, and callers can compare pointers.
    if (n->_private) return ComPtr<IXMLDOMNode>(static_cast<Node*>(n->_private)->as_node());
    // The Node constructor stores itself in _private, so nothing has to be recorded here. An empty
    // result for a non-null node means that the wrapper could not be made, which callers report as
    // E_OUTOFMEMORY.
    auto w = Node::make(this, n);
    if (!w) return {};
    return ComPtr<IXMLDOMNode>(w->as_node());
}

HRESULT Document::out_node(xmlNodePtr n, IXMLDOMNode** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // No node is an answer and not an error: the caller gets a null pointer and S_FALSE. The
    // nextNode methods rely on this to see the end of a list.
    if (!n) return S_FALSE;
    auto w = wrap(n);
    if (!w) return E_OUTOFMEMORY;
    *out = w.detach();
    return S_OK;
}

void Document::wrapper_released(xmlNodePtr n)
{
    // Must be cleared before has_wrappers runs below, or the node would count its own dying
    // wrapper and the detached tree would never be freed.
    n->_private = nullptr;
    xmlNodePtr top = n;
    while (top->parent)
        top = top->parent;
    // Nodes still inside the document belong to it and stay when their wrapper goes.
    if (top->type == XML_DOCUMENT_NODE) return;
    // A detached tree lives as long as some node in it has a wrapper. The test starts at the top,
    // since a wrapper on a sibling or a parent keeps this node alive too.
    if (detached_.count(top) && !has_wrappers(top)) {
        // The record goes first, so that detached_ never holds a pointer to freed memory.
        detached_.erase(top);
        free_subtree(top);
    }
}

Node::Node(Document* owner, xmlNodePtr n) : doc_(owner), n_(n)
{
    // This back pointer holds no reference. It is what wrap looks for and what wrapper_released
    // clears, so it must be valid for exactly as long as the wrapper lives.
    n_->_private = this;
}

void Node::final_release()
{
    // n_ is still read here, so a node must outlive its wrapper. discard keeps that rule by not
    // freeing a subtree in which has_wrappers finds one.
    doc_->wrapper_released(n_);
}

HRESULT Node::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    void* p = nullptr;
    const xmlElementType t = n_->type;
    // One class implements all the node interfaces, but only those that fit the libxml2 type are
    // handed out. IUnknown and IXMLDOMNode give the same pointer, as COM identity asks.
    // IXMLDOMCharacterData is a base of both the text and the comment interface, so the cast names
    // the path that matches the node.
    if (riid == IID_IUnknown || riid == IID_IXMLDOMNode)
        p = as_node();
    else if (riid == IID_IXmlNodeAccess)
        p = static_cast<IXmlNodeAccess*>(this);
    else if (riid == IID_IXMLDOMElement && t == XML_ELEMENT_NODE)
        p = static_cast<IXMLDOMElement*>(this);
    else if (riid == IID_IXMLDOMAttribute && t == XML_ATTRIBUTE_NODE)
        p = static_cast<IXMLDOMAttribute*>(this);
    else if (riid == IID_IXMLDOMText && (t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE))
        p = static_cast<IXMLDOMText*>(this);
    else if (riid == IID_IXMLDOMComment && t == XML_COMMENT_NODE)
        p = static_cast<IXMLDOMComment*>(this);
    else if (riid == IID_IXMLDOMCharacterData && (t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE))
        p = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMText*>(this));
    else if (riid == IID_IXMLDOMCharacterData && t == XML_COMMENT_NODE)
        p = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMComment*>(this));
    else if (riid == IID_IXMLDOMProcessingInstruction && t == XML_PI_NODE)
        p = static_cast<IXMLDOMProcessingInstruction*>(this);
    if (!p) return E_NOINTERFACE;
    // The reference is added only once an interface has been found; a refused request leaves the
    // count alone and the output null.
    InternalAddRef();
    *ppv = p;
    return S_OK;
}

HRESULT Node::getAttributeNode(BSTR name, IXMLDOMAttribute** attribute)
{
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    ComPtr<IXMLDOMNode> a;
    const HRESULT hr = doc().e_getAttributeNode(n_, name, a.put());
    // Tested against S_OK and not with FAILED: a missing attribute comes back as S_FALSE with an
    // empty pointer, and the call below would go through null.
    if (hr != S_OK) return hr;
    return a->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute));
}

HRESULT Node::get_data(BSTR* data)
{
    if (!data) return E_POINTER;
    *data = nullptr;
    if (!is_character_data(n_)) return E_FAIL;
    // Returns the content untrimmed, unlike n_get_text, which may cut blanks off a text node.
    return out_bstr(data, Document::raw_text(n_));
}

HRESULT Node::put_data(BSTR data)
{
    if (!is_character_data(n_)) return E_FAIL;
    // Goes through n_put_text for its character check, so invalid data is refused before the node
    // changes.
    return doc().n_put_text(n_, data);
}

// The length is counted in UTF-16 units of the untrimmed text, so a character outside the 16-bit
// range, such as an emoji, counts as 2.
HRESULT Node::get_length(LONG* length)
{
    if (!length) return E_POINTER;
    *length = 0;
    if (!is_character_data(n_)) return E_FAIL;
    *length = static_cast<LONG>(Document::raw_text(n_).size());
    return S_OK;
}

// ---- Tree maintenance ---------------------------------------------------------------------

bool Document::has_wrappers(xmlNodePtr n)
{
    bool found = false;
    // The result is accumulated over the walk, so a later node without a wrapper does not undo an
    // earlier hit.
    walk_tree(n, [&](xmlNodePtr x) { found = found || x->_private != nullptr; });
    return found;
}

// n must already be unlinked, because the freeing calls do not repair the links of its parent or
// siblings. It must also hold no wrapper, whose pointer would be left dangling.
void Document::free_subtree(xmlNodePtr n)
{
    // Data types are keyed by node address. A stale entry would pass its type on to an unrelated
    // node that later gets the same address, so the entries go before the memory does.
    if (!data_types_.empty()) walk_tree(n, [&](xmlNodePtr x) { data_types_.erase(x); });
    if (n->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    else
        xmlFreeNode(n);
}

void Document::unlink(xmlNodePtr n)
{
    // Without a parent the node is the top of a detached tree, and its entry in detached_ is all
    // that ties it down. From here on the caller is responsible for it and must insert it, record
    // it again or free it.
    if (!n->parent) {
        detached_.erase(n);
        return;
    }
    xmlUnlinkNode(n);
    if (n->type == XML_ELEMENT_NODE) {
        // Namespaces declared by former ancestors are declared again on the node itself.
        xmlReconciliateNs(doc_, n);
    } else if (n->type == XML_ATTRIBUTE_NODE && n->ns && n->ns != doc_->oldNs) {
        // A detached attribute keeps a namespace of its own, owned by the document.
        xmlNsPtr copy = xmlNewNs(nullptr, n->ns->href, n->ns->prefix);
        // The namespace record in use belongs to an element and is freed with it, while the
        // attribute may live on. Records in the document's oldNs list live as long as the document
        // and need no copy.
        if (copy) {
            kept_ns_.push_back(copy);
            n->ns = copy;
        }
    }
}

// Takes a node out of its tree and settles its fate. If anything in the subtree has a wrapper, the
// whole subtree is kept as a detached tree, and wrapper_released frees it when the last wrapper
// goes; otherwise it is freed at once. A caller that needs the node afterwards must hold a wrapper
// before calling.
void Document::discard(xmlNodePtr n)
{
    // The parent has to be looked at before unlink clears it. A node that is already detached
    // changes nothing in a tree by going away.
    if (n->parent) touch();
    unlink(n);
    if (has_wrappers(n))
        keep_detached(n);
    else
        free_subtree(n);
}

// After an insertion: a namespace declaration on the inserted element that repeats one in
// scope at its new parent is dropped, so that saved files do not repeat it on every element.
void Document::drop_redundant_ns(xmlNodePtr n)
{
    if (n->type != XML_ELEMENT_NODE || !n->parent || n->parent->type != XML_ELEMENT_NODE) return;
    // Last declaration that was kept, needed to close the singly linked list around a removed one.
    xmlNsPtr prev = nullptr;
    xmlNsPtr d = n->nsDef;
    while (d) {
        xmlNsPtr next = d->next;
        // The search starts at the parent, because from n itself it would find d. If the parent
        // has p bound to "u" in scope, an inserted xmlns:p="u" is dropped, while xmlns:p="v"
        // stays.
        xmlNsPtr outer = xmlSearchNs(doc_, n->parent, d->prefix);
        if (outer && xmlStrEqual(outer->href, d->href)) {
            // Nodes of the subtree that point at d are moved to the outer record before d is
            // freed, or they would keep a dangling namespace.
            walk_tree(n, [&](xmlNodePtr x) {
                if ((x->type == XML_ELEMENT_NODE || x->type == XML_ATTRIBUTE_NODE) && x->ns == d) x->ns = outer;
            });
            if (prev)
                prev->next = next;
            else
                n->nsDef = next;
            d->next = nullptr;
            xmlFreeNs(d);
        } else {
            prev = d;
        }
        d = next;
    }
}

// Only reads the tree, so callers can refuse a change before anything has moved. replaced is the
// node about to leave, or null for a plain insertion.
HRESULT Document::check_insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replaced)
{
    if (child->type == XML_DOCUMENT_NODE || child->type == XML_ATTRIBUTE_NODE) return E_FAIL;
    for (xmlNodePtr a = parent; a; a = a->parent)
        if (a == child) return E_FAIL;  // a node cannot go into its own subtree
    switch (parent->type) {
    case XML_DOCUMENT_NODE:
        if (child->type == XML_ELEMENT_NODE) {
            xmlNodePtr root = xmlDocGetRootElement(doc_);
            // A document has one root element. A second is refused unless the present root is
            // being replaced or is itself the node that moves, for instance to a place after a
            // comment.
            if (root && root != replaced && root != child) return E_FAIL;
            return S_OK;
        }
        return (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) ? S_OK : E_FAIL;
    case XML_ELEMENT_NODE:
        // The XML declaration belongs to the document alone; n_insertBefore deals with it there
        // before this check is reached.
        if (is_declaration_pi(child)) return E_FAIL;
        return (child->type == XML_ELEMENT_NODE || child->type == XML_TEXT_NODE ||
                child->type == XML_CDATA_SECTION_NODE || child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE)
                   ? S_OK
                   : E_FAIL;
    case XML_ATTRIBUTE_NODE:
        // An attribute's value is stored as text children, so no other type fits.
        return child->type == XML_TEXT_NODE ? S_OK : E_FAIL;
    default:
        return E_FAIL;
    }
}

// Expects check_insert to have passed, child to be of this document, and before to be null or a
// child of parent other than child itself. The links are set by hand: xmlAddChild may merge a text
// node into its neighbour and free it, which would leave a wrapper on a dead node.
HRESULT Document::insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    // Must come before the neighbours are read. With children A and B, inserting A before B first
    // takes A out, so B's prev is null and A becomes the first child again; otherwise A would be
    // linked to itself.
    unlink(child);
    child->parent = parent;
    child->next = before;
    child->prev = before ? before->prev : parent->last;
    if (child->prev)
        child->prev->next = child;
    else
        parent->children = child;
    if (before)
        before->prev = child;
    else
        parent->last = child;
    // Needs the parent link set above, as it looks up namespaces from there.
    drop_redundant_ns(child);
    touch();
    return S_OK;
}

// ---- Node members -------------------------------------------------------------------------

std::string Document::qualified_name(xmlNodePtr n)
{
    // The prefix comes from the namespace record when there is one. A name made without a
    // namespace, as createElement does for "p:x", holds its prefix inside the name itself, so both
    // forms come out as "p:x".
    std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix)
        return std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
    return name;
}

HRESULT Document::n_get_nodeName(xmlNodePtr n, BSTR* v)
{
    switch (n->type) {
    case XML_DOCUMENT_NODE:
        return out_bstr(v, u"#document");
    case XML_TEXT_NODE:
        return out_bstr(v, u"#text");
    case XML_CDATA_SECTION_NODE:
        return out_bstr(v, u"#cdata-section");
    case XML_COMMENT_NODE:
        return out_bstr(v, u"#comment");
    case XML_DOCUMENT_FRAG_NODE:
        return out_bstr(v, u"#document-fragment");
    default:
        // Elements and attributes give their prefixed name, a processing instruction its target.
        return out_bstr(v, utf8_to_utf16(qualified_name(n)));
    }
}

std::u16string Document::raw_text(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        // For containers the text of all descendants is joined: an element holding "x" and a child
        // with "y" gives "xy". libxml2 allocates this string for the caller, so it is released
        // with xmlFree.
        xmlChar* c = xmlNodeGetContent(n);
        std::u16string s = from_xml(c);
        xmlFree(c);
        return s;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return from_xml(n->content);
    default:
        return {};
    }
}

std::u16string Document::shown_text(xmlNodePtr n)
{
    std::u16string s = raw_text(n);
    // Blanks are trimmed only when preserve_ is off, and only for elements, the document and text
    // nodes. Attribute values, CDATA, comments and processing instructions are shown as stored.
    if (!preserve_ && (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_TEXT_NODE)) {
        const auto first = std::find_if_not(s.begin(), s.end(), is_xml_blank);
        // The backward search, turned round by base(), yields the position just after the last
        // non-blank. For "  ab " first is 2 and last is 4, leaving "ab". In an all-blank string
        // first is the end and last the beginning, so the comparison below gives an empty string.
        const auto last = std::find_if_not(s.rbegin(), s.rend(), is_xml_blank).base();
        s = first < last ? std::u16string(first, last) : std::u16string();
    }
    return s;
}

// Expects text already checked by valid_xml_text or built by the code itself. Replacing the
// content of an element drops its child elements too.
HRESULT Document::set_text(xmlNodePtr n, const std::string& text)
{
    touch();
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        // discard unlinks the first child each time, so the loop ends. Children that a caller
        // still holds live on as detached trees.
        while (xmlNodePtr c = n->children)
            discard(c);
        // Empty text leaves the node with no children instead of an empty text node.
        if (!text.empty()) {
            xmlNodePtr t = xmlNewDocTextLen(doc_, xc(text), static_cast<int>(text.size()));
            if (!t) return E_OUTOFMEMORY;
            // The child list is empty at this point, so the new node is both first and last and
            // needs no sibling links.
            t->parent = n;
            n->children = n->last = t;
        }
        return S_OK;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // For these types libxml2 stores the string as given. On an element the same call would
        // parse entity references, and "&" in the text would be misread, which is why the branch
        // above builds a text node.
        xmlNodeSetContentLen(n, xc(text), static_cast<int>(text.size()));
        return S_OK;
    default:
        return E_FAIL;
    }
}

HRESULT Document::n_get_nodeValue(xmlNodePtr n, VARIANT* v)
{
    if (!v) return E_POINTER;
    VariantInit(v);
    if (n->type == XML_ATTRIBUTE_NODE || is_character_data(n)) return out_string_variant(v, raw_text(n));
    // Elements, the document and other types have no value of their own: the caller gets VT_NULL
    // with S_FALSE.
    v->vt = VT_NULL;
    return S_FALSE;
}

HRESULT Document::n_put_nodeValue(xmlNodePtr n, VARIANT v)
{
    if (n->type != XML_ATTRIBUTE_NODE && !is_character_data(n)) return E_FAIL;
    std::u16string text;
    const HRESULT hr = variant_text(v, text);
    if (FAILED(hr)) return hr;
    // Conversion and check both come before set_text, so a refused value leaves the old one in
    // place.
    if (!valid_xml_text(text)) return E_INVALIDARG;
    return set_text(n, utf16_to_utf8(text));
}

HRESULT Document::n_get_nodeType(xmlNodePtr n, DOMNodeType* v)
{
    if (!v) return E_POINTER;
    *v = dom_type(n->type);
    return S_OK;
}

HRESULT Document::n_get_parentNode(xmlNodePtr n, IXMLDOMNode** v)
{
    // An attribute has no parent node in the DOM; its element is reached through the map.
    return out_node(n->type == XML_ATTRIBUTE_NODE ? nullptr : n->parent, v);
}

HRESULT Document::n_get_childNodes(xmlNodePtr n, IXMLDOMNodeList** v)
{
    if (!v) return E_POINTER;
    *v = nullptr;
    // The list is live: it keeps the parent and reads its children anew on each call.
    auto list = ChildList::make(this, n);
    if (!list) return E_OUTOFMEMORY;
    *v = list.detach();
    return S_OK;
}

HRESULT Document::n_get_firstChild(xmlNodePtr n, IXMLDOMNode** v)
{
    // In libxml2 the children of an entity reference lead to the entity's declaration, which is
    // not part of this subtree. The node is therefore shown as having none, here and in the other
    // child members.
    return out_node(n->type == XML_ENTITY_REF_NODE ? nullptr : n->children, v);
}
HRESULT Document::n_get_lastChild(xmlNodePtr n, IXMLDOMNode** v)
{
    return out_node(n->type == XML_ENTITY_REF_NODE ? nullptr : n->last, v);
}
HRESULT Document::n_get_previousSibling(xmlNodePtr n, IXMLDOMNode** v)
{
    // libxml2 chains attributes through prev and next, but in the DOM an attribute has no
    // siblings.
    return out_node(n->type == XML_ATTRIBUTE_NODE ? nullptr : n->prev, v);
}
HRESULT Document::n_get_nextSibling(xmlNodePtr n, IXMLDOMNode** v)
{
    return out_node(n->type == XML_ATTRIBUTE_NODE ? nullptr : n->next, v);
}

HRESULT Document::n_get_attributes(xmlNodePtr n, IXMLDOMNamedNodeMap** v)
{
    if (!v) return E_POINTER;
    *v = nullptr;
    // Only elements have attributes. An element without any still gets a map, which is then empty.
    if (n->type != XML_ELEMENT_NODE) return S_FALSE;
    auto map = AttributeMap::make(this, n);
    if (!map) return E_OUTOFMEMORY;
    *v = map.detach();
    return S_OK;
}

HRESULT Document::n_insertBefore(xmlNodePtr n, IXMLDOMNode* child, VARIANT ref, IXMLDOMNode** out)
{
    if (out) *out = nullptr;
    Document* child_owner = nullptr;
    xmlNodePtr c = node_of(child, &child_owner);
    if (!c) return E_INVALIDARG;
    // Nodes of another document are refused, since they are owned by that document, and insert
    // moves links without changing the node's document.
    if (child_owner != this) return E_INVALIDARG;
    // Stays null when the new node is to go last. Empty, null and VT_ERROR references mean that,
    // the last being how automation passes an omitted argument; so does a null interface pointer.
    xmlNodePtr before = nullptr;
    const VARIANT* r = &ref;
    if (r->vt == (VT_VARIANT | VT_BYREF) && r->pvarVal) r = r->pvarVal;
    if (r->vt == VT_UNKNOWN || r->vt == VT_DISPATCH) {
        IUnknown* unk = r->vt == VT_UNKNOWN ? r->punkVal : reinterpret_cast<IUnknown*>(r->pdispVal);
        if (unk) {
            Document* ref_owner = nullptr;
            before = node_of(unk, &ref_owner);
            // The reference must be a direct child of n. An attribute also has n as its parent but
            // is not in the child list, so it could not mark a position there.
            if (!before || ref_owner != this || before->parent != n || before->type == XML_ATTRIBUTE_NODE)
                return E_INVALIDARG;
        }
    } else if (r->vt != VT_EMPTY && r->vt != VT_NULL && r->vt != VT_ERROR) {
        return E_INVALIDARG;
    }
    // The declaration never becomes a child. Its content is handed to apply_declaration and the
    // node itself stays where it was; node_xml writes the declaration from the document's fields.
    if (is_declaration_pi(c)) {
        if (n->type != XML_DOCUMENT_NODE) return E_FAIL;
        apply_declaration(c);
        return out ? out_node(c, out) : S_OK;
    }
    HRESULT hr = check_insert(n, c, nullptr);
    if (FAILED(hr)) return hr;
    // Putting a node before itself changes nothing and must skip insert, which would set the
    // node's next pointer to itself.
    if (before != c) {
        hr = insert(n, c, before);
        if (FAILED(hr)) return hr;
    }
    return out ? out_node(c, out) : S_OK;
}

HRESULT Document::n_appendChild(xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode** out)
{
    VARIANT none;
    VariantInit(&none);
    // An empty reference makes n_insertBefore put the child last.
    return n_insertBefore(n, child, none, out);
}

HRESULT Document::n_replaceChild(xmlNodePtr n, IXMLDOMNode* fresh, IXMLDOMNode* old, IXMLDOMNode** out)
{
    if (out) *out = nullptr;
    Document* fresh_owner = nullptr;
    Document* old_owner = nullptr;
    xmlNodePtr f = node_of(fresh, &fresh_owner);
    xmlNodePtr o = node_of(old, &old_owner);
    if (!f || !o || fresh_owner != this || old_owner != this) return E_INVALIDARG;
    if (o->parent != n || o->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    if (f == o) return out ? out_node(o, out) : S_OK;
    // The old node is named so that the root element can be replaced by another: it does not count
    // as a second root.
    HRESULT hr = check_insert(n, f, o);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> keep = wrap(o);  // the removed node goes to the caller or is freed
    // The new node goes in just before the old one, which marks the position and is removed
    // afterwards.
    hr = insert(n, f, o);
    if (FAILED(hr)) return hr;
    // A second reference is given out while keep holds its own until the return. Without out, the
    // old node goes with its last wrapper.
    if (out) *out = ComPtr<IXMLDOMNode>(keep).detach();
    discard(o);
    return S_OK;
}

HRESULT Document::n_removeChild(xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode** out)
{
    if (out) *out = nullptr;
    Document* owner = nullptr;
    xmlNodePtr c = node_of(child, &owner);
    // Only a direct child can be removed here; attributes go through e_removeAttribute.
    if (!c || owner != this || c->parent != n || c->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    // This wrapper makes discard keep the node as a detached tree, so the pointer handed out below
    // stays valid.
    ComPtr<IXMLDOMNode> keep = wrap(c);
    if (out) *out = ComPtr<IXMLDOMNode>(keep).detach();
    discard(c);
    return S_OK;
}

HRESULT Document::n_hasChildNodes(xmlNodePtr n, VARIANT_BOOL* v)
{
    if (!v) return E_POINTER;
    *v = (n->children && n->type != XML_ENTITY_REF_NODE) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Document::n_get_ownerDocument(xmlNodePtr n, IXMLDOMDocument** v)
{
    if (!v) return E_POINTER;
    *v = nullptr;
    // The document has no owner document.
    if (n == node()) return S_FALSE;
    *v = this;
    AddRef();
    return S_OK;
}

HRESULT Document::n_cloneNode(xmlNodePtr n, VARIANT_BOOL deep, IXMLDOMNode** v)
{
    if (!v) return E_POINTER;
    *v = nullptr;
    xmlNodePtr copy = nullptr;
    if (n->type == XML_ATTRIBUTE_NODE)
        copy = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(n)));
    else if (n->type == XML_ELEMENT_NODE || is_character_data(n))
        copy = xmlDocCopyNode(n, doc_, deep ? 1 : 2);
    else
        return E_NOTIMPL;
    if (!copy) return E_OUTOFMEMORY;
    // An attribute copied without a target element gets its document set explicitly.
    if (n->type == XML_ATTRIBUTE_NODE) copy->doc = doc_;
    // Recorded before wrapping, so that the copy is freed when its last wrapper goes, even if it
    // is never inserted.
    keep_detached(copy);
    // The data type is carried over for the cloned node itself; those set on its descendants are
    // not.
    if (auto it = data_types_.find(n); it != data_types_.end()) data_types_[copy] = it->second;
    return out_node(copy, v);
}

HRESULT Document::n_get_nodeTypeString(xmlNodePtr n, BSTR* v)
{
    // Indexed by the DOMNodeType value, so the order must follow the enumeration: 0 is
    // NODE_INVALID, 1 an element, 8 a comment, 12 a notation.
    static constexpr const char16_t* kNames[] = {u"",
                                                 u"element",
                                                 u"attribute",
                                                 u"text",
                                                 u"cdatasection",
                                                 u"entityreference",
                                                 u"entity",
                                                 u"processinginstruction",
                                                 u"comment",
                                                 u"document",
                                                 u"documenttype",
                                                 u"documentfragment",
                                                 u"notation"};
    return out_bstr(v, kNames[dom_type(n->type)]);
}

HRESULT Document::n_get_text(xmlNodePtr n, BSTR* v)
{
    return out_bstr(v, shown_text(n));
}

HRESULT Document::n_put_text(xmlNodePtr n, BSTR v)
{
    const std::u16string_view text = bstr_view(v);
    if (!valid_xml_text(text)) return E_INVALIDARG;
    return set_text(n, utf16_to_utf8(text));
}

HRESULT Document::n_get_dataType(xmlNodePtr n, VARIANT* v)
{
    if (!v) return E_POINTER;
    VariantInit(v);
    const auto it = data_types_.find(n);
    // A node without a type set gives VT_NULL and S_FALSE, so a caller can tell it from one
    // explicitly typed as a string.
    if (it == data_types_.end()) {
        v->vt = VT_NULL;
        return S_FALSE;
    }
    switch (it->second) {
    case DataType::date_time:
        return out_string_variant(v, u"dateTime");
    case DataType::date:
        return out_string_variant(v, u"date");
    case DataType::string:
        break;
    }
    return out_string_variant(v, u"string");
}

HRESULT Document::n_put_dataType(xmlNodePtr n, BSTR v)
{
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return E_FAIL;
    const std::u16string_view name = bstr_view(v);
    // An empty name removes the type, and the node counts as untyped again.
    if (name.empty()) {
        data_types_.erase(n);
        return S_OK;
    }
    DataType t;
    if (name == u"dateTime")
        t = DataType::date_time;
    else if (name == u"date")
        t = DataType::date;
    else if (name == u"string")
        t = DataType::string;
    else
        return E_FAIL;
    // The type is held beside the tree under the node's address. The XML is not altered and
    // touch() is not called.
    data_types_[n] = t;
    return S_OK;
}

HRESULT Document::n_get_nodeTypedValue(xmlNodePtr n, VARIANT* v)
{
    if (!v) return E_POINTER;
    VariantInit(v);
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return n_get_nodeValue(n, v);
    const auto it = data_types_.find(n);
    // Untyped and string nodes give their text as n_get_text shows it, trimmed where that applies.
    if (it == data_types_.end() || it->second == DataType::string) return out_string_variant(v, shown_text(n));
    DATE d = 0;
    if (!parse_iso_datetime(shown_text(n), &d)) return DISP_E_TYPEMISMATCH;
    // Drops the time of day. In a DATE the whole part is the signed day and the fraction a time
    // that counts forward, also before day 0. 2.75 becomes 2; -1.25 is 6:00 on day -1 and becomes
    // -1, where floor would give -2, the day before.
    if (it->second == DataType::date) d = d < 0 ? std::ceil(d) : std::floor(d);
    v->vt = VT_DATE;
    v->date = d;
    return S_OK;
}

HRESULT Document::n_put_nodeTypedValue(xmlNodePtr n, VARIANT v)
{
    const auto it = data_types_.find(n);
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && it != data_types_.end() &&
        it->second != DataType::string) {
        // A dated node takes whatever converts to a date, and stores it as ISO text that
        // n_get_nodeTypedValue can parse again.
        Variant date;
        const HRESULT hr = VariantChangeType(date.ptr(), &v, 0, VT_DATE);
        if (FAILED(hr)) return hr;
        const std::u16string text = format_iso_datetime(date.get().date, it->second == DataType::date_time);
        // An empty text is taken as a date that cannot be written; the node keeps its old value.
        if (text.empty()) return DISP_E_OVERFLOW;
        return set_text(n, utf16_to_utf8(text));
    }
    // Other node types fall back to n_put_nodeValue, which refuses those that hold no value.
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return n_put_nodeValue(n, v);
    std::u16string text;
    const HRESULT hr = variant_text(v, text);
    if (FAILED(hr)) return hr;
    if (!valid_xml_text(text)) return E_INVALIDARG;
    return set_text(n, utf16_to_utf8(text));
}

// Returns the node's markup as UTF-8. A save buffer, context or copy that cannot be made gives
// empty text instead of an error.
std::string Document::node_xml(xmlNodePtr n)
{
    SaveBuffer b;
    if (!b.buf) return {};
    // "UTF-8" keeps non-ASCII characters as they are instead of character references.
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(b.buf, "UTF-8", XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
    if (!ctxt) return {};
    std::string prefix;
    // Attribute values are written with character references for every non-ASCII character
    // unless the document names an encoding; for the UTF-16 text it names UTF-8 meanwhile.
    const xmlChar* encoding = doc_->encoding;
    doc_->encoding = BAD_CAST "UTF-8";
    // Puts the document's own encoding back on every way out. The literal must not stay there,
    // since libxml2 frees that field together with the document.
    struct Restore {
        xmlDocPtr d;
        const xmlChar* e;
        ~Restore() { d->encoding = e; }
    } restore{doc_, encoding};
    if (n == node()) {
        // libxml2 uses -1 for a document without a declaration, and then none is written. -2
        // stands for a declaration without the standalone attribute, which passes this test and
        // neither of the two below.
        if (doc_->standalone != -1) {
            // The text is UTF-16 whatever the file holds, so the declaration names no encoding.
            prefix = "<?xml version=\"";
            prefix += doc_->version ? reinterpret_cast<const char*>(doc_->version) : "1.0";
            prefix += "\"";
            if (doc_->standalone == 1) prefix += " standalone=\"yes\"";
            if (doc_->standalone == 0) prefix += " standalone=\"no\"";
            prefix += "?>\n";
        }
        // The context was opened with XML_SAVE_NO_DECL, so the prefix built above is the only
        // declaration in the result.
        xmlSaveDoc(ctxt, doc_);
    } else if (n->type == XML_ELEMENT_NODE && n->parent && n->parent->type != XML_DOCUMENT_NODE) {
        // An element inside the tree is written with the namespaces its ancestors declare, so
        // that the text stands on its own: a copy declares them on itself.
        xmlNodePtr copy = xmlDocCopyNode(n, doc_, 1);
        if (copy) {
            xmlSaveTree(ctxt, copy);
            xmlSaveFlush(ctxt);
            xmlFreeNode(copy);
        }
    } else {
        // The root element and a detached top have no ancestor elements whose namespace
        // declarations could be missing, so they are saved directly.
        xmlSaveTree(ctxt, n);
    }
    // Closing the context flushes what is pending into the buffer, so it has to happen before the
    // buffer is read.
    xmlSaveClose(ctxt);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(b.buf)),
                  static_cast<std::size_t>(xmlBufferLength(b.buf)));
    // libxml2 writes an attribute with the blank that separates it from the element name; the node
    // alone is shown as id="1".
    if (n->type == XML_ATTRIBUTE_NODE && !s.empty() && s.front() == ' ') s.erase(0, 1);
    return prefix + s;
}

HRESULT Document::n_get_xml(xmlNodePtr n, BSTR* v)
{
    return out_bstr(v, utf8_to_utf16(node_xml(n)));
}

namespace {

// Runs an XPath expression with n as the context node. Prefixes resolve through the
// declarations on the document element and those in scope at the context node.
HRESULT evaluate(xmlDocPtr doc, xmlXPathContextPtr& kept, xmlNodePtr n, BSTR query, std::vector<xmlNodePtr>& found)
{
    const std::string q = arg_utf8(query);
    if (q.empty()) return E_INVALIDARG;
    // The context is created on the first query and reused after that; the caller passes in the
    // document's own pointer to hold it.
    if (!kept) {
        kept = xmlXPathNewContext(doc);
        if (!kept) return E_OUTOFMEMORY;
        kept->error = silent_error;
    }
    // Each query starts from a context as a new one would be: no prefixes of an earlier query,
    // and the evaluation's own state at its first values.
    xmlXPathContextPtr ctx = kept;
    xmlXPathRegisteredNsCleanup(ctx);
    ctx->doc = doc;
    ctx->node = n;
    ctx->contextSize = -1;
    ctx->proximityPosition = -1;
    ctx->opCount = 0;
    ctx->depth = 0;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // Default namespaces are skipped because XPath 1.0 has none: an unprefixed name in a query
    // matches elements in no namespace only.
    if (root)
        for (xmlNsPtr ns = root->nsDef; ns; ns = ns->next)
            if (ns->prefix) xmlXPathRegisterNs(ctx, ns->prefix, ns->href);
    xmlNodePtr scope = n;
    // Attributes and character data declare no namespaces, so the scope is that of their parent.
    // For a detached node this can be null.
    if (scope->type == XML_ATTRIBUTE_NODE || is_character_data(scope)) scope = scope->parent;
    if (scope && scope->type == XML_ELEMENT_NODE) {
        // Registered after the root's declarations, so the nearer one wins: with p bound to "a" on
        // the root and to "b" here, the query sees "b". The array is the caller's to free, while
        // the records in it still belong to the tree.
        if (xmlNsPtr* list = xmlGetNsList(doc, scope)) {
            for (xmlNsPtr* p = list; *p; ++p)
                if ((*p)->prefix) xmlXPathRegisterNs(ctx, (*p)->prefix, (*p)->href);
            xmlFree(list);
        }
    }
    XPathObject result;
    result.p = xmlXPathEvalExpression(xc(q), ctx);
    // A malformed query has no result, and an expression such as count(//a) gives a number; both
    // fail, since the callers need nodes.
    if (!result.p || result.p->type != XPATH_NODESET) return E_FAIL;
    // A null set means that nothing matched, which is a success with found left empty.
    if (xmlNodeSetPtr set = result.p->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr x = set->nodeTab[i];
            // Results of the namespace axis are not tree nodes but structures that go with the
            // result, so they cannot be wrapped.
            if (x && x->type != XML_NAMESPACE_DECL) found.push_back(x);
        }
    }
    return S_OK;
}

}  // namespace

HRESULT Document::n_selectNodes(xmlNodePtr n, BSTR query, IXMLDOMNodeList** v)
{
    if (!v) return E_POINTER;
    *v = nullptr;
    std::vector<xmlNodePtr> found;
    const HRESULT hr = evaluate(doc_, xpath_, n, query, found);
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    nodes.reserve(found.size());
    for (xmlNodePtr x : found) {
        // Each wrapper keeps its node from being freed, so the list stays usable when nodes are
        // removed from the tree later.
        auto w = wrap(x);
        if (!w) return E_OUTOFMEMORY;
        nodes.push_back(std::move(w));
    }
    auto list = SnapshotList::make(std::move(nodes));
    if (!list) return E_OUTOFMEMORY;
    *v = list.detach();
    return S_OK;
}

HRESULT Document::n_selectSingleNode(xmlNodePtr n, BSTR query, IXMLDOMNode** v)
{
    if (!v) return E_POINTER;
    *v = nullptr;
    std::vector<xmlNodePtr> found;
    const HRESULT hr = evaluate(doc_, xpath_, n, query, found);
    if (FAILED(hr)) return hr;
    // No match turns into a null pointer with S_FALSE in out_node.
    return out_node(found.empty() ? nullptr : found.front(), v);
}

HRESULT Document::n_get_namespaceURI(xmlNodePtr n, BSTR* v)
{
    const bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    return out_bstr(v, named && n->ns ? from_xml(n->ns->href) : std::u16string());
}

HRESULT Document::n_get_prefix(xmlNodePtr n, BSTR* v)
{
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return out_bstr(v, u"");
    // Taken from the qualified name and not from the namespace record, so an element made as "p:x"
    // without a namespace reports "p" while its namespace URI is empty.
    return out_bstr(v, utf8_to_utf16(split_qname(qualified_name(n)).first));
}

HRESULT Document::n_get_baseName(xmlNodePtr n, BSTR* v)
{
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE && n->type != XML_PI_NODE) return out_bstr(v, u"");
    return out_bstr(v, utf8_to_utf16(split_qname(qualified_name(n)).second));
}

// ---- Element members ----------------------------------------------------------------------

xmlAttrPtr Document::find_attribute(xmlNodePtr element, std::string_view qname)
{
    if (element->type != XML_ELEMENT_NODE) return nullptr;
    // Compares the name as written, prefix included, and not the namespace URI. Namespace
    // declarations are not in this list, as libxml2 keeps them apart in nsDef.
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (qualified_name(reinterpret_cast<xmlNodePtr>(a)) == qname) return a;
    return nullptr;
}

HRESULT Document::e_getAttribute(xmlNodePtr n, BSTR name, VARIANT* value)
{
    if (!value) return E_POINTER;
    VariantInit(value);
    xmlAttrPtr a = find_attribute(n, arg_utf8(name));
    if (!a) {
        // Lets a caller tell a missing attribute from one whose value is empty.
        value->vt = VT_NULL;
        return S_FALSE;
    }
    return out_string_variant(value, raw_text(reinterpret_cast<xmlNodePtr>(a)));
}

HRESULT Document::e_setAttribute(xmlNodePtr n, BSTR name, VARIANT value)
{
    const std::string q = arg_utf8(name);
    // Namespace declarations are refused, because libxml2 does not hold them as attributes. rfind
    // with position 0 tests only the beginning of the name.
    if (!valid_qname(q) || q == "xmlns" || q.rfind("xmlns:", 0) == 0) return E_INVALIDARG;
    std::u16string text;
    HRESULT hr = variant_text(value, text);
    if (FAILED(hr)) return hr;
    if (!valid_xml_text(text)) return E_INVALIDARG;
    const std::string t = utf16_to_utf8(text);
    // An existing attribute is changed in place, so wrappers on it and its position in the list
    // stay valid.
    if (xmlAttrPtr a = find_attribute(n, q)) return set_text(reinterpret_cast<xmlNodePtr>(a), t);
    const auto [prefix, local] = split_qname(q);
    // A prefix bound in scope gives an attribute with a local name and a namespace. An unbound one
    // leaves the whole "p:x" as the name, which find_attribute finds just the same.
    xmlNsPtr ns = prefix.empty() ? nullptr : xmlSearchNs(doc_, n, xc(prefix));
    xmlAttrPtr made = ns ? xmlNewNsProp(n, ns, xc(local), xc(t)) : xmlNewProp(n, xc(q), xc(t));
    if (!made) return E_OUTOFMEMORY;
    touch();
    return S_OK;
}

HRESULT Document::e_removeAttribute(xmlNodePtr n, BSTR name, IXMLDOMNode** removed)
{
    if (removed) *removed = nullptr;
    xmlAttrPtr a = find_attribute(n, arg_utf8(name));
    if (!a) return S_FALSE;
    ComPtr<IXMLDOMNode> keep;
    // Wrapped before discard, which would otherwise be free to release the attribute; the
    // reference is passed on once the attribute is detached.
    if (removed) {
        keep = wrap(reinterpret_cast<xmlNodePtr>(a));
        if (!keep) return E_OUTOFMEMORY;
    }
    discard(reinterpret_cast<xmlNodePtr>(a));
    if (removed) *removed = keep.detach();
    return S_OK;
}

HRESULT Document::e_getAttributeNode(xmlNodePtr n, BSTR name, IXMLDOMNode** attribute)
{
    return out_node(reinterpret_cast<xmlNodePtr>(find_attribute(n, arg_utf8(name))), attribute);
}

HRESULT Document::e_getElementsByTagName(xmlNodePtr n, BSTR name, IXMLDOMNodeList** result)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    const std::string q = arg_utf8(name);
    const bool all = q == "*";
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    // Document order: a pre-order walk over the children only.
    std::vector<xmlNodePtr> stack;
    // Children are pushed from last to first, so that the first one is popped first. Starting
    // below n leaves n itself out of the result.
    for (xmlNodePtr c = n->last; c; c = c->prev)
        stack.push_back(c);
    while (!stack.empty()) {
        xmlNodePtr x = stack.back();
        stack.pop_back();
        // Nodes other than elements neither match nor are descended into, which also keeps the
        // walk out of entity references.
        if (x->type != XML_ELEMENT_NODE) continue;
        if (all || qualified_name(x) == q) {
            auto w = wrap(x);
            if (!w) return E_OUTOFMEMORY;
            nodes.push_back(std::move(w));
        }
        for (xmlNodePtr c = x->last; c; c = c->prev)
            stack.push_back(c);
    }
    auto list = SnapshotList::make(std::move(nodes));
    if (!list) return E_OUTOFMEMORY;
    *result = list.detach();
    return S_OK;
}

// ---- Document factories and searches ------------------------------------------------------

namespace {
template <typename I> HRESULT out_as(ComPtr<IXMLDOMNode> node, I** out)
{
    // An empty node means that wrap failed. Otherwise the caller gets a reference of its own, and
    // the one held here is released on return.
    if (!node) return E_OUTOFMEMORY;
    return node->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(out));
}
}  // namespace

HRESULT Document::createElement(BSTR tagName, IXMLDOMElement** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    const std::string q = arg_utf8(tagName);
    if (!valid_qname(q)) return E_INVALIDARG;
    xmlNodePtr e = xmlNewDocNode(doc_, nullptr, xc(q), nullptr);
    if (!e) return E_OUTOFMEMORY;
    // A new node belongs to detached_ before it is wrapped. If the caller never inserts it,
    // wrapper_released finds the record and frees it; insert removes the record through unlink.
    // The other factories follow the same order.
    keep_detached(e);
    return out_as(wrap(e), element);
}

HRESULT Document::createTextNode(BSTR data, IXMLDOMText** text)
{
    if (!text) return E_POINTER;
    *text = nullptr;
    if (!valid_xml_text(bstr_view(data))) return E_INVALIDARG;
    const std::string s = arg_utf8(data);
    xmlNodePtr t = xmlNewDocTextLen(doc_, xc(s), static_cast<int>(s.size()));
    if (!t) return E_OUTOFMEMORY;
    keep_detached(t);
    return out_as(wrap(t), text);
}

HRESULT Document::createComment(BSTR data, IXMLDOMComment** comment)
{
    if (!comment) return E_POINTER;
    *comment = nullptr;
    if (!valid_xml_text(bstr_view(data))) return E_INVALIDARG;
    // The temporary string lives until the end of this statement, and libxml2 makes a copy of it.
    xmlNodePtr c = xmlNewDocComment(doc_, xc(arg_utf8(data)));
    if (!c) return E_OUTOFMEMORY;
    keep_detached(c);
    return out_as(wrap(c), comment);
}

HRESULT Document::createCDATASection(BSTR data, IXMLDOMText** section)
{
    if (!section) return E_POINTER;
    *section = nullptr;
    if (!valid_xml_text(bstr_view(data))) return E_INVALIDARG;
    const std::string s = arg_utf8(data);
    xmlNodePtr c = xmlNewCDataBlock(doc_, xc(s), static_cast<int>(s.size()));
    if (!c) return E_OUTOFMEMORY;
    keep_detached(c);
    // A CDATA section is handed out through the text interface, which QueryInterface grants to
    // both types.
    return out_as(wrap(c), section);
}

HRESULT Document::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi)
{
    if (!pi) return E_POINTER;
    *pi = nullptr;
    const std::string t = arg_utf8(target);
    // The target must be an XML name. "xml" passes, and such a node acts as the declaration once
    // it is inserted into the document.
    if (t.empty() || xmlValidateName(xc(t), 0) != 0 || !valid_xml_text(bstr_view(data))) return E_INVALIDARG;
    xmlNodePtr p = xmlNewDocPI(doc_, xc(t), xc(arg_utf8(data)));
    if (!p) return E_OUTOFMEMORY;
    keep_detached(p);
    return out_as(wrap(p), pi);
}

HRESULT Document::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    const std::string q = arg_utf8(name);
    if (!valid_qname(q) || q == "xmlns" || q.rfind("xmlns:", 0) == 0) return E_INVALIDARG;
    // The attribute starts without a value; one is given later through n_put_nodeValue or
    // n_put_text.
    xmlAttrPtr a = xmlNewDocProp(doc_, xc(q), nullptr);
    if (!a) return E_OUTOFMEMORY;
    // xmlAttr begins with the same fields as xmlNode, from _private to doc, so the cast holds for
    // the links and the wrapper pointer.
    keep_detached(reinterpret_cast<xmlNodePtr>(a));
    return out_as(wrap(reinterpret_cast<xmlNodePtr>(a)), attribute);
}

HRESULT Document::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result)
{
    // The walk starts at the document node, so the root element can be among the results.
    return e_getElementsByTagName(node(), tagName, result);
}

HRESULT Document::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // No supported kind has the value 0, so a type name that is not in the table ends in the
    // default case with E_INVALIDARG.
    LONG kind = 0;
    if (type.vt == VT_BSTR) {
        static constexpr std::pair<std::u16string_view, LONG> kKinds[] = {
            {u"element", NODE_ELEMENT}, {u"attribute", NODE_ATTRIBUTE},
            {u"text", NODE_TEXT},       {u"cdatasection", NODE_CDATA_SECTION},
            {u"comment", NODE_COMMENT}, {u"processinginstruction", NODE_PROCESSING_INSTRUCTION}};
        for (const auto& [text, k] : kKinds)
            if (bstr_view(type.bstrVal) == text) kind = k;
    } else {
        Variant v;
        // Other types are read as a number and compared with the DOMNodeType values, so 1 asks for
        // an element.
        if (FAILED(VariantChangeType(v.ptr(), &type, 0, VT_I4))) return E_INVALIDARG;
        kind = v.get().lVal;
    }
    const std::u16string_view uri = bstr_view(namespaceURI);
    HRESULT hr = E_INVALIDARG;
    switch (kind) {
    case NODE_ELEMENT: {
        if (uri.empty()) {
            ComPtr<IXMLDOMElement> e;
            hr = createElement(name, e.put());
            return SUCCEEDED(hr) ? e->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out)) : hr;
        }
        const std::string q = arg_utf8(name);
        if (!valid_qname(q)) return E_INVALIDARG;
        // With a namespace, the local name and the prefix are stored apart: "p:x" with "u" gives
        // an element named x that declares p as "u" on itself.
        const auto [prefix, local] = split_qname(q);
        xmlNodePtr e = xmlNewDocNode(doc_, nullptr, xc(local), nullptr);
        if (!e) return E_OUTOFMEMORY;
        keep_detached(e);
        xmlNsPtr ns = xmlNewNs(e, xc(utf16_to_utf8(uri)), prefix.empty() ? nullptr : xc(prefix));
        if (!ns) {
            // No wrapper exists yet, so the element is taken off the record and freed directly.
            detached_.erase(e);
            xmlFreeNode(e);
            return E_INVALIDARG;
        }
        // xmlNewNs only declares the namespace on the element; this call puts the element into it.
        xmlSetNs(e, ns);
        return out_node(e, out);
    }
    case NODE_ATTRIBUTE: {
        if (!uri.empty()) return E_NOTIMPL;
        ComPtr<IXMLDOMAttribute> a;
        hr = createAttribute(name, a.put());
        return SUCCEEDED(hr) ? a->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out)) : hr;
    }
    case NODE_TEXT: {
        ComPtr<IXMLDOMText> t;
        // The name plays no part for text, CDATA sections and comments, which start out empty.
        hr = createTextNode(nullptr, t.put());
        return SUCCEEDED(hr) ? t->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out)) : hr;
    }
    case NODE_CDATA_SECTION: {
        ComPtr<IXMLDOMText> t;
        hr = createCDATASection(nullptr, t.put());
        return SUCCEEDED(hr) ? t->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out)) : hr;
    }
    case NODE_COMMENT: {
        ComPtr<IXMLDOMComment> c;
        hr = createComment(nullptr, c.put());
        return SUCCEEDED(hr) ? c->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out)) : hr;
    }
    case NODE_PROCESSING_INSTRUCTION: {
        ComPtr<IXMLDOMProcessingInstruction> p;
        hr = createProcessingInstruction(name, nullptr, p.put());
        return SUCCEEDED(hr) ? p->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out)) : hr;
    }
    default:
        return E_INVALIDARG;
    }
}

// ---- Lists --------------------------------------------------------------------------------

namespace {
xmlNodePtr nth_child(xmlNodePtr parent, LONG index)
{
    // Gives null for a negative index and for one past the end, which out_node turns into S_FALSE.
    // Each call walks from the first child.
    if (index < 0 || parent->type == XML_ENTITY_REF_NODE) return nullptr;
    xmlNodePtr c = parent->children;
    for (LONG i = 0; c && i < index; ++i)
        c = c->next;
    return c;
}
LONG child_count(xmlNodePtr parent)
{
    if (parent->type == XML_ENTITY_REF_NODE) return 0;
    LONG n = 0;
    for (xmlNodePtr c = parent->children; c; c = c->next)
        ++n;
    return n;
}
xmlNodePtr nth_attribute(xmlNodePtr element, LONG index)
{
    if (index < 0) return nullptr;
    xmlAttrPtr a = element->properties;
    for (LONG i = 0; a && i < index; ++i)
        a = a->next;
    return reinterpret_cast<xmlNodePtr>(a);
}
}  // namespace

// The wrapper in parent_ keeps the parent from being freed while the list exists, which is what
// allows the plain pointer n_ to be used.
ChildList::ChildList(Document* owner, xmlNodePtr parent) : doc_(owner), parent_(owner->wrap(parent)), n_(parent) {}

HRESULT ChildList::get_item(LONG index, IXMLDOMNode** node)
{
    return doc_->out_node(nth_child(n_, index), node);
}

HRESULT ChildList::get_length(LONG* length)
{
    if (!length) return E_POINTER;
    *length = child_count(n_);
    return S_OK;
}

HRESULT ChildList::nextNode(IXMLDOMNode** node)
{
    const HRESULT hr = doc_->out_node(nth_child(n_, cursor_), node);
    // The cursor is a position and not a node, so changes among earlier children shift what comes
    // next. It stays put at the end, and a child appended later is still returned.
    if (hr == S_OK) ++cursor_;
    return hr;
}

HRESULT ChildList::reset()
{
    cursor_ = 0;
    return S_OK;
}

HRESULT SnapshotList::get_item(LONG index, IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return S_FALSE;
    return nodes_[static_cast<std::size_t>(index)].copy_to(node);
}

HRESULT SnapshotList::get_length(LONG* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<LONG>(nodes_.size());
    return S_OK;
}

HRESULT SnapshotList::nextNode(IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // The nodes were fixed when the list was made, so this walk is not affected by changes to the
    // tree.
    if (cursor_ >= nodes_.size()) return S_FALSE;
    return nodes_[cursor_++].copy_to(node);
}

HRESULT SnapshotList::reset()
{
    cursor_ = 0;
    return S_OK;
}

AttributeMap::AttributeMap(Document* owner, xmlNodePtr element)
    : doc_(owner), element_(owner->wrap(element)), n_(element)
{}

HRESULT AttributeMap::getNamedItem(BSTR name, IXMLDOMNode** node)
{
    return doc_->e_getAttributeNode(n_, name, node);
}

HRESULT AttributeMap::removeNamedItem(BSTR name, IXMLDOMNode** node)
{
    // Here the output is required, whereas e_removeAttribute accepts null and then returns
    // nothing.
    if (!node) return E_POINTER;
    return doc_->e_removeAttribute(n_, name, node);
}

HRESULT AttributeMap::get_item(LONG index, IXMLDOMNode** node)
{
    return doc_->out_node(nth_attribute(n_, index), node);
}

HRESULT AttributeMap::get_length(LONG* length)
{
    if (!length) return E_POINTER;
    // Counted anew each time, since the map reads the element's current attributes.
    LONG n = 0;
    for (xmlAttrPtr a = n_->properties; a; a = a->next)
        ++n;
    *length = n;
    return S_OK;
}

HRESULT AttributeMap::nextNode(IXMLDOMNode** node)
{
    const HRESULT hr = doc_->out_node(nth_attribute(n_, cursor_), node);
    // As in ChildList, the cursor is a position that moves only after a node has been returned.
    if (hr == S_OK) ++cursor_;
    return hr;
}

HRESULT AttributeMap::reset()
{
    cursor_ = 0;
    return S_OK;
}

}  // namespace platform::xml_detail
