// The main frame's part in formatting the print form (see main_frame.h): the font elements of the
// design tab, their state, and the font and colour elements following the elements selected in
// the print-form pane.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/frame/command_bar.h>
#include <platform/ui/window.h>

#include <QFontDatabase>
#include <QString>

#include <string>

#include "main_frame.h"
#include "tablon_view_strings.h"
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

// The font size shared by the element(s) as the size list shows it; empty when there is none.
std::u16string form_font_size(IQDrawObj& element)
{
    SHORT size = 0;
    if (element.get__fontSize(&size) != S_OK || size <= 0) return {};
    const std::string digits = std::to_string(size);
    return std::u16string(digits.begin(), digits.end());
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
}

void CMainFrame::RegisterFormCommands()
{
    using namespace tablon_cmd;
    for (UINT id : {kFontName, kFontSize, kBold, kItalic, kUnderline, kStrike})
        on_update(id, [this](CommandUI& ui) { OnUpdateFormFont(ui); });
    m_wndFormView.m_fnRefreshFormControls = [this] { RefreshFormControls(); };
}

void CMainFrame::OnUpdateFormFont(CommandUI& ui)
{
    ComPtr<IQDrawObj> element = form_edited_element(m_wndFormView);
    ui.Enable(element != nullptr);
    if (FormFlagGetter getter = form_style_getter(ui.m_nID))
        ui.SetCheck(element && form_style_on(*element, getter) ? 1 : 0);
}

void CMainFrame::RefreshFormControls()
{
    using platform::frame::ColorButtonElement;
    using platform::frame::ComboBoxElement;
    ComPtr<IQDrawObj> element = form_edited_element(m_wndFormView);
    const bool on = element != nullptr;

    if (auto* name = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(tablon_cmd::kFontName)) {
        name->SetEditText(on ? form_font_name(*element) : std::u16string());
        name->Enable(on);
    }
    if (auto* size = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(tablon_cmd::kFontSize)) {
        size->SetEditText(on ? form_font_size(*element) : std::u16string());
        size->Enable(on);
    }
    for (const auto& [id, text] : tablon_text::kFontStyleButtons) {
        if (platform::frame::CommandElement* button = m_wndRibbonBar.FindByID(id)) {
            button->SetCheck(on && form_style_on(*element, form_style_getter(id)) ? 1 : 0);
            button->Enable(on);
        }
    }
    if (!on) return;
    if (auto* fill = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(ID_FORM_FILL_COLOR))
        fill->SetColor(form_part_color(*element, &IQDrawObj::get_WithFill, &IQDrawObj::get_BackColor));
    if (auto* frame = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(ID_FORM_FRAME_COLOR))
        frame->SetColor(form_part_color(*element, &IQDrawObj::get_WithFrame, &IQDrawObj::get_FrameColor));
}

}  // namespace veltax
