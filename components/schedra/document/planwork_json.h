#pragma once
// The project document's JSON: the whole project (GetJson/SetJson, the request "all"), the backup
// snapshot the undo engine keeps under "jsonbackup", and the member forms both are made of. The
// routines reach the document's private state, which is why they live in one friend.
//
// A reading that fails puts the document back as it was before the call (the messages of the
// failed reading are still shown): the text taken beforehand is read back without messages, and
// the print form and the undo engine that were parked meanwhile are put back in place.
#include <common/json_text.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/storage/stream.h>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct IPlanwork;
struct IQCmdProc;

namespace schedra {

class CPlanwork;
struct SheetItemRow;

// What a reading that may be undone sets aside: the print form (when the reading replaces it)
// with its class object, the undo engine (when the reading renews the parts) and the modified
// flag. The reading's own replacements are dropped by undo() and the parked ones by let_go().
class PlanworkParking {
public:
    PlanworkParking(CPlanwork& doc, bool park_form, bool park_engine);
    PlanworkParking(const PlanworkParking&) = delete;
    PlanworkParking& operator=(const PlanworkParking&) = delete;
    // Runs the read-back without messages, then puts the parked parts back.
    void undo(const std::function<void()>& read_back);
    // The reading stands: the parked form is detached and the parked engine let go.
    void let_go();
    // The parked form and its class object in the document again, bound to it.
    void put_form_back() const;
    // The same, the form the reading made (if any) let go of the document first.
    void take_form_back() const;

private:
    CPlanwork& doc_;
    bool form_parked_ = false;
    platform::ComPtr<IUnknown> form_, meta_class_;
    platform::ComPtr<IQCmdProc> engine_;
    bool dirty_ = false;
};

// The project as it was before a reading, put back when the reading fails: the document's
// snapshot stream in memory when it can write one (a small part of the time its JSON takes),
// else its JSON form (the backup form for a backup, read back into the same parts).
//
// Before a backup's reading the project keeps its own backup text instead: written in a fraction
// of the time the snapshot stream takes, and compared with the backup about to be read it tells
// which layers the two have alike (see same_layers).
class PlanworkBefore {
public:
    PlanworkBefore(CPlanwork& doc, bool backup);
    // Puts the project back without messages; a whole-project reading hands its parking so that
    // the parked print form takes the new form's place.
    void put_back(const PlanworkParking* parked);

    // For a backup about to be read from `text`, whose layer array has `incoming` elements: for
    // each element, the place in the layer list of the layer whose text in the project's own
    // backup is the very same, or -1. The parts of the two texts before their first difference
    // and after their last one are alike; a layer lying wholly in either is unchanged. Empty when
    // the project's backup text was not kept.
    std::vector<int> same_layers(std::u16string_view text, std::size_t incoming) const;

private:
    // The backup text kept; false (nothing kept) when it could not be written.
    bool keep_backup_text();
    void put_back_backup_text();

    CPlanwork& doc_;
    bool backup_;
    platform::ComPtr<IStream> snapshot_;
    platform::ComPtr<IUnknown> ext_data_;  // the snapshot stream does not carry it
    LONG is_critical_ = 0;                  // nor the critical-path switch
    bool modified_ = false;
    std::string json_;  // only without a snapshot
    // A backup's: the project's backup text, and where each layer's text lies in it.
    platform::Bstr backup_text_;
    std::vector<std::pair<std::size_t, std::size_t>> layer_spans_;
};

struct PlanworkJson {
    using Json = nlohmann::json;

    // ---- the whole project ----
    // The one description of the project's form and of its backup form; the value of each and
    // the text of each (a new BSTR, null when out of memory) are written from it.
    // With `layer_marks` (a backup written as text), the layers' array is written through
    // CProjLayers::write_backup_marked, the same text, and the marks taken.
    struct LayerMarks {
        std::function<std::size_t()> mark;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
    };
    static void describe_document(common::JsonWriter& out, CPlanwork& doc, bool backup,
                                  LayerMarks* layer_marks = nullptr);
    static void write_layers_marked(common::JsonWriter& out, CPlanwork& doc, LayerMarks& marks);
    static Json write_document(CPlanwork& doc);
    static BSTR document_text(CPlanwork& doc, bool backup);
    // Rebuilds the project from the value (emptied and made anew first); false when it failed, the
    // document then holding what was read until then. When `restoring`, the parked print form is
    // put back in place of the form step.
    static bool read_document(CPlanwork& doc, Json& j, const PlanworkParking* restoring);
    // SetJson: the members checked, the reading, and on failure the document put back (as
    // `before` kept it, when the caller kept it already).
    static bool set_document(CPlanwork& doc, Json& j, PlanworkBefore* before = nullptr);

    // Runs a reading that leaves the project as it was when it fails (or throws): the project
    // kept beforehand (`backup`: as a backup; `before` when the caller kept it already), the print
    // form parked when `park_form`.
    static bool read_undoably(CPlanwork& doc, bool backup, bool park_form, const std::function<bool()>& read,
                              PlanworkBefore* before = nullptr);

    // The value of a project's text (whole or backup), its layers' node, activity and comment
    // lists left as text and read element by element (common::JsonParse16). The value refers to
    // the text and goes before it; discarded when the text does not parse.
    static Json parse_text(BSTR text);
    // The same, a long text read on a worker thread while `meanwhile` (keeping the project as it
    // was, which does not touch the text) runs on this one; read here once `meanwhile` is done
    // when the worker has not begun by then.
    static Json parse_text_while(BSTR text, const std::function<void()>& meanwhile);

    // ---- the backup snapshot ----
    static Json write_backup(CPlanwork& doc);
    // The backup text (as Get "jsonbackup" answers it), with where each layer's text lies in it.
    static BSTR backup_text_marked(CPlanwork& doc, std::vector<std::pair<std::size_t, std::size_t>>& layer_spans);
    // `same_layers` (see PlanworkBefore::same_layers) names the layers that stay as they are.
    static bool read_backup(CPlanwork& doc, Json& j, bool restore_form, std::vector<int> same_layers = {});
    // Post "jsonbackup" and the property display's cancel: read_backup, undone on failure.
    static bool restore_backup(CPlanwork& doc, Json& j, bool restore_form, PlanworkBefore* before = nullptr,
                               std::vector<int> same_layers = {});
    // Whether the backup carries a print form other than the document's own: an undo from a
    // print-form edit back to a snapshot taken before it (under "jsonbackup", after a network
    // edit), whose form must come back with it.
    static bool backup_form_differs(CPlanwork& doc, Json& j);

    // ---- member forms ----
    static void describe_property(common::JsonWriter& out, CPlanwork& doc);
    static Json write_property(CPlanwork& doc);
    static void read_property(CPlanwork& doc, Json& p);
    static void describe_sheet(common::JsonWriter& out, CPlanwork& doc);
    static Json write_sheet(CPlanwork& doc);
    // The eleven values, then the rows: rebuilt from scratch, or (for a backup) updated in place
    // and brought to the number of the snapshot's rows. False when "recItems" is missing, the
    // eleven values being taken all the same.
    static bool read_sheet(CPlanwork& doc, Json& s, bool in_place);
    static void describe_item_row(common::JsonWriter& out, const SheetItemRow& row);
    static Json write_item_row(const SheetItemRow& row);
    // False when the row is rejected; the row keeps what was read until then.
    static bool read_item_row(SheetItemRow& row, IPlanwork* doc, Json& e);
    static bool read_common_nodes(CPlanwork& doc, Json& j);
    // The print form of a reading: a new form from "form"; false when it refused its JSON.
    static bool read_form(CPlanwork& doc, Json& j);
    // What follows the sheet in both readings: current layer and range, shared-node groups,
    // fonts, colours, properties, the time scale's followers, outlines and the layout.
    static bool read_rest(CPlanwork& doc, Json& j);

    // A member's rejection, told as the reading's message unless the reading is being undone.
    static void tell_rejected(CPlanwork& doc, const char16_t* member);
    // The member itself, not a copy (members run to megabytes): a missing one is added as null,
    // as the typed reads do; a null value when `j` is no object.
    static Json& member(Json& j, const char* key);
    // Whether every member named is there and not null.
    static bool has_members(Json& j, std::initializer_list<const char*> keys);
};

}  // namespace schedra
