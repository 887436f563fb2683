// IStream and ILockBytes over a file on a path.
#include <platform/com/memory.h>
#include <platform/storage/storage.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_io.h"
#include "object_out.h"
#include "stream_seek.h"

namespace platform::storage_detail {
namespace {

// A file opened by path. Opened with STGM_CREATE for writing, the new content goes to a file
// beside the target, which replaces the target on Commit or when the last user releases it; a
// failed write keeps the old file. Until then the target holds the share locks.
struct OpenFile {
    UniqueFd file;
    UniqueFd temp;
    std::string path;
    std::string temp_path;
    // Set when a write, resize or install fails, and nothing clears it again. From then on commit
    // refuses to install the temporary file and the destructor discards it, so half-written
    // content cannot take the target's place.
    bool failed = false;
    std::u16string name;
    DWORD mode = 0;

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        // The last chance to save content that was not committed. A destructor can't report a
        // failure, so a caller who needs to know the outcome must call Commit first. If temp is
        // still set afterwards, because of an earlier failure or one in this install, it is closed
        // and its file unlinked.
        if (temp && !failed) install();
        if (temp) {
            temp.reset();
            ::unlink(temp_path.c_str());
        }
    }
    // Reads, writes, size and resize all go through this descriptor, so while a temporary file
    // exists, users of this object see the new content and not the target's.
    int data_fd() const { return temp ? temp.get() : file.get(); }
    HRESULT install()
    {
        HRESULT hr = install_temp(path, temp_path, temp, mode, file);
        if (FAILED(hr)) failed = true;
        return hr;
    }
    HRESULT commit()
    {
        if ((mode & 3) == STGM_READ) return S_OK;
        if (temp) {
            if (failed) return STG_E_WRITEFAULT;
            return install();
        }
        // Without a temporary file the writes went straight to the target, so all that is left is
        // to force them to disk.
        return ::fsync(file.get()) == 0 ? S_OK : STG_E_WRITEFAULT;
    }

    std::uint64_t size() const
    {
        struct stat st {};
        return fstat(data_fd(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    // Loops because pread may return fewer bytes than asked. With cb 100 and 60 bytes left in the
    // file, the first pass reads 60, the second reads 0 and ends the loop, and the answer is S_OK
    // with *got 60. pread leaves the descriptor's own offset alone, so streams sharing the file
    // keep separate positions.
    HRESULT read_at(std::uint64_t off, void* pv, ULONG cb, ULONG* got) const
    {
        std::size_t done = 0;
        while (done < cb) {
            const ssize_t n =
                ::pread(data_fd(), static_cast<char*>(pv) + done, cb - done, static_cast<off_t>(off + done));
            if (n < 0 && errno == EINTR) continue;
            // *got is not set on this path, so callers start it at 0: an error after some bytes
            // were read counts as nothing read.
            if (n < 0) return STG_E_READFAULT;
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        *got = static_cast<ULONG>(done);
        return S_OK;
    }
    HRESULT write_at(std::uint64_t off, const void* pv, ULONG cb, ULONG* put)
    {
        if ((mode & 3) == STGM_READ) return STG_E_ACCESSDENIED;
        std::size_t done = 0;
        while (done < cb) {
            const ssize_t n =
                ::pwrite(data_fd(), static_cast<const char*>(pv) + done, cb - done, static_cast<off_t>(off + done));
            if (n < 0 && errno == EINTR) continue;
            // A write that makes no progress is treated as a full disk, since retrying it could
            // loop forever. *put still tells how many bytes landed before the failure, and
            // FileStream moves its position by that count.
            if (n <= 0) {
                *put = static_cast<ULONG>(done);
                failed = true;
                return hr_from_errno(n < 0 ? errno : ENOSPC);
            }
            done += static_cast<std::size_t>(n);
        }
        *put = static_cast<ULONG>(done);
        return S_OK;
    }
    HRESULT set_size(std::uint64_t n)
    {
        if ((mode & 3) == STGM_READ) return STG_E_ACCESSDENIED;
        if (::ftruncate(data_fd(), static_cast<off_t>(n)) == 0) return S_OK;
        failed = true;
        return hr_from_errno(errno);
    }
    HRESULT stat(STATSTG* st, DWORD flag, DWORD type) const
    {
        if (!st) return STG_E_INVALIDPOINTER;
        *st = STATSTG{};
        st->type = type;
        st->cbSize.QuadPart = size();
        st->grfMode = mode;
        // The name is the path as the caller gave it, copied with its terminator into
        // CoTaskMemAlloc memory that the caller must free. STATFLAG_NONAME spares callers that
        // duty.
        if (!(flag & STATFLAG_NONAME)) {
            auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
            if (!p) return STG_E_INSUFFICIENTMEMORY;
            std::copy(name.begin(), name.end(), p);
            p[name.size()] = 0;
            st->pwcsName = p;
        }
        return S_OK;
    }
};

// Adds a position to an OpenFile that may be shared with clones. The file is closed, and a pending
// save installed, only when the last of them lets go.
class FileStream final : public ComObject<FileStream, IStream> {
public:
    explicit FileStream(std::shared_ptr<OpenFile> f) : file_(std::move(f)) {}
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        ULONG got = 0;
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if ((file_->mode & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
        HRESULT hr = file_->read_at(pos_, pv, cb, &got);
        // On a failed read got is still 0, so the position stays where it was.
        pos_ += got;
        if (pcbRead) *pcbRead = got;
        return hr;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        ULONG put = 0;
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        HRESULT hr = file_->write_at(pos_, pv, cb, &put);
        pos_ += put;
        if (pcbWritten) *pcbWritten = put;
        return hr;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override
    {
        // The size is asked for anew at each seek, because a clone may have changed the file's
        // length.
        return storage_detail::seek_stream(pos_, file_->size(), move, origin, newpos);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return file_->set_size(size.QuadPart); }
    // Copies in pieces of at most 64 KiB: a cb of 150000 goes as 65536, 65536 and 18928 bytes.
    // Reaching the end of the file first is not an error; the counts tell the caller how much was
    // moved. They are also filled in when a read or write fails midway.
    HRESULT CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead) pcbRead->QuadPart = 0;
        if (pcbWritten) pcbWritten->QuadPart = 0;
        if (!dest) return STG_E_INVALIDPOINTER;
        std::vector<std::uint8_t> chunk(1u << 16);
        std::uint64_t left = cb.QuadPart, read = 0, written = 0;
        HRESULT hr = S_OK;
        while (left > 0) {
            ULONG got = 0;
            hr = Read(chunk.data(), static_cast<ULONG>(std::min<std::uint64_t>(left, chunk.size())), &got);
            if (FAILED(hr) || got == 0) break;
            read += got;
            left -= got;
            ULONG put = 0;
            hr = dest->Write(chunk.data(), got, &put);
            written += put;
            if (FAILED(hr)) break;
        }
        if (pcbRead) pcbRead->QuadPart = read;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }
    HRESULT Commit(DWORD) override { return file_->commit(); }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* st, DWORD flag) override { return file_->stat(st, flag, STGTY_STREAM); }
    HRESULT Clone(IStream** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        auto c = FileStream::make(file_);
        // The clone starts at the same place but moves on its own, while written bytes and the
        // failed flag are shared through file_.
        if (c) c->pos_ = pos_;
        return hand_out(std::move(c), out, E_OUTOFMEMORY);
    }

private:
    std::shared_ptr<OpenFile> file_;
    std::uint64_t pos_ = 0;
};

// The same file without a position: each call brings its own offset.
class FileLockBytes final : public ComObject<FileLockBytes, ILockBytes> {
public:
    explicit FileLockBytes(std::shared_ptr<OpenFile> f) : file_(std::move(f)) {}
    HRESULT ReadAt(ULARGE_INTEGER off, void* pv, ULONG cb, ULONG* pcbRead) override
    {
        ULONG got = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        HRESULT hr = file_->read_at(off.QuadPart, pv, cb, &got);
        if (pcbRead) *pcbRead = got;
        return hr;
    }
    HRESULT WriteAt(ULARGE_INTEGER off, const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        ULONG put = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        HRESULT hr = file_->write_at(off.QuadPart, pv, cb, &put);
        if (pcbWritten) *pcbWritten = put;
        return hr;
    }
    HRESULT Flush() override
    {
        // The condition groups as (read-only or fsync succeeded), then picks the result. With a
        // temporary file this syncs that file but does not install it; the target is replaced when
        // the last reference to the OpenFile goes.
        return (file_->mode & 3) == STGM_READ || ::fsync(file_->data_fd()) == 0 ? S_OK : STG_E_WRITEFAULT;
    }
    HRESULT SetSize(ULARGE_INTEGER cb) override { return file_->set_size(cb.QuadPart); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* st, DWORD flag) override { return file_->stat(st, flag, STGTY_LOCKBYTES); }

private:
    std::shared_ptr<OpenFile> file_;
};

HRESULT open_file(const char16_t* path, DWORD mode, std::shared_ptr<OpenFile>& out)
{
    // The low two bits hold the access: 0 read, 1 write, 2 both. 3 is no valid access.
    if ((mode & 3) == 3) return STG_E_INVALIDFLAG;
    std::string p;
    if (!path_from_utf16(path, p)) return STG_E_INVALIDNAME;
    auto f = std::make_shared<OpenFile>();
    f->name = path;
    f->mode = mode;
    const bool create = (mode & STGM_CREATE) != 0;
    // New content needs write access. Checking this before open_locked means a refused call never
    // touches the target.
    if (create && (mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
    f->path = p;
    HRESULT hr = open_locked(p, mode, create, f->file);
    if (FAILED(hr)) return hr;
    // The target is opened before its temporary file is made. If this step fails, f goes out of
    // scope and closes the target again.
    if (create && FAILED(hr = create_temp_beside(p, f->file, f->temp, f->temp_path))) return hr;
    out = std::move(f);
    return S_OK;
}

}  // namespace
}  // namespace platform::storage_detail

namespace platform {

HRESULT create_file_stream(const char16_t* path, DWORD grfMode, IStream** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    std::shared_ptr<storage_detail::OpenFile> f;
    HRESULT hr = storage_detail::open_file(path, grfMode, f);
    if (FAILED(hr)) return hr;
    // The stream receives the only reference to the OpenFile, so its lifetime, and with it the
    // final install, follows the stream and its clones.
    return storage_detail::hand_out(storage_detail::FileStream::make(std::move(f)), out, E_OUTOFMEMORY);
}

HRESULT create_file_lock_bytes(const char16_t* path, DWORD grfMode, ILockBytes** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    std::shared_ptr<storage_detail::OpenFile> f;
    HRESULT hr = storage_detail::open_file(path, grfMode, f);
    if (FAILED(hr)) return hr;
    return storage_detail::hand_out(storage_detail::FileLockBytes::make(std::move(f)), out, E_OUTOFMEMORY);
}

}  // namespace platform
