#include "cfb_format.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <deque>

namespace platform::cfb {

// One image that streams were read from, shared by those streams.
struct SourceImage {
    std::shared_ptr<ImageSource> source;
    std::size_t sector_size = 512;
    std::uint64_t size = 0;  // of the image when it was read
    SectorRuns mini_stream;  // the sectors of the mini stream

    // Reads n bytes at offset. What lies beyond the image's end (the rest of its last sector)
    // reads as zeros; a shorter read inside it is a fault.
    HRESULT read_range(std::uint64_t offset, std::uint8_t* dst, std::size_t n) const
    {
        std::size_t got = 0;
        if (HRESULT hr = source->read_at(offset, dst, n, got); FAILED(hr)) return hr;
        if (got == n) return S_OK;
        if (offset + got < size) return STG_E_READFAULT;
        std::memset(dst + got, 0, n - got);
        return S_OK;
    }
    HRESULT read_sectors(std::uint32_t first, std::size_t count, std::uint8_t* dst) const
    {
        return read_range((static_cast<std::uint64_t>(first) + 1) * sector_size, dst, count * sector_size);
    }
};

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kDirEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::uint8_t kZeros[512] = {};

constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t get64(const std::uint8_t* p)
{
    return get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(std::uint8_t* p, std::uint64_t v)
{
    put32(p, static_cast<std::uint32_t>(v));
    put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

GUID get_guid(const std::uint8_t* p)
{
    GUID g;
    g.Data1 = get32(p);
    g.Data2 = get16(p + 4);
    g.Data3 = get16(p + 6);
    std::memcpy(g.Data4, p + 8, 8);
    return g;
}
void put_guid(std::uint8_t* p, const GUID& g)
{
    put32(p, g.Data1);
    put16(p + 4, g.Data2);
    put16(p + 6, g.Data3);
    std::memcpy(p + 8, g.Data4, 8);
}
FILETIME get_time(const std::uint8_t* p)
{
    return FILETIME{get32(p), get32(p + 4)};
}
void put_time(std::uint8_t* p, const FILETIME& t)
{
    put32(p, t.dwLowDateTime);
    put32(p + 4, t.dwHighDateTime);
}

char16_t upper(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const char32_t u = QChar::toUpper(static_cast<char32_t>(c));
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

// Reads a damaged or hostile image without trusting any number in it: every sector index is
// checked against the image, every sector may belong to one chain only (so cycles and
// cross-linked chains are errors and what the chains list is bounded by the image size), and
// every directory entry may appear once in the tree. Only the tables are read; streams keep
// their checked sector lists and are read when asked for.
class Reader {
public:
    explicit Reader(std::shared_ptr<ImageSource> src) : src_(std::move(src)), size_(src_->size()) {}

    HRESULT run(std::shared_ptr<Node>& root_out);

private:
    static constexpr HRESULT kCorrupt = STG_E_DOCFILECORRUPT;

    // Reads sectors into dst (zero-padded where the image ends inside the last one), a run of
    // neighbouring sectors at a time.
    HRESULT read_sectors(std::span<const std::uint32_t> sectors, std::uint8_t* dst) const
    {
        for (std::size_t i = 0; i < sectors.size();) {
            std::size_t run = 1;
            while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run)
                ++run;
            if (HRESULT hr = image_->read_sectors(sectors[i], run, dst + i * ss_); FAILED(hr)) return hr;
            i += run;
        }
        return S_OK;
    }
    HRESULT sector_words(std::uint32_t s, std::uint32_t* out) const
    {
        std::uint8_t b[4096];
        if (HRESULT hr = image_->read_sectors(s, 1, b); FAILED(hr)) return hr;
        for (std::size_t i = 0; i < ss_ / 4; ++i)
            out[i] = get32(b + 4 * i);
        return S_OK;
    }

    // Follows a FAT chain, claiming each sector; stops after `wanted` sectors when given.
    HRESULT chain(std::uint32_t start, std::vector<std::uint32_t>& out, std::size_t wanted = SIZE_MAX)
    {
        out.clear();
        if (wanted != SIZE_MAX) out.reserve(std::min(wanted, nsect_));
        std::uint32_t s = start;
        while (s != kEndOfChain && out.size() < wanted) {
            if (s >= fat_.size() || used_[s]) return kCorrupt;
            used_[s] = true;
            out.push_back(s);
            s = fat_[s];
        }
        return S_OK;
    }

    HRESULT regular_sectors(std::uint32_t start, std::uint64_t size, std::vector<std::uint32_t>& out);
    HRESULT stream_extent(std::uint32_t start, std::uint64_t size, StreamData& out);

    std::vector<std::uint32_t> scratch_;  // one stream's chain while it is checked

    std::shared_ptr<ImageSource> src_;
    std::uint64_t size_;
    std::shared_ptr<SourceImage> image_;
    std::size_t ss_ = 512;
    std::size_t nsect_ = 0;
    int version_ = 3;
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> fat_;
    std::vector<bool> used_;
    std::uint64_t mini_size_ = 0;
    std::vector<std::uint32_t> minifat_;
    std::vector<bool> mini_used_;
};

HRESULT Reader::regular_sectors(std::uint32_t start, std::uint64_t size, std::vector<std::uint32_t>& out)
{
    if (size > size_) return kCorrupt;
    const std::size_t need = static_cast<std::size_t>((size + ss_ - 1) / ss_);
    if (HRESULT hr = chain(start, out, need); FAILED(hr)) return hr;
    return out.size() < need ? kCorrupt : S_OK;
}

HRESULT Reader::stream_extent(std::uint32_t start, std::uint64_t size, StreamData& out)
{
    if (size == 0) return S_OK;
    std::vector<std::uint32_t>& sectors = scratch_;
    if (size >= kMiniStreamCutoff) {
        if (HRESULT hr = regular_sectors(start, size, sectors); FAILED(hr)) return hr;
        out.refer(image_, SectorRuns(sectors), false, size);
        return S_OK;
    }
    const std::size_t need = static_cast<std::size_t>((size + kMiniSectorSize - 1) / kMiniSectorSize);
    sectors.clear();
    std::uint32_t s = start;
    for (std::size_t i = 0; i < need; ++i) {
        if (s >= minifat_.size() || s >= mini_used_.size() || mini_used_[s]) return kCorrupt;
        mini_used_[s] = true;
        if ((static_cast<std::uint64_t>(s) + 1) * kMiniSectorSize > mini_size_) return kCorrupt;
        sectors.push_back(s);
        s = minifat_[s];
    }
    out.refer(image_, SectorRuns(sectors), true, size);
    return S_OK;
}

HRESULT Reader::run(std::shared_ptr<Node>& root_out)
{
    std::uint8_t h[512];
    std::size_t got = 0;
    if (size_ < 512) return STG_E_FILEALREADYEXISTS;
    if (HRESULT hr = src_->read_at(0, h, sizeof h, got); FAILED(hr)) return hr;
    if (got < sizeof h) return STG_E_READFAULT;
    if (!has_signature(h)) return STG_E_FILEALREADYEXISTS;
    const std::uint16_t major = get16(h + 26);
    const std::uint16_t shift = get16(h + 30);
    if (major == 3 && shift == 9)
        version_ = 3;
    else if (major == 4 && shift == 12)
        version_ = 4;
    else
        return kCorrupt;
    if (get16(h + 28) != 0xFFFE || get16(h + 32) != 6 || get32(h + 56) != kMiniStreamCutoff) return kCorrupt;
    ss_ = std::size_t{1} << shift;
    if (size_ < ss_) return kCorrupt;
    const std::uint64_t nsect = (size_ - ss_ + ss_ - 1) / ss_;
    if (nsect > kMaxRegSect) return kCorrupt;
    nsect_ = static_cast<std::size_t>(nsect);
    used_.assign(nsect_, false);
    auto image = std::make_shared<SourceImage>();
    image->source = src_;
    image->sector_size = ss_;
    image->size = size_;
    image_ = image;

    // The FAT sector list: the header's 109 entries, then the DIFAT chain.
    const std::uint32_t nfat = get32(h + 44);
    if (nfat == 0 || nfat > nsect_) return kCorrupt;
    std::vector<std::uint32_t> fat_sectors;
    fat_sectors.reserve(nfat);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fat_sectors.size() < nfat; ++i)
        fat_sectors.push_back(get32(h + 76 + 4 * i));
    const std::size_t per_sector = ss_ / 4;
    std::vector<std::uint32_t> words(per_sector);
    std::uint32_t difat = get32(h + 68);
    while (fat_sectors.size() < nfat) {
        if (difat >= nsect_ || used_[difat]) return kCorrupt;
        used_[difat] = true;
        if (HRESULT hr = sector_words(difat, words.data()); FAILED(hr)) return hr;
        for (std::size_t i = 0; i + 1 < per_sector && fat_sectors.size() < nfat; ++i)
            fat_sectors.push_back(words[i]);
        difat = words[per_sector - 1];
    }
    for (std::uint32_t fs : fat_sectors) {
        if (fs >= nsect_ || used_[fs]) return kCorrupt;
        used_[fs] = true;
    }
    const std::size_t fat_entries = std::min<std::size_t>(static_cast<std::size_t>(nfat) * per_sector, nsect_);
    {
        // Read straight into the table, then turned from file order into numbers in place.
        const std::size_t fat_used = (fat_entries + per_sector - 1) / per_sector;
        fat_.resize(fat_used * per_sector);
        auto* raw = reinterpret_cast<std::uint8_t*>(fat_.data());
        if (HRESULT hr = read_sectors(std::span(fat_sectors).first(fat_used), raw); FAILED(hr)) return hr;
        fat_.resize(fat_entries);
        for (std::size_t i = 0; i < fat_entries; ++i)
            fat_[i] = get32(raw + 4 * i);
    }

    // The directory.
    std::vector<std::uint32_t> dir_sectors;
    if (HRESULT hr = chain(get32(h + 48), dir_sectors); FAILED(hr)) return hr;
    if (dir_sectors.empty()) return kCorrupt;
    Buffer dir(dir_sectors.size() * ss_);
    if (HRESULT hr = read_sectors(dir_sectors, dir.data()); FAILED(hr)) return hr;
    const std::size_t nentries = dir.size() / kDirEntrySize;
    auto entry = [&](std::size_t i) { return dir.data() + i * kDirEntrySize; };
    auto entry_size = [&](const std::uint8_t* e) {
        return version_ == 3 ? static_cast<std::uint64_t>(get32(e + 120)) : get64(e + 120);
    };
    if (entry(0)[66] != kTypeRoot) return kCorrupt;

    // The mini stream and its FAT.
    mini_size_ = entry_size(entry(0));
    if (mini_size_ > size_) return kCorrupt;
    if (mini_size_ > 0) {
        if (HRESULT hr = regular_sectors(get32(entry(0) + 116), mini_size_, scratch_); FAILED(hr)) return hr;
        image->mini_stream = SectorRuns(scratch_);
    }
    std::vector<std::uint32_t> minifat_sectors;
    if (const std::uint32_t mf = get32(h + 60); mini_size_ > 0 && mf != kEndOfChain && mf != kFreeSect) {
        if (HRESULT hr = chain(mf, minifat_sectors); FAILED(hr)) return hr;
    }
    const std::size_t mini_count = static_cast<std::size_t>(mini_size_ / kMiniSectorSize);
    minifat_.resize(std::min(minifat_sectors.size() * per_sector, mini_count));
    if (!minifat_.empty()) {
        const std::size_t needed = (minifat_.size() + per_sector - 1) / per_sector;
        Buffer raw(needed * ss_);
        if (HRESULT hr = read_sectors(std::span(minifat_sectors).first(needed), raw.data()); FAILED(hr)) return hr;
        for (std::size_t i = 0; i < minifat_.size(); ++i)
            minifat_[i] = get32(raw.data() + 4 * i);
    }
    mini_used_.assign(mini_count, false);

    // The tree, walked without recursion; every entry may be reached once.
    std::vector<bool> seen(nentries, false);
    seen[0] = true;
    auto root = std::make_shared<Node>();
    root->is_storage = true;
    root->name = u"Root Entry";
    root->clsid = get_guid(entry(0) + 80);
    root->state_bits = get32(entry(0) + 96);
    root->ctime = get_time(entry(0) + 100);
    root->mtime = get_time(entry(0) + 108);
    struct Pending {
        std::uint32_t id;
        Node* parent;
    };
    std::vector<Pending> todo{{get32(entry(0) + 76), root.get()}};
    while (!todo.empty()) {
        const Pending p = todo.back();
        todo.pop_back();
        if (p.id == kNoStream) continue;
        if (p.id >= nentries || seen[p.id]) return kCorrupt;
        seen[p.id] = true;
        const std::uint8_t* e = entry(p.id);
        const std::uint8_t type = e[66];
        if (type != kTypeStorage && type != kTypeStream) return kCorrupt;
        std::size_t name_len = get16(e + 64);
        if (name_len > 64) return kCorrupt;
        name_len = name_len >= 2 ? name_len / 2 - 1 : 0;
        std::u16string name;
        for (std::size_t i = 0; i < name_len; ++i) {
            const char16_t c = get16(e + 2 * i);
            if (c == 0) break;
            name.push_back(c);
        }
        if (name.empty()) return kCorrupt;
        auto node = std::make_shared<Node>();
        node->name = std::move(name);
        node->is_storage = type == kTypeStorage;
        node->clsid = get_guid(e + 80);
        node->state_bits = get32(e + 96);
        node->ctime = get_time(e + 100);
        node->mtime = get_time(e + 108);
        if (!node->is_storage) {
            if (HRESULT hr = stream_extent(get32(e + 116), entry_size(e), node->data); FAILED(hr)) return hr;
        }
        todo.push_back({get32(e + 68), p.parent});
        todo.push_back({get32(e + 72), p.parent});
        // A second element of the same name cannot be reached by name; the first one wins.
        if (p.parent->find(node->name)) continue;
        if (node->is_storage) todo.push_back({get32(e + 76), node.get()});
        p.parent->insert(std::move(node));
    }
    root_out = std::move(root);
    return S_OK;
}

// An image held in memory.
class MemorySource final : public ImageSource {
public:
    explicit MemorySource(Buffer bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    HRESULT read_at(std::uint64_t offset, void* dst, std::size_t n, std::size_t& got) const override
    {
        got = offset < bytes_.size() ? static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - offset)) : 0;
        if (got) std::memcpy(dst, bytes_.data() + offset, got);
        return S_OK;
    }

private:
    Buffer bytes_;
};

// Directory entries of the image being written, in the order they are stored.
struct DirOut {
    const Node* node = nullptr;
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    bool red = false;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

// Builds a balanced tree over the sorted ids [lo, hi): the middle element is the parent. Nodes
// below the last complete level are red, all others black, which keeps the black height equal
// on every path.
std::uint32_t build_tree(std::vector<DirOut>& dir, std::uint32_t base, std::size_t lo, std::size_t hi, int depth,
                         int black_levels)
{
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t id = base + static_cast<std::uint32_t>(mid);
    dir[id].red = depth >= black_levels;
    dir[id].left = build_tree(dir, base, lo, mid, depth + 1, black_levels);
    dir[id].right = build_tree(dir, base, mid + 1, hi, depth + 1, black_levels);
    return id;
}

std::size_t ceil_div(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

}  // namespace

std::shared_ptr<Node> Node::find(std::u16string_view child_name) const
{
    auto it = std::lower_bound(
        children.begin(), children.end(), child_name,
        [](const std::shared_ptr<Node>& n, std::u16string_view k) { return compare_names(n->name, k) < 0; });
    if (it != children.end() && compare_names((*it)->name, child_name) == 0) return *it;
    return nullptr;
}

void Node::insert(std::shared_ptr<Node> child)
{
    auto it = std::lower_bound(
        children.begin(), children.end(), child->name,
        [](const std::shared_ptr<Node>& n, const std::u16string& k) { return compare_names(n->name, k) < 0; });
    children.insert(it, std::move(child));
}

std::shared_ptr<Node> Node::remove(std::u16string_view child_name)
{
    auto it = std::lower_bound(
        children.begin(), children.end(), child_name,
        [](const std::shared_ptr<Node>& n, std::u16string_view k) { return compare_names(n->name, k) < 0; });
    if (it == children.end() || compare_names((*it)->name, child_name) != 0) return nullptr;
    auto n = *it;
    children.erase(it);
    return n;
}

std::shared_ptr<Node> clone(const Node& n)
{
    auto c = std::make_shared<Node>();
    c->name = n.name;
    c->is_storage = n.is_storage;
    c->clsid = n.clsid;
    c->state_bits = n.state_bits;
    c->ctime = n.ctime;
    c->mtime = n.mtime;
    c->data = n.data;  // bytes still in an image stay there
    c->children.reserve(n.children.size());
    for (const auto& ch : n.children)
        c->children.push_back(clone(*ch));
    return c;
}

void mark_removed(Node& n)
{
    n.removed = true;
    for (auto& c : n.children)
        mark_removed(*c);
}

int compare_names(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = upper(a[i]);
        const char16_t y = upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool valid_name(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0) return false;
    return true;
}

bool has_signature(std::span<const std::uint8_t> image)
{
    return image.size() >= 8 && std::memcmp(image.data(), kSignature, 8) == 0;
}

HRESULT parse(std::shared_ptr<ImageSource> source, std::shared_ptr<Node>& root_out)
{
    try {
        Reader r(std::move(source));
        return r.run(root_out);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

std::shared_ptr<ImageSource> memory_source(Buffer bytes)
{
    return std::make_shared<MemorySource>(std::move(bytes));
}

SectorRuns::SectorRuns(std::span<const std::uint32_t> chain) : count_(chain.size())
{
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (i == 0 || chain[i] != chain[i - 1] + 1) runs_.push_back({chain[i], static_cast<std::uint32_t>(i)});
    runs_.shrink_to_fit();
}

std::uint32_t SectorRuns::at(std::size_t i, std::size_t& run) const
{
    // The last run starting at or before i.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t k, const Run& r) { return k < r.index; });
    --it;
    const std::size_t end = std::next(it) != runs_.end() ? std::next(it)->index : count_;
    run = end - i;
    return it->sector + static_cast<std::uint32_t>(i - it->index);
}

HRESULT StreamData::read(std::uint64_t pos, void* dst, std::size_t n, std::size_t& got) const
{
    got = 0;
    const std::uint64_t total = size();
    if (pos >= total) return S_OK;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, total - pos));
    auto* out = static_cast<std::uint8_t*>(dst);
    if (!image_) {
        std::memcpy(out, bytes_->data() + pos, n);
        got = n;
        return S_OK;
    }
    const std::size_t ss = image_->sector_size;
    std::size_t done = 0;
    while (done < n) {
        const std::uint64_t at = pos + done;
        std::size_t run = 0;
        std::uint64_t offset;
        std::size_t len;
        if (!mini_) {
            // As much of the run of neighbouring sectors as the read covers, in one go.
            const std::uint32_t s = sectors_.at(static_cast<std::size_t>(at / ss), run);
            const auto within = static_cast<std::size_t>(at % ss);
            offset = (static_cast<std::uint64_t>(s) + 1) * ss + within;
            len = run * ss - within;
        } else {
            // Mini sectors lie in the mini stream, whose sectors lie in the image: a piece ends
            // where either run does.
            const std::uint32_t m = sectors_.at(static_cast<std::size_t>(at / kMiniSectorSize), run);
            const auto within = static_cast<std::size_t>(at % kMiniSectorSize);
            const std::uint64_t in_mini = static_cast<std::uint64_t>(m) * kMiniSectorSize + within;
            std::size_t outer = 0;
            const std::uint32_t s = image_->mini_stream.at(static_cast<std::size_t>(in_mini / ss), outer);
            const auto in_sector = static_cast<std::size_t>(in_mini % ss);
            offset = (static_cast<std::uint64_t>(s) + 1) * ss + in_sector;
            len = std::min(run * kMiniSectorSize - within, outer * ss - in_sector);
        }
        len = std::min(len, n - done);
        if (HRESULT hr = image_->read_range(offset, out + done, len); FAILED(hr)) return hr;
        done += len;
    }
    got = done;
    return S_OK;
}

HRESULT StreamData::resize(std::uint64_t n)
{
    if (n > SIZE_MAX) return STG_E_INSUFFICIENTMEMORY;
    try {
        if (image_) {
            Buffer loaded(static_cast<std::size_t>(std::min(n, size_)));
            std::size_t got = 0;
            if (HRESULT hr = read(0, loaded.data(), loaded.size(), got); FAILED(hr)) return hr;
            bytes_ = std::make_shared<Buffer>(std::move(loaded));
            image_.reset();
            sectors_ = {};
        }
        Buffer& b = own();
        const std::size_t old = b.size();
        reserve_bytes(b, static_cast<std::size_t>(n));
        b.resize(static_cast<std::size_t>(n));
        if (n > old) std::memset(b.data() + old, 0, static_cast<std::size_t>(n) - old);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

HRESULT StreamData::bytes(Buffer*& out)
{
    if (image_) {
        if (HRESULT hr = resize(size_); FAILED(hr)) return hr;
    }
    try {
        out = &own();
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

Buffer& StreamData::own()
{
    if (bytes_.use_count() > 1) {
        // A keeper holds these bytes: the stream goes on with a copy of its own.
        auto copy = std::make_shared<Buffer>();
        reserve_bytes(*copy, bytes_->capacity());
        copy->resize(bytes_->size());
        if (!bytes_->empty()) std::memcpy(copy->data(), bytes_->data(), bytes_->size());
        bytes_ = std::move(copy);
    }
    return *bytes_;
}

bool StreamData::share(std::uint64_t pos, std::size_t n, std::shared_ptr<const void>& keep,
                       const std::uint8_t*& data) const
{
    if (image_ || n == 0 || pos > bytes_->size() || n > bytes_->size() - pos) return false;
    if (n < bytes_->capacity() / 2) return false;
    keep = bytes_;
    data = bytes_->data() + pos;
    return true;
}

void StreamData::refer(std::shared_ptr<const SourceImage> image, SectorRuns sectors, bool mini, std::uint64_t size)
{
    bytes_ = std::make_shared<Buffer>();
    image_ = std::move(image);
    sectors_ = std::move(sectors);
    mini_ = mini;
    size_ = size;
}

HRESULT build_image(const Node& root, std::uint32_t base, Image& image)
{
    constexpr std::size_t ss = 512;
    constexpr std::size_t per_sector = ss / 4;

    // Directory order: the root, then each storage's children together, breadth first.
    std::vector<DirOut> dir;
    dir.push_back(DirOut{&root});
    for (std::size_t i = 0; i < dir.size(); ++i) {
        const Node* n = dir[i].node;
        if (!n->is_storage || n->children.empty()) continue;
        const auto base = static_cast<std::uint32_t>(dir.size());
        for (const auto& c : n->children)
            dir.push_back(DirOut{c.get()});
        const std::size_t count = n->children.size();
        int complete = 0;
        while ((std::size_t{1} << (complete + 1)) - 1 <= count)
            ++complete;
        dir[i].child = build_tree(dir, base, 0, count, 0, complete);
    }

    // Sizes of each region.
    std::size_t mini_sectors = 0, big_sectors = 0;
    for (std::size_t i = 1; i < dir.size(); ++i) {
        const Node* n = dir[i].node;
        if (n->is_storage) continue;
        dir[i].size = n->data.size();
        if (n->data.size() >= kMiniStreamCutoff)
            big_sectors += ceil_div(n->data.size(), ss);
        else
            mini_sectors += ceil_div(n->data.size(), kMiniSectorSize);
    }
    const std::size_t dir_sectors = ceil_div(dir.size() * kDirEntrySize, ss);
    const std::size_t ministream_sectors = ceil_div(mini_sectors * kMiniSectorSize, ss);
    const std::size_t minifat_sectors = ceil_div(mini_sectors * 4, ss);
    const std::size_t data_sectors = dir_sectors + minifat_sectors + ministream_sectors + big_sectors;
    std::size_t nfat = ceil_div(base + data_sectors, per_sector - 1);
    auto difat_for = [&](std::size_t f) {
        return f > kHeaderDifatEntries ? ceil_div(f - kHeaderDifatEntries, per_sector - 1) : 0;
    };
    while (nfat * per_sector < base + data_sectors + nfat + difat_for(nfat))
        ++nfat;
    const std::size_t ndifat = difat_for(nfat);
    const std::size_t total = base + nfat + ndifat + data_sectors;

    // Everything but the large streams is built in one buffer; the large streams follow it in
    // the file, written straight from their own buffers.
    const std::size_t head_sectors = nfat + ndifat + dir_sectors + minifat_sectors + ministream_sectors;
    image = Image{};
    image.head.assign((head_sectors + 1) * ss, 0);
    image.size = (total + 1) * ss;
    image.base = base;
    auto sector = [&](std::size_t s) { return image.head.data() + (s - base + 1) * ss; };
    std::vector<std::uint32_t> fat(nfat * per_sector, kFreeSect);
    std::size_t next = base;
    for (std::size_t i = 0; i < nfat; ++i)
        fat[next++] = kFatSect;
    const std::size_t first_difat = next;
    for (std::size_t i = 0; i < ndifat; ++i)
        fat[next++] = kDifSect;
    auto allocate = [&](std::size_t count) -> std::uint32_t {
        if (count == 0) return kEndOfChain;
        const auto first = static_cast<std::uint32_t>(next);
        for (std::size_t i = 0; i + 1 < count; ++i, ++next)
            fat[next] = static_cast<std::uint32_t>(next + 1);
        fat[next++] = kEndOfChain;
        return first;
    };
    const std::uint32_t dir_start = allocate(dir_sectors);
    const std::uint32_t minifat_start = allocate(minifat_sectors);
    const std::uint32_t ministream_start = allocate(ministream_sectors);

    // Streams: small ones into the mini stream, the others into sectors of their own.
    std::vector<std::uint32_t> minifat(minifat_sectors * per_sector, kFreeSect);
    std::size_t mini_next = 0;
    for (std::size_t i = 1; i < dir.size(); ++i) {
        const Node* n = dir[i].node;
        const std::size_t size = static_cast<std::size_t>(n->data.size());
        if (n->is_storage || size == 0) continue;
        if (size >= kMiniStreamCutoff) {
            const std::size_t count = ceil_div(size, ss);
            dir[i].start = allocate(count);
            if (n->data.in_memory())
                image.tail.push_back({std::span<const std::uint8_t>(n->data.memory()), nullptr});
            else
                image.tail.push_back({{}, &n->data});
            if (const std::size_t pad = count * ss - size) image.tail.push_back({{kZeros, pad}, nullptr});
        } else {
            const std::size_t count = ceil_div(size, kMiniSectorSize);
            dir[i].start = static_cast<std::uint32_t>(mini_next);
            for (std::size_t k = 0; k + 1 < count; ++k)
                minifat[mini_next + k] = static_cast<std::uint32_t>(mini_next + k + 1);
            minifat[mini_next + count - 1] = kEndOfChain;
            std::size_t got = 0;
            const HRESULT hr = n->data.read(0, sector(ministream_start) + mini_next * kMiniSectorSize, size, got);
            if (FAILED(hr)) return hr;
            if (got != size) return STG_E_READFAULT;
            mini_next += count;
        }
    }
    dir[0].start = ministream_sectors ? ministream_start : kEndOfChain;
    dir[0].size = mini_sectors * kMiniSectorSize;

    // Directory entries; unused entries at the end have no siblings and no child.
    std::uint8_t* d = sector(dir_start);
    for (std::size_t i = 0; i < dir_sectors * (ss / kDirEntrySize); ++i) {
        std::uint8_t* e = d + i * kDirEntrySize;
        put32(e + 68, kNoStream);
        put32(e + 72, kNoStream);
        put32(e + 76, kNoStream);
        if (i >= dir.size()) continue;
        const DirOut& o = dir[i];
        const Node* n = o.node;
        const std::u16string_view name = i == 0 ? std::u16string_view(u"Root Entry") : std::u16string_view(n->name);
        for (std::size_t k = 0; k < name.size() && k < kMaxNameLength; ++k)
            put16(e + 2 * k, name[k]);
        put16(e + 64, static_cast<std::uint16_t>((std::min(name.size(), kMaxNameLength) + 1) * 2));
        e[66] = i == 0 ? kTypeRoot : (n->is_storage ? kTypeStorage : kTypeStream);
        e[67] = o.red ? 0 : 1;
        put32(e + 68, o.left);
        put32(e + 72, o.right);
        put32(e + 76, o.child);
        if (n->is_storage) {
            put_guid(e + 80, n->clsid);
            put32(e + 96, n->state_bits);
            if (i != 0) put_time(e + 100, n->ctime);
            put_time(e + 108, n->mtime);
        }
        put32(e + 116, o.start);
        put64(e + 120, o.size);
    }

    for (std::size_t i = 0; i < minifat.size(); ++i)
        put32(sector(minifat_start) + 4 * i, minifat[i]);
    for (std::size_t i = 0; i < fat.size(); ++i)
        put32(sector(base + i / per_sector) + 4 * (i % per_sector), fat[i]);

    // The header and the FAT sector list (DIFAT).
    std::uint8_t* h = image.head.data();
    std::memcpy(h, kSignature, 8);
    put16(h + 24, 0x003E);
    put16(h + 26, 3);
    put16(h + 28, 0xFFFE);
    put16(h + 30, 9);
    put16(h + 32, 6);
    put32(h + 44, static_cast<std::uint32_t>(nfat));
    put32(h + 48, dir_start);
    put32(h + 56, kMiniStreamCutoff);
    put32(h + 60, minifat_sectors ? minifat_start : kEndOfChain);
    put32(h + 64, static_cast<std::uint32_t>(minifat_sectors));
    put32(h + 68, ndifat ? static_cast<std::uint32_t>(first_difat) : kEndOfChain);
    put32(h + 72, static_cast<std::uint32_t>(ndifat));
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        put32(h + 76 + 4 * i, i < nfat ? static_cast<std::uint32_t>(base + i) : kFreeSect);
    std::size_t listed = std::min(nfat, kHeaderDifatEntries);
    for (std::size_t k = 0; k < ndifat; ++k) {
        std::uint8_t* s = sector(first_difat + k);
        for (std::size_t j = 0; j < per_sector - 1; ++j)
            put32(s + 4 * j, listed < nfat ? static_cast<std::uint32_t>(base + listed++) : kFreeSect);
        put32(s + 4 * (per_sector - 1), k + 1 < ndifat ? static_cast<std::uint32_t>(first_difat + k + 1) : kEndOfChain);
    }
    return S_OK;
}

}  // namespace platform::cfb
