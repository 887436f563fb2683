#pragma once
// JSON text without the JSON value in between.
//
// A part writes its JSON once, as a sequence of events on a JsonWriter, and that one description
// serves both ways: JsonTextWriter appends the compact text straight away, exactly as the JSON
// library's dump() writes the value, and JsonTreeWriter builds the value for the callers that
// want a value. A project's text runs to megabytes and is written again at every undo step; the
// value in between was most of its cost.
//
// A description writes the members of each object in the order the library keeps them (sorted
// by name, byte by byte: "is_ext" before "is_extjson", "n2" before "name"), each name once; the
// tree does not care, the text does.
//
// Also: the compact text of a value written into a buffer sized beforehand, the caller keeping
// the size of its previous text of the same kind, so that a text of megabytes is not regrown and
// copied a dozen times on the way.
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace common {

// A member name written as a literal in the program: measured and checked once, when the program
// is compiled, so that writing it needs no look at its characters. A name that needs an escape,
// or a long one, is written the general way.
class JsonName {
public:
    // Names longer than this are written the general way.
    static constexpr std::size_t kPlainLimit = 32;

    template <std::size_t N> consteval JsonName(const char (&name)[N]) : data_(name)
    {
        // Measured as a string_view of the characters would measure it: up to the first NUL.
        while (size_ < N && name[size_] != '\0')
            ++size_;
        plain_ = size_ <= kPlainLimit;
        for (std::size_t i = 0; i < size_; ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') plain_ = false;
        }
        if (plain_)
            for (std::size_t i = 0; i < size_; ++i)
                bytes_[i] = name[i];
    }

    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    // Goes into the text as it is, quoted.
    bool plain() const { return plain_; }
    // A plain name's characters, the rest of the room zero: copied whole, in a fixed number of
    // steps, whatever the name's length.
    const char* bytes() const { return bytes_; }

private:
    char bytes_[kPlainLimit]{};
    const char* data_;
    std::size_t size_ = 0;
    bool plain_ = false;
};

// The names of a run of members that a description always writes together, one after another,
// each with a boolean or an integer (JsonWriter::members). Checked when the program is compiled:
// each name goes into the text as it is, and the run keeps the library's order. Each name's
// quoted text and colon is made here too, as bytes and as UTF-16, so that the text writer puts a
// whole run into its text with one addition and no look at a name's characters.
struct JsonRunName {
    // The longest quoted name with its colon: "name":
    static constexpr std::size_t kRoom = JsonName::kPlainLimit + 3;
    std::string_view name;
    std::size_t size = 0;  // of the quoted name and its colon
    char narrow[kRoom]{};
    char16_t wide[kRoom]{};
};

// A run's names as the writers take them.
struct JsonRun {
    const JsonRunName* names;
    std::size_t count;
};

template <std::size_t N> class JsonNames {
public:
    template <std::size_t... L>
    requires(sizeof...(L) == N) consteval JsonNames(const char (&... names)[L])
    {
        const std::string_view views[] = {std::string_view(names, L - 1)...};
        for (std::size_t i = 0; i < N; ++i) {
            const std::string_view name = views[i];
            if (name.size() != std::char_traits<char>::length(name.data()) || name.size() > JsonName::kPlainLimit)
                throw "a run's names are short literals";
            if (i > 0 && !(views[i - 1] < name)) throw "a run's names keep the library's order";
            JsonRunName& at = names_[i];
            at.name = name;
            at.size = name.size() + 3;
            at.narrow[0] = '"';
            for (std::size_t c = 0; c < name.size(); ++c) {
                const auto unit = static_cast<unsigned char>(name[c]);
                if (unit < 0x20 || unit >= 0x80 || unit == '"' || unit == '\\')
                    throw "a run's names go into the text as they are";
                at.narrow[c + 1] = name[c];
            }
            at.narrow[name.size() + 1] = '"';
            at.narrow[name.size() + 2] = ':';
            for (std::size_t c = 0; c < at.size; ++c)
                at.wide[c] = static_cast<char16_t>(at.narrow[c]);
        }
    }
    constexpr JsonRun run() const { return {names_, N}; }

private:
    JsonRunName names_[N];
};
template <std::size_t... L> JsonNames(const char (&... names)[L]) -> JsonNames<sizeof...(L)>;

// A value of such a run, with the kind member() gives a value of its type.
struct JsonScalar {
    enum class Kind : std::uint8_t { Boolean, Integer, Unsigned };
    template <std::integral T> constexpr JsonScalar(T v)
    {
        static_assert(!std::same_as<T, char> && !std::same_as<T, char16_t>, "a run's values are numbers");
        if constexpr (std::same_as<T, bool>) {
            kind = Kind::Boolean;
            bits = v ? 1 : 0;
        } else if constexpr (std::is_signed_v<T>) {
            kind = Kind::Integer;
            bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
        } else {
            kind = Kind::Unsigned;
            bits = static_cast<std::uint64_t>(v);
        }
    }
    std::uint64_t bits;
    Kind kind;
};

class JsonWriter {
public:
    virtual ~JsonWriter() = default;

    virtual void begin_object() = 0;
    virtual void end_object() = 0;
    virtual void begin_array() = 0;
    virtual void end_array() = 0;
    // The name of the next value, inside an object: a literal name, or any text.
    void key(JsonName name) { known_key(name); }
    template <typename S>
    requires(std::convertible_to<const S&, std::string_view> && !std::is_array_v<S>) void key(const S& name)
    {
        any_key(std::string_view(name));
    }
    virtual void any_key(std::string_view name) = 0;
    virtual void known_key(JsonName name) { any_key(name.view()); }
    // A member named by a literal with a value of one of the commonest kinds, in one call.
    virtual void known_integer(JsonName name, std::int64_t n)
    {
        known_key(name);
        integer(n);
    }
    virtual void known_unsigned(JsonName name, std::uint64_t n)
    {
        known_key(name);
        unsigned_integer(n);
    }
    virtual void known_boolean(JsonName name, bool b)
    {
        known_key(name);
        boolean(b);
    }

    // A run of members, each named by its run and valued by its scalar, in one call.
    template <std::size_t N, typename... T>
    requires(sizeof...(T) == N) void members(const JsonNames<N>& names, const T&... values)
    {
        const JsonScalar scalars[N] = {JsonScalar(values)...};
        known_members(names.run(), scalars);
    }
    virtual void known_members(JsonRun run, const JsonScalar* values);

    virtual void null() = 0;
    virtual void boolean(bool b) = 0;
    virtual void integer(std::int64_t n) = 0;
    virtual void unsigned_integer(std::uint64_t n) = 0;
    // Not finite: written as null, as the library writes it.
    virtual void number(double d) = 0;
    // UTF-8; text that is not well-formed UTF-8 raises the library's type_error, as dump() does.
    virtual void string(std::string_view utf8) = 0;
    // A whole value.
    virtual void value(const nlohmann::json& v) = 0;

    // A member object's JSON as GetObjectJson answers it (null without a JSON face).
    virtual void object_json(IUnknown* member) = 0;
    // A member object's backup JSON as GetJsonBackup answers it.
    virtual void object_backup(IUnknown* member) = 0;

    // UTF-16 text, as its UTF-8 (each lone surrogate U+FFFD, as ToUtf8 makes it).
    virtual void string16(std::u16string_view text);
    void string(std::u16string_view text) { string16(text); }
    void string(const char* utf8) { string(std::string_view(utf8)); }

    // A value of the type the JSON library gives the C++ value: booleans, signed and unsigned
    // integers, floating numbers and texts.
    void put(bool b) { boolean(b); }
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char16_t> && !std::same_as<I, char>) void put(I n)
    {
        if constexpr (std::is_signed_v<I>)
            integer(static_cast<std::int64_t>(n));
        else
            unsigned_integer(static_cast<std::uint64_t>(n));
    }
    void put(double d) { number(d); }
    void put(std::string_view utf8) { string(utf8); }
    void put(const char* utf8) { string(std::string_view(utf8)); }
    void put(const std::string& utf8) { string(std::string_view(utf8)); }
    void put(std::u16string_view text) { string(text); }
    void put(const std::u16string& text) { string(std::u16string_view(text)); }

    // A named member: key(name) then put(v).
    template <typename T> void member(JsonName name, const T& v)
    {
        if constexpr (std::same_as<T, bool>) {
            known_boolean(name, v);
        } else if constexpr (std::integral<T> && std::is_signed_v<T> && !std::same_as<T, char>) {
            known_integer(name, static_cast<std::int64_t>(v));
        } else if constexpr (std::integral<T> && !std::same_as<T, char16_t>) {
            known_unsigned(name, static_cast<std::uint64_t>(v));
        } else {
            known_key(name);
            put(v);
        }
    }
    template <typename S, typename T>
    requires(std::convertible_to<const S&, std::string_view> && !std::is_array_v<S>) void member(const S& name,
                                                                                                 const T& v)
    {
        any_key(std::string_view(name));
        put(v);
    }
};

// The compact text, appended to a string of UTF-8 bytes or of UTF-16 units: exactly the text of
// the value's dump(), or that text's UTF-16.
template <typename Char> class BasicJsonTextWriter final : public JsonWriter {
public:
    using Text = std::basic_string<Char>;
    explicit BasicJsonTextWriter(Text& out) : out_(out) {}

    void begin_object() override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void any_key(std::string_view name) override;
    void known_key(JsonName name) override;
    void known_integer(JsonName name, std::int64_t n) override;
    void known_unsigned(JsonName name, std::uint64_t n) override;
    void known_boolean(JsonName name, bool b) override;
    void known_members(JsonRun run, const JsonScalar* values) override;
    void null() override;
    void boolean(bool b) override;
    void integer(std::int64_t n) override;
    void unsigned_integer(std::uint64_t n) override;
    void number(double d) override;
    void string(std::string_view utf8) override;
    void string16(std::u16string_view text) override;
    void value(const nlohmann::json& v) override;
    // The member's own text through its IQJsonText face; without one, or when that fails, what
    // it wrote is taken back and its value (GetObjectJson) written instead.
    void object_json(IUnknown* member) override;
    void object_backup(IUnknown* member) override;
    using JsonWriter::string;

    // Where the text stands, and back to such a place.
    std::size_t mark() const { return out_.size(); }
    void rewind(std::size_t at) { out_.resize(at); }

private:
    void separate();
    // A separator goes before the next value or name: it neither opens its container nor
    // follows its name.
    bool after_value() const;
    // The separator if one is due, then the literal name quoted and its colon, at `to`.
    Char* put_known(Char* to, JsonName name) const;
    // The text quoted, after its separator and followed by `after` (unless 0), when it goes in
    // as it is; false, with nothing written, when it needs the general way.
    template <typename From> bool plain_quoted(std::basic_string_view<From> s, char after);
    void ascii(std::string_view s);
    void escaped(std::string_view utf8);
    void escaped16(std::u16string_view text);
    Text& out_;
};

extern template class BasicJsonTextWriter<char>;
extern template class BasicJsonTextWriter<char16_t>;
using JsonTextWriter = BasicJsonTextWriter<char>;
using JsonText16Writer = BasicJsonTextWriter<char16_t>;

// The value, built as it is written.
class JsonTreeWriter final : public JsonWriter {
public:
    JsonTreeWriter();
    ~JsonTreeWriter() override;
    JsonTreeWriter(const JsonTreeWriter&) = delete;
    JsonTreeWriter& operator=(const JsonTreeWriter&) = delete;

    void begin_object() override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void any_key(std::string_view name) override;
    void null() override;
    void boolean(bool b) override;
    void integer(std::int64_t n) override;
    void unsigned_integer(std::uint64_t n) override;
    void number(double d) override;
    void string(std::string_view utf8) override;
    void value(const nlohmann::json& v) override;
    void object_json(IUnknown* member) override;
    void object_backup(IUnknown* member) override;
    using JsonWriter::string;

    // The value written; the writer is empty afterwards.
    nlohmann::json take();

private:
    nlohmann::json& place();
    std::unique_ptr<nlohmann::json> root_;
    std::vector<nlohmann::json*> open_;
    std::string key_;
};

using JsonDescription = std::function<void(JsonWriter&)>;

// The value a description writes.
nlohmann::json JsonTreeOf(const JsonDescription& write);
// The compact text a description writes, as a new BSTR (null when out of memory); with a size
// hint, into room the size of the last text of the kind, the hint taking the new size. Raises
// what the description raises.
BSTR JsonTextOf(const JsonDescription& write, std::size_t* size_hint = nullptr);

}  // namespace common
