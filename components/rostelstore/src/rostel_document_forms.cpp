// The item document's stored forms: the stream (the root item's item stream), the .itm file,
// the backup face of the undo engine, the deep copy, JSON with its requests, and XML.
#include <common/json_helpers.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/storage/ole_persist.h>
#include <rostelstore/item_file.h>

#include "item_records.h"
#include "rostel.h"
#include "rostel_document.h"
#include "rostelstore_strings.h"

namespace rostelstore {

using common::Json;
using platform::ComPtr;

namespace {

// A root read from a stream or from JSON, not yet part of any document.
HRESULT new_root(ComPtr<IRostel>& root, CRostel*& item)
{
    const HRESULT hr = CRostel::create(root);
    if (FAILED(hr)) return hr;
    item = CRostel::internal(root.get());
    return item ? S_OK : E_UNEXPECTED;
}

}  // namespace

// ---- stream ----

HRESULT CRostelDocument::load_stream(IStream* pStm)
{
    if (!pStm) return E_INVALIDARG;
    // The undo engine comes first: once a tree is read, nothing may fail before the document
    // adopts it, or the read tree would be left holding itself.
    HRESULT hr = S_OK;
    if (!engine_in_reference())
        if (FAILED(hr = make_engine())) return hr;
    // The whole tree is read first: a damaged stream leaves the document as it was.
    ComPtr<IRostel> root;
    CRostel* item = nullptr;
    if (FAILED(hr = new_root(root, item))) return hr;
    if (FAILED(hr = item->Load(pStm))) return hr;
    adopt_root(root);
    InitNew();
    restart_history();
    return S_OK;
}

HRESULT CRostelDocument::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_INVALIDARG;
    ComPtr<IPersistStreamInit> root = root_.query<IPersistStreamInit>();
    if (!root) return S_FALSE;
    const HRESULT hr = root->Save(pStm, fClearDirty);
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

// ---- the .itm file: uint32 n, then n bytes of a compound file holding the storage form ----

HRESULT CRostelDocument::Load(LPCOLESTR pszFileName, DWORD)
{
    if (!pszFileName) return E_INVALIDARG;
    ComPtr<IStream> file;
    if (FAILED(platform::create_file_stream(pszFileName, STGM_READ | STGM_SHARE_DENY_WRITE, file.put()))) return E_FAIL;
    std::uint32_t length = 0;
    if (FAILED(common::read_u32(file.get(), length))) return E_FAIL;
    if (length == 0) return S_FALSE;
    if (length > BytesLeft(file.get())) return E_FAIL;
    std::vector<std::uint8_t> image(length);
    if (FAILED(common::read_exact(file.get(), image))) return E_FAIL;
    MemoryStorage memory;
    HRESULT hr = OpenMemoryStorage(image, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, memory);
    if (FAILED(hr)) return hr;
    IPersistStorage* storage_face = this;
    if (SUCCEEDED(hr = storage_face->Load(memory.storage.get()))) memory.storage->Commit(STGC_DEFAULT);
    return hr;
}

HRESULT CRostelDocument::Save(LPCOLESTR pszFileName, BOOL)
{
    if (!pszFileName) return E_INVALIDARG;
    std::vector<std::uint8_t> record;
    HRESULT hr = ItemFileRecord(controlling_unknown(), record);
    if (FAILED(hr)) return hr;
    // The new file is written beside the old one and replaces it only when complete.
    ComPtr<IStream> file;
    if (FAILED(hr = platform::create_file_stream(pszFileName, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                                                 file.put())))
        return hr;
    if (FAILED(hr = common::write_all(file.get(), record))) return hr;
    return file->Commit(STGC_DEFAULT);
}

HRESULT CRostelDocument::SaveCompleted(LPCOLESTR)
{
    return S_OK;
}

HRESULT CRostelDocument::GetCurFile(LPOLESTR* ppszFileName)
{
    if (ppszFileName) *ppszFileName = nullptr;
    return E_NOTIMPL;
}

// ---- backup face ----

HRESULT CRostelDocument::get_bkoDocument(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = controlling_unknown();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CRostelDocument::put_bkoDocument(IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::bkoLoad(IStream* pstm)
{
    return load_stream(pstm);
}

HRESULT CRostelDocument::bkoSave(IStream* pstm, LONG fClearDirty)
{
    return save_stream(pstm, fClearDirty ? TRUE : FALSE);
}

HRESULT CRostelDocument::bkoSaveDocument(BSTR)
{
    return S_FALSE;
}

// ---- deep copy ----

HRESULT CRostelDocument::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    ComPtr<IPersistStorage> copy;
    const HRESULT hr = CRostelDocument::create_instance(nullptr, IID_IPersistStorage, copy.put_void());
    if (FAILED(hr)) return hr;
    return CloneThroughStorage(static_cast<IPersistStorage*>(this), copy.get(), ppUnk);
}

// ---- JSON ----

HRESULT CRostelDocument::GetJson(BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    if (!root_) return E_FAIL;
    ComPtr<IQJson> face = root_.query<IQJson>();
    if (!face) return S_OK;
    return face->GetJson(json);
}

HRESULT CRostelDocument::SetJson(BSTR json)
{
    return common::JsonGuard([&]() -> HRESULT {
        Json j = common::JsonParse(common::BstrToUtf8(json));
        if (j.is_discarded() || !j.is_object()) return E_FAIL;
        // The tree is built first: text the root refuses leaves the document as it was.
        ComPtr<IRostel> root;
        CRostel* item = nullptr;
        HRESULT hr = new_root(root, item);
        if (FAILED(hr)) return hr;
        if (!item->read_json(j)) return E_FAIL;
        // Undo and redo hand snapshots back while the engine replays: it stays then.
        const bool replaying = engine_in_reference();
        if (!replaying)
            if (FAILED(hr = make_engine())) return hr;
        adopt_root(root);
        InitNew();
        // A step taken back or done again is a change the file does not hold yet: left clean,
        // the document would be closed without the question and the change lost.
        if (replaying) dirty_ = true;
        restart_history();
        return S_OK;
    });
}

namespace {

enum class Request { Document, Root, Edit, Undefined };

// What a request class reaches; the class name is compared exactly, case and all.
Request request_of(std::u16string_view key)
{
    if (key == u"wbs" || key == u"all" || key == u"jsonbackup") return Request::Document;
    if (key == u"DOC") return Request::Root;
    if (key == u"CUR") return Request::Edit;
    return Request::Undefined;
}

// The status text and answer of a request that ran with result hr.
HRESULT answer_request(std::u16string_view kind, std::u16string_view key, HRESULT hr, BSTR* status)
{
    if (FAILED(hr)) {
        common::SetStatusText(status, strings::RequestFailure(kind, key));
        return E_FAIL;
    }
    common::SetStatusText(status, strings::RequestSuccess(kind, key));
    return S_OK;
}

}  // namespace

HRESULT CRostelDocument::Post(BSTR className, BSTR json, BSTR* status)
{
    const std::u16string_view key = platform::bstr_view(className);
    HRESULT hr = E_FAIL;
    switch (request_of(key)) {
    case Request::Document:
        hr = SetJson(json);
        break;
    case Request::Root:
        if (ComPtr<IQJson> root = root_.query<IQJson>()) hr = root->SetJson(json);
        if (SUCCEEDED(hr)) {
            current_ = root_.query<IUnknown>();
            edit_ = current_;
        }
        break;
    case Request::Edit:
        if (ComPtr<IQJson> edit = edit_.query<IQJson>()) hr = edit->SetJson(json);
        break;
    case Request::Undefined:
        common::SetStatusText(status, strings::RequestUndefined(u"POST"));
        return E_FAIL;
    }
    return answer_request(u"POST", key, hr, status);
}

HRESULT CRostelDocument::Get(BSTR className, BSTR* json, BSTR* status)
{
    const std::u16string_view key = platform::bstr_view(className);
    HRESULT hr = E_FAIL;
    switch (request_of(key)) {
    case Request::Document:
    case Request::Root:
        hr = GetJson(json);
        if (hr == S_OK && json && !*json) hr = E_FAIL;
        break;
    case Request::Edit:
        if (ComPtr<IQJson> edit = edit_.query<IQJson>()) hr = edit->GetJson(json);
        break;
    case Request::Undefined:
        common::SetStatusText(status, strings::RequestUndefined(u"GET"));
        return E_FAIL;
    }
    return answer_request(u"GET", key, hr, status);
}

HRESULT CRostelDocument::GetOnto(BSTR className, common::JsonWriter* out, BSTR* status)
{
    const std::u16string_view key = platform::bstr_view(className);
    const Request request = request_of(key);
    // The current item's text is short: Get answers it.
    if (request != Request::Document && request != Request::Root) return E_NOTIMPL;
    if (!out) return E_POINTER;
    HRESULT hr = E_FAIL;
    if (root_) {
        // A root that cannot write its text in place leaves the request to Get.
        const ComPtr<IQJsonText> root = root_.query<IQJsonText>();
        if (!root) return E_NOTIMPL;
        hr = root->WriteJson(out);
        if (hr == E_NOTIMPL) return E_NOTIMPL;
    }
    return answer_request(u"GET", key, hr, status);
}

// ---- XML ----

HRESULT CRostelDocument::ConvertToXml(IUnknown* pXmlUnk, IUnknown** ppNodeUnk)
{
    if (!ppNodeUnk) return E_POINTER;
    *ppNodeUnk = nullptr;
    ComPtr<IXMLDOMDocument> document;
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(IID_IXMLDOMDocument, document.put_void()))) return S_FALSE;
    CRostel* root = CRostel::internal(root_.get());
    if (!root) return S_FALSE;
    ComPtr<IXMLDOMElement> element;
    const HRESULT hr = root->BuildXml(document.get(), element.put());
    if (FAILED(hr)) return hr;
    return element->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppNodeUnk));
}

HRESULT CRostelDocument::ConvertFromXml(IUnknown* pNodeUnk)
{
    CRostel* root = CRostel::internal(root_.get());
    ComPtr<IXMLDOMNode> node;
    if (!root || !pNodeUnk || FAILED(pNodeUnk->QueryInterface(IID_IXMLDOMNode, node.put_void()))) return S_FALSE;
    const HRESULT hr = root->ReadXml(node.get());
    if (FAILED(hr)) return hr;
    // The old items are gone: the cursors go back to the root.
    current_ = root_.query<IUnknown>();
    edit_ = current_;
    dirty_ = true;
    return S_OK;
}

}  // namespace rostelstore
