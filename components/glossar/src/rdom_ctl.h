#pragma once
// CRDOMCtl (RDOMCtl): the resource list control. It holds a resource document of its own, shows
// the children of its pm:dataRoot as items (one RDOMItem each, progress entries included) with
// ten columns, keeps the progress entries, and edits the resources in the resource frame. It
// draws only a placeholder; item views and the list page show its rows.
#include <common/persistent_object.h>
#include <common/site_faces.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/ui/control.h>
#include <platform/ui/data_transfer.h>
#include <platform/xml/dom.h>

#include <array>
#include <memory>
#include <glossar/irdom.h>
#include <span>
#include <vector>

#include "item_faces.h"

namespace glossar {

// The control's data face: its cache of clipboard entries stays empty, so text is refused; an
// enhanced metafile of the control's picture is given for any other request that asks for one.
template <typename D> class ResourceDataFace : public IDataObject {
public:
    using interface_type = IDataObject;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        return static_cast<D*>(this)->data_for(format, medium);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        if (!out) return E_POINTER;
        return platform::ui::create_format_enumerator({}, out);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) override
    {
        if (connection) *connection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override
    {
        if (out) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
};

class CRDOMCtl;
using RDOMCtlFaces = platform::ui::ControlObject<
    CRDOMCtl, platform::DispatchImpl<CRDOMCtl, IRDOMCtl>, ResourceItemFace<CRDOMCtl>, ResourceColumnFace,
    IEnumVARIANT, common::IPersistStreamInitImpl<CRDOMCtl>, common::IPersistStorageImpl<CRDOMCtl>,
    common::ObjectWithSiteImpl, ResourceDataFace<CRDOMCtl>>;

class CRDOMCtl final : public RDOMCtlFaces {
    using StreamFace = common::IPersistStreamInitImpl<CRDOMCtl>;
    using StorageFace = common::IPersistStorageImpl<CRDOMCtl>;

public:
    static constexpr const CLSID& kClassId = CLSID_RDOMCtl;
    static CLSID control_class_id() { return CLSID_RDOMCtl; }
    static std::span<const platform::DispMember> dispatch_table(const IRDOMCtl*);
    using ResourceItemFace<CRDOMCtl>::dispatch_table;

    HRESULT final_construct() override;
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);

    // IOleObject: opening the object (the verb a container runs on a double click or its object
    // command) or asking for its properties shows the resource frame; the other verbs are the
    // control's own.
    HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                   LPCRECT lprcPosRect) override;

    // IPersist, for both persistence faces
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    using StreamFace::InitNew;
    using StorageFace::InitNew;
    using StreamFace::Load;
    using StorageFace::Load;
    using StreamFace::Save;
    using StorageFace::Save;

    // IRDOMCtl
    HRESULT get_XMLDOMUnknown(IUnknown** pVal) override;
    HRESULT put_XMLDOMUnknown(IUnknown* newVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT UpdateRapper() override;
    HRESULT AddProgressItem(LONG nPos, SHORT nRatio) override;
    HRESULT GetProgressRatio(LONG nPos, SHORT* pRatio) override;
    HRESULT SetProgressSegment(BYTE* pBuffer, LONG nCount) override;
    HRESULT get_xml(BSTR* pVal) override;
    HRESULT put_xml(BSTR newVal) override;

    // IRostel
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR) override { return S_FALSE; }
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT put_Parent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Children(IDispatch** pVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT get_ChildCount(SHORT* pVal) override { return get_Count(pVal); }
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT NotifyChanged(LONG lCHID) override;

    // IRostelColumn
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    SHORT FindIndex(SHORT nID) override { return ResourceColumnFace::FindIndex(nID); }

    // IEnumVARIANT over the items: each value an item's IDispatch with a reference of its own.
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;
    using ResourceItemFace<CRDOMCtl>::Clone;

    HRESULT data_for(FORMATETC* format, STGMEDIUM* medium);

    IXMLDOMDocument* document() const { return document_.get(); }
    const std::vector<platform::ComPtr<IUnknown>>& items() const { return items_; }

protected:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    // A new control's document has never been written: a container saving it must write it, or
    // the object it made is lost when its document is read again.
    void on_init_new() override { dirty_ = true; }

private:
    void rebuild();

    platform::ComPtr<IXMLDOMDocument> document_;
    std::vector<platform::ComPtr<IUnknown>> items_;
    std::size_t position_ = 0;
    LONG counter_ = 0;
    std::array<SHORT, 10> widths_{};
    // Whether the control still exists, for the items of its list (which do not hold it).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace glossar
