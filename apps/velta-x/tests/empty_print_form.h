#pragma once
// The print-form document stands in with an empty block: a project's stream always carries its
// print form, and the form's own component is not part of the tests and benchmarks that open
// projects. A project saved without a form and one saved with this stand-in write the same bytes.
#include <common/persistent_object.h>
#include <platform/com/runtime.h>

namespace veltax_test {

inline constexpr CLSID kPrintFormClsid = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
inline constexpr IID kPrintFormIid = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");

class EmptyPrintForm final : public common::PersistentObject<EmptyPrintForm> {
public:
    static constexpr const CLSID& kClassId = kPrintFormClsid;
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
};

}  // namespace veltax_test
