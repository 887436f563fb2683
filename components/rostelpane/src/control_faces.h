#pragma once
// PersistentControl<D, Clsid, I, Events, Faces...>: the object template of the item view library's
// controls. It is platform::ui::ControlObject with the faces a container expects of a stored
// control added: IPersistStreamInit and IPersistStorage over the control's property record,
// ISpecifyPropertyPages, IDataObject and IProvideClassInfo2 (over I's dispatch table, with
// Events as the default event interface).
//
// The property record is a version word, the extent in HIMETRIC and then D's own properties:
//   struct Properties { ... };                                   D's stored settings
//   Properties properties() const;
//   static HRESULT write_properties(IStream*, const Properties&);
//   static HRESULT read_properties(IStream*, Properties&);       checks every value it reads
//   void take_properties(const Properties&);                     applies a checked record
// A record is read whole and checked before anything is taken, so a refused load changes
// nothing. D calls set_dirty() when a stored property changes.
#include <common/control_faces.h>
#include <common/persist_storage.h>
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/storage/storage.h>
#include <platform/ui/control.h>

#include <cstdint>

namespace rostelpane {

inline constexpr std::uint16_t kPropertyRecordVersion = 1;
// What IProvideClassInfo2 names as the default event interface of a control that has none.
inline constexpr IID kNoEventInterface{};

template <typename D, const CLSID& Clsid, typename I, const IID& Events, typename... Faces>
class PersistentControl
    : public platform::ui::ControlObject<D, Faces..., common::IPersistStreamInitImpl<D>,
                                         common::IPersistStorageImpl<D>, common::NoPropertyPagesFace,
                                         common::NoRenderingDataFace,
                                         platform::ProvideClassInfo2Impl<D, Clsid, I, Events>> {
    using StreamFace = common::IPersistStreamInitImpl<D>;
    using StorageFace = common::IPersistStorageImpl<D>;

public:
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override
    {
        if (!pClassID) return E_POINTER;
        *pClassID = Clsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return this->dirty_ ? S_OK : S_FALSE; }

    using StreamFace::InitNew;
    using StorageFace::InitNew;
    using StreamFace::Load;
    using StorageFace::Load;
    using StreamFace::Save;
    using StorageFace::Save;
    using StorageFace::SaveCompleted;

    void set_dirty() { this->dirty_ = true; }

    // The extent is stored with the properties, so a new one is an unsaved change too.
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override { return extent_to(aspect, size); }
    HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override { return extent_to(DVASPECT_CONTENT, size); }

protected:
    HRESULT load_stream(IStream* pStm) override
    {
        if (!pStm) return E_POINTER;
        std::uint16_t version = 0;
        std::int32_t cx = 0, cy = 0;
        typename D::Properties props{};
        HRESULT hr = common::read_u16(pStm, version);
        if (SUCCEEDED(hr) && version != kPropertyRecordVersion) hr = STG_E_OLDFORMAT;
        if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cx);
        if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cy);
        if (SUCCEEDED(hr) && (cx < 0 || cy < 0)) hr = E_INVALIDARG;
        if (SUCCEEDED(hr)) hr = D::read_properties(pStm, props);
        if (FAILED(hr)) return hr;
        this->control_core().extent = SIZEL{cx, cy};
        derived()->take_properties(props);
        this->dirty_ = false;  // a freshly loaded control is clean
        return S_OK;
    }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override
    {
        if (!pStm) return E_POINTER;
        const SIZEL extent = this->control_core().extent;
        HRESULT hr = common::write_u16(pStm, kPropertyRecordVersion);
        if (SUCCEEDED(hr)) hr = common::write_i32(pStm, extent.cx);
        if (SUCCEEDED(hr)) hr = common::write_i32(pStm, extent.cy);
        if (SUCCEEDED(hr)) hr = D::write_properties(pStm, derived()->properties());
        if (SUCCEEDED(hr) && fClearDirty) this->dirty_ = false;
        return hr;
    }

private:
    D* derived() { return static_cast<D*>(this); }
    HRESULT extent_to(DWORD aspect, SIZEL* size)
    {
        const SIZEL before = this->control_core().extent;
        const HRESULT hr = this->control_core().set_extent(aspect, size);
        const SIZEL after = this->control_core().extent;
        if (SUCCEEDED(hr) && (after.cx != before.cx || after.cy != before.cy)) set_dirty();
        return hr;
    }
};

}  // namespace rostelpane
