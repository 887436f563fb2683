#pragma once
// Answers every member of the item interface with E_NOTIMPL, so that a test's fake of an
// interface built on it writes only the members it plays. It has no dispatch table.
#include <rostelstore/irostel.h>
#include <schedra/not_implemented_faces.h>

namespace schedra_test {

template <typename Base> class RostelStub : public schedra::RostelNotImpl<Base> {
public:
    using interface_type = Base;  // for the object template

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

}  // namespace schedra_test
