#pragma once
// CMultiSelDrawObj: the print-form pane's record of the form view's selection, with a draw-object
// face that stands for all selected elements at once. Its setters pass a value on to every
// remembered element; its getters answer the value the elements share (S_FALSE when they
// differ). While the record is dirty the getters read the elements on every call; a rebuild
// (UpdateSelection) reads the view's selection again, keeps the shared values and clears the
// flag, so that the getters answer from what it kept until the owner marks the record dirty.
//
// The two editors use the record alike, with two differences chosen by the program that makes
// it: the form editor's record answers the selection's common text font (fonts compared by their
// attributes) and sets a font on every element, and its _font setters leave the elements'
// drawing to the caller; the schedule editor's record keeps no font and rebuilds each element's
// drawing after a _font setter. Both carry the mark the form editor's frame reads to open its
// design tab for a new selection.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>

#include <span>
#include <string>
#include <vector>

#include "tablon_faces.h"

namespace apps_common {

// The program whose record it is.
enum class MultiSelProgram { schedule_editor, form_editor };

class CMultiSelDrawObj final : public platform::ComObject<CMultiSelDrawObj, IQDrawObj> {
public:
    explicit CMultiSelDrawObj(MultiSelProgram program = MultiSelProgram::schedule_editor) : program_(program) {}
    MultiSelProgram program() const { return program_; }

    // Set while the design tab is still to be opened for the next selection: set at first and
    // whenever nothing is selected, cleared by the frame once it opened the tab.
    bool design_tab_pending() const { return design_tab_pending_; }
    void set_design_tab_pending(bool pending) { design_tab_pending_ = pending; }

    // The view whose selection the record follows (its own reference); null lets it go.
    void SetView(ITablonView* view);
    ITablonView* view() const { return view_.get(); }
    void MarkDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // While dirty: the elements and their count read again from the view, and the values they
    // share kept. With fewer than two elements nothing is kept and the record stays dirty.
    HRESULT UpdateSelection();
    // Forgets the remembered elements (count 0).
    void Clear();
    SHORT count() const { return count_; }
    const std::vector<platform::ComPtr<IQDrawObj>>& items() const { return items_; }
    // The element formatting edits: this face with more than one element selected, else the
    // one selected element; E_NOINTERFACE with nothing selected or without a view.
    HRESULT QueryDrawObj(IQDrawObj** out);

    // The members reachable by dispatch id, with the draw object's ids and names.
    static std::span<const platform::DispMember> dispatch_table(const IQDrawObj*);

    // ---- IDispatch: the members of the draw object's table; a result that is not a failure is S_OK ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* arg_err) override;

    // ---- IQDrawObj ----
    HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE get_Type(SHORT* v) override;
    HRESULT STDMETHODCALLTYPE put_Type(SHORT) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_System(LONG* v) override;
    HRESULT STDMETHODCALLTYPE put_System(LONG) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE GetPosition(RECT* v) override;
    HRESULT STDMETHODCALLTYPE SetPosition(RECT*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE put_Parent(IUnknown*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* v) override
    {
        return shared(&IQDrawObj::get_FrameColor, frame_color_, v);
    }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_FrameColor, v); }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* v) override
    {
        return shared(&IQDrawObj::get_BackColor, back_color_, v);
    }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_BackColor, v); }
    HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR* v) override
    {
        return shared(&IQDrawObj::get_TextColor, text_color_, v);
    }
    HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_TextColor, v); }
    HRESULT STDMETHODCALLTYPE get_TextBkColor(OLE_COLOR* v) override
    {
        return shared(&IQDrawObj::get_TextBkColor, text_bk_color_, v);
    }
    HRESULT STDMETHODCALLTYPE put_TextBkColor(OLE_COLOR v) override { return pass_on(&IQDrawObj::put_TextBkColor, v); }
    // The form editor's record: the font every element shares, and a font set on every element.
    // The schedule editor's keeps no font object (it edits fonts through the _font members).
    HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp** v) override;
    HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp* v) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return shared(&IQDrawObj::get_Name, name_, v); }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override { return pass_on(&IQDrawObj::put_Name, v); }
    HRESULT STDMETHODCALLTYPE get_WithFill(LONG* v) override { return shared(&IQDrawObj::get_WithFill, with_fill_, v); }
    HRESULT STDMETHODCALLTYPE put_WithFill(LONG v) override { return pass_on(&IQDrawObj::put_WithFill, v); }
    HRESULT STDMETHODCALLTYPE get_WithFrame(LONG* v) override
    {
        return shared(&IQDrawObj::get_WithFrame, with_frame_, v);
    }
    HRESULT STDMETHODCALLTYPE put_WithFrame(LONG v) override { return pass_on(&IQDrawObj::put_WithFrame, v); }
    HRESULT STDMETHODCALLTYPE get_WithText(LONG* v) override { return shared(&IQDrawObj::get_WithText, with_text_, v); }
    HRESULT STDMETHODCALLTYPE put_WithText(LONG v) override { return pass_on(&IQDrawObj::put_WithText, v); }
    HRESULT STDMETHODCALLTYPE get_LineType(SHORT* v) override
    {
        return shared(&IQDrawObj::get_LineType, line_type_, v);
    }
    HRESULT STDMETHODCALLTYPE put_LineType(SHORT v) override { return pass_on(&IQDrawObj::put_LineType, v); }
    HRESULT STDMETHODCALLTYPE get_FillPattern(SHORT* v) override
    {
        return shared(&IQDrawObj::get_FillPattern, fill_pattern_, v);
    }
    HRESULT STDMETHODCALLTYPE put_FillPattern(SHORT v) override { return pass_on(&IQDrawObj::put_FillPattern, v); }
    HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT* v) override
    {
        return shared(&IQDrawObj::get_TextAlign, text_align_, v);
    }
    HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT v) override { return pass_on(&IQDrawObj::put_TextAlign, v); }
    HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR* v) override
    {
        return shared(&IQDrawObj::get_DateFormat, date_format_, v);
    }
    HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR v) override { return pass_on(&IQDrawObj::put_DateFormat, v); }
    HRESULT STDMETHODCALLTYPE get_CornerX(SHORT* v) override { return shared(&IQDrawObj::get_CornerX, corner_x_, v); }
    HRESULT STDMETHODCALLTYPE put_CornerX(SHORT v) override { return pass_on(&IQDrawObj::put_CornerX, v); }
    HRESULT STDMETHODCALLTYPE get_CornerY(SHORT* v) override { return shared(&IQDrawObj::get_CornerY, corner_y_, v); }
    HRESULT STDMETHODCALLTYPE put_CornerY(SHORT v) override { return pass_on(&IQDrawObj::put_CornerY, v); }
    HRESULT STDMETHODCALLTYPE get_Date(DATE* v) override;
    HRESULT STDMETHODCALLTYPE put_Date(DATE v) override { return pass_on(&IQDrawObj::put_Date, v); }
    HRESULT STDMETHODCALLTYPE get_ArcType(SHORT* v) override { return shared(&IQDrawObj::get_ArcType, arc_type_, v); }
    HRESULT STDMETHODCALLTYPE put_ArcType(SHORT v) override { return pass_on(&IQDrawObj::put_ArcType, v); }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* v) override { return shared(&IQDrawObj::get_Text, text_, v); }
    HRESULT STDMETHODCALLTYPE put_Text(BSTR v) override { return pass_on(&IQDrawObj::put_Text, v); }
    HRESULT STDMETHODCALLTYPE get_WithCorner(LONG* v) override
    {
        return shared(&IQDrawObj::get_WithCorner, with_corner_, v);
    }
    HRESULT STDMETHODCALLTYPE put_WithCorner(LONG v) override { return pass_on(&IQDrawObj::put_WithCorner, v); }
    HRESULT STDMETHODCALLTYPE get_WithPrintDate(LONG* v) override
    {
        return shared(&IQDrawObj::get_WithPrintDate, with_print_date_, v);
    }
    HRESULT STDMETHODCALLTYPE put_WithPrintDate(LONG v) override { return pass_on(&IQDrawObj::put_WithPrintDate, v); }
    HRESULT STDMETHODCALLTYPE InitObject() override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE ObjectClose(DWORD) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_Object(IUnknown** v) override
    {
        if (v) *v = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE put_Object(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HitTest(POINT*, SHORT*) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE get_RemoveDoc(LONG* v) override
    {
        return shared(&IQDrawObj::get_RemoveDoc, remove_doc_, v);
    }
    HRESULT STDMETHODCALLTYPE put_RemoveDoc(LONG v) override { return pass_on(&IQDrawObj::put_RemoveDoc, v); }
    HRESULT STDMETHODCALLTYPE AddGroupMember(IUnknown*) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE MoveTo(RECT*) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE ResizeTo(RECT*, LONG) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE RemoveAllGroupMember() override { return accepted(); }
    HRESULT STDMETHODCALLTYPE get_WithURL(LONG* v) override { return shared(&IQDrawObj::get_WithURL, with_url_, v); }
    HRESULT STDMETHODCALLTYPE put_WithURL(LONG v) override { return pass_on(&IQDrawObj::put_WithURL, v); }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* v) override { return shared(&IQDrawObj::get_URL, url_, v); }
    HRESULT STDMETHODCALLTYPE put_URL(BSTR v) override { return pass_on(&IQDrawObj::put_URL, v); }
    HRESULT STDMETHODCALLTYPE get_WithEdit(LONG* v) override { return shared(&IQDrawObj::get_WithEdit, with_edit_, v); }
    HRESULT STDMETHODCALLTYPE put_WithEdit(LONG v) override { return pass_on(&IQDrawObj::put_WithEdit, v); }
    HRESULT STDMETHODCALLTYPE Navigate(IUnknown*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE ObjectDraw(HDC) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE CreateOleObject(IUnknown*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE Clone(IUnknown** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE IntersectRect(RECT*, LONG*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT, HWND) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE FitSize(HDC) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG* v) override
    {
        return shared(&IQDrawObj::get_CanFitSize, can_fit_size_, v);
    }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage*, LONG) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, LONG) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_OldObject(IUnknown** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE put_OldObject(IUnknown*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_NewObject(IUnknown** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE put_NewObject(IUnknown*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE CloneObject() override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_SysID(SHORT* v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE put_SysID(SHORT) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT, IUnknown** v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG* v) override
    {
        return shared(&IQDrawObj::get_CanDelete, can_delete_, v);
    }
    HRESULT STDMETHODCALLTYPE CreateOleObjectFromData(IDataObject*) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE SelectPenBrush(HDC, LONG, HPEN*, HBRUSH*) override { return accepted(); }
    HRESULT STDMETHODCALLTYPE get_FormattedValue(BSTR* v) override
    {
        return shared(&IQDrawObj::get_FormattedValue, formatted_value_, v);
    }
    HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT* v) override
    {
        return shared(&IQDrawObj::get_LineWidth, line_width_, v);
    }
    HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT v) override { return pass_on(&IQDrawObj::put_LineWidth, v); }
    HRESULT STDMETHODCALLTYPE CreateCache() override { return each(&IQDrawObj::CreateCache); }
    HRESULT STDMETHODCALLTYPE UpdateCache() override { return each(&IQDrawObj::UpdateCache); }
    HRESULT STDMETHODCALLTYPE DeleteCache() override { return each(&IQDrawObj::DeleteCache); }
    HRESULT STDMETHODCALLTYPE get_HasFont(LONG* v) override { return shared(&IQDrawObj::get_HasFont, has_font_, v); }
    HRESULT STDMETHODCALLTYPE get__fontName(BSTR* v) override
    {
        return shared(&IQDrawObj::get__fontName, font_name_, v);
    }
    HRESULT STDMETHODCALLTYPE put__fontName(BSTR v) override { return pass_on_font(&IQDrawObj::put__fontName, v); }
    HRESULT STDMETHODCALLTYPE get__fontSize(SHORT* v) override
    {
        return shared(&IQDrawObj::get__fontSize, font_size_, v);
    }
    HRESULT STDMETHODCALLTYPE put__fontSize(SHORT v) override { return pass_on_font(&IQDrawObj::put__fontSize, v); }
    HRESULT STDMETHODCALLTYPE get__fontBold(LONG* v) override
    {
        return shared(&IQDrawObj::get__fontBold, font_bold_, v);
    }
    HRESULT STDMETHODCALLTYPE put__fontBold(LONG v) override { return pass_on_font(&IQDrawObj::put__fontBold, v); }
    HRESULT STDMETHODCALLTYPE get__fontItalic(LONG* v) override
    {
        return shared(&IQDrawObj::get__fontItalic, font_italic_, v);
    }
    HRESULT STDMETHODCALLTYPE put__fontItalic(LONG v) override { return pass_on_font(&IQDrawObj::put__fontItalic, v); }
    HRESULT STDMETHODCALLTYPE get__fontUnderline(LONG* v) override
    {
        return shared(&IQDrawObj::get__fontUnderline, font_underline_, v);
    }
    HRESULT STDMETHODCALLTYPE put__fontUnderline(LONG v) override
    {
        return pass_on_font(&IQDrawObj::put__fontUnderline, v);
    }
    HRESULT STDMETHODCALLTYPE get__fontStrike(LONG* v) override
    {
        return shared(&IQDrawObj::get__fontStrike, font_strike_, v);
    }
    HRESULT STDMETHODCALLTYPE put__fontStrike(LONG v) override { return pass_on_font(&IQDrawObj::put__fontStrike, v); }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT* v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE put_ObjVersion(SHORT) override { return unsupported(); }
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR* v) override { return unsupported(v); }
    HRESULT STDMETHODCALLTYPE SelectFont(HDC, LONG, HFONT*, INT*) override { return unsupported(); }

    // A value kept by the last rebuild, valid when the selected elements shared it.
    template <typename T> struct Kept {
        T value{};
        bool valid = false;
    };

private:
    // Members that mean nothing for a selection: S_OK with a view, S_FALSE without.
    HRESULT accepted() const { return view_ ? S_OK : S_FALSE; }
    // Members a selection cannot answer: E_NOTIMPL with a view, S_FALSE without.
    HRESULT unsupported() const { return view_ ? E_NOTIMPL : S_FALSE; }
    template <typename T> HRESULT unsupported(T* out) const
    {
        if (out) *out = T{};
        return unsupported();
    }

    // The value every element answers: true with it when at least one answers and all agree.
    template <typename T> bool agree(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(T*), T& value) const;
    bool agree(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(BSTR*), std::u16string& value) const;
    bool agree_date(DATE& value) const;
    RECT union_of_positions() const;

    template <typename T>
    HRESULT shared(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(T*), const Kept<T>& kept, T* out) const;
    HRESULT shared(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(BSTR*), const Kept<std::u16string>& kept,
                   BSTR* out) const;

    template <typename T> HRESULT pass_on(HRESULT (STDMETHODCALLTYPE IQDrawObj::*setter)(T), T value)
    {
        if (!view_) return S_FALSE;
        busy_ = true;
        // A copy: an element's setter may reach back into the record.
        const auto items = items_;
        for (const auto& item : items)
            if (item) (item.get()->*setter)(value);
        dirty_ = true;
        busy_ = false;
        return S_OK;
    }
    // The font members: the kept values stay. The schedule editor's record rebuilds each
    // element's drawing at once; in the form editor the edit step that called it does.
    template <typename T> HRESULT pass_on_font(HRESULT (STDMETHODCALLTYPE IQDrawObj::*setter)(T), T value)
    {
        if (!view_) return S_FALSE;
        const bool update = program_ == MultiSelProgram::schedule_editor;
        const auto items = items_;
        for (const auto& item : items)
            if (item) {
                (item.get()->*setter)(value);
                if (update) item->UpdateCache();
            }
        return S_OK;
    }
    // The text font every element answers, compared by attributes; null when they differ.
    platform::ComPtr<IFontDisp> common_font() const;
    HRESULT each(HRESULT (STDMETHODCALLTYPE IQDrawObj::*member)())
    {
        if (!view_) return S_FALSE;
        const auto items = items_;
        for (const auto& item : items)
            if (item) (item.get()->*member)();
        return S_OK;
    }

    MultiSelProgram program_;
    bool design_tab_pending_ = true;
    platform::ComPtr<IFontDisp> text_font_;  // the form editor's kept common font
    bool text_font_valid_ = false;

    platform::ComPtr<ITablonView> view_;
    std::vector<platform::ComPtr<IQDrawObj>> items_;
    SHORT count_ = 0;
    bool dirty_ = true;
    mutable bool busy_ = false;
    bool system_ = false;

    Kept<OLE_COLOR> frame_color_, back_color_, text_color_, text_bk_color_;
    Kept<LONG> with_fill_, with_frame_, with_text_, with_corner_, with_print_date_, remove_doc_, with_url_, with_edit_,
        can_fit_size_, can_delete_, has_font_, font_bold_, font_italic_, font_underline_, font_strike_;
    Kept<SHORT> line_type_, fill_pattern_, text_align_, corner_x_, corner_y_, arc_type_, line_width_, font_size_;
    Kept<DATE> date_;
    Kept<RECT> position_;
    Kept<std::u16string> name_, date_format_, text_, url_, formatted_value_, font_name_;

    template <typename T> struct KeptNumber {
        HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(T*);
        Kept<T> CMultiSelDrawObj::*kept;
    };
    template <typename T, std::size_t N> void keep_numbers(const KeptNumber<T> (&table)[N]);
};

}  // namespace apps_common

#include "apps_common.h"
