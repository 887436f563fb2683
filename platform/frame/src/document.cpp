#include <platform/archive/archive.h>
#include <platform/com/com_ptr.h>
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/file_messages.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/recovery.h>
#include <platform/frame/unfinished_saves.h>
#include <platform/frame/view.h>
#include <platform/storage/safe_save.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {

namespace {

constexpr char16_t kContents[] = u"Contents";
// While open, the document's file may be read by others but not written.
constexpr DWORD kHoldMode = STGM_READ | STGM_SHARE_DENY_WRITE;

// Runs a Serialize and turns what it throws into an HRESULT.
template <typename F> HRESULT guarded(F&& f)
{
    try {
        f();
        return S_OK;
    } catch (const OleException& e) {
        return FAILED(e.hr()) ? e.hr() : E_FAIL;
    } catch (const ArchiveException& e) {
        if (e.cause() == ArchiveException::streamError) return FAILED(e.hr()) ? e.hr() : STG_E_READFAULT;
        return STG_E_DOCFILECORRUPT;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT write_all(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return storage::hr_from_errno(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return S_OK;
}

}  // namespace

void AfxThrowOleException(HRESULT hr)
{
    throw OleException(hr);
}

struct Document::HeldFile {
    storage::UniqueFd fd;
};

struct Document::SeenFile {
    std::u16string path;  // absolute
    storage::FileStamp stamp;
};

namespace {

std::u16string absolute_path(const std::u16string& path)
{
    return detail::u16(QFileInfo(detail::qstr(path)).absoluteFilePath());
}

std::string path_bytes(const std::u16string& path)
{
    std::string p;
    storage::path_from_utf16(path.c_str(), p);
    return p;
}

}  // namespace

void Document::remember_file(const std::u16string& path)
{
    const storage::FileStamp stamp = storage::stamp_of_path(path_bytes(path));
    if (stamp == storage::FileStamp{}) {
        seen_.reset();
        return;
    }
    seen_ = std::make_unique<SeenFile>(SeenFile{absolute_path(path), stamp});
}

void Document::note_failed_save(const std::u16string& path)
{
    // The failed save wrote the file and put its old content back: it holds what this document
    // saw, only its modification time is new. The next save asks no question about it.
    if (storage::take_old_content_put_back() && seen_ && seen_->path == absolute_path(path))
        seen_->stamp = storage::stamp_of_path(path_bytes(path));
}

bool Document::may_overwrite(const std::u16string& path)
{
    // Only the file this document read or wrote, changed or replaced by someone else since
    // (an edit in place, a save by rename), is in question; a file gone is simply written.
    if (!seen_ || seen_->path != absolute_path(path)) return true;
    const storage::FileStamp now = storage::stamp_of_path(path_bytes(path));
    if (now == storage::FileStamp{} || now == seen_->stamp) return true;
    if (AfxMessageBox(detail::format1(strings::kChangedByOther, path), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
        IDYES)
        return false;
    seen_->stamp = now;
    return true;
}

Document::Document()
{
    on_command(ID_FILE_SAVE, [this] { DoFileSave(); });
    on_command(ID_FILE_SAVE_AS, [this] { DoSave(nullptr); });
}

Document::~Document()
{
    for (View* v : views_)
        v->doc_ = nullptr;
    release_file();
}

// ---- names ----

void Document::SetTitle(std::u16string_view title)
{
    title_ = std::u16string(title);
    for (View* v : views_)
        if (FrameWindow* f = v->GetParentFrame()) f->OnUpdateFrameTitle();
}

void Document::SetPathName(std::u16string_view path, BOOL add_to_mru)
{
    const QString full = QFileInfo(detail::qstr(path)).absoluteFilePath();
    path_ = path.empty() ? std::u16string() : detail::u16(full);
    SetTitle(detail::file_name_of(path_));
    // The next file dialog starts beside the file the user works on.
    if (!path_.empty()) platform::ui::set_document_folder(detail::u16(QFileInfo(full).absolutePath()));
    if (add_to_mru && !path_.empty())
        if (Application* app = Application::current()) app->AddToRecentFileList(path_);
}

// ---- modified state ----

BOOL Document::IsModified()
{
    return modified_;
}

void Document::SetModifiedFlag(BOOL modified)
{
    const BOOL now = modified ? TRUE : FALSE;
    if (now == modified_) return;
    modified_ = now;
    // The caption's mark and the bars follow on the next idle pass. Only a change asks for one: a
    // document that stores its answer while the caption asks (on that very pass) would otherwise
    // keep asking for pass after pass.
    if (Application* app = Application::current()) app->request_idle();
}

// ---- life cycle ----

BOOL Document::OnNewDocument()
{
    release_file();
    seen_.reset();
    DeleteContents();
    path_.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void Document::DeleteContents() {}

void Document::Serialize(Archive&) {}

HRESULT Document::load_from(const std::u16string& path)
{
    std::string p;
    if (!storage::path_from_utf16(path.c_str(), p)) return STG_E_INVALIDNAME;
    auto held = std::make_unique<HeldFile>();
    if (HRESULT hr = storage::open_locked(p, kHoldMode, false, held->fd); FAILED(hr)) return hr;
    if (UsesPlainArchive()) return load_plain(path, std::move(held));
    platform::ComPtr<IStorage> root;
    if (HRESULT hr = StgOpenStorage(path.c_str(), nullptr, kHoldMode, nullptr, 0, root.put()); FAILED(hr)) return hr;
    platform::ComPtr<IStream> contents;
    if (HRESULT hr = root->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.put());
        FAILED(hr))
        return hr == STG_E_FILENOTFOUND ? STG_E_DOCFILECORRUPT : hr;

    DeleteContents();
    SetModifiedFlag(TRUE);  // dirty while half loaded
    const HRESULT hr = guarded([&] {
        Archive ar(contents.get(), Archive::Mode::load, archive_classes());
        Serialize(ar);
        ar.close();
    });
    if (FAILED(hr)) {
        DeleteContents();
        return hr;
    }
    held_ = std::move(held);
    return S_OK;
}

HRESULT Document::load_plain(const std::u16string& path, std::unique_ptr<HeldFile> held)
{
    // The archive reads the file through a stream of its own; the held descriptor keeps anyone
    // from replacing the file meanwhile (every save waits for the file to be free).
    platform::ComPtr<IStream> contents;
    if (HRESULT hr = platform::create_file_stream(path.c_str(), kHoldMode, contents.put()); FAILED(hr)) return hr;

    DeleteContents();
    SetModifiedFlag(TRUE);  // dirty while half loaded
    const HRESULT hr = guarded([&] {
        Archive ar(contents.get(), Archive::Mode::load, archive_classes());
        Serialize(ar);
        ar.close();
    });
    if (FAILED(hr)) {
        DeleteContents();
        return hr;
    }
    held_ = std::move(held);
    return S_OK;
}

HRESULT Document::serialize_plain(std::vector<std::uint8_t>& image)
{
    platform::ComPtr<IStream> contents;
    if (HRESULT hr = platform::create_memory_stream(nullptr, 0, contents.put()); FAILED(hr)) return hr;
    if (HRESULT hr = guarded([&] {
            Archive ar(contents.get(), Archive::Mode::store);
            Serialize(ar);
            ar.close();
        });
        FAILED(hr))
        return hr;
    STATSTG st{};
    if (HRESULT hr = contents->Stat(&st, STATFLAG_NONAME); FAILED(hr)) return hr;
    try {
        image.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    LARGE_INTEGER zero{};
    if (HRESULT hr = contents->Seek(zero, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
    ULONG got = 0;
    if (HRESULT hr = contents->Read(image.data(), static_cast<ULONG>(image.size()), &got);
        FAILED(hr) || got != image.size())
        return STG_E_READFAULT;
    return S_OK;
}

HRESULT Document::serialize_compound(std::vector<std::uint8_t>& image)
{
    // The whole compound file is built in memory first: nothing touches the disk unless the
    // document serialised itself completely.
    platform::ComPtr<ILockBytes> bytes;
    if (HRESULT hr = platform::create_memory_lock_bytes(nullptr, 0, bytes.put()); FAILED(hr)) return hr;
    {
        platform::ComPtr<IStorage> root;
        HRESULT hr = StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                                  root.put());
        if (FAILED(hr)) return hr;
        platform::ComPtr<IStream> contents;
        hr = root->CreateStream(kContents, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, contents.put());
        if (FAILED(hr)) return hr;
        hr = guarded([&] {
            Archive ar(contents.get(), Archive::Mode::store);
            Serialize(ar);
            ar.close();
        });
        if (FAILED(hr)) return hr;
        contents.reset();
        if (FAILED(hr = root->Commit(0))) return hr;
    }
    STATSTG st{};
    if (HRESULT hr = bytes->Stat(&st, STATFLAG_NONAME); FAILED(hr)) return hr;
    try {
        image.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    ULONG got = 0;
    if (HRESULT hr = bytes->ReadAt(ULARGE_INTEGER{}, image.data(), static_cast<ULONG>(image.size()), &got);
        FAILED(hr) || got != image.size())
        return STG_E_READFAULT;
    return S_OK;
}

HRESULT Document::store_to(const std::u16string& path, bool keep_open)
{
    // What an earlier save left to tell (a copy it kept) is not this save's, which may fail
    // before the storage layer starts afresh (a refused probe).
    storage::clear_save_outcome();
    std::string p;
    if (!storage::path_from_utf16(path.c_str(), p)) return STG_E_INVALIDNAME;
    std::vector<std::uint8_t> image;
    if (HRESULT hr = UsesPlainArchive() ? serialize_plain(image) : serialize_compound(image); FAILED(hr)) return hr;

    // An existing file must be free: nobody may hold it open while we put a new one in its
    // place. That goes for our own file too, which others may have opened for reading beside
    // us (our hold only denies them writing): our hold steps aside for the exclusive probe and
    // comes back afterwards, on the new file or, when the save failed, on the old one.
    const bool holding = held_ && held_->fd;
    const storage::FileStamp mine = holding ? storage::stamp_of(held_->fd.get()) : storage::FileStamp{};
    const storage::FileStamp there = storage::stamp_of_path(p);
    const bool own = holding && mine.ino == there.ino && mine.dev == there.dev;
    storage::UniqueFd probe;
    auto hold_again = [&] {
        probe.reset();
        if (!own || held_) return;
        auto again = std::make_unique<HeldFile>();
        if (SUCCEEDED(storage::open_locked(p, kHoldMode, false, again->fd))) held_ = std::move(again);
    };
    if (own) held_.reset();
    if (::access(p.c_str(), F_OK) == 0)
        if (HRESULT hr = storage::open_locked(p, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, false, probe); FAILED(hr)) {
            hold_again();
            return hr;
        }
    storage::UniqueFd temp;
    std::string temp_path;
    if (HRESULT hr = storage::create_temp_beside(p, probe, temp, temp_path); FAILED(hr)) {
        hold_again();
        return hr;
    }
    auto fail = [&](HRESULT hr) {
        temp.reset();
        ::unlink(temp_path.c_str());
        hold_again();
        return hr;
    };
    if (HRESULT hr = write_all(temp.get(), image); FAILED(hr)) return fail(hr);
    auto lock = std::make_unique<HeldFile>();
    if (HRESULT hr = storage::install_temp(p, temp_path, temp, keep_open ? kHoldMode : STGM_READ | STGM_SHARE_DENY_NONE,
                                           lock->fd);
        FAILED(hr))
        return fail(hr);
    if (keep_open) {
        held_ = std::move(lock);
        remember_file(path);
    }
    hold_again();
    return S_OK;
}

BOOL Document::OnOpenDocument(LPCWSTR path)
{
    const std::u16string p = path ? path : u"";
    const HRESULT hr = load_from(p);
    if (FAILED(hr)) {
        ReportSaveLoadException(p.c_str(), hr, FALSE);
        return FALSE;
    }
    remember_file(p);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL Document::OnSaveDocument(LPCWSTR path)
{
    const std::u16string p = path ? path : u"";
    const BOOL was_modified = IsModified();
    if (!may_overwrite(p)) return FALSE;
    const HRESULT hr = store_to(p, true);
    if (FAILED(hr)) {
        note_failed_save(p);
        // Building the image may have marked the contents clean, but no file holds them: the
        // document stays modified, so that closing it still asks.
        if (was_modified) SetModifiedFlag(TRUE);
        ReportSaveLoadException(p.c_str(), hr, TRUE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

HRESULT Document::SaveCopy(std::u16string_view path)
{
    return store_to(std::u16string(path), false);
}

void Document::OnCloseDocument()
{
    // Destroying a frame destroys its view, which leaves this list.
    const auto views = views_;
    for (View* v : views)
        if (FrameWindow* f = v->GetParentFrame()) f->DestroyWindow();
    if (Application* app = Application::current())
        if (DataRecoveryHandler* r = app->recovery_handler()) r->DocumentClosed(this);
    DeleteContents();
    release_file();
    // Last: a template that keeps a document per window lets this one go.
    if (template_) template_->document_closed(this);
}

bool Document::holds_file() const
{
    return held_ && held_->fd;
}

void Document::release_file()
{
    held_.reset();
}

std::u16string DisplayName(std::u16string_view name)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string shown;
    shown.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        // A high surrogate with its low one is a character; a lone low one in this range is a byte.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            shown += c;
            shown += name[++i];
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            const unsigned byte = c - 0xDC00;
            shown += u"\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            shown += u'\uFFFD';
        } else {
            shown += c;
        }
    }
    return shown;
}

// ---- saving with questions ----

BOOL Document::SaveModified()
{
    if (!IsModified()) return TRUE;
    const std::u16string name = DisplayName(path_.empty() ? title_ : path_);
    switch (AfxMessageBox(detail::format1(strings::kSaveChanges, name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDNO:
        return TRUE;
    default:
        return DoFileSave();
    }
}

BOOL Document::DoFileSave()
{
    return path_.empty() ? DoSave(nullptr) : DoSave(path_.c_str());
}

BOOL Document::DoSave(LPCWSTR path, BOOL replace)
{
    std::u16string name = path ? path : u"";
    if (name.empty()) {
        DocTemplate* t = GetDocTemplate();
        std::u16string ext = t ? t->GetDocString(DocTemplate::filterExt) : std::u16string();
        if (ext.starts_with(u".")) ext.erase(0, 1);
        std::u16string proposed = path_;
        if (proposed.empty()) {
            // The title without what a file name cannot hold, with the template's extension.
            for (char16_t c : title_)
                if (c != u'/' && c != u'\0') proposed += c;
            if (!ext.empty() && proposed.find(u'.') == std::u16string::npos) proposed += u"." + ext;
        }
        platform::ui::FileDialogRequest req;
        req.kind = platform::ui::FileDialogRequest::Kind::save;
        if (Application* app = Application::current(); app && app->m_pMainWnd) req.owner = app->m_pMainWnd->hwnd();
        req.title = strings::kSaveAsTitle;
        req.filter = t ? t->file_filter(true) : std::u16string();
        req.default_ext = ext;
        req.initial = proposed;
        const auto chosen = platform::ui::run_file_dialog(req);
        if (chosen.empty()) return FALSE;
        name = chosen.front();
    }
    WaitCursor wait;
    if (!OnSaveDocument(name.c_str())) return FALSE;
    if (replace) SetPathName(name);
    // Saved to its file: the backup of the work now in it is needless (a copy or an export,
    // which leaves the document modified, keeps it).
    if (replace && !IsModified())
        if (Application* app = Application::current())
            if (DataRecoveryHandler* r = app->recovery_handler()) r->DocumentSaved(this);
    return TRUE;
}

void Document::ReportSaveLoadException(LPCWSTR path, HRESULT error, BOOL saving)
{
    const std::u16string p = path ? path : u"";
    // A save in place whose old content could not go back either names the copy that holds it.
    if (const std::string kept = saving ? storage::take_kept_copy() : std::string(); !kept.empty()) {
        AfxMessageBox(save_failed_copy_kept(p, kept), MB_OK | MB_ICONERROR);
        return;
    }
    if (saving && error == storage::kSaveNotRecorded) {
        AfxMessageBox(save_not_recorded(p), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const char16_t* text = saving ? strings::kSaveFailed : strings::kOpenFailed;
    switch (error) {
    case STG_E_SHAREVIOLATION:
    case STG_E_LOCKVIOLATION:
        text = strings::kFileInUse;
        break;
    case STG_E_ACCESSDENIED:
        text = strings::kAccessDenied;
        break;
    case STG_E_MEDIUMFULL:
        text = saving ? strings::kDiskFull : text;
        break;
    case STG_E_FILENOTFOUND:
    case STG_E_PATHNOTFOUND:
        text = saving ? text : strings::kOpenNotFound;
        break;
    case STG_E_DOCFILECORRUPT:
    case STG_E_INVALIDHEADER:
    case STG_E_FILEALREADYEXISTS:  // not a compound file
    case STG_E_READFAULT:
        text = saving ? text : strings::kOpenBadFormat;
        break;
    default:
        if (IsNotAFileError(error)) {
            AfxMessageBox(NotAFileMessage(p, error, saving != FALSE), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        break;
    }
    AfxMessageBox(detail::format1(text, p), MB_OK | MB_ICONEXCLAMATION);
}

// ---- views ----

void Document::UpdateAllViews(View* sender, LPARAM hint, void* hint_object)
{
    const auto views = views_;
    for (View* v : views)
        if (v != sender) v->OnUpdate(sender, hint, hint_object);
}

void Document::AddView(View* view)
{
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    if (view->doc_ && view->doc_ != this) view->doc_->RemoveView(view);
    views_.push_back(view);
    view->doc_ = this;
    UpdateFrameCounts();
}

void Document::RemoveView(View* view)
{
    std::erase(views_, view);
    if (view && view->doc_ == this) view->doc_ = nullptr;
    UpdateFrameCounts();
}

void Document::UpdateFrameCounts()
{
    // The windows in the order their views joined; views in splitters share their frame's number.
    std::vector<FrameWindow*> frames;
    for (View* v : views_)
        if (FrameWindow* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    const bool numbered = frames.size() > 1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int n = numbered ? static_cast<int>(i) + 1 : 0;
        if (frames[i]->m_nWindow == n) continue;
        frames[i]->m_nWindow = n;
        frames[i]->OnUpdateFrameTitle();
    }
}

}  // namespace platform::frame
