#pragma once
// CRDOM (RDOM): a resource document. It keeps the XML document (made new at creation: the
// comment, then an empty pm:dataRoot), hands it out to IXMLDOMDocument queries, stores it as its
// XML text (the stream form, kept in "Contents" inside a storage) and answers its JSON form
// {"xmlDOM": text}.
#include <common/json_face.h>
#include <common/persistent_object.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/xml/dom.h>

#include <glossar/irdom.h>
#include <span>

namespace glossar {

// The JSON face of a resource document: GetJson gives the document's XML text under "xmlDOM";
// the other members take nothing.
template <typename D> class ResourceJsonFace : public IQJson {
public:
    using interface_type = IQJson;
    HRESULT GetJson(BSTR* json) override { return static_cast<D*>(this)->json_text(json); }
    HRESULT SetJson(BSTR) override { return S_OK; }
    HRESULT Post(BSTR, BSTR, BSTR* status) override
    {
        if (status) *status = nullptr;
        return S_OK;
    }
    HRESULT Get(BSTR, BSTR* json, BSTR* status) override
    {
        if (json) *json = nullptr;
        if (status) *status = nullptr;
        return S_OK;
    }
};

// {"xmlDOM": the XML text}; E_FAIL without a document.
HRESULT DocumentJson(IXMLDOMDocument* document, BSTR* json);
// Shows the resource frame (the list page and the comment page) over `object`.
HRESULT ShowResourceFrame(HWND owner, IUnknown* object);
// Replaces `held` by the document `candidate` answers; the query's error when it answers none.
HRESULT TakeDocument(IUnknown* candidate, platform::ComPtr<IXMLDOMDocument>& held);

class CRDOM final : public common::PersistentObject<CRDOM, platform::DispatchImpl<CRDOM, IRDOM>,
                                                    platform::SupportErrorInfoImpl<IID_IRDOM>, ResourceJsonFace<CRDOM>> {
public:
    static constexpr const CLSID& kClassId = CLSID_RDOM;
    static std::span<const platform::DispMember> dispatch_table(const IRDOM*);

    HRESULT final_construct() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

    HRESULT OnStartPage(IUnknown* pUnk) override;
    HRESULT OnEndPage() override;
    HRESULT get_XMLDOMUnknown(IUnknown** pVal) override;
    HRESULT put_XMLDOMUnknown(IUnknown* newVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT AddProgressItem(LONG, SHORT) override { return S_OK; }

    HRESULT json_text(BSTR* json) { return DocumentJson(document_.get(), json); }
    IXMLDOMDocument* document() const { return document_.get(); }

    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

private:
    platform::ComPtr<IXMLDOMDocument> document_;
};

}  // namespace glossar
