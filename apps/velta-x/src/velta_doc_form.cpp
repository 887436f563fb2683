#include "velta_doc_form.h"

#include <common/persistent_object.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>

#include <string_view>

namespace veltax {

namespace {

constexpr CLSID kPrintFormClsid = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
constexpr IID kPrintFormIid = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");

constexpr IID kNoFormSysClassIid = make_guid("1A4FBDF3-5754-11D3-A7A5-00104B115836");

// The display mode whose standard calendar rows the stand-in lends: the day scale (months over
// days), which every new project starts with.
constexpr SHORT kDayDisplayMode = 1;

// Answers the system-class face with itself and lends the rows and columns it made: the
// standard calendar rows of the day scale and the built-in default item columns, so that a
// project shows its dates, item names and row numbers.
class CNoPrintFormMeta final : public platform::ComObject<CNoPrintFormMeta, IUnknown> {
public:
    CNoPrintFormMeta()
    {
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, calendar_.put_void());
        CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields_.put_void());
        if (auto set = calendar_.query<IQCalSet>()) set->CreateSystemDefault(kDayDisplayMode);
        if (auto set = fields_.query<IRostelFieldSet>()) set->SetDefault();
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCalSet) return platform::delegate_query(calendar_.get(), riid, ppv);
        if (riid == IID_IRostelFieldSet) return platform::delegate_query(fields_.get(), riid, ppv);
        if (riid == kNoFormSysClassIid) return this->QueryInterface(IID_IUnknown, ppv);
        return platform::ComObject<CNoPrintFormMeta, IUnknown>::query_extra_interface(riid, ppv);
    }

private:
    platform::ComPtr<IUnknown> calendar_, fields_;
};

// The form: an empty stream block and one automation property, "MetaClass".
class CNoPrintForm final : public common::PersistentObject<CNoPrintForm, IDispatch> {
    using Base = common::PersistentObject<CNoPrintForm, IDispatch>;

public:
    static constexpr const CLSID& kClassId = kPrintFormClsid;
    static constexpr DISPID kMetaClassId = 1;

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == kPrintFormIid) return this->QueryInterface(IID_IPersistStreamInit, ppv);
        return Base::query_extra_interface(riid, ppv);
    }
    HRESULT load_stream(IStream*) override { return S_OK; }
    HRESULT save_stream(IStream*, BOOL clear) override
    {
        if (clear) this->dirty_ = false;
        return S_OK;
    }

    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (count != 1 || !names || !names[0] || std::u16string_view(names[0]) != u"MetaClass") {
            if (ids && count) ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = kMetaClassId;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (id != kMetaClassId || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
        if (!meta_) meta_ = CNoPrintFormMeta::make();
        VariantInit(result);
        result->vt = VT_UNKNOWN;
        meta_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&result->punkVal));
        return S_OK;
    }

private:
    platform::ComPtr<CNoPrintFormMeta> meta_;
};

}  // namespace

DWORD RegisterStandInPrintForm()
{
    auto stand_in = platform::ClassFactory::make(&platform::create_class_instance<CNoPrintForm>);
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(kPrintFormClsid, stand_in.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &cookie)))
        return 0;
    return cookie;
}

void EnsurePrintFormClass()
{
    platform::ComPtr<IClassFactory> factory;
    if (CoGetClassObject(kPrintFormClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()) !=
        REGDB_E_CLASSNOTREG)
        return;
    RegisterStandInPrintForm();
}

}  // namespace veltax
