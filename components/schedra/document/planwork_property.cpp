// The property display of the project document: the page set and caption of each display mode,
// the project term record filled before the frame and applied after OK, and the backup that
// Cancel puts back, all inside one undo step.
#include <array>
#include <optional>
#include <span>

#include <calrest/ids.h>
#include <chronoruler/iqtimescale.h>
#include <common/object_json.h>
#include <common/stock_frame.h>
#include <nlohmann/json.hpp>
#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <platform/storage/stream.h>
#include <platform/ui/service.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/isubitems.h>
#include <spanset/ids.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/ids.h>

#include "by_name.h"
#include "planwork.h"
#include "planwork_json.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Carries one run of the property frame from its mode number to a commit or a rollback. A table
// row fixes the caption, the pages and the steps around the frame. ShowProperty prepares the term
// record, takes a JSON backup and shows the frame; OK normally leads through apply_term_record to
// a commit, while a cancel or failure revokes the step and restores the backup. The network has
// two linked descriptions, dates and column places: places hold still while the time scale changes
// under them, and dates are then read back from them. The holiday mode branches off early into
// show_holiday_masters with its own snapshots.
constexpr CLSID kShowPropDrawObjPage = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");
constexpr CLSID kShowPropFontPage = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
constexpr const CLSID& kShowPropColorPage = common::kStockPageLibraryClass;

// What each display mode shows and does around the frame.
struct PropertyMode {
    std::u16string_view caption;
    // A view only: the page arrays below live as long as the program, and a list added for a new
    // mode must do so too, or the span would dangle.
    std::span<const CLSID> pages;
    bool fill_term;        // the term record is filled from the time scale first
    bool term_clean;       // the term record is only marked unchanged first
    bool reload_defaults;  // the system defaults are read again after OK
    bool line_style;       // the current layer's line style becomes the default after OK
    bool short_close;      // after OK only a commit and a notice; the frame's answer is answered
    bool keep_name;        // the term record's name is not taken
    // Set for modes 7, 10 and 11: the undo step is closed with FullCommit instead of Commit.
    bool full_commit;
    // Set for modes 7 and 11, the two whose page list holds the page set-up page.
    bool restore_form;     // Cancel puts the print form back too
};

const CLSID kPagesProject[] = {CLSID_ProjNewProp, CLSID_SubItemsProp, CLSID_QSysquoteProp};
const CLSID kPagesRangesText[] = {CLSID_PrintRangesProp, CLSID_QSysquoteProp, kShowPropColorPage, kShowPropFontPage};
const CLSID kPagesForm[] = {kShowPropDrawObjPage, CLSID_QCalSetProp,  CLSID_RostelFieldSetProp,
                            CLSID_QSysquoteProp,  kShowPropColorPage, kShowPropFontPage};
const CLSID kPagesAll[] = {CLSID_ProjNewProp,     CLSID_SubItemsProp,    CLSID_QCalSetProp,
                           CLSID_RostelFieldSetProp, CLSID_ProjLayersProp2, CLSID_PrintRangesProp,
                           CLSID_QSysquoteProp,   kShowPropColorPage,    kShowPropFontPage};
const CLSID kPagesLayers[] = {CLSID_ProjLayersProp2};
const CLSID kPagesRanges[] = {CLSID_PrintRangesProp};
const CLSID kPagesCalendar[] = {CLSID_QCalSetProp, CLSID_RostelFieldSetProp, CLSID_QSysquoteProp,
                                CLSID_PrintRangesProp};
const CLSID kPagesPageSetup[] = {CLSID_VeltaPageSetupProp};
const CLSID kPagesHolidays[] = {CLSID_WMasterProp, CLSID_YMasterProp};
const CLSID kPagesTermOnly[] = {CLSID_ProjNewProp};
const CLSID kPagesFormat[] = {CLSID_VeltaPageSetupProp, CLSID_QSysquoteProp, CLSID_PrintRangesProp};
const CLSID kPagesFields[] = {CLSID_RostelFieldSetProp};
const CLSID kPagesCalSet[] = {CLSID_QCalSetProp};
const CLSID kPagesTitle[] = {CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_RostelFieldSetProp,
                             kShowPropColorPage, kShowPropFontPage};
const CLSID kPagesItemArea[] = {CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_QLine2Prop, kShowPropColorPage,
                                kShowPropFontPage};
const CLSID kPagesNew[] = {CLSID_ProjNewProp, CLSID_VeltaSysNew, CLSID_QSysquoteProp};

// Rows are filled by position, and the eight flags are all bool, so two swapped values still
// compile; a new field belongs at the end of the struct, or every row shifts. A number without a
// case, such as 9 or 17, gets the default row: the kPagesNew pages with the term record filled
// first.
PropertyMode property_mode(SHORT mode)
{
    using namespace strings;
    //                      caption            pages             fill   clean  reload line   short  keep   full   form
    switch (mode) {
    case 0: return {kPropProject, kPagesProject, true, false, false, false, false, false, false, false};
    case 1: return {kPropProject, kPagesRangesText, false, false, true, false, true, false, false, false};
    case 2: return {kPropProject, kPagesForm, false, false, true, false, true, false, false, false};
    case 3: return {kPropProject, kPagesAll, true, false, true, false, false, false, false, false};
    case 4: return {kPropProject, kPagesLayers, false, true, false, true, false, false, false, false};
    case 5: return {kPropProject, kPagesRanges, false, true, false, false, false, false, false, false};
    case 6: return {kPropProject, kPagesCalendar, false, true, true, false, false, false, false, false};
    case 7: return {kPropPageSetup, kPagesPageSetup, false, true, false, false, false, true, true, true};
    case 8: return {kPropProject, kPagesHolidays, false, false, false, false, false, false, false, false};
    case 10: return {kPropProjectCategory, kPagesTermOnly, true, false, false, false, false, false, true, false};
    case 11: return {kPropFormatCategory, kPagesFormat, false, true, true, false, false, false, true, true};
    case 12: return {kPropLayerCategory, kPagesLayers, false, true, false, true, false, false, false, false};
    case 13: return {kPropItemCategory, kPagesFields, false, true, false, false, false, false, false, false};
    case 14: return {kPropCalendarCategory, kPagesCalSet, false, true, true, false, false, false, false, false};
    case 15: return {kAliasTitle, kPagesTitle, false, false, false, false, false, false, false, false};
    case 16: return {kPropItemArea, kPagesItemArea, false, false, false, false, false, false, false, false};
    default: return {kPropProject, kPagesNew, true, false, false, false, false, false, false, false};
    }
}

// Tells whether the sub-item masters are handed the item tree's root name before the frame. Every
// mode accepted here shows CLSID_ProjNewProp and CLSID_QSysquoteProp; mode 10 shows the former too
// but is left out.
bool property_primary_name(SHORT mode)
{
    return mode == 0 || mode == 3 || mode == 9 || mode > 16;
}

}  // namespace

// Counts the columns with or without holidays, whatever is_show_holiday_ currently says; without a
// time scale the answer is 0.
LONG CPlanwork::time_scale_columns(bool show_holiday) const
{
    LONG n = 0;
    if (time_scale_) time_scale_->GetTimeCount(show_holiday ? 1 : 0, &n);
    return n;
}

// Treats dates as the truth and recomputes the column places of layers and print ranges from them.
// Needed whenever the column numbering changes while the dates stay, as when holidays are shown or
// hidden.
void CPlanwork::replace_network_from_dates()
{
    each_layer([](IProjLayer* layer) { layer->OnUpdatePositionFromTime(); });
    ForEachItem<IPrintRange>(print_ranges_.query<IPrintRanges>().get(),
                             [](IPrintRange* range) { range->OnUpdatePositionFromTime(); });
}

// The opposite direction: places are the truth and dates are read anew from them. Call it only
// after the time scale has changed and while the places still count the same set of columns,
// otherwise items take the dates of the wrong columns.
void CPlanwork::redate_network_from_places()
{
    each_layer([](IProjLayer* layer) { layer->OnUpdateTimeFromPosition(); });
    ForEachItem<IPrintRange>(print_ranges_.query<IPrintRanges>().get(),
                             [](IPrintRange* range) { range->RecalcDays(); });
}

// Copies the project's name and time scale into the template that the term page edits. Without a
// template there is nothing to fill; without a time scale only the name and the column limits are
// set.
void CPlanwork::fill_term_record()
{
    if (!template_) return;
    template_->put_IsNew(FALSE);
    platform::Bstr name(name_);
    template_->put_Name(name.get());
    if (time_scale_) {
        DATE start = 0, end = 0;
        SHORT unit = 0, scale = 0;
        LONG happy = 0;
        time_scale_->get_StartDate(&start);
        time_scale_->get_EndDate(&end);
        time_scale_->get_TimeUnit(&unit);
        time_scale_->get_TimeScale(&scale);
        time_scale_->get_IsHappy(&happy);
        template_->put_StartDate(start);
        template_->put_EndDate(end);
        template_->put_TimeUnit(unit);
        template_->put_TimeScale(scale);
        template_->put_IsHappy(happy);
    }
    // The columns the network occupies: the new term must not cut them off.
    LONG first = -1, last = -1;
    DATE d1 = 0, d2 = 0;
    // GetActualDateRange must answer exactly S_OK; with any other answer both limits stay -1,
    // which stands for no occupied columns.
    if (layers_ && time_scale_ && layers_->GetActualDateRange(&d1, &d2) == S_OK) {
        time_scale_->GetID(d1, is_show_holiday_, &first);
        time_scale_->GetID(d2, is_show_holiday_, &last);
    }
    template_->put_DataMinID(first);
    template_->put_DataMaxID(last);
    // Comes last so that the puts above do not leave the record marked as changed before the user
    // has touched it.
    template_->put_IsDirty(FALSE);
}

// Moves the term record into the time scale and fits the project to the result. With holidays
// hidden it goes through four stages: number all columns, update the scale, read dates from the
// unchanged places, then return to the hidden numbering. The caller handles the undo step, also
// when this fails.
HRESULT CPlanwork::apply_term_record(bool take_name)
{
    if (take_name && template_) {
        platform::Bstr name;
        if (SUCCEEDED(template_->get_Name(name.put()))) name_ = name.str();
    }
    // The network is re-dated with every column shown, then the columns are hidden again with
    // the first visible date kept.
    const bool switched = is_show_holiday_ == 0;
    // Runs on both the failure and the success exit, so the document never leaves here with
    // holidays still switched on by this method. If they were shown on entry it does nothing.
    auto hide_again = [&] {
        if (!switched) return;
        is_show_holiday_ = 0;
        if (time_scale_) {
            LONG left = 0, n = 0;
            DATE d = 0;
            get_LeftColumn(FALSE, &left);
            // The left column is an index that changes meaning with the numbering, so it goes
            // through a date: all-columns index to date, date to visible index. If either
            // conversion fails the index is left alone.
            if (SUCCEEDED(time_scale_->GetTime(left, TRUE, &d)) && SUCCEEDED(time_scale_->GetID(d, FALSE, &n)))
                put_LeftColumn(FALSE, std::max<LONG>(0, n));
            put_Columns(FALSE, time_scale_columns(false));
        }
        replace_network_from_dates();
    };
    if (switched) {
        is_show_holiday_ = 1;
        if (time_scale_) {
            LONG left = 0, n = 0;
            DATE d = 0;
            get_LeftColumn(FALSE, &left);
            // The same conversion in the other direction, from the visible index to the index
            // among all columns.
            if (SUCCEEDED(time_scale_->GetTime(left, FALSE, &d)) && SUCCEEDED(time_scale_->GetID(d, TRUE, &n)))
                put_LeftColumn(FALSE, n);
            LONG units = 0;
            time_scale_->get_Units(&units);
            put_Columns(FALSE, units);
        }
        // Must run before the time scale is updated: the old dates still match the old scale here,
        // and the places gained now are what the later redating reads.
        replace_network_from_dates();
    }
    if (template_) {
        // A refused update still has to undo the temporary column switch before the error goes
        // back.
        if (const HRESULT hr = template_->UpdateQTimeScale(time_scale_.get()); FAILED(hr)) {
            hide_again();
            return hr;
        }
    }
    LONG units = 0;
    if (time_scale_) time_scale_->get_Units(&units);
    LONG left = 0;
    get_LeftColumn(FALSE, &left);
    if (left > units) put_LeftColumn(FALSE, units);
    auto ranges = print_ranges_.query<IPrintRanges>();
    // Range ends are inclusive indexes, so the last valid one is units - 1. With 30 units, an end
    // of 35 or of 30 becomes 29, while 29 stays.
    ForEachItem<IPrintRange>(ranges.get(), [units](IPrintRange* range) {
        LONG end = 0;
        if (SUCCEEDED(range->get_EndID(&end)) && end >= units) range->put_EndID(units - 1);
    });
    // The ends are cut first, so that the ranges' days are recalculated from columns the new scale
    // has.
    redate_network_from_places();
    if (ranges) ranges->CleanUp();
    hide_again();
    // Waits until the scale, the dates and the column numbering are all final.
    if (cal_set_) cal_set_->UpdateCache();
    return S_OK;
}

// Returns the frame's own answer on cancel, failure and the short close, S_OK after a full apply,
// and the error of apply_term_record if that fails. A null hWnd is replaced by the calling
// thread's active window.
HRESULT CPlanwork::ShowProperty(HWND hWnd, SHORT nMode)
{
    if (!hWnd) hWnd = GetActiveWindow();
    const PropertyMode mode = property_mode(nMode);
    const platform::Bstr caption(mode.caption);
    // Thrown before the command engine is touched, so no undo state needs unwinding.
    if (!caption.get()) throw std::bad_alloc();
    ComPtr<IPlanwork> context;
    self()->QueryInterface(IID_IPlanwork, context.put_void());
    IQCmdProc* engine = cmd_proc_.get();
    if (engine) engine->SetSemapho(TRUE);

    // Leaves before the term record, the primary name and the project backup are touched; the
    // engine's semaphore is already set and is left to that method.
    if (nMode == 8) return show_holiday_masters(hWnd, caption.get(), mode.pages, context.get());

    if (mode.fill_term) fill_term_record();
    if (mode.term_clean && template_) template_->put_IsDirty(FALSE);
    if (property_primary_name(nMode) && sub_items_ && items_) {
        ComPtr<IUnknown> root;
        ComPtr<IRostel> item;
        ComPtr<ISubItems> masters;
        platform::Bstr name;
        // Each step needs the one before it; if any fails, the primary name simply stays as it was
        // and the frame is still shown.
        if (SUCCEEDED(items_->get_Root(root.put())) && root &&
            SUCCEEDED(root->QueryInterface(IID_IRostel, item.put_void())) && SUCCEEDED(item->get_Name(name.put())) &&
            SUCCEEDED(sub_items_->QueryInterface(IID_ISubItems, masters.put_void())))
            masters->put_PrimaryName(name.get());
    }

    // The project as it was before the frame, put back when it is cancelled (the print form too
    // for the page set-up).
    nlohmann::json backup = PlanworkJson::write_backup(*this);

    // Kept in named locals because the frame receives raw pointers into these strings; they must
    // outlive the call. A missing list is passed as null.
    const auto colors = MakeColorAliasList(nMode), fonts = MakeFontAliasList(nMode);
    const HRESULT shown = ShowPropertyFrame(hWnd, caption.get(), self(), static_cast<ULONG>(mode.pages.size()),
                                            mode.pages.data(), context.get(), colors ? colors->c_str() : nullptr,
                                            fonts ? fonts->c_str() : nullptr);
    // S_FALSE is a success code, so FAILED alone would let a cancel through as OK.
    if (shown == S_FALSE || FAILED(shown)) {
        // Cancelled, or the frame could not be shown: nothing the pages did is kept.
        if (engine) engine->Revoke(), engine->Commit();
        PlanworkJson::restore_backup(*this, backup, mode.restore_form);
        RequestNotify(nullptr, -12);
        return shown;
    }

    if (mode.reload_defaults && system_) {
        platform::Bstr key(strings::kDefaultsKey);
        system_->LoadDefault(key.get());
        // Read after LoadDefault, so that a radius changed by the reload reaches the document's
        // own copy.
        if (draw_attr_) draw_attr_->get_NodeRadius(&node_radius_);
    }
    if (mode.line_style && current_layer_) {
        ComPtr<IUnknown> box;
        ComPtr<IQRect2> rect;
        SHORT style = 0;
        // Only a draw attribute that offers IQRect2 has a line style to take; otherwise the
        // default stays unchanged.
        if (SUCCEEDED(current_layer_->get_DrawAttribute(0, box.put())) && box &&
            SUCCEEDED(box->QueryInterface(IID_IQRect2, rect.put_void())) && SUCCEEDED(rect->get_LineStyle(&style)))
            def_line_style_ = style;
    }
    // Modes 1 and 2 end here, without apply_term_record and without NotifyChanged.
    if (mode.short_close) {
        if (engine) engine->SetSemapho(FALSE), engine->Commit();
        RequestNotify(nullptr, -1);
        return shown;
    }
    if (const HRESULT hr = apply_term_record(!mode.keep_name); FAILED(hr)) {
        if (engine) engine->SetSemapho(FALSE);
        return hr;
    }
    if (engine) {
        engine->SetSemapho(FALSE);
        // Modes 7 and 11 always take FullCommit; mode 10 takes it only when there is a template,
        // and otherwise a plain Commit like the remaining modes.
        if (mode.full_commit && (nMode != 10 || template_))
            engine->FullCommit();
        else
            engine->Commit();
    }
    NotifyChanged();
    return S_OK;
}

// Runs the frame for the weekly and yearly holiday masters. Expects the caller to have set the
// engine's semaphore, and backs up just the two masters as JSON instead of the whole project.
HRESULT CPlanwork::show_holiday_masters(HWND owner, LPCOLESTR caption, std::span<const CLSID> pages, IUnknown* context)
{
    IQCmdProc* engine = cmd_proc_.get();
    const nlohmann::json week = common::GetObjectJson(wmaster_.get()), year = common::GetObjectJson(ymaster_.get());
    const HRESULT shown =
        ShowPropertyFrame(owner, caption, self(), static_cast<ULONG>(pages.size()), pages.data(), context, nullptr, nullptr);
    if (shown == S_OK) {
        if (time_scale_) {
            DATE start = 0;
            LONG days = 0;
            time_scale_->get_StartDate(&start);
            time_scale_->get_Days(&days);
            // Start and day count go back in unchanged, so the period itself stays the same. The
            // network is redated only afterwards, since it reads its dates from this scale.
            time_scale_->ChangeStartDate(start, days, FALSE, FALSE);
        }
        redate_network_from_places();
        NotifyChanged();
        if (engine) engine->SetSemapho(FALSE), engine->Commit();
        RequestNotify(nullptr, -1);
    } else if (shown == S_FALSE || FAILED(shown)) {
        if (engine) engine->Revoke(), engine->Commit();
        // A null snapshot means there was nothing to save, so nothing is written back.
        if (!week.is_null()) common::SetObjectJson(wmaster_.get(), week);
        if (!year.is_null()) common::SetObjectJson(ymaster_.get(), year);
        RequestNotify(nullptr, -1);
    } else if (engine) {
        // Any other success code neither commits nor revokes; only the semaphore is taken down.
        engine->SetSemapho(FALSE);
    }
    return shown;
}

}  // namespace schedra
