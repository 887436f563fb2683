/*
 * Keeps one XML document behind the IRDOM members and serves it as an interface pointer, as JSON
 * and as a stream. The document is made in final_construct and can be replaced through
 * put_XMLDOMUnknown. It may also be null, so the members that use it check first. The three free
 * functions at the top hold no state and work on what they are passed.
 */
#include "rdom.h"

#include <common/stock_frame.h>
#include <platform/com/memory.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>

#include <nlohmann/json.hpp>

#include "resource_doc.h"

namespace glossar {

// The output is cleared before the first failure that can follow, so a failed call leaves null.
// The text passes through UTF-8 because nlohmann::json keeps its strings in that form; dump then
// escapes it, a quote becoming a backslash and a quote.
HRESULT DocumentJson(IXMLDOMDocument* document, BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    if (!document) return E_FAIL;
    try {
        nlohmann::json value = nlohmann::json::object();
        value["xmlDOM"] = platform::utf16_to_utf8(XmlText(document));
        *json = platform::bstr_from(platform::utf8_to_utf16(value.dump()));
    } catch (const std::bad_alloc&) {
        // Turned into a result code so that this exception does not cross the COM boundary.
        return E_OUTOFMEMORY;
    }
    return *json ? S_OK : E_OUTOFMEMORY;
}

HRESULT ShowResourceFrame(HWND owner, IUnknown* object)
{
    if (!owner) owner = platform::ui::service().active_window();
    IUnknown* objects[] = {object};
    const CLSID pages[] = {CLSID_RDOMList, CLSID_RDOMProp};
    return common::ShowStockPropertyFrame(owner, u"ＶＥＬＴＡリソース", objects, 1, pages, 2, nullptr);
}

// The query fills a local pointer first, so a null or unsuitable candidate leaves the held
// document in place.
HRESULT TakeDocument(IUnknown* candidate, platform::ComPtr<IXMLDOMDocument>& held)
{
    if (!candidate) return E_POINTER;
    platform::ComPtr<IXMLDOMDocument> document;
    const HRESULT hr = candidate->QueryInterface(IID_IXMLDOMDocument, document.put_void());
    // A query that reports success but gives no pointer also counts as a failure.
    if (FAILED(hr) || !document) return FAILED(hr) ? hr : E_NOINTERFACE;
    held = std::move(document);
    return S_OK;
}

std::span<const platform::DispMember> CRDOM::dispatch_table(const IRDOM*)
{
    using C = CRDOM;
    using namespace platform;
    // The numbers are the dispatch identifiers noted beside the members of IRDOM and must agree
    // with them.
    static const DispMember table[] = {
        disp_method<&C::OnStartPage>(1, u"OnStartPage"),
        disp_method<&C::OnEndPage>(2, u"OnEndPage"),
        disp_property<&C::get_XMLDOMUnknown, &C::put_XMLDOMUnknown>(3, u"XMLDOMUnknown", VT_UNKNOWN),
        disp_method<&C::AddProgressItem>(5, u"AddProgressItem"),
    };
    return table;
}

HRESULT CRDOM::final_construct()
{
    // Without any document class the object still exists, answering the failures of a
    // document-less object.
    if (SUCCEEDED(NewResourceDocument(true, document_))) dirty_ = true;
    return S_OK;
}

HRESULT CRDOM::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IXMLDOMDocument && document_) {
        if (!ppv) return E_POINTER;
        *ppv = static_cast<IXMLDOMDocument*>(document_.get());
        // The caller receives its own reference. Further queries on this pointer are answered by
        // the document, not by CRDOM.
        document_->AddRef();
        return S_OK;
    }
    return PersistentObject::query_extra_interface(riid, ppv);
}

// There is no scripting-page host on this system.
HRESULT CRDOM::OnStartPage(IUnknown*) { return E_NOINTERFACE; }
HRESULT CRDOM::OnEndPage() { return S_OK; }

HRESULT CRDOM::get_XMLDOMUnknown(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Without a document the answer is still S_OK, with a null pointer.
    if (document_) document_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CRDOM::put_XMLDOMUnknown(IUnknown* newVal)
{
    return TakeDocument(newVal, document_);
}

HRESULT CRDOM::ShowProperty(HWND hWnd)
{
    // CRDOM has several interface bases, so the cast names the one whose IUnknown is passed.
    return ShowResourceFrame(hWnd, static_cast<IRDOM*>(this));
}

HRESULT CRDOM::load_stream(IStream* pStm)
{
    if (!document_) return E_NOINTERFACE;
    const HRESULT hr = LoadDocument(document_.get(), pStm);
    // A freshly loaded document matches its stored form; a failed load leaves the flag as it was.
    if (SUCCEEDED(hr)) dirty_ = false;
    return hr;
}

HRESULT CRDOM::save_stream(IStream* pStm, BOOL)
{
    if (!document_) return E_NOINTERFACE;
    const HRESULT hr = SaveDocument(document_.get(), pStm);
    if (SUCCEEDED(hr)) dirty_ = false;
    return hr;
}

}  // namespace glossar
