// The service's dialogs, built from control tables with the control numbers callers and tests
// know them by.
#include "dialogs.h"

#include <platform/print/print.h>
#include <platform/text/format.h>
#include <platform/ui/dialog.h>
#include <platform/ui/ime.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "current_printer.h"
#include "spoolery_service.h"
#include "spoolery_strings.h"

namespace spoolery {
namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::DialogTemplate;

// Centres a dialog in the work area of the monitor under the mouse cursor.
void centre_on_cursor_monitor(HWND dialog)
{
    POINT pt{};
    GetCursorPos(&pt);
    MONITORINFO info{};
    // GetMonitorInfo needs the size filled in before the call; if it fails, the dialog stays where
    // it is.
    info.cbSize = sizeof info;
    if (!GetMonitorInfo(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info)) return;
    RECT rc{};
    GetWindowRect(dialog, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    const RECT& work = info.rcWork;
    // The monitor's own origin is added because a second monitor doesn't start at 0. With a work
    // area from 1920 to 3840 and a dialog 600 wide, the left edge is 1920 + 660 = 2580.
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A hidden control still exists under its number, so code that looks it up finds it. The spec is a
// copy, and the caller's own stays visible.
ControlSpec hidden(ControlSpec spec)
{
    spec.hidden = true;
    return spec;
}

// ---- custom paper size ----

class PaperSizeDialog final : public platform::ui::Dialog {
public:
    // Both sizes are in tenths of a millimetre, though the fields show whole ones. They carry the
    // values in and out, and OnOK changes them only after both have passed the limits.
    PaperSizeDialog(LONG width, LONG height) : Dialog(make_template()), width_(width), height_(height) {}
    LONG width_, height_;

private:
    // Static because the base class needs the template before any member of this class exists.
    static DialogTemplate make_template()
    {
        DialogTemplate t;
        t.caption = kPaperSizeCaption;
        t.cx = 170;
        t.cy = 110;
        t.controls = {
            control(ids::kPaperWidth, ControlKind::Edit, 40, 8, 40, 12, {}, ES_NUMBER | WS_TABSTOP | WS_BORDER),
            control(-1, ControlKind::Static, 84, 10, 24, 10, u"(mm) "),
            control(-1, ControlKind::GroupBox, 20, 24, 80, 70, u"用紙"),
            control(ids::kPaperHeight, ControlKind::Edit, 104, 50, 36, 12, {}, ES_NUMBER | WS_TABSTOP | WS_BORDER),
            control(-1, ControlKind::Static, 142, 52, 24, 10, u"(mm) "),
            control(IDOK, ControlKind::Button, 114, 74, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
            control(IDCANCEL, ControlKind::Button, 114, 92, 50, 14, u"キャンセル", WS_TABSTOP),
        };
        return t;
    }
    BOOL OnInitDialog() override
    {
        // Whole millimetres, rounded half up.
        SetDlgItemInt(ids::kPaperWidth, static_cast<int>((width_ + 5) / 10));
        // 2104 shows as 210 and 2105 as 211.
        SetDlgItemInt(ids::kPaperHeight, static_cast<int>((height_ + 5) / 10));
        centre_on_cursor_monitor(hwnd());
        return TRUE;
    }
    void OnOK() override
    {
        BOOL ok = FALSE;
        // Held in a wide type so that the multiplication by ten can't overflow before the limits
        // are checked.
        long long w = GetDlgItemInt(ids::kPaperWidth, &ok);
        // An empty or unreadable field counts as 0, which the check below lets through.
        if (!ok) w = 0;
        long long h = GetDlgItemInt(ids::kPaperHeight, &ok);
        if (!ok) h = 0;
        w *= 10;
        h *= 10;
        // The limit is 3200 mm: 3200 gives 32000 and passes, 3201 gives 32010 and doesn't.
        // Returning without EndDialog keeps the dialog open with what was typed. Values within the
        // limit also fit the SHORT size fields of a DEVMODE.
        if (w < 0 || h < 0 || w > 32000 || h > 32000) {
            platform::ui::service().message_box(hwnd(), kPaperSizeLimit, kPaperSizeLimitCaption, MB_OK | MB_ICONERROR);
            return;
        }
        width_ = static_cast<LONG>(w);
        height_ = static_cast<LONG>(h);
        EndDialog(IDOK);
    }
};

// ---- the printer's paper properties ----

// The paper and orientation of a printer's document: the papers are the printer's own, whatever
// the printer (the file printer's as well as the print system's).
class PaperPropertiesDialog final : public platform::ui::Dialog {
public:
    // The printer is kept by reference and must outlive the dialog. The DEVMODE is copied, so
    // nothing done here reaches the caller's block; RunPrinterProperties writes the choice back.
    PaperPropertiesDialog(const platform::print::Printer& printer, const DEVMODEW& dm)
        : Dialog(make_template(printer.name)), printer_(printer), dm_(dm)
    {}
    std::size_t paper = 0;  // the chosen paper's place in the printer's list, read on OK
    // Like the paper, set in OnOK and worth reading only when DoModal answers IDOK.
    bool landscape = false;

private:
    static DialogTemplate make_template(const std::u16string& name)
    {
        DialogTemplate t;
        t.caption = platform::format_checked(kPropertiesCaption, {std::u16string_view(name)});
        t.cx = 220;
        t.cy = 96;
        t.controls = {
            control(ids::kPropertiesPaperGroup, ControlKind::GroupBox, 7, 4, 206, 32, u"用紙"),
            control(-1, ControlKind::Static, 14, 18, 50, 10, u"サイズ(&Z)："),
            control(ids::kPropertiesPaper, ControlKind::ComboBox, 66, 16, 140, 120, {},
                    CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL),
            control(ids::kPropertiesOrientationGroup, ControlKind::GroupBox, 7, 40, 206, 28, u"印刷の向き"),
            control(ids::kPropertiesPortrait, ControlKind::Button, 14, 52, 60, 10, u"縦(&O)",
                    BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
            control(ids::kPropertiesLandscape, ControlKind::Button, 80, 52, 60, 10, u"横(&A)", BS_AUTORADIOBUTTON),
            control(IDOK, ControlKind::Button, 106, 76, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
            control(IDCANCEL, ControlKind::Button, 162, 76, 50, 14, u"キャンセル", WS_TABSTOP),
        };
        return t;
    }
    BOOL OnInitDialog() override
    {
        // The paper the block names, by its identifier, else by its size, else the first.
        int selected = -1;
        // The sides are compared as shorter and longer, so a paper listed as 2970 by 2100 matches
        // a block that says 2100 by 2970.
        const LONG w = std::min(dm_.dmPaperWidth, dm_.dmPaperLength), h = std::max(dm_.dmPaperWidth, dm_.dmPaperLength);
        for (std::size_t i = 0; i < printer_.papers.size(); ++i) {
            const platform::print::Paper& p = printer_.papers[i];
            // The box doesn't sort, so a position in it is also the index into the printer's
            // papers. OnOK relies on this.
            SendDlgItemMessage(ids::kPropertiesPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
            const bool same_size = std::min(p.cx, p.cy) == w && std::max(p.cx, p.cy) == h;
            // Either match settles it and the first in list order wins; later papers are still
            // added to the box.
            if (selected < 0 && (p.id == dm_.dmPaperSize || same_size)) selected = static_cast<int>(i);
        }
        // With no match the index is still -1, which would clear the selection, so the first paper
        // is taken.
        SendDlgItemMessage(ids::kPropertiesPaper, CB_SETCURSEL, static_cast<WPARAM>(std::max(selected, 0)));
        CheckRadioButton(ids::kPropertiesPortrait, ids::kPropertiesLandscape,
                         dm_.dmOrientation == DMORIENT_LANDSCAPE ? ids::kPropertiesLandscape
                                                                 : ids::kPropertiesPortrait);
        centre_on_cursor_monitor(hwnd());
        return TRUE;
    }
    void OnOK() override
    {
        const LRESULT at = SendDlgItemMessage(ids::kPropertiesPaper, CB_GETCURSEL);
        // CB_GETCURSEL answers -1 when nothing is selected. The dialog then stays open, and an
        // accepted index is known to lie within the list.
        if (at < 0 || static_cast<std::size_t>(at) >= printer_.papers.size()) return;
        paper = static_cast<std::size_t>(at);
        landscape = IsDlgButtonChecked(ids::kPropertiesLandscape) == BST_CHECKED;
        EndDialog(IDOK);
    }

    const platform::print::Printer& printer_;
    DEVMODEW dm_;
};

// ---- print and setup dialogs ----

// The blocks a dialog works on: they start as the current printer's and become current again
// when it ends, however it ends.
struct DialogPrinter {
    // Plain handles with no destructor: blocks made by choose() live until the next choose() frees
    // them or RunPrintDialog hands them to the current printer.
    HGLOBAL names = nullptr;
    HGLOBAL mode = nullptr;

    // Read from the block on each call, so it follows choose() at once. It is empty when the names
    // can't be read.
    std::u16string device() const
    {
        const auto n = platform::print::read_devnames(names);
        return n ? n->device : std::u16string();
    }
    // Changes to another printer; the blocks it leaves are freed unless they are the current's.
    void choose(const platform::print::Printer& printer)
    {
        const CurrentPrinter& cur = current_printer();
        // The current printer still points at its own blocks while the dialog is open. Freeing
        // them here would leave it with dead handles; set_current_printer() frees them when the
        // pair is replaced.
        if (names && names != cur.devnames) GlobalFree(names);
        if (mode && mode != cur.devmode) GlobalFree(mode);
        names = platform::print::make_devnames(printer, false);
        mode = platform::print::make_devmode(printer);
    }
};

// The part both print dialogs share: the printer list, the lines that describe the printer and the
// properties button. A derived class supplies the template and the number of its combo box.
// Choices go straight into the DialogPrinter, which the caller owns and which must outlive the
// dialog.
class PrintDialogBase : public platform::ui::Dialog {
public:
    PrintDialogBase(DialogTemplate t, int combo, DialogPrinter& printer)
        : Dialog(std::move(t)), combo_(combo), printer_(printer)
    {}

protected:
    BOOL OnInitDialog() override
    {
        platform::print::forget_printers();  // the dialogs show the print system as it is now
        // This copy stays unchanged while the dialog is open, so the positions in the combo box
        // keep matching its indexes.
        printers_ = platform::print::printers();
        const std::u16string device = printer_.device();
        int selected = 0;
        for (std::size_t i = 0; i < printers_.size(); ++i) {
            SendDlgItemMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(printers_[i].name.c_str()));
            if (printers_[i].name == device) selected = static_cast<int>(i);
        }
        SendDlgItemMessage(combo_, CB_SETCURSEL, static_cast<WPARAM>(selected));
        ShowPrinterLines();
        centre_on_cursor_monitor(hwnd());
        return TRUE;
    }
    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        if (id == combo_ && code == CBN_SELCHANGE) {
            // With no selection the -1 turns into a huge unsigned number, which the range test
            // below rejects.
            const auto sel = static_cast<std::size_t>(SendDlgItemMessage(combo_, CB_GETCURSEL));
            if (sel < printers_.size()) printer_.choose(printers_[sel]);
            ShowPrinterLines();
            // Called after choose(), so an override already reads the new printer's blocks.
            PrinterChanged();
            return true;
        }
        if (id == ids::kProperties && code == BN_CLICKED) {
            // Edits the mode block in place. If it is still the current printer's block, the
            // change holds even when this dialog is cancelled. The paper text is refreshed whether
            // or not the properties were accepted.
            RunPrinterProperties(hwnd(), printer_.device(), printer_.mode);
            PrinterChanged();
            return true;
        }
        return Dialog::OnCommand(id, code, control);
    }
    // Empty for a dialog that shows nothing more about the printer; PrepareDialog uses it to renew
    // its paper text.
    virtual void PrinterChanged() {}

    // Finds the printer by the name in the blocks, not by the selection in the box. If none
    // matches, the lines keep their text. The status is a fixed text and isn't asked of the
    // printer.
    void ShowPrinterLines()
    {
        const std::u16string device = printer_.device();
        for (const auto& p : printers_)
            if (p.name == device) {
                SetDlgItemText(ids::kStatus, u"準備完了");
                SetDlgItemText(ids::kType, p.pdf ? std::u16string(u"PDF") : p.driver);
                SetDlgItemText(ids::kWhere, p.port);
                SetDlgItemText(ids::kComment, u"");
            }
    }

    // Static so that the derived classes can call it while they build their templates, before the
    // object exists. The combo number is passed in because the two dialogs use different ones.
    static std::vector<ControlSpec> printer_controls(int combo, std::u16string_view group, std::u16string_view label)
    {
        return {
            control(ids::kPrinterGroup, ControlKind::GroupBox, 7, 4, 286, 86, std::u16string(group)),
            control(ids::kPrinterLabel, ControlKind::Static, 14, 18, 46, 10, std::u16string(label)),
            control(combo, ControlKind::ComboBox, 62, 16, 158, 100, {}, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL),
            control(ids::kProperties, ControlKind::Button, 226, 15, 60, 14, u"プロパティ", WS_TABSTOP),
            control(ids::kStatusLabel, ControlKind::Static, 14, 34, 46, 10, u"状態："),
            control(ids::kStatus, ControlKind::Static, 62, 34, 220, 10),
            control(ids::kTypeLabel, ControlKind::Static, 14, 46, 46, 10, u"種類："),
            control(ids::kType, ControlKind::Static, 62, 46, 220, 10),
            control(ids::kWhereLabel, ControlKind::Static, 14, 58, 46, 10, u"場所："),
            control(ids::kWhere, ControlKind::Static, 62, 58, 220, 10),
            control(ids::kCommentLabel, ControlKind::Static, 14, 70, 46, 10, u"コメント："),
            control(ids::kComment, ControlKind::Static, 62, 70, 220, 10),
        };
    }

    int combo_;
    DialogPrinter& printer_;
    std::vector<platform::print::Printer> printers_;
};

// Asks for the printer, the pages, the copies and whether to divide the print. The caller sets
// multi and multi_paper_name before DoModal and reads the results after IDOK. The page values are
// only read here, for the limits and the first contents of the fields; RunPrepareDialog stores the
// new ones.
class PrepareDialog final : public PrintDialogBase {
public:
    PrepareDialog(DialogPrinter& printer, CSpooleryService::PageValues& pages)
        : PrintDialogBase(make_template(), ids::kPrinterCombo, printer), pages_(pages)
    {}
    bool multi = true;
    // Shown while divided printing is ticked. It stays empty if RunPrepareDialog made no layout
    // for it.
    std::u16string multi_paper_name;
    // What the user chose, read on OK.
    bool page_numbers = false;
    // The range counts only when page_numbers is set; otherwise both ends are left at 1 and the
    // caller takes the full range.
    SHORT from = 1, to = 1, copies = 1;

private:
    static DialogTemplate make_template()
    {
        DialogTemplate t;
        t.caption = kPrintCaption;
        t.cx = 300;
        t.cy = 190;
        t.controls = printer_controls(ids::kPrinterCombo, u"プリンタ", u"プリンタ名：");
        // WS_GROUP on the first radio button and again on the first page field closes the group,
        // so the arrow keys move between the two range choices only.
        const ControlSpec rest[] = {
            control(ids::kRangeGroup, ControlKind::GroupBox, 7, 94, 140, 64, u"印刷範囲"),
            control(ids::kAll, ControlKind::Button, 14, 106, 60, 10, u"すべて",
                    BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
            control(ids::kPages, ControlKind::Button, 14, 120, 60, 10, u"ページ指定", BS_AUTORADIOBUTTON),
            control(-1, ControlKind::Static, 20, 138, 24, 10, u"開始："),
            control(ids::kFrom, ControlKind::Edit, 44, 136, 26, 12, {}, ES_NUMBER | WS_TABSTOP | WS_BORDER | WS_GROUP),
            control(-1, ControlKind::Static, 76, 138, 24, 10, u"終了："),
            control(ids::kTo, ControlKind::Edit, 100, 136, 26, 12, {}, ES_NUMBER | WS_TABSTOP | WS_BORDER),
            control(ids::kPaperGroup, ControlKind::GroupBox, 153, 94, 140, 40, u"用紙"),
            control(ids::kMulti, ControlKind::Button, 160, 106, 120, 10, u"分割印刷(&M)", BS_AUTOCHECKBOX | WS_TABSTOP),
            control(-1, ControlKind::Static, 160, 120, 30, 10, u"サイズ："),
            control(ids::kPaperText, ControlKind::Static, 190, 120, 100, 10),
            control(ids::kCopiesGroup, ControlKind::GroupBox, 153, 136, 140, 22, u"印刷部数"),
            control(ids::kCopiesLabel, ControlKind::Static, 160, 144, 50, 10, u"部数(&C)："),
            control(ids::kCopies, ControlKind::Edit, 212, 142, 30, 12, {}, ES_NUMBER | WS_TABSTOP | WS_BORDER),
            control(IDOK, ControlKind::Button, 186, 168, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
            control(IDCANCEL, ControlKind::Button, 242, 168, 50, 14, u"キャンセル", WS_TABSTOP),
            // Choices this dialog does not offer.
            hidden(control(1040, ControlKind::Button, 0, 0, 10, 10, u"ファイルへ出力", BS_AUTOCHECKBOX)),
            hidden(control(ids::kSelection, ControlKind::Button, 0, 0, 10, 10, u"選択した部分", BS_AUTORADIOBUTTON)),
            hidden(control(1041, ControlKind::Button, 0, 0, 10, 10, u"部単位で印刷", BS_AUTOCHECKBOX)),
            hidden(control(1091, ControlKind::Static, 0, 0, 10, 10)),
            hidden(control(1137, ControlKind::ComboBox, 0, 0, 10, 10, {}, CBS_DROPDOWNLIST)),
            hidden(control(1102, ControlKind::Static, 0, 0, 10, 10)),
            hidden(control(1138, ControlKind::ComboBox, 0, 0, 10, 10, {}, CBS_DROPDOWNLIST)),
            hidden(control(1087, ControlKind::Static, 0, 0, 10, 10)),
        };
        t.controls.insert(t.controls.end(), std::begin(rest), std::end(rest));
        return t;
    }

    BOOL OnInitDialog() override
    {
        PrintDialogBase::OnInitDialog();
        // With a single page there is no range to choose, so the page choice and its two fields
        // are disabled.
        const bool no_page_numbers = pages_.min == 1 && pages_.max == 1;
        CheckRadioButton(ids::kAll, ids::kPages, ids::kAll);
        for (int id : {ids::kPages, ids::kFrom, ids::kTo})
            EnableDlgItem(id, !no_page_numbers);
        SetDlgItemInt(ids::kFrom, pages_.from);
        SetDlgItemInt(ids::kTo, pages_.to);
        SetDlgItemInt(ids::kCopies, pages_.copies);
        CheckDlgButton(ids::kMulti, multi ? BST_CHECKED : BST_UNCHECKED);
        // Divided printing takes its paper from the layout, which RunPrepareDialog applies after
        // OK over a paper picked in the properties. The button is therefore offered only for
        // undivided printing.
        EnableDlgItem(ids::kProperties, !multi);
        UpdatePaperText();
        return TRUE;
    }

    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        if (id == ids::kMulti && code == BN_CLICKED) {
            // The check box has already switched itself when the click arrives, so its state is
            // read, not inverted.
            multi = IsDlgButtonChecked(ids::kMulti) == BST_CHECKED;
            EnableDlgItem(ids::kProperties, !multi);
            UpdatePaperText();
            return true;
        }
        if ((id == ids::kFrom || id == ids::kTo || id == ids::kCopies) && code == EN_SETFOCUS) {
            // Page numbers and copies are typed as plain digits.
            if (HIMC imc = ImmGetContext(control)) {
                // The context belongs to the field that got the focus, and each one obtained must
                // be released on that same window.
                ImmSetOpenStatus(imc, FALSE);
                ImmReleaseContext(control, imc);
            }
            return true;
        }
        return PrintDialogBase::OnCommand(id, code, control);
    }

    void PrinterChanged() override { UpdatePaperText(); }

    void UpdatePaperText()
    {
        // This text stands for divided printing, and also when there is no mode block large enough
        // to read.
        std::u16string text = multi_paper_name;
        if (!multi && printer_.mode && GlobalSize(printer_.mode) >= sizeof(DEVMODEW)) {
            DEVMODEW dm;
            std::memcpy(&dm, GlobalLock(printer_.mode), sizeof dm);
            GlobalUnlock(printer_.mode);
            // The form name is a fixed array that may be full and lack a terminator, so the search
            // stops at its end.
            const std::size_t n = std::find(dm.dmFormName, dm.dmFormName + CCHFORMNAME, u'\0') - dm.dmFormName;
            const std::u16string form(dm.dmFormName, n);
            const bool portrait = dm.dmOrientation == DMORIENT_PORTRAIT;
            // Tenths become whole millimetres with the rest cut off. The block keeps its sides as
            // for portrait, so 2100 by 2970 reads 210 and 297 upright, and 297 and 210 in
            // landscape.
            const int a = (portrait ? dm.dmPaperWidth : dm.dmPaperLength) / 10;
            const int b = (portrait ? dm.dmPaperLength : dm.dmPaperWidth) / 10;
            text = platform::format_checked(
                portrait ? kPaperTextPortrait : kPaperTextLandscape,
                {std::u16string_view(form), static_cast<long long>(a), static_cast<long long>(b)});
        }
        if (text.size() > 256) text.resize(256);
        SetDlgItemText(ids::kPaperText, text);
    }

    void OnOK() override
    {
        page_numbers = IsDlgButtonChecked(ids::kPages) == BST_CHECKED;
        BOOL ok_from = FALSE, ok_to = FALSE, ok_copies = FALSE;
        const int f = GetDlgItemInt(ids::kFrom, &ok_from), t = GetDlgItemInt(ids::kTo, &ok_to);
        const int c = GetDlgItemInt(ids::kCopies, &ok_copies);
        // The fields are checked only when a page range is chosen, so leftover text in them can't
        // block printing all pages. Equal ends are fine and mean a single page; 3 to 2 is refused.
        if (page_numbers && (!ok_from || !ok_to || f < pages_.min || t > pages_.max || f > t)) {
            platform::ui::service().message_box(hwnd(), kPageRangeError, kPrintCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Checked for both kinds of range. The upper bound is the largest value the SHORT result
        // can hold.
        if (!ok_copies || c < 1 || c > 0x7FFF) {
            platform::ui::service().message_box(hwnd(), kCopiesError, kPrintCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        from = static_cast<SHORT>(page_numbers ? f : 1);
        to = static_cast<SHORT>(page_numbers ? t : 1);
        copies = static_cast<SHORT>(c);
        multi = IsDlgButtonChecked(ids::kMulti) == BST_CHECKED;
        EndDialog(IDOK);
    }

    CSpooleryService::PageValues& pages_;
};

// Chooses a printer and nothing else: apart from its template, all it does comes from the base
// class.
class SetupDialog final : public PrintDialogBase {
public:
    explicit SetupDialog(DialogPrinter& printer) : PrintDialogBase(make_template(), ids::kSetupPrinterCombo, printer) {}

private:
    static DialogTemplate make_template()
    {
        DialogTemplate t;
        t.caption = kSetupCaption;
        t.cx = 300;
        t.cy = 118;
        t.controls = printer_controls(ids::kSetupPrinterCombo, u"プリンタ：", u"プリンタ：");
        t.controls.push_back(control(IDOK, ControlKind::Button, 186, 96, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP));
        t.controls.push_back(control(IDCANCEL, ControlKind::Button, 242, 96, 50, 14, u"キャンセル", WS_TABSTOP));
        // Hidden placeholders, there only so that these numbers belong to a control.
        for (int id : {1073, 1089, 1137, 1090, 1138, 1072, 1056, 1057})
            t.controls.push_back(hidden(control(id, ControlKind::Static, 0, 0, 10, 10)));
        return t;
    }
};

// Shows a print dialog on the current printer's blocks; they and whatever the dialog chose
// become the current printer again. Answers the dialog's result.
INT_PTR RunPrintDialog(platform::ui::Dialog& dialog, DialogPrinter& printer)
{
    const INT_PTR result = dialog.DoModal(nullptr);
    // Done for any result, so a printer picked before a cancel stays current. Handles the dialog
    // never replaced are the current ones and survive; for the others the old blocks are freed
    // here.
    set_current_printer(printer.names, printer.mode);
    return result;
}

// Lays the drawing out with a fresh target device and answers the layout (false on failure).
struct Layout {
    // Starts as portrait, which is 1 in a DEVMODE.
    SHORT orientation = 1, paper = 0;
    SIZE phys{0, 0};
};
// A trial run of the layout: the columns, rows and overlap are dropped, and only the paper and
// orientation are kept. The contents of out are to be used only when the answer is true.
bool prepare(CSpooleryService& service, LONG x, LONG y, LONG multi, Layout& out)
{
    DVTARGETDEVICE* td = nullptr;
    service.CreateTargetDevice(&td);
    LONG col = 1, row = 1;
    SIZE overlap{};
    const HRESULT hr =
        service.DoPreparePrinting(x, y, multi, &td, &col, &row, &out.orientation, &out.paper, &out.phys, &overlap);
    // Comes before the result is looked at, so the device is released after a failed layout too.
    service.DeleteTargetDevice(td);
    return SUCCEEDED(hr);
}

}  // namespace

// The two sizes change only on IDOK; any other result leaves the caller's values as they were.
int RunPaperSizeDialog(HWND parent, LONG& width, LONG& height)
{
    PaperSizeDialog dialog(width, height);
    // Without a parent the active window takes its place, so that the dialog has an owner to
    // block.
    const INT_PTR result = dialog.DoModal(parent ? parent : GetActiveWindow());
    if (result == IDOK) {
        width = dialog.width_;
        height = dialog.height_;
    }
    return static_cast<int>(result);
}

// Readies the current printer, lays the drawing out, runs the dialog and stores the choices in the
// service. S_OK means divided printing, S_FALSE undivided and E_NOTIMPL a dialog that did not end
// with OK; a failed broadcast passes its own code on.
HRESULT RunPrepareDialog(CSpooleryService& service, LONG x, LONG y, LONG bMulti)
{
    // Must come before the handles are taken below, since it may free the current blocks and put
    // others in their place.
    GetCurrentPrinterDefaults();
    DialogPrinter printer{current_printer().devnames, current_printer().devmode};
    PrepareDialog dialog(printer, service.pages());
    dialog.multi = bMulti != 0;
    Layout kept;
    bool have_kept = false;
    // A drawing under 100 in either direction gets no layout; the dialog then opens with the paper
    // the block already names.
    if (x >= 100 && y >= 100) {
        // Asks for the divided layout whatever bMulti says, because the user can still tick that
        // choice in the dialog.
        if (prepare(service, x, y, 1, kept)) {
            have_kept = true;
            // Both sizes end up as the portrait sides: with an orientation of 2, 2970 by 2100
            // becomes 2100 by 2970 in each. The size for the name is taken first, because the next
            // line overwrites the one it is read from.
            const SIZE asked = kept.orientation == 1 ? kept.phys : SIZE{kept.phys.cy, kept.phys.cx};
            if (kept.orientation != 1) kept.phys = {kept.phys.cy, kept.phys.cx};
            BSTR name = nullptr;
            service.GetPhysPaperName(asked.cx, asked.cy, &name);
            // The text is copied before the string is freed, and a null string gives an empty
            // name.
            dialog.multi_paper_name = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
            SysFreeString(name);
        }
        // The dialog opens with the paper the drawing will be printed on.
        Layout now;
        if (prepare(service, x, y, bMulti, now))
            CSpooleryService::ApplyPaperToCurrentDevMode(now.orientation, now.paper, now.phys);
    }
    if (RunPrintDialog(dialog, printer) != IDOK) return E_NOTIMPL;
    // The block was set up for the choice the dialog opened with, and the user may have changed
    // it. This has to follow RunPrintDialog, which decides whose block is the current one.
    if (dialog.multi && have_kept)
        CSpooleryService::ApplyPaperToCurrentDevMode(kept.orientation, kept.paper, kept.phys);
    // Reached only after OK, when the printer and its paper are settled, and before the change is
    // broadcast.
    service.RebuildPaperTables();
    auto& pages = service.pages();
    if (dialog.page_numbers) {
        pages.from = dialog.from;
        pages.to = dialog.to;
    } else {
        // The dialog's own ends are both 1 in this case, so the full range comes from the
        // service's limits.
        pages.from = pages.min;
        pages.to = pages.max;
    }
    pages.copies = dialog.copies;
    // The page values are stored by now, so whoever is told of the change finds the new ones.
    const HRESULT hr = service.BroadcastChange();
    if (FAILED(hr)) return hr;
    return dialog.multi ? S_OK : S_FALSE;
}

// Like RunPrepareDialog, but with no page values to store and no divided choice. The paper is
// applied before the dialog opens, so a cancel doesn't take it back.
HRESULT RunPrintSetup(CSpooleryService& service, LONG cx, LONG cy, LONG bMulti)
{
    GetCurrentPrinterDefaults();
    if (cx > 99 && cy > 99) {
        Layout now;
        if (prepare(service, cx, cy, bMulti, now))
            CSpooleryService::ApplyPaperToCurrentDevMode(now.orientation, now.paper, now.phys);
    }
    // Taken after the refresh and the paper change, so these are the handles that are current when
    // the dialog opens.
    DialogPrinter printer{current_printer().devnames, current_printer().devmode};
    SetupDialog dialog(printer);
    // S_FALSE stands for a cancel here, whereas RunPrepareDialog answers it for an accepted,
    // undivided print.
    if (RunPrintDialog(dialog, printer) != IDOK) return S_FALSE;
    service.RebuildPaperTables();
    return service.BroadcastChange();
}

// Lets the user pick a paper and an orientation and writes them into the caller's block. The
// handle stays the same, so a DialogPrinter that holds it needs no update. False means the block
// was left untouched.
bool RunPrinterProperties(HWND owner, std::u16string_view device, HGLOBAL devmode)
{
    // The whole structure is read and later written through this handle, so a smaller block is
    // turned away.
    if (!devmode || GlobalSize(devmode) < sizeof(DEVMODEW)) return false;
    const std::optional<platform::print::Printer> printer = platform::print::find_printer(device);
    // A printer without papers offers nothing to choose, and the index used below would have
    // nothing to point at.
    if (!printer || printer->papers.empty()) return false;
    DEVMODEW dm;
    // Works from a copy so that the block isn't kept locked while the dialog is open.
    std::memcpy(&dm, GlobalLock(devmode), sizeof dm);
    GlobalUnlock(devmode);
    PaperPropertiesDialog dialog(*printer, dm);
    if (dialog.DoModal(owner ? owner : GetActiveWindow()) != IDOK) return false;
    // OnOK checked the index against this same list, which the dialog refers to rather than
    // copies.
    const platform::print::Paper& paper = printer->papers[dialog.paper];
    auto* out = static_cast<DEVMODEW*>(GlobalLock(devmode));
    out->dmPaperSize = paper.id;
    // The shorter side always goes in as the width and the longer as the length; the orientation
    // field alone says that the sheet is turned. Sizes above 32767 are cut to what a SHORT holds.
    out->dmPaperWidth = static_cast<SHORT>(std::clamp<LONG>(std::min(paper.cx, paper.cy), 0, 0x7FFF));
    out->dmPaperLength = static_cast<SHORT>(std::clamp<LONG>(std::max(paper.cx, paper.cy), 0, 0x7FFF));
    out->dmOrientation = dialog.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Clearing the whole array first and copying one character less than it holds leaves the name
    // terminated, however long it is.
    std::fill(std::begin(out->dmFormName), std::end(out->dmFormName), u'\0');
    std::copy_n(paper.name.data(), std::min<std::size_t>(paper.name.size(), CCHFORMNAME - 1), out->dmFormName);
    // The reader of a DEVMODE goes by these flags to see which fields are set. They are added to
    // the others, so settings made elsewhere keep theirs.
    out->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
    GlobalUnlock(devmode);
    return true;
}

}  // namespace spoolery
