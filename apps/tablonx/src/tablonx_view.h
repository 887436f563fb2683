#pragma once
// CTablonXView: the view of every form window. It hosts one form view control (TablonView)
// filling its client area, attached to the document's form, and turns the editor's commands into
// calls on the control or on the draw object being edited. Every edit goes through the control,
// which records the undo steps.
//
// Where the control cannot be made the view is not made either (the window fails to open).
#include <platform/com/com_ptr.h>
#include <platform/frame/command.h>
#include <platform/frame/print_preview.h>
#include <platform/frame/view.h>
#include <platform/ui/control_site.h>

#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "tablon_faces.h"
#include "tablon_view_multisel.h"

namespace tablonx {

class CTablonXDoc;

// The tool a tool command sets; nullopt for other ids.
std::optional<int> ToolOfCommand(UINT id);
// System text (tool 12) and system date (tool 13) kinds: the tool and the system field.
struct SystemKind {
    int tool;
    int field;
};
std::optional<SystemKind> SystemKindOfCommand(UINT id);
// Text alignment: gallery index 0..8 to the draw object's code (0 outside 1..8), and back (-1
// for any other code).
int AlignCodeOfIndex(int index);
int AlignIndexOfCode(int code);
// The font a form view control gives new text: the control's own font face when it has one,
// else the form font of the frame's defaults (which the control was given). Null without either.
platform::ComPtr<IFontDisp> NewTextFont(ITablonView* control);

class CTablonXView : public platform::frame::View {
public:
    CTablonXView();
    ~CTablonXView() override;

    BOOL Create(HWND parent, int id) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::frame::View* sender, LPARAM hint, void* hint_object) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CTablonXDoc* GetDocument() const;

    // What the commands read from the main frame's bars: a gallery's chosen index (-1 none), a
    // colour button's colour (-1 none), the chosen font name, the typed font size, the paper
    // size of a paper-gallery index (0 × 0 none), and the answer to the font-size question.
    // The view reads them from the main frame's command bar (nothing chosen without one).
    struct Choices {
        std::function<int(UINT)> gallery = [](UINT) { return -1; };
        std::function<LONG(UINT)> color = [](UINT) { return -1L; };
        std::function<std::optional<std::u16string>()> font_name = [] { return std::nullopt; };
        std::function<std::u16string()> font_size = [] { return std::u16string(); };
        std::function<SIZE(int)> paper = [](int) { return SIZE{0, 0}; };
        std::function<bool()> resize_fonts;  // empty: asks the user
    };
    Choices m_choices;

    // ---- commands (public for the tests) ----
    void OnTool(UINT id);
    void OnUpdateTool(platform::frame::CommandUI& ui);
    void OnSystemKind(UINT id);
    void OnUpdateSystemKind(platform::frame::CommandUI& ui);
    void OnDisplay(UINT id);
    void OnUpdateDisplay(platform::frame::CommandUI& ui);
    void OnEdit(UINT id);
    void OnUpdateEdit(platform::frame::CommandUI& ui);
    void OnFormat(UINT id);
    void OnUpdateFormat(platform::frame::CommandUI& ui);
    void OnPaper(UINT id);
    void OnPrint();
    void OnQuickPrint();
    // After a print job went out: the status bar names the printer.
    void show_printed();
    // The form's pages for the print preview, drawn by a second control over the form as the
    // print job draws them; none without a form. The preview's 印刷 prints as 印刷 does.
    std::optional<platform::frame::PreviewPages> FormPreviewPages();
    void OnPrintPreview();
    void OnInsertGraph();

    platform::ui::ControlWindow m_wndControl;
    ITablonView* m_pTablonView = nullptr;  // held while the control lives
    platform::ComPtr<ISpooleryService> m_pPrinterService;
    platform::ComPtr<apps_common::CMultiSelDrawObj> m_MultiSel;
    UINT m_nSystemText;  // the last chosen system-text kind
    UINT m_nSystemDate;  // the last chosen system-date kind
    // Set by the wheel; the main frame's zoom display reads and clears it.
    bool m_bWheel = false;
    // Whether the selection can be fitted to its text, with the main frame's change count it was
    // read at.
    std::optional<std::pair<unsigned, bool>> m_fitSize;

private:
    void register_commands();
    void release_control();
    void refresh();
    // The draw object the format commands change: the selection of several, the one selected,
    // or null.
    platform::ComPtr<IQDrawObj> edited_object();
    // One change of the edited object as one undo step of the control.
    template <typename Change> void edit_step(Change&& change, bool update_cache = true);
    void give_font(IQDrawObj& object);
};

}  // namespace tablonx
