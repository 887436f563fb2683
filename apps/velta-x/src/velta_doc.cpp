// CVeltaXDoc: the project object's life, its file (native and signed JSON), names, log and the
// modified state.
#include "velta_doc.h"

#include <chronoruler/iqtimescale.h>
#include <common/archived_storage.h>
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <penline/iqrect2.h>
#include <platform/archive/archive.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/storage/storage.h>
#include <platform/text/convert.h>
#include <platform/text/format.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/service.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irostelcolumn.h>
#include <schedra/iprojcelltexts.h>
#include <schedra/schedra.h>
#include <sys/stat.h>
#include <sysquote/iqsysobj.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "file_access.h"
#include "main_frame.h"
#include "signed_json.h"
#include "signed_json_pdf.h"
#include "velta_doc_env.h"
#include "velta_doc_strings.h"
#include "velta_strings.h"

namespace veltax {

namespace doc_text = doc_strings;
using platform::ComPtr;

namespace {

// The print-form system field that holds the file name.
constexpr SHORT kFileNameField = 16;
// The storage revision of the older format the SP3 question asks for.
constexpr SHORT kSp3Revision = 63;
constexpr UINT kSolidLineCommand = 32857;
// A storage error the platform never answers but the in-use table still names.
constexpr HRESULT kStgNotSimpleFormat = static_cast<HRESULT>(0x80030112);
constexpr UINT kFirstStyledLineCommand = 32858;

// The XML attribute form of a text.
std::u16string xml_attribute(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A CSV cell: quoted, quotes inside doubled, then the comma.
void append_cell(std::u16string& out, std::u16string_view text)
{
    out += u'"';
    // The runs between quotes go in whole; each quote goes in twice.
    for (std::size_t quote; (quote = text.find(u'"')) != std::u16string_view::npos; text.remove_prefix(quote + 1)) {
        out.append(text.data(), quote + 1);
        out += u'"';
    }
    out += text;
    out += u"\",";
}

std::u16string bstr_text(BSTR b)
{
    return b ? std::u16string(platform::bstr_view(b)) : std::u16string();
}

std::string path_bytes(std::u16string_view path)
{
    std::string p;
    platform::storage::path_from_utf16(std::u16string(path).c_str(), p);
    return p;
}

// True when the two names are one file: the same text, or (both existing) the same inode, so
// that "./a.veltax" is the document's own "a.veltax".
bool same_file(std::u16string_view a, std::u16string_view b)
{
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(path_bytes(a).c_str(), &sa) == 0 && ::stat(path_bytes(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::u16string doc_path_text(const char16_t* pattern, std::u16string_view path)
{
    return platform::format_checked(pattern, {std::u16string(path)});
}

}  // namespace

bool HasExtension(std::u16string_view path, std::u16string_view ext)
{
    if (path.size() < ext.size()) return false;
    const std::u16string_view tail = path.substr(path.size() - ext.size());
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char16_t a = tail[i], b = ext[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
        if (a != b) return false;
    }
    return true;
}

std::u16string LayerCsvText(IUnknown* layer)
{
    std::u16string out;
    ComPtr<IRostelColumn> columns;
    if (!layer || FAILED(layer->QueryInterface(IID_IRostelColumn, columns.put_void())) || !columns) return out;
    SHORT count = 0;
    if (FAILED(columns->get_Columns(&count)) || count < 0) count = 0;
    std::vector<SHORT> visible;
    for (SHORT i = 0; i < count; ++i) {
        LONG shown = 0;
        if (SUCCEEDED(columns->get_IsColVisible(i, &shown)) && shown) visible.push_back(i);
    }
    for (SHORT i : visible) {
        platform::Bstr name;
        SHORT format = 0, width = 0;
        columns->GetColumnInfo(i, name.put(), &format, &width);
        append_cell(out, bstr_text(name.get()));
    }
    out += u'\n';
    ComPtr<IEnumVARIANT> items;
    if (FAILED(layer->QueryInterface(IID_IEnumVARIANT, items.put_void())) || !items) return out;
    std::vector<std::u16string> texts(visible.size());
    std::vector<BOOL> answered(visible.size());
    // What the activities' rows share is looked up once for the whole layer.
    ComPtr<IUnknown> pass;
    items->Reset();
    for (;;) {
        platform::Variant item;
        ULONG got = 0;
        if (items->Next(1, item.put(), &got) != S_OK || got != 1) break;
        // A layer lends its items untagged (VT_EMPTY with the pointer set, no reference), other
        // enumerators hand out tagged ones.
        const VARTYPE vt = item.get().vt;
        IUnknown* unk = vt == VT_UNKNOWN || vt == VT_DISPATCH || vt == VT_EMPTY ? item.get().punkVal : nullptr;
        // An activity gives its whole row at once; any other item, cell by cell.
        ComPtr<IProjCellTexts> row;
        if (unk) unk->QueryInterface(IID_IProjCellTexts, row.put_void());
        IUnknown* shared = pass.get();
        const HRESULT got_row = row ? row->GetPassCellTexts(visible.data(), static_cast<LONG>(visible.size()),
                                                            texts.data(), answered.data(), &shared)
                                    : E_NOINTERFACE;
        if (shared != pass.get()) pass = ComPtr<IUnknown>::adopt(shared);
        if (SUCCEEDED(got_row)) {
            for (std::size_t c = 0; c < visible.size(); ++c)
                if (answered[c]) append_cell(out, texts[c]);
        } else {
            ComPtr<IRostelColumn> cells;
            if (unk) unk->QueryInterface(IID_IRostelColumn, cells.put_void());
            for (SHORT i : visible) {
                platform::Bstr text;
                if (cells && cells->get_ColName(i, text.put()) == S_OK) append_cell(out, platform::bstr_view(text.get()));
            }
        }
        out += u'\n';
    }
    return out;
}

// ---- construction ----

CVeltaXDoc::CVeltaXDoc()
{
    cf_proj_private();
    cf_velta2000();
    cf_term();
    on_command(ID_FILE_SAVE_JSON, [this] { OnFileSaveAsJson(); });
    // Without a project there is nothing to save: the save commands are off, and one that
    // arrives all the same (a shortcut key) does nothing, rather than write an empty file.
    for (const UINT id : {platform::frame::ID_FILE_SAVE, platform::frame::ID_FILE_SAVE_AS, ID_FILE_SAVE_JSON}) {
        on_update(id, [this](platform::frame::CommandUI& ui) { ui.Enable(m_pPlanwork != nullptr); });
        on_command_ex(id, id, [this](UINT) -> BOOL { return m_pPlanwork ? FALSE : TRUE; });
    }
    add_project_commands();
}

CVeltaXDoc::~CVeltaXDoc()
{
    release_project(false);
}

UINT CVeltaXDoc::cf_proj_private()
{
    static const UINT id = RegisterClipboardFormatW(doc_text::kFormatProjPrivate);
    return id;
}

UINT CVeltaXDoc::cf_velta2000()
{
    static const UINT id = RegisterClipboardFormatW(doc_text::kFormatVelta2000);
    return id;
}

UINT CVeltaXDoc::cf_term()
{
    static const UINT id = RegisterClipboardFormatW(doc_text::kFormatTerm);
    return id;
}

HRESULT CVeltaXDoc::WriteStorageToArchive(platform::Archive& ar, IUnknown* object)
{
    return common::WriteStorageToArchive(ar, object);
}

HRESULT CVeltaXDoc::ReadStorageFromArchive(platform::Archive& ar, IUnknown* object)
{
    return common::ReadStorageFromArchive(ar, object);
}

// ---- the project object ----

ComPtr<IPlanwork> CVeltaXDoc::CreatePlanwork()
{
    ComPtr<IPlanwork> project;
    if (FAILED(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, project.put_void())) ||
        !project)
        return {};
    IVeltaSystem* system = doc_system();
    if (!system) {
        AfxMessageBox(doc_text::kSystemBroken, MB_OK);
        return {};
    }
    ComPtr<IUnknown> unknown;
    system->QueryInterface(IID_IUnknown, unknown.put_void());
    project->SetSystemUnknown(unknown.get());
    return project;
}

void CVeltaXDoc::TakePlanwork(ComPtr<IPlanwork> project)
{
    if (m_pPlanwork.get() == project.get()) return;
    release_project(false);
    m_pPlanwork = std::move(project);
}

void CVeltaXDoc::release_project(bool closing)
{
    if (!m_pPlanwork) return;
    ComPtr<IPlanwork> project = std::move(m_pPlanwork);
    // Every view attached to the project learns that it goes away.
    if (closing)
        project->RequestNotify(nullptr, -2);
    else
        project->NotifyRelease();
    project->Init(1);
}

void CVeltaXDoc::SetupCurrentLayer()
{
    if (!m_pPlanwork) return;
    ComPtr<IUnknown> current;
    ComPtr<IProjLayer> layer;
    ComPtr<IUnknown> attribute;
    ComPtr<IQRect2> box;
    SHORT style = 0;
    if (FAILED(m_pPlanwork->get_CurrentLayer(current.put())) || !current) return;
    if (FAILED(current->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return;
    if (FAILED(layer->get_DrawAttribute(0, attribute.put())) || !attribute) return;
    if (FAILED(attribute->QueryInterface(IID_IQRect2, box.put_void())) || !box) return;
    if (FAILED(box->get_LineStyle(&style))) return;
    const int command = style >= 1 && style <= 5 ? static_cast<int>(kFirstStyledLineCommand) + style - 1
                                                 : static_cast<int>(kSolidLineCommand);
    if (const auto& set = doc_environment().line_style_command) set(command);
}

// ---- framework overrides ----

BOOL CVeltaXDoc::OnNewDocument()
{
    if (!Document::OnNewDocument()) return FALSE;
    // A starting program shows an empty window: no project, no dialog.
    if (doc_starting()) return TRUE;
    ComPtr<IPlanwork> project = CreatePlanwork();
    IVeltaSystem* system = doc_system();
    if (project && system) {
        ComPtr<IUnknown> unknown;
        system->QueryInterface(IID_IUnknown, unknown.put_void());
        if (project->CreateNewProject(platform::ui::service().active_window(), unknown.get()) != S_OK) {
            project->Init(1);
            return FALSE;
        }
    }
    m_pPlanwork = std::move(project);
    SetupCurrentLayer();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CVeltaXDoc::DeleteContents()
{
    converted_folder_.clear();
    release_project(false);
}

void CVeltaXDoc::Serialize(platform::Archive& ar)
{
    if (ar.is_storing()) {
        if (!m_pPlanwork) return;
        ComPtr<IUnknown> unknown;
        m_pPlanwork->QueryInterface(IID_IUnknown, unknown.put_void());
        if (const HRESULT hr = WriteStorageToArchive(ar, unknown.get()); FAILED(hr))
            platform::frame::AfxThrowOleException(hr);
        return;
    }
    if (!m_pPlanwork) m_pPlanwork = CreatePlanwork();
    if (!m_pPlanwork) platform::frame::AfxThrowOleException(E_FAIL);
    ComPtr<IUnknown> system;
    if (IVeltaSystem* s = doc_system()) s->QueryInterface(IID_IUnknown, system.put_void());
    m_pPlanwork->SetSystemUnknown(system.get());
    ComPtr<IUnknown> unknown;
    m_pPlanwork->QueryInterface(IID_IUnknown, unknown.put_void());
    // A project file's stream is the project's record and nothing else; one that does not read
    // to its end consistently is damaged, never an empty project that a save would make final.
    if (const HRESULT hr = common::ReadOnlyStorageFromArchive(ar, unknown.get()); FAILED(hr))
        platform::frame::AfxThrowOleException(hr);
}

BOOL CVeltaXDoc::OnOpenDocument(LPCWSTR path)
{
    open_refused_in_use_ = false;
    const std::u16string p = path ? path : u"";
    if (!m_bEmbedded && IsFileInUse(p)) {
        open_refused_in_use_ = true;
        return FALSE;
    }
    if (!Document::OnOpenDocument(p.c_str())) return FALSE;
    SetupCurrentLayer();
    // The undo history starts from the state just opened.
    if (m_pPlanwork) {
        ComPtr<IQCmdProc> engine;
        if (SUCCEEDED(m_pPlanwork->QueryInterface(IID_IQCmdProc, engine.put_void())) && engine) engine->FullCommit();
    }
    return TRUE;
}

InUseVerdict InUseVerdictOf(HRESULT hr, std::u16string_view path)
{
    switch (hr) {
    case STG_E_SHAREVIOLATION:
    case STG_E_LOCKVIOLATION: return {TRUE, {}};
    // A file this user may not read is not in use: the open reports it as what it is, with the
    // file's name, rather than as a file someone else is editing.
    case STG_E_INVALIDFUNCTION: return {FALSE, doc_text::kOldOs};
    case STG_E_PATHNOTFOUND: return {FALSE, platform::format_checked(doc_text::kPathNotFound, {path})};
    case STG_E_TOOMANYOPENFILES: return {FALSE, doc_text::kTooManyOpenFiles};
    case STG_E_INSUFFICIENTMEMORY: return {FALSE, doc_text::kOutOfMemory};
    case STG_E_INVALIDPOINTER: return {FALSE, doc_text::kBadPointer};
    case STG_E_INVALIDNAME: return {FALSE, doc_text::kBadName};
    case HRESULT_FROM_WIN32(platform::storage::ERROR_FILENAME_EXCED_RANGE):
        return {FALSE, platform::format_checked(doc_text::kNameTooLong, {path})};
    case STG_E_INVALIDFLAG: return {FALSE, doc_text::kBadFlag};
    case STG_E_OLDFORMAT: return {FALSE, doc_text::kOldFormat};
    case STG_E_OLDDLL: return {FALSE, doc_text::kOldDll};
    case kStgNotSimpleFormat: return {FALSE, doc_text::kNotSimple};
    default: return {FALSE, {}};  // success, no such file, not a compound file
    }
}

BOOL CVeltaXDoc::IsFileInUse(std::u16string_view path)
{
    in_use_result_ = S_OK;
    if (m_bEmbedded) return FALSE;
    const std::u16string p(path);
    ComPtr<IStorage> storage;
    in_use_result_ = StgOpenStorage(p.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.put());
    storage.reset();  // only the answer counts: the file is let go at once
    const InUseVerdict verdict = InUseVerdictOf(in_use_result_, p);
    if (!verdict.message.empty()) AfxMessageBox(verdict.message, MB_OK);
    return verdict.in_use;
}

std::u16string CVeltaXDoc::written_name(std::u16string name) const
{
    if (name.empty() || m_nSaveFormat == -2 || HasExtension(name, u".json") || HasExtension(name, u".veltax"))
        return name;
    return name + u".veltax";
}

std::u16string CVeltaXDoc::ask_save_name()
{
    platform::frame::DocTemplate* t = GetDocTemplate();
    const bool json = m_nSaveFormat == -2;
    platform::ui::FileDialogRequest req;
    req.kind = platform::ui::FileDialogRequest::Kind::save;
    if (auto* app = platform::frame::Application::current(); app && app->m_pMainWnd)
        req.owner = app->m_pMainWnd->hwnd();
    req.title = u"名前を付けて保存";
    // The native type first, then the signed JSON file (its own document strings' type name).
    const std::u16string native = t ? t->GetDocString(platform::frame::DocTemplate::filterName) : std::u16string();
    const std::u16string json_type = u"Velta-JSON ファイル (*.json)";
    if (json) {
        req.filter = json_type + u"|*.json|";
        req.default_ext = u"json";
    } else {
        req.filter = (native.empty() ? std::u16string(u"Velta-X プロジェクト (*.veltax)") : native) + u"|*.veltax|" +
                     json_type + u"|*.json|";
        req.default_ext = u"veltax";
    }
    req.filter += u"すべてのファイル (*.*)|*||";
    std::u16string proposed = GetPathName();
    if (proposed.empty()) {
        for (char16_t c : GetTitle())
            if (c != u'/' && c != u'\0') proposed += c;
        if (!proposed.empty() && proposed.find(u'.') == std::u16string::npos) proposed += u"." + req.default_ext;
        // A converted project is offered beside the file it was read from.
        if (!proposed.empty() && !converted_folder_.empty()) proposed = converted_folder_ + u"/" + proposed;
    }
    req.initial = proposed;
    const auto chosen = platform::ui::run_file_dialog(req);
    return chosen.empty() ? std::u16string() : chosen.front();
}

BOOL CVeltaXDoc::DoSave(LPCWSTR path, BOOL replace)
{
    std::u16string name = path ? path : u"";
    // A file or folder the user may not write is never tried; a new name is offered instead.
    if (!name.empty()) {
        const apps_common::SaveTarget target = apps_common::CheckSaveTarget(written_name(name));
        if (target == apps_common::SaveTarget::cancelled) return FALSE;
        if (target == apps_common::SaveTarget::save_as) name.clear();
    }
    if (name.empty()) {
        name = ask_save_name();
        if (name.empty()) return FALSE;
    }
    // The name the file gets is the name the document takes.
    name = written_name(std::move(name));
    written_.clear();
    if (!Document::DoSave(name.c_str(), replace)) return FALSE;
    if (replace && !written_.empty() && written_ != GetPathName()) SetPathName(written_, FALSE);
    return TRUE;
}

BOOL CVeltaXDoc::OnSaveDocument(LPCWSTR path)
{
    const std::u16string target = written_name(path ? path : u"");

    // Another process's file is never overwritten; the document's own file always may be,
    // however its name is spelled.
    const bool own = same_file(target, GetPathName());
    const bool refused = GetPathName().empty() ? IsFileInUse(target) : !own && !target.empty() && IsFileInUse(target);
    if (refused) {
        AfxMessageBox(doc_text::kSameName, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // A name the file system cannot hold was reported by the check; there is nothing to write.
    if (!own && in_use_result_ == HRESULT_FROM_WIN32(platform::storage::ERROR_FILENAME_EXCED_RANGE)) return FALSE;
    if (apps_common::IsReadOnlyFile(target)) {
        AfxMessageBox(doc_path_text(doc_text::kReadOnly, target), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The document's own file, changed or replaced by another program since it was read or
    // last saved, is overwritten only when the user says so (asked before anything else of the
    // save; the JSON export writes no file of the document's).
    if (m_nSaveFormat != -2 && !may_overwrite(target)) return FALSE;

    bool older_revision = false;
    if (doc_older_revision_setting())
        older_revision = AfxMessageBox(doc_text::kAskSp3, MB_YESNO | MB_ICONQUESTION) == IDYES;

    if (m_nSaveFormat == -2 || HasExtension(target, u".json")) {
        if (!save_as_json(target)) return FALSE;
        written_ = target;
        return TRUE;
    }

    if (older_revision && m_pPlanwork) m_pPlanwork->SetFormatID(kSp3Revision);
    const BOOL saved = Document::OnSaveDocument(target.c_str());
    if (older_revision && m_pPlanwork) m_pPlanwork->SetFormatID(0);
    if (!saved) {
        // The project may have cleared its change marks while it wrote its image; the file was
        // not written, so the document stays modified.
        SetModifiedFlag(TRUE);
        return FALSE;
    }
    written_ = target;
    SetModifiedFlag(FALSE);
    doc_caption(doc_text::kCapSaved);
    if (const auto& refresh = doc_environment().refresh_folder) refresh();
    return TRUE;
}

BOOL CVeltaXDoc::save_as_json(const std::u16string& path)
{
    doc_caption(doc_text::kCapJsonSaving);
    ComPtr<IQJson> json_face;
    platform::Bstr text;
    if (!m_pPlanwork || FAILED(m_pPlanwork->QueryInterface(IID_IQJson, json_face.put_void())) || !json_face ||
        FAILED(json_face->GetJson(text.put()))) {
        doc_caption(doc_text::kCapJsonFailedSaving);
        AfxMessageBox(
            platform::format_checked(doc_text::kJsonSaveFailed, {path, std::u16string(doc_text::kCauseNoProject)}),
            MB_OK | MB_ICONERROR);
        return FALSE;
    }
    auto project = common::JsonParse(common::BstrToUtf8(text.get()));
    if (project.is_discarded() || !project.is_object()) {
        doc_caption(doc_text::kCapJsonFailedSaving);
        AfxMessageBox(
            platform::format_checked(doc_text::kJsonSaveFailed, {path, std::u16string(doc_text::kCauseNoProject)}),
            MB_OK | MB_ICONERROR);
        return FALSE;
    }
    ComPtr<IUnknown> unknown;
    m_pPlanwork->QueryInterface(IID_IUnknown, unknown.put_void());
    const std::string pdf = BuildViewPdfBase64(unknown.get());
    const std::string content = SignedJsonContent(std::move(project), pdf);
    if (const HRESULT hr = WriteSignedJsonFile(path, content); FAILED(hr)) {
        note_failed_save(path);
        doc_caption(doc_text::kCapJsonFailedCreating);
        std::u16string cause = doc_text::kCauseOther;
        switch (hr) {
        case kSignedJsonTooLarge:
            // Refused before anything was written: what is saved can always be opened again.
            cause = platform::format_checked(
                doc_text::kCauseTooLarge,
                {platform::utf8_to_utf16(std::to_string((content.size() + (std::size_t{1} << 20) - 1) >> 20))});
            break;
        case STG_E_SHAREVIOLATION:
        case STG_E_LOCKVIOLATION:
            cause = doc_text::kCauseInUse;
            break;
        case STG_E_ACCESSDENIED:
        case STG_E_DISKISWRITEPROTECTED:
            cause = doc_text::kCauseAccessDenied;
            break;
        case STG_E_MEDIUMFULL:
            cause = doc_text::kCauseDiskFull;
            break;
        case STG_E_PATHNOTFOUND:
        case STG_E_FILENOTFOUND:
            cause = doc_text::kCausePathNotFound;
            break;
        default:
            if (hr == HRESULT_FROM_WIN32(platform::storage::ERROR_FILENAME_EXCED_RANGE))
                cause = doc_text::kCauseNameTooLong;
            else if (hr == platform::storage::kSaveNotRecorded)
                cause = platform::format_checked(
                    doc_text::kCauseNotRecorded,
                    {platform::storage::path_to_utf16(platform::storage::unfinished_saves_folder())});
            break;
        }
        if (const std::string kept = platform::storage::take_kept_copy(); !kept.empty())
            cause = platform::format_checked(doc_text::kCauseCopyKept, {platform::storage::path_to_utf16(kept)});
        AfxMessageBox(platform::format_checked(doc_text::kJsonSaveFailed, {path, cause}),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    doc_caption(doc_text::kCapJsonSaved);
    return TRUE;
}

void CVeltaXDoc::OnFileSaveAsJson()
{
    platform::frame::DocTemplate* tmpl = GetDocTemplate();
    const std::u16string title = GetTitle();
    if (tmpl) tmpl->SetDocStrings(doc_text::kDocStringsJson);
    const std::u16string before = GetPathName();
    if (HasExtension(before, u".veltax"))
        SetPathName(before.substr(0, before.size() - std::char_traits<char16_t>::length(u".veltax")) + u".json", FALSE);
    SetTitle(title);
    m_nSaveFormat = -2;
    DoSave(nullptr, FALSE);
    m_nSaveFormat = 0;
    if (tmpl) tmpl->SetDocStrings(std::u16string(ResourceString(IDR_MAINFRAME_DOC)));
    const std::u16string after = GetPathName();
    if (HasExtension(after, u".json"))
        SetPathName(after.substr(0, after.size() - std::char_traits<char16_t>::length(u".json")) + u".veltax", FALSE);
}

void CVeltaXDoc::OnCloseDocument()
{
    // The frame repaints completely: panes that showed the project go blank at once.
    platform::frame::Application* app = platform::frame::Application::current();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr) frame->RepaintFrame();
    release_project(true);
    Document::OnCloseDocument();
}

// ---- modified state ----

BOOL CVeltaXDoc::IsModified()
{
    if (m_pPlanwork) {
        ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(m_pPlanwork->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist)
            Document::SetModifiedFlag(persist->IsDirty() == S_OK);
    }
    return Document::IsModified();
}

void CVeltaXDoc::SetModifiedFlag(BOOL modified)
{
    Document::SetModifiedFlag(modified);
    if (!m_pPlanwork) return;
    if (!modified) {
        ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(m_pPlanwork->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist)
            persist->InitNew();
    } else {
        // Writing the view mode back marks the project itself changed.
        SHORT mode = 0;
        if (SUCCEEDED(m_pPlanwork->get_ViewMode(&mode))) m_pPlanwork->put_ViewMode(mode);
    }
}

// ---- names and the log ----

void CVeltaXDoc::write_file_name_field(std::u16string_view name)
{
    if (!m_pPlanwork) return;
    ComPtr<IQSysObj> fields;
    if (FAILED(m_pPlanwork->QueryInterface(IID_IQSysObj, fields.put_void())) || !fields) return;
    fields->SetSysText(kFileNameField, platform::Bstr(name).get());
    fields->NotifyChanged();
}

void CVeltaXDoc::SetTitle(std::u16string_view title)
{
    Document::SetTitle(title);
    if (GetPathName().empty()) write_file_name_field(title);
}

void CVeltaXDoc::SetPathName(std::u16string_view path, BOOL add_to_mru)
{
    const char16_t* operation = GetPathName().empty() ? doc_text::kLogOpen : doc_text::kLogRename;
    Document::SetPathName(path, add_to_mru);
    write_file_name_field(GetPathName());
    if (add_to_mru) WriteLog(operation);
}

void CVeltaXDoc::WriteLog(std::u16string_view func)
{
    IVeltaSystem* system = doc_system();
    if (!system) return;
    LONG logging = 0;
    if (FAILED(system->get_IsLogging(&logging)) || !logging) return;
    platform::Bstr file;
    if (FAILED(system->get_LogFilePath(file.put())) || !file || platform::bstr_view(file.get()).empty()) return;

    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::u16string line = u"<veltaLog func=\"" + xml_attribute(func) + u"\" dt=\"" +
                                common::Utf8ToU16(stamp) + u"\" fn=\"" + xml_attribute(GetPathName()) + u"\" />\n";

    std::error_code ec;
    const std::filesystem::path target(std::u16string(platform::bstr_view(file.get())));
    const bool fresh = !std::filesystem::exists(target, ec) || std::filesystem::file_size(target, ec) == 0;
    std::ofstream out(target, std::ios::binary | std::ios::app);
    if (!out) return;  // a log that cannot be written is skipped
    std::string bytes;
    if (fresh) bytes += "\xFF\xFE";  // a new UTF-16 file starts with its byte-order mark
    for (char16_t c : line) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- CSV ----

std::string CsvBytes(std::u16string_view text)
{
    // The whole text converted at once into bytes sized for it, then the closing zero.
    std::string bytes(platform::utf8_length(text) + 1, '\0');
    bytes.resize(platform::utf16_to_utf8(text, bytes.data()) + 1);
    return bytes;
}

std::u16string CVeltaXDoc::CurrentLayerCsvText()
{
    ComPtr<IUnknown> layer;
    if (!m_pPlanwork || FAILED(m_pPlanwork->get_CurrentLayer(layer.put())) || !layer) return {};
    return LayerCsvText(layer.get());
}

HRESULT CVeltaXDoc::WriteCsv(IStream* out)
{
    if (!out) return E_POINTER;
    const std::string bytes = CsvBytes(CurrentLayerCsvText());
    ULONG written = 0;
    const HRESULT hr = out->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr)) return hr;
    return written == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace veltax
