/*
 * Gives a property grid a colour item that drops a palette and a date item that opens a calendar
 * dialog, and turns paper names into kind and orientation numbers. Both items switch typing off
 * and take a new value through their buttons. The colour item fills its colour lists on first
 * need. The date item keeps a current and a reference date beside the text held by its base class,
 * so a method that changes a date has to keep dates and text in step.
 */
#include "property_grid_items.h"

#include <platform/ui/window.h>

#include <QTreeView>
#include <QWidget>

#include <cmath>

#include "date_dialog.h"
#include "property_grid_strings.h"
#include "theme_colors.h"

namespace apps_common {

namespace {

// Half a second in days.
constexpr double kHalfSecond = 0.5 / 86400.0;

}  // namespace

CQPropertyGridColorProperty::CQPropertyGridColorProperty(std::u16string name, COLORREF color,
                                                         std::u16string description, DWORD_PTR data)
    : PropertyGridColorProperty(std::move(name), color, std::move(description), data)
{
    // The standard colours are not offered here, but their names serve every palette.
    register_color_names();
    AllowEdit(FALSE);
}

void CQPropertyGridColorProperty::LoadColors()
{
    // The flag is never cleared here, so the lists are read once per item and a later change of
    // base_colors() or document_colors() does not reach an item already loaded.
    if (m_bColorsLoaded) return;
    m_bColorsLoaded = true;
    m_Colors.clear();
    m_lstDocColors.clear();
    for (const auto& c : base_colors())
        m_Colors.push_back(c.color);
    for (const auto& c : document_colors())
        m_lstDocColors.push_back(c.color);
}

std::u16string CQPropertyGridColorProperty::FormatProperty()
{
    return PropertyGridColorProperty::FormatProperty();
}

void CQPropertyGridColorProperty::OnClickButton(POINT)
{
    SetButtonPressed(true);
    LoadColors();
    CQColorPopupMenu::Settings s;
    s.colors = m_Colors;
    s.selected = GetColor();
    s.automatic_label = automatic_label_;
    s.automatic = automatic_;
    // The fixed caption is used only when the item has a label for other colours; without one the
    // setting keeps its default.
    if (!other_label_.empty()) s.other_label = grid_text::kOtherColors;
    s.document_label = grid_text::kThemeColors;
    s.document_colors = m_lstDocColors;
    s.columns = 10;
    ShowPopup(std::make_unique<CQColorPopupMenu>(std::move(s)));
}

// The base class is built before m_dtCurrent and m_strFormat exist, so its first text is formatted
// from the argument, not through FormatProperty().
CQPropertyGridDateProperty::CQPropertyGridDateProperty(std::u16string name, const platform::DateTime& date,
                                                       std::u16string description, DWORD_PTR data)
    : PropertyGridProperty(std::move(name), platform::Variant(date.Format(grid_text::kDateFormat)),
                           std::move(description), data),
      m_dtCurrent(date), m_dtOriginal(date), m_strFormat(grid_text::kDateFormat)
{
    SetButton(true);
    AllowEdit(FALSE);
}

std::u16string CQPropertyGridDateProperty::FormatProperty()
{
    return m_dtCurrent.Format(m_strFormat);
}

bool CQPropertyGridDateProperty::dates_differ(const platform::DateTime& a, const platform::DateTime& b)
{
    using Status = platform::DateTime::Status;
    if (a.GetStatus() != b.GetStatus()) return true;
    // Two invalid dates count as different, so an item holding one reports a change even against
    // an equal reference.
    if (a.GetStatus() == Status::invalid) return true;
    if (a.GetStatus() == Status::null) return false;
    // One second is about 0.0000116 days, above the limit of about 0.0000058, while rounding noise
    // in the doubles stays below it.
    return std::fabs(platform::date_to_linear(a.value()) - platform::date_to_linear(b.value())) > kHalfSecond;
}

BOOL CQPropertyGridDateProperty::IsValueChanged() const
{
    return dates_differ(m_dtCurrent, m_dtOriginal);
}

void CQPropertyGridDateProperty::ResetOriginalValue()
{
    PropertyGridProperty::ResetOriginalValue();
    m_dtCurrent = m_dtOriginal;
    Redraw();
}

void CQPropertyGridDateProperty::SetDate(const platform::DateTime& date)
{
    m_dtCurrent = date;
    // FormatProperty() reads m_dtCurrent, so the new date has to be stored before the reference
    // text is made from it.
    SetOriginalValue(platform::Variant(FormatProperty()));
    m_dtOriginal = date;
    Redraw();
}

void CQPropertyGridDateProperty::OnClickButton(POINT)
{
    const platform::DateTime kept = m_dtCurrent;
    // The button stays pressed while the dialog runs its own message loop; PropertyButtonPressed()
    // finds it, which tells a pane to keep this item alive until the handler is done.
    SetButtonPressed(true);
    CQDateDlg dlg;
    // 1 January 1900 (2.0) stands for "no date yet": the calendar opens on today. A date that
    // is not valid opens it on today as well, since the calendar cannot show it.
    dlg.m_date = platform::DateTime::today();
    if (m_dtCurrent.valid() && m_dtCurrent.value() != 2.0) dlg.m_date = m_dtCurrent;
    platform::frame::PropertyGrid* grid = GetGrid();
    if (grid && grid->widget()) {
        const RECT r = GetRect();
        const QPoint at = grid->widget()->mapToGlobal(QPoint(r.left, r.bottom));
        dlg.m_x = at.x();
        dlg.m_y = at.y();
        dlg.m_anchor_height = r.bottom - r.top;
    }
    if (dlg.DoModal(grid_window()) == IDOK) {
        m_dtCurrent = dlg.m_date;
        // The editors read GetDate(): the notice comes before the value text is replaced.
        if (dates_differ(m_dtCurrent, kept) && GetGrid()) GetGrid()->OnPropertyChanged(this);
        SetValue(platform::Variant(FormatProperty()));
    }
    if (GetGrid() && GetGrid()->view()) GetGrid()->view()->setFocus();
    SetButtonPressed(false);
}

// ---- paper names ----

namespace {

// ParsePaperName() computes from the positions: portrait at even indexes, landscape at odd ones,
// two entries per kind, the custom name last.
constexpr const char16_t* kPaperNames[] = {u"A0 縦", u"A0 横", u"A1 縦", u"A1 横",        u"A2 縦", u"A2 横", u"A3 縦",
                                           u"A3 横", u"A4 縦", u"A4 横", u"A5 縦",        u"A5 横", u"B0 縦", u"B0 横",
                                           u"B1 縦", u"B1 横", u"B2 縦", u"B2 横",        u"B3 縦", u"B3 横", u"B4 縦",
                                           u"B4 横", u"B5 縦", u"B5 横", kCustomPaperName};

}  // namespace

std::span<const char16_t* const> PaperNames()
{
    return kPaperNames;
}

void ParsePaperName(const std::u16string& name, short* kind, int* orientation)
{
    short k = -1;
    int o = 1;
    if (name == kCustomPaperName) {
        k = kCustomPaperKind;
    } else {
        // Only the 24 names before the custom one are searched. "A4 横" is at index 9, giving kind
        // 9 / 2 = 4 and orientation 9 % 2 = 1. The custom name is handled apart because its index
        // 24 would give orientation 0.
        for (int i = 0; i < kCustomPaperKind * 2; ++i)
            if (name == kPaperNames[i]) {
                k = static_cast<short>(i / 2);
                o = i % 2;
                break;
            }
    }
    if (kind) *kind = k;
    if (orientation) *orientation = o;
}

}  // namespace apps_common
