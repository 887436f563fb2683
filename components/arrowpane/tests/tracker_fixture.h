#pragma once
// A view on a fake sheet (an item area 200 wide, a header 40 high, columns and rows of 20) with
// a current layer, whose left press runs the tracker a test gives it.
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "trackers.h"
#include "view_fixture.h"

#include <schedra/not_implemented_faces.h>

namespace arrowpane_test {

// A sheet of equal columns and of item rows `heights` row units high, as the trackers ask it:
// a cell is a column with the pixel offset in it and an item row with the row unit in it.
class GridSheet final : public platform::ComObject<GridSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    arrowpane::SheetFigures f;
    std::vector<SHORT> heights;
    std::vector<ComPtr<IUnknown>> items;

    HRESULT get_Columns(LONG, LONG* p) override { return *p = f.columns, S_OK; }
    HRESULT get_Rows(LONG, LONG* p) override { return *p = f.rows, S_OK; }
    HRESULT get_RowHeaderWidth(LONG, LONG* p) override { return *p = f.row_header_width, S_OK; }
    HRESULT get_ColumnHeaderHeight(LONG, LONG* p) override { return *p = f.column_header_height, S_OK; }
    HRESULT get_ColumnUnitWidth(LONG, LONG* p) override { return *p = f.column_width, S_OK; }
    HRESULT get_RowUnitHeight(LONG, LONG* p) override { return *p = f.row_height, S_OK; }
    HRESULT get_UnitPerPage(LONG* p) override { return *p = f.unit_per_page, S_OK; }
    HRESULT get_LeftColumn(LONG, LONG* p) override { return *p = f.left_column, S_OK; }
    HRESULT put_LeftColumn(LONG, LONG v) override { return f.left_column = v, S_OK; }
    HRESULT get_RightColumn(LONG, LONG* p) override { return *p = f.right_column, S_OK; }
    HRESULT get_TopRow(LONG, LONG* p) override { return *p = f.top_row, S_OK; }
    HRESULT put_TopRow(LONG, LONG v) override { return f.top_row = v, S_OK; }
    HRESULT get_BottomRow(LONG, LONG* p) override { return *p = f.bottom_row, S_OK; }
    HRESULT get_ItemFieldWidth(LONG, LONG* p) override { return *p = f.item_field_width, S_OK; }
    HRESULT get_ItemCount(SHORT* p) override { return *p = static_cast<SHORT>(heights.size()), S_OK; }
    HRESULT get_ItemHeight(SHORT i, SHORT* p) override
    {
        if (i < 0 || i >= static_cast<SHORT>(heights.size())) return E_INVALIDARG;
        return *p = heights[i], S_OK;
    }
    HRESULT get_ItemObject(SHORT i, IUnknown** p) override
    {
        *p = nullptr;
        if (i < 0 || i >= static_cast<SHORT>(items.size())) return E_INVALIDARG;
        return items[i].copy_to(p);
    }
    HRESULT get_ItemVisibility(SHORT, LONG* p) override { return *p = 1, S_OK; }
    HRESULT _LPtoSH(SHORT dir, LONG z, LONG* seg, LONG* off, LONG, LONG) override
    {
        if (dir == 0) {
            if (z < f.row_header_width || f.column_width <= 0) return E_FAIL;
            *seg = f.left_column + (z - f.row_header_width) / f.column_width;
            *off = (z - f.row_header_width) % f.column_width;
            return S_OK;
        }
        LONG top = f.column_header_height - f.top_row * f.row_height;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const LONG bottom = top + heights[i] * f.row_height;
            if (z >= top && z < bottom) {
                *seg = static_cast<LONG>(i);
                *off = (z - top) / f.row_height;
                return S_OK;
            }
            top = bottom;
        }
        return E_FAIL;
    }
    HRESULT _SHtoLP(SHORT dir, LONG seg, LONG off, LONG* pos, LONG) override
    {
        if (dir == 0) {
            *pos = f.row_header_width + (seg - f.left_column) * f.column_width + off;
            return S_OK;
        }
        LONG rows = 0;
        for (LONG i = 0; i < seg && i < static_cast<LONG>(heights.size()); ++i)
            rows += heights[i];
        *pos = f.column_header_height + (rows - f.top_row + off) * f.row_height;
        return S_OK;
    }
    HRESULT LPtoSH(LONG x, LONG y, LONG* column, LONG* offset, LONG* row, LONG* slot, LONG) override
    {
        if (y < f.column_header_height || FAILED(_LPtoSH(0, x, column, offset, 0, 0))) return E_FAIL;
        return _LPtoSH(1, y, row, slot, 0, 0);
    }
    HRESULT SHtoLP(LONG column, LONG offset, LONG row, LONG slot, LONG* x, LONG* y, LONG) override
    {
        _SHtoLP(0, column, offset, x, 0);
        return _SHtoLP(1, row, slot, y, 0);
    }
};

class TrackerFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        doc_ = new_document();
        grid_ = GridSheet::make();
        grid_->f = network_sheet(40, 20);
        grid_->heights.assign(20, 1);
        ForwardingDocument& shown = attachable(doc_.get());
        shown.sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(grid_.get()));
        view_ = host();
        ASSERT_EQ(view_->Attach(&shown), S_OK);
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        v_ = impl(view_.get());
        v_->UpdateLayout();
        // A left press (or a second one soon after) runs the tracker in place of the view's own click handling, which would
        // select, hit-test and notify around it.
        HWND hwnd = v_->control_window();
        own_proc_ = hwnd->set_proc({});
        hwnd->set_proc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if ((m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) && on_press) {
                // As the view's callers do: the hover test may hold the capture.
                ReleaseCapture();
                result = on_press(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                return 0;
            }
            return own_proc_ ? own_proc_(h, m, w, l) : DefWindowProc(h, m, w, l);
        });
        steps.clear();
    }
    void TearDown() override
    {
        if (IsWindow(v_->control_window())) v_->control_window()->set_proc(own_proc_);
        view_->Detach();
        ViewFixture::TearDown();
    }
    // Plays the script on the view's window.
    void play(const std::string& script)
    {
        result = false;
        platform::ui::InputPlayer player(v_->control_window());
        ASSERT_TRUE(player.play(script, 5000)) << player.error();
        platform::ui::pump_messages();
    }
    QRgb pixel(POINT p) const { return platform::ui::screenshot(v_->control_window()).pixel(p.x, p.y) & 0xFFFFFFu; }
    // The network pane as it shows now.
    QImage network_picture() const
    {
        return platform::ui::screenshot(v_->control_window()).copy(200, 40, 600, 360);
    }
    // Where two pictures of the view differ ("" when they are the same).
    static std::string difference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size()) return "sizes differ";
        RECT box{INT_MAX, INT_MAX, -1, -1};
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                               std::max<LONG>(box.bottom, y)};
        return box.right < 0 ? std::string() : rect_text(box);
    }
    static std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    static std::string rect_text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    ComPtr<IProjView> view_;
    ComPtr<GridSheet> grid_;
    ComPtr<IProjLayer> layer_;
    arrowpane::CProjView* v_ = nullptr;
    std::function<bool(POINT)> on_press;  // runs on a left press of the view
    platform::ui::WindowProc own_proc_;
    bool result = false;
};

}  // namespace arrowpane_test
