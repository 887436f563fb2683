#pragma once
// Stand-ins for the three failures of the print-form class the registered form cannot be made to
// show: a class that refuses to be made, a form without a file face, and a form whose meta class
// cannot show a schedule (the registered form reads only the schedule meta class). Each is put in
// place of the registered class for one scope only; every other library test uses the form the
// program uses. The last is the registered form itself, aggregated, reading a print-form library
// file of its own: the record must be whole and the meta class is chosen by the class identifier
// at offset 8.
#include <common/persistent_object.h>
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

// A real print form (aggregated) that reads a library file itself, so that its meta class can be
// one the real form would refuse to read.
PLATFORM_INTERFACE(ILibTestForm, IUnknown, "5A0E2C12-7D3B-4E6A-9B21-0C4D5E6F7A8C"){};
class LibTestForm final : public platform::ComObject<LibTestForm, ILibTestForm, IPersistFile> {
    using WithoutFile = LibTestFormWithoutFile;

public:
    // The registered form's class, which the stand-in's own registration hides.
    static inline platform::ComPtr<IClassFactory> real_class;

    static HRESULT create(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (lib_test_form_making == LibTestFormMaking::refused) return E_OUTOFMEMORY;
        if (lib_test_form_making == LibTestFormMaking::without_file_face)
            return platform::create_class_instance<WithoutFile>(outer, riid, ppv);
        if (ppv) *ppv = nullptr;
        if (!real_class) return E_UNEXPECTED;
        auto made = make();
        if (const HRESULT hr =
                real_class->CreateInstance(made->controlling_unknown(), IID_IUnknown, made->inner_.put_void());
            FAILED(hr))
            return hr;
        return made->QueryInterface(riid, ppv);
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        return platform::delegate_query(inner_.get(), riid, ppv);
    }
    void final_release() override { inner_ = nullptr; }
    HRESULT GetClassID(CLSID* id) override { return *id = veltax::kLibraryFormDocumentClass, S_OK; }
    HRESULT IsDirty() override { return S_FALSE; }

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
        CLSID meta{};
        meta.Data1 = u32(8);
        meta.Data2 = static_cast<unsigned short>(u32(12) & 0xFFFF);
        meta.Data3 = static_cast<unsigned short>(u32(12) >> 16);
        for (int i = 0; i < 8; ++i)
            meta.Data4[i] = static_cast<unsigned char>(bytes[16 + i]);
        platform::ComPtr<ITablonDocument> form;
        if (FAILED(inner_->QueryInterface(IID_ITablonDocument, form.put_void())) || !form) return E_NOINTERFACE;
        form->put_PaperWidth(LONG(u32(0)));
        form->put_PaperHeight(LONG(u32(4)));
        platform::ComPtr<IUnknown> meta_class;
        if (meta == kLibTestScheduleMeta) meta_class = LibTestMeta<true>::make().template query<IUnknown>();
        else if (meta != CLSID{}) meta_class = LibTestMeta<false>::make().template query<IUnknown>();
        return form->put_MetaClass(meta_class.get());
    }
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

private:
    platform::ComPtr<IUnknown> inner_;
};

// Puts the stand-in in place of the registered print-form class until the scope ends.
class LibTestFormInPlace {
public:
    explicit LibTestFormInPlace(LibTestFormMaking making)
    {
        lib_test_form_making = making;
        EXPECT_EQ(CoGetClassObject(veltax::kLibraryFormDocumentClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   LibTestForm::real_class.put_void()),
                  S_OK);
        auto factory = platform::ClassFactory::make(&LibTestForm::create);
        EXPECT_TRUE(SUCCEEDED(CoRegisterClassObject(veltax::kLibraryFormDocumentClass, factory.get(),
                                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_)));
    }
    ~LibTestFormInPlace()
    {
        if (cookie_) CoRevokeClassObject(cookie_);
        LibTestForm::real_class = nullptr;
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
