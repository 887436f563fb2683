// The project's backup snapshot: the project's JSON with the layers' own backups and the print
// form's class objects, restored into the parts the document holds (they keep their identity).
#include <common/json_helpers.h>
#include <common/object_json.h>
#include <common/text_alike.h>
#include <spanset/iprojtemplate.h>

#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/iqsysquote.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "planwork.h"
#include "planwork_json.h"
#include "proj_layers.h"

namespace schedra {

using common::Json;

bool PlanworkJson::read_backup(CPlanwork& doc, Json& j, bool restore_form, std::vector<int> same_layers)
{
    if (!j.is_object()) return false;
    common::JsonGetString(j, "version", "1.0");  // not used

    struct Part {
        const char* key;
        const char16_t* name;
        IUnknown* object;
        bool required;
    };
    const Part members[] = {
        {"draw_attr", u"draw_attr", doc.draw_attr_.get(), true},
        {"proj_temp", u"proj_temp", doc.template_.get(), true},
        {"timescale", u"timescale", doc.time_scale_.get(), true},
        {"item_fields", u"item_fields", doc.field_set_.get(), false},
        {"calset", u"calset", doc.cal_set_.get(), false},
        {"sysquote", u"sysquote", doc.sysquote_.get(), false},
        {"wbs", u"wbs", doc.items_.get(), true},
    };
    for (const Part& part : members) {
        const Json& value = member(j, part.key);
        if (part.required && value.is_null()) return false;
        if (!common::SetObjectJson(part.object, value)) return tell_rejected(doc, part.name), false;
    }
    const Json& layers = member(j, "layers");
    if (layers.is_null()) return false;
    auto* list = dynamic_cast<CProjLayers*>(doc.layers_.get());
    if (list) list->keep_for_next_backup(std::move(same_layers));
    const bool layers_read = common::SetJsonBackup(doc.layers_.get(), layers);
    if (list) list->keep_for_next_backup({});  // for this reading only, whether it got there or not
    if (!layers_read) return tell_rejected(doc, u"layers"), false;
    // The old layers let go of their numbers as they went; the registry is taken from the new ones.
    doc.InitLayerID();

    if (restore_form && !read_form(doc, j)) return false;

    const Part optional[] = {{"print_ranges", u"print_ranges", doc.print_ranges_.get(), false},
                             {"subwbs", u"subwbs", doc.sub_items_.get(), false}};
    for (const Part& part : optional)
        if (!common::SetObjectJson(part.object, member(j, part.key)))
            return tell_rejected(doc, part.name), false;

    Json& sheet = member(j, "sheetDC");
    if (sheet.is_null()) return false;
    if (!read_sheet(doc, sheet, true)) return tell_rejected(doc, u"sheetDC"), false;
    return read_rest(doc, j);
}

bool PlanworkJson::backup_form_differs(CPlanwork& doc, Json& j)
{
    if (!j.is_object() || !doc.form_) return false;
    // A backup without a form (or with none) leaves the form as it is.
    const Json& form = member(j, "form");
    if (!form.is_object()) return false;
    // The form's class data (calendar set, item fields, system strings) is restored in place from
    // the backup's own members, so a change there alone keeps the form.
    Json kept = form, now = common::GetObjectJson(doc.form_.get());
    kept.erase("meta");
    if (now.is_object()) now.erase("meta");
    return kept != now;
}

bool PlanworkJson::restore_backup(CPlanwork& doc, Json& j, bool restore_form, PlanworkBefore* before,
                                  std::vector<int> same_layers)
{
    if (!j.is_object()) return false;
    // A missing required member ends the restore before anything has changed.
    if (!has_members(j, {"draw_attr", "proj_temp", "timescale", "wbs", "layers", "sheetDC"})) return false;
    return read_undoably(
        doc, true, restore_form, [&] { return read_backup(doc, j, restore_form, std::move(same_layers)); }, before);
}

void PlanworkJson::write_layers_marked(common::JsonWriter& out, CPlanwork& doc, LayerMarks& marks)
{
    marks.spans.clear();
    auto* list = dynamic_cast<CProjLayers*>(doc.layers_.get());
    if (!list || !marks.mark) return out.object_backup(doc.layers_.get());
    list->write_backup_marked(out, marks.mark, marks.spans);
}

BSTR PlanworkJson::backup_text_marked(CPlanwork& doc, std::vector<std::pair<std::size_t, std::size_t>>& layer_spans)
{
    thread_local std::size_t size_hint = 0;
    layer_spans.clear();
    return common::JsonTextOf(
        [&](common::JsonWriter& out) {
            LayerMarks marks;
            auto* text = dynamic_cast<common::JsonText16Writer*>(&out);
            if (text) marks.mark = [text] { return text->mark(); };
            describe_document(out, doc, true, text ? &marks : nullptr);
            layer_spans = std::move(marks.spans);
        },
        &size_hint);
}

// ---- the project kept as its backup text ----

bool PlanworkBefore::keep_backup_text()
{
    try {
        platform::Bstr text = platform::Bstr::adopt(PlanworkJson::backup_text_marked(doc_, layer_spans_));
        if (!text.get()) {
            layer_spans_.clear();
            return false;
        }
        backup_text_ = std::move(text);
    } catch (const std::exception&) {
        layer_spans_.clear();
        return false;
    }
    modified_ = doc_.IsDirty() == S_OK;
    return true;
}

void PlanworkBefore::put_back_backup_text()
{
    Json j = PlanworkJson::parse_text(backup_text_.get());
    if (j.is_object()) PlanworkJson::read_backup(doc_, j, false);
    doc_.set_modified(modified_);
    doc_.ext_data_ = ext_data_;
    doc_.is_critical_ = is_critical_;
}

std::vector<int> PlanworkBefore::same_layers(std::u16string_view text, std::size_t incoming) const
{
    const std::u16string_view now = backup_text_.view();
    if (now.empty() || layer_spans_.empty() || incoming == 0) return {};
    const std::size_t head = common::alike_from_start(now, text);
    const std::size_t tail = common::alike_at_end(now, text, std::min(now.size(), text.size()) - head);
    // A layer within the alike start is the element at its own place; one within the alike end
    // is as many elements from the array's end as it is from the list's (the text after it, the
    // rest of the array with it, is the same). Either way its text is that element's, separator
    // and all.
    std::vector<int> same(incoming, -1);
    const std::size_t layers = layer_spans_.size();
    for (std::size_t k = 0; k < layers; ++k) {
        const auto [start, end] = layer_spans_[k];
        if (end <= head) {
            if (k < incoming) same[k] = static_cast<int>(k);
        } else if (start >= now.size() - tail && incoming + k >= layers) {
            same[incoming + k - layers] = static_cast<int>(k);
        }
    }
    return same;
}

}  // namespace schedra
