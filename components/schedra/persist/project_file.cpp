#include "project_file.h"

#include <common/stream_io.h>
#include <platform/archive/archive.h>
#include <platform/com/memory.h>
#include <platform/storage/safe_save.h>
#include <platform/ui/service.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "object_archive.h"
#include "persist_messages.h"

namespace schedra {

using platform::ComPtr;

namespace {

void show_file_message(std::u16string_view text)
{
    AfxMessageBox(text, MB_OK);
}

// "retVal=%0X": the code in upper-case hexadecimal without leading zeros.
void show_open_failure(HRESULT hr)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(hr));
    std::u16string text(strings::kFileOpenFailed.substr(0, strings::kFileOpenFailed.find(u'%')));
    for (const char* c = digits; *c; ++c)
        text.push_back(static_cast<char16_t>(*c));
    show_file_message(text);
}

// A compound file opened as the object's file: read-write and denying others write access,
// else read-only, else a plain read-only open.
HRESULT open_compound_file(LPCOLESTR name, ComPtr<IStorage>& out)
{
    const DWORD modes[] = {STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE,
                           STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE, STGM_READ | STGM_SHARE_DENY_NONE};
    HRESULT hr = E_FAIL;
    for (const DWORD mode : modes) {
        ComPtr<IStorage> storage;
        hr = StgOpenStorage(name, nullptr, mode, nullptr, 0, storage.put());
        if (SUCCEEDED(hr)) {
            out = std::move(storage);
            return hr;
        }
    }
    return hr;
}

bool not_found(HRESULT hr)
{
    return hr == STG_E_FILENOTFOUND || hr == STG_E_PATHNOTFOUND;
}

// A "Contents" stream that cannot be had: a compound file's that is missing is taken as an empty
// one (#254, it is not created), a flat file that has gone is not found (#251), and anything else
// cannot be read (#252).
HRESULT contents_unavailable(HRESULT hr, bool flat)
{
    if (not_found(hr)) {
        show_file_message(flat ? strings::kFileNotFound251 : strings::kFileReadError254);
        return flat ? E_FAIL : E_ACCESSDENIED;
    }
    show_file_message(strings::kFileReadError252);
    return E_OUTOFMEMORY;
}

// The "Contents" stream of an open compound file, or a file that is not a compound file read as
// that stream itself.
HRESULT load_contents(LPCOLESTR name, IStorage* storage, IUnknown* object, const ProjectFileHooks& hooks)
{
    ComPtr<IStream> contents;
    const HRESULT hr = storage ? common::open_contents(storage, contents.put())
                               : platform::create_file_stream(name, STGM_READ | STGM_SHARE_DENY_WRITE, contents.put());
    if (FAILED(hr)) return contents_unavailable(hr, storage == nullptr);
    return LoadContentsStream(contents.get(), object, hooks);
}

// A new compound file that replaces any file of that name once it is committed. `made` says
// that no file had that name before, so that a failed save can take the empty file away again.
HRESULT create_compound_file(const std::u16string& name, ComPtr<IStorage>& out, std::string& made)
{
    std::string path;
    made.clear();
    const bool existed = platform::storage::path_from_utf16(name.c_str(), path) && ::access(path.c_str(), F_OK) == 0;
    const HRESULT hr = StgCreateDocfile(
        name.c_str(), STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, out.put());
    if (SUCCEEDED(hr) && !existed) made = path;
    return hr;
}

}  // namespace

HRESULT LoadContentsStream(IStream* contents, IUnknown* object, const ProjectFileHooks& hooks)
{
    STATSTG st{};
    if (FAILED(contents->Stat(&st, STATFLAG_NONAME)) || st.cbSize.QuadPart == 0) {
        show_file_message(strings::kFileReadError254);
        return E_ACCESSDENIED;
    }
    try {
        platform::Archive ar(contents, platform::Archive::Mode::load);
        const HRESULT hr = LoadObjectFromArchive(ar, object);
        if (FAILED(hr)) {
            show_file_message(strings::kFileReadError253);
            return hr;
        }
        ar.close();
    } catch (const platform::ArchiveException&) {
        show_file_message(strings::kFileReadError255);
        return E_FAIL;
    }
    if (!hooks.has_print_form || !hooks.has_print_form()) {
        show_file_message(strings::kFileNoFormData);
        return E_ACCESSDENIED;
    }
    return S_FALSE;
}

HRESULT SaveContentsStream(IStorage* storage, IUnknown* object, BOOL fSameAsLoad)
{
    HRESULT hr = S_OK;
    {
        ComPtr<IStream> contents;
        if (FAILED(common::create_contents(storage, contents.put()))) hr = E_FAIL;
        if (SUCCEEDED(hr)) {
            try {
                platform::Archive ar(contents.get(), platform::Archive::Mode::store);
                hr = SaveObjectToArchive(ar, object, fSameAsLoad);
                if (SUCCEEDED(hr)) ar.close();
            } catch (const platform::ArchiveException&) {
                hr = E_FAIL;
            }
        }
    }
    if (SUCCEEDED(hr) && FAILED(storage->Commit(STGC_DEFAULT))) hr = E_FAIL;
    if (FAILED(hr)) storage->Revert();
    return hr;
}

HRESULT ProjectFile::Load(IUnknown* object, LPCOLESTR name, const ProjectFileHooks& hooks)
{
    if (!name) return E_INVALIDARG;
    // The object's own file opened again: its handle goes first, or its share locks would keep
    // the new one read-only; a failed open takes the file back.
    const bool reopening = storage_ && name_ == name;
    if (reopening) storage_ = nullptr;
    const auto take_back = [&] {
        if (reopening) open_compound_file(name, storage_);
    };
    ComPtr<IStorage> opened;
    HRESULT hr = StgIsStorageFile(name);
    const bool flat = hr == S_FALSE;
    if (hr == S_OK) hr = open_compound_file(name, opened);
    if (FAILED(hr)) {
        show_open_failure(hr);
        take_back();
        return hr;
    }
    hr = load_contents(name, flat ? nullptr : opened.get(), object, hooks);
    if (FAILED(hr)) {
        opened = nullptr;  // the file tried goes; the object's file stays
        take_back();
        return hr;
    }
    storage_ = std::move(opened);
    name_ = name;
    if (hooks.set_modified) hooks.set_modified(false);
    return S_OK;
}

HRESULT ProjectFile::Save(IUnknown* object, LPCOLESTR name, BOOL remember, const ProjectFileHooks& hooks)
{
    // A new file for another name, and for the current name of a file that was read flat; a
    // flat file saved under its own name becomes the compound file it is read as.
    ComPtr<IStorage> target = storage_;
    bool created = false;
    std::string made_path;
    const bool other_name = name && name_ != name;
    const std::u16string path = name ? std::u16string(name) : name_;
    if (other_name || (!storage_ && !path.empty())) {
        target = nullptr;
        if (const HRESULT hr = create_compound_file(path, target, made_path); FAILED(hr)) return hr;
        created = true;
    }
    if (!target) return S_OK;  // no file: nothing to write into

    const bool clear = name && remember;
    const HRESULT hr = SaveContentsStream(target.get(), object, clear ? TRUE : FALSE);
    if (FAILED(hr)) {
        if (clear && hooks.set_modified) hooks.set_modified(true);  // whatever the save cleared
        target = nullptr;
        if (!made_path.empty()) ::unlink(made_path.c_str());
        return hr;
    }
    if (clear && hooks.set_modified) hooks.set_modified(false);
    if (created && (remember || !other_name)) {
        storage_ = std::move(target);
        name_ = path;
    }
    return hr;
}

HRESULT ProjectFile::GetCurFile(LPOLESTR* out) const
{
    if (!out) return E_POINTER;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc((name_.size() + 1) * sizeof(OLECHAR)));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, name_.c_str(), (name_.size() + 1) * sizeof(OLECHAR));
    return S_OK;
}

}  // namespace schedra
