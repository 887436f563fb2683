#pragma once
// CLeaderProp (coclass LeaderProp): the page of the label that an activity or a node carries on
// a leader line. It edits how the label's text is ruled, the kind of leader line and where the
// line leaves the label, and resets a moved label back to its object. Its lists and its sample
// are drawn by the suite's draw helper; without one they stay empty and the page writes nothing.
#include <platform/com/com_ptr.h>

#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <schedra/ids.h>
#include <schedra/iprojleader.h>

#include "net_prop_page.h"

namespace schedra {

class CLeaderProp final : public NetPropPage<CLeaderProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_LeaderProp;

    // Control ids of the page's template.
    static constexpr int kFrameList = 126;
    static constexpr int kKindList = 101;
    static constexpr int kLeft = 1075, kCentre = 1076, kRight = 1077;
    static constexpr int kReset = 1062;
    static constexpr int kSample = 1043;
    static constexpr int kFrameStyles = 5, kKinds = 4;

    CLeaderProp();
    ~CLeaderProp() override;

    // Whether the page has its draw helper (tests take it away to see the page without one).
    IVeltaDrawHelper* draw_helper() const noexcept { return helper_.get(); }
    void drop_draw_helper() { helper_ = nullptr; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    void read_leader();
    void repaint_sample();
    void draw_kind(HDC dc, RECT inner, int kind);
    void draw_frame_style(HDC dc, RECT inner, int style);
    void draw_sample(DRAWITEMSTRUCT* dis);

    platform::ComPtr<IProjLeader> leader_;
    platform::ComPtr<IQRect2> box_;
    SHORT kind_ = 0;
    SHORT frame_style_ = 1;
    SHORT align_ = 1;
    bool offset_set_ = false;
    bool reset_requested_ = false;
    platform::ComPtr<IVeltaDrawHelper> helper_;
};

}  // namespace schedra
