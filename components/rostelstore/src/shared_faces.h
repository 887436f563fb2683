#pragma once
// Faces the item and the item document answer alike: the fixed members of the column face, the
// site of IObjectWithSite, and the standard safe-for-scripting answer.
#include <common/site_faces.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

#include <rostelstore/irostelcolumn.h>

namespace rostelstore {

// IRostelColumn members that are the same for every item list: every column is visible and
// printed, the order is fixed (a column's id is its index), and names and formats are not set
// from outside. The class writes the rest (count, info, widths, formats, names, ColumnUpdate).
class ColumnFaceBase : public IRostelColumn {
public:
    using interface_type = IRostelColumn;  // for the object template

    HRESULT STDMETHODCALLTYPE put_ColFormat(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ColName(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsColVisible(SHORT, LONG* pVal) override { return answer_one(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsColVisible(SHORT, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsColPrint(SHORT, LONG* pVal) override { return answer_one(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsColPrint(SHORT, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ItemDown(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ItemUp(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_ColID(SHORT nIndex, SHORT* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nIndex;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ColID(SHORT, SHORT) override { return S_OK; }
    SHORT STDMETHODCALLTYPE FindIndex(SHORT nID) override { return nID; }

private:
    static HRESULT answer_one(LONG* pVal)
    {
        if (!pVal) return E_POINTER;
        *pVal = 1;
        return S_OK;
    }
};

// The script-host faces are the shared ones.
using common::ObjectSafetyImpl;
using common::ObjectWithSiteImpl;

}  // namespace rostelstore
