#pragma once
// The print-form side of a project stream: a print form whose block is small and fixed (a tag and
// a 16-bit value; any other tag is a damaged block), and a meta form whose default form is such a
// form on A4 landscape paper. Both are registered under the real class identifiers by the tests
// that read and write whole projects.
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include "meta_class_stub.h"
#include "planwork.h"

namespace schedra_test {

PLATFORM_INTERFACE(IStreamFakeForm, IDispatch, "7E5A0C01-0000-4000-8000-0000000000C1")
{
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspect(LONG width, LONG height, LONG mode) = 0;
};

// The form's side the document reaches, for the fakes of this header and others: the members it
// calls by name and a block of a tag and a 16-bit value.
template <typename T, typename... Faces>
class StreamFakeFormBase
    : public common::PersistentObject<T, platform::DispatchImpl<T, IStreamFakeForm>, Faces...> {
public:
    static constexpr const CLSID& kClassId = schedra::kClsidTablonDocument;
    static constexpr std::uint32_t kTag = 0x4D524F46;  // "FORM"

    static std::span<const platform::DispMember> dispatch_table(const IStreamFakeForm*)
    {
        static const platform::DispMember table[] = {
            platform::disp_method<&T::SetQSysUnknown>(1, u"SetQSysUnknown"),
            platform::disp_method<&T::SetTablonViewSite>(2, u"SetTablonViewSite"),
            platform::disp_property_get<&T::get_MetaClass>(3, u"MetaClass", VT_UNKNOWN),
            platform::disp_method<&T::SetAspect>(4, u"SetAspect"),
        };
        return table;
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != schedra::kIidTablonDocument) return E_NOINTERFACE;
        *ppv = static_cast<IStreamFakeForm*>(this);
        this->AddRef();
        return S_OK;
    }
    HRESULT SetQSysUnknown(IUnknown* pUnk) override { return host = pUnk, S_OK; }
    HRESULT SetTablonViewSite(IUnknown*) override { return S_OK; }
    HRESULT get_MetaClass(IUnknown** pVal) override { return *pVal = nullptr, S_OK; }
    HRESULT SetAspect(LONG width, LONG height, LONG) override
    {
        paper_width = width, paper_height = height;
        return S_OK;
    }

    SHORT value = 7;
    LONG paper_width = 0, paper_height = 0;
    IUnknown* host = nullptr;  // compared only

protected:
    HRESULT read_tagged(IStream* pStm, std::uint32_t expected)
    {
        std::uint32_t tag = 0;
        std::int16_t v = 0;
        HRESULT hr = common::read_u32(pStm, tag);
        if (SUCCEEDED(hr) && tag != expected) hr = E_FAIL;
        if (SUCCEEDED(hr)) hr = common::read_i16(pStm, v);
        if (FAILED(hr)) return hr;
        value = v;
        this->dirty_ = false;
        return S_OK;
    }
    HRESULT write_tagged(IStream* pStm, std::uint32_t tag, bool clear)
    {
        HRESULT hr = common::write_u32(pStm, tag);
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, value);
        if (SUCCEEDED(hr) && clear) this->dirty_ = false;
        return hr;
    }

private:
    HRESULT load_stream(IStream* pStm) override { return read_tagged(pStm, kTag); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return write_tagged(pStm, kTag, fClearDirty); }
};

class StreamFakeForm final : public StreamFakeFormBase<StreamFakeForm> {};

PLATFORM_INTERFACE(IStreamFakeMetaForm, IDispatch, "7E5A0C02-0000-4000-8000-0000000000C2")
{
    virtual HRESULT STDMETHODCALLTYPE CreateDefaultForm(IUnknown * *ppForm) = 0;
};

class StreamFakeMetaForm final
    : public platform::ComObject<StreamFakeMetaForm, platform::DispatchImpl<StreamFakeMetaForm, IStreamFakeMetaForm>,
                                 QSysClassStub> {
public:
    static constexpr SHORT kDefaultFormValue = 2970;
    static std::span<const platform::DispMember> dispatch_table(const IStreamFakeMetaForm*)
    {
        static const platform::DispMember table[] = {
            platform::disp_method_byref<&StreamFakeMetaForm::CreateDefaultForm, VT_UNKNOWN>(1, u"CreateDefaultForm")};
        return table;
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == schedra::kIidVeltaMetaForm) {
            *ppv = static_cast<IStreamFakeMetaForm*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT CreateDefaultForm(IUnknown** ppForm) override
    {
        auto form = StreamFakeForm::make();
        form->value = kDefaultFormValue;
        *ppForm = static_cast<IStreamFakeForm*>(form.get());
        (*ppForm)->AddRef();
        return S_OK;
    }
};

}  // namespace schedra_test
