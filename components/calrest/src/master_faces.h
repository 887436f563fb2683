#pragma once
// IQXml of the yearly and weekly holiday masters. T offers
//   std::u16string holiday_text() const   its holiday text, answered as the first XML text
#include <common/xml_face.h>
#include <platform/com/memory.h>

namespace calrest {

// The first text is the master's holiday text; storing one does nothing.
template <typename T> class MasterXmlImpl : public common::IQXmlImpl<T> {
public:
    HRESULT GetXml(BSTR* pVal) override
    {
        if (!pVal) return E_INVALIDARG;
        *pVal = platform::bstr_from(static_cast<const T*>(this)->holiday_text());
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT SetXml(BSTR) override { return S_OK; }
};

}  // namespace calrest
