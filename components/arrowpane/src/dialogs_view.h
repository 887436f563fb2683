#pragma once
// The network view's five small modal dialogs: the target layers of a transfer, periodic events
// from a node, the live calendar column width, the number of item rows to add and the name of a
// new outline. The caller fills the public members, runs the dialog with DoModal and reads the
// members back when it answered IDOK.
#include <platform/com/com_ptr.h>
#include <platform/gdi/owner.h>
#include <platform/ui/dialog.h>

#include <string>
#include <vector>

struct IPlanwork;
struct IProjLayers;
struct IQSheetDC;

namespace arrowpane {

// The target layers of a copy or transfer.
class CTransDlg : public platform::ui::Dialog {
public:
    static constexpr int kAllLayers = 1173;
    static constexpr int kSelectedLayers = 1174;
    static constexpr int kNewLayer = 1175;
    static constexpr int kLayerList = 1058;
    static constexpr int kItemHeight = 18;

    CTransDlg();
    ~CTransDlg() override;

    platform::ComPtr<IPlanwork> document;  // set by the caller
    // The chosen layers; the document owns them.
    std::vector<IUnknown*> targets;
    // 0 all other layers, 1 the layers chosen in the list, 2 a new layer.
    SHORT mode = 1;
    // Pictures 16 x 15 side by side (the shown-layer mark at x 80); the dialog deletes it.
    HBITMAP icons = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;

private:
    void choose_mode(SHORT chosen);
    platform::ComPtr<IProjLayers> layers_;
    IUnknown* current_layer_ = nullptr;  // identity, not held
};

// Periodic events from a node: the repeat interval and the last date of the series.
class CMultiEventDlg : public platform::ui::Dialog {
public:
    static constexpr int kName = 202;
    static constexpr int kEventDate = 203;
    static constexpr int kWeekly = 204;  // to 207: 0 weekly .. 3 monthly
    static constexpr int kToTheEnd = 208;
    static constexpr int kEndDate = 209;

    CMultiEventDlg();

    std::u16string name;
    DATE event_date = 0;  // the earliest end
    bool event_date_valid = false;
    DATE end_limit = 0;  // the latest end
    bool end_limit_valid = false;
    DATE end_date = 0;  // result
    bool end_date_valid = false;
    // 0 weekly, 1 every two weeks (both on the same weekday), 2 every ten-day period, 3 monthly
    // on the same day.
    SHORT interval = 0;
    LONG to_the_end = 1;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;

private:
    void show_end_date();
    bool updating_ = false;
};

// The calendar column width, applied to the sheet while the thumb moves.
class CFieldLenDlg : public platform::ui::Dialog {
public:
    static constexpr int kTrack = 1190;

    CFieldLenDlg();

    SHORT width = 0;    // the current width
    LONG minimum = 0;   // the range runs from it to six times it
    LONG starting = 0;  // the sheet's width when the dialog opened
    platform::ComPtr<IPlanwork> document;
    platform::ComPtr<IQSheetDC> sheet;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;

private:
    void apply(LONG value);
};

// The number of item rows to add.
class CMultiRecSet : public platform::ui::Dialog {
public:
    static constexpr int kCount = 210;
    CMultiRecSet();
    LONG count = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The name of a new outline.
class COutlineName : public platform::ui::Dialog {
public:
    static constexpr int kName = 201;
    COutlineName();
    std::u16string name;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Puts a dialog in the middle of its owner (of the screen without one).
void CenterDialog(HWND dialog);

}  // namespace arrowpane
