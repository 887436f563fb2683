// The project's backup snapshot: the project's JSON with the layers' own backups and the print
// form's class objects, restored into the parts the document holds (they keep their identity).
#include <common/json_helpers.h>
#include <common/object_json.h>
#include <spanset/iprojtemplate.h>

#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/iqsysquote.h>

#include "planwork.h"
#include "planwork_json.h"

namespace schedra {

using common::Json;

bool PlanworkJson::read_backup(CPlanwork& doc, Json& j, bool restore_form)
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
    if (!common::SetJsonBackup(doc.layers_.get(), layers)) return tell_rejected(doc, u"layers"), false;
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

bool PlanworkJson::restore_backup(CPlanwork& doc, Json& j, bool restore_form, PlanworkBefore* before)
{
    if (!j.is_object()) return false;
    // A missing required member ends the restore before anything has changed.
    if (!has_members(j, {"draw_attr", "proj_temp", "timescale", "wbs", "layers", "sheetDC"})) return false;
    return read_undoably(doc, true, restore_form, [&] { return read_backup(doc, j, restore_form); }, before);
}

}  // namespace schedra
