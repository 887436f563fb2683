// The paper dialog (see paper_dlg.h).
#include "paper_dlg.h"

#include <platform/com/memory.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <string>

namespace tablonx {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

constexpr char16_t kCaption[] = u"用紙サイズ";
constexpr char16_t kUnknownPaper[] = u"不明な用紙サイズ";
constexpr char16_t kSideCorrected[] = u"指定した用紙の幅が規定の範囲外のため自動的に修正されました";

// Builds the template in memory, and the constructor hands it to the base class. Labels that are
// never looked up share the id -1, while controls the code reads or changes have their own ids.
platform::ui::DialogTemplate paper_template()
{
    platform::ui::DialogTemplate t;
    t.caption = kCaption;
    t.cx = 245;
    t.cy = 163;
    t.controls = {
        control(-1, ControlKind::Static, 14, 14, 60, 8, u"用紙の種類"),
        control(CPaperDlg::kPaperList, ControlKind::ComboBoxEx, 14, 26, 216, 120, {},
                CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        control(-1, ControlKind::GroupBox, 14, 50, 216, 62, u"用紙のサイズ"),
        control(-1, ControlKind::Static, 30, 68, 24, 8, u"幅"),
        control(CPaperDlg::kWidth, ControlKind::Edit, 60, 66, 60, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
        control(-1, ControlKind::Static, 126, 68, 30, 8, u"(mm)"),
        control(-1, ControlKind::Static, 30, 88, 24, 8, u"高さ"),
        control(CPaperDlg::kHeight, ControlKind::Edit, 60, 86, 60, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
        control(-1, ControlKind::Static, 126, 88, 30, 8, u"(mm)"),
        control(CPaperDlg::kNote, ControlKind::Static, 14, 118, 216, 8, {}),
        control(IDOK, ControlKind::Button, 124, 140, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 180, 140, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    // The size fields open disabled; the set-up enables them for the custom entry.
    for (auto& c : t.controls)
        if (c.id == CPaperDlg::kWidth || c.id == CPaperDlg::kHeight) c.disabled = true;
    return t;
}

}  // namespace

CPaperDlg::CPaperDlg() : Dialog(paper_template()) {}

// Needs m_pView, which ChoosePaper sets before DoModal; without it the list stays empty. When the
// print service can't be obtained, FillPaperList still runs and the user can type a size by hand.
BOOL CPaperDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (!m_pView) return TRUE;
    m_pService = nullptr;
    platform::ComPtr<IUnknown> service;
    if (SUCCEEDED(m_pView->get_PrintService(service.put())) && service)
        service->QueryInterface(IID_ISpooleryService, m_pService.put_void());
    FillPaperList();
    return TRUE;
}

void CPaperDlg::FillPaperList()
{
    HWND list = GetDlgItem(kPaperList);
    if (!list) return;
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    m_pView->get_PaperWidth(&m_nWidth);
    m_pView->get_PaperHeight(&m_nHeight);
    if (m_pService) {
        // Every logical paper, the custom one last.
        m_pService->put_PhysPaperOnly(0);
        LONG count = 0;
        if (FAILED(m_pService->GetLogPaperCount(&count))) count = 0;
        // The loop below counts in a SHORT, so a count above 0x7FFF could never be reached by i. A
        // negative count becomes 0.
        count = std::clamp<LONG>(count, 0, 0x7FFF);
        // The custom entry is the last index: 5 papers give 4. With 0 papers it is -1, which still
        // equals m_nSelected below, so the size fields are editable.
        m_nCustom = static_cast<SHORT>(count - 1);
        for (SHORT i = 0; i < count; ++i) {
            platform::Bstr name;
            m_pService->GetLogPaperName(i, name.put());
            std::u16string shown = name.str();
            // An unnamed paper still gets a row, because OnSelChangePaper passes the list position
            // straight to the service as the paper index. Skipping a row would shift every later
            // paper.
            if (shown.empty()) shown = kUnknownPaper;
            COMBOBOXEXITEM item{};
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
            item.iItem = i;
            item.pszText = reinterpret_cast<LPWSTR>(shown.data());
            item.iImage = item.iSelectedImage = 0;
            item.iIndent = 0;
            SendMessage(list, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    // The dialog opens on the custom size with the form's own size, also when a listed paper
    // has that size.
    m_nSelected = m_nCustom;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the fields have to be refreshed by hand afterwards.
    // An index of -1 clears the selection.
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(m_nSelected), 0);
    UpdateSizeFields();
}

// The members hold tenths of a millimetre and the fields show whole millimetres. The division
// drops the remainder, so 2159 appears as 215.
void CPaperDlg::UpdateSizeFields()
{
    const bool custom = m_nSelected == m_nCustom;
    EnableDlgItem(kWidth, custom);
    EnableDlgItem(kHeight, custom);
    SetDlgItemInt(kWidth, static_cast<int>(m_nWidth / 10), true);
    SetDlgItemInt(kHeight, static_cast<int>(m_nHeight / 10), true);
}

void CPaperDlg::OnSelChangePaper()
{
    m_nSelected = static_cast<SHORT>(SendDlgItemMessage(kPaperList, CB_GETCURSEL));
    // Going back to the custom entry keeps the last listed paper's size as a starting point: after
    // a paper of 2100 by 2970, the fields become editable showing 210 and 297.
    if (m_nSelected != m_nCustom && m_pService) {
        LONG width = 0, height = 0;
        // A paper whose size cannot be read leaves the fields as they are.
        if (FAILED(m_pService->GetLogPaperSize(m_nSelected, &width, &height))) return;
        m_nWidth = width;
        m_nHeight = height;
    }
    UpdateSizeFields();
}

bool CPaperDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kPaperList) {
        if (code == CBN_SELCHANGE) OnSelChangePaper();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CPaperDlg::OnOK()
{
    // For a listed paper the fields are not read back, so its size keeps the tenths that the
    // display drops.
    if (m_nSelected == m_nCustom) {
        // Whatever cannot be read as a number counts as 0; out of range is corrected, never
        // refused, with one message per correction.
        long long width = GetDlgItemInt(kWidth, nullptr, true);
        long long height = GetDlgItemInt(kHeight, nullptr, true);
        // Changes the caller's variable through the reference and reports it. Despite its name,
        // too_small is just the condition for correcting; the upper limit uses it too.
        const auto correct = [this](long long& side, bool too_small, long long to) {
            if (!too_small) return;
            side = to;
            MessageBox(hwnd(), reinterpret_cast<LPCWSTR>(kSideCorrected), reinterpret_cast<LPCWSTR>(kCaption), MB_OK);
        };
        // Both lower limits are checked before the upper ones. Entering 0 for both sides shows two
        // messages and leaves both at kMinSide.
        correct(width, width < kMinSide, kMinSide);
        correct(height, height < kMinSide, kMinSide);
        correct(width, width > kMaxSide, kMaxSide);
        correct(height, height > kMaxSide, kMaxSide);
        // Back from millimetres to tenths, so 210 is stored as 2100.
        m_nWidth = static_cast<LONG>(width * 10);
        m_nHeight = static_cast<LONG>(height * 10);
    }
    Dialog::OnOK();
    // The view is needed only while the dialog is open; ChoosePaper afterwards reads just the size
    // members.
    m_pView = nullptr;
}

void CPaperDlg::OnCancel()
{
    Dialog::OnCancel();
    m_pView = nullptr;
}

// Runs the dialog modally and returns the chosen size in tenths of a millimetre. A size of 0 by 0
// means no choice was made, through a null view or a dialog not closed with OK, so callers must
// test for it.
SIZE ChoosePaper(ITablonView* view, HWND owner)
{
    if (!view) return SIZE{0, 0};
    CPaperDlg dlg;
    dlg.m_pView = platform::ComPtr<ITablonView>(view);
    // Equal values mean "custom selected". FillPaperList replaces m_nCustom only when there is a
    // print service, so without one this start value keeps the fields editable and makes OnOK read
    // them.
    dlg.m_nSelected = dlg.m_nCustom = -1;
    if (dlg.DoModal(owner) != IDOK) return SIZE{0, 0};
    return SIZE{dlg.m_nWidth, dlg.m_nHeight};
}

}  // namespace tablonx
