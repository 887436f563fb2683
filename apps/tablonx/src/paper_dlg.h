#pragma once
// CPaperDlg: the dialog "用紙サイズ" that chooses a form's paper: the printer service's papers in
// a list whose last entry is the custom size, and the width and height in millimetres, which can
// be typed only while the custom entry is chosen. It opens on the custom entry with the form's
// own size. OK keeps a custom size within 10 to 3200 mm, saying so for each side it corrected.
#include <platform/com/com_ptr.h>
#include <platform/ui/dialog.h>

#include "tablon_faces.h"

namespace tablonx {

class CPaperDlg : public platform::ui::Dialog {
public:
    static constexpr int kPaperList = 1000;
    static constexpr int kNote = 1001;
    static constexpr int kWidth = 1003;
    static constexpr int kHeight = 1004;
    static constexpr int kMinSide = 10;    // mm
    static constexpr int kMaxSide = 3200;  // mm

    CPaperDlg();

    // Set by the caller before the dialog runs; let go when it closes.
    platform::ComPtr<ITablonView> m_pView;
    SHORT m_nSelected = -1;  // the chosen entry
    SHORT m_nCustom = -1;    // the custom entry (the last one)
    // The paper in 0.1 mm: the form's at the start, the chosen one after OK.
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillPaperList();
    void UpdateSizeFields();
    void OnSelChangePaper();

    platform::ComPtr<ISpooleryService> m_pService;
};

// Runs the paper dialog over a form view control: the chosen paper in 0.1 mm, 0 × 0 when the
// dialog was cancelled.
SIZE ChoosePaper(ITablonView* view, HWND owner = nullptr);

}  // namespace tablonx
