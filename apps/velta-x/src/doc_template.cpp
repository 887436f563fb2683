// CVeltaXDocTemplate: native opens, converting opens, new projects and the second process.
#include "doc_template.h"

#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/schedra.h>

#include <filesystem>

#include "open_instances.h"
#include "signed_json.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_doc_strings.h"
#include "velta_strings.h"

namespace veltax {

namespace doc_text = doc_strings;
using platform::ComPtr;
using platform::frame::Document;

namespace {

// The pattern takes one argument, the path. The view built here borrows the caller's string, which
// outlives the call.
std::u16string with_path(const char16_t* pattern, const std::u16string& path)
{
    return platform::format_checked(pattern, {std::u16string_view(path)});
}

// The project's holiday display reaches its time scale.
void sync_holiday_flag(IPlanwork* project)
{
    // Stays quiet when the project has no time scale or refuses the query: the scale then keeps
    // the flag it had.
    LONG show = 0;
    ComPtr<IQTimeScale> scale;
    if (SUCCEEDED(project->get_IsShowHoliday(&show)) &&
        SUCCEEDED(project->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale)
        scale->_syncHappyFlag(show);
}

// Null while there is no system object. NewDocument and OpenDocumentFromObject treat that
// differently: the first skips the project's creation step, the second refuses the object.
ComPtr<IUnknown> system_unknown()
{
    ComPtr<IUnknown> unknown;
    if (IVeltaSystem* system = doc_system()) system->QueryInterface(IID_IUnknown, unknown.put_void());
    return unknown;
}

// The file name without its folder and its last extension.
std::u16string bare_name(const std::u16string& path)
{
    return std::filesystem::path(path).stem().u16string();
}

}  // namespace

// False for no document, for a document of another class and for a CVeltaXDoc without a project.
// The opening and new-project commands decide by this answer whether this process may still take a
// project.
bool HoldsProject(Document* doc)
{
    auto* v = dynamic_cast<CVeltaXDoc*>(doc);
    return v && v->m_pPlanwork;
}

// The missing document factory is filled in by a lambda in the base's argument list, because the
// base is built before this constructor's body could run. A factory that the caller supplies has
// to make CVeltaXDoc objects: the open methods cast the prepared document to it without a check.
CVeltaXDocTemplate::CVeltaXDocTemplate(platform::frame::DocTemplateClasses classes)
    : SingleDocTemplate(std::u16string(ResourceString(IDR_MAINFRAME_DOC)), [&] {
          if (!classes.document) classes.document = [] { return std::make_unique<CVeltaXDoc>(); };
          return std::move(classes);
      }())
{}

CVeltaXDoc* CVeltaXDocTemplate::document() const
{
    return dynamic_cast<CVeltaXDoc*>(GetDocument());
}

// Refused once a project is loaded, by the same rule as document_for_open: the loaded project is
// not replaced.
bool CVeltaXDocTemplate::takes_restored_document() const
{
    return !HoldsProject(GetDocument());
}

// A null answer is not always a failure: it also means that the path was handed to another window
// or process. Callers then return null without a message. In that case created is not written, so
// callers set it to false beforehand.
CVeltaXDoc* CVeltaXDocTemplate::document_for_open(LPCWSTR path, bool* created)
{
    // A loaded project is never replaced: another process opens the file (none for no path).
    // A project that is open already, here or in another running editor, is shown where it is
    // open: a second editor could only refuse it as in use, behind the first.
    if (Document* doc = GetDocument(); HoldsProject(doc)) {
        if (!path || !*path) return nullptr;
        const DocEnvironment& env = doc_environment();
        // The order matters: first this window is tried, then another editor that already holds
        // the file, and a new process comes last. If show_holder answers true, nothing is started.
        // Both hooks may be empty and are tested before use.
        if (SameProjectFile(path, doc->GetPathName())) {
            if (platform::frame::FrameWindow* frame = GetFrame()) platform::ui::service().bring_to_front(frame->hwnd());
        } else if (!(env.show_holder && env.show_holder(path)) && env.start_editor) {
            env.start_editor({std::u16string(path)});
        }
        return nullptr;
    }
    return static_cast<CVeltaXDoc*>(prepare_document(created));
}

// The command is posted, not sent, so the open method that calls this returns before the frame
// handles the close.
void CVeltaXDocTemplate::post_close()
{
    if (platform::frame::FrameWindow* frame = GetFrame())
        PostMessage(frame->hwnd(), WM_COMMAND, ID_FILE_CLOSE_SINGLE, 0);
}

// The shared last step of a successful open or new. It clears the modified flag, so what the steps
// before it changed does not count as the user's edit, and then shows the document in the frame.
Document* CVeltaXDocTemplate::finish(CVeltaXDoc* doc, bool, BOOL make_visible)
{
    doc->SetModifiedFlag(FALSE);
    adopt_main_window();
    InitialUpdateFrame(GetFrame(), doc, make_visible);
    return doc;
}

Document* CVeltaXDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible)
{
    const std::u16string p = path ? path : u"";
    // These extensions leave the native path here, before any document is prepared. For example,
    // plan.json goes to OpenConvertedDocument, while a path with none of the listed extensions is
    // read by OnOpenDocument below.
    for (const char16_t* ext : {u".json", u".xml", u".prj", u".prx", u".velta"})
        if (!p.empty() && HasExtension(p, ext)) return OpenConvertedDocument(path, add_to_mru, make_visible);

    bool created = false;
    CVeltaXDoc* doc = document_for_open(path, &created);
    if (!doc) return nullptr;

    if (!p.empty()) {
        platform::frame::WaitCursor wait;
        // The flag is cleared before loading so that it can serve as a signal: if the load fails
        // and the flag is set again, the load had already touched the document. The old value is
        // kept for a failure that touched nothing.
        const BOOL was_modified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        doc_caption(with_path(doc_text::kCapOpening, p));
        if (!doc->OnOpenDocument(p.c_str())) {
            // Only a file another process holds gets this report; every other failure has had
            // the framework's own.
            if (doc->open_refused_in_use()) {
                doc_caption(with_path(doc_text::kCapProtected, p));
                AfxMessageBox(doc_text::kAlreadyEditing, MB_OK | MB_ICONINFORMATION);
            }
            // Three ways back from a failed load: a frame made for this open is discarded, a
            // document changed by the load is emptied under a default title, and an untouched one
            // gets its earlier modified flag back.
            if (created) {
                discard_new_frame();
            } else if (doc->IsModified()) {
                SetDefaultTitle(doc);
                if (doc->BaseNewDocument())
                    doc->SetModifiedFlag(FALSE);
                else
                    discard_new_frame();
            } else {
                doc->SetModifiedFlag(was_modified);
            }
            return nullptr;
        }
        // The path is set only after the load has succeeded, so a failed open neither renames the
        // document nor reaches the recent files through this call.
        doc->SetPathName(p, add_to_mru);
    } else {
        // Read once before OnNewDocument, so the creating and created captions are either both
        // shown or both left out.
        const bool starting = doc_starting();
        SetDefaultTitle(doc);
        if (!make_visible) doc->m_bEmbedded = TRUE;
        if (!starting) doc_caption(doc_text::kCapCreating);
        if (!doc->OnNewDocument()) {
            if (created)
                discard_new_frame();
            else
                doc_caption(ResourceString(IDS_CAPTION_TEXT));
            return nullptr;
        }
        if (!starting) doc_caption(doc_text::kCapCreated);
    }
    finish(doc, created, make_visible);
    if (!p.empty()) doc_caption(with_path(doc_text::kCapOpened, p));
    return doc;
}

// Opens a file of another format as a fresh, unnamed project. The document is emptied first, then
// filled through the JSON face or IPersistFile, then its layer, holiday flag and title are set,
// and finish shows it.
Document* CVeltaXDocTemplate::OpenConvertedDocument(LPCWSTR path, BOOL add_to_mru, BOOL make_visible)
{
    const std::u16string p = path ? path : u"";
    // Refused before document_for_open, so the current document stays as it is and no other editor
    // is started.
    if (HasExtension(p, u".xml") || HasExtension(p, u".prj")) {
        AfxMessageBox(doc_text::kConversionEnded, MB_OK);
        return nullptr;
    }
    bool created = false;
    CVeltaXDoc* doc = document_for_open(path, &created);
    if (!doc) return nullptr;

    platform::frame::WaitCursor wait;
    doc->SetModifiedFlag(FALSE);
    SetDefaultTitle(doc);
    if (!make_visible) doc->m_bEmbedded = TRUE;
    doc_caption(with_path(doc_text::kCapOpening, p));
    if (!doc->BaseNewDocument()) {
        if (created) discard_new_frame();
        return nullptr;
    }

    doc_caption(with_path(doc_text::kCapConverting, p));
    // An emptied document may have no project, so one is created for the file to be read into. The
    // document owns it from here on; the raw pointer below is borrowed from it.
    if (!doc->m_pPlanwork) {
        ComPtr<IPlanwork> project;
        if (FAILED(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, project.put_void())) ||
            !project)
            return nullptr;
        doc->TakePlanwork(std::move(project));
    }
    IPlanwork* project = doc->m_pPlanwork.get();

    if (HasExtension(p, u".json")) {
        std::string content;
        if (const HRESULT hr = ReadSignedJsonFile(p, content); FAILED(hr)) {
            // This code is taken as the reader's sign for a file that is too large and gets its
            // own message; other failures go to the document's general load report.
            if (hr == STG_E_MEDIUMFULL) {
                doc_caption(with_path(doc_text::kCapJsonReadFailed, p));
                AfxMessageBox(with_path(doc_text::kJsonTooLarge, p), MB_OK | MB_ICONERROR);
            } else {
                doc->ReportSaveLoadException(p.c_str(), hr, FALSE);
            }
            return nullptr;
        }
        std::string_view text;
        if (VerifySignedJson(content, &text) != SignedJsonCheck::genuine) {
            doc_caption(with_path(doc_text::kCapJsonReadFailed, p));
            AfxMessageBox(doc_text::kSignatureMismatch, MB_OK | MB_ICONERROR);
            post_close();
            return nullptr;
        }
        // A genuine digest says nothing of the content: a tree nested past what any project
        // holds is refused before the project reads it.
        if (common::JsonTooDeep(text)) {
            doc_caption(with_path(doc_text::kCapJsonReadFailed, p));
            AfxMessageBox(with_path(doc_text::kJsonTooDeep, p), MB_OK | MB_ICONERROR);
            post_close();
            return nullptr;
        }
        ComPtr<IQJson> json_face;
        HRESULT hr = project->QueryInterface(IID_IQJson, json_face.put_void());
        if (SUCCEEDED(hr) && json_face) {
            platform::Bstr wide = platform::Bstr::adopt(common::Utf8ToBstr(text));
            hr = json_face->SetJson(wide.get());
        }
        // Only S_OK passes: S_FALSE, although a success code, is refused too. A project without
        // the JSON face arrives here with the failure from QueryInterface in hr.
        if (hr != S_OK) {
            doc_caption(with_path(doc_text::kCapJsonConvertFailed, p));
            AfxMessageBox(doc_text::kNotVeltaJson, MB_OK | MB_ICONERROR);
            post_close();
            return nullptr;
        }
        doc->SetModifiedFlag(FALSE);
    } else {
        ComPtr<IPersistFile> file;
        if (SUCCEEDED(project->QueryInterface(IID_IPersistFile, file.put_void())) && file &&
            FAILED(file->Load(p.c_str(), 0))) {
            doc_caption(with_path(doc_text::kCapConvertFailed, p));
            AfxMessageBox(doc_text::kCannotReadFormat, MB_OK | MB_ICONERROR);
            post_close();
            return nullptr;
        }
    }

    // Both branches meet here, because these steps need the project's content to be in place
    // already.
    sync_holiday_flag(project);
    doc->SetupCurrentLayer();
    ComPtr<IQCmdProc> engine;
    if (SUCCEEDED(project->QueryInterface(IID_IQCmdProc, engine.put_void())) && engine) engine->FullCommit();
    project->RequestNotify(nullptr, -1);

    // The converted project has no file of its own: a save asks for a name and writes the
    // native format.
    const std::u16string title = bare_name(p);
    // The default title comes first, so a path without a usable name still leaves the document
    // titled. A file plan.v2.json gives the title plan.v2, as only the last extension is dropped.
    SetDefaultTitle(doc);
    if (!title.empty()) doc->SetTitle(title);
    std::error_code no_folder;
    // The error_code form reports a failure instead of throwing. A relative path is resolved
    // against the current directory, and the folder is passed on only if that worked.
    const std::filesystem::path read_from = std::filesystem::absolute(std::filesystem::path(p), no_folder);
    if (!no_folder) doc->SetConvertedFolder(read_from.parent_path().u16string());
    doc_caption(with_path(doc_text::kCapConvertedOpening, p));
    // The recent list is fed directly because this method sets a title and no path; the native
    // open does it through SetPathName.
    if (add_to_mru)
        if (platform::frame::Application* app = platform::frame::Application::current()) app->AddToRecentFileList(p);
    finish(doc, created, make_visible);
    doc_caption(with_path(doc_text::kCapConvertedOpened, p));
    return doc;
}

Document* CVeltaXDocTemplate::NewDocument()
{
    bool created = false;
    auto* doc = static_cast<CVeltaXDoc*>(prepare_document(&created));
    if (!doc) return nullptr;
    SetDefaultTitle(doc);
    doc_caption(doc_text::kCapCreating);

    auto give_up = [&]() -> Document* {
        if (created)
            discard_new_frame();
        else
            doc_caption(ResourceString(IDS_CAPTION_TEXT));
        return nullptr;
    };
    // BaseNewDocument runs first, so the document is emptied even when the program is still
    // starting and the method then gives up.
    if (!doc->BaseNewDocument() || doc_starting()) return give_up();
    ComPtr<IPlanwork> project = doc->CreatePlanwork();
    if (!project) return give_up();
    if (ComPtr<IUnknown> system = system_unknown()) {
        // Anything but S_OK ends the creation. The document has not taken the project yet, so it
        // stays without one, and the local pointer releases it after Init.
        if (project->CreateNewProject(platform::ui::service().active_window(), system.get()) != S_OK) {
            project->Init(1);
            return give_up();
        }
    }
    doc->TakePlanwork(std::move(project));
    doc->SetModifiedFlag(FALSE);
    finish(doc, created, TRUE);
    doc_caption(doc_text::kCapCreated);
    return doc;
}

// Shows a project that already exists as an object. The object has to answer for IPlanwork and a
// system object has to be present, otherwise null is returned and a newly made frame is discarded.
Document* CVeltaXDocTemplate::OpenDocumentFromObject(IUnknown* object)
{
    if (!object) return nullptr;
    bool created = false;
    auto* doc = static_cast<CVeltaXDoc*>(prepare_document(&created));
    if (!doc) return nullptr;
    auto fail = [&]() -> Document* {
        if (created) discard_new_frame();
        return nullptr;
    };
    SetDefaultTitle(doc);
    if (!doc->BaseNewDocument() || doc_starting()) return fail();
    ComPtr<IPlanwork> project;
    if (FAILED(object->QueryInterface(IID_IPlanwork, project.put_void())) || !project) return fail();
    ComPtr<IUnknown> system = system_unknown();
    if (!system) {
        AfxMessageBox(doc_text::kSystemBroken, MB_OK);
        return fail();
    }
    project->SetSystemUnknown(system.get());
    platform::Bstr name;
    if (SUCCEEDED(project->get_Name(name.put())) && name) doc->SetTitle(platform::bstr_view(name.get()));
    // The pointer is copied here, not moved as in NewDocument, because the project is still used
    // below.
    doc->TakePlanwork(project);
    doc->SetModifiedFlag(FALSE);
    sync_holiday_flag(project.get());
    // This runs after the flag was cleared; finish clears it once more, so a change made by
    // optimising does not leave the document marked as modified.
    project->OnEditOptimize(1);
    finish(doc, created, TRUE);
    doc_caption(doc_text::kCapFromObject);
    return doc;
}

// Unlike the open methods, this empties the existing document even when it holds a project. A new
// document is prepared only when there is no CVeltaXDoc yet.
Document* CVeltaXDocTemplate::ResetToEmptyDocument()
{
    bool created = false;
    CVeltaXDoc* doc = document();
    if (!doc) doc = static_cast<CVeltaXDoc*>(prepare_document(&created));
    if (!doc) return nullptr;
    SetDefaultTitle(doc);
    if (!doc->BaseNewDocument()) {
        if (created) discard_new_frame();
        return nullptr;
    }
    finish(doc, created, TRUE);
    doc_caption(ResourceString(IDS_CAPTION_TEXT));
    return doc;
}

void CVeltaXDocTemplate::OnFileNewProject()
{
    if (HoldsProject(GetDocument())) {
        OnFileNewFrame();
        return;
    }
    if (doc_system()) NewDocument();
}

// With a project loaded, the new one is begun in a second process, told so by its command-line
// argument; if no starter is set, nothing happens. Otherwise it is created here, provided the
// system object exists.
void CVeltaXDocTemplate::OnFileNewFrame()
{
    if (HoldsProject(GetDocument())) {
        if (const auto& start = doc_environment().start_editor) start({u"/NewDialog"});
        return;
    }
    if (doc_system()) NewDocument();
}

}  // namespace veltax
