#pragma once
// CVeltaMetaForm (VeltaMetaForm): the project meta form. In the form editor no project is open;
// this object stands in for one as the host of print forms: it answers the system fields from
// its own copy of the system strings, gives sample dates, draws a sample schedule layout where
// the schedule will go and builds the default project print form. Its system strings, item
// columns and calendar rows are clones of the user's defaults (InitOptions) or read back from
// its stream and JSON forms.
//
// The class face IQSysClass lives in a small object inside the meta form (its GetClassID names
// the class the meta form stands in for, beside IPersist::GetClassID naming the meta form's own);
// every other face is the meta form itself.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/property_faces.h>
#include <common/release_check.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>

#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <span>
#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>
#include <sysquote/iqsysquote.h>
#include <tablonstore/iqdrawobj.h>
#include <templex/ids.h>
#include <templex/iveltametaform.h>

#include "host_link.h"

namespace templex {

class CVeltaMetaForm;

// The class the meta form stands in for: the class whose names a host of a project schedule
// answers. Nothing registers it.
inline constexpr CLSID kHostClassId = make_guid("37F944A0-204E-11CE-AC68-DDEA9EC48F75");

// IQSysClass of the meta form, its IUnknown that of the meta form's controlling object.
class MetaFormClassFace final : public IQSysClass {
public:
    explicit MetaFormClassFace(CVeltaMetaForm* owner) noexcept : owner_(owner) {}
    MetaFormClassFace(const MetaFormClassFace&) = delete;
    MetaFormClassFace& operator=(const MetaFormClassFace&) = delete;
    virtual ~MetaFormClassFace() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetName(BSTR* pName) override;
    HRESULT GetExtension(BSTR* pExt) override;
    HRESULT GetTypeName(BSTR* pName) override;
    HRESULT CreateDefaultForm(IUnknown** ppForm) override;
    HRESULT ShowProperty(HWND) override { return S_OK; }
    HRESULT SetDrawObject(IUnknown* pDrawObj) override;
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT GetClassID(CLSID* pClsid) override;
    HRESULT GetMinSize(LONG* p1, LONG* p2) override;
    HRESULT GetMaxSize(LONG* p1, LONG* p2) override;
    HRESULT GetClassOptions(LONG* p) override;

private:
    CVeltaMetaForm* owner_;
};

using MetaFormFaces =
    common::PersistentObject<CVeltaMetaForm, platform::DispatchImpl<CVeltaMetaForm, IVeltaMetaForm>, IQSysObj,
                             IPersistFile, platform::SupportErrorInfoImpl<IID_IVeltaMetaForm>,
                             common::PropertyPagesImpl<CVeltaMetaForm>, common::PropertyBrowsingImpl<CVeltaMetaForm>,
                             common::IQReleaseCheckImpl<CVeltaMetaForm>, common::IQJsonImpl<CVeltaMetaForm>>;

class CVeltaMetaForm final : public MetaFormFaces {
public:
    static constexpr const CLSID& kClassId = CLSID_VeltaMetaForm;
    static std::span<const platform::DispMember> dispatch_table(const IVeltaMetaForm*);
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID dispID);

    HRESULT query_extra_interface(REFIID riid, void** ppv) override;
    void final_release() override;

    // IVeltaMetaForm
    HRESULT get_ActivityFont(IFontDisp** pVal) override { return read_font(activity_font_, pVal); }
    HRESULT put_ActivityFont(IFontDisp* newVal) override { return put_font(activity_font_, newVal); }
    HRESULT get_CalendarFont(IFontDisp** pVal) override { return read_font(calendar_font_, pVal); }
    HRESULT put_CalendarFont(IFontDisp* newVal) override { return put_font(calendar_font_, newVal); }
    HRESULT get_FormFont(IFontDisp** pVal) override { return read_font(form_font_, pVal); }
    HRESULT put_FormFont(IFontDisp* newVal) override { return put_font(form_font_, newVal); }
    HRESULT get_ItemFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT put_ItemFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;
    HRESULT InitOptions(IUnknown* pUnkSystem) override;
    HRESULT get_DateLine1(OLE_COLOR* pVal) override;
    HRESULT put_DateLine1(OLE_COLOR newVal) override;
    HRESULT get_DateLine2(OLE_COLOR* pVal) override;
    HRESULT put_DateLine2(OLE_COLOR newVal) override;

    // IQSysObj
    HRESULT GetSysText(SHORT nField, BSTR* pText) override;
    HRESULT SetSysText(SHORT nField, BSTR text) override;
    HRESULT GetSysDate(SHORT nField, DATE* pDate) override;
    HRESULT SetSysDate(SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT GetPage(SHORT* pPage) override;
    HRESULT SetPage(SHORT) override { return E_NOTIMPL; }
    HRESULT GetPageCount(SHORT* pCount) override;
    HRESULT GetSysCount(SHORT* pCount) override;
    HRESULT GetClassInfo(BSTR* pTypeName, BSTR* pExtension, BSTR* pDisplayName) override;
    HRESULT DrawSystem(SHORT nSysID, HDC hDC, RECT* pRect, SHORT nPage) override;
    HRESULT GetSysInfo(SHORT nField, SHORT* pKind, BSTR* pCaption, LONG* pHostValue) override;
    HRESULT GetSysPages(SHORT nField, CAUUID* pPages, SHORT* pReserved) override;
    HRESULT UpdateSystem(SHORT) override { return S_OK; }
    HRESULT GetHostUnknown(IUnknown** ppUnk) override;
    HRESULT SetGraphelUnknown(IUnknown* pDocUnk) override;
    HRESULT GetSysFormat(SHORT nField, BSTR* pFormat) override;
    HRESULT SetSysFormat(SHORT nField, BSTR format) override;
    HRESULT GetSysVisible(SHORT nField, LONG* pVisible) override;
    HRESULT SetSysVisible(SHORT nField, LONG visible) override;
    HRESULT NotifyChanged() override { return S_OK; }
    HRESULT LoadPropertyStream(IStream* pStm) override { return load_stream(pStm); }
    HRESULT SavePropertyStream(IStream* pStm, BOOL fClearDirty) override { return save_stream(pStm, fClearDirty); }

    // IPersistFile: the meta form keeps no file of its own; it travels inside its forms.
    HRESULT Load(LPCOLESTR, DWORD) override { return S_OK; }
    HRESULT Save(LPCOLESTR, BOOL) override { return S_OK; }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override;
    using MetaFormFaces::Load;
    using MetaFormFaces::Save;
    using MetaFormFaces::SaveCompleted;

    // IQJson: the JSON form under the request keys "all" and "jsonbackup".
    common::Json json_value() const;
    bool read_json(const common::Json& value);
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

    // The class face's members that reach the meta form's state.
    HRESULT create_default_form(IUnknown** ppForm);
    HRESULT set_draw_object(IUnknown* pDrawObj);

    LONG options_initialised() const noexcept { return options_initialised_; }
    // The built-in system strings, item columns and calendar rows, for when the user's defaults
    // cannot be read: a meta form without them would read back changed from its own stream
    // (loading makes every part and completes the system strings).
    HRESULT init_builtin_options();

protected:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;

private:
    friend class MetaFormClassFace;

    static HRESULT read_font(const platform::ComPtr<IFontDisp>& font, IFontDisp** out);
    HRESULT put_font(platform::ComPtr<IFontDisp>& font, IFontDisp* value);
    // The ID of extension field nField when it lies within the system strings' extension range.
    bool extension_id(SHORT nField, SHORT& id) const;
    void draw_sample_layout(HDC hDC, const RECT& rect);
    // The system strings' link back to this host; see HostLink.
    HRESULT link_system_strings();

    platform::ComPtr<IFontDisp> activity_font_;
    platform::ComPtr<IFontDisp> calendar_font_;
    // The form font the project chose for new form texts; not part of the stream or JSON forms.
    platform::ComPtr<IFontDisp> form_font_;
    platform::ComPtr<IQSysquote> sysquote_;
    platform::ComPtr<IQCalSet> calset_;
    platform::ComPtr<IRostelFieldSet> fieldset_;
    platform::ComPtr<IQDrawObj> draw_obj_;
    platform::ComPtr<HostLink> host_link_;
    SHORT version_ = 1;
    LONG options_initialised_ = 0;
    MetaFormClassFace class_face_{this};
};

// The complete system strings: after a table is read, every default row whose condition holds
// for the count read is added, in order.
HRESULT AddDefaultSysquoteItems(IQSysquote* sysquote);

}  // namespace templex
