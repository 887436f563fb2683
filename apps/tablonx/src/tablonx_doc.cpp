// The form document and its template (see tablonx_doc.h).
#include "tablonx_doc.h"

#include <common/archived_storage.h>
#include <common/base64.h>
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/memory_storage.h>
#include <platform/archive/archive.h>
#include <platform/com/memory.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/mdi.h>
#include <platform/frame/view.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
#include <platform/text/convert.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>

#include <QFileInfo>
#include <QString>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <optional>
#include <tablonstore/form_file.h>
#include <tablonstore/ids.h>
#include <templex/ids.h>
#include <utility>
#include <vector>

#include "child_frame.h"
#include "file_access.h"
#include "main_frame.h"
#include "tablonx_ids.h"
#include "tablonx_pdf.h"
#include "tablonx_strings.h"
#include "tablonx_view.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::Document;

namespace {

// The notice a form gets when its holder lets it go.
constexpr ULONG kFormReleased = 0xFFFFFFFEu;

bool ends_with_nocase(std::u16string_view text, std::u16string_view tail)
{
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char16_t c = text[text.size() - tail.size() + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != tail[i]) return false;
    }
    return true;
}

QString qpath(const std::u16string& path)
{
    return QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size()));
}

std::u16string with_path(const char16_t* pattern, std::u16string_view path)
{
    return platform::format_checked(pattern, {path});
}

// A top-level member of a compact JSON object text: its name as written and where the member
// (name to the end of its value) lies.
struct TopMember {
    std::u16string_view name;
    std::size_t begin, end;
};

// Whether name a comes before name b in the order of their UTF-8 bytes (the order the form
// writes its names in), which is the order of their code points, a lone surrogate counting as
// U+FFFD as it is written.
bool before_in_utf8(std::u16string_view a, std::u16string_view b)
{
    const auto next = [](std::u16string_view s, std::size_t& i) -> char32_t {
        const char16_t c = s[i++];
        if (c < 0xD800 || c > 0xDFFF) return c;
        if (c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
        return 0xFFFD;
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = next(a, i), y = next(b, j);
        if (x != y) return x < y;
    }
    return i == a.size() && j < b.size();
}

// The members of a compact object text, or nothing when the text is not one (white space outside
// strings included) or its names are not in ascending order, each once.
std::optional<std::vector<TopMember>> top_members(std::u16string_view t)
{
    std::vector<TopMember> members;
    std::size_t i = 0;
    if (t.empty() || t[i++] != u'{') return std::nullopt;
    if (i < t.size() && t[i] == u'}') return i + 1 == t.size() ? std::optional(members) : std::nullopt;
    const auto skip_string = [&](std::size_t& at) {
        if (at >= t.size() || t[at] != u'"') return false;
        for (++at; at < t.size(); ++at) {
            if (t[at] == u'\\') {
                ++at;
            } else if (t[at] == u'"') {
                ++at;
                return true;
            }
        }
        return false;
    };
    while (i < t.size()) {
        const std::size_t begin = i;
        if (!skip_string(i)) return std::nullopt;
        const std::u16string_view name = t.substr(begin + 1, i - begin - 2);
        // Escaped names would not compare as their text: left to the full parse.
        if (name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
        if (i >= t.size() || t[i++] != u':') return std::nullopt;
        int depth = 0;
        while (i < t.size()) {
            const char16_t c = t[i];
            if (c == u'"') {
                if (!skip_string(i)) return std::nullopt;
                continue;
            }
            if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t') return std::nullopt;
            if (c == u'{' || c == u'[') {
                ++depth;
            } else if (c == u'}' || c == u']') {
                if (depth == 0) break;
                --depth;
            } else if (c == u',' && depth == 0) {
                break;
            }
            ++i;
        }
        if (i >= t.size()) return std::nullopt;
        if (!members.empty() && !before_in_utf8(members.back().name, name)) return std::nullopt;
        members.push_back({name, begin, i});
        if (t[i] == u'}') return i + 1 == t.size() ? std::optional(members) : std::nullopt;
        ++i;  // the comma
    }
    return std::nullopt;
}

}  // namespace

std::string CTablonXDoc::WithViewAndVersion(std::u16string_view form_json, const std::vector<std::uint8_t>& pdf)
{
    // The form writes its text compact with sorted names: the two members go in by a splice.
    // The file text is measured first and made once: the form's members are converted to UTF-8
    // and the picture encoded straight into it.
    if (const auto members = top_members(form_json)) {
        constexpr std::string_view kVersion = "\"version\":\"1.1\"";
        constexpr std::string_view kViewHead = "\"view\":{\"data\":\"", kViewTail = "\",\"type\":\"pdf\"}";
        constexpr std::u16string_view added[] = {u"version", u"view"};
        const auto kept = [&](const TopMember& m) { return m.name != added[0] && m.name != added[1]; };
        std::size_t size = 2 + kVersion.size() + kViewHead.size() + common::Base64EncodedSize(pdf.size()) +
                           kViewTail.size() + 1;
        for (const TopMember& m : *members)
            if (kept(m)) size += platform::utf8_length(form_json.substr(m.begin, m.end - m.begin)) + 1;
        std::string out(size, '\0');
        char* at = out.data();
        const auto put = [&](std::string_view text) {
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        };
        *at++ = '{';
        const auto comma = [&] {
            if (at != out.data() + 1) *at++ = ',';
        };
        const auto put_added = [&](int which) {
            comma();
            if (which == 0) {
                put(kVersion);
                return;
            }
            put(kViewHead);
            at = common::Base64EncodeTo(pdf.data(), pdf.size(), at);
            put(kViewTail);
        };
        int next = 0;
        for (const TopMember& m : *members) {
            if (!kept(m)) continue;
            for (; next < 2 && before_in_utf8(added[next], m.name); ++next)
                put_added(next);
            comma();
            at += platform::utf16_to_utf8(form_json.substr(m.begin, m.end - m.begin), at);
        }
        for (; next < 2; ++next)
            put_added(next);
        *at++ = '}';
        out.resize(static_cast<std::size_t>(at - out.data()));
        return out;
    }
    // Any other text through the JSON library, which writes compact text with sorted names.
    const std::string text = platform::utf16_to_utf8(form_json);
    common::Json object = common::JsonParse(text);
    if (!object.is_object()) return text;
    object["view"] = common::Json{{"type", "pdf"}, {"data", common::Base64Encode(pdf)}};
    object["version"] = "1.1";
    return object.dump();
}

namespace {

ComPtr<ITablonDocument> plain_form()
{
    ComPtr<ITablonDocument> form;
    if (FAILED(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument,
                                form.put_void())))
        form.reset();
    return form;
}

}  // namespace

// ---- program-wide state ----

ComPtr<IQSysClass>& theMetaForm()
{
    static ComPtr<IQSysClass> meta;
    return meta;
}

void RenewMetaForm()
{
    ComPtr<IQSysClass>& meta = theMetaForm();
    meta.reset();
    if (FAILED(CoCreateInstance(CLSID_VeltaMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IQSysClass, meta.put_void())))
        meta.reset();
}

DefaultPaperSource& DefaultPaper()
{
    static DefaultPaperSource source;
    return source;
}

void ShowStatus(std::u16string_view text)
{
    if (CMainFrame* main = MainFrame()) main->SetStatusText(text);
}

// A saved file shows in the library at once: its folder is listed again.
void RelistLibrary()
{
    if (CMainFrame* main = MainFrame()) main->RelistLibrary();
}

std::u16string BaseNameOf(std::u16string_view path)
{
    std::u16string name(path);
    if (const auto slash = name.find_last_of(u"/\\"); slash != std::u16string::npos) name.erase(0, slash + 1);
    if (const auto dot = name.rfind(u'.'); dot != std::u16string::npos) name.erase(dot);
    return name;
}

bool& CTablonXDoc::LastOpenInUse()
{
    static bool in_use = false;
    return in_use;
}

// ---- life cycle ----

CTablonXDoc::CTablonXDoc()
{
    // Every document starts from a fresh meta form.
    RenewMetaForm();
    on_command(ID_FILE_SAVE_JSON, [this] { OnFileSaveJson(); });
    on_update(ID_FILE_SAVE_JSON, [this](platform::frame::CommandUI& ui) { ui.Enable(m_pForm != nullptr); });
}

CTablonXDoc::~CTablonXDoc()
{
    release_form();
}

void CTablonXDoc::release_form()
{
    if (!m_pForm) return;
    ComPtr<ITablonDocument> form = std::move(m_pForm);
    form->OnUpdateTablonObject(kFormReleased, nullptr);
}

void CTablonXDoc::DeleteContents()
{
    release_form();
    Document::DeleteContents();
}

void CTablonXDoc::OnCloseDocument()
{
    release_form();
    Document::OnCloseDocument();
}

BOOL CTablonXDoc::OnNewDocument()
{
    if (!Document::OnNewDocument()) return FALSE;
    ComPtr<ITablonDocument> form;
    if (IQSysClass* meta = theMetaForm().get()) {
        ComPtr<IUnknown> made;
        if (SUCCEEDED(meta->CreateDefaultForm(made.put())) && made)
            made->QueryInterface(IID_ITablonDocument, form.put_void());
    }
    if (!form) form = plain_form();
    m_pForm = std::move(form);
    if (m_pForm) {
        LONG width = 0, height = 0;
        if (DefaultPaper() && DefaultPaper()(width, height) && width > 0 && height > 0)
            m_pForm->SetAspect(width, height, TRUE);
        // A new form is unmodified until the user changes it.
        ClearFormDirty();
    }
    return TRUE;
}

BOOL CTablonXDoc::OnOpenDocument(LPCWSTR path)
{
    LastOpenInUse() = false;
    return Document::OnOpenDocument(path);
}

BOOL CTablonXDoc::DoSave(LPCWSTR path, BOOL replace)
{
    if (path && *path) {
        // A file or folder the user may not write is never tried; a new name is offered instead.
        const apps_common::SaveTarget target = apps_common::CheckSaveTarget(path);
        if (target == apps_common::SaveTarget::cancelled) return FALSE;
        if (target == apps_common::SaveTarget::writable) return Document::DoSave(path, replace);
    }
    // The framework asks for the name and saves; OnSaveDocument settles the name the file is
    // written under, and that is the name the document takes.
    named_.clear();
    naming_ = true;
    const BOOL saved = Document::DoSave(nullptr, FALSE);
    naming_ = false;
    if (saved && replace && !named_.empty()) SetPathName(named_);
    return saved;
}

std::u16string CTablonXDoc::FormPathOf(std::u16string path)
{
    constexpr std::u16string_view kFormExtension = u".lytx";
    while (!path.empty() && path.back() == u'.') path.pop_back();
    const std::size_t slash = path.find_last_of(u"/\\");
    const std::size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(u'.');
    // A leading dot starts a name, not an extension.
    const bool has_extension = dot != std::u16string::npos && dot > name;
    if (path.size() > name && (!has_extension || CTablonXDocTemplate::IsConverted(path))) path += kFormExtension;
    return path;
}

BOOL CTablonXDoc::OnSaveDocument(LPCWSTR path)
{
    std::u16string target = path ? path : u"";
    if (std::exchange(naming_, false)) {
        const std::u16string chosen = target;
        target = FormPathOf(chosen);
        // The user agreed to replace the file named in the dialog, not the one it became.
        if (target != chosen && QFileInfo::exists(qpath(target)) &&
            AfxMessageBox(with_path(strings::kReplaceQuestion, target), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
        named_ = target;
    }
    if (!Document::OnSaveDocument(target.c_str())) return FALSE;
    ClearFormDirty();
    RelistLibrary();
    return TRUE;
}

void CTablonXDoc::ReportSaveLoadException(LPCWSTR path, HRESULT error, BOOL saving)
{
    if (!saving && (error == STG_E_SHAREVIOLATION || error == STG_E_LOCKVIOLATION)) {
        LastOpenInUse() = true;
        return;
    }
    Document::ReportSaveLoadException(path, error, saving);
}

BOOL CTablonXDoc::IsModified()
{
    // The document's own flag counts too: a save that failed leaves it set.
    if (Document::IsModified() || !m_pForm) return Document::IsModified();
    ComPtr<IPersistStorage> storage;
    if (FAILED(m_pForm->QueryInterface(IID_IPersistStorage, storage.put_void())) || !storage) return FALSE;
    return storage->IsDirty() == S_OK;
}

void CTablonXDoc::ClearFormDirty()
{
    if (!m_pForm) return;
    // Saving into a scratch stream with clear-dirty is the form's own way to mark itself clean.
    ComPtr<IPersistStreamInit> persist;
    if (FAILED(m_pForm->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist) return;
    ComPtr<IStream> scratch;
    if (FAILED(platform::create_memory_stream(nullptr, 0, scratch.put())) || !scratch) return;
    persist->Save(scratch.get(), TRUE);
}

// ---- the container ----

HRESULT CTablonXDoc::LoadFormDocfile(platform::Archive& ar, ComPtr<ITablonDocument>& form)
{
    form.reset();
    std::vector<std::uint8_t> image;
    // A form file holds exactly one form after its header: a record without one is damage (a file
    // zero-filled by a crash reads as a count of 0), never an empty document that opens as if
    // all were well.
    HRESULT hr = common::ReadWholeArchivedImage(ar, image);
    if (FAILED(hr)) return hr;
    common::MemoryStorage storage;
    if (FAILED(hr = common::OpenMemoryStorage(image, STGM_READ | STGM_SHARE_EXCLUSIVE, storage))) return hr;
    ComPtr<ITablonDocument> loaded;
    if (FAILED(hr = OleLoad(storage.storage.get(), IID_ITablonDocument, nullptr, loaded.put_void()))) return hr;
    if (!loaded) return E_FAIL;
    form = std::move(loaded);
    return S_OK;
}

void CTablonXDoc::Serialize(platform::Archive& ar)
{
    if (ar.is_storing()) {
        // The writer needs the paper size: a document without a form cannot be saved.
        if (!m_pForm) platform::frame::AfxThrowOleException(E_FAIL);
        LONG width = 0, height = 0;
        m_pForm->get_PaperWidth(&width);
        m_pForm->get_PaperHeight(&height);
        ComPtr<IPersistStorage> persist;
        if (FAILED(m_pForm->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist)
            platform::frame::AfxThrowOleException(E_NOINTERFACE);
        // The whole record is built before its first byte goes out: a failure writes nothing.
        std::string record;
        const CLSID meta = CLSID_VeltaMetaForm;
        if (const HRESULT hr = tablonstore::FormFileRecord(width, height, &meta, persist.get(), record); FAILED(hr))
            platform::frame::AfxThrowOleException(hr);
        ar.write(record.data(), record.size());
        return;
    }
    // The header's paper size and class are read and ignored: the form's own contents decide.
    std::int32_t width = 0, height = 0;
    ar >> width >> height;
    CLSID meta{};
    ar.read_exact(&meta, sizeof meta);
    release_form();
    ComPtr<ITablonDocument> loaded;
    if (HRESULT hr = LoadFormDocfile(ar, loaded); FAILED(hr)) {
        // Whichever part of the file gave out (its count, its image, the form in it), the user
        // has one fact to act on: this is no form file that can be read. Only a lack of memory
        // is something else.
        if (hr != E_OUTOFMEMORY && hr != STG_E_INSUFFICIENTMEMORY) hr = STG_E_DOCFILECORRUPT;
        platform::frame::AfxThrowOleException(hr);
    }
    m_pForm = std::move(loaded);
}

// ---- conversions ----

HRESULT CTablonXDoc::LoadLyt(const std::u16string& path)
{
    if (!m_pForm) return E_UNEXPECTED;
    ComPtr<IPersistFile> file;
    if (FAILED(m_pForm->QueryInterface(IID_IPersistFile, file.put_void())) || !file) return E_NOINTERFACE;
    // S_FALSE: the file holds no form, which leaves the form empty.
    const HRESULT hr = file->Load(path.c_str(), 0);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CTablonXDoc::LoadJson(const std::u16string& path)
{
    if (!m_pForm) return E_UNEXPECTED;
    ComPtr<IQJson> json;
    if (FAILED(m_pForm->QueryInterface(IID_IQJson, json.put_void())) || !json) return E_NOINTERFACE;
    std::string bytes;
    if (HRESULT hr = apps_common::ReadWholeFile(path, apps_common::kMaxJsonFileBytes, bytes); FAILED(hr)) return hr;
    const std::u16string text = platform::utf8_to_utf16(bytes);
    bytes = {};
    return json->SetJson(platform::Bstr(text).get());
}

// ---- the JSON save ----

std::u16string CTablonXDoc::JsonPathOf(std::u16string path)
{
    if (!ends_with_nocase(path, u".json")) path += u".json";
    return path;
}

std::string CTablonXDoc::JsonFileText(bool with_view)
{
    if (!m_pForm) return {};
    ComPtr<IQJson> json;
    if (FAILED(m_pForm->QueryInterface(IID_IQJson, json.put_void())) || !json) return {};
    platform::Bstr text;
    if (FAILED(json->GetJson(text.put())) || !text.get()) return {};
    const std::u16string_view wide(text.get(), SysStringLen(text.get()));
    if (!with_view) return platform::utf16_to_utf8(wide);
    // The form's UTF-16 text stays held while the picture is drawn: released first, its large
    // block went back to the system and the drawing's buffers faulted fresh pages in (measured).
    return WithViewAndVersion(wide, BuildViewPdf(this));
}

BOOL CTablonXDoc::SaveJson(const std::u16string& path)
{
    const auto* app = platform::frame::Application::current();
    const bool with_view = app && app->m_pMainWnd;
    const std::string text = JsonFileText(with_view);
    // The new file is written beside the target and replaces it only when complete.
    const HRESULT hr = text.empty() ? E_FAIL : apps_common::WriteWholeFile(path, text, apps_common::kMaxJsonFileBytes);
    if (FAILED(hr)) {
        apps_common::ReportFileFailure(*this, path, hr, true, apps_common::kMaxJsonFileBytes);
        return FALSE;
    }
    // Only the document's own flag: a dirty form stays modified until it is saved as a form file.
    Document::SetModifiedFlag(FALSE);
    RelistLibrary();
    return TRUE;
}

void CTablonXDoc::OnFileSaveJson()
{
    platform::ui::FileDialogRequest req;
    req.kind = platform::ui::FileDialogRequest::Kind::save;
    if (const auto* app = platform::frame::Application::current(); app && app->m_pMainWnd)
        req.owner = app->m_pMainWnd->hwnd();
    req.title = GetPathName();
    // The name proposed is the form's own with the JSON extension ("様式.lytx" proposes
    // "様式.json" beside it, an untitled form its title), not the form file's name, which the
    // extension would be added to.
    std::u16string proposed = GetPathName();
    if (proposed.empty()) {
        for (char16_t c : GetTitle())
            if (c != u'/' && c != u'\0') proposed += c;
    } else {
        const std::size_t slash = proposed.find_last_of(u'/');
        const std::size_t dot = proposed.find_last_of(u'.');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash + 1)) proposed.erase(dot);
    }
    req.initial = proposed.empty() ? proposed : JsonPathOf(proposed);
    req.filter = strings::kJsonFilter;
    req.default_ext = u"json";
    const auto chosen = platform::ui::run_file_dialog(req);
    if (chosen.empty() || chosen.front().empty()) return;
    SaveJson(JsonPathOf(chosen.front()));
}

ITablonView* CTablonXDoc::FirstControl() const
{
    for (platform::frame::View* v : views())
        if (auto* view = dynamic_cast<CTablonXView*>(v)) return view->m_pTablonView;
    return nullptr;
}

// ---- the template ----

CTablonXDocTemplate::CTablonXDocTemplate()
    : MultiDocTemplate(strings::kDocStrings,
                       platform::frame::DocTemplateClasses{[] { return std::make_unique<CTablonXDoc>(); },
                                                           [] { return std::make_unique<CChildFrame>(); },
                                                           [] { return std::make_unique<CTablonXView>(); }})
{}

bool CTablonXDocTemplate::IsConverted(std::u16string_view path)
{
    return ends_with_nocase(path, u".json") || ends_with_nocase(path, u".lyt");
}

Document* CTablonXDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible)
{
    const std::u16string p = path ? path : u"";
    if (!p.empty() && IsConverted(p)) return OpenConvertedDocument(path, add_to_mru, make_visible);
    if (p.empty()) {
        Document* doc = MultiDocTemplate::OpenDocumentFile(nullptr, add_to_mru, make_visible);
        ShowStatus(doc ? strings::kCapCreated : strings::kCapAborted);
        return doc;
    }
    platform::frame::WaitCursor wait;
    ShowStatus(with_path(strings::kCapOpening, p));
    CTablonXDoc::LastOpenInUse() = false;
    Document* doc = MultiDocTemplate::OpenDocumentFile(path, add_to_mru, make_visible);
    if (!doc) {
        // Only a file another process holds gets this report; every other failure has had the
        // framework's own.
        if (CTablonXDoc::LastOpenInUse()) {
            ShowStatus(with_path(strings::kCapProtected, p));
            AfxMessageBox(strings::kAlreadyEditing, MB_OK | MB_ICONINFORMATION);
        } else {
            ShowStatus(strings::kCapAborted);
        }
        return nullptr;
    }
    ShowStatus(with_path(strings::kCapOpened, p));
    return doc;
}

Document* CTablonXDocTemplate::OpenConvertedDocument(LPCWSTR path, BOOL add_to_mru, BOOL make_visible)
{
    const std::u16string p = path ? path : u"";
    platform::frame::WaitCursor wait;
    ShowStatus(with_path(strings::kCapOpening, p));
    // The window joins the tabs once its form is loaded: a file that cannot be read leaves no
    // empty window behind its message, even for a moment.
    auto* doc = dynamic_cast<CTablonXDoc*>(MultiDocTemplate::OpenDocumentFile(nullptr, FALSE, FALSE));
    if (!doc) {
        ShowStatus(strings::kCapAborted);
        return nullptr;
    }
    doc->m_bEmbedded = FALSE;
    const bool json = ends_with_nocase(p, u".json");
    const HRESULT hr = json ? doc->LoadJson(p) : doc->LoadLyt(p);
    if (hr != S_OK) {
        if (apps_common::IsFileFailure(hr)) {
            // The file could not be read at all (no regular file, missing, not allowed, in use,
            // too large): the message says which.
            ShowStatus(strings::kCapAborted);
            apps_common::ReportFileFailure(*doc, p, hr, false,
                                           json ? apps_common::kMaxJsonFileBytes : tablonstore::kMaxFormFileBytes);
        } else if (hr == tablonstore::kFormExpandsTooFar) {
            ShowStatus(with_path(strings::kCapJsonFailed, p));
            AfxMessageBox(platform::format_checked(strings::kJsonExpandsTooFar,
                                                   {p, platform::utf8_to_utf16(std::to_string(
                                                           tablonstore::kMaxFormExpandedBytes >> 20))}),
                          MB_OK | MB_ICONERROR);
        } else if (json) {
            ShowStatus(with_path(strings::kCapJsonFailed, p));
            AfxMessageBox(strings::kJsonUnreadable, MB_OK | MB_ICONERROR);
        } else if (hr == E_NOINTERFACE || hr == E_UNEXPECTED) {
            ShowStatus(strings::kCapAborted);
        } else {
            ShowStatus(with_path(strings::kCapConvertFailed, p));
            AfxMessageBox(strings::kLytUnreadable, MB_OK | MB_ICONERROR);
        }
        doc->OnCloseDocument();
        return nullptr;
    }
    // The converted form equals its file; the document keeps no path, so Save asks for a name
    // and writes a form file.
    doc->ClearFormDirty();
    doc->SetModifiedFlag(FALSE);
    SetDefaultTitle(doc);
    if (const std::u16string base = BaseNameOf(p); !base.empty()) doc->SetTitle(base);
    ShowStatus(with_path(strings::kCapConverting, p));
    if (add_to_mru)
        if (auto* app = platform::frame::Application::current()) app->AddToRecentFileList(p);
    doc->UpdateAllViews(nullptr);
    if (make_visible)
        for (platform::frame::View* v : doc->views())
            if (auto* child = dynamic_cast<platform::frame::ChildFrame*>(v->GetParentFrame())) child->ShowInTabs();
    ShowStatus(with_path(strings::kCapConverted, p));
    return doc;
}

}  // namespace tablonx
