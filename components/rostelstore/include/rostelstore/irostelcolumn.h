#pragma once
// IRostelColumn: column definitions and cell texts of item lists. Documents, layers and the
// layer list give the column definitions; items and activities give the cell text of each
// column through get_ColName. IRostelRow: a row-height face; its class keeps nothing.
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IRostelColumn, IUnknown, "EF20D011-3506-11D4-A911-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Columns(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnInfo(SHORT nIndex, BSTR * pName, SHORT * pFmt, SHORT * pWidth) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColWidth(SHORT nIndex, SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColWidth(SHORT nIndex, SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColFormat(SHORT nIndex, SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColFormat(SHORT nIndex, SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColName(SHORT nIndex, BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColName(SHORT nIndex, BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsColVisible(SHORT nIndex, LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsColVisible(SHORT nIndex, LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsColPrint(SHORT nIndex, LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsColPrint(SHORT nIndex, LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemDown(SHORT nIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemUp(SHORT nIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE ColumnUpdate() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColID(SHORT nIndex, SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColID(SHORT nIndex, SHORT newVal) = 0;
    // The column index of a column id; the result is the index itself, not an error code.
    virtual SHORT STDMETHODCALLTYPE FindIndex(SHORT nID) = 0;
};

PLATFORM_INTERFACE(IRostelRow, IUnknown, "EF20D013-3506-11D4-A911-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Height(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Height(SHORT newVal) = 0;
};
