#pragma once
// The compound-file image: an in-memory tree of storages and streams, read from and written to
// the sector layout of the format (version 3 written, versions 3 and 4 read).
//
// Reading an image reads and checks its header, sector tables and directory only. A stream's
// bytes stay in the image until the stream is read (straight into the reader's buffer) or
// changed (then they are loaded once into memory), so opening a file costs its tables and
// reading one stream costs that stream.
#include <platform/com/guid.h>
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::cfb {

constexpr std::size_t kMaxNameLength = 31;  // UTF-16 code units, without the terminator
constexpr std::uint32_t kMiniStreamCutoff = 4096;

// Leaves new elements uninitialised, so that a buffer about to be read or copied over is not
// zero-filled first.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... A> void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using Buffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

// Gives a buffer room for n bytes. The vector itself would move the bytes over one at a time
// through the allocator (megabytes for a large stream); here they go in one block copy.
inline void reserve_bytes(Buffer& b, std::size_t n)
{
    if (n <= b.capacity()) return;
    Buffer grown;
    grown.reserve(n);
    grown.resize(b.size());  // left uninitialised, then copied over
    if (!b.empty()) std::memcpy(grown.data(), b.data(), b.size());
    b.swap(grown);
}

// The bytes of an image as it was read: a file or a copy of lock bytes. Its content does not
// change while streams refer to it (a save writes a new file or a new place).
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to n bytes at offset; got < n only at the end. STG_E_READFAULT on failure.
    virtual HRESULT read_at(std::uint64_t offset, void* dst, std::size_t n, std::size_t& got) const = 0;
};

// An image kept in memory.
std::shared_ptr<ImageSource> memory_source(Buffer bytes);

struct SourceImage;

// A chain of sectors, kept as runs of neighbouring sectors: most chains are one run.
class SectorRuns {
public:
    SectorRuns() = default;
    explicit SectorRuns(std::span<const std::uint32_t> chain);
    std::size_t size() const { return count_; }
    // The sector at position i of the chain; `run` receives how many sectors from there on are
    // neighbours (at least 1).
    std::uint32_t at(std::size_t i, std::size_t& run) const;

private:
    struct Run {
        std::uint32_t sector;  // the first sector of the run
        std::uint32_t index;   // its position in the chain
    };
    std::vector<Run> runs_;
    std::size_t count_ = 0;
};

// The bytes of a stream: in memory, or still in the image it was read from.
class StreamData {
public:
    std::uint64_t size() const { return image_ ? size_ : bytes_->size(); }
    bool in_memory() const { return !image_; }
    // Copies up to n bytes from pos into dst; got is less than n only at the end.
    HRESULT read(std::uint64_t pos, void* dst, std::size_t n, std::size_t& got) const;
    // The bytes in memory, for changing them: loaded from the image first when they are there.
    HRESULT bytes(Buffer*& out);
    // Only while in_memory().
    const Buffer& memory() const { return *bytes_; }
    // The n bytes at pos, shared rather than copied (their keeper holds them unchanged; a later
    // change here goes to a copy). Only while in memory, and only for a run of at least half of
    // the memory held, so that what is kept alive stays within twice what is used. False if not.
    bool share(std::uint64_t pos, std::size_t n, std::shared_ptr<const void>& keep, const std::uint8_t*& data) const;
    // Changes the size; bytes added are zeros. Loads only what is kept.
    HRESULT resize(std::uint64_t n);
    // Refers to the stream's sectors (or mini sectors) of an image.
    void refer(std::shared_ptr<const SourceImage> image, SectorRuns sectors, bool mini, std::uint64_t size);

private:
    // The bytes to change, no longer shared with a keeper.
    Buffer& own();

    std::shared_ptr<Buffer> bytes_ = std::make_shared<Buffer>();
    std::shared_ptr<const SourceImage> image_;
    SectorRuns sectors_;
    std::uint64_t size_ = 0;
    bool mini_ = false;
};

struct Node {
    std::u16string name;
    bool is_storage = false;
    CLSID clsid{};
    DWORD state_bits = 0;
    FILETIME ctime{};
    FILETIME mtime{};
    StreamData data;                              // streams
    std::vector<std::shared_ptr<Node>> children;  // storages, sorted by compare_names
    int open_count = 0;                           // open instances of this element
    bool removed = false;                         // destroyed while open

    // The child with this name, or null.
    std::shared_ptr<Node> find(std::u16string_view child_name) const;
    // Inserts keeping the order; the caller has checked that the name is free.
    void insert(std::shared_ptr<Node> child);
    // Removes the child with this name; answers it (null if there was none).
    std::shared_ptr<Node> remove(std::u16string_view child_name);
};

// A deep copy (open counts and removal marks are not copied). Streams still in an image share
// it with the original.
std::shared_ptr<Node> clone(const Node& n);
// Marks a node and everything below it as destroyed.
void mark_removed(Node& n);

// The order of names in a storage: shorter names first, then by upper-cased code units.
int compare_names(std::u16string_view a, std::u16string_view b);
bool valid_name(std::u16string_view name);

// True if the bytes start with the compound-file signature.
bool has_signature(std::span<const std::uint8_t> image);

// Reads an image's tables and checks every chain and the directory tree. STG_E_FILEALREADYEXISTS
// if it is not a compound file, STG_E_DOCFILECORRUPT if it is a damaged one. Allocation is
// bounded by the image size.
HRESULT parse(std::shared_ptr<ImageSource> source, std::shared_ptr<Node>& root_out);

// A version-3 image of a tree: `head` holds the header (its first 512 bytes), then the FAT, the
// directory and the mini stream, which go to sector `base` onwards; `tail` the large streams
// with their padding, which follow. Sectors below `base` are free in the image, so an image can
// be written around the sectors of the one it replaces. The tail refers to the tree's streams
// and is valid while the tree is unchanged.
struct Image {
    struct Part {
        std::span<const std::uint8_t> bytes;  // in memory
        const StreamData* stream = nullptr;   // or a whole stream still in its image
        std::uint64_t size() const { return stream ? stream->size() : bytes.size(); }
    };
    Buffer head;
    std::vector<Part> tail;
    std::uint32_t base = 0;
    std::uint64_t size = 0;  // of the whole file, free sectors included
};
// STG_E_READFAULT (or the failure of reading) when a small stream cannot be read from its image.
HRESULT build_image(const Node& root, std::uint32_t base, Image& out);

// Hands the bytes of an image after its header, in order, to `put`: parts in memory as they are
// (`stable`: valid until the image goes), streams still in an image in pieces read into a
// buffer of `chunk` bytes that `put` must use before it returns.
template <typename Put> HRESULT write_tail(const Image& image, std::size_t chunk, Put&& put)
{
    HRESULT hr = put(std::span<const std::uint8_t>(image.head).subspan(512), true);
    Buffer buffer;
    for (const Image::Part& part : image.tail) {
        if (FAILED(hr)) return hr;
        if (!part.stream) {
            hr = put(part.bytes, true);
            continue;
        }
        if (buffer.empty()) buffer.resize(chunk);
        for (std::uint64_t pos = 0; pos < part.stream->size() && SUCCEEDED(hr);) {
            std::size_t got = 0;
            hr = part.stream->read(pos, buffer.data(), buffer.size(), got);
            if (SUCCEEDED(hr) && got == 0) hr = STG_E_READFAULT;
            if (SUCCEEDED(hr)) hr = put(std::span<const std::uint8_t>(buffer.data(), got), false);
            pos += got;
        }
    }
    return hr;
}

}  // namespace platform::cfb
