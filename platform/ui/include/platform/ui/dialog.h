#pragma once
// Dialogs built from a table of controls, modal or modeless, or as a child (a property page).
//
// A dialog creates its controls from the template, sends itself WM_INITDIALOG and then routes
// the messages it receives to the overridable handlers below: OnInitDialog, OnCommand (IDOK and
// IDCANCEL end a modal dialog through OnOK and OnCancel), OnNotify, OnDrawItem, OnMeasureItem,
// OnScroll, OnTimer, OnDestroy, and OnMessage for anything else (it sees every message first).
#include <platform/ui/controls.h>

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QDialog;

namespace platform::ui {

struct DialogTemplate {
    std::u16string caption;
    int cx = 0, cy = 0;  // dialog units
    std::u16string font_face = u"ＭＳ Ｐゴシック";
    int font_points = 9;
    DWORD style = 0;
    std::vector<ControlSpec> controls;
};

class Dialog {
public:
    explicit Dialog(DialogTemplate tmpl);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally; answers the EndDialog value (IDOK, IDCANCEL ...) or -1 when the
    // dialog could not be created.
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates the dialog without running it: as a child window of `parent` when `child` is set
    // (pages), otherwise as a modeless top-level window owned by `parent`.
    HWND Create(HWND parent, bool child = false);
    // Ends a modal dialog with `result`; hides a modeless one.
    BOOL EndDialog(INT_PTR result);
    BOOL DestroyWindow();

    HWND hwnd() const noexcept { return hwnd_; }
    QWidget* widget() const noexcept;
    const DialogTemplate& dialog_template() const noexcept { return template_; }
    const DialogUnits& units() const noexcept { return units_; }
    // The template's size in pixels.
    SIZE pixel_size() const;
    bool is_modal() const noexcept { return modal_; }

    // Item helpers.
    HWND GetDlgItem(int id) const;
    BOOL SetDlgItemText(int id, std::u16string_view text) const;
    std::u16string GetDlgItemText(int id) const;
    BOOL SetDlgItemInt(int id, int value, bool is_signed = true) const;
    int GetDlgItemInt(int id, BOOL* translated = nullptr, bool is_signed = true) const;
    BOOL CheckDlgButton(int id, UINT check) const;
    UINT IsDlgButtonChecked(int id) const;
    BOOL CheckRadioButton(int first, int last, int check) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
    BOOL EnableDlgItem(int id, bool enable) const;
    BOOL ShowDlgItem(int id, bool show) const;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    virtual bool OnNotify(int id, NMHDR* nm, LRESULT& result);
    // Answer true when the item was drawn (measured); otherwise it is drawn as usual.
    virtual bool OnDrawItem(int id, DRAWITEMSTRUCT* dis);
    virtual bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis);
    virtual void OnScroll(UINT msg, WORD code, int pos, HWND control);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnDestroy();
    // Sees every message first; answer true (and set result) to stop the usual routing.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // The window procedure of the dialog; DefWindowProc-like behaviour for unhandled messages.
    LRESULT DialogProc(UINT msg, WPARAM wp, LPARAM lp);

private:
    HWND build(QWidget* host);
    void teardown();

    DialogTemplate template_;
    DialogUnits units_;
    HWND hwnd_ = nullptr;
    struct TopLevel;  // the top-level widget of a modal or modeless dialog
    std::unique_ptr<TopLevel> top_;
    bool modal_ = false;
    bool ended_ = false;
    INT_PTR result_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform::ui

BOOL EndDialog(HWND dialog, INT_PTR result);
// Converts a rectangle from dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
