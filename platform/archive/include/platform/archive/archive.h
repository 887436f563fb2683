#pragma once
// An object archive over an IStream in the documented CArchive layout: little-endian integers
// and floating point, counted strings (8-bit, and UTF-16 behind the 0xFF 0xFFFE escape), counts
// (16-bit, escaping to 32 and 64 bits), run-time class records (0xFFFF new class with schema and
// name, 0x8000|index for a class already written, object indices for objects already written,
// 0 for a null object), the object-list, byte-array and string-list forms and the date-time
// span form.
//
// Reading trusts nothing: every count and length is checked against the bytes the stream still
// holds, and an object is created only when its class name is in the registry the caller
// supplies. Errors are thrown as ArchiveException; callers at an interface boundary catch it.
#include <platform/com/datetime.h>
#include <platform/com/guid.h>
#include <platform/com/types.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A schema with this bit set accepts objects stored with another schema; the loader asks
// Archive::object_schema() which one it is reading.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

class ArchiveException : public std::exception {
public:
    // The causes of the documented archive exception, plus stream failures (streamError, with hr).
    enum Cause { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, streamError };

    ArchiveException(Cause c, HRESULT hr = E_FAIL) : cause_(c), hr_(hr) {}
    Cause cause() const noexcept { return cause_; }
    HRESULT hr() const noexcept { return hr_; }
    const char* what() const noexcept override;

private:
    Cause cause_;
    HRESULT hr_;
};

class Archive;
class Serializable;

// A class that archives can store and (when registered) create.
struct RuntimeClass {
    std::string name;  // ASCII, as stored in files
    UINT schema = 0;   // with VERSIONABLE_SCHEMA when older schemas are accepted
    std::function<std::shared_ptr<Serializable>()> create;
};

// An object an archive can store: its class and its own archive form.
class Serializable {
public:
    virtual ~Serializable() = default;
    virtual const RuntimeClass& runtime_class() const = 0;
    virtual void serialize(Archive& ar) = 0;
};

// The classes a loading archive may create, by stored name. Nothing else is ever created.
class ArchiveClassRegistry {
public:
    // The class must outlive the registry (usually a static).
    void add(const RuntimeClass& cls) { classes_[cls.name] = &cls; }
    const RuntimeClass* find(std::string_view name) const;

private:
    std::map<std::string, const RuntimeClass*, std::less<>> classes_;
};

class Archive {
public:
    enum class Mode { store, load };
    static constexpr std::size_t kDefaultBufferSize = 4096;

    // The stream is used from its current position. classes may be null for archives that hold
    // no objects.
    Archive(IStream* stream, Mode mode, const ArchiveClassRegistry* classes = nullptr,
            std::size_t buffer_size = kDefaultBufferSize);
    // Flushes a storing archive that was not closed; errors are lost then, so call close().
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool is_storing() const noexcept { return mode_ == Mode::store; }
    bool is_loading() const noexcept { return mode_ == Mode::load; }
    // Writes what is buffered; a loading archive leaves the stream just after what it consumed.
    void flush();
    void close();

    // Raw bytes. read() answers fewer bytes at the end of the stream; read_exact() throws.
    void write(const void* data, std::size_t n);
    std::size_t read(void* data, std::size_t n);
    void read_exact(void* data, std::size_t n);
    // Bytes a loading archive can still read.
    std::uint64_t remaining() const;

    Archive& operator<<(std::uint8_t v);
    Archive& operator<<(std::int8_t v);
    Archive& operator<<(std::uint16_t v);
    Archive& operator<<(std::int16_t v);
    Archive& operator<<(std::uint32_t v);
    Archive& operator<<(std::int32_t v);
    Archive& operator<<(std::uint64_t v);
    Archive& operator<<(std::int64_t v);
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator>>(std::uint8_t& v);
    Archive& operator>>(std::int8_t& v);
    Archive& operator>>(std::uint16_t& v);
    Archive& operator>>(std::int16_t& v);
    Archive& operator>>(std::uint32_t& v);
    Archive& operator>>(std::int32_t& v);
    Archive& operator>>(std::uint64_t& v);
    Archive& operator>>(std::int64_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);

    // 16 bytes in the GUID's own field order, little-endian.
    void write_guid(const GUID& g);
    GUID read_guid();

    // Strings. write_string stores the UTF-16 form; write_ansi_string stores bytes (text in the
    // ANSI code page, CP932). read_string reads either form (8-bit text converted from CP932);
    // read_ansi_string answers the bytes (a UTF-16 form converted to CP932).
    void write_string(std::u16string_view s);
    void write_ansi_string(std::string_view bytes);
    std::u16string read_string();
    std::string read_ansi_string();

    // Counts: 16-bit, or 0xFFFF then 32-bit, or 0xFFFF 0xFFFFFFFF then 64-bit.
    void write_count(std::uint64_t n);
    std::uint64_t read_count();

    // Objects and their classes. read_object answers null for a stored null object, the same
    // object again for a reference to one already read, and a new object of a registered class
    // otherwise (badClass for a class that is not registered).
    void write_object(const Serializable* obj);
    std::shared_ptr<Serializable> read_object();
    template <typename T> std::shared_ptr<T> read_object_as()
    {
        auto o = read_object();
        if (!o) return nullptr;
        auto t = std::dynamic_pointer_cast<T>(o);
        if (!t) throw ArchiveException(ArchiveException::badClass);
        return t;
    }
    void write_class(const RuntimeClass& cls);
    // The class of the record that follows; *schema receives the stored schema.
    const RuntimeClass& read_class(UINT* schema = nullptr);
    // The schema of the object being loaded; answers it once, then (UINT)-1 as documented.
    UINT object_schema();
    void set_object_schema(UINT schema) { object_schema_ = schema; }

    // Collections in their archive forms.
    template <typename T> void write_object_list(const std::vector<std::shared_ptr<T>>& list)
    {
        write_count(list.size());
        for (const auto& o : list)
            write_object(o.get());
    }
    template <typename T> std::vector<std::shared_ptr<T>> read_object_list()
    {
        const std::uint64_t n = read_count();
        check_items(n, 2);
        std::vector<std::shared_ptr<T>> out;
        out.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i)
            out.push_back(read_object_as<T>());
        return out;
    }
    void write_byte_array(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> read_byte_array();
    void write_dword_array(std::span<const std::uint32_t> values);
    std::vector<std::uint32_t> read_dword_array();
    void write_string_list(const std::vector<std::u16string>& list);
    std::vector<std::u16string> read_string_list();

    // A date-time span: its 32-bit status, then the span in days.
    void write_date_time_span(const DateTimeSpan& span);
    DateTimeSpan read_date_time_span();
    // A whole-second time span in the operator form of the archive: 32-bit seconds.
    void write_time_span_seconds(std::int32_t seconds) { *this << seconds; }
    std::int32_t read_time_span_seconds()
    {
        std::int32_t s;
        *this >> s;
        return s;
    }

    // Throws endOfFile unless count items of at least item_size bytes each can still be read.
    void check_items(std::uint64_t count, std::uint64_t item_size) const;

private:
    void fill();
    void must_store() const;
    void must_load() const;
    void write_string_length(std::uint64_t n, bool unicode);
    std::uint64_t read_string_length(bool& unicode);
    // A class record or class reference (answered), or an object index (null answered).
    const RuntimeClass* read_tag(UINT& stored_schema, std::uint32_t& object_index);

    IStream* stream_;
    Mode mode_;
    const ArchiveClassRegistry* classes_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0;            // next byte in buf_
    std::size_t end_ = 0;            // loading: bytes valid in buf_
    std::uint64_t stream_left_ = 0;  // loading: bytes not yet pulled into the buffer
    bool closed_ = false;

    std::uint32_t map_count_ = 1;
    std::unordered_map<const void*, std::uint32_t> store_map_;
    struct Loaded {
        const RuntimeClass* cls = nullptr;
        std::shared_ptr<Serializable> obj;
    };
    std::vector<Loaded> load_array_;
    std::unordered_map<const RuntimeClass*, UINT> stored_schemas_;
    UINT object_schema_ = static_cast<UINT>(-1);
    int nesting_ = 0;
};

}  // namespace platform
