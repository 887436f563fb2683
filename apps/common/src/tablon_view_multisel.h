#pragma once
// CMultiSelDrawObj: the print-form pane's record of the form view's selection, with a draw-object
// face that stands for all selected elements at once. Its setters pass a value on to every
// remembered element; its getters answer the value the elements share (S_FALSE when they
// differ). The record is read again from the view while it is marked dirty.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>

#include <vector>

#include "tablon_faces.h"

namespace apps_common {

class CMultiSelDrawObj final : public platform::ComObject<CMultiSelDrawObj, IQDrawObj> {
public:
    // The view whose selection the record follows (its own reference); null lets it go.
    void SetView(ITablonView* view);
    ITablonView* view() const { return view_.get(); }
    void MarkDirty() { dirty_ = true; }
    void ClearDirty() { dirty_ = false; }
    bool dirty() const { return dirty_; }
    // While dirty: the remembered elements and their count read again from the view.
    HRESULT RefreshSelection();
    // Forgets the remembered elements (count 0).
    void Clear();
    SHORT count() const { return count_; }
    const std::vector<platform::ComPtr<IQDrawObj>>& items() const { return items_; }
    // The element formatting edits: this face with more than one element selected, else the
    // one selected element; E_NOINTERFACE with nothing selected.
    HRESULT QueryDrawObj(IQDrawObj** out);

    // ---- IDispatch: the face is reached directly only ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // ---- IQDrawObj: the members formatting uses pass on or compare; the rest answer E_NOTIMPL ----
    HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE get_Type(SHORT* v) override { return common(&IQDrawObj::get_Type, v); }
    HRESULT STDMETHODCALLTYPE put_Type(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_System(LONG* v) override { return common(&IQDrawObj::get_System, v); }
    HRESULT STDMETHODCALLTYPE put_System(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPosition(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPosition(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_Parent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* v) override { return common(&IQDrawObj::get_FrameColor, v); }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_FrameColor, v); }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* v) override { return common(&IQDrawObj::get_BackColor, v); }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_BackColor, v); }
    HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR* v) override { return common(&IQDrawObj::get_TextColor, v); }
    HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_TextColor, v); }
    HRESULT STDMETHODCALLTYPE get_TextBkColor(OLE_COLOR* v) override { return common(&IQDrawObj::get_TextBkColor, v); }
    HRESULT STDMETHODCALLTYPE put_TextBkColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_TextBkColor, v); }
    // The editor's record keeps no common font: the font is never read or written through it.
    HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp** v) override
    {
        if (v) *v = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithFill(LONG* v) override { return common(&IQDrawObj::get_WithFill, v); }
    HRESULT STDMETHODCALLTYPE put_WithFill(LONG v) override { return pass_on(&IQDrawObj::put_WithFill, v); }
    HRESULT STDMETHODCALLTYPE get_WithFrame(LONG* v) override { return common(&IQDrawObj::get_WithFrame, v); }
    HRESULT STDMETHODCALLTYPE put_WithFrame(LONG v) override { return pass_on(&IQDrawObj::put_WithFrame, v); }
    HRESULT STDMETHODCALLTYPE get_WithText(LONG* v) override { return common(&IQDrawObj::get_WithText, v); }
    HRESULT STDMETHODCALLTYPE put_WithText(LONG v) override { return pass_on(&IQDrawObj::put_WithText, v); }
    HRESULT STDMETHODCALLTYPE get_LineType(SHORT* v) override { return common(&IQDrawObj::get_LineType, v); }
    HRESULT STDMETHODCALLTYPE put_LineType(SHORT v) override { return pass_on(&IQDrawObj::put_LineType, v); }
    HRESULT STDMETHODCALLTYPE get_FillPattern(SHORT* v) override { return common(&IQDrawObj::get_FillPattern, v); }
    HRESULT STDMETHODCALLTYPE put_FillPattern(SHORT v) override { return pass_on(&IQDrawObj::put_FillPattern, v); }
    HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT* v) override { return common(&IQDrawObj::get_TextAlign, v); }
    HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT v) override { return pass_on(&IQDrawObj::put_TextAlign, v); }
    HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CornerX(SHORT* v) override { return common(&IQDrawObj::get_CornerX, v); }
    HRESULT STDMETHODCALLTYPE put_CornerX(SHORT v) override { return pass_on(&IQDrawObj::put_CornerX, v); }
    HRESULT STDMETHODCALLTYPE get_CornerY(SHORT* v) override { return common(&IQDrawObj::get_CornerY, v); }
    HRESULT STDMETHODCALLTYPE put_CornerY(SHORT v) override { return pass_on(&IQDrawObj::put_CornerY, v); }
    HRESULT STDMETHODCALLTYPE get_Date(DATE* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_Date(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ArcType(SHORT* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_ArcType(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_Text(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithCorner(LONG* v) override { return common(&IQDrawObj::get_WithCorner, v); }
    HRESULT STDMETHODCALLTYPE put_WithCorner(LONG v) override { return pass_on(&IQDrawObj::put_WithCorner, v); }
    HRESULT STDMETHODCALLTYPE get_WithPrintDate(LONG* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_WithPrintDate(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectClose(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Object(IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_Object(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HitTest(POINT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RemoveDoc(LONG* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_RemoveDoc(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddGroupMember(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveTo(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeTo(RECT*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveAllGroupMember() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithURL(LONG* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_WithURL(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithEdit(LONG* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_WithEdit(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Navigate(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectDraw(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateOleObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE IntersectRect(RECT*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FitSize(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OldObject(IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_OldObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NewObject(IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_NewObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SysID(SHORT* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_SysID(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT, IUnknown** v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE CreateOleObjectFromData(IDataObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectPenBrush(HDC, LONG, HPEN*, HBRUSH*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FormattedValue(BSTR* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT* v) override { return common(&IQDrawObj::get_LineWidth, v); }
    HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT v) override { return pass_on(&IQDrawObj::put_LineWidth, v); }
    HRESULT STDMETHODCALLTYPE CreateCache() override { return each(&IQDrawObj::CreateCache); }
    HRESULT STDMETHODCALLTYPE UpdateCache() override { return each(&IQDrawObj::UpdateCache); }
    HRESULT STDMETHODCALLTYPE DeleteCache() override { return each(&IQDrawObj::DeleteCache); }
    HRESULT STDMETHODCALLTYPE get_HasFont(LONG* v) override { return common(&IQDrawObj::get_HasFont, v); }
    HRESULT STDMETHODCALLTYPE get__fontName(BSTR* v) override;
    HRESULT STDMETHODCALLTYPE put__fontName(BSTR v) override { return pass_on_font(&IQDrawObj::put__fontName, v); }
    HRESULT STDMETHODCALLTYPE get__fontSize(SHORT* v) override { return common(&IQDrawObj::get__fontSize, v); }
    HRESULT STDMETHODCALLTYPE put__fontSize(SHORT v) override { return pass_on_font(&IQDrawObj::put__fontSize, v); }
    HRESULT STDMETHODCALLTYPE get__fontBold(LONG* v) override { return common(&IQDrawObj::get__fontBold, v); }
    HRESULT STDMETHODCALLTYPE put__fontBold(LONG v) override { return pass_on_font(&IQDrawObj::put__fontBold, v); }
    HRESULT STDMETHODCALLTYPE get__fontItalic(LONG* v) override { return common(&IQDrawObj::get__fontItalic, v); }
    HRESULT STDMETHODCALLTYPE put__fontItalic(LONG v) override { return pass_on_font(&IQDrawObj::put__fontItalic, v); }
    HRESULT STDMETHODCALLTYPE get__fontUnderline(LONG* v) override { return common(&IQDrawObj::get__fontUnderline, v); }
    HRESULT STDMETHODCALLTYPE put__fontUnderline(LONG v) override
    {
        return pass_on_font(&IQDrawObj::put__fontUnderline, v);
    }
    HRESULT STDMETHODCALLTYPE get__fontStrike(LONG* v) override { return common(&IQDrawObj::get__fontStrike, v); }
    HRESULT STDMETHODCALLTYPE put__fontStrike(LONG v) override { return pass_on_font(&IQDrawObj::put__fontStrike, v); }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE put_ObjVersion(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR* v) override { return not_here(v); }
    HRESULT STDMETHODCALLTYPE SelectFont(HDC, LONG, HFONT*, INT*) override { return E_NOTIMPL; }

private:
    template <typename T> static HRESULT not_here(T* out)
    {
        if (out) *out = T{};
        return E_NOTIMPL;
    }
    // The value every remembered element answers: S_OK with it when they agree, S_FALSE at the
    // first element that differs or cannot answer (the value then is the first one read).
    template <typename T> HRESULT common(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(T*), T* out)
    {
        if (!out) return E_POINTER;
        *out = T{};
        if (!view_ || busy_ || items_.empty()) return S_FALSE;
        bool first = true;
        for (const auto& item : items_) {
            T value{};
            if ((item.get()->*getter)(&value) != S_OK) return S_FALSE;
            if (first)
                *out = value, first = false;
            else if (!(value == *out))
                return S_FALSE;
        }
        return S_OK;
    }
    template <typename T> HRESULT pass_on(HRESULT (STDMETHODCALLTYPE IQDrawObj::*setter)(T), T value)
    {
        return walk([&](IQDrawObj& item) { (item.*setter)(value); });
    }
    // The font members rebuild each element's drawing at once.
    template <typename T> HRESULT pass_on_font(HRESULT (STDMETHODCALLTYPE IQDrawObj::*setter)(T), T value)
    {
        return walk([&](IQDrawObj& item) {
            (item.*setter)(value);
            item.UpdateCache();
        });
    }
    HRESULT each(HRESULT (STDMETHODCALLTYPE IQDrawObj::*member)())
    {
        for (const auto& item : items_)
            (item.get()->*member)();
        return S_OK;
    }
    template <typename F> HRESULT walk(F&& apply)
    {
        if (!view_) return S_FALSE;
        busy_ = true;
        // A copy: an element's setter may reach back into the record.
        const auto items = items_;
        for (const auto& item : items)
            apply(*item);
        busy_ = false;
        dirty_ = true;
        return S_OK;
    }

    platform::ComPtr<ITablonView> view_;
    std::vector<platform::ComPtr<IQDrawObj>> items_;
    SHORT count_ = 0;
    bool dirty_ = true;
    bool busy_ = false;
};

}  // namespace apps_common

#include "apps_common.h"
