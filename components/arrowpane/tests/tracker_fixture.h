#pragma once
// A view on a fake sheet (an item area 200 wide, a header 40 high, columns and rows of 20) with
// a current layer, whose left press on the network pane runs the tracker a test gives it: the
// press goes through the view's own click path and reaches the tracker as its edit.
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "trackers.h"
#include "view_fixture.h"

namespace arrowpane_test {

class TrackerFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        view_ = view_on_sheet(network_sheet(40, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        v_ = impl(view_.get());
        v_->UpdateLayout();
        // Only the edits of a network click run it (not the button-up or menu edits).
        v_->edit_handler = [this](arrowpane::ViewEdit e, const arrowpane::ViewEditRequest& r) {
            if (!on_press || e > arrowpane::ViewEdit::AreaZoom) return false;
            result = on_press(r.pt);
            return result;
        };
        steps.clear();
    }
    void TearDown() override
    {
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
    static std::string rect_text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    ComPtr<IProjView> view_;
    ComPtr<IProjLayer> layer_;
    arrowpane::CProjView* v_ = nullptr;
    std::function<bool(POINT)> on_press;  // runs on a press of the network pane
    bool result = false;
};

}  // namespace arrowpane_test
