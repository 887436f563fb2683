// Storages and streams of a compound file. The tree is held in memory while the root is open,
// with the bytes of streams nobody has changed left in the image they were read from; the image
// is written to its file or ILockBytes on Commit (and, in direct mode, when the root is released
// or a child is committed).
#include <platform/com/memory.h>
#include <platform/storage/storage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "cfb_format.h"
#include "file_io.h"
#include "object_out.h"
#include "stream_seek.h"

namespace platform::storage_detail {
namespace {

using cfb::Node;

// Identifies our own storage objects behind an IStorage pointer.
constexpr IID kStorageImplTag = make_guid("6E1D1B7A-3C55-4F0B-9E43-2A7C0D5B9F11");

// Streams write and copy in pieces of this size when their bytes are not in memory.
constexpr std::size_t kChunk = 1 << 20;

// Where a root's image lives.
class Backing {
public:
    virtual ~Backing() = default;
    // The image as it is now, to read the tree from.
    virtual HRESULT load(std::shared_ptr<cfb::ImageSource>& out) = 0;
    virtual HRESULT save(const cfb::Node& root) = 0;
    // False when someone else has saved over the image since it was read.
    virtual bool is_current() const { return true; }
    virtual std::u16string name() const { return {}; }
};

// An image in a file, read in place.
class FileSource final : public cfb::ImageSource {
public:
    FileSource(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    HRESULT read_at(std::uint64_t offset, void* dst, std::size_t n, std::size_t& got) const override
    {
        return storage_detail::read_at(fd_.get(), offset, dst, n, got);
    }

private:
    UniqueFd fd_;
    std::uint64_t size_;
};

class FileBacking final : public Backing {
public:
    FileBacking(std::string path, DWORD mode, UniqueFd fd, bool delete_on_release)
        : path_(std::move(path)), mode_(mode), fd_(std::move(fd)), delete_on_release_(delete_on_release)
    {
        stamp_ = stamp_of(fd_.get());
    }
    ~FileBacking() override
    {
        if (delete_on_release_) ::unlink(path_.c_str());
    }
    // Streams read from the file read it through a descriptor of their own. Saves never write
    // into the file: they replace it, so what the streams refer to stays as it was.
    HRESULT load(std::shared_ptr<cfb::ImageSource>& out) override
    {
        if (!fd_) return STG_E_FILENOTFOUND;
        UniqueFd reader;
        if (HRESULT hr = reopen_for_reading(fd_.get(), reader); FAILED(hr)) return hr;
        stamp_ = stamp_of(fd_.get());
        out = std::make_shared<FileSource>(std::move(reader), stamp_.size);
        return S_OK;
    }
    HRESULT save(const cfb::Node& root) override
    {
        cfb::Image image;
        HRESULT hr = cfb::build_image(root, 0, image);
        if (FAILED(hr)) return hr;
        std::string temp_path;
        UniqueFd temp;
        if (FAILED(hr = create_temp_beside(path_, fd_, temp, temp_path))) return hr;
        GatherWriter out(temp.get());
        hr = out.put(std::span<const std::uint8_t>(image.head.data(), 512), true);
        if (SUCCEEDED(hr))
            hr = cfb::write_tail(image, kChunk,
                                 [&](std::span<const std::uint8_t> b, bool stable) { return out.put(b, stable); });
        if (SUCCEEDED(hr)) hr = out.flush();
        // Streams of the storage may still be read from the file it replaces, whose content
        // must stay as it is: the new file takes its place by a rename, even for a linked file.
        if (SUCCEEDED(hr)) hr = install_temp(path_, temp_path, temp, mode_, fd_, false);
        if (FAILED(hr)) {
            temp.reset();
            ::unlink(temp_path.c_str());
            return hr;
        }
        stamp_ = stamp_of(fd_.get());
        return S_OK;
    }
    bool is_current() const override { return stamp_of_path(path_) == stamp_; }
    std::u16string name() const override { return path_to_utf16(path_); }

private:
    std::string path_;
    DWORD mode_;
    UniqueFd fd_;
    FileStamp stamp_;
    bool delete_on_release_;
};

// An image in an ILockBytes is replaced without touching the sectors of the current one: the
// new image goes before it when it fits there, after it otherwise, and the header that switches
// to it is written last. A save that fails midway leaves the current image readable; a
// successful one cuts the lock bytes to the end of the new image, and an image that had to go
// after the old one is written once more at the front when it fits there now, so the lock bytes
// stay compact. An empty image (as just created) is not worth keeping and is overwritten.
class LockBytesBacking final : public Backing {
public:
    // `fresh`: the lock bytes hold nothing worth keeping.
    LockBytesBacking(ILockBytes* lb, bool fresh) : lb_(lb), disposable_(fresh)
    {
        STATSTG st{};
        if (!fresh && SUCCEEDED(lb_->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 512)
            current_end_ = (st.cbSize.QuadPart - 512 + 511) / 512;
    }
    // Lock bytes can change under the streams read from them (a save may write where the old
    // image was), so the image is read into memory once, and the streams refer to that copy.
    HRESULT load(std::shared_ptr<cfb::ImageSource>& out) override
    {
        STATSTG st{};
        HRESULT hr = lb_->Stat(&st, STATFLAG_NONAME);
        if (FAILED(hr)) return hr;
        if (st.cbSize.QuadPart > SIZE_MAX / 2) return STG_E_INSUFFICIENTMEMORY;
        cfb::Buffer buf;
        try {
            buf.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        std::size_t pos = 0;
        while (pos < buf.size()) {
            const ULONG want = static_cast<ULONG>(std::min<std::size_t>(buf.size() - pos, 1u << 24));
            ULONG got = 0;
            hr = lb_->ReadAt(make_ularge(pos), buf.data() + pos, want, &got);
            if (FAILED(hr)) return hr;
            if (got == 0) break;
            pos += got;
        }
        buf.resize(pos);
        try {
            out = cfb::memory_source(std::move(buf));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT save(const cfb::Node& root) override
    {
        cfb::Image image;
        HRESULT hr = cfb::build_image(root, 0, image);
        if (FAILED(hr)) return hr;
        const bool at_front = disposable_ || image.size / 512 - 1 <= current_base_;
        if (!at_front) {
            if (current_end_ > 0xFFFFFFF0ull - image.size / 512) return STG_E_MEDIUMFULL;
            if (FAILED(hr = cfb::build_image(root, static_cast<std::uint32_t>(current_end_), image))) return hr;
        }
        if (FAILED(hr = write_image(image))) return hr;
        disposable_ = root.children.empty() && root.clsid == GUID_NULL;
        if (!at_front && image.size / 512 - 1 - image.base <= image.base) {
            if (FAILED(hr = cfb::build_image(root, 0, image))) return hr;
            hr = write_image(image);
        }
        return hr;
    }

private:
    HRESULT write_image(const cfb::Image& image)
    {
        const std::span<const std::uint8_t> header(image.head.data(), 512);
        std::uint64_t pos = (static_cast<std::uint64_t>(image.base) + 1) * 512;
        HRESULT hr =
            cfb::write_tail(image, kChunk, [&](std::span<const std::uint8_t> b, bool) { return write_part(pos, b); });
        if (SUCCEEDED(hr)) hr = lb_->Flush();
        std::uint64_t at = 0;
        if (SUCCEEDED(hr)) hr = write_part(at, header);
        if (FAILED(hr)) return hr;
        current_base_ = image.base;
        current_end_ = image.size / 512 - 1;
        hr = lb_->SetSize(make_ularge(image.size));
        if (SUCCEEDED(hr)) hr = lb_->Flush();
        return hr;
    }

    HRESULT write_part(std::uint64_t& pos, std::span<const std::uint8_t> part)
    {
        std::size_t done = 0;
        while (done < part.size()) {
            const ULONG want = static_cast<ULONG>(std::min<std::size_t>(part.size() - done, 1u << 24));
            ULONG put = 0;
            HRESULT hr = lb_->WriteAt(make_ularge(pos), part.data() + done, want, &put);
            if (FAILED(hr)) return hr;
            if (put != want) return STG_E_WRITEFAULT;
            done += put;
            pos += put;
        }
        return S_OK;
    }

    ComPtr<ILockBytes> lb_;
    // The sectors the current image occupies (in 512-byte units after the header).
    std::uint64_t current_base_ = 0;
    std::uint64_t current_end_ = 0;
    bool disposable_;
};

// The tree of the image a backing holds now.
HRESULT read_tree(Backing& backing, std::shared_ptr<Node>& root)
{
    std::shared_ptr<cfb::ImageSource> source;
    HRESULT hr = backing.load(source);
    return SUCCEEDED(hr) ? cfb::parse(std::move(source), root) : hr;
}

struct Doc {
    std::unique_ptr<Backing> backing;
    DWORD mode = 0;
    bool transacted = false;
    bool writable = false;
    std::shared_ptr<Node> root;
    bool dirty = false;
    // Created over a file that is still there as it was: nothing is written until the root is
    // committed (or, in direct mode, released), so the old file survives a failed or killed
    // create whole. A direct-mode commit of a child waits for that too.
    bool replacing = false;

    HRESULT flush()
    {
        try {
            root->mtime = filetime_now();
            HRESULT hr = backing->save(*root);
            if (SUCCEEDED(hr)) dirty = replacing = false;
            return hr;
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }
    // What a direct-mode change writes at once.
    HRESULT flush_direct() { return replacing ? S_OK : flush(); }
};

// An empty root storage, as a create makes it.
std::shared_ptr<Node> new_root();

// An open object stays usable while every storage it was opened through is neither released
// (for the root) nor reverted. Each storage hands its children an epoch that it invalidates then.
struct Epoch {
    bool valid = true;
    std::shared_ptr<Epoch> parent;
    bool ok() const
    {
        for (const Epoch* e = this; e; e = e->parent.get())
            if (!e->valid) return false;
        return true;
    }
};

bool writable_mode(DWORD mode)
{
    return (mode & 3) != STGM_READ;
}

// Every bit a mode may carry; any other bit makes the mode invalid.
constexpr DWORD kKnownModeBits = 0x3 | 0x70 | STGM_CREATE | STGM_TRANSACTED | STGM_CONVERT | STGM_PRIORITY |
                                 STGM_NOSCRATCH | STGM_NOSNAPSHOT | STGM_DIRECT_SWMR | STGM_DELETEONRELEASE |
                                 STGM_SIMPLE;

// What Stat reports of the mode an element was opened or created with: how it was created is not
// part of it.
DWORD reported_mode(DWORD mode)
{
    return mode & ~STGM_CREATE;
}

HRESULT check_child_mode(DWORD mode, bool stream)
{
    if (mode & ~kKnownModeBits) return STG_E_INVALIDFLAG;
    if ((mode & 3) == 3) return STG_E_INVALIDFLAG;
    if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
    if (mode & (STGM_CONVERT | STGM_DELETEONRELEASE | STGM_PRIORITY)) return STG_E_INVALIDFLAG;
    if (stream && (mode & STGM_TRANSACTED)) return STG_E_INVALIDFLAG;
    return S_OK;
}

HRESULT check_name(const OLECHAR* name, std::u16string_view& out)
{
    if (!name) return STG_E_INVALIDNAME;
    out = std::u16string_view(name);
    if (out.size() > cfb::kMaxNameLength) return STG_E_INVALIDNAME;
    if (!cfb::valid_name(out)) return STG_E_INVALIDNAME;
    return S_OK;
}

LPOLESTR co_string(std::u16string_view s)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size() * sizeof(OLECHAR));
    p[s.size()] = 0;
    return p;
}

void fill_stat(const Node& n, DWORD mode, STATSTG& st)
{
    st = STATSTG{};
    st.type = n.is_storage ? STGTY_STORAGE : STGTY_STREAM;
    st.cbSize.QuadPart = n.is_storage ? 0 : n.data.size();
    st.mtime = n.mtime;
    st.ctime = n.ctime;
    st.grfMode = mode;
    st.clsid = n.is_storage ? n.clsid : GUID_NULL;
    st.grfStateBits = n.state_bits;
}

bool in_snb(SNB snb, std::u16string_view name)
{
    if (!snb) return false;
    for (OLECHAR** p = snb; *p; ++p)
        if (cfb::compare_names(*p, name) == 0) return true;
    return false;
}

bool contains(const Node& tree, const Node* n)
{
    if (&tree == n) return true;
    for (const auto& c : tree.children)
        if (contains(*c, n)) return true;
    return false;
}

// Writes a stream's bytes to s: straight from memory, or in pieces read from the image.
HRESULT write_stream_data(IStream* s, const cfb::StreamData& data)
{
    auto put_all = [s](const std::uint8_t* p, std::size_t n) {
        for (std::size_t pos = 0; pos < n;) {
            const ULONG want = static_cast<ULONG>(std::min<std::size_t>(n - pos, 1u << 30));
            ULONG put = 0;
            HRESULT hr = s->Write(p + pos, want, &put);
            if (FAILED(hr)) return hr;
            if (put != want) return STG_E_MEDIUMFULL;
            pos += put;
        }
        return S_OK;
    };
    if (data.in_memory()) return put_all(data.memory().data(), data.memory().size());
    cfb::Buffer chunk(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), kChunk)));
    for (std::uint64_t pos = 0; pos < data.size();) {
        std::size_t got = 0;
        HRESULT hr = data.read(pos, chunk.data(), chunk.size(), got);
        if (SUCCEEDED(hr) && got == 0) hr = STG_E_READFAULT;
        if (SUCCEEDED(hr)) hr = put_all(chunk.data(), got);
        if (FAILED(hr)) return hr;
        pos += got;
    }
    return S_OK;
}

// Copies a storage's class, state bits and elements into another storage through its interface,
// replacing streams of the same name and merging storages.
HRESULT copy_contents(const Node& src, IStorage* dest, bool skip_streams, bool skip_storages, SNB snb)
{
    HRESULT hr = dest->SetClass(src.clsid);
    if (SUCCEEDED(hr)) hr = dest->SetStateBits(src.state_bits, 0xFFFFFFFF);
    if (FAILED(hr)) return hr;
    for (const auto& c : src.children) {
        if (in_snb(snb, c->name)) continue;
        std::u16string name = c->name;
        if (!c->is_storage) {
            if (skip_streams) continue;
            ComPtr<IStream> s;
            hr = dest->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
            if (SUCCEEDED(hr)) hr = write_stream_data(s.get(), c->data);
        } else {
            if (skip_storages) continue;
            ComPtr<IStorage> d;
            hr = dest->OpenStorage(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, d.put());
            if (FAILED(hr))
                hr = dest->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                         d.put());
            if (SUCCEEDED(hr)) hr = copy_contents(*c, d.get(), false, false, nullptr);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

class StreamImpl final : public ComObject<StreamImpl, IStream, IStreamBytesSharer> {
public:
    StreamImpl(std::shared_ptr<Doc> doc, std::shared_ptr<Node> node, std::shared_ptr<Epoch> scope, DWORD mode,
               bool writable)
        : doc_(std::move(doc)), node_(std::move(node)), scope_(std::move(scope)), mode_(reported_mode(mode)),
          writable_(writable)
    {
        ++node_->open_count;
    }
    ~StreamImpl() override { --node_->open_count; }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead) *pcbRead = 0;
        if (!valid()) return STG_E_REVERTED;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if ((mode_ & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
        std::size_t n = 0;
        if (HRESULT hr = node_->data.read(pos_, pv, cb, n); FAILED(hr)) return hr;
        pos_ += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT ShareBytes(std::size_t n, SharedBytes* out) override
    {
        if (!out) return E_POINTER;
        if (!valid() || (mode_ & 3) == STGM_WRITE) return S_FALSE;
        if (!node_->data.share(pos_, n, out->keep, out->data)) return S_FALSE;
        out->size = n;
        pos_ += n;
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten) *pcbWritten = 0;
        if (!valid()) return STG_E_REVERTED;
        if (!pv) return STG_E_INVALIDPOINTER;
        if (!writable_) return STG_E_ACCESSDENIED;
        if (cb == 0) return S_OK;
        const std::uint64_t end = pos_ + cb;
        if (end > kMaxStreamSize) return STG_E_MEDIUMFULL;
        cfb::Buffer* d = nullptr;
        if (HRESULT hr = node_->data.bytes(d); FAILED(hr)) return out_of_room(hr);
        try {
            if (end > d->size()) {
                const std::size_t old = d->size();
                // Room to spare after a large write too, so that the few bytes a writer adds after
                // a picture do not move the whole stream again.
                if (end > d->capacity())
                    cfb::reserve_bytes(*d, std::max<std::size_t>(end + end / 2, d->capacity() * 2));
                d->resize(static_cast<std::size_t>(end));
                // A gap left by seeking past the end reads as zeros; the rest is written over.
                if (pos_ > old) std::memset(d->data() + old, 0, static_cast<std::size_t>(pos_) - old);
            }
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        std::memcpy(d->data() + pos_, pv, cb);
        pos_ = end;
        doc_->dirty = true;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override
    {
        if (!valid()) return STG_E_REVERTED;
        return storage_detail::seek_stream(pos_, node_->data.size(), move, origin, newpos);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!writable_) return STG_E_ACCESSDENIED;
        if (size.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
        if (HRESULT hr = node_->data.resize(size.QuadPart); FAILED(hr)) return out_of_room(hr);
        doc_->dirty = true;
        return S_OK;
    }
    HRESULT CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead) pcbRead->QuadPart = 0;
        if (pcbWritten) pcbWritten->QuadPart = 0;
        if (!valid()) return STG_E_REVERTED;
        if (!dest) return STG_E_INVALIDPOINTER;
        const std::uint64_t size = node_->data.size();
        const std::uint64_t avail = pos_ < size ? size - pos_ : 0;
        std::uint64_t left = std::min<std::uint64_t>(cb.QuadPart, avail);
        // Copy through a buffer of its own: the destination may be this very stream.
        cfb::Buffer chunk;
        std::uint64_t read = 0, written = 0;
        HRESULT hr = S_OK;
        while (left > 0) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
            try {
                chunk.resize(n);
            } catch (const std::bad_alloc&) {
                hr = STG_E_INSUFFICIENTMEMORY;
                break;
            }
            if (FAILED(hr = node_->data.read(pos_, chunk.data(), n, n))) break;
            if (n == 0) break;
            pos_ += n;
            read += n;
            left -= n;
            ULONG put = 0;
            hr = dest->Write(chunk.data(), static_cast<ULONG>(n), &put);
            written += put;
            if (FAILED(hr)) break;
        }
        if (pcbRead) pcbRead->QuadPart = read;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }
    HRESULT Commit(DWORD) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!doc_->transacted && doc_->dirty) return doc_->flush_direct();
        return S_OK;
    }
    HRESULT Revert() override { return valid() ? S_OK : STG_E_REVERTED; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* st, DWORD flag) override
    {
        if (!st) return STG_E_INVALIDPOINTER;
        if (!valid()) return STG_E_REVERTED;
        fill_stat(*node_, mode_, *st);
        if (!(flag & STATFLAG_NONAME)) {
            st->pwcsName = co_string(node_->name);
            if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT Clone(IStream** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!valid()) return STG_E_REVERTED;
        auto c = StreamImpl::make(doc_, node_, scope_, mode_, writable_);
        if (c) c->pos_ = pos_;
        return hand_out(std::move(c), out, STG_E_INSUFFICIENTMEMORY);
    }

private:
    static constexpr std::uint64_t kMaxStreamSize = 0x7FFFFFFFull * 512;
    // Running out of memory for a stream's bytes is running out of room for the stream.
    static HRESULT out_of_room(HRESULT hr) { return hr == STG_E_INSUFFICIENTMEMORY ? STG_E_MEDIUMFULL : hr; }
    bool valid() const { return scope_->ok() && !node_->removed; }

    std::shared_ptr<Doc> doc_;
    std::shared_ptr<Node> node_;
    std::shared_ptr<Epoch> scope_;
    DWORD mode_;
    bool writable_;
    std::uint64_t pos_ = 0;
};

struct EnumEntry {
    STATSTG stat;
    std::u16string name;
};

class EnumImpl final : public ComObject<EnumImpl, IEnumSTATSTG> {
public:
    explicit EnumImpl(std::shared_ptr<const std::vector<EnumEntry>> entries) : entries_(std::move(entries)) {}
    HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (!rgelt) return STG_E_INVALIDPOINTER;
        if (celt > 1 && !fetched) return STG_E_INVALIDPARAMETER;
        ULONG n = 0;
        while (n < celt && index_ < entries_->size()) {
            const EnumEntry& e = (*entries_)[index_];
            rgelt[n] = e.stat;
            rgelt[n].pwcsName = co_string(e.name);
            if (!rgelt[n].pwcsName) {
                for (ULONG k = 0; k < n; ++k)
                    CoTaskMemFree(rgelt[k].pwcsName);
                return STG_E_INSUFFICIENTMEMORY;
            }
            ++n;
            ++index_;
        }
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = entries_->size() - index_;
        index_ += std::min<std::size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        index_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumSTATSTG** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        auto c = EnumImpl::make(entries_);
        if (c) c->index_ = index_;
        return hand_out(std::move(c), out, STG_E_INSUFFICIENTMEMORY);
    }

private:
    std::shared_ptr<const std::vector<EnumEntry>> entries_;
    std::size_t index_ = 0;
};

class StorageImpl final : public ComObject<StorageImpl, IStorage> {
public:
    // The root of a document.
    StorageImpl(std::shared_ptr<Doc> doc)
        : doc_(std::move(doc)), node_(doc_->root), scope_(std::make_shared<Epoch>()), mode_(reported_mode(doc_->mode)),
          is_root_(true), transacted_(doc_->transacted), writable_(doc_->writable || doc_->transacted)
    {
        kids_ = std::make_shared<Epoch>(Epoch{true, scope_});
    }
    // A storage inside another; a transacted one works on a copy of its element until Commit.
    StorageImpl(std::shared_ptr<Doc> doc, std::shared_ptr<Node> node, std::shared_ptr<Epoch> scope, DWORD mode,
                bool writable)
        : doc_(std::move(doc)), scope_(std::move(scope)), mode_(reported_mode(mode)), is_root_(false),
          transacted_((mode & STGM_TRANSACTED) != 0), writable_(writable || transacted_)
    {
        if (transacted_) {
            base_ = std::move(node);
            node_ = cfb::clone(*base_);
        } else {
            node_ = std::move(node);
        }
        ++element().open_count;
        kids_ = std::make_shared<Epoch>(Epoch{true, scope_});
    }
    ~StorageImpl() override
    {
        if (is_root_) {
            if (!transacted_ && doc_->dirty && scope_->ok()) doc_->flush();
            scope_->valid = false;
            // Elements still open are reverted; the file and its share locks go now.
            doc_->backing.reset();
        } else {
            --element().open_count;
        }
    }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == kStorageImplTag) return answer_tag(this, this, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    const Node& node() const { return *node_; }

    HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        std::u16string_view n;
        HRESULT hr = prepare_create(name, mode, true, n);
        if (FAILED(hr)) return hr;
        try {
            auto s = std::make_shared<Node>();
            s->name = std::u16string(n);
            node_->insert(s);
            touch();
            return hand_out(StreamImpl::make(doc_, s, kids_, mode, writable_mode(mode)), out, STG_E_INSUFFICIENTMEMORY);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!valid()) return STG_E_REVERTED;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        std::u16string_view n;
        HRESULT hr = check_name(name, n);
        if (FAILED(hr)) return hr;
        // A stream has neither a transaction nor a file of its own to delete.
        if (mode & (STGM_DELETEONRELEASE | STGM_TRANSACTED)) return STG_E_INVALIDFUNCTION;
        if (FAILED(hr = check_child_mode(mode, true))) return hr;
        if (writable_mode(mode) && !writable_) return STG_E_INVALIDFLAG;
        auto s = node_->find(n);
        if (!s || s->is_storage) return STG_E_FILENOTFOUND;
        if (s->open_count > 0) return STG_E_ACCESSDENIED;
        return hand_out(StreamImpl::make(doc_, s, kids_, mode, writable_mode(mode)), out, STG_E_INSUFFICIENTMEMORY);
    }
    HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        std::u16string_view n;
        HRESULT hr = prepare_create(name, mode, false, n);
        if (FAILED(hr)) return hr;
        try {
            auto s = std::make_shared<Node>();
            s->name = std::u16string(n);
            s->is_storage = true;
            s->ctime = s->mtime = filetime_now();
            node_->insert(s);
            touch();
            return hand_out(StorageImpl::make(doc_, s, kids_, mode, writable_mode(mode)), out,
                            STG_E_INSUFFICIENTMEMORY);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB snb, DWORD reserved,
                        IStorage** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!valid()) return STG_E_REVERTED;
        if (reserved) return STG_E_INVALIDPARAMETER;
        if (priority || snb) return STG_E_INVALIDFUNCTION;
        std::u16string_view n;
        HRESULT hr = check_name(name, n);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = check_child_mode(mode, false))) return hr;
        if (mode & STGM_CREATE) return STG_E_INVALIDFLAG;
        if (writable_mode(mode) && !writable_) return STG_E_ACCESSDENIED;
        auto s = node_->find(n);
        if (!s || !s->is_storage) return STG_E_FILENOTFOUND;
        if (s->open_count > 0) return STG_E_ACCESSDENIED;
        try {
            return hand_out(StorageImpl::make(doc_, s, kids_, mode, writable_mode(mode)), out,
                            STG_E_INSUFFICIENTMEMORY);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snb, IStorage* dest) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!dest) return STG_E_INVALIDPOINTER;
        if (ciidExclude && !rgiidExclude) return STG_E_INVALIDPOINTER;
        bool skip_streams = false, skip_storages = false;
        for (DWORD i = 0; i < ciidExclude; ++i) {
            if (rgiidExclude[i] == IID_IStream) skip_streams = true;
            if (rgiidExclude[i] == IID_IStorage) skip_storages = true;
        }
        void* tag = nullptr;
        if (SUCCEEDED(dest->QueryInterface(kStorageImplTag, &tag)) && tag) {
            auto* other = static_cast<StorageImpl*>(tag);
            const bool inside = contains(*node_, other->node_.get());
            other->Release();
            if (inside) return STG_E_ACCESSDENIED;
        }
        try {
            return copy_contents(*node_, dest, skip_streams, skip_storages, snb);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }
    HRESULT MoveElementTo(const OLECHAR* name, IStorage* dest, const OLECHAR* new_name, DWORD flags) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!dest) return STG_E_INVALIDPOINTER;
        if (flags != STGMOVE_MOVE && flags != STGMOVE_COPY) return STG_E_INVALIDFLAG;
        std::u16string_view n, nn;
        HRESULT hr = check_name(name, n);
        if (SUCCEEDED(hr)) hr = check_name(new_name, nn);
        if (FAILED(hr)) return hr;
        if (flags == STGMOVE_MOVE && !writable_) return STG_E_ACCESSDENIED;
        auto src = node_->find(n);
        if (!src) return STG_E_FILENOTFOUND;
        if (src->open_count > 0) return STG_E_ACCESSDENIED;
        const std::u16string target(nn);
        try {
            if (!src->is_storage) {
                ComPtr<IStream> s;
                hr = dest->CreateStream(target.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
                if (SUCCEEDED(hr)) hr = write_stream_data(s.get(), src->data);
            } else {
                void* tag = nullptr;
                if (SUCCEEDED(dest->QueryInterface(kStorageImplTag, &tag)) && tag) {
                    auto* other = static_cast<StorageImpl*>(tag);
                    const bool inside = contains(*src, other->node_.get());
                    other->Release();
                    if (inside) return STG_E_ACCESSDENIED;
                }
                ComPtr<IStorage> s;
                hr = dest->CreateStorage(target.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
                if (SUCCEEDED(hr)) hr = copy_contents(*src, s.get(), false, false, nullptr);
            }
        } catch (const std::bad_alloc&) {
            hr = STG_E_INSUFFICIENTMEMORY;
        }
        if (FAILED(hr)) return hr;
        if (flags == STGMOVE_MOVE) {
            // The element may have been moved into this very storage under a new name.
            if (auto still = node_->find(n); still == src) {
                node_->remove(n);
                cfb::mark_removed(*src);
                touch();
            }
        }
        return S_OK;
    }
    HRESULT Commit(DWORD flags) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (flags &
            ~DWORD{STGC_OVERWRITE | STGC_ONLYIFCURRENT | STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE | STGC_CONSOLIDATE})
            return STG_E_INVALIDFLAG;
        // A read-only transaction may be changed in memory but never written back.
        if (transacted_ && !writable_mode(mode_)) return STG_E_ACCESSDENIED;
        if (is_root_) {
            if (!doc_->dirty) return S_OK;
            if (!writable_) return STG_E_ACCESSDENIED;
            if ((flags & STGC_ONLYIFCURRENT) && !doc_->backing->is_current()) return STG_E_NOTCURRENT;
            return doc_->flush();
        }
        if (transacted_) {
            try {
                auto copy = cfb::clone(*node_);
                base_->children = std::move(copy->children);
                base_->clsid = node_->clsid;
                base_->state_bits = node_->state_bits;
                base_->mtime = filetime_now();
            } catch (const std::bad_alloc&) {
                return STG_E_INSUFFICIENTMEMORY;
            }
            doc_->dirty = true;
        }
        if (!doc_->transacted && doc_->dirty) return doc_->flush_direct();
        return S_OK;
    }
    HRESULT Revert() override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!transacted_) return S_OK;
        std::shared_ptr<Node> fresh;
        if (is_root_) {
            // A root created over a file it has not replaced yet goes back to empty, not to
            // the file it is to replace.
            if (doc_->replacing) {
                fresh = new_root();
            } else {
                HRESULT hr = read_tree(*doc_->backing, fresh);
                if (FAILED(hr)) return hr;
            }
            doc_->root = fresh;
            doc_->dirty = doc_->replacing;
        } else {
            try {
                fresh = cfb::clone(*base_);
            } catch (const std::bad_alloc&) {
                return STG_E_INSUFFICIENTMEMORY;
            }
        }
        node_ = std::move(fresh);
        kids_->valid = false;
        kids_ = std::make_shared<Epoch>(Epoch{true, scope_});
        return S_OK;
    }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!valid()) return STG_E_REVERTED;
        try {
            auto entries = std::make_shared<std::vector<EnumEntry>>();
            entries->reserve(node_->children.size());
            for (const auto& c : node_->children) {
                EnumEntry e{};
                fill_stat(*c, 0, e.stat);
                e.name = c->name;
                entries->push_back(std::move(e));
            }
            return hand_out(EnumImpl::make(std::move(entries)), out, STG_E_INSUFFICIENTMEMORY);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT DestroyElement(const OLECHAR* name) override
    {
        if (!valid()) return STG_E_REVERTED;
        std::u16string_view n;
        HRESULT hr = check_name(name, n);
        if (FAILED(hr)) return hr;
        if (!writable_) return STG_E_ACCESSDENIED;
        auto gone = node_->remove(n);
        if (!gone) return STG_E_FILENOTFOUND;
        cfb::mark_removed(*gone);
        touch();
        return S_OK;
    }
    HRESULT RenameElement(const OLECHAR* old_name, const OLECHAR* new_name) override
    {
        if (!valid()) return STG_E_REVERTED;
        std::u16string_view o, nn;
        HRESULT hr = check_name(old_name, o);
        if (SUCCEEDED(hr)) hr = check_name(new_name, nn);
        if (FAILED(hr)) return hr;
        if (!writable_) return STG_E_ACCESSDENIED;
        auto e = node_->find(o);
        if (!e) return STG_E_FILENOTFOUND;
        // The new name must be free, even when it only differs from the old one in case.
        if (node_->find(nn)) return STG_E_FILEALREADYEXISTS;
        if (e->open_count > 0) return STG_E_ACCESSDENIED;
        node_->remove(o);
        e->name = std::u16string(nn);
        node_->insert(e);
        touch();
        return S_OK;
    }
    HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* ctime, const FILETIME*, const FILETIME* mtime) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!writable_) return STG_E_ACCESSDENIED;
        Node* target = node_.get();
        std::shared_ptr<Node> hold;
        if (name) {
            std::u16string_view n;
            if (HRESULT hr = check_name(name, n); FAILED(hr)) return hr;
            hold = node_->find(n);
            if (!hold) return STG_E_FILENOTFOUND;
            target = hold.get();
        }
        if (ctime) target->ctime = *ctime;
        if (mtime) target->mtime = *mtime;
        doc_->dirty = true;
        return S_OK;
    }
    HRESULT SetClass(REFCLSID clsid) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!writable_) return STG_E_ACCESSDENIED;
        node_->clsid = clsid;
        doc_->dirty = true;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD bits, DWORD mask) override
    {
        if (!valid()) return STG_E_REVERTED;
        if (!writable_) return STG_E_ACCESSDENIED;
        node_->state_bits = (node_->state_bits & ~mask) | (bits & mask);
        doc_->dirty = true;
        return S_OK;
    }
    HRESULT Stat(STATSTG* st, DWORD flag) override
    {
        if (!st) return STG_E_INVALIDPOINTER;
        if (!valid()) return STG_E_REVERTED;
        fill_stat(*node_, mode_, *st);
        if (!(flag & STATFLAG_NONAME)) {
            const std::u16string name = is_root_ ? doc_->backing->name() : node_->name;
            if (!name.empty()) {
                st->pwcsName = co_string(name);
                if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
            }
        }
        return S_OK;
    }

private:
    Node& element() { return base_ ? *base_ : *node_; }
    bool valid() const { return scope_->ok() && !(base_ ? base_->removed : node_->removed); }
    void touch()
    {
        node_->mtime = filetime_now();
        doc_->dirty = true;
    }
    // Checks shared by CreateStream and CreateStorage; removes an element that STGM_CREATE
    // replaces.
    HRESULT prepare_create(const OLECHAR* name, DWORD mode, bool stream, std::u16string_view& n)
    {
        if (!valid()) return STG_E_REVERTED;
        HRESULT hr = check_name(name, n);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = check_child_mode(mode, stream))) return hr;
        auto old = node_->find(n);
        // A storage name that is taken answers so whatever the access; in a read-only storage the
        // taken name is reported before the refused write, also when STGM_CREATE asks to replace
        // the element (a stream or a storage).
        if (old && !stream && (!(mode & STGM_CREATE) || !writable_)) return STG_E_FILEALREADYEXISTS;
        if (!writable_) return STG_E_ACCESSDENIED;
        if (old) {
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
            // A new stream replaces an open one, which is reverted; an open storage stays.
            if (old->open_count > 0 && (!stream || old->is_storage)) return STG_E_ACCESSDENIED;
            node_->remove(n);
            cfb::mark_removed(*old);
        }
        return S_OK;
    }

    std::shared_ptr<Doc> doc_;
    std::shared_ptr<Node> node_;
    std::shared_ptr<Node> base_;
    std::shared_ptr<Epoch> scope_;
    std::shared_ptr<Epoch> kids_;
    DWORD mode_;
    bool is_root_;
    bool transacted_;
    bool writable_;
};

HRESULT check_root_mode(DWORD mode, bool create)
{
    if (mode & ~kKnownModeBits) return STG_E_INVALIDFLAG;
    if (mode & STGM_CONVERT) return STG_E_INVALIDFLAG;
    if ((mode & 3) == 3) return STG_E_INVALIDFLAG;
    const DWORD share = mode & 0x70;
    if (share != 0 && share != STGM_SHARE_EXCLUSIVE && share != STGM_SHARE_DENY_WRITE &&
        share != STGM_SHARE_DENY_READ && share != STGM_SHARE_DENY_NONE)
        return STG_E_INVALIDFLAG;
    // Direct mode names how the file is shared, and direct writing needs the file to itself.
    if (!(mode & STGM_TRANSACTED) && share == 0 && !(mode & STGM_PRIORITY)) return STG_E_INVALIDFLAG;
    if (!(mode & STGM_TRANSACTED) && writable_mode(mode) && share != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
    if (create && !writable_mode(mode)) return STG_E_INVALIDFLAG;
    if (!create && (mode & STGM_CREATE)) return STG_E_INVALIDFLAG;
    return S_OK;
}

// How a new root reaches its backing: written at once, or (replacing) only on the root's
// commit, its content meanwhile counted as a change.
enum class FirstWrite { none, now, on_commit };

HRESULT open_root(std::unique_ptr<Backing> backing, DWORD mode, std::shared_ptr<Node> root, FirstWrite first,
                  IStorage** out)
{
    auto doc = std::make_shared<Doc>();
    doc->backing = std::move(backing);
    doc->mode = mode;
    doc->transacted = (mode & STGM_TRANSACTED) != 0;
    doc->writable = writable_mode(mode);
    doc->root = std::move(root);
    if (first == FirstWrite::now) {
        if (HRESULT hr = doc->flush(); FAILED(hr)) return hr;
    } else if (first == FirstWrite::on_commit) {
        doc->dirty = doc->replacing = true;
    }
    return hand_out(StorageImpl::make(std::move(doc)), out, STG_E_INSUFFICIENTMEMORY);
}

std::shared_ptr<Node> new_root()
{
    auto root = std::make_shared<Node>();
    root->is_storage = true;
    root->name = u"Root Entry";
    root->mtime = filetime_now();
    return root;
}

}  // namespace
}  // namespace platform::storage_detail

using namespace platform::storage_detail;

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen)
{
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (HRESULT hr = check_root_mode(grfMode, true); FAILED(hr)) return hr;
    std::string path;
    bool temporary = false;
    if (!pwcsName) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/stg-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return hr_from_errno(errno);
        ::close(fd);
        path = pattern;
        temporary = true;
        grfMode |= STGM_CREATE | STGM_DELETEONRELEASE;
    } else if (!path_from_utf16(pwcsName, path)) {
        return STG_E_INVALIDNAME;
    }
    if (!(grfMode & STGM_CREATE) && ::access(path.c_str(), F_OK) == 0) return STG_E_FILEALREADYEXISTS;
    // A file already there is never cut short: the new content is written beside it and
    // replaces it on the root's commit, and until then the old file holds the share locks. A
    // transacted create of a new file makes nothing at the path before its commit either; a
    // direct one makes the empty file at once, there being nothing to lose.
    const bool transacted = (grfMode & STGM_TRANSACTED) != 0;
    UniqueFd fd;
    bool created = false;
    HRESULT hr = open_locked(path, grfMode, !transacted || temporary, fd, &created);
    if (hr == STG_E_FILENOTFOUND && transacted && !temporary) hr = S_OK;
    if (FAILED(hr)) {
        if (temporary) ::unlink(path.c_str());
        return hr;
    }
    const FirstWrite first = temporary || created ? FirstWrite::now : FirstWrite::on_commit;
    auto backing = std::make_unique<FileBacking>(path, grfMode, std::move(fd), (grfMode & STGM_DELETEONRELEASE) != 0);
    hr = open_root(std::move(backing), grfMode, new_root(), first, ppstgOpen);
    if (FAILED(hr) && created) ::unlink(path.c_str());
    return hr;
}

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen)
{
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (!pwcsName) return STG_E_INVALIDNAME;
    if (pstgPriority || snbExclude) return STG_E_INVALIDFUNCTION;
    if (HRESULT hr = check_root_mode(grfMode, false); FAILED(hr)) return hr;
    std::string path;
    if (!path_from_utf16(pwcsName, path)) return STG_E_INVALIDNAME;
    UniqueFd fd;
    HRESULT hr = open_locked(path, grfMode, false, fd);
    if (FAILED(hr)) return hr;
    auto backing = std::make_unique<FileBacking>(path, grfMode, std::move(fd), (grfMode & STGM_DELETEONRELEASE) != 0);
    std::shared_ptr<platform::cfb::Node> root;
    if (FAILED(hr = read_tree(*backing, root))) return hr;
    return open_root(std::move(backing), grfMode, std::move(root), FirstWrite::none, ppstgOpen);
}

HRESULT StgIsStorageFile(const OLECHAR* pwcsName)
{
    std::string path;
    if (!path_from_utf16(pwcsName, path)) return STG_E_INVALIDNAME;
    // A named pipe or a device is no storage file, and is never opened to find out.
    if (const FileKind kind = file_kind(path); kind != FileKind::none && kind != FileKind::regular) return S_FALSE;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return hr_from_errno(errno);
    UniqueFd f(fd);
    std::uint8_t sig[8] = {};
    const ssize_t n = ::pread(fd, sig, sizeof sig, 0);
    if (n < 0) return STG_E_READFAULT;
    return platform::cfb::has_signature(std::span<const std::uint8_t>(sig, static_cast<std::size_t>(n))) ? S_OK
                                                                                                         : S_FALSE;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen)
{
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (!plkbyt) return STG_E_INVALIDPOINTER;
    if (HRESULT hr = check_root_mode(grfMode, true); FAILED(hr)) return hr;
    if (!(grfMode & STGM_CREATE)) {
        STATSTG st{};
        if (SUCCEEDED(plkbyt->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 0) return STG_E_FILEALREADYEXISTS;
    }
    return open_root(std::make_unique<LockBytesBacking>(plkbyt, true), grfMode, new_root(), FirstWrite::now, ppstgOpen);
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen)
{
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (!plkbyt) return STG_E_INVALIDPOINTER;
    if (pstgPriority || snbExclude) return STG_E_INVALIDFUNCTION;
    if (HRESULT hr = check_root_mode(grfMode, false); FAILED(hr)) return hr;
    auto backing = std::make_unique<LockBytesBacking>(plkbyt, false);
    std::shared_ptr<platform::cfb::Node> root;
    if (HRESULT hr = read_tree(*backing, root); FAILED(hr)) return hr;
    return open_root(std::move(backing), grfMode, std::move(root), FirstWrite::none, ppstgOpen);
}

HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt)
{
    if (!plkbyt) return STG_E_INVALIDPOINTER;
    std::uint8_t sig[8] = {};
    ULONG got = 0;
    HRESULT hr = plkbyt->ReadAt(platform::make_ularge(0), sig, sizeof sig, &got);
    if (FAILED(hr)) return hr;
    return platform::cfb::has_signature(std::span<const std::uint8_t>(sig, got)) ? S_OK : S_FALSE;
}

HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid)
{
    if (!pStg) return E_INVALIDARG;
    return pStg->SetClass(rclsid);
}

HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid)
{
    if (!pStg || !pclsid) return E_INVALIDARG;
    STATSTG st{};
    HRESULT hr = pStg->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    *pclsid = st.clsid;
    return S_OK;
}

HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid)
{
    if (!pStm) return E_INVALIDARG;
    std::uint8_t b[16];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(rclsid.Data1 >> (8 * i));
    b[4] = static_cast<std::uint8_t>(rclsid.Data2);
    b[5] = static_cast<std::uint8_t>(rclsid.Data2 >> 8);
    b[6] = static_cast<std::uint8_t>(rclsid.Data3);
    b[7] = static_cast<std::uint8_t>(rclsid.Data3 >> 8);
    std::memcpy(b + 8, rclsid.Data4, 8);
    ULONG put = 0;
    HRESULT hr = pStm->Write(b, 16, &put);
    if (FAILED(hr)) return hr;
    return put == 16 ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid)
{
    if (!pStm || !pclsid) return E_INVALIDARG;
    *pclsid = GUID_NULL;  // what a failed read leaves
    std::uint8_t b[16];
    ULONG got = 0;
    HRESULT hr = pStm->Read(b, 16, &got);
    if (FAILED(hr)) return hr;
    if (got != 16) return STG_E_READFAULT;
    CLSID c;
    c.Data1 = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
              (static_cast<DWORD>(b[3]) << 24);
    c.Data2 = static_cast<WORD>(b[4] | (b[5] << 8));
    c.Data3 = static_cast<WORD>(b[6] | (b[7] << 8));
    std::memcpy(c.Data4, b + 8, 8);
    *pclsid = c;
    return S_OK;
}
