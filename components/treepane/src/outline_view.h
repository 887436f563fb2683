#pragma once
// COutlineView: the outline view control. It lists a project's outlines (named spans between a
// start node and an end node) beside the network: on the left one cell per outline with its
// name, on the right one bar per outline over the same calendar header and holiday shading as
// the network, so that the bars line up with the network's columns. It follows the project's
// change notices, scrolls with the network horizontally (its own horizontal scroll writes the
// sheet's left column and asks the project to tell the other views), and renames, deletes and
// opens the item-area property frame, each change one undo step of the project's engine.
#include <common/event_source.h>
#include <common/persist_storage.h>
#include <common/persistent_object.h>
#include <common/site_faces.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/gdi/owner.h>
#include <platform/ui/control.h>

#include <chronoruler/iqtimescale.h>
#include <functional>
#include <penline/iveltadrawhelper.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojoutlines.h>
#include <schedra/iqsheetdc.h>
#include <span>
#include <treepane/treepane.h>

namespace treepane {

// The layout values, recomputed on every paint, after the change notices that move the sheet
// and by scrolling.
struct OutlineLayout {
    LONG columns = 100;
    LONG W = 200;  // item strip width
    LONG H = 0;    // header height
    LONG cu = 20;  // column unit width
    LONG r = 20;   // row unit height
    LONG unit_per_page = 100;
    LONG left_column = 0;
    LONG right_column = 99;
    LONG item_field_width = 0;
    LONG title_len = 30;
    LONG char_width = 0;
    LONG rows = 0;
    LONG max_top_row = 0;
    LONG node_radius = 1;
    LONG arrow_length = 3;
    LONG h_page = 1;
    LONG h_line = 4;
    LONG v_line = 1;
    LONG v_page = 5;
    LONG right_extent = 0;
    LONG bottom_extent = 0;
};

// The control's commands: the context menu's delete and the item-area frame, which the host
// sends.
inline constexpr UINT kCmdDeleteOutline = 32793;
inline constexpr UINT kCmdItemAreaFrame = 32789;

// Opens a property frame; tests replace it to see the caption and pages. The default is the
// suite's stock frame.
using OutlineFrameFn =
    std::function<HRESULT(HWND owner, LPCOLESTR caption, IUnknown* object, std::span<const CLSID> pages)>;
OutlineFrameFn SetOutlineFrameForTests(OutlineFrameFn frame);

// The font rule of the drawing steps: a font's logical font scaled for a raster display of the
// given resolution (when `display`) and sized by the project's screen font size.
LOGFONTW OutlineDrawingFont(LOGFONTW lf, bool display, int dpi, SHORT screen_font_size);

class COutlineView;
// Besides its own faces, what a container expects of a stored control: its extent kept by
// stream and storage, the safe-for-scripting answer, the (silent) event interface's connection
// point and the class information.
using OutlineViewFaces = platform::ui::ControlObject<
    COutlineView, IOutlineView, IPropertyNotifySink, common::IPersistStreamInitImpl<COutlineView>,
    common::IPersistStorageImpl<COutlineView>, common::ObjectSafetyImpl,
    common::EventSourceImpl<DIID__IOutlineViewEvents>,
    platform::ProvideClassInfo2Impl<COutlineView, CLSID_COutlineView, IOutlineView, DIID__IOutlineViewEvents>>;

class COutlineView : public OutlineViewFaces {
    using StreamFace = common::IPersistStreamInitImpl<COutlineView>;
    using StorageFace = common::IPersistStorageImpl<COutlineView>;

public:
    static constexpr const CLSID& kClassId = CLSID_COutlineView;
    static CLSID control_class_id() { return CLSID_COutlineView; }
    // The members scripts reach by name, which the class information describes.
    static std::span<const platform::DispMember> dispatch_table(const IOutlineView*);

    HRESULT final_construct() override;
    void final_release() override;
    ~COutlineView() override;

    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // IDispatch: the control answers its own four names.
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* arg_err) override;

    // IOutlineView
    HRESULT Init() override;
    HRESULT Attach(IUnknown* pDocUnk) override;
    HRESULT Detach() override;

    // IPropertyNotifySink: the attached project's change notices.
    HRESULT OnChanged(DISPID dispID) override;
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    // IOleControl: the accelerators are announced, and a mnemonic is taken while focused.
    HRESULT OnMnemonic(MSG* msg) override;
    // IOleInPlaceObject: the clip rectangle is the visible rectangle of the layout.
    HRESULT SetObjectRects(LPCRECT pos, LPCRECT clip) override;

    // Persistence: the control stores no properties of its own, only its extent, so a new
    // extent is an unsaved change.
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    using StorageFace::InitNew;
    using StorageFace::Load;
    using StorageFace::Save;
    using StorageFace::SaveCompleted;
    using StreamFace::InitNew;
    using StreamFace::Load;
    using StreamFace::Save;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT SetContentExtent(LPSIZEL size) override;

    // ---- for the library's tests ----
    const OutlineLayout& layout() const { return layout_; }
    void Layout(const RECT& visible);
    using platform::ui::ViewObjectFace<COutlineView>::Draw;  // the view object's Draw, beside this one
    void Draw(HDC target, const RECT& bounds);
    LONG top_row() const { return top_row_; }
    SHORT selected_outline() const { return selected_; }
    IUnknown* document() const { return document_.get(); }
    SHORT screen_font_size() const { return screen_font_size_; }
    DWORD advise_cookie() const { return cookie_; }
    // The vertical scroll bar as the control last set it (the platform's bar keeps no empty
    // range, so it reads back 0 to 0 for 0 to -1).
    const SCROLLINFO& vertical_bar() const { return vertical_bar_; }
    // Drawing straight into the target, as when the back buffer cannot be made.
    void set_back_buffer(bool on) { back_buffer_on_ = on; }
    // Scrolls by whole rows, as the vertical scroll bar's line steps do.
    void ScrollRows(int rows)
    {
        for (int i = 0; i < (rows < 0 ? -rows : rows); ++i)
            on_vscroll(rows < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    // The outline whose cell holds the point (client coordinates), -1 for none.
    int OutlineAt(POINT pt) const;
    // The cell of outline i, from x = 0 to the item strip's width.
    RECT CellOf(int index) const;

protected:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

private:
    HRESULT fetch_sheet_faces();
    RECT visible_rect() const;
    void relayout();
    void update_scroll_bars();
    void invalidate(bool erase);
    HFONT make_font(HDC dc, IUnknown* font_object) const;
    // The project's outline list, asked for at each use: restoring an undo step gives the project
    // a new list.
    platform::ComPtr<IProjOutlines> outlines() const;
    SHORT outline_count() const;
    platform::ComPtr<IRostelField> first_column() const;
    void paint_steps(HDC dc, const RECT& R);
    void paint_names(HDC dc, const RECT& R);
    void paint_bars(HDC dc);
    void paint_calendar(HDC dc, bool holidays);

    void on_vscroll(int code, int thumb);
    void on_hscroll(int code, int thumb);
    void on_wheel(int delta, bool shift);
    void on_left_down(POINT pt);
    void on_right_down(POINT pt);
    void on_double_click(POINT pt);
    bool on_delete();
    bool on_item_area_frame();

    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<IPlanwork> plan_;
    platform::ComPtr<IQSheetDC> sheet_;
    platform::ComPtr<IQTimeScale> scale_;
    platform::ComPtr<IQCalSet> cal_set_;
    platform::ComPtr<IRostelFieldSet> fields_;
    platform::ComPtr<IVeltaDrawAttr> attr_;
    platform::ComPtr<IVeltaDrawHelper> helper_;
    DWORD cookie_ = 0;
    SHORT screen_font_size_ = 10;
    OutlineLayout layout_;
    LONG top_row_ = 0;
    SHORT selected_ = -1;
    RECT visible_{0, 0, 0, 0};
    bool has_visible_ = false;
    bool back_buffer_on_ = true;
    platform::GdiOwner<HBITMAP> buffer_bitmap_;
    platform::GdiOwner<HDC> buffer_dc_;
    HGDIOBJ buffer_old_ = nullptr;
    SIZE buffer_size_{0, 0};
    platform::GdiOwner<HBRUSH> mark_brush_;
    HACCEL accelerators_ = nullptr;
    SCROLLINFO vertical_bar_{};
};

}  // namespace treepane
