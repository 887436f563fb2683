#pragma once
// Stand-ins for the three failures of the print-form class the registered form cannot be made to
// show: a class that refuses to be made, a form without a file face, and a form whose meta class
// cannot show a schedule (the registered form reads only the schedule meta class). Each is put in
// place of the registered class for one scope only; every other library test uses the form the
// program uses. The stand-in reads a print-form library file: the record must be whole and the
// meta class is chosen by the class identifier at offset 8.
#include <common/persistent_object.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>

#include <QFile>
#include <gtest/gtest.h>

#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <string>

#include "library_faces.h"

namespace veltax_test {

// {0D6066B3-5754-11D3-A7A5-00104B115836}: the meta class that shows a schedule.
inline constexpr CLSID kLibTestScheduleMeta = make_guid("0D6066B3-5754-11D3-A7A5-00104B115836");
// A meta class of another kind of form.
inline constexpr CLSID kLibTestPlainMeta = make_guid("5A0E2C11-7D3B-4E6A-9B21-0C4D5E6F7A8B");
inline constexpr IID kLibTestSysClassFace = make_guid("1A4FBDF3-5754-11D3-A7A5-00104B115836");

// How the next print form is made.
enum class LibTestFormMaking { normal, refused, without_file_face };
inline LibTestFormMaking lib_test_form_making = LibTestFormMaking::normal;

// The meta class: the class id it reports through its storage face, the schedule face when it
// is the schedule class, and calendar rows and item columns for the network view.
template <bool kSchedule> class LibTestMeta final : public common::PersistentObject<LibTestMeta<kSchedule>> {
    using Base = common::PersistentObject<LibTestMeta<kSchedule>>;

public:
    static constexpr const CLSID& kClassId = kSchedule ? kLibTestScheduleMeta : kLibTestPlainMeta;
    LibTestMeta()
    {
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, calendar_.put_void());
        CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields_.put_void());
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCalSet) return platform::delegate_query(calendar_.get(), riid, ppv);
        if (riid == IID_IRostelFieldSet) return platform::delegate_query(fields_.get(), riid, ppv);
        if (riid == kLibTestSysClassFace || (kSchedule && riid == veltax::kLibraryScheduleMetaFace))
            return this->QueryInterface(IID_IUnknown, ppv);
        return Base::query_extra_interface(riid, ppv);
    }
    HRESULT load_stream(IStream*) override { return S_OK; }
    HRESULT save_stream(IStream*, BOOL) override { return S_OK; }

private:
    platform::ComPtr<IUnknown> calendar_, fields_;
};

// A print form that cannot read files.
class LibTestFormWithoutFile final : public platform::ComObject<LibTestFormWithoutFile, IPersistStreamInit> {
public:
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == veltax::kLibraryFormDocumentFace) return QueryInterface(IID_IUnknown, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT GetClassID(CLSID* id) override { return *id = veltax::kLibraryFormDocumentClass, S_OK; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return S_OK; }
    HRESULT Save(IStream*, BOOL) override { return S_OK; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
};

class LibTestForm final : public common::PersistentObject<LibTestForm, IDispatch, IPersistFile> {
    using WithoutFile = LibTestFormWithoutFile;
    using Base = common::PersistentObject<LibTestForm, IDispatch, IPersistFile>;

public:
    static constexpr const CLSID& kClassId = veltax::kLibraryFormDocumentClass;
    using Base::GetClassID;
    using Base::InitNew;
    using Base::IsDirty;
    using Base::Load;
    using Base::Save;
    using Base::SaveCompleted;

    enum class MetaKind { none, schedule, plain };
    MetaKind meta_kind = MetaKind::schedule;
    LONG paper_width = 2970, paper_height = 2100;

    static HRESULT create(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (lib_test_form_making == LibTestFormMaking::refused) return E_OUTOFMEMORY;
        if (lib_test_form_making == LibTestFormMaking::without_file_face)
            return platform::create_class_instance<WithoutFile>(outer, riid, ppv);
        return platform::create_class_instance<LibTestForm>(outer, riid, ppv);
    }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == veltax::kLibraryFormDocumentFace) return QueryInterface(IID_IDispatch, ppv);
        return Base::query_extra_interface(riid, ppv);
    }
    HRESULT load_stream(IStream*) override { return S_OK; }
    HRESULT save_stream(IStream*, BOOL clear) override
    {
        if (clear) dirty_ = false;
        return S_OK;
    }

    // ---- automation: MetaClass, PaperWidth, PaperHeight ----
    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        static constexpr const char16_t* kNames[] = {u"MetaClass", u"PaperWidth", u"PaperHeight"};
        for (DISPID i = 0; count == 1 && names && names[0] && i < 3; ++i)
            if (std::u16string_view(names[0]) == kNames[i]) return ids[0] = i + 1, S_OK;
        if (ids && count) ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        if (id == 2 || id == 3) {
            result->vt = VT_I4;
            result->lVal = id == 2 ? paper_width : paper_height;
            return S_OK;
        }
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        platform::ComPtr<IUnknown> meta;
        if (meta_kind == MetaKind::schedule) meta = LibTestMeta<true>::make().template query<IUnknown>();
        if (meta_kind == MetaKind::plain) meta = LibTestMeta<false>::make().template query<IUnknown>();
        if (!meta) return S_OK;  // VT_EMPTY: no meta class
        result->vt = VT_UNKNOWN;
        result->punkVal = meta.detach();
        return S_OK;
    }

    // ---- the library file ----
    HRESULT Load(LPCOLESTR path, DWORD) override
    {
        QFile file(QString::fromUtf16(path));
        if (!file.open(QIODevice::ReadOnly)) return STG_E_FILENOTFOUND;
        const QByteArray bytes = file.readAll();
        const auto u32 = [&](int at) {
            return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
                   std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
        };
        if (bytes.size() < 28 || u32(24) != std::uint32_t(bytes.size() - 28)) return STG_E_DOCFILECORRUPT;
        paper_width = LONG(u32(0));
        paper_height = LONG(u32(4));
        CLSID meta{};
        meta.Data1 = u32(8);
        meta.Data2 = static_cast<unsigned short>(u32(12) & 0xFFFF);
        meta.Data3 = static_cast<unsigned short>(u32(12) >> 16);
        for (int i = 0; i < 8; ++i)
            meta.Data4[i] = static_cast<unsigned char>(bytes[16 + i]);
        meta_kind = meta == CLSID{}                ? MetaKind::none
                    : meta == kLibTestScheduleMeta ? MetaKind::schedule
                                                   : MetaKind::plain;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
};

// Puts the stand-in in place of the registered print-form class until the scope ends.
class LibTestFormInPlace {
public:
    explicit LibTestFormInPlace(LibTestFormMaking making)
    {
        lib_test_form_making = making;
        auto factory = platform::ClassFactory::make(&LibTestForm::create);
        EXPECT_TRUE(SUCCEEDED(CoRegisterClassObject(veltax::kLibraryFormDocumentClass, factory.get(),
                                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_)));
    }
    ~LibTestFormInPlace()
    {
        if (cookie_) CoRevokeClassObject(cookie_);
        lib_test_form_making = LibTestFormMaking::normal;
    }
    LibTestFormInPlace(const LibTestFormInPlace&) = delete;
    LibTestFormInPlace& operator=(const LibTestFormInPlace&) = delete;

private:
    DWORD cookie_ = 0;
};

// What tells the project's print form apart: its paper size, whether its meta class is the
// schedule class, and its element count ("" without a form).
inline std::string library_test_form_name(IUnknown* project)
{
    platform::ComPtr<ITablonDocument> form;
    if (!project || FAILED(project->QueryInterface(veltax::kLibraryFormDocumentFace, form.put_void())) || !form)
        return {};
    LONG w = 0, h = 0;
    SHORT count = 0;
    form->get_PaperWidth(&w);
    form->get_PaperHeight(&h);
    form->GetElemCount(&count);
    platform::ComPtr<IUnknown> meta, schedule;
    form->get_MetaClass(meta.put());
    const bool is_schedule =
        meta && SUCCEEDED(meta->QueryInterface(veltax::kLibraryScheduleMetaFace, schedule.put_void())) && schedule;
    return std::to_string(w) + "x" + std::to_string(h) +
           (is_schedule ? " schedule"
            : meta      ? " other"
                        : " none") +
           " " + std::to_string(count);
}

}  // namespace veltax_test
