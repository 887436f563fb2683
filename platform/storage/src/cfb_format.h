#pragma once
// The compound-file image: an in-memory tree of storages and streams, read from and written to
// the sector layout of the format (version 3 written, versions 3 and 4 read).
#include <platform/com/guid.h>
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::cfb {

constexpr std::size_t kMaxNameLength = 31;  // UTF-16 code units, without the terminator
constexpr std::uint32_t kMiniStreamCutoff = 4096;

struct Node {
    std::u16string name;
    bool is_storage = false;
    CLSID clsid{};
    DWORD state_bits = 0;
    FILETIME ctime{};
    FILETIME mtime{};
    std::vector<std::uint8_t> data;               // streams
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

// A deep copy (open counts and removal marks are not copied).
std::shared_ptr<Node> clone(const Node& n);
// Marks a node and everything below it as destroyed.
void mark_removed(Node& n);

// The order of names in a storage: shorter names first, then by upper-cased code units.
int compare_names(std::u16string_view a, std::u16string_view b);
bool valid_name(std::u16string_view name);

// True if the bytes start with the compound-file signature.
bool has_signature(std::span<const std::uint8_t> image);

// Reads an image. STG_E_FILEALREADYEXISTS if it is not a compound file, STG_E_DOCFILECORRUPT
// if it is a damaged one. Allocation is bounded by the image size.
HRESULT parse(std::span<const std::uint8_t> image, std::shared_ptr<Node>& root_out);

// A version-3 image of a tree: `head` holds the header (its first 512 bytes), then the FAT, the
// directory and the mini stream, which go to sector `base` onwards; `tail` the large streams
// (views of the tree's own buffers) with their padding, which follow. Sectors below `base` are
// free in the image, so an image can be written around the sectors of the one it replaces.
// The views are valid while the tree is unchanged.
struct Image {
    std::vector<std::uint8_t> head;
    std::vector<std::span<const std::uint8_t>> tail;
    std::uint32_t base = 0;
    std::uint64_t size = 0;  // of the whole file, free sectors included
};
Image build_image(const Node& root, std::uint32_t base);
// The same image in one buffer.
std::vector<std::uint8_t> serialize(const Node& root);

}  // namespace platform::cfb
