// The document object: creation, loading, saving and the document-level members.
#include <platform/storage/safe_save.h>
#include <platform/storage/stream.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace platform::xml_detail {

namespace {

// Inputs above this size are refused before parsing: no document of the suite comes near it,
// and it bounds what a hostile file can make the parser allocate.
constexpr std::size_t kMaxInputBytes = 64u * 1024 * 1024;

// The parser never fetches anything by address: files are read here and parsed from memory.
xmlParserInputPtr refuse_external_load(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

void init_library()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuse_external_load);
        // Japanese files labelled Shift_JIS are written in the Windows code page 932 (NEC and
        // IBM extensions, full-width tilde), so every Shift_JIS label reads and writes as it.
        for (const char* alias : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "X-SJIS", "MS_KANJI", "CSSHIFTJIS", "WINDOWS-31J"})
            xmlAddEncodingAlias("CP932", alias);
    });
}

struct ParseState {
    bool entity_declared = false;
};

// Entity declarations of any kind end the parse: internal ones are how expansion bombs are
// built, external ones would name files or addresses to read.
void refuse_entity(void* ctx)
{
    auto* c = static_cast<xmlParserCtxtPtr>(ctx);
    if (auto* st = static_cast<ParseState*>(c->_private)) st->entity_declared = true;
    xmlStopParser(c);
}
void on_entity_decl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuse_entity(ctx);
}
void on_unparsed_entity_decl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    refuse_entity(ctx);
}

struct ParserCtxt {
    xmlParserCtxtPtr p = xmlNewParserCtxt();
    ~ParserCtxt()
    {
        if (p) xmlFreeParserCtxt(p);
    }
};

// The value of a pseudo-attribute (encoding="...") in the text of an XML declaration.
std::u16string pseudo_attribute(std::u16string_view decl, std::u16string_view name)
{
    std::size_t pos = 0;
    while ((pos = decl.find(name, pos)) != std::u16string_view::npos) {
        const bool starts = pos == 0 || is_xml_blank(decl[pos - 1]);
        std::size_t p = pos + name.size();
        pos = p;
        if (!starts) continue;
        while (p < decl.size() && is_xml_blank(decl[p]))
            ++p;
        if (p >= decl.size() || decl[p] != u'=') continue;
        ++p;
        while (p < decl.size() && is_xml_blank(decl[p]))
            ++p;
        if (p >= decl.size() || (decl[p] != u'"' && decl[p] != u'\'')) continue;
        const char16_t quote = decl[p++];
        const std::size_t end = decl.find(quote, p);
        if (end == std::u16string_view::npos) return {};
        return std::u16string(decl.substr(p, end - p));
    }
    return {};
}

// The encoding named by the XML declaration at the start of a text, if any.
std::u16string declared_encoding(std::u16string_view text)
{
    if (text.substr(0, 5) != u"<?xml" || text.size() < 6 || !is_xml_blank(text[5])) return {};
    const std::size_t end = text.find(u"?>");
    if (end == std::u16string_view::npos) return {};
    return pseudo_attribute(text.substr(5, end - 5), u"encoding");
}

bool ascii_iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A load or save address as a local path. Only plain paths and file: URLs (without a host or
// with "localhost") are accepted; every other scheme is a network or unknown address.
HRESULT local_path(std::u16string_view address, std::string& path)
{
    std::string a = utf16_to_utf8(address);
    if (a.empty()) return XML_E_RESOURCE_NOT_FOUND;
    const std::size_t colon = a.find(':');
    bool has_scheme = colon != std::string::npos && colon >= 2;
    for (std::size_t i = 0; has_scheme && i < colon; ++i) {
        const char c = a[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(alpha || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) has_scheme = false;
    }
    if (!has_scheme) {
        path = a;
        return S_OK;
    }
    if (!ascii_iequal(std::string_view(a).substr(0, colon), "file")) return XML_E_ADDRESS_REFUSED;
    std::string rest = a.substr(colon + 1);
    if (rest.rfind("//", 0) == 0) {
        const std::size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && !ascii_iequal(host, "localhost")) return XML_E_ADDRESS_REFUSED;
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (const std::size_t cut = rest.find_first_of("?#"); cut != std::string::npos) rest.resize(cut);
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        if (i + 2 >= rest.size()) return XML_E_ADDRESS_REFUSED;
        const int hi = platform::detail::hex_value(rest[i + 1]), lo = platform::detail::hex_value(rest[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return XML_E_ADDRESS_REFUSED;
        path.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    if (path.empty()) return XML_E_RESOURCE_NOT_FOUND;
    return S_OK;
}

// Reads a regular file of at most kMaxInputBytes as every document is read (the storage layer's
// read_whole_file): what is no regular file (a folder, a named pipe, a device, a link to one) is
// refused before it is opened, so a pipe whose other end no one opens answers at once. A file too
// large is the document's own error; every other refusal is a file that cannot be opened.
HRESULT read_file(const std::string& path, std::string& bytes)
{
    const HRESULT hr = storage::read_whole_file(path, kMaxInputBytes, bytes);
    if (hr == STG_E_MEDIUMFULL) return XML_E_TOO_LARGE;
    return SUCCEEDED(hr) ? S_OK : XML_E_RESOURCE_NOT_FOUND;
}

// Replaces the file at path by bytes as every document is saved (the storage layer's
// write_whole_file): a failure never leaves a half-written file in its place, and a file that is
// there keeps its owner, group, permissions and other names. The storage layer's answers are
// given as the document's: a missing folder is a path not found, a refused write an access denied.
HRESULT write_file(const std::string& path, const std::string& bytes)
{
    const HRESULT hr = storage::write_whole_file(path, bytes);
    switch (hr) {
    case STG_E_FILENOTFOUND:
        return STG_E_PATHNOTFOUND;
    case STG_E_ACCESSDENIED:
    case STG_E_DISKISWRITEPROTECTED:
        return E_ACCESSDENIED;
    default:
        return hr;
    }
}

HRESULT read_stream(IUnknown* unk, std::string& bytes)
{
    ComPtr<ISequentialStream> stream;
    if (!unk || FAILED(unk->QueryInterface(IID_ISequentialStream, stream.put_void())) || !stream) return E_INVALIDARG;
    bytes.clear();
    char buf[65536];
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(buf, sizeof buf, &got);
        if (FAILED(hr)) return hr;
        if (got == 0) break;
        if (got > sizeof buf) return E_UNEXPECTED;
        if (bytes.size() + got > kMaxInputBytes) return XML_E_TOO_LARGE;
        bytes.append(buf, got);
        if (hr == S_FALSE) break;
    }
    return S_OK;
}

HRESULT write_stream(IUnknown* unk, const std::string& bytes)
{
    ComPtr<ISequentialStream> stream;
    if (!unk || FAILED(unk->QueryInterface(IID_ISequentialStream, stream.put_void())) || !stream) return E_INVALIDARG;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        ULONG put = 0;
        const HRESULT hr = stream->Write(bytes.data() + done, chunk, &put);
        if (FAILED(hr)) return hr;
        if (put == 0 || put > chunk) return STG_E_WRITEFAULT;
        done += put;
    }
    return S_OK;
}

std::u16string trimmed_message(const char* msg)
{
    std::string m = msg ? msg : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' '))
        m.pop_back();
    return utf8_to_utf16(m);
}

}  // namespace

Document::Document()
{
    init_library();
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    if (!doc_) throw std::bad_alloc();
    doc_->_private = this;
    parse_error_ = ParseError::make();
    if (!parse_error_) throw std::bad_alloc();
}

Document::~Document()
{
    for (xmlNodePtr n : detached_) {
        walk_tree(n, [&](xmlNodePtr x) { x->_private = nullptr; });
        if (n->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
        else
            xmlFreeNode(n);
    }
    detached_.clear();
    if (xpath_) xmlXPathFreeContext(xpath_);
    xmlFreeDoc(doc_);
    for (xmlNsPtr ns : kept_ns_)
        xmlFreeNs(ns);
}

// ---- Loading ------------------------------------------------------------------------------

void Document::clear_tree()
{
    while (xmlNodePtr c = doc_->children)
        discard(c);
    doc_->intSubset = nullptr;
    doc_->extSubset = nullptr;
}

void Document::strip_blank_text(xmlNodePtr root)
{
    std::vector<xmlNodePtr> blanks;
    walk_tree(root, [&](xmlNodePtr n) {
        if (n->type == XML_TEXT_NODE && n->parent && n->parent->type == XML_ELEMENT_NODE && xmlIsBlankNode(n) &&
            xmlNodeGetSpacePreserve(n->parent) != 1)
            blanks.push_back(n);
    });
    for (xmlNodePtr n : blanks) {
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    }
}

void Document::adopt(xmlDocPtr parsed)
{
    clear_tree();
    while (xmlNodePtr c = parsed->children) {
        xmlUnlinkNode(c);
        if (c->type == XML_DTD_NODE) {
            // The document type declaration is read and dropped: it declares nothing the
            // suite's documents use, and its external parts are never fetched.
            if (parsed->intSubset == reinterpret_cast<xmlDtdPtr>(c)) parsed->intSubset = nullptr;
            xmlFreeNode(c);
            continue;
        }
        if (parsed->oldNs) {
            // xml: attributes refer to the parsed document's own declaration of the xml prefix,
            // which goes with it; they take this document's instead.
            xmlNsPtr xml_ns = xmlSearchNs(doc_, c, BAD_CAST "xml");
            walk_tree(c, [&](xmlNodePtr x) {
                if ((x->type == XML_ELEMENT_NODE || x->type == XML_ATTRIBUTE_NODE) && x->ns == parsed->oldNs)
                    x->ns = xml_ns;
            });
        }
        xmlSetTreeDoc(c, doc_);
        c->parent = reinterpret_cast<xmlNodePtr>(doc_);
        c->prev = doc_->last;
        c->next = nullptr;
        if (doc_->last)
            doc_->last->next = c;
        else
            doc_->children = c;
        doc_->last = c;
    }
    doc_->standalone = parsed->standalone;
    if (doc_->version) xmlFree(const_cast<xmlChar*>(doc_->version));
    doc_->version = parsed->version ? xmlStrdup(parsed->version) : xmlStrdup(BAD_CAST "1.0");
    if (doc_->encoding) xmlFree(const_cast<xmlChar*>(doc_->encoding));
    doc_->encoding = parsed->encoding ? xmlStrdup(parsed->encoding) : nullptr;
    touch();
}

HRESULT Document::parse_into(const std::string& bytes, bool from_text, ParseError& error)
{
    if (bytes.size() > kMaxInputBytes) {
        error.code = XML_E_TOO_LARGE;
        error.reason = u"The document is too large.";
        return S_FALSE;
    }
    ParserCtxt ctxt;
    if (!ctxt.p) return E_OUTOFMEMORY;
    ParseState state;
    ctxt.p->_private = &state;
    ctxt.p->sax->entityDecl = on_entity_decl;
    ctxt.p->sax->unparsedEntityDecl = on_unparsed_entity_decl;
    int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (from_text) options |= XML_PARSE_IGNORE_ENC;
    xmlDocPtr parsed = xmlCtxtReadMemory(ctxt.p, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                         from_text ? "UTF-8" : nullptr, options);
    const xmlError* err = &ctxt.p->lastError;
    bool refused_entity = state.entity_declared;
    if (parsed && !refused_entity) {
        // Without a declaration an entity reference can only come from an external DTD that
        // was not read; such a document is refused rather than shown with holes.
        walk_tree(reinterpret_cast<xmlNodePtr>(parsed), [&](xmlNodePtr n) {
            if (n->type == XML_ENTITY_REF_NODE) refused_entity = true;
        });
    }
    if (refused_entity || !parsed || !ctxt.p->wellFormed) {
        if (refused_entity) {
            error.code = XML_E_ENTITY_REFUSED;
            error.reason = u"Entity declarations and references are not accepted.";
        } else if (err->message && std::strstr(err->message, "Excessive depth")) {
            // The parser stops at 256 levels (its default bound, which the walks over the tree
            // rely on); its own message names an option the user has nothing to do with.
            error.code = XML_E_TOO_DEEP;
            error.reason = u"The elements are nested deeper than 256 levels.";
        } else {
            const bool encoding = err->code == XML_ERR_UNSUPPORTED_ENCODING || err->code == XML_ERR_UNKNOWN_ENCODING ||
                                  err->code == XML_ERR_INVALID_ENCODING;
            error.code = encoding ? XML_E_UNSUPPORTED_ENCODING : XML_E_NOT_WELL_FORMED;
            error.reason =
                err->message ? trimmed_message(err->message) : std::u16string(u"The document is not well-formed.");
        }
        error.line = err->line;
        error.linepos = err->int2;
        if (parsed) xmlFreeDoc(parsed);
        return S_FALSE;
    }
    if (!preserve_) strip_blank_text(reinterpret_cast<xmlNodePtr>(parsed));
    adopt(parsed);
    xmlFreeDoc(parsed);
    return S_OK;
}

VARIANT_BOOL Document::finish_load(HRESULT hr, ParseError& error)
{
    if (hr != S_OK) {
        clear_tree();
        if (error.code == S_OK) error.code = FAILED(hr) ? hr : XML_E_NOT_WELL_FORMED;
    }
    return hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT Document::load(VARIANT source, VARIANT_BOOL* isSuccessful)
{
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    const VARIANT* src = &source;
    if (src->vt == (VT_VARIANT | VT_BYREF) && src->pvarVal) src = src->pvarVal;
    auto error = ParseError::make();
    if (!error) return E_OUTOFMEMORY;
    std::string bytes;
    HRESULT hr = S_OK;
    const VARTYPE vt = src->vt & ~VT_BYREF;
    if (vt == VT_BSTR) {
        BSTR b = (src->vt & VT_BYREF) ? (src->pbstrVal ? *src->pbstrVal : nullptr) : src->bstrVal;
        url_ = std::u16string(bstr_view(b));
        error->url = url_;
        std::string path;
        hr = local_path(url_, path);
        if (hr == S_OK) hr = read_file(path, bytes);
        if (hr == XML_E_ADDRESS_REFUSED) error->reason = u"Only local files can be loaded.";
        if (hr == XML_E_RESOURCE_NOT_FOUND) error->reason = u"The file cannot be opened.";
        if (hr == XML_E_TOO_LARGE) error->reason = u"The document is too large.";
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* unk = (src->vt & VT_BYREF) ? (src->ppunkVal ? *src->ppunkVal : nullptr) : src->punkVal;
        url_.clear();
        hr = read_stream(unk, bytes);
        if (hr == E_INVALIDARG) return E_INVALIDARG;
        if (hr == XML_E_TOO_LARGE) error->reason = u"The document is too large.";
    } else {
        return E_INVALIDARG;
    }
    if (hr == S_OK) {
        hr = parse_into(bytes, false, *error);
        if (FAILED(hr) && hr != XML_E_TOO_LARGE) {
            parse_error_ = error;
            return hr;
        }
    } else {
        error->code = hr;
    }
    const VARIANT_BOOL ok = finish_load(hr, *error);
    parse_error_ = error;
    if (ok == VARIANT_TRUE) dirty_ = false;
    if (isSuccessful) *isSuccessful = ok;
    return ok == VARIANT_TRUE ? S_OK : S_FALSE;
}

HRESULT Document::loadXML(BSTR xml, VARIANT_BOOL* isSuccessful)
{
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    auto error = ParseError::make();
    if (!error) return E_OUTOFMEMORY;
    std::u16string_view text = bstr_view(xml);
    if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
    url_.clear();
    HRESULT hr = parse_into(utf16_to_utf8(text), true, *error);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
        // The text is UTF-16 whatever it declares; the declared encoding is kept for save.
        if (doc_->encoding) xmlFree(const_cast<xmlChar*>(doc_->encoding));
        const std::u16string declared = declared_encoding(text);
        doc_->encoding = declared.empty() ? nullptr : xmlStrdup(xc(utf16_to_utf8(declared)));
    }
    const VARIANT_BOOL ok = finish_load(hr, *error);
    parse_error_ = error;
    if (ok == VARIANT_TRUE) dirty_ = false;
    if (isSuccessful) *isSuccessful = ok;
    return ok == VARIANT_TRUE ? S_OK : S_FALSE;
}

// ---- Saving -------------------------------------------------------------------------------

HRESULT Document::serialise(std::string& out)
{
    const bool declared = doc_->standalone != -1;
    // Without a declaration the file is UTF-8, the one encoding a reader assumes by itself.
    const char* encoding = declared && doc_->encoding ? reinterpret_cast<const char*>(doc_->encoding) : "UTF-8";
    SaveBuffer b;
    if (!b.buf) return E_OUTOFMEMORY;
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(b.buf, encoding, XML_SAVE_AS_XML | (declared ? 0 : XML_SAVE_NO_DECL));
    if (!ctxt) return E_FAIL;  // an encoding the converter does not know
    const long written = xmlSaveDoc(ctxt, doc_);
    const int closed = xmlSaveClose(ctxt);
    if (written < 0 || closed < 0) return E_FAIL;
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(b.buf)),
               static_cast<std::size_t>(xmlBufferLength(b.buf)));
    return S_OK;
}

HRESULT Document::save(VARIANT destination)
{
    const VARIANT* dst = &destination;
    if (dst->vt == (VT_VARIANT | VT_BYREF) && dst->pvarVal) dst = dst->pvarVal;
    const VARTYPE vt = dst->vt & ~VT_BYREF;
    std::string bytes;
    if (vt == VT_BSTR) {
        BSTR b = (dst->vt & VT_BYREF) ? (dst->pbstrVal ? *dst->pbstrVal : nullptr) : dst->bstrVal;
        std::string path;
        HRESULT hr = local_path(bstr_view(b), path);
        if (hr == XML_E_ADDRESS_REFUSED) return E_ACCESSDENIED;
        if (FAILED(hr)) return E_INVALIDARG;
        hr = serialise(bytes);
        if (FAILED(hr)) return hr;
        return write_file(path, bytes);
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* unk = (dst->vt & VT_BYREF) ? (dst->ppunkVal ? *dst->ppunkVal : nullptr) : dst->punkVal;
        ComPtr<ISequentialStream> stream;
        if (!unk || FAILED(unk->QueryInterface(IID_ISequentialStream, stream.put_void()))) return E_INVALIDARG;
        const HRESULT hr = serialise(bytes);
        if (FAILED(hr)) return hr;
        return write_stream(unk, bytes);
    }
    return E_INVALIDARG;
}

// ---- Document members ---------------------------------------------------------------------

HRESULT Document::get_documentElement(IXMLDOMElement** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (!root) return S_FALSE;
    return wrap(root)->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
}

HRESULT Document::putref_documentElement(IXMLDOMElement* element)
{
    if (!element) return E_INVALIDARG;
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (!root) return n_appendChild(node(), element, nullptr);
    return n_replaceChild(node(), element, wrap(root).get(), nullptr);
}

HRESULT Document::get_parseError(IXMLDOMParseError** error)
{
    if (!error) return E_POINTER;
    *error = parse_error_.get();
    (*error)->AddRef();
    return S_OK;
}

HRESULT Document::get_url(BSTR* url)
{
    return out_bstr(url, url_);
}

namespace {
HRESULT out_bool(VARIANT_BOOL* out, VARIANT_BOOL v)
{
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
}
VARIANT_BOOL norm(VARIANT_BOOL v)
{
    return v ? VARIANT_TRUE : VARIANT_FALSE;
}
}  // namespace

HRESULT Document::get_async(VARIANT_BOOL* v)
{
    return out_bool(v, async_);
}
HRESULT Document::put_async(VARIANT_BOOL v)
{
    async_ = norm(v);
    return S_OK;
}
HRESULT Document::get_readyState(LONG* v)
{
    if (!v) return E_POINTER;
    *v = 4;
    return S_OK;
}
HRESULT Document::get_validateOnParse(VARIANT_BOOL* v)
{
    return out_bool(v, validate_);
}
HRESULT Document::put_validateOnParse(VARIANT_BOOL v)
{
    validate_ = norm(v);
    return S_OK;
}
HRESULT Document::get_resolveExternals(VARIANT_BOOL* v)
{
    return out_bool(v, resolve_);
}
HRESULT Document::put_resolveExternals(VARIANT_BOOL v)
{
    resolve_ = norm(v);
    return S_OK;
}
HRESULT Document::get_preserveWhiteSpace(VARIANT_BOOL* v)
{
    return out_bool(v, preserve_);
}
HRESULT Document::put_preserveWhiteSpace(VARIANT_BOOL v)
{
    preserve_ = norm(v);
    return S_OK;
}

void Document::apply_declaration(xmlNodePtr pi)
{
    const std::u16string data = from_xml(pi->content);
    const std::u16string version = pseudo_attribute(data, u"version");
    const std::u16string encoding = pseudo_attribute(data, u"encoding");
    const std::u16string standalone = pseudo_attribute(data, u"standalone");
    if (doc_->version) xmlFree(const_cast<xmlChar*>(doc_->version));
    doc_->version = xmlStrdup(version.empty() ? BAD_CAST "1.0" : xc(utf16_to_utf8(version)));
    if (doc_->encoding) xmlFree(const_cast<xmlChar*>(doc_->encoding));
    doc_->encoding = encoding.empty() ? nullptr : xmlStrdup(xc(utf16_to_utf8(encoding)));
    doc_->standalone = standalone == u"yes" ? 1 : standalone == u"no" ? 0 : -2;
    touch();
}

// ---- Stream persistence -------------------------------------------------------------------

HRESULT Document::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = CLSID_DOMDocument;
    return S_OK;
}

HRESULT Document::Load(IStream* stream)
{
    if (!stream) return E_POINTER;
    auto error = ParseError::make();
    if (!error) return E_OUTOFMEMORY;
    std::string bytes;
    url_.clear();
    HRESULT hr = read_stream(static_cast<ISequentialStream*>(stream), bytes);
    if (hr == S_OK) hr = parse_into(bytes, false, *error);
    if (hr != S_OK && error->code == S_OK) error->code = FAILED(hr) ? hr : XML_E_NOT_WELL_FORMED;
    finish_load(hr, *error);
    parse_error_ = error;
    if (hr != S_OK) return FAILED(hr) ? hr : error->code;
    dirty_ = false;
    return S_OK;
}

HRESULT Document::Save(IStream* stream, BOOL clearDirty)
{
    if (!stream) return E_POINTER;
    std::string bytes;
    HRESULT hr = serialise(bytes);
    if (SUCCEEDED(hr)) hr = write_stream(static_cast<ISequentialStream*>(stream), bytes);
    if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
    return hr;
}

HRESULT Document::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size) return E_POINTER;
    std::string bytes;
    const HRESULT hr = serialise(bytes);
    if (FAILED(hr)) return hr;
    size->QuadPart = bytes.size();
    return S_OK;
}

HRESULT Document::InitNew()
{
    clear_tree();
    doc_->standalone = -1;
    if (doc_->encoding) xmlFree(const_cast<xmlChar*>(doc_->encoding));
    doc_->encoding = nullptr;
    url_.clear();
    parse_error_ = ParseError::make();
    if (!parse_error_) return E_OUTOFMEMORY;
    dirty_ = false;
    return S_OK;
}

}  // namespace platform::xml_detail

namespace platform {

HRESULT CreateXmlDocument(IXMLDOMDocument** document)
{
    if (!document) return E_POINTER;
    *document = nullptr;
    return xml_detail::Document::create_instance(nullptr, IID_IXMLDOMDocument, reinterpret_cast<void**>(document));
}

}  // namespace platform
