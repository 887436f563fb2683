#include <common/json_helpers.h>
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <common/object_json.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace common {

namespace {

// Bytes an ASCII text can copy as they are: everything but the control characters, the quote
// and the backslash. Bytes from 0x80 start or continue a multi-byte sequence.
constexpr std::array<bool, 128> kJsonTextPlain = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

// The length of the well-formed UTF-8 sequence at `at` (lead byte from 0x80 on), 0 when it is
// not one: no overlong form, no surrogate, nothing past U+10FFFF, no sequence cut short.
std::size_t json_text_sequence(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

// The JSON face that writes text, when the member has one.
platform::ComPtr<IQJsonText> json_text_face(IUnknown* member)
{
    platform::ComPtr<IQJsonText> face;
    if (member) member->QueryInterface(IID_IQJsonText, face.put_void());
    return face;
}

}  // namespace

// ---- the description ----

void JsonWriter::string(std::u16string_view text)
{
    // ASCII goes through as it is; anything else as ToUtf8 makes it.
    for (char16_t c : text)
        if (c >= 0x80) return string(std::string_view(ToUtf8(text)));
    char ascii[64];
    if (text.size() <= sizeof ascii) {
        for (std::size_t i = 0; i < text.size(); ++i)
            ascii[i] = static_cast<char>(text[i]);
        return string(std::string_view(ascii, text.size()));
    }
    string(std::string_view(ToUtf8(text)));
}

// ---- text ----

void JsonTextWriter::separate()
{
    // A value or a name follows another unless it opens its container or follows its name.
    if (out_.empty()) return;
    const char last = out_.back();
    if (last != '{' && last != '[' && last != ':') out_.push_back(',');
}

void JsonTextWriter::escaped(std::string_view s)
{
    out_.push_back('"');
    std::size_t i = 0;
    while (i < s.size()) {
        // The longest run that goes through as it is.
        std::size_t run = i;
        for (;;) {
            if (run == s.size()) break;
            const auto c = static_cast<unsigned char>(s[run]);
            if (c < 0x80) {
                if (!kJsonTextPlain[c]) break;
                ++run;
                continue;
            }
            const std::size_t length = json_text_sequence(s, run);
            if (length == 0) {
                // Not UTF-8: the library's own writer raises its error for it.
                (void)nlohmann::json(std::string(s)).dump();
                throw nlohmann::json::type_error::create(316, "invalid UTF-8", nullptr);
            }
            run += length;
        }
        out_.append(s.data() + i, run - i);
        if (run == s.size()) break;
        const char c = s[run];
        switch (c) {
        case '\b':
            out_.append("\\b");
            break;
        case '\t':
            out_.append("\\t");
            break;
        case '\n':
            out_.append("\\n");
            break;
        case '\f':
            out_.append("\\f");
            break;
        case '\r':
            out_.append("\\r");
            break;
        case '"':
            out_.append("\\\"");
            break;
        case '\\':
            out_.append("\\\\");
            break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char code[] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
            out_.append(code, sizeof code);
            break;
        }
        }
        i = run + 1;
    }
    out_.push_back('"');
}

void JsonTextWriter::begin_object()
{
    separate();
    out_.push_back('{');
}

void JsonTextWriter::end_object()
{
    out_.push_back('}');
}

void JsonTextWriter::begin_array()
{
    separate();
    out_.push_back('[');
}

void JsonTextWriter::end_array()
{
    out_.push_back(']');
}

void JsonTextWriter::key(std::string_view name)
{
    separate();
    escaped(name);
    out_.push_back(':');
}

void JsonTextWriter::null()
{
    separate();
    out_.append("null");
}

void JsonTextWriter::boolean(bool b)
{
    separate();
    out_.append(b ? "true" : "false");
}

void JsonTextWriter::integer(std::int64_t n)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, static_cast<std::size_t>(end - digits));
}

void JsonTextWriter::unsigned_integer(std::uint64_t n)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, static_cast<std::size_t>(end - digits));
}

void JsonTextWriter::number(double d)
{
    separate();
    if (!std::isfinite(d)) {
        out_.append("null");
        return;
    }
    // The library's own shortest form (and its "1.0", "1e+100" and "-0.0").
    std::array<char, 64> digits;
    const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), d);
    out_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void JsonTextWriter::string(std::string_view utf8)
{
    separate();
    escaped(utf8);
}

void JsonTextWriter::value(const nlohmann::json& v)
{
    using Type = nlohmann::json::value_t;
    switch (v.type()) {
    case Type::object:
        begin_object();
        for (const auto& [name, member] : v.items()) {
            key(name);
            value(member);
        }
        end_object();
        break;
    case Type::array:
        begin_array();
        for (const auto& element : v)
            value(element);
        end_array();
        break;
    case Type::string:
        string(std::string_view(v.get_ref<const std::string&>()));
        break;
    case Type::boolean:
        boolean(v.get<bool>());
        break;
    case Type::number_integer:
        integer(v.get<std::int64_t>());
        break;
    case Type::number_unsigned:
        unsigned_integer(v.get<std::uint64_t>());
        break;
    case Type::number_float:
        number(v.get<double>());
        break;
    case Type::null:
        null();
        break;
    default:
        // Binary data and a discarded value: as the library writes them.
        separate();
        out_.append(v.dump());
        break;
    }
}

void JsonTextWriter::object_json(IUnknown* member)
{
    if (const auto face = json_text_face(member)) {
        const std::size_t at = mark();
        if (SUCCEEDED(face->WriteJson(this))) return;
        rewind(at);
    }
    value(GetObjectJson(member));
}

void JsonTextWriter::object_backup(IUnknown* member)
{
    if (const auto face = json_text_face(member)) {
        const std::size_t at = mark();
        if (SUCCEEDED(face->WriteBackupJson(this))) return;
        rewind(at);
    }
    value(GetJsonBackup(member));
}

// ---- the value ----

JsonTreeWriter::JsonTreeWriter() : root_(std::make_unique<nlohmann::json>()) {}

JsonTreeWriter::~JsonTreeWriter() = default;

nlohmann::json& JsonTreeWriter::place()
{
    if (open_.empty()) return *root_;
    nlohmann::json& container = *open_.back();
    if (container.is_object()) return container[key_];
    container.push_back(nullptr);
    return container.back();
}

void JsonTreeWriter::begin_object()
{
    nlohmann::json& at = place();
    at = nlohmann::json::object();
    open_.push_back(&at);
}

void JsonTreeWriter::end_object()
{
    open_.pop_back();
}

void JsonTreeWriter::begin_array()
{
    nlohmann::json& at = place();
    at = nlohmann::json::array();
    open_.push_back(&at);
}

void JsonTreeWriter::end_array()
{
    open_.pop_back();
}

void JsonTreeWriter::key(std::string_view name)
{
    key_.assign(name);
}

void JsonTreeWriter::null()
{
    place() = nullptr;
}

void JsonTreeWriter::boolean(bool b)
{
    place() = b;
}

void JsonTreeWriter::integer(std::int64_t n)
{
    place() = n;
}

void JsonTreeWriter::unsigned_integer(std::uint64_t n)
{
    place() = n;
}

void JsonTreeWriter::number(double d)
{
    place() = d;
}

void JsonTreeWriter::string(std::string_view utf8)
{
    place() = std::string(utf8);
}

void JsonTreeWriter::value(const nlohmann::json& v)
{
    place() = v;
}

void JsonTreeWriter::object_json(IUnknown* member)
{
    place() = GetObjectJson(member);
}

void JsonTreeWriter::object_backup(IUnknown* member)
{
    place() = GetJsonBackup(member);
}

nlohmann::json JsonTreeWriter::take()
{
    open_.clear();
    nlohmann::json out = std::move(*root_);
    *root_ = nullptr;
    return out;
}

// ---- both ----

nlohmann::json JsonTreeOf(const JsonDescription& write)
{
    JsonTreeWriter tree;
    write(tree);
    return tree.take();
}

BSTR JsonTextOf(const JsonDescription& write, std::size_t* size_hint)
{
    // The UTF-8 text is only a step on the way to the BSTR: the thread keeps its buffer, so that
    // the next text of the same size finds its memory already there. A description may write a
    // member's text through the member's own face, which may write on this thread again.
    thread_local std::string kept;
    thread_local bool kept_in_use = false;
    std::string own;
    std::string& text = kept_in_use ? own : kept;
    const bool took = !kept_in_use;
    kept_in_use = true;
    struct Release {
        bool took;
        ~Release()
        {
            if (took) kept_in_use = false;
        }
    } release{took};
    text.clear();
    if (size_hint) text.reserve(*size_hint);
    JsonTextWriter out(text);
    write(out);
    if (size_hint) *size_hint = text.size();
    return Utf8ToBstr(text);
}

BSTR JsonToBstrSized(const nlohmann::json& value, std::size_t& size_hint)
{
    return JsonTextOf([&value](JsonWriter& out) { out.value(value); }, &size_hint);
}

}  // namespace common
