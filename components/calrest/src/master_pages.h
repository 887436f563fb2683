#pragma once
// The holiday property pages. YMasterProp and WMasterProp edit one yearly or weekly master
// through the editor control of its kind: every click changes the master at once, the page's
// dirty state only tells the frame that something was touched, Apply commits nothing and a
// cancelled frame keeps the clicks. YMstLibProp shows an empty name list.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <calrest/ids.h>
#include <calrest/imstview.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <string_view>

#include "control_host.h"

namespace calrest {

struct YearPageKind {
    using MasterFace = IYMaster;
    using View = IYMstView;
    static constexpr const CLSID& view_clsid() { return CLSID_YMstView; }
    static constexpr int kControl = 219;
    static constexpr RECT kControlRect{93, 0, 187, 184};  // x, y, width, height in dialog units
    // The identifiers of the grid's cells.
    static constexpr UINT_PTR kFirstCell = 0;
    static constexpr UINT_PTR kLastCell = 371;
    // The weekly page also reports itself clean once its control holds the master.
    static constexpr bool kCleanAfterAttach = false;
    static std::u16string_view title();
};

struct WeekPageKind {
    using MasterFace = IWMaster;
    using View = IWMstView;
    static constexpr const CLSID& view_clsid() { return CLSID_WMstView; }
    static constexpr int kControl = 216;
    static constexpr RECT kControlRect{126, 39, 130, 115};
    static constexpr UINT_PTR kFirstCell = 1000;
    static constexpr UINT_PTR kLastCell = 1034;
    static constexpr bool kCleanAfterAttach = true;
    static std::u16string_view title();
};

// Answers WM_STYLECHANGING of the ordinary style with 1 (the base keeps WS_EX_CONTROLPARENT in
// the extended style); true when it answered.
bool answer_style_change(UINT msg, WPARAM wp, LRESULT& result);

template <typename K> class CMasterProp : public platform::ui::PropertyPageImpl<CMasterProp<K>> {
public:
    CMasterProp();

    HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    // Runs whether or not the page is dirty: the notify window is set again and the page is
    // clean; nothing is copied, the master already holds every change.
    HRESULT Apply() override;

    typename K::MasterFace* master() const { return master_.get(); }

protected:
    BOOL OnInitDialog() override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnDestroy() override;

private:
    platform::ComPtr<typename K::MasterFace> master_;
    HostedControl control_;
};

using CYMasterProp = CMasterProp<YearPageKind>;
using CWMasterProp = CMasterProp<WeekPageKind>;

extern template class CMasterProp<YearPageKind>;
extern template class CMasterProp<WeekPageKind>;

// The page of a yearly library: a name list that nothing fills. It reports itself dirty as soon
// as its window opens.
class CYMstLibProp : public platform::ui::PropertyPageImpl<CYMstLibProp> {
public:
    static constexpr int kNameList = 1036;

    CYMstLibProp();
    HRESULT Apply() override;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace calrest
