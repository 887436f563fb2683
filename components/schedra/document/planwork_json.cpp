// The project as one JSON object: what GetJson writes and SetJson reads, member by member, with
// the recalculations a reading ends with.
#include "planwork_json.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <common/json_forms.h>
#include <common/json_helpers.h>
#include <common/json_text.h>
#include <common/object_json.h>
#include <spanset/iprojtemplate.h>
#include <platform/com/color.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/icommonnode.h>
#include <schedra/ids.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojoutlines.h>
#include <sysquote/iqsysquote.h>

#include "by_name.h"
#include "class_cache.h"
#include "planwork.h"
#include "proj_leader.h"
#include "schedra_strings.h"
#include "sheet_rows.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

constexpr CLSID kClsidPlanworkFormDocument = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");

template <typename I> ComPtr<I> planwork_json_face(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// The position of the object in the list as the list answers it, read as a signed number; -1
// without a list or an object.
template <typename List> int planwork_json_index(List* list, IUnknown* object)
{
    if (!list || !object) return -1;
    SHORT at = -1;
    if (FAILED(list->FindIndex(object, &at))) return -1;
    return at;
}

// The member at the position of the list as the interface, or null.
template <typename I, typename List> ComPtr<I> planwork_json_item(List* list, int index)
{
    if (!list || index < -0x8000 || index > 0x7FFF) return {};
    ComPtr<IDispatch> item;
    if (FAILED(list->Item(static_cast<SHORT>(index), item.put())) || !item) return {};
    return planwork_json_face<I>(item.get());
}

ComPtr<IFontDisp> planwork_json_font(const Json& value)
{
    ComPtr<IFontDisp> font;
    font.attach(common::JsonToFont(value));
    return font;
}

// A font member: a missing one takes the defaults of the font form, a null one (written for a
// document without that font) gives no font.
ComPtr<IFontDisp> planwork_json_font(const Json& j, const char* key)
{
    const auto it = j.find(key);
    if (it != j.end() && it->is_null()) return {};
    return planwork_json_font(it == j.end() ? Json::object() : *it);
}

const char* const kPlanworkSheetKeys[] = {"pt0_x",   "pt0_y",  "pt1_x",     "pt1_y",     "ptOrg_x", "ptOrg_y",
                                          "sz0_cx",  "sz0_cy", "szUnit_cx", "szUnit_cy", "rad"};

std::array<LONG*, 11> planwork_sheet_values(SheetMetrics& m)
{
    return {&m.pt0.x, &m.pt0.y, &m.pt1.x, &m.pt1.y, &m.ptOrg.x, &m.ptOrg.y,
            &m.sz0.cx, &m.sz0.cy, &m.szUnit.cx, &m.szUnit.cy, &m.rad};
}

const int kPlanworkSheetDefaults[] = {0, 0, 0, 0, 0, 0, 0, 0, 6, 18, 6};

}  // namespace

// ---- messages ----

void PlanworkJson::tell_rejected(CPlanwork& doc, const char16_t* member)
{
    if (doc.quiet_json_) return;
    const std::u16string caption(strings::kJsonReadErrorCaption);
    MessageBox(GetActiveWindow(), member, caption.c_str(), MB_OK);
}

Json& PlanworkJson::member(Json& j, const char* key)
{
    thread_local Json none;
    if (!j.is_object()) return none = nullptr;
    return j[key];
}

bool PlanworkJson::has_members(Json& j, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (member(j, key).is_null()) return false;
    return true;
}

// ---- parking ----

namespace {

// A print form no longer the document's: it forgets its view site and its host.
void planwork_json_detach_form(IUnknown* form)
{
    if (!form) return;
    auto face = FormFace(form);
    if (!face) return;
    face->SetTablonViewSite(nullptr);
    face->SetQSysUnknown(nullptr);
}

void planwork_json_drop_engine(IQCmdProc* engine)
{
    if (!engine) return;
    engine->ClearCommands();
    engine->put_Document(nullptr);
}

}  // namespace

PlanworkParking::PlanworkParking(CPlanwork& doc, bool park_form, bool park_engine) : doc_(doc), dirty_(doc.dirty_)
{
    if (park_form) {
        form_parked_ = true;
        form_ = std::move(doc.form_);
        meta_class_ = std::move(doc.meta_class_);
        doc.form_ = nullptr;
        doc.meta_class_ = nullptr;
    }
    LONG referenced = 0;
    if (doc.cmd_proc_) doc.cmd_proc_->IsReference(&referenced);
    // An engine handing a snapshot back stays where it is: the renewal of the parts keeps it.
    if (park_engine && doc.cmd_proc_ && !referenced) {
        engine_ = std::move(doc.cmd_proc_);
        doc.cmd_proc_ = nullptr;
    }
}

void PlanworkParking::put_form_back() const
{
    if (!form_parked_) return;
    doc_.form_ = form_;
    doc_.meta_class_ = meta_class_;
    if (form_) doc_.BindFormClassObjects();
}

void PlanworkParking::take_form_back() const
{
    if (!form_parked_ || doc_.form_ == form_) return;
    planwork_json_detach_form(doc_.form_.get());
    put_form_back();
}

void PlanworkParking::undo(const std::function<void()>& read_back)
{
    doc_.quiet_json_ = true;
    try {
        read_back();
    } catch (const std::exception&) {
        // The document holds what the read-back got to; the parked parts go back regardless.
    }
    doc_.quiet_json_ = false;
    take_form_back();
    if (engine_) {
        planwork_json_drop_engine(doc_.cmd_proc_.get());
        doc_.cmd_proc_ = std::move(engine_);
    }
    doc_.dirty_ = dirty_;
}

void PlanworkParking::let_go()
{
    if (form_parked_ && form_ && form_ != doc_.form_) {
        planwork_json_detach_form(form_.get());
        if (auto face = FormFace(form_.get())) face->ObjectRelease();
    }
    form_ = nullptr;
    meta_class_ = nullptr;
    planwork_json_drop_engine(engine_.get());
    engine_ = nullptr;
}

// ---- the project before a reading ----

PlanworkBefore::PlanworkBefore(CPlanwork& doc, bool backup) : doc_(doc), backup_(backup)
{
    ext_data_ = doc.ext_data_;
    is_critical_ = doc.is_critical_;
    if (backup && keep_backup_text()) return;
    auto kept = doc.KeepState();
    snapshot_ = std::move(kept.snapshot);
    modified_ = kept.modified;
    if (!snapshot_) {
        common::JsonTextWriter out(json_);
        PlanworkJson::describe_document(out, doc, backup);
    }
}

void PlanworkBefore::put_back(const PlanworkParking* parked)
{
    if (snapshot_) {
        // The snapshot carries the form's own part for the form it was taken from: that form
        // goes back before it, not one the failed reading made.
        if (parked) parked->take_form_back();
        doc_.PutBackState({snapshot_, modified_});
        doc_.ext_data_ = ext_data_;
        doc_.is_critical_ = is_critical_;
        return;
    }
    if (backup_text_.get()) {
        put_back_backup_text();
        return;
    }
    Json j = common::JsonParseOrThrow(json_);
    if (backup_)
        PlanworkJson::read_backup(doc_, j, false);
    else
        PlanworkJson::read_document(doc_, j, parked);
}

// ---- writing ----

void PlanworkJson::describe_property(common::JsonWriter& out, CPlanwork& doc)
{
    out.begin_object();
    out.member("footer_pos", doc.print_footer_position_);
    out.member("header_pos", doc.print_header_position_);
    out.member("is_autorelocate", doc.is_auto_relocate_ != 0);
    out.member("is_common", !doc.common_nodes_.empty());
    out.member("is_critical", doc.is_critical_ != 0);
    out.member("is_forceunit", doc.page_set_mode_ == 3 || doc.page_set_mode_ == 4);
    out.member("is_forceunitleft", doc.page_set_mode_ == 4);
    out.member("is_optimize", doc.is_optimize_critical_ != 0);
    out.member("is_showholiday", doc.is_show_holiday_ != 0);
    out.member("is_sysquote", static_cast<bool>(doc.ext_data_));
    out.member("name", doc.name_);
    out.member("nextmonth", doc.is_next_month_ != 0);
    out.member("nextweek", doc.is_next_week_ != 0);
    out.member("noderad", doc.node_radius_);
    out.member("page_set", doc.page_set_mode_);
    out.member("page_unit", doc.unit_per_page_);
    out.member("prevmonth", doc.is_prev_month_ != 0);
    out.member("prevweek", doc.is_prev_week_ != 0);
    out.member("scn_fontsize", doc.screen_font_size_);
    out.end_object();
}

Json PlanworkJson::write_property(CPlanwork& doc)
{
    return common::JsonTreeOf([&doc](common::JsonWriter& out) { describe_property(out, doc); });
}

void PlanworkJson::describe_item_row(common::JsonWriter& out, const SheetItemRow& row)
{
    SHORT pos = -1, range = -1;
    bool placed = false;
    if (auto item = planwork_json_face<IRostel>(row.item.get()))
        placed = SUCCEEDED(item->GetSelfPosition(&pos, &range));
    out.begin_object();
    if (row.font) {
        out.key("font");
        common::WriteFontJson(out, row.font.get());
    }
    out.key("fontcolor");
    common::WriteColorJson(out, row.font_color);
    out.member("is_font", static_cast<bool>(row.font));
    out.member("is_hide", row.hidden != 0);
    out.key("line");
    out.object_json(row.line.get());
    if (placed) out.member("pos", pos);
    if (placed) out.member("range", range);
    out.key("strdata");
    out.begin_array();
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
        out.begin_object();
        out.member("id", static_cast<int>(i) + 1);
        out.member("str", row.texts[i]);
        out.end_object();
    }
    out.end_array();
    out.member("value", row.height);
    out.end_object();
}

Json PlanworkJson::write_item_row(const SheetItemRow& row)
{
    return common::JsonTreeOf([&row](common::JsonWriter& out) { describe_item_row(out, row); });
}

void PlanworkJson::describe_sheet(common::JsonWriter& out, CPlanwork& doc)
{
    // kPlanworkSheetKeys in the order of the names: the points, "rad", the rows, the sizes.
    const auto values = planwork_sheet_values(doc.sheet_.screen);
    out.begin_object();
    for (std::size_t i = 0; i < 6; ++i)
        out.member(kPlanworkSheetKeys[i], *values[i]);
    out.member(kPlanworkSheetKeys[10], *values[10]);
    out.key("recItems");
    out.begin_array();
    if (doc.sheet_.items)
        for (const auto& row : *doc.sheet_.items)
            if (row) describe_item_row(out, *row);
    out.end_array();
    for (std::size_t i = 6; i < 10; ++i)
        out.member(kPlanworkSheetKeys[i], *values[i]);
    out.end_object();
}

Json PlanworkJson::write_sheet(CPlanwork& doc)
{
    return common::JsonTreeOf([&doc](common::JsonWriter& out) { describe_sheet(out, doc); });
}

void PlanworkJson::describe_document(common::JsonWriter& out, CPlanwork& doc, bool backup, LayerMarks* layer_marks)
{
    // The backup form has the layers' backups in place of their JSON, and the print form's class
    // objects and the project's quotation beside them.
    const auto ranges = planwork_json_face<IPrintRanges>(doc.print_ranges_.get());
    out.begin_object();
    out.key("actColor");
    common::WriteColorJson(out, doc.activity_font_color_);
    out.key("actFont");
    common::WriteFontJson(out, doc.activity_font_.get());
    out.key("calColor");
    common::WriteColorJson(out, doc.cal_font_color_);
    out.key("calFont");
    common::WriteFontJson(out, doc.cal_font_.get());
    if (backup) {
        out.key("calset");
        out.object_json(doc.cal_set_.get());
    }
    out.key("commonNodes");
    out.begin_array();
    for (const auto& group : doc.common_nodes_)
        out.object_json(group.get());
    out.end_array();
    out.member("curLayer",
               planwork_json_index(doc.layers_.get(), planwork_json_face<IUnknown>(doc.current_layer_.get()).get()));
    out.member("curRange",
               planwork_json_index(ranges.get(), planwork_json_face<IUnknown>(doc.current_range_.get()).get()));
    out.key("draw_attr");
    out.object_json(doc.draw_attr_.get());
    out.key("form");
    out.object_json(doc.form_.get());
    out.member("is_common", !doc.common_nodes_.empty());
    out.member("is_extjson", false);
    out.member("is_object", false);
    out.member("is_sysquote", false);
    if (backup) {
        out.key("item_fields");
        out.object_json(doc.field_set_.get());
    }
    out.key("itmColor");
    common::WriteColorJson(out, doc.item_font_color_);
    out.key("itmFont");
    common::WriteFontJson(out, doc.item_font_.get());
    out.key("layers");
    if (backup && layer_marks)
        write_layers_marked(out, doc, *layer_marks);
    else if (backup)
        out.object_backup(doc.layers_.get());
    else
        out.object_json(doc.layers_.get());
    out.key("outlines");
    out.object_json(doc.outlines_.get());
    out.key("print_ranges");
    out.object_json(doc.print_ranges_.get());
    out.key("proj_temp");
    out.object_json(doc.template_.get());
    out.key("property");
    describe_property(out, doc);
    out.key("sheetDC");
    describe_sheet(out, doc);
    out.key("subwbs");
    out.object_json(doc.sub_items_.get());
    if (backup) {
        out.key("sysquote");
        out.object_json(doc.sysquote_.get());
    }
    out.key("timescale");
    out.object_json(doc.time_scale_.get());
    out.member("version", "1.0");
    out.key("wbs");
    out.object_json(doc.items_.get());
    out.end_object();
}

Json PlanworkJson::write_document(CPlanwork& doc)
{
    return common::JsonTreeOf([&doc](common::JsonWriter& out) { describe_document(out, doc, false); });
}

Json PlanworkJson::write_backup(CPlanwork& doc)
{
    return common::JsonTreeOf([&doc](common::JsonWriter& out) { describe_document(out, doc, true); });
}

BSTR PlanworkJson::document_text(CPlanwork& doc, bool backup)
{
    // The text of the project before, as the room for this one.
    thread_local std::size_t planwork_json_size = 0, planwork_backup_size = 0;
    return common::JsonTextOf([&](common::JsonWriter& out) { describe_document(out, doc, backup); },
                              backup ? &planwork_backup_size : &planwork_json_size);
}

// ---- reading the members ----

void PlanworkJson::read_property(CPlanwork& doc, Json& p)
{
    const auto flag = [&](const char* key, bool def) -> LONG { return common::JsonGetBool(p, key, def) ? 1 : 0; };
    const auto number = [&](const char* key, int def) { return static_cast<SHORT>(common::JsonGetInt(p, key, def)); };
    doc.name_ = common::Utf8ToU16(common::JsonGetString(p, "name", ""));
    doc.is_critical_ = flag("is_critical", false);
    doc.is_show_holiday_ = flag("is_showholiday", true);
    common::JsonGetBool(p, "is_sysquote", true);  // read and not used
    doc.is_auto_relocate_ = flag("is_autorelocate", false);
    doc.is_optimize_critical_ = flag("is_optimize", false);
    doc.screen_font_size_ = number("scn_fontsize", 10);
    doc.node_radius_ = number("noderad", 0);
    if (doc.draw_attr_ && doc.node_radius_ >= 1) doc.draw_attr_->put_NodeRadius(doc.node_radius_);
    doc.page_set_mode_ = number("page_set", 2);
    doc.unit_per_page_ = number("page_unit", 0);
    if (flag("is_forceunit", true)) doc.page_set_mode_ = flag("is_forceunitleft", false) ? 4 : 3;
    doc.is_prev_month_ = flag("prevmonth", false);
    doc.is_next_month_ = flag("nextmonth", false);
    doc.is_prev_week_ = flag("prevweek", true);
    doc.is_next_week_ = flag("nextweek", true);
    doc.print_header_position_ = number("header_pos", -1);
    doc.print_footer_position_ = number("footer_pos", -1);
}

bool PlanworkJson::read_item_row(SheetItemRow& row, IPlanwork* doc, Json& e)
{
    ResetItemRow(row);
    // A row takes exactly the texts it is given, also when it was copied or read before.
    row.texts.clear();
    const int value = common::JsonGetInt(e, "value", -1);
    if (value < 0 || value > 65534) return false;
    row.height = static_cast<SHORT>(value);
    if (doc) {
        ComPtr<IUnknown> root_unk;
        doc->get_Root(root_unk.put());
        const auto root = planwork_json_face<IRostel>(root_unk.get());
        const int pos = common::JsonGetInt(e, "pos", -1);
        const int range = common::JsonGetInt(e, "range", -1);
        if (!root || pos == -1 || range == -1) return false;
        row.item = nullptr;
        if (FAILED(root->FindIndex(static_cast<SHORT>(pos), row.item.put())) || !row.item) return false;
    }
    const bool has_font = common::JsonGetBool(e, "is_font", false);
    row.hidden = common::JsonGetBool(e, "is_hide", false) ? 1 : 0;
    row.font = nullptr;
    if (has_font && e.contains("font")) row.font = planwork_json_font(e["font"]);
    row.font_color = common::JsonToRgb(common::JsonGetValue(e, "fontcolor"));
    if (!row.line) CreateKeptClassInstance(CLSID_QLine2, IID_IUnknown, row.line.put_void());
    if (row.line) {
        common::SetObjectJson(row.line.get(), common::JsonGetValue(e, "line"));
        PrepareRowLine(row.line.get());
    }
    Json texts = common::JsonGetValue(e, "strdata");
    if (texts.is_array())
        for (Json& t : texts)
            if (common::JsonGetInt(t, "id", -1) != -1)
                row.texts.push_back(common::Utf8ToU16(common::JsonGetString(t, "str", "")));
    return true;
}

bool PlanworkJson::read_sheet(CPlanwork& doc, Json& s, bool in_place)
{
    const auto values = planwork_sheet_values(doc.sheet_.screen);
    for (std::size_t i = 0; i < values.size(); ++i)
        *values[i] = common::JsonGetInt(s, kPlanworkSheetKeys[i], kPlanworkSheetDefaults[i]);
    Json& rows = member(s, "recItems");
    if (rows.is_null()) return false;
    CurrentScreenUnitWidth = doc.sheet_.screen.szUnit.cx;
    CurrentScreenUnitHeight = doc.sheet_.screen.szUnit.cy;
    IPlanwork* const face = &doc;
    auto& items = doc.sheet_.items;
    doc.sheet_.print_rows.reset();
    if (in_place) {
        // A backup's rows update the rows there are; the list then takes the snapshot's number
        // of rows, so that the rows stay in step with the item tree and the row references.
        if (!items) return true;
        std::size_t at = 0;
        for (Json& e : rows) {
            if (at == items->size()) items->push_back(CreateItemRow());
            read_item_row(*(*items)[at++], face, e);
        }
        items->resize(at);
        return true;
    }
    if (items)
        items->clear();
    else
        items = std::make_unique<SheetRowList>();
    for (Json& e : rows) {
        auto row = CreateItemRow();
        if (read_item_row(*row, face, e)) items->push_back(std::move(row));
    }
    return true;
}


// ---- reading the project ----

bool PlanworkJson::read_document(CPlanwork& doc, Json& j, const PlanworkParking* restoring)
{
    if (!j.is_object()) return false;
    // The system object is the program's, not the project's: the new parts share it as well.
    const auto system = doc.system_;
    doc.Init(1);
    doc.system_ = system;
    if (FAILED(doc.Init(0))) return false;
    common::JsonGetString(j, "version", "1.0");  // not used

    struct Part {
        const char* key;
        const char16_t* name;
        IUnknown* object;
    };
    const Part required[] = {{"draw_attr", u"draw_attr", doc.draw_attr_.get()},
                             {"proj_temp", u"proj_temp", doc.template_.get()},
                             {"timescale", u"timescale", doc.time_scale_.get()},
                             {"wbs", u"wbs", doc.items_.get()},
                             {"layers", u"layers", doc.layers_.get()}};
    for (const Part& part : required) {
        const Json& value = member(j, part.key);
        if (value.is_null()) return false;
        if (!common::SetObjectJson(part.object, value)) return tell_rejected(doc, part.name), false;
    }
    // The layers' own start-up let go of their numbers; the registry is taken from the new ones.
    doc.InitLayerID();

    if (restoring) {
        restoring->put_form_back();
    } else if (!read_form(doc, j)) {
        return false;
    }

    const Part optional[] = {{"print_ranges", u"print_ranges", doc.print_ranges_.get()},
                             {"subwbs", u"subwbs", doc.sub_items_.get()}};
    for (const Part& part : optional)
        if (!common::SetObjectJson(part.object, member(j, part.key))) return tell_rejected(doc, part.name), false;

    Json& sheet = member(j, "sheetDC");
    if (sheet.is_null()) return false;
    if (!read_sheet(doc, sheet, false)) return tell_rejected(doc, u"sheetDC"), false;
    return read_rest(doc, j);
}

bool PlanworkJson::read_rest(CPlanwork& doc, Json& j)
{
    doc.sheet_.BuildRowStarts();
    doc.BuildPrintRows();
    doc.sheet_.BuildPrintRowStarts();

    doc.current_layer_ = planwork_json_item<IProjLayer>(doc.layers_.get(), common::JsonGetInt(j, "curLayer", 0));
    const auto ranges = planwork_json_face<IPrintRanges>(doc.print_ranges_.get());
    doc.current_range_ = planwork_json_item<IUnknown>(ranges.get(), common::JsonGetInt(j, "curRange", -1));

    // A snapshot without groups still lets the present ones go: an undo over a link, which keeps
    // the unchanged layers' nodes, would otherwise leave them linked.
    if (!common::JsonGetBool(j, "is_common", false))
        doc.ClearCommonNodes();
    else if (!read_common_nodes(doc, j))
        return tell_rejected(doc, u"commonNodes"), false;

    doc.activity_font_ = planwork_json_font(j, "actFont");
    doc.item_font_ = planwork_json_font(j, "itmFont");
    doc.cal_font_ = planwork_json_font(j, "calFont");
    doc.activity_font_color_ = common::JsonToRgb(common::JsonGetValue(j, "actColor"));
    doc.item_font_color_ = common::JsonToRgb(common::JsonGetValue(j, "itmColor"));
    doc.cal_font_color_ = common::JsonToRgb(common::JsonGetValue(j, "calColor"));

    Json property = common::JsonGetValue(j, "property");
    read_property(doc, property);
    doc.adopt_holiday_colour();
    doc.brief_project_template(true);

    common::JsonGetBool(j, "is_object", false);  // read and not used
    if (common::JsonGetBool(j, "is_sysquote", false) &&
        !common::SetObjectJson(doc.ext_data_.get(), common::JsonGetValue(j, "sysquote")))
        return tell_rejected(doc, u"sysquote"), false;
    common::JsonGetBool(j, "is_extjson", false);  // read and not used

    if (!common::SetObjectJson(doc.outlines_.get(), member(j, "outlines")))
        return tell_rejected(doc, u"outlines"), false;
    if (auto outlines = planwork_json_face<IProjOutlines>(doc.outlines_.get())) {
        outlines->put_Document(doc.self());
        SHORT count = 0;
        outlines->get_Count(&count);
        if (doc.view_mode_ != 1) doc.view_mode_ = count >= 1 ? 2 : 0;
    }
    // Both readings numbered the layers and their activities once the layers were read; nothing
    // since has added or taken away any (a walk over every activity of the project).
    doc.DeriveScreenMetrics(true);
    doc.recalc_sheet_layout();
    doc._updateLeader2();
    return true;
}

bool PlanworkJson::read_common_nodes(CPlanwork& doc, Json& j)
{
    doc.ClearCommonNodes();
    const Json& groups = member(j, "commonNodes");
    if (!groups.is_array()) return true;
    for (const Json& element : groups) {
        ComPtr<IUnknown> group;
        if (FAILED(CoCreateInstance(CLSID_CommonNode, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, group.put_void())) ||
            !group)
            continue;
        const auto face = planwork_json_face<ICommonNode>(group.get());
        if (!face) continue;
        face->put_Document(doc.self());
        if (common::SetObjectJson(group.get(), element) && planwork_json_face<IQJson>(group.get()))
            doc.add_common_node(face.get());
        else
            face->put_Document(nullptr);
    }
    return true;
}


bool PlanworkJson::read_form(CPlanwork& doc, Json& j)
{
    doc.form_ = nullptr;
    doc.meta_class_ = nullptr;
    ComPtr<IUnknown> form;
    if (FAILED(CoCreateInstance(kClsidPlanworkFormDocument, nullptr, CLSCTX_INPROC_SERVER, kIidTablonDocument,
                                form.put_void())) ||
        !form)
        return true;  // no print form: the reading goes on without one
    const Json& value = member(j, "form");
    if (value.is_null() || common::SetObjectJson(form.get(), value)) {
        doc.form_ = form;
        doc.meta_class_ = FormMetaClass(form.get());
        doc.BindFormClassObjects();
        return true;
    }
    // The form refused its JSON. The reading fails and is undone; what is left to tell is whether
    // a default form could have taken its place.
    if (!doc.make_default_form() && !doc.quiet_json_) AfxMessageBox(strings::kJsonFormLoadError, MB_OK);
    return false;
}

bool PlanworkJson::read_undoably(CPlanwork& doc, bool backup, bool park_form, const std::function<bool()>& read,
                                 PlanworkBefore* kept)
{
    std::optional<PlanworkBefore> made;
    PlanworkBefore& before = kept ? *kept : made.emplace(doc, backup);
    // A whole-project reading renews the parts, the undo engine with them: the engine is parked.
    PlanworkParking parked(doc, park_form, !backup);
    bool ok = false;
    try {
        ok = read();
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        parked.let_go();
        return true;
    }
    parked.undo([&] { before.put_back(backup ? nullptr : &parked); });
    return false;
}

bool PlanworkJson::set_document(CPlanwork& doc, Json& j, PlanworkBefore* before)
{
    if (!j.is_object()) return false;
    // A missing required member ends the reading before anything has changed.
    if (!has_members(j, {"draw_attr", "proj_temp", "timescale", "wbs", "layers", "sheetDC"})) return false;
    if (!read_undoably(doc, false, true, [&] { return read_document(doc, j, nullptr); }, before)) return false;
    // Dates follow the sheet positions just read.
    ForEachMember(doc.layers_.get(), [](IUnknown* member) {
        if (auto layer = planwork_json_face<IProjLayer>(member)) layer->OnUpdateTimeFromPosition();
    });
    ForEachMember(doc.print_ranges_.get(), [](IUnknown* member) {
        if (auto range = planwork_json_face<IPrintRange>(member)) range->RecalcDays();
    });
    return true;
}

// ---- the face ----

HRESULT CPlanwork::GetJson(BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    return common::JsonGuard([&] {
        *json = PlanworkJson::document_text(*this, false);
        return *json ? S_OK : E_OUTOFMEMORY;
    });
}

namespace {

// A worker's reading that this thread no longer waits for: the worker stops at the next list.
struct PlanworkReadingDropped {};

// The lists of the layers are left as text (see parse_text); with `dropped`, the reading ends by
// throwing PlanworkReadingDropped at the first list met once it is set.
Json planwork_parse_text(BSTR text, const std::atomic<bool>* dropped)
{
    static const auto layer_list = [](const std::vector<std::string>& path) {
        return path.size() == 3 && path[0] == "layers" && path[1].empty() &&
               (path[2] == "nodes" || path[2] == "acts" || path[2] == "cmts");
    };
    static const common::JsonDeferRule layer_lists = layer_list;
    if (!dropped) return common::JsonParse16(platform::bstr_view(text), layer_lists);
    const common::JsonDeferRule droppable = [dropped](const std::vector<std::string>& path) {
        if (dropped->load(std::memory_order_relaxed)) throw PlanworkReadingDropped{};
        return layer_list(path);
    };
    return common::JsonParse16(platform::bstr_view(text), droppable);
}

}  // namespace

Json PlanworkJson::parse_text(BSTR text)
{
    return planwork_parse_text(text, nullptr);
}

Json PlanworkJson::parse_text_while(BSTR text, const std::function<void()>& meanwhile)
{
    // Below this many characters a thread costs more than it saves.
    constexpr std::size_t kParsedBesideFrom = 1 << 16;
    if (platform::bstr_view(text).size() < kParsedBesideFrom) {
        Json j = parse_text(text);
        meanwhile();
        return j;
    }
    // The text is read on a worker while `meanwhile` runs here. On a busy machine the worker may
    // not have begun, or not be done, by the time `meanwhile` is: waiting for it then cost more
    // than the reading itself, as a worker that had to wait for a processor goes on getting a
    // share of one. This thread then reads the text itself: a worker that has not begun finds
    // the reading taken, one that has begun drops its reading at the next list it meets. Only
    // the sides that read touch the caller's text; this thread returns only once the worker's
    // reading is over, whether it ended or was dropped.
    struct Reading {
        std::atomic<bool> taken{false};
        std::atomic<bool> dropped{false};
        std::mutex lock;
        std::condition_variable over;
        bool done = false;
        Json value;
        std::exception_ptr error;
    };
    const auto reading = std::make_shared<Reading>();
    // The worker holds the library loaded (as a live object does) until it has let go of the
    // reading, perhaps only after the project is gone; it lets go of the library outside this
    // library's code. Without a thread the text is read here once `meanwhile` is done.
    platform::start_module_thread([reading, text]() noexcept {
        if (reading->taken.exchange(true)) return;
        Json value;
        std::exception_ptr error;
        try {
            value = planwork_parse_text(text, &reading->dropped);
        } catch (const PlanworkReadingDropped&) {
            // This thread reads the text itself; nothing is handed over.
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> hold(reading->lock);
            reading->value = std::move(value);
            reading->error = error;
            reading->done = true;
        }
        reading->over.notify_one();
    });
    // Until the worker's reading is over, whether it ended or was dropped.
    const auto worker_done = [&] {
        std::unique_lock<std::mutex> hold(reading->lock);
        reading->over.wait(hold, [&] { return reading->done; });
    };
    const auto result = [&]() -> Json {
        if (!reading->taken.exchange(true)) return parse_text(text);
        {
            const std::lock_guard<std::mutex> hold(reading->lock);
            if (reading->done) {
                if (reading->error) std::rethrow_exception(reading->error);
                return std::move(reading->value);
            }
        }
        reading->dropped.store(true, std::memory_order_relaxed);
        Json value;
        try {
            value = parse_text(text);
        } catch (...) {
            worker_done();
            throw;
        }
        worker_done();
        return value;
    };
    try {
        meanwhile();
    } catch (...) {
        // The worker must be done with the text before the caller may let it go; its reading is
        // of no use any more.
        if (reading->taken.exchange(true)) {
            reading->dropped.store(true, std::memory_order_relaxed);
            worker_done();
        }
        throw;
    }
    return result();
}

HRESULT CPlanwork::SetJson(BSTR json)
{
    return common::JsonGuard([&] {
        // The project as it is is kept while the text is read.
        std::optional<PlanworkBefore> before;
        Json j = PlanworkJson::parse_text_while(json, [&] { before.emplace(*this, false); });
        if (j.is_discarded()) return E_FAIL;
        return PlanworkJson::set_document(*this, j, &*before) ? S_OK : E_FAIL;
    });
}

}  // namespace schedra
