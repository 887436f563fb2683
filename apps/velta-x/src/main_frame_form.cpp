// The main frame's part in formatting the print form (see main_frame.h): the font elements of the
// design tab, their state, and the font and colour elements following the elements selected in
// the print-form pane.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/frame/command_bar.h>
#include <platform/text/number.h>
#include <platform/ui/window.h>

#include <QFontDatabase>
#include <QString>

#include <string>

#include "main_frame.h"
#include "tablon_view_strings.h"
#include "tablon_view_tables.h"
#include "velta_ids.h"
#include "velta_strings.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::CommandUI;

namespace {

// The sizes offered by the font size list (the list also takes a typed size).
constexpr int kFormFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

using FormFlagGetter = HRESULT (STDMETHODCALLTYPE IQDrawObj::*)(LONG*);

// The style getter of a style button; null for other ids.
FormFlagGetter form_style_getter(UINT id)
{
    switch (id) {
    case tablon_cmd::kBold:
        return &IQDrawObj::get__fontBold;
    case tablon_cmd::kItalic:
        return &IQDrawObj::get__fontItalic;
    case tablon_cmd::kUnderline:
        return &IQDrawObj::get__fontUnderline;
    case tablon_cmd::kStrike:
        return &IQDrawObj::get__fontStrike;
    default:
        return nullptr;
    }
}

// The style as the buttons show it: the value the element reports, which on a mixed selection is
// the one a click on the button toggles from.
bool form_style_on(IQDrawObj& element, FormFlagGetter getter)
{
    LONG value = 0;
    return SUCCEEDED((element.*getter)(&value)) && value != 0;
}

// The font name shared by the element(s); empty when they have none in common.
std::u16string form_font_name(IQDrawObj& element)
{
    BSTR name = nullptr;
    std::u16string out;
    if (element.get__fontName(&name) == S_OK && name) out.assign(name, SysStringLen(name));
    SysFreeString(name);
    return out;
}

// A colour of the element(s) for a colour button: none when the part is not drawn (no fill, no
// frame) or the elements differ.
COLORREF form_part_color(IQDrawObj& element, FormFlagGetter drawn,
                         HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(OLE_COLOR*))
{
    constexpr COLORREF none = static_cast<COLORREF>(-1);
    LONG with = 0;
    if ((element.*drawn)(&with) == S_OK && !with) return none;
    OLE_COLOR color = 0;
    COLORREF rgb = 0;
    if ((element.*getter)(&color) != S_OK || FAILED(OleTranslateColor(color, nullptr, &rgb))) return none;
    return rgb;
}

// The element that the pane's formatting edits: the selection record with several elements
// selected, the one selected element, or null.
ComPtr<IQDrawObj> form_edited_element(CTablonView& pane)
{
    ComPtr<IQDrawObj> element;
    if (!IsWindow(pane.hwnd()) || !pane.m_pTablonView || !pane.m_MultiSel) return element;
    if (FAILED(pane.m_MultiSel->QueryDrawObj(element.put()))) element = nullptr;
    return element;
}

// The number of elements the pane's control has selected (0 without one).
SHORT form_selected_count(CTablonView& pane)
{
    SHORT n = 0;
    if (!IsWindow(pane.hwnd()) || !pane.m_pTablonView || FAILED(pane.m_pTablonView->get_SelCount(&n))) return 0;
    return n;
}

// The element to read for the command bar: the record read again from the control and left
// marked dirty, so that it answers from the elements themselves, or the one selected element.
ComPtr<IQDrawObj> form_read_selection(CTablonView& pane)
{
    if (!IsWindow(pane.hwnd()) || !pane.m_pTablonView || !pane.m_MultiSel) return {};
    pane.m_MultiSel->MarkDirty();
    pane.m_MultiSel->UpdateSelection();
    pane.m_MultiSel->MarkDirty();
    return form_edited_element(pane);
}

constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

// A colour button takes a colour only when it shows another one.
void set_color(platform::frame::ColorButtonElement& button, COLORREF color)
{
    if (button.GetColor() != color) button.SetColor(color);
}

// A list loses its choice and its text, unless it shows none already.
void clear_combo(platform::frame::ComboBoxElement& combo)
{
    if (combo.GetCurSel() >= 0 || !combo.GetEditText().empty()) combo.SelectItem(-1);
}

std::u16string number_text(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

void CMainFrame::AddFormFontElements()
{
    using platform::frame::ButtonElement;
    using platform::frame::ComboBoxElement;
    platform::frame::CommandCategory* design = nullptr;
    for (int i = 0; i < m_wndRibbonBar.GetCategoryCount() && !design; ++i)
        if (m_wndRibbonBar.GetCategory(i)->GetName() == strings::kCategoryDesign)
            design = m_wndRibbonBar.GetCategory(i);
    if (!design) return;
    platform::frame::CommandPanel* panel = nullptr;
    for (const auto& p : design->panels())
        if (p->name() == tablon_text::kFontPanel) panel = p.get();
    if (!panel) panel = design->AddPanel(tablon_text::kFontPanel);

    auto* name = panel->Add(std::make_unique<ComboBoxElement>(tablon_cmd::kFontName, u"", true, 150));
    name->SetToolTip(tablon_text::kFontNameTip);
    for (const QString& family : QFontDatabase::families())
        name->AddItem(family.toStdU16String());
    auto* size = panel->Add(std::make_unique<ComboBoxElement>(tablon_cmd::kFontSize, u"", true, 56));
    size->SetToolTip(tablon_text::kFontSizeTip);
    for (int points : kFormFontSizes) {
        const std::string digits = std::to_string(points);
        size->AddItem(std::u16string(digits.begin(), digits.end()));
    }
    for (const auto& [id, text] : tablon_text::kFontStyleButtons)
        panel->Add(std::make_unique<ButtonElement>(id, text))->SetToolTip(text);

    // The order of the selected elements: one button dropping the four commands.
    platform::frame::CommandPanel* arrange = design->AddPanel(tablon_text::kArrangePanel);
    auto* order = arrange->Add(
        std::make_unique<platform::frame::MenuButtonElement>(tablon_cmd::kArrange, tablon_text::kArrangeText));
    for (const auto& [id, text] : tablon_text::kArrangeButtons)
        order->AddButton(id, text);
}

void CMainFrame::RegisterFormCommands()
{
    using namespace tablon_cmd;
    for (UINT id : {kFontName, kFontSize, kBold, kItalic, kUnderline, kStrike, kFontColor})
        on_update(id, [this](CommandUI& ui) { OnUpdateFormFont(ui); });
    on_command(kArrange, [] {});
    on_update(kArrange, [this](CommandUI& ui) { OnUpdateArrange(ui); });
    m_wndFormView.m_fnRefreshFormControls = [this] {
        SyncFormFontControls();
        SyncFormLineControls();
    };
}

void CMainFrame::OnUpdateFormFont(CommandUI& ui)
{
    ComPtr<IQDrawObj> element = form_edited_element(m_wndFormView);
    LONG has_font = 0;
    const bool on =
        element && form_selected_count(m_wndFormView) > 0 && element->get_HasFont(&has_font) == S_OK && has_font != 0;
    ui.Enable(on);
    if (FormFlagGetter getter = form_style_getter(ui.m_nID)) ui.SetCheck(on && form_style_on(*element, getter) ? 1 : 0);
}

void CMainFrame::OnUpdateArrange(CommandUI& ui)
{
    if (!IsWindow(m_wndFormView.hwnd())) return;
    ui.Enable(form_selected_count(m_wndFormView) >= 1);
}

void CMainFrame::SyncFormFontControls()
{
    using platform::frame::ColorButtonElement;
    using platform::frame::ComboBoxElement;
    auto* name = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(tablon_cmd::kFontName);
    auto* size = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(tablon_cmd::kFontSize);
    auto* color = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(tablon_cmd::kFontColor);
    if (!name || !size || !color) return;
    // The elements are read themselves, not what the record kept.
    ComPtr<IQDrawObj> element = form_read_selection(m_wndFormView);
    LONG has_font = 0;
    const bool on =
        element && form_selected_count(m_wndFormView) > 0 && element->get_HasFont(&has_font) == S_OK && has_font != 0;
    if (!on) {
        clear_combo(*name);
        clear_combo(*size);
        set_color(*color, kNoColor);
        return;
    }
    // The face: none when the elements differ.
    const std::u16string face = form_font_name(*element);
    if (face.empty())
        clear_combo(*name);
    else if (name->GetEditText() != face)
        name->SetEditText(face);  // selects the face's item when the list has it
    // The size: none when the elements differ; else the number unless the list shows it already.
    SHORT points = 0;
    if (element->get__fontSize(&points) != S_OK || points <= 0) {
        clear_combo(*size);
    } else {
        const std::u16string typed = size->GetEditText();
        if (typed.empty() || _wtoi(typed.c_str()) != points) size->SetEditText(number_text(points));
    }
    // The colour: none when the elements differ.
    OLE_COLOR text = 0;
    COLORREF rgb = 0;
    if (element->get_TextColor(&text) != S_OK || FAILED(OleTranslateColor(text, nullptr, &rgb))) rgb = kNoColor;
    set_color(*color, rgb);
}

void CMainFrame::SyncFormLineControls()
{
    using platform::frame::ColorButtonElement;
    using platform::frame::GalleryElement;
    auto* fill = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(ID_FORM_FILL_COLOR);
    auto* frame = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(ID_FORM_FRAME_COLOR);
    if (!fill || !frame) return;
    auto* widths = m_wndRibbonBar.FindByIDAs<GalleryElement>(ID_FORM_FRAME_WIDTH);
    auto* types = m_wndRibbonBar.FindByIDAs<GalleryElement>(ID_FORM_FRAME_TYPE);
    const auto select = [](GalleryElement* list, int item) {
        if (list && list->GetSelectedItem() != item) list->SelectItem(item);
    };
    ComPtr<IQDrawObj> element = form_read_selection(m_wndFormView);
    if (!element || form_selected_count(m_wndFormView) < 1) {
        // Nothing to show: the lists choose nothing.
        select(widths, -1);
        select(types, -1);
        return;
    }
    set_color(*fill, form_part_color(*element, &IQDrawObj::get_WithFill, &IQDrawObj::get_BackColor));
    set_color(*frame, form_part_color(*element, &IQDrawObj::get_WithFrame, &IQDrawObj::get_FrameColor));
    SHORT width = 0, type = 0;
    select(widths, element->get_LineWidth(&width) == S_OK ? GalleryItemForLineWidth(width) : -1);
    select(types, element->get_LineType(&type) == S_OK ? type : -1);
}

}  // namespace veltax
