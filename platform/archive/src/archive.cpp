#include <platform/archive/archive.h>
#include <platform/text/convert.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;
constexpr std::size_t kMaxClassName = 64;
// Objects nest through their own archive forms; a hostile file must not exhaust the stack.
constexpr int kMaxNesting = 200;

template <typename T> void put_le(std::uint8_t* p, T v)
{
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
template <typename T> T get_le(const std::uint8_t* p)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u = static_cast<U>(u | (static_cast<U>(p[i]) << (8 * i)));
    return static_cast<T>(u);
}

}  // namespace

const char* ArchiveException::what() const noexcept
{
    switch (cause_) {
    case readOnly:
        return "archive: write to a loading archive";
    case writeOnly:
        return "archive: read from a storing archive";
    case endOfFile:
        return "archive: unexpected end of data";
    case badIndex:
        return "archive: bad object or class index";
    case badClass:
        return "archive: class not expected here";
    case badSchema:
        return "archive: unsupported schema";
    case streamError:
        return "archive: stream error";
    default:
        return "archive: error";
    }
}

const RuntimeClass* ArchiveClassRegistry::find(std::string_view name) const
{
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

Archive::Archive(IStream* stream, Mode mode, const ArchiveClassRegistry* classes, std::size_t buffer_size)
    : stream_(stream), mode_(mode), classes_(classes), buf_(std::max<std::size_t>(buffer_size, 16))
{
    if (!stream_) throw ArchiveException(ArchiveException::generic, E_POINTER);
    load_array_.push_back({});  // index 0 is the null object
    if (mode_ == Mode::load) {
        STATSTG st{};
        ULARGE_INTEGER here{};
        HRESULT hr = stream_->Stat(&st, STATFLAG_NONAME);
        if (SUCCEEDED(hr)) hr = stream_->Seek(make_large(0), STREAM_SEEK_CUR, &here);
        if (FAILED(hr)) throw ArchiveException(ArchiveException::streamError, hr);
        stream_left_ = st.cbSize.QuadPart > here.QuadPart ? st.cbSize.QuadPart - here.QuadPart : 0;
    }
}

Archive::~Archive()
{
    if (!closed_ && mode_ == Mode::store) {
        try {
            flush();
        } catch (...) {
        }
    }
}

void Archive::must_store() const
{
    if (mode_ != Mode::store) throw ArchiveException(ArchiveException::readOnly);
}
void Archive::must_load() const
{
    if (mode_ != Mode::load) throw ArchiveException(ArchiveException::writeOnly);
}

void Archive::flush()
{
    if (mode_ == Mode::store) {
        std::size_t done = 0;
        while (done < pos_) {
            ULONG put = 0;
            HRESULT hr = stream_->Write(buf_.data() + done, static_cast<ULONG>(pos_ - done), &put);
            if (FAILED(hr)) throw ArchiveException(ArchiveException::streamError, hr);
            if (put == 0) throw ArchiveException(ArchiveException::streamError, STG_E_MEDIUMFULL);
            done += put;
        }
        pos_ = 0;
    } else if (end_ > pos_) {
        // Give back what was buffered but not consumed.
        const auto unread = static_cast<std::int64_t>(end_ - pos_);
        HRESULT hr = stream_->Seek(make_large(-unread), STREAM_SEEK_CUR, nullptr);
        if (FAILED(hr)) throw ArchiveException(ArchiveException::streamError, hr);
        stream_left_ += static_cast<std::uint64_t>(unread);
        pos_ = end_ = 0;
    }
}

void Archive::close()
{
    if (closed_) return;
    flush();
    closed_ = true;
}

std::uint64_t Archive::remaining() const
{
    return mode_ == Mode::load ? stream_left_ + (end_ - pos_) : 0;
}

void Archive::check_items(std::uint64_t count, std::uint64_t item_size) const
{
    must_load();
    if (item_size && count > remaining() / item_size) throw ArchiveException(ArchiveException::endOfFile);
}

void Archive::fill()
{
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    while (end_ < buf_.size() && stream_left_ > 0) {
        ULONG got = 0;
        const auto want = static_cast<ULONG>(std::min<std::uint64_t>(buf_.size() - end_, stream_left_));
        HRESULT hr = stream_->Read(buf_.data() + end_, want, &got);
        if (FAILED(hr)) throw ArchiveException(ArchiveException::streamError, hr);
        if (got == 0) {
            stream_left_ = 0;
            break;
        }
        end_ += got;
        stream_left_ -= std::min<std::uint64_t>(got, stream_left_);
    }
}

void Archive::write(const void* data, std::size_t n)
{
    must_store();
    if (closed_) throw ArchiveException(ArchiveException::generic);
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        if (pos_ == buf_.size()) flush();
        const std::size_t k = std::min(n, buf_.size() - pos_);
        std::memcpy(buf_.data() + pos_, p, k);
        pos_ += k;
        p += k;
        n -= k;
    }
}

std::size_t Archive::read(void* data, std::size_t n)
{
    must_load();
    auto* p = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == end_) {
            fill();
            if (pos_ == end_) break;
        }
        const std::size_t k = std::min(n - done, end_ - pos_);
        std::memcpy(p + done, buf_.data() + pos_, k);
        pos_ += k;
        done += k;
    }
    return done;
}

void Archive::read_exact(void* data, std::size_t n)
{
    if (read(data, n) != n) throw ArchiveException(ArchiveException::endOfFile);
}

#define PLATFORM_ARCHIVE_INTEGER(T)                                                                                    \
    Archive& Archive::operator<<(T v)                                                                                  \
    {                                                                                                                  \
        std::uint8_t b[sizeof(T)];                                                                                     \
        put_le<T>(b, v);                                                                                               \
        write(b, sizeof b);                                                                                            \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Archive& Archive::operator>>(T& v)                                                                                 \
    {                                                                                                                  \
        std::uint8_t b[sizeof(T)];                                                                                     \
        read_exact(b, sizeof b);                                                                                       \
        v = get_le<T>(b);                                                                                              \
        return *this;                                                                                                  \
    }
PLATFORM_ARCHIVE_INTEGER(std::uint8_t)
PLATFORM_ARCHIVE_INTEGER(std::int8_t)
PLATFORM_ARCHIVE_INTEGER(std::uint16_t)
PLATFORM_ARCHIVE_INTEGER(std::int16_t)
PLATFORM_ARCHIVE_INTEGER(std::uint32_t)
PLATFORM_ARCHIVE_INTEGER(std::int32_t)
PLATFORM_ARCHIVE_INTEGER(std::uint64_t)
PLATFORM_ARCHIVE_INTEGER(std::int64_t)
#undef PLATFORM_ARCHIVE_INTEGER

Archive& Archive::operator<<(float v)
{
    return *this << std::bit_cast<std::uint32_t>(v);
}
Archive& Archive::operator<<(double v)
{
    return *this << std::bit_cast<std::uint64_t>(v);
}
Archive& Archive::operator>>(float& v)
{
    std::uint32_t u;
    *this >> u;
    v = std::bit_cast<float>(u);
    return *this;
}
Archive& Archive::operator>>(double& v)
{
    std::uint64_t u;
    *this >> u;
    v = std::bit_cast<double>(u);
    return *this;
}

void Archive::write_guid(const GUID& g)
{
    *this << static_cast<std::uint32_t>(g.Data1) << static_cast<std::uint16_t>(g.Data2)
          << static_cast<std::uint16_t>(g.Data3);
    write(g.Data4, 8);
}

GUID Archive::read_guid()
{
    GUID g{};
    std::uint32_t d1;
    std::uint16_t d2, d3;
    *this >> d1 >> d2 >> d3;
    g.Data1 = d1;
    g.Data2 = d2;
    g.Data3 = d3;
    read_exact(g.Data4, 8);
    return g;
}

void Archive::write_string_length(std::uint64_t n, bool unicode)
{
    if (unicode) *this << std::uint8_t{0xFF} << std::uint16_t{0xFFFE};
    if (n < 0xFF) {
        *this << static_cast<std::uint8_t>(n);
    } else if (n < 0xFFFE) {
        *this << std::uint8_t{0xFF} << static_cast<std::uint16_t>(n);
    } else if (n < 0xFFFFFFFFu) {
        *this << std::uint8_t{0xFF} << std::uint16_t{0xFFFF} << static_cast<std::uint32_t>(n);
    } else {
        *this << std::uint8_t{0xFF} << std::uint16_t{0xFFFF} << std::uint32_t{0xFFFFFFFFu} << n;
    }
}

std::uint64_t Archive::read_string_length(bool& unicode)
{
    unicode = false;
    std::uint8_t b;
    *this >> b;
    if (b < 0xFF) return b;
    std::uint16_t w;
    *this >> w;
    if (w == 0xFFFE) {
        unicode = true;
        *this >> b;
        if (b < 0xFF) return b;
        *this >> w;
    }
    if (w < 0xFFFF) return w;
    std::uint32_t d;
    *this >> d;
    if (d < 0xFFFFFFFFu) return d;
    std::uint64_t q;
    *this >> q;
    return q;
}

void Archive::write_string(std::u16string_view s)
{
    write_string_length(s.size(), true);
    std::vector<std::uint8_t> bytes(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        put_le<std::uint16_t>(bytes.data() + 2 * i, s[i]);
    write(bytes.data(), bytes.size());
}

void Archive::write_ansi_string(std::string_view bytes)
{
    write_string_length(bytes.size(), false);
    write(bytes.data(), bytes.size());
}

std::u16string Archive::read_string()
{
    bool unicode = false;
    const std::uint64_t n = read_string_length(unicode);
    check_items(n, unicode ? 2 : 1);
    if (!unicode) {
        std::string bytes(static_cast<std::size_t>(n), '\0');
        read_exact(bytes.data(), bytes.size());
        return cp932_to_utf16(bytes);
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * 2);
    read_exact(raw.data(), raw.size());
    std::u16string s(static_cast<std::size_t>(n), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = get_le<std::uint16_t>(raw.data() + 2 * i);
    return s;
}

std::string Archive::read_ansi_string()
{
    bool unicode = false;
    const std::uint64_t n = read_string_length(unicode);
    check_items(n, unicode ? 2 : 1);
    if (unicode) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * 2);
        read_exact(raw.data(), raw.size());
        std::u16string s(static_cast<std::size_t>(n), u'\0');
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = get_le<std::uint16_t>(raw.data() + 2 * i);
        return utf16_to_cp932(s);
    }
    std::string bytes(static_cast<std::size_t>(n), '\0');
    read_exact(bytes.data(), bytes.size());
    return bytes;
}

void Archive::write_count(std::uint64_t n)
{
    if (n < 0xFFFF) {
        *this << static_cast<std::uint16_t>(n);
    } else if (n < 0xFFFFFFFFu) {
        *this << std::uint16_t{0xFFFF} << static_cast<std::uint32_t>(n);
    } else {
        *this << std::uint16_t{0xFFFF} << std::uint32_t{0xFFFFFFFFu} << n;
    }
}

std::uint64_t Archive::read_count()
{
    std::uint16_t w;
    *this >> w;
    if (w != 0xFFFF) return w;
    std::uint32_t d;
    *this >> d;
    if (d != 0xFFFFFFFFu) return d;
    std::uint64_t q;
    *this >> q;
    return q;
}

void Archive::write_class(const RuntimeClass& cls)
{
    must_store();
    if (auto it = store_map_.find(&cls); it != store_map_.end()) {
        if (it->second < kBigObjectTag)
            *this << static_cast<std::uint16_t>(kClassTag | it->second);
        else
            *this << kBigObjectTag << (kBigClassTag | it->second);
        return;
    }
    if (cls.name.size() >= kMaxClassName) throw ArchiveException(ArchiveException::badClass);
    *this << kNewClassTag << static_cast<std::uint16_t>(cls.schema) << static_cast<std::uint16_t>(cls.name.size());
    write(cls.name.data(), cls.name.size());
    if (map_count_ >= kMaxMapCount) throw ArchiveException(ArchiveException::generic);
    store_map_[&cls] = map_count_++;
}

void Archive::write_object(const Serializable* obj)
{
    must_store();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    if (auto it = store_map_.find(obj); it != store_map_.end()) {
        if (it->second < kBigObjectTag)
            *this << static_cast<std::uint16_t>(it->second);
        else
            *this << kBigObjectTag << it->second;
        return;
    }
    write_class(obj->runtime_class());
    if (map_count_ >= kMaxMapCount) throw ArchiveException(ArchiveException::generic);
    store_map_[obj] = map_count_++;
    // The archive form is written by the object; storing does not change it.
    const_cast<Serializable*>(obj)->serialize(*this);
}

const RuntimeClass* Archive::read_tag(UINT& stored, std::uint32_t& object_index)
{
    must_load();
    std::uint16_t tag;
    *this >> tag;
    std::uint32_t ob_tag;
    if (tag == kBigObjectTag)
        *this >> ob_tag;
    else
        ob_tag = (static_cast<std::uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFF);
    if (!(ob_tag & kBigClassTag)) {
        object_index = ob_tag;
        return nullptr;
    }
    const RuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        std::uint16_t s, len;
        *this >> s >> len;
        if (len >= kMaxClassName) throw ArchiveException(ArchiveException::badClass);
        std::string name(len, '\0');
        read_exact(name.data(), len);
        // Only a class the caller registered is ever created.
        cls = classes_ ? classes_->find(name) : nullptr;
        if (!cls) throw ArchiveException(ArchiveException::badClass);
        stored = s;
        if ((cls->schema & ~VERSIONABLE_SCHEMA) != stored && !(cls->schema & VERSIONABLE_SCHEMA))
            throw ArchiveException(ArchiveException::badSchema);
        stored_schemas_[cls] = stored;
        if (load_array_.size() >= kMaxMapCount) throw ArchiveException(ArchiveException::generic);
        load_array_.push_back({cls, nullptr});
    } else {
        const std::uint32_t index = ob_tag & ~kBigClassTag;
        if (index == 0 || index >= load_array_.size() || !load_array_[index].cls)
            throw ArchiveException(ArchiveException::badIndex);
        cls = load_array_[index].cls;
        auto it = stored_schemas_.find(cls);
        stored = it != stored_schemas_.end() ? it->second : (cls->schema & ~VERSIONABLE_SCHEMA);
    }
    return cls;
}

const RuntimeClass& Archive::read_class(UINT* schema)
{
    UINT stored = 0;
    std::uint32_t index = 0;
    const RuntimeClass* cls = read_tag(stored, index);
    if (!cls) throw ArchiveException(ArchiveException::badIndex);
    if (schema) *schema = stored;
    return *cls;
}

std::shared_ptr<Serializable> Archive::read_object()
{
    UINT stored = 0;
    std::uint32_t index = 0;
    const RuntimeClass* cls = read_tag(stored, index);
    if (!cls) {
        // Null, or an object read before.
        if (index >= load_array_.size() || load_array_[index].cls) throw ArchiveException(ArchiveException::badIndex);
        return load_array_[index].obj;
    }
    if (!cls->create) throw ArchiveException(ArchiveException::badClass);
    if (nesting_ >= kMaxNesting) throw ArchiveException(ArchiveException::generic);
    std::shared_ptr<Serializable> obj = cls->create();
    if (!obj) throw ArchiveException(ArchiveException::generic, E_OUTOFMEMORY);
    if (load_array_.size() >= kMaxMapCount) throw ArchiveException(ArchiveException::generic);
    load_array_.push_back({nullptr, obj});
    const UINT saved = object_schema_;
    object_schema_ = stored;
    ++nesting_;
    try {
        obj->serialize(*this);
    } catch (...) {
        --nesting_;
        object_schema_ = saved;
        throw;
    }
    --nesting_;
    object_schema_ = saved;
    return obj;
}

UINT Archive::object_schema()
{
    const UINT s = object_schema_;
    object_schema_ = static_cast<UINT>(-1);
    return s;
}

void Archive::write_byte_array(std::span<const std::uint8_t> bytes)
{
    write_count(bytes.size());
    write(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> Archive::read_byte_array()
{
    const std::uint64_t n = read_count();
    check_items(n, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    read_exact(out.data(), out.size());
    return out;
}

void Archive::write_dword_array(std::span<const std::uint32_t> values)
{
    write_count(values.size());
    for (std::uint32_t v : values)
        *this << v;
}

std::vector<std::uint32_t> Archive::read_dword_array()
{
    const std::uint64_t n = read_count();
    check_items(n, 4);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(n));
    for (auto& v : out)
        *this >> v;
    return out;
}

void Archive::write_string_list(const std::vector<std::u16string>& list)
{
    write_count(list.size());
    for (const auto& s : list)
        write_string(s);
}

std::vector<std::u16string> Archive::read_string_list()
{
    const std::uint64_t n = read_count();
    check_items(n, 1);
    std::vector<std::u16string> out;
    out.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i)
        out.push_back(read_string());
    return out;
}

void Archive::write_date_time_span(const DateTimeSpan& span)
{
    *this << static_cast<std::int32_t>(span.GetStatus()) << span.value();
}

DateTimeSpan Archive::read_date_time_span()
{
    std::int32_t status;
    double days;
    *this >> status >> days;
    DateTimeSpan span(days);
    if (status < 0 || status > 2) throw ArchiveException(ArchiveException::generic);
    span.SetStatus(static_cast<DateTimeSpan::Status>(status));
    return span;
}

}  // namespace platform
