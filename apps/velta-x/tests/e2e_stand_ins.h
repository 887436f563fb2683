#pragma once
// The print form of a project until the form's own component is part of the editor: the
// project's stream carries an empty block for it, and its meta class answers the calendar rows
// and item columns that the network view draws (made from the built-in defaults at creation).
// Registered for the form's class before the program would register its plain empty stand-in.
#include <common/persistent_object.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>

#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>

namespace veltax_test {

inline constexpr CLSID kPrintFormClsid = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
inline constexpr IID kPrintFormIid = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");

inline constexpr IID kSysClassIid = make_guid("1A4FBDF3-5754-11D3-A7A5-00104B115836");

// Answers the system-class face with itself and lends the rows and columns it made.
class StandInMetaClass final : public platform::ComObject<StandInMetaClass, IUnknown> {
public:
    StandInMetaClass()
    {
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, calendar_.put_void());
        CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields_.put_void());
        if (auto set = fields_.query<IRostelFieldSet>()) set->SetDefault();
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCalSet) return platform::delegate_query(calendar_.get(), riid, ppv);
        if (riid == IID_IRostelFieldSet) return platform::delegate_query(fields_.get(), riid, ppv);
        if (riid == kSysClassIid) return QueryInterface(IID_IUnknown, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }

private:
    platform::ComPtr<IUnknown> calendar_, fields_;
};

// The form: an empty stream block and one automation property, "MetaClass".
class StandInPrintForm final : public common::PersistentObject<StandInPrintForm, IDispatch> {
public:
    static constexpr const CLSID& kClassId = kPrintFormClsid;
    static constexpr DISPID kMetaClassId = 1;

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == kPrintFormIid) return QueryInterface(IID_IPersistStreamInit, ppv);
        return PersistentObject::query_extra_interface(riid, ppv);
    }
    HRESULT load_stream(IStream*) override { return S_OK; }
    HRESULT save_stream(IStream*, BOOL clear) override
    {
        if (clear) dirty_ = false;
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
        if (!meta_) meta_ = StandInMetaClass::make();
        VariantInit(result);
        result->vt = VT_UNKNOWN;
        meta_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&result->punkVal));
        return S_OK;
    }

private:
    platform::ComPtr<StandInMetaClass> meta_;
};

}  // namespace veltax_test
