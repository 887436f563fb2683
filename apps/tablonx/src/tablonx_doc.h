#pragma once
// CTablonXDoc: one print form per document window. It holds the form document (TablonDocument)
// and leaves every edit to it: the form view control edits the form, and the form's own dirty
// state is the document's modified state.
//
// The file (".lytx", and the older ".lyt" of the same layout) is the form container: the form's
// paper width and height, the meta form's class identifier, a byte count N and N bytes of the
// compound file the form saved itself into. The JSON form file is the form's JSON text with a
// PDF picture of the form ("view") and "version" "1.1" added, written compactly with sorted keys.
//
// CTablonXDocTemplate decides by extension: ".json" and ".lyt" (any case) are converted into a
// new untitled document named after the file; everything else opens as a form container.
#include <platform/com/com_ptr.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sysquote/iqsysclass.h>
#include <tablonstore/itablondocument.h>
#include <vector>

namespace platform {
class Archive;
}

struct ITablonView;

namespace tablonx {

// The program-wide meta form: the host class of new forms (null when it cannot be made).
platform::ComPtr<IQSysClass>& theMetaForm();
// Releases the meta form and makes a new one.
void RenewMetaForm();

// The paper size new forms get (0.1 mm); the main frame answers it from the form defaults. An
// empty answerer, or one answering 0, leaves the size of the default form.
using DefaultPaperSource = std::function<bool(LONG& width, LONG& height)>;
DefaultPaperSource& DefaultPaper();

class CTablonXDoc : public platform::frame::Document {
public:
    CTablonXDoc();
    ~CTablonXDoc() override;

    // The form; null when none could be made or the file held none (N = 0).
    platform::ComPtr<ITablonDocument> m_pForm;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCWSTR path) override;
    BOOL OnSaveDocument(LPCWSTR path) override;
    // A save under a name the user chooses writes the form file under FormPathOf that name and
    // the document takes that name.
    BOOL DoSave(LPCWSTR path, BOOL replace = TRUE) override;
    void DeleteContents() override;
    void OnCloseDocument() override;
    void Serialize(platform::Archive& ar) override;
    // With a form: exactly while the form reports itself dirty.
    BOOL IsModified() override;
    BOOL UsesPlainArchive() const override { return TRUE; }
    // A file another process holds is not reported here: the template tells the user it is in
    // use. Every other failure gets the framework's report.
    void ReportSaveLoadException(LPCWSTR path, HRESULT error, BOOL saving) override;

    // ---- the container ----
    // A form from N and its image, which end the file. N = 0, a count other than the bytes
    // left, or an image that is no form, is refused.
    static HRESULT LoadFormDocfile(platform::Archive& ar, platform::ComPtr<ITablonDocument>& form);

    // ---- conversions into the held form ----
    // An older form file (the same container) read by the form itself.
    HRESULT LoadLyt(const std::u16string& path);
    // A JSON form file, UTF-8. S_FALSE or a failure: the form refused the text.
    HRESULT LoadJson(const std::u16string& path);

    // The name a form file is written under when the user typed `path`: the form extension is
    // added to a name without an extension (trailing dots dropped) and to one ending in ".json"
    // or ".lyt" (any case), which the program opens by conversion and so would not read back.
    // Any other name is kept: the form file opens from it as from a ".lytx" one.
    static std::u16string FormPathOf(std::u16string path);

    // ---- the JSON save ----
    // The file name written: ".json" added unless the name ends in it (any case).
    static std::u16string JsonPathOf(std::u16string path);
    // The JSON form file's text: the form's JSON with "view" (the PDF picture as Base64, empty
    // when none could be made) and "version", compact, keys sorted. Without `with_view` the
    // form's own text, unchanged. Empty without a form or when the form answers no JSON.
    std::string JsonFileText(bool with_view);
    // The form's JSON text (as the form answers it) in UTF-8 with "version" "1.1" and "view"
    // {"type": "pdf", "data": the picture's bytes in Base64} put in (replacing any the text had),
    // compact, names ascending.
    static std::string WithViewAndVersion(std::u16string_view form_json, const std::vector<std::uint8_t>& pdf);
    // Writes the JSON form file (a temporary file renamed over the target); FALSE with the
    // framework's file report when it cannot be written. The document's path, title and
    // modified state (while the form is dirty) stay.
    BOOL SaveJson(const std::u16string& path);
    // The command: asks for the name, then SaveJson.
    void OnFileSaveJson();

    // The form view control of the first view (null without one).
    ITablonView* FirstControl() const;

    // Whether the last open failed because another process holds the file.
    static bool& LastOpenInUse();

    // Clears the form's dirty state (after a conversion: the form equals its file).
    void ClearFormDirty();

private:
    void release_form();

    bool naming_ = false;   // the save under way has a name the user chose
    std::u16string named_;  // the name that save wrote the form file under
};

class CTablonXDocTemplate : public platform::frame::MultiDocTemplate {
public:
    CTablonXDocTemplate();
    using MultiDocTemplate::OpenDocumentFile;
    platform::frame::Document* OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible) override;
    platform::frame::Document* OpenConvertedDocument(LPCWSTR path, BOOL add_to_mru, BOOL make_visible);
    // Whether the template converts a path (".json" or ".lyt", any case).
    static bool IsConverted(std::u16string_view path);
};

// Shows a text in the main frame's status pane (nothing without a main frame).
void ShowStatus(std::u16string_view text);
// The file's base name: no folder, nothing from the last ".".
std::u16string BaseNameOf(std::u16string_view path);

}  // namespace tablonx
