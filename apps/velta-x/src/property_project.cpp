// The project category of the property pane: the project's name and period, its holiday
// settings, its activity font and switches, the progress rates and the network's screen font.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <calrest/imasterlib.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <chronoruler/iqtimescale.h>
#include <cstdio>
#include <cstdlib>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojtotals.h>
#include <spanset/iprojtemplate.h>
#include <string>
#include <sysquote/iqsysobj.h>

#include "control_pane.h"
#include "doc_undo_step.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_strings.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;
namespace t = pane_text;

namespace {

constexpr DWORD kFontDialogFlags = 0x00000001 | 0x00000100;  // CF_SCREENFONTS | CF_EFFECTS

// Asks the object for another of its COM interfaces. A null object or a refused query gives an
// empty pointer, so callers test the result instead of an HRESULT.
template <typename I> ComPtr<I> project_face(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

// Widens byte by byte, which is right only for 7-bit text such as the numbers formatted here; a
// multi-byte character would come out as several wrong units.
std::u16string ascii(const std::string& s)
{
    return {s.begin(), s.end()};
}

std::u16string days_text(LONG days)
{
    return ascii(std::to_string(days)) + t::kDaysFormat;
}

// "%5.2f %%" of part over whole; a whole of 0 gives 0.
std::u16string rate_text(double part, double whole)
{
    // The test keeps a project without any planned amount from dividing by zero. With part 30 and
    // whole 120 the rate is 25.0 and the text "25.00 %"; a whole of 0 gives " 0.00 %".
    const double rate = whole != 0 ? part / whole * 100.0 : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f %%", rate);
    return ascii(text);
}

// The id is stored as the row's data. ApplyProjectProperty switches on the same numbers and finds
// rows 48 and 49 by them, so an id changed here must change there too.
std::unique_ptr<PropertyGridProperty> value_row(const char16_t* name, platform::Variant value, const char16_t* help,
                                                int id, bool editable)
{
    auto row = std::make_unique<PropertyGridProperty>(name, value, help, static_cast<DWORD_PTR>(id));
    row->AllowEdit(editable ? TRUE : FALSE);
    return row;
}

// Builds a row whose value is picked from the options and not typed. ApplyProjectProperty compares
// the picked text with the same constants, so both sides must use the same strings.
std::unique_ptr<PropertyGridProperty> option_row(const char16_t* name, std::u16string value,
                                                 std::initializer_list<const char16_t*> options, const char16_t* help,
                                                 int id)
{
    auto row = value_row(name, platform::Variant(value), help, id, false);
    for (const char16_t* option : options)
        row->AddOption(option, TRUE);
    return row;
}

// The titles of a holiday library, and the one at the index (empty when it holds none there).
template <typename Lib> std::vector<std::u16string> library_titles(Lib* lib)
{
    std::vector<std::u16string> titles;
    SHORT count = 0;
    if (!lib || FAILED(lib->get_Count(&count))) return titles;
    // The title is appended even if get_Title fails, which keeps each position in the vector equal
    // to the library's index. ApplyProjectProperty relies on this when it writes a found position
    // back as the master's id.
    for (SHORT i = 0; i < count; ++i) {
        platform::Bstr title;
        lib->get_Title(i, title.put());
        titles.push_back(title.str());
    }
    return titles;
}

template <typename Lib>
std::unique_ptr<PropertyGridProperty> master_row(const char16_t* name, Lib* lib, SHORT selected, const char16_t* help,
                                                 int id)
{
    const std::vector<std::u16string> titles = library_titles(lib);
    std::u16string value;
    // An index of -1, or one past the last title, leaves the value empty while the list still
    // offers the titles there are.
    if (selected >= 0 && static_cast<std::size_t>(selected) < titles.size())
        value = titles[static_cast<std::size_t>(selected)];
    auto row = value_row(name, platform::Variant(value), help, id, false);
    for (const auto& title : titles)
        row->AddOption(title, TRUE);
    return row;
}

// Describes the activity font for the font row. The handle belongs to the font object and must not
// be deleted here; disp keeps that object alive until GetObject has read it, as the IFont pointer
// is already released by then.
LOGFONTW activity_logfont(IPlanwork* project)
{
    LOGFONTW lf{};
    ComPtr<IFontDisp> disp;
    HFONT handle = nullptr;
    if (SUCCEEDED(project->get_ActivityFont(disp.put())) && disp)
        if (auto font = project_face<IFont>(disp.get())) font->get_hFont(&handle);
    // Without a font, or with a handle that cannot be read, the stock device font fills the
    // structure, so the row does not start from an all-zero LOGFONTW.
    if (!handle || GetObject(handle, sizeof lf, &lf) == 0)
        GetObject(GetStockObject(DEVICE_DEFAULT_FONT), sizeof lf, &lf);
    return lf;
}

// The period's dates: the document's system date fields when it has them, else the time scale's.
platform::DateTime period_date(IPlanwork* project, IQTimeScale* scale, bool end)
{
    DATE date = 0;
    if (auto fields = project_face<IQSysObj>(project); fields && SUCCEEDED(fields->GetSysDate(end ? 5 : 4, &date)))
        return platform::DateTime(date);
    if (end)
        scale->get_EndDate(&date);
    else
        scale->get_StartDate(&date);
    return platform::DateTime(date);
}

}  // namespace

ProjTotals ProjectTotalsOf(IPlanwork* project)
{
    ProjTotals totals;
    if (!project) return totals;
    // The one-call way is tried first; its success ends the function. A null project has already
    // returned default totals above.
    if (auto whole = project_face<IProjTotals>(project); whole && SUCCEEDED(whole->GetTotals(&totals))) return totals;
    // A project that cannot give them at once gives each it can on its own.
    ProjTotalsOneByOne(project, &totals);
    return totals;
}

// Builds the three groups from the current project. Without a project the groups are still added,
// only empty. Failures of the getters are not reported: each variable starts with a value that
// stands when its call gives nothing.
void CPropertiesWnd::FillProjectProperties()
{
    ComPtr<IPlanwork> project = Project();

    // ---- 基本事項 ----
    auto basics = std::make_unique<PropertyGridProperty>(t::kGroupBasics, 30);
    if (project) {
        platform::Bstr name;
        project->get_Name(name.put());
        basics->AddSubItem(value_row(t::kName, platform::Variant(name.str()), t::kNameHelp, 31, true));
        if (auto scale = project_face<IQTimeScale>(project.get())) {
            basics->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(
                t::kStart, period_date(project.get(), scale.get(), false), t::kStartHelp, 32));
            basics->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(
                t::kEnd, period_date(project.get(), scale.get(), true), t::kEndHelp, 33));
            // The holidays are counted from the start date to the end time, and the work days are
            // what remains: a term of 30 days with 8 holidays shows 30 and 22. Both rows are
            // read-only because they follow from the period and the calendar.
            LONG days = 0, holidays = 0;
            DATE start = 0, end_time = 0;
            scale->get_Days(&days);
            scale->get_StartDate(&start);
            scale->get_EndTime(&end_time);
            scale->GetHolidays(start, end_time, &holidays);
            basics->AddSubItem(value_row(t::kTerm, platform::Variant(days_text(days)), t::kTermHelp, 34, false));
            basics->AddSubItem(
                value_row(t::kWorkDays, platform::Variant(days_text(days - holidays)), t::kWorkDaysHelp, 35, false));
        }
    }
    AddGroup(std::move(basics));

    // ---- 休日設定 ----
    auto holidays = std::make_unique<PropertyGridProperty>(t::kGroupHolidays, 36);
    if (project) {
        if (auto tmpl = project_face<IProjTemplate>(project.get())) {
            // The -1 stays if an id cannot be read, and master_row then shows an empty value
            // instead of the first title.
            SHORT year = -1, week = -1;
            tmpl->get_YearMasterID(&year);
            tmpl->get_WeekMasterID(&week);
            // Both libraries are further interfaces of the template object, and either may be
            // absent; library_titles takes a null library as one with no titles.
            auto years = project_face<IYMasterLib>(tmpl.get());
            auto weeks = project_face<IWMasterLib>(tmpl.get());
            holidays->AddSubItem(master_row(t::kYearly, years.get(), year, t::kYearlyHelp, 38));
            holidays->AddSubItem(master_row(t::kWeekly, weeks.get(), week, t::kWeeklyHelp, 37));
        }
        LONG happy = 0;
        project->get_IsHappy(&happy);
        holidays->AddSubItem(
            option_row(t::kHappy, happy ? t::kApply : t::kExclude, {t::kApply, t::kExclude}, t::kHappyHelp, 39));
    }
    AddGroup(std::move(holidays));

    // ---- その他 ----
    auto other = std::make_unique<PropertyGridProperty>(t::kGroupOther, 40);
    if (project) {
        OLE_COLOR font_color = 0;
        COLORREF color = 0;
        project->get_ActivityFontColor(&font_color);
        // An OLE_COLOR may name a system colour by index, while the font row takes a COLORREF, so
        // the colour is resolved first.
        OleTranslateColor(font_color, nullptr, &color);
        other->AddSubItem(std::make_unique<platform::frame::PropertyGridFontProperty>(
            t::kFont, activity_logfont(project.get()), kFontDialogFlags, t::kFontHelp, 41, color));

        LONG relocate = 0, critical = 0;
        project->get_IsAutoRelocate(&relocate);
        other->AddSubItem(
            option_row(t::kRelocate, relocate ? t::kOn : t::kOff, {t::kOn, t::kOff}, t::kRelocateHelp, 42));
        SHORT mode = -1;
        project->get_ViewMode(&mode);
        ComPtr<IUnknown> layer_unknown, start;
        // The critical row appears only in view modes 0 and 2, and only if the current layer has a
        // start node. In other modes layer_unknown stays null, project_face returns an empty layer
        // and the row is left out.
        if (mode == 0 || mode == 2) project->get_CurrentLayer(layer_unknown.put());
        if (auto layer = project_face<IProjLayer>(layer_unknown.get());
            layer && SUCCEEDED(layer->get_StartNode(start.put())) && start) {
            project->get_IsCritical(&critical);
            other->AddSubItem(
                option_row(t::kCritical, critical ? t::kOn : t::kOff, {t::kOn, t::kOff}, t::kCriticalHelp, 43));
        }

        // Fetched once and used for the three rates, so they come from the same set of totals.
        const ProjTotals totals = ProjectTotalsOf(project.get());
        other->AddSubItem(value_row(t::kCostRate, platform::Variant(rate_text(totals.RatedCost, totals.TotalCost)),
                                    t::kCostRateHelp, 45, false));
        other->AddSubItem(value_row(t::kTermRate, platform::Variant(rate_text(totals.RatedTerm, totals.TotalTerm)),
                                    t::kTermRateHelp, 46, false));
        other->AddSubItem(value_row(t::kWorkRate, platform::Variant(rate_text(totals.RatedWork, totals.TotalWork)),
                                    t::kWorkRateHelp, 47, false));

        SHORT size = 0;
        project->get_ScreenFontSize(&size);
        // One signed number holds both mode and size. Above 0 it is a fixed size in points; below
        // 1 it is scaled, with the step stored as a negative. So 12 shows as 12 points and -3
        // shows as scaled step 3.
        const bool scaled = size < 1;
        other->AddSubItem(option_row(t::kFontMode, scaled ? t::kScaled : t::kFixedSize, {t::kFixedSize, t::kScaled},
                                     t::kFontModeHelp, 48));
        // Negating a SHORT yields an int, so the cast brings the value back to 16 bits, the type
        // in which rows 48 and 49 are later updated.
        auto font_size =
            value_row(scaled ? t::kFontSizeScaled : t::kFontSizePoints,
                      platform::Variant(static_cast<SHORT>(scaled ? -size : size)), t::kFontSizeHelp, 49, true);
        // The spin range follows the mode: 1 to 10 for scaled steps, 6 to 200 for points. Case 48
        // of ApplyProjectProperty sets the same limits when the mode changes.
        font_size->EnableSpinControl(TRUE, scaled ? 1 : 6, scaled ? 10 : 200);
        other->AddSubItem(std::move(font_size));
    }
    AddGroup(std::move(other));
}

// Writes one edited row back to the project, chosen by the id given to the row in
// FillProjectProperties. The value is converted in place to text, and most cases compare that text
// with the option strings; the date and font rows are read from the row object itself. Without a
// project, time scale, main window or row nothing happens.
void CPropertiesWnd::ApplyProjectProperty(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    ComPtr<IPlanwork> project = Project();
    auto scale = project_face<IQTimeScale>(project.get());
    if (!project || !scale || !PaneMainWindow() || !prop) return;
    // A text the editor cannot read stands for an empty one.
    if (FAILED(value.change_type(VT_BSTR))) value = platform::Variant(u"");
    const std::u16string text = value.as_string();
    // Only the two screen font cases use this. They pass it to RequestNotify and adjust the rows
    // themselves instead of calling RequestRefresh.
    IUnknown* sink = static_cast<IPropertyNotifySink*>(&m_xPropertyNotifySink);

    // A write that the project refuses records nothing and shows the former value again.
    const auto written = [prop](DocUndoStep& step, HRESULT hr) {
        // Any success code counts as written, S_FALSE included. On false the caller must return at
        // once, since its step has been revoked.
        if (SUCCEEDED(hr)) return true;
        step.revoke();
        prop->ResetOriginalValue();
        return false;
    };

    switch (data_id) {
    case 31: {
        DocUndoStep step(project.get());
        if (!written(step, project->put_Name(platform::Bstr(text).get()))) return;
        // Closed by hand so that the refresh runs after the step has ended, not while it is still
        // open.
        step.close();
        RequestRefresh(true);
        return;
    }
    case 32:
    case 33: {
        auto* item = dynamic_cast<CQPropertyGridDateProperty*>(prop);
        if (!item) return;
        const platform::DateTime chosen = item->GetDate();
        DATE start = 0, end_time = 0;
        scale->get_StartDate(&start);
        scale->get_EndTime(&end_time);
        BOOL fits = FALSE;
        // A new start is checked against the present end time, and a new end against the present
        // start, so one edit moves only one side of the period.
        if (data_id == 32) {
            fits = CheckProjectDateRange(project.get(), chosen, platform::DateTime(end_time));
        } else {
            // The period runs to the end of the chosen day.
            platform::DateTime day_after(chosen.GetYear(), chosen.GetMonth(), chosen.GetDay(), 0, 0, 0);
            // The end is compared as the midnight after the chosen day: 10 March becomes 11 March
            // 0:00. An invalid date has no next day and goes to the check as it is.
            if (chosen.valid())
                day_after += platform::DateTimeSpan(1.0);
            else
                day_after = chosen;
            fits = CheckProjectDateRange(project.get(), platform::DateTime(start), day_after);
        }
        // Refused before any undo step is opened, so a bad period leaves neither a change nor a
        // record.
        if (!fits) {
            RefuseValue(prop, t::kBadPeriod);
            return;
        }
        item->SetDate(chosen);
        {
            // The braces end the step before the refresh below. Within it the scale gets its date
            // first, then its holidays are updated, and last the project's times, which puts all
            // three into one step.
            DocUndoStep step(project.get());
            if (data_id == 32)
                scale->_setStartDate(chosen.value());
            else
                scale->put_EndDate(chosen.value());
            scale->_updateHoliday();
            project->_updateTimeFromPosition();
        }
        RequestRefresh(false);
        return;
    }
    case 37:
    case 38: {
        auto tmpl = project_face<IProjTemplate>(project.get());
        if (!tmpl) return;
        const bool weekly = data_id == 37;
        auto weeks = project_face<IWMasterLib>(tmpl.get());
        auto years = project_face<IYMasterLib>(tmpl.get());
        // Only the library being edited has to exist; a missing yearly library does not stop a
        // weekly change.
        if (weekly ? !weeks : !years) return;
        const std::vector<std::u16string> titles = weekly ? library_titles(weeks.get()) : library_titles(years.get());
        std::size_t at = 0;
        // Finds the position by title. With titles A, B, C and the text B it stops at 1, which
        // becomes the master id. Of two equal titles the first is taken.
        while (at < titles.size() && titles[at] != text)
            ++at;
        // A title the library no longer holds changes nothing.
        if (at == titles.size()) return;
        // The cast cannot lose anything, because library_titles counts with a SHORT.
        const auto index = static_cast<SHORT>(at);
        {
            DocUndoStep step(project.get());
            ComPtr<IUnknown> master;
            if (weekly) {
                tmpl->put_WeekMasterID(index);
                // The default must be set before GetDefaultMaster, which is how the chosen master
                // is obtained. Its content is then copied into the scale's own master, and the
                // holidays are updated only if that copy was made.
                weeks->put_Default(platform::Bstr(text).get());
                weeks->GetDefaultMaster(master.put());
                if (auto own = project_face<IWMaster>(scale.get()); own && master) {
                    own->Copy(master.get());
                    scale->_updateHoliday();
                }
            } else {
                tmpl->put_YearMasterID(index);
                years->put_Default(platform::Bstr(text).get());
                years->GetDefaultMaster(master.put());
                if (auto own = project_face<IYMaster>(scale.get()); own && master) {
                    own->Copy(master.get());
                    scale->_updateHoliday();
                }
            }
            project->_updateTimeFromPosition();
        }
        RequestRefresh(false);
        return;
    }
    case 39: {
        // Taken as one undo step like every other edit, so that Undo brings the holidays back.
        DocUndoStep step(project.get());
        // Any text other than the apply option removes the setting.
        const HRESULT hr = text == t::kApply ? project->ApplyHappyMonday() : project->RemoveHappyMonday();
        if (!written(step, hr)) return;
        return;
    }
    case 41: {
        auto* item = dynamic_cast<platform::frame::PropertyGridFontProperty*>(prop);
        if (!item) return;
        // The font comes from the row object, not from the text, and no undo step is opened when
        // none can be made.
        ComPtr<IFontDisp> font = FontFromItem(*item);
        if (!font) return;
        DocUndoStep step(project.get());
        if (!written(step, project->put_ActivityFont(font.get()))) return;
        // Written only after the font was accepted and inside the same step, so one Undo takes
        // back both. A plain RGB COLORREF is also a valid OLE_COLOR, hence the simple cast.
        project->put_ActivityFontColor(static_cast<OLE_COLOR>(item->GetColor()));
        step.close();
        RequestRefresh(true);
        return;
    }
    case 42: {
        DocUndoStep step(project.get());
        if (!written(step, project->put_IsAutoRelocate(text == t::kOn ? 1 : 0))) return;
        step.close();
        RequestRefresh(true);
        return;
    }
    case 43: {
        // The step lives until the return, so it spans the flag, the answer to the question and
        // the OnEditOptimize call that follows for either choice.
        DocUndoStep step(project.get());
        if (text == t::kOn) {
            project->put_IsCritical(1);
            const int answer = AfxMessageBox(t::kOptimizeFirst, MB_ICONQUESTION | MB_YESNO);
            project->put_IsOptimizeCritical(answer == IDNO ? 0 : 1);
        } else {
            project->put_IsCritical(0);
        }
        project->OnEditOptimize(0);
        return;
    }
    case 48: {
        // The mode cannot change without its size row, because range, value and name of that row
        // must change with it. The lookup comes before any write, so a missing row leaves the
        // project as it was.
        PropertyGridProperty* size_row = m_wndPropList.FindItemByData(49, TRUE);
        if (!size_row) {
            MessageBeep(MB_OK);
            return;
        }
        const bool fixed = text == t::kFixedSize;
        // Switching the mode starts from a default and does not convert the old size: 12 points
        // for fixed, or step 1 for scaled, which is stored as -1 but shown as 1.
        const SHORT size = fixed ? 12 : -1;
        const platform::Variant shown(static_cast<SHORT>(fixed ? 12 : 1));
        size_row->EnableSpinControl(TRUE, fixed ? 6 : 1, fixed ? 200 : 10);
        size_row->SetValue(shown);
        // Makes the new default the value that a later ResetOriginalValue returns to; otherwise a
        // refused entry in row 49 would bring back a number from the former mode.
        size_row->SetOriginalValue(shown);
        {
            DocUndoStep step(project.get());
            project->put_ScreenFontSize(size);
        }
        project->RequestNotify(sink, -1);
        size_row->SetName(fixed ? t::kFontSizePoints : t::kFontSizeScaled, TRUE);
        return;
    }
    case 49: {
        PropertyGridProperty* mode_row = m_wndPropList.FindItemByData(48, TRUE);
        if (!mode_row) {
            MessageBeep(MB_OK);
            return;
        }
        // Text that is no number counts as 0 and is refused like it.
        LONG n = 0;
        if (SUCCEEDED(value.change_type(VT_I2))) n = value.as_long();
        // Zero must be refused because the sign carries the mode: a stored 0 would read back as
        // scaled even if fixed was chosen. Negative input would likewise flip the mode.
        if (n <= 0) {
            prop->ResetOriginalValue();
            AfxMessageBox(t::kOutOfRange, MB_ICONERROR);
            return;
        }
        prop->SetOriginalValue(platform::Variant(static_cast<SHORT>(n)));
        // The mode is read from the neighbouring row, not from the project, so row 48 must show
        // the current mode. An entry of 3 is stored as -3 when scaled and as 3 when fixed. The
        // 16-bit conversion above keeps n within SHORT, so the negation fits too.
        const bool scaled = mode_row->GetValue().as_string() == t::kScaled;
        {
            DocUndoStep step(project.get());
            project->put_ScreenFontSize(static_cast<SHORT>(scaled ? -n : n));
        }
        project->RequestNotify(sink, -1);
        return;
    }
    // The read-only rows, such as the term, the work days and the three rates, have no case and
    // change nothing.
    default:
        return;
    }
}

}  // namespace veltax
