#pragma once
// CTablonView (TablonView): the form view control's object. It attaches to a form document (or
// several), keeps the selection and the undo history, shares its display settings with a
// TablonImpl and the form-editor defaults, and listens to the change notices of the document,
// the settings and the printer service. Its window (tablon_window.cpp) shows the paper at the
// zoom or fitted whole; the editing commands on the selection are in tablon_edit.cpp, printing
// (DoPrint, DoPrintEx and IPrint) in tablon_print.cpp.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/print.h>
#include <platform/ui/control.h>
#include <platform/ui/data_transfer.h>

#include <map>
#include <memory>
#include <presetta/ispooleryservice.h>
#include <span>
#include <string>
#include <tablonpane/itablonview.h>
#include <tablonpreset/itablonimpl.h>
#include <tablonpreset/itablonsystem.h>
#include <vector>

#include "command.h"
#include "tablon_print.h"
#include "tablon_render.h"

namespace tablonpane {

// The view's change sink, as a face of the object.
class ViewSinkFace : public IPropertyNotifySink {
public:
    using interface_type = IPropertyNotifySink;
};

// The control as a data source: what it copies is offered from its own cache.
class ViewDataFace : public IDataObject {
public:
    using interface_type = IDataObject;
};

// The control as a printable object: it prints its form over the printer sheets of each page.
class ViewPrintFace : public IPrint {
public:
    using interface_type = IPrint;
};

class CTablonView : public platform::ui::ControlObject<CTablonView, platform::DispatchImpl<CTablonView, ITablonView>,
                                                       ViewSinkFace, ViewDataFace, ViewPrintFace,
                                                       platform::ui::OleDocumentFace<CTablonView>,
                                                       platform::ui::OleDocumentViewFace<CTablonView>>,
                    public CommandView {
public:
    CTablonView();
    ~CTablonView() override;

    static std::span<const platform::DispMember> dispatch_table(const ITablonView*);

    // Paper and grid limits (form units).
    static constexpr LONG kMinPaper = 100, kMaxPaper = 32000, kMinGrid = 10, kMaxGrid = 200;

    HRESULT get_Full(LONG* pVal) override { return get(full_, pVal); }
    HRESULT put_Full(LONG newVal) override { return put_setting(full_, newVal, &ITablonImpl::put_Full); }
    HRESULT get_Grid(LONG* pVal) override { return get(grid_, pVal); }
    HRESULT put_Grid(LONG newVal) override { return put_setting(grid_, newVal, &ITablonImpl::put_Grid); }
    HRESULT get_CenterLine(LONG* pVal) override { return get(center_line_, pVal); }
    HRESULT put_CenterLine(LONG newVal) override
    {
        return put_setting(center_line_, newVal, &ITablonImpl::put_CenterLine);
    }
    HRESULT get_PrinterOffset(LONG* pVal) override { return get(printer_offset_, pVal); }
    HRESULT put_PrinterOffset(LONG newVal) override
    {
        return put_setting(printer_offset_, newVal, &ITablonImpl::put_PrinterOffset);
    }
    HRESULT get_Scale(SHORT* pVal) override { return get(scale_, pVal); }
    HRESULT put_Scale(SHORT newVal) override { return put_setting(scale_, newVal, &ITablonImpl::put_Scale); }
    HRESULT Attach(IUnknown* pUnk) override;
    HRESULT Detach() override;
    HRESULT get_Tool(SHORT* pVal) override;
    HRESULT put_Tool(SHORT newVal) override;
    HRESULT get_PrintService(IUnknown** ppUnk) override;
    HRESULT put_PrintService(IUnknown* pUnk) override;
    HRESULT get_TablonDocument(IUnknown** ppUnk) override;
    HRESULT put_TablonDocument(IUnknown*) override { return document_ ? E_NOTIMPL : E_FAIL; }
    HRESULT get_PaperWidth(LONG* pVal) override { return get(paper_width_, pVal); }
    HRESULT put_PaperWidth(LONG newVal) override;
    HRESULT get_PaperHeight(LONG* pVal) override { return get(paper_height_, pVal); }
    HRESULT put_PaperHeight(LONG newVal) override;
    HRESULT get_GridWidth(LONG* pVal) override { return get(grid_width_, pVal); }
    HRESULT put_GridWidth(LONG newVal) override { return put_grid(newVal, true); }
    HRESULT get_GridHeight(LONG* pVal) override { return get(grid_height_, pVal); }
    HRESULT put_GridHeight(LONG newVal) override { return put_grid(newVal, false); }
    HRESULT SetAspect(LONG cx, LONG cy, LONG bResizeFont) override;
    HRESULT get_CursorPosition(LONG* pVal) override;
    HRESULT put_CursorPosition(LONG newVal) override
    {
        return put_setting(cursor_position_, newVal, &ITablonImpl::put_CursorPosition);
    }
    HRESULT Undo() override;
    HRESULT Redo() override;
    HRESULT get_CanUndo(LONG* pVal) override;
    HRESULT put_CanUndo(LONG) override { return E_NOTIMPL; }
    HRESULT get_CanRedo(LONG* pVal) override;
    HRESULT put_CanRedo(LONG) override { return E_NOTIMPL; }
    // Accepted and ignored: the history keeps 100 chains.
    HRESULT get_HistoryCount(LONG*) override { return S_OK; }
    HRESULT put_HistoryCount(LONG) override { return S_OK; }
    HRESULT get_ViewingOnly(LONG*) override { return S_OK; }
    HRESULT put_ViewingOnly(LONG) override { return S_OK; }
    HRESULT get_PhysPaperOnly(LONG*) override { return S_OK; }
    HRESULT put_PhysPaperOnly(LONG) override { return S_OK; }
    // The editing commands on the selection (tablon_edit.cpp).
    HRESULT get_CanMoveBack(LONG* pVal) override;
    HRESULT get_CanMoveFront(LONG* pVal) override;
    HRESULT get_CanMoveToBack(LONG* pVal) override;
    HRESULT get_CanMoveToFront(LONG* pVal) override;
    HRESULT OnMoveBack() override;
    HRESULT OnMoveFront() override;
    HRESULT OnMoveToBack() override;
    HRESULT OnMoveToFront() override;
    HRESULT OnObjectGroup() override;
    HRESULT get_BackColor(OLE_COLOR* pVal) override;
    HRESULT put_BackColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_CanEdit(LONG* pVal) override { return get(can_edit_, pVal); }
    HRESULT put_CanEdit(LONG newVal) override;
    HRESULT get_CanNavigate(LONG* pVal) override;
    HRESULT OnNavigate() override;
    HRESULT get_CanCutCopy(LONG* pVal) override { return get_CanDelete(pVal); }
    // The clipboard (tablon_clipboard.cpp).
    HRESULT DoCopy() override;
    HRESULT DoCut() override;
    HRESULT DoPaste() override;
    HRESULT get_CanPasteSpecial(LONG* pVal) override;
    HRESULT DoPasteSpecial() override;
    // ---- IDataObject: the cache of the last copy (the form format); the rest is not offered ----
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* pdwConnection) override
    {
        if (pdwConnection) *pdwConnection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override
    {
        if (out) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    // ---- IOleObject: the selection rendered into the cache, answered as the control's data ----
    HRESULT GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    HRESULT Init() override;
    HRESULT Refresh() override;
    HRESULT SelectAll() override;
    HRESULT OnDelete() override;
    HRESULT GetGroupText(BSTR* pbstrText) override;
    HRESULT OnTextFitSize() override;
    HRESULT get_CanFitSize(LONG* pVal) override;
    HRESULT OnLogPaperSize() override;
    HRESULT GetUndoMenuText(BSTR* pbstrText) override;
    HRESULT GetRedoMenuText(BSTR* pbstrText) override;
    HRESULT put_Semapho(LONG newVal, IUnknown* pUnk) override;
    HRESULT ClearCommands() override;
    HRESULT get_CanGroup(LONG* pVal) override;
    HRESULT get_CanProperty(LONG* pVal) override;
    HRESULT OnProperty(HWND hWnd) override;
    HRESULT SetTablonSystemData(IUnknown* pUnk) override;
    HRESULT GetTablonSystemData(IUnknown* pUnk) override;
    HRESULT get_MultiPaper(LONG* pVal) override { return get(multi_paper_, pVal); }
    HRESULT put_MultiPaper(LONG newVal) override
    {
        return put_setting(multi_paper_, newVal, &ITablonImpl::put_MultiPaper);
    }
    HRESULT AttachAttr(IUnknown* pUnk) override;
    HRESULT DetachAttr() override;
    HRESULT AttachMulti(IUnknown* pUnk) override;
    HRESULT DetachMulti(IUnknown* pUnk) override;
    HRESULT DetachAll() override;
    // Printing (tablon_print.cpp): through the printer service's print dialog, or on the
    // printer, pages and copies given. Each copy is one print job.
    HRESULT DoPrint(BSTR bstrAppName, BSTR bstrDocName) override;
    HRESULT DoPrintEx(BSTR bstrAppName, BSTR bstrDocName, BSTR bstrDevName, BSTR bstrPName, SHORT nFromPage,
                      SHORT nToPage, SHORT nCopies) override;
    HRESULT get_CanDelete(LONG* pVal) override;
    // Renders the attached form into a caller's context (a metafile, a host's picture) over the
    // rectangle: the paper's frame and the objects, without guides or selection marks.
    HRESULT Draw(HDC hOleDC, LONG nLeft, LONG nTop, LONG nRight, LONG nBottom) override;
    using platform::ui::ViewObjectFace<CTablonView>::Draw;  // the view object's Draw, beside this one
    HRESULT ViewInit(SHORT nMode) override;
    HRESULT SetDocument(IUnknown* pDocUnk) override;
    HRESULT get_SelCount(SHORT* pVal) override;
    HRESULT Selections(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT DoLayout(SHORT nCmdID) override;
    HRESULT get__sysTool(SHORT* pVal) override;
    HRESULT put__sysTool(SHORT newVal) override;
    HRESULT SetContentsPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2) override;
    HRESULT get_IsDraw(LONG* pVal) override { return get(is_draw_, pVal); }
    HRESULT put_IsDraw(LONG newVal) override { return put(is_draw_, newVal); }

    // ---- IPrint (tablon_print.cpp) ----
    HRESULT SetInitialPageNum(LONG nFirstPage) override;
    HRESULT GetPageInfo(LONG* pnFirstPage, LONG* pcPages) override;
    // One print job: every printer sheet of the page set's first range on the target device.
    // Answers the failure of StartDoc, StartPage or EndPage (E_ABORT when the progress dialog
    // was cancelled), E_POINTER without a page set.
    HRESULT Print(DWORD grfFlags, DVTARGETDEVICE** pptd, PAGESET** ppPageSet, STGMEDIUM* pstgmOptions,
                  IContinueCallback* pcallback, LONG nFirstPage, LONG* pcPagesPrinted, LONG* pnLastPage) override;
    // The progress dialog of the running print (null outside one).
    CTablonPrintingDlg* printing_dialog() const { return printing_dlg_.get(); }
    // The sheet layout the last print or re-layout used.
    const SheetLayout& sheet_layout() const { return layout_; }

    // IPropertyNotifySink: the notices of the document, the settings and the printer service.
    HRESULT OnChanged(DISPID dispID) override;
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    // CommandView
    ITablonDocument* command_document() override { return document_tablon_.get(); }
    std::vector<IUnknown*>& command_selection() override { return selection_; }
    CCommandProcessor& command_history() override { return *history_; }
    void command_relayout() override { relayout_for_paper(); }
    void command_invalidate() override { invalidate(); }
    void command_shared_change() override;
    bool command_document_clean() override;
    // After an undo or a redo: back where the form was saved, the form is unchanged again.
    void mark_clean_when_back();
    // After an undo or a redo of this control: the clean mark as above, then the form's notice
    // that it changed.
    void after_replay();

    // ---- the window (tablon_window.cpp) ----
    static CLSID control_class_id();
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    HRESULT SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    // Paints the view into `dc` over `bounds` with the form renderer: the grey around the paper,
    // the paper, the grid, the draw objects and the guide lines.
    void OnDrawForm(HDC dc, const RECT& bounds);
    // Draws the selection tracker of a drawn object when it is selected and editable.
    void mark_selected(HDC dc, IQDrawObj* object);
    // Maps form units onto the target rectangle of the DC: the whole paper fitted (Full, which
    // also sets Scale to the effective zoom) or at Scale with the scroll position.
    void map_paper(HDC dc, const RECT& target);
    // What the mapping and the paint read of the view: paper, mode, zoom, scroll position and
    // the printer sheets.
    PaperView paper_view() const;
    // The paper in window pixels after the last layout, and the scroll state.
    const RECT& paper_device_rect() const { return extent_; }
    bool scrolling(bool horizontal) const { return horizontal ? scroll_h_ : scroll_v_; }
    // The window's scroll members, public for the host's wheel and the tests.
    LRESULT ScrollByCode(UINT codes, int pos);
    bool ScrollByDelta(int dx, int dy);
    void Zoom(POINT p, int old_scale, int new_scale);
    // The cursor-position tip: its window (null until the mouse first moves over the control),
    // whether it shows, and its text.
    HWND cursor_tip() const { return tip_; }
    bool cursor_tip_shown() const { return tip_shown_; }
    const std::u16string& cursor_tip_text() const { return tip_text_; }

    // The pieces the window will use: how often the view re-laid out and what it last scrolled to.
    int relayouts() const { return relayouts_; }

    // ---- editing on the selection (tablon_edit.cpp) ----
    // Groups the selected objects that can be deleted into `group` (a new draw object, whose
    // reference the form takes over), which becomes the only selected object; one action.
    void GroupSelection(IUnknown* group);
    // Puts the members of `group` back into the form at the group's place, selected; one action.
    void Ungroup(IUnknown* group);
    // Makes `object` the only selected object; one action.
    void SelectOnly(IUnknown* object);

private:
    // The mouse editing (draw_tool.cpp) works on the selection, the history and the window.
    friend class CDrawTool;
    // The form's objects, enumerable in their drawing order (the form itself, also when the view
    // is attached to a document holding it).
    IUnknown* form_objects() const { return static_cast<ITablonDocument*>(document_tablon_.get()); }
    // The clipboard's pieces: the selection saved as the form format, and the pastes.
    HRESULT render_selection(IStorage** out);
    // Empties the cache and fills it with the selection in the form format.
    HRESULT cache_selection();
    HRESULT paste_objects(const std::vector<IUnknown*>& added);
    HRESULT paste_storage(IStorage* storage);
    HRESULT paste_picture(IDataObject* data, CLIPFORMAT format);
    // An embedded object made from the one the data offers, as a new element.
    HRESULT paste_embedded(IDataObject* data);

    template <typename V> static HRESULT get(const V& value, V* out)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    template <typename V> static HRESULT put(V& value, V newVal)
    {
        value = newVal;
        return S_OK;
    }
    template <typename V> HRESULT put_setting(V& value, V newVal, HRESULT (STDMETHODCALLTYPE ITablonImpl::*put)(V))
    {
        value = newVal;
        if (settings_) {
            (settings_.get()->*put)(newVal);
            // The settings' notice comes back and re-lays the view out.
            settings_->NotifyChanged();
        } else {
            relayout_for_paper();
        }
        return S_OK;
    }
    HRESULT put_grid(LONG newVal, bool width);
    void relayout_for_paper();
    // The window's part of a re-layout: the paper's device rectangle, the scroll steps and bars.
    void relayout_window();
    void recalc_scroll_bars();
    void set_steps(const RECT& client);
    void invalidate();
    bool on_wheel(WPARAM wp, LPARAM lp);
    void on_mouse_move(POINT at);
    void show_cursor_tip(bool show);
    bool on_command(WORD id);
    void on_destroy();
    void load_view_settings();
    void clear_selection() { selection_.clear(); }
    // Takes the history of another view of the same form (no host engine) or starts an empty
    // one of its own for the attached document.
    void join_history(IUnknown* document);
    // Leaves a shared history to the views that stay, or empties its own.
    void leave_history();
    // Adds a step of the view's own history; none while the host's undo engine keeps it.
    void record(unsigned name_id, long kind, IUnknown* object);
    // Tells the document (and through it the host) that the selection changed.
    void report_selection();
    LONG can_move(bool towards_back) const;
    HRESULT move_selection(bool towards_back, bool to_end);
    bool is_multi(IUnknown* unk) const;
    HRESULT fail_attach(int which, HRESULT hr);
    void prepare_form(ITablonDocument* form);
    HRESULT advise(IUnknown* source, DWORD* cookie);
    void unadvise(IUnknown* source, DWORD& cookie);
    void release_service();
    // The print run of DoPrint and DoPrintEx once the pages and the printer are known.
    HRESULT run_print_job(BSTR app, BSTR doc, std::u16string_view device, std::u16string_view port, SHORT from,
                          SHORT to, SHORT copies);
    // Draws one printer sheet (an index over the whole job) as the window paints the form,
    // without guides or selection marks.
    void draw_sheet(HDC dc, LONG sheet);

    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<ITablonDocument> document_tablon_;
    DWORD document_cookie_ = 0;
    std::vector<platform::ComPtr<IUnknown>> multi_;
    std::map<IUnknown*, DWORD> multi_cookies_;
    platform::ComPtr<ITablonImpl> settings_;
    DWORD settings_cookie_ = 0;
    platform::ComPtr<ISpooleryService> service_;
    DWORD service_cookie_ = 0;
    platform::ComPtr<IFontDisp> form_font_;
    HACCEL accelerators_ = nullptr;
    // The renderer, the four guide pens (from the form-editor defaults) and how printer sheets
    // tile the paper (from the printer service at each re-layout).
    FormRenderer renderer_;
    GuidePens pens_;
    SheetLayout layout_;

    LONG full_ = 1, grid_ = 1, printer_offset_ = 1, center_line_ = 1, multi_paper_ = 1, cursor_position_ = 0;
    SHORT scale_ = 100;
    LONG paper_width_ = 0, paper_height_ = 0;
    LONG grid_width_ = 50, grid_height_ = 50;
    LONG margin_left_ = 0, margin_top_ = 0, margin_right_ = 0, margin_bottom_ = 0;
    LONG can_edit_ = 1, is_draw_ = 1;
    std::vector<IUnknown*> selection_;
    // The verb numbers the last object menu listed, by command from 57872 on.
    std::vector<LONG> menu_verbs_;
    // The history: the view's own, or the one every view of the same form shares.
    std::shared_ptr<CCommandProcessor> history_ = std::make_shared<CCommandProcessor>();
    // The last rendering of the selection, kept until the next one or the control's end.
    platform::ui::DataCache clip_cache_;
    int relayouts_ = 0;

    // The window's geometry: the paper in pixels, the scroll steps and which bars are in use.
    RECT extent_{0, 0, 0, 0};
    LONG page_x_ = 0, page_y_ = 0, line_x_ = 0, line_y_ = 0;
    bool scroll_h_ = false, scroll_v_ = false;
    bool recalculating_ = false;
    bool panning_ = false;
    POINT pan_from_{0, 0};
    HWND tip_ = nullptr;
    bool tip_shown_ = false;
    std::u16string tip_text_;

    // Printing: the page range, the flag set while a print or a Draw runs, the sheet being
    // printed, the names of the job and its progress dialog.
    LONG first_page_ = 1, last_page_ = 1;
    bool printing_ = false;
    LONG page_ = 0, sheet_index_ = 0;
    std::u16string app_name_, doc_name_;
    std::unique_ptr<CTablonPrintingDlg> printing_dlg_;
    // Whether a DoPrint or DoPrintEx run is on, and whether it already showed its failed-page message.
    bool job_run_ = false, job_failure_shown_ = false;
    // The copies one document holds: all of them for a printer that writes a file (the PDF
    // printer), where a document per copy would ask for a file per copy; else 1.
    LONG copies_in_document_ = 1;
};

}  // namespace tablonpane
