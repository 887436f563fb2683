/*
 * Implements the three interfaces in full but without state, so that creating and calling these
 * objects works while nothing is stored or sent on. The listener answers with a failure code,
 * whereas the column and row faces report success without filling in a result. Callers must
 * therefore give their out variables a value before the call.
 */
#pragma once
// Three registered classes without behaviour: a listener, a column face and a row face, kept so
// that their class identifiers can be created.
#include <platform/com/object.h>

#include <rostelstore/irostelcolumn.h>
#include <rostelstore/irosteldocument.h>

namespace rostelstore {

class CRostelNotifySink final : public platform::ComObject<CRostelNotifySink, IRostelNotifySink> {
public:
    static constexpr bool aggregatable = false;
    // E_NOTIMPL is a failure code, so a sender that checks results can tell that the notice was
    // not handled.
    HRESULT OnChanged(LONG, IUnknown*) override { return E_NOTIMPL; }
};

// Every member answers S_OK and writes no out-parameter.
class CRostelColumn final : public platform::ComObject<CRostelColumn, IRostelColumn> {
public:
    HRESULT get_Columns(SHORT*) override { return S_OK; }
    HRESULT GetColumnInfo(SHORT, BSTR*, SHORT*, SHORT*) override { return S_OK; }
    HRESULT get_ColWidth(SHORT, SHORT*) override { return S_OK; }
    HRESULT put_ColWidth(SHORT, SHORT) override { return S_OK; }
    HRESULT get_ColFormat(SHORT, SHORT*) override { return S_OK; }
    HRESULT put_ColFormat(SHORT, SHORT) override { return S_OK; }
    HRESULT get_ColName(SHORT, BSTR*) override { return S_OK; }
    HRESULT put_ColName(SHORT, BSTR) override { return S_OK; }
    HRESULT get_IsColVisible(SHORT, LONG*) override { return S_OK; }
    HRESULT put_IsColVisible(SHORT, LONG) override { return S_OK; }
    HRESULT get_IsColPrint(SHORT, LONG*) override { return S_OK; }
    HRESULT put_IsColPrint(SHORT, LONG) override { return S_OK; }
    HRESULT ItemDown(SHORT) override { return S_OK; }
    HRESULT ItemUp(SHORT) override { return S_OK; }
    HRESULT ColumnUpdate() override { return S_OK; }
    HRESULT get_ColID(SHORT, SHORT*) override { return S_OK; }
    HRESULT put_ColID(SHORT, SHORT) override { return S_OK; }
    // The result is an index and not an HRESULT, so S_OK would mean column 0. The id is passed
    // back as its own index: 7 gives 7.
    SHORT FindIndex(SHORT nID) override { return nID; }
};

class CRostelRow final : public platform::ComObject<CRostelRow, IRostelRow> {
public:
    // A caller whose variable held 20 before the call still reads 20 afterwards.
    HRESULT get_Height(SHORT*) override { return S_OK; }
    HRESULT put_Height(SHORT) override { return S_OK; }
};

}  // namespace rostelstore
