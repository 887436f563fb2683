#pragma once
// CVeltaXDoc: the schedule editor's one document. It owns the project document object
// (`Planwork`) and is the glue between it and the framework: it creates the project for a new
// or opened file, keeps the project's storage image in the file's archive (one archived-storage
// record), refuses files another process holds, writes the native or the signed JSON file,
// reports on the main frame's caption bar, starts the undo history from what was opened,
// writes the optional operation log and renders the current layer as CSV text.
#include <platform/com/com_ptr.h>
#include <platform/frame/document.h>
#include <platform/storage/safe_save.h>

#include <string>
#include <string_view>

#include "velta_ids.h"

struct IPlanwork;
struct IStream;

namespace platform {
class Archive;
}

namespace veltax {

class CVeltaXDoc : public platform::frame::Document {
public:
    CVeltaXDoc();
    ~CVeltaXDoc() override;

    // The project document object; null until one is created or loaded.
    platform::ComPtr<IPlanwork> m_pPlanwork;
    // 0 native save; -2 the JSON export (only for the one save of OnFileSaveAsJson).
    int m_nSaveFormat = 0;

    // ---- framework overrides ----
    BOOL OnNewDocument() override;
    void DeleteContents() override;
    void Serialize(platform::Archive& ar) override;
    BOOL OnOpenDocument(LPCWSTR path) override;
    BOOL OnSaveDocument(LPCWSTR path) override;
    void OnCloseDocument() override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void SetTitle(std::u16string_view title) override;
    void SetPathName(std::u16string_view path, BOOL add_to_mru = TRUE) override;
    // A native save's name gets the extension before the file is written and named after it.
    BOOL DoSave(LPCWSTR path, BOOL replace = TRUE) override;

    // The framework's own new-document step (no project is created by it).
    BOOL BaseNewDocument() { return Document::OnNewDocument(); }

    // ---- helpers ----
    // A new `Planwork` with the system object handed over; null (with the message about the
    // system) when there is no system object, null without a message when it cannot be created.
    platform::ComPtr<IPlanwork> CreatePlanwork();
    // Sets the application's current line-type command from the current layer's line style.
    void SetupCurrentLayer();
    // Whether another process holds the file (an embedded document never finds one in use).
    // Messages for the failures the table names; the storage layer's answer is kept in
    // last_in_use_result().
    BOOL IsFileInUse(std::u16string_view path);
    HRESULT last_in_use_result() const { return in_use_result_; }
    // Appends a line to the operation log when the system object asks for one.
    void WriteLog(std::u16string_view func);
    // The CSV text of the current layer, converted for the clipboard, with its closing zero.
    HRESULT WriteCsv(IStream* out);
    // The CSV text of the current layer (LayerCsvText); empty without a project or layer.
    std::u16string CurrentLayerCsvText();
    // The JSON export command: the save-as dialog offers ".json" for one save.
    void OnFileSaveAsJson();
    // Takes over a project document made elsewhere (the template's paths).
    void TakePlanwork(platform::ComPtr<IPlanwork> project);
    // The folder of the file a converted project was read from (JSON or an older edition's
    // file): the project has no file of its own, and its first save is offered there.
    void SetConvertedFolder(std::u16string folder) { converted_folder_ = std::move(folder); }
    // Whether the last OnOpenDocument was refused by the in-use check.
    bool open_refused_in_use() const { return open_refused_in_use_; }
    // The whole-project commands and their update rules (doc_commands.cpp).
    void add_project_commands();

    // The archived-storage record of an object (common/archived_storage.h).
    static HRESULT WriteStorageToArchive(platform::Archive& ar, IUnknown* object);
    static HRESULT ReadStorageFromArchive(platform::Archive& ar, IUnknown* object);

    // The clipboard formats the document registers (once per process).
    static UINT cf_proj_private();
    static UINT cf_velta2000();
    static UINT cf_term();

private:
    HRESULT in_use_result_ = S_OK;
    bool open_refused_in_use_ = false;
    // The file the last save wrote, which is the name the document takes.
    std::u16string written_;
    std::u16string converted_folder_;

    BOOL save_as_json(const std::u16string& path);
    // The name a save to `name` writes: a ".json" name (or any name in the JSON export) as it
    // is, any other with the native extension.
    std::u16string written_name(std::u16string name) const;
    // The save dialog, offering the native and the signed JSON file types; empty on cancel.
    std::u16string ask_save_name();
    void release_project(bool closing);
    void write_file_name_field(std::u16string_view name);
};

// The CSV text of a layer: a header line of the visible columns' names, then one line per
// item of the layer in enumeration order with each visible column's cell text; every cell
// quoted (quotes inside doubled) and followed by a comma; lines end in a line feed. Empty for
// an object without the column face.
std::u16string LayerCsvText(IUnknown* layer);
// A CSV text as the clipboard and the server item carry it: UTF-8 with a closing zero.
std::string CsvBytes(std::u16string_view text);

// What the in-use check makes of the storage layer's answer for a path: whether the file counts
// as in use, and the message to show (empty for none).
struct InUseVerdict {
    BOOL in_use = FALSE;
    std::u16string message;
};
InUseVerdict InUseVerdictOf(HRESULT hr, std::u16string_view path);

// Whether the path ends in the extension, without regard to case (".veltax").
bool HasExtension(std::u16string_view path, std::u16string_view ext);

}  // namespace veltax
