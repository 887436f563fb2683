#pragma once
// CQLine and CQRect: the first-generation line and box attributes of older documents. They
// keep values only; whoever draws them resolves their pen codes and colours.
#include <common/json_face.h>
#include <common/xml_face.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>

#include <penline/ids.h>
#include <penline/iqline.h>

#include "line1_model.h"

namespace penline {

class CQLine
    : public platform::ComObject<CQLine, platform::DispatchImpl<CQLine, IQLine>, ISpecifyPropertyPages,
                                 IPerPropertyBrowsing, IPersistStreamInit, IPersistStorage, common::IQXmlImpl<CQLine>,
                                 IQJson, platform::SupportErrorInfoImpl<IID_IQLine>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IQLine*);

    const LineValues& values() const { return values_; }

    // IQLine
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_Color(OLE_COLOR* pVal) override;
    HRESULT put_Color(OLE_COLOR newVal) override;
    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine) override;
    HRESULT GetProperty(SHORT* pStyle, SHORT* pWidth, OLE_COLOR* pcr) override;

    // ISpecifyPropertyPages, IPerPropertyBrowsing
    HRESULT GetPages(CAUUID* pPages) override;
    HRESULT GetDisplayString(DISPID dispID, BSTR* pBstr) override;
    HRESULT MapPropertyToPage(DISPID dispID, CLSID* pClsid) override;
    HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) override;
    HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT* pVarOut) override;

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* pStg) override;
    HRESULT Load(IStorage* pStg) override;
    HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    HRESULT SaveCompleted(IStorage* pStgNew) override;
    HRESULT HandsOffStorage() override;

    // IQJson
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

private:
    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);
    bool read_json(const Json& j);

    LineValues values_;
    bool dirty_ = false;
};

class CQRect : public platform::ComObject<CQRect, platform::DispatchImpl<CQRect, IQRect>, ISpecifyPropertyPages,
                                          IPersistStreamInit, IPersistStorage, common::IQXmlImpl<CQRect>,
                                          platform::SupportErrorInfoImpl<IID_IQRect>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IQRect*);

    const RectValues& values() const { return values_; }

    // IQRect
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;
    HRESULT get_Hatch(LONG* pVal) override;
    HRESULT put_Hatch(LONG newVal) override;
    HRESULT get_FillColor(OLE_COLOR* pVal) override;
    HRESULT put_FillColor(OLE_COLOR newVal) override;
    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFill, LONG bHatch) override;
    HRESULT GetProperty(SHORT* pStyle, SHORT* pWidth, OLE_COLOR* pcrFrame, OLE_COLOR* pcrFill, LONG* pbHatch) override;

    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pPages) override;

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* pStg) override;
    HRESULT Load(IStorage* pStg) override;
    HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    HRESULT SaveCompleted(IStorage* pStgNew) override;
    HRESULT HandsOffStorage() override;

private:
    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);

    RectValues values_;
    bool dirty_ = false;
};

}  // namespace penline
