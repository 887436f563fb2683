#include "velta_doc_form.h"

#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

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

    // The item columns' widths, in order.
    std::vector<SHORT> widths() const
    {
        std::vector<SHORT> out;
        auto set = fields_.query<IRostelFieldSet>();
        SHORT count = 0;
        if (!set || FAILED(set->get_Count(&count))) return out;
        for (SHORT i = 0; i < count; ++i) {
            SHORT width = 0;
            if (auto field = field_at(set.get(), i)) field->get_Width(&width);
            out.push_back(width);
        }
        return out;
    }
    void set_widths(const std::vector<SHORT>& widths)
    {
        auto set = fields_.query<IRostelFieldSet>();
        SHORT count = 0;
        if (!set || FAILED(set->get_Count(&count))) return;
        for (SHORT i = 0; i < count && static_cast<std::size_t>(i) < widths.size(); ++i)
            if (auto field = field_at(set.get(), i)) field->put_Width(widths[static_cast<std::size_t>(i)]);
    }

private:
    static platform::ComPtr<IRostelField> field_at(IRostelFieldSet* set, SHORT index)
    {
        IUnknown* lent = nullptr;  // the set lends its columns
        platform::ComPtr<IRostelField> field;
        if (SUCCEEDED(set->get_Item(index, &lent)) && lent) lent->QueryInterface(IID_IRostelField, field.put_void());
        return field;
    }

    platform::ComPtr<IUnknown> calendar_, fields_;
};

// The item columns' widths follow the form's empty block as a tagged record, so that a width the
// user dragged is saved with the project: the tag, the count and one width each. A block without
// the tag (a file written before widths were kept) reads as the default widths.
constexpr std::uint32_t kWidthsTag = 0x57435856;  // "VXCW"
constexpr std::uint16_t kMostColumns = 64;
constexpr SHORT kNarrowestColumn = 4, kWidestColumn = 30;

// The form: a stream block holding only the item columns' widths, and one automation property,
// "MetaClass".
class CNoPrintForm final : public common::PersistentObject<CNoPrintForm, IDispatch> {
    using Base = common::PersistentObject<CNoPrintForm, IDispatch>;

public:
    static constexpr const CLSID& kClassId = kPrintFormClsid;
    static constexpr DISPID kMetaClassId = 1;

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // The form's own interface is dual: callers reach its members through IDispatch.
        if (riid == kPrintFormIid) return this->QueryInterface(IID_IDispatch, ppv);
        return Base::query_extra_interface(riid, ppv);
    }
    HRESULT load_stream(IStream* stream) override
    {
        std::array<std::uint8_t, 4> tag{};
        ULONG got = 0;
        HRESULT hr = stream->Read(tag.data(), static_cast<ULONG>(tag.size()), &got);
        if (FAILED(hr)) return hr;
        const std::uint32_t value = static_cast<std::uint32_t>(tag[0]) | static_cast<std::uint32_t>(tag[1]) << 8 |
                                    static_cast<std::uint32_t>(tag[2]) << 16 |
                                    static_cast<std::uint32_t>(tag[3]) << 24;
        if (got != tag.size() || value != kWidthsTag) {
            // Not ours: the bytes belong to the next block.
            LARGE_INTEGER back{};
            back.QuadPart = -static_cast<LONGLONG>(got);
            return got ? stream->Seek(back, STREAM_SEEK_CUR, nullptr) : S_OK;
        }
        std::uint16_t count = 0;
        if (FAILED(hr = common::read_u16(stream, count))) return hr;
        if (count > kMostColumns) return E_FAIL;
        std::vector<SHORT> widths(count);
        for (SHORT& width : widths) {
            std::int16_t w = 0;
            if (FAILED(hr = common::read_i16(stream, w))) return hr;
            width = std::clamp<SHORT>(w, kNarrowestColumn, kWidestColumn);
        }
        meta().set_widths(widths);
        clean_widths_ = meta().widths();
        this->dirty_ = false;
        return S_OK;
    }
    HRESULT save_stream(IStream* stream, BOOL clear) override
    {
        const std::vector<SHORT> widths = meta().widths();
        HRESULT hr = common::write_u32(stream, kWidthsTag);
        if (SUCCEEDED(hr)) hr = common::write_u16(stream, static_cast<std::uint16_t>(widths.size()));
        for (const SHORT width : widths)
            if (SUCCEEDED(hr)) hr = common::write_i16(stream, width);
        if (FAILED(hr)) return hr;
        if (clear) {
            this->dirty_ = false;
            clean_widths_ = widths;
        }
        return S_OK;
    }
    void on_init_new() override { clean_widths_ = meta().widths(); }
    // A column widened or narrowed since the last save is a change of the project.
    bool parts_dirty() override { return meta_ && meta_->widths() != clean_widths_; }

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
        VariantInit(result);
        result->vt = VT_UNKNOWN;
        meta().QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&result->punkVal));
        return S_OK;
    }

private:
    CNoPrintFormMeta& meta()
    {
        if (!meta_) {
            meta_ = CNoPrintFormMeta::make();
            clean_widths_ = meta_->widths();
        }
        return *meta_;
    }

    platform::ComPtr<CNoPrintFormMeta> meta_;
    std::vector<SHORT> clean_widths_;  // the widths as last read, saved or marked unchanged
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
