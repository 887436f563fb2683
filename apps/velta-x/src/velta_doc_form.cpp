#include "velta_doc_form.h"

#include <common/persistent_object.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

namespace veltax {

namespace {

constexpr CLSID kPrintFormClsid = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
constexpr IID kPrintFormIid = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");

// The print form of a project while its component is missing: no state, an empty block.
class CNoPrintForm final : public common::PersistentObject<CNoPrintForm> {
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

}  // namespace

void EnsurePrintFormClass()
{
    platform::ComPtr<IClassFactory> factory;
    if (CoGetClassObject(kPrintFormClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()) !=
        REGDB_E_CLASSNOTREG)
        return;
    auto stand_in = platform::ClassFactory::make(&platform::create_class_instance<CNoPrintForm>);
    DWORD cookie = 0;
    CoRegisterClassObject(kPrintFormClsid, stand_in.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
}

}  // namespace veltax
