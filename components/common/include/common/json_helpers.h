#pragma once
// The JSON helper layer every persistent object shares: typed reads with a default in place of
// an exception, sub-object JSON through the sub-object's own JSON face, and the request
// protocol (Post/Get under a request key with the suite's status texts).
#include <common/json_face.h>
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace common {

using Json = nlohmann::json;

// Typed reads. Each looks the member up with mutable access, as every reader of the suite
// does: a missing member is added to `source` as null, and a null source becomes an empty
// object. Any failure answers the default.
bool JsonGetBool(Json& source, const std::string& name, bool def);
// Numbers (a floating value truncated toward zero) and booleans (1/0). A number outside the
// 32-bit range answers the default rather than a wrapped or undefined value.
int JsonGetInt(Json& source, const std::string& name, int def);
std::string JsonGetString(Json& source, const std::string& name, const std::string& def);
// A copy of the member; null on failure.
Json JsonGetValue(Json& source, const std::string& name);
// The same reads without touching `source`, for readers that take a value they do not own:
// they answer what the reads above answer, a missing member and a source that is no object
// reading as null. JsonGetValue answers the member itself, not a copy.
bool JsonGetBool(const Json& source, const std::string& name, bool def);
int JsonGetInt(const Json& source, const std::string& name, int def);
std::string JsonGetString(const Json& source, const std::string& name, const std::string& def);
const Json& JsonGetValue(const Json& source, const std::string& name);

// The JSON of a sub-object through its IQJson face; null without one. A text that does not
// parse raises nlohmann::json::parse_error to the caller.
Json JsonFromSubObject(IUnknown* object);
// Hands the value to the sub-object's SetJson as compact text. Answers 1 on success and when
// the object has no JSON face, 0 when SetJson fails or the value cannot be written.
int SubObjectFromJson(IUnknown* object, const Json& value);

// Status texts of the request protocol.
namespace json_status {
// "POST-[key]処理が正常に実行されました(Velta-X64)", and the same with "GET".
std::u16string Success(std::u16string_view kind, std::u16string_view key);
// "POST-[key]処理を実行中にエラーが発生しました(Velta-X64)", and the same with "GET".
std::u16string Failure(std::u16string_view kind, std::u16string_view key);
// "POST処理で定義されていないクラスが指定されました(Velta-X64)", and the same with "GET".
std::u16string UndefinedClass(std::u16string_view kind);
// "POST-[key]処理中にJson変換ができませんでした(Velta-X64)"; without a key
// "POST処理中にJson変換ができませんでした(Velta-X64)". The same with "GET".
std::u16string NotConvertible(std::u16string_view kind, std::u16string_view key = {});
}  // namespace json_status

// The deepest arrays and objects may nest in a JSON text the suite reads. No document of the
// suite comes near it; the walks over a value (writing it, handing it to sub-objects) recurse,
// so deeper text is refused before a value is made of it.
inline constexpr std::size_t kMaxJsonDepth = 256;
// True when a JSON text nests arrays and objects deeper than kMaxJsonDepth (brackets inside
// strings do not count). It looks at the text only; whether it parses is the parser's matter.
bool JsonTooDeep(std::string_view text);
// The value of a JSON text; discarded when it does not parse or nests too deeply. Every reader
// of JSON text in the suite parses through this (or JsonParseOrThrow).
Json JsonParse(std::string_view text);
// The same, raising JsonDepthError for a text nested too deeply and nlohmann's parse_error for
// one that does not parse.
struct JsonDepthError : std::runtime_error {
    JsonDepthError() : std::runtime_error("JSON text nested deeper than 256 levels") {}
};
Json JsonParseOrThrow(std::string_view text);
// The value of a UTF-16 text: what JsonParse gives for the text's UTF-8 (each lone surrogate
// U+FFFD), read from the code units without converting the text first.
Json JsonParse16(std::u16string_view text);

// Deferred arrays: a document's text of megabytes is mostly a few long lists, read element by
// element into new objects. Read as one value, each element becomes a tree of its own held until
// the whole text is read, and taking those trees apart again cost as much as making them.
//
// With a rule, the arrays it names are checked as they would be read (a text that would not
// read is discarded as before) but left as text: the value holds a marker in their place, and
// JsonForEachElement reads their elements one at a time. The rule is asked for every array value
// of an object member within the first four levels, with the path of member names to it (an
// empty name for an array element). The markers refer to the text, which must outlive the value,
// and only readers that take them through JsonForEachElement may be handed such a value.
using JsonDeferRule = std::function<bool(const std::vector<std::string>& path)>;
Json JsonParse16(std::u16string_view text, const JsonDeferRule& defer);
// Whether the value is the marker of a deferred array.
bool JsonIsDeferred(const Json& value);
// The elements of an array (deferred or not) in order; an object's members; any other value but
// null as the one element. Stops at, and answers false for, the first visit answering false; a
// deferred element that does not read also answers false.
bool JsonForEachElement(const Json& value, const std::function<bool(const Json&)>& visit);
// How many elements JsonForEachElement hands out.
std::size_t JsonElementCount(const Json& value);

// The members of like objects (the elements of a long list), each asked for by its place in a
// fixed list of names. Read from a deferred array's text, each element's members go straight
// into their places, read over the values the element before left there: no tree of the element
// is made and no member is looked up by name. Over a value, each place points at the object's
// member of that name. Either way a place answers what a lookup of its name in the element would
// (a member named twice taking its last value); members of other names are checked and dropped.
class JsonMembers {
public:
    static constexpr std::size_t kMaxPlaces = 64;
    // The names, each once, in ascending order (the order the suite writes its members in); the
    // list must outlive the object. At most kMaxPlaces.
    explicit JsonMembers(std::span<const std::string_view> names);
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    // The member's value; null when the object has none.
    const Json& operator[](std::size_t at) const { return has(at) ? *at_[at] : null_; }
    // Whether the object has the member, a null one too.
    bool has(std::size_t at) const { return at < names_.size() && at_[at] != nullptr; }
    // Points each place at the member of the object of that name (none for a value that is no
    // object).
    void point_at(const Json& object);

    // For the text reader: the place of a name (npos for another name), its value to read into,
    // and the places forgotten before an element.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t size() const { return names_.size(); }
    std::string_view name(std::size_t at) const { return names_[at]; }
    std::size_t place_of(std::string_view name, std::size_t hint) const;
    // The same for a name of ASCII code units, as it stands in the text.
    std::size_t place_of(std::u16string_view name, std::size_t hint) const;
    Json& store(std::size_t at);
    // Only the places of the names: objects of a few members (a colour, a date) are read by the
    // hundred thousand, each forgetting the one before.
    void forget() { std::fill_n(at_.begin(), names_.size(), nullptr); }

private:
    std::span<const std::string_view> names_;
    std::array<const Json*, kMaxPlaces> at_;  // the first names_.size() in use
    std::vector<Json> store_;  // the values read from text, made on first use
    Json null_;
};

// The elements JsonForEachElement hands out, each object's members taken into `members` and
// handed to `object`; an element that is no object is handed to `other` as its value. A deferred
// array's objects are read from its text member by member (see JsonMembers).
bool JsonForEachObject(const Json& value, JsonMembers& members, const std::function<bool(const JsonMembers&)>& object,
                       const std::function<bool(const Json&)>& other);
// The value as a boolean, an int (as JsonGetInt converts it) or a string, or the default: the
// typed reads above, of a value already found.
bool JsonBoolOf(const Json& value, bool def);
int JsonIntOf(const Json& value, int def);
std::string JsonStringOf(const Json& value, const std::string& def);

// The compact text of a value as a new BSTR (null when out of memory), and the value of a
// BSTR's text (discarded when it does not parse or nests too deeply). The JSON library's writer
// and parser are instantiated once, here, rather than in every unit that makes an IQJsonImpl class.
BSTR JsonToBstr(const Json& value);
Json JsonFromBstr(BSTR text);

// Text members written over the value members of the same face (IQJsonValue): GetJson answers
// GetJsonValue's value as compact text, SetJson hands the text's value to SetJsonValue (E_FAIL
// for a text that does not parse).
HRESULT JsonTextOfValue(IQJsonValue* face, BSTR* json);
HRESULT JsonValueOfText(IQJsonValue* face, BSTR json);

// Replaces *status (freeing what the caller passed in) with a new BSTR of `text`. A null
// status pointer is left alone.
void SetStatusText(BSTR* status, std::u16string_view text);

// True when className, as UTF-8, has exactly the bytes of key (case matters).
bool IsRequestKey(BSTR className, std::string_view key);

// Thrown by a reader (read_json) that refuses a text for a reason its caller tells the user
// about: JsonGuard answers the code.
struct JsonRefusal {
    HRESULT code;
};

// Runs a JSON step of an interface member: no exception leaves the interface.
template <typename Step> HRESULT JsonGuard(Step step) noexcept
{
    try {
        return step();
    } catch (const JsonRefusal& refusal) {
        return refusal.code;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// IQJsonImpl<T>: the JSON face of a class, over its JSON value. T offers
//   Json json_value() const      its whole state (GetJson)
//   bool read_json(Json& j)      takes a state (SetJson); false: refused, T is left as it was
//                                (one taking const Json& reads the value handed to SetJsonValue
//                                itself, without a copy)
// and may offer the description json_value is made from (json_text.h), which GetJson and the
// text face (IQJsonText) then write as text straight away:
//   void write_json(JsonWriter& out) const
// (or writes GetJson and SetJson itself instead). A class that takes requests names its key,
//   static constexpr std::string_view kJsonRequestKey = "timescale";
// and Post/Get run SetJson/GetJson under that key, answering the suite's status texts; a failed
// request answers E_FAIL, whatever the class's own code. A class without a key takes no
// requests: Post and Get do nothing and answer S_OK, or T::kJsonRequestAnswer where declared.
//
// The value face (IQJsonValue) runs the same two hooks without the text, as long as T leaves the
// text member it stands for as it is here: a class that writes GetJson, SetJson, Get or Post
// itself answers E_NOTIMPL there (its callers take the text path) unless it overrides the value
// member too, over the same code as its text member.
template <typename T> class IQJsonImpl : public IQJsonText {
public:
    using interface_type = IQJsonText;  // for the object template

    HRESULT STDMETHODCALLTYPE GetJson(BSTR* json) override
    {
        if constexpr (described()) {
            if (!json) return E_POINTER;
            *json = nullptr;
            return JsonGuard([&] {
                *json = JsonTextOf([this](JsonWriter& out) { static_cast<const T*>(this)->write_json(out); });
                return *json ? S_OK : E_OUTOFMEMORY;
            });
        } else if constexpr (requires(const T& t) { t.json_value(); }) {
            if (!json) return E_POINTER;
            *json = nullptr;
            return JsonGuard([&] {
                *json = JsonToBstr(static_cast<const T*>(this)->json_value());
                return *json ? S_OK : E_OUTOFMEMORY;
            });
        } else {
            return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE SetJson(BSTR json) override
    {
        if constexpr (requires(T& t, Json& j) { t.read_json(j); }) {
            return JsonGuard([&] {
                Json j = JsonFromBstr(json);
                if (j.is_discarded()) return E_FAIL;
                return static_cast<T*>(this)->read_json(j) ? S_OK : E_FAIL;
            });
        } else {
            return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE Post(BSTR className, BSTR json, BSTR* status) override
    {
        return request(u"POST", className, status, [&] { return static_cast<T*>(this)->SetJson(json); });
    }
    HRESULT STDMETHODCALLTYPE Get(BSTR className, BSTR* json, BSTR* status) override
    {
        return request(u"GET", className, status, [&] { return static_cast<T*>(this)->GetJson(json); });
    }

    HRESULT STDMETHODCALLTYPE GetJsonValue(Json* value) override
    {
        if constexpr (keeps_getjson() && requires(const T& t) { t.json_value(); }) {
            if (!value) return E_POINTER;
            return JsonGuard([&] {
                *value = static_cast<const T*>(this)->json_value();
                return S_OK;
            });
        } else {
            return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE SetJsonValue(const Json& value) override
    {
        if constexpr (keeps_setjson() && requires(T& t, const Json& j) { t.read_json(j); }) {
            // A reader that leaves its value as it is reads the caller's own.
            return JsonGuard([&] { return static_cast<T*>(this)->read_json(value) ? S_OK : E_FAIL; });
        } else if constexpr (keeps_setjson() && requires(T& t, Json& j) { t.read_json(j); }) {
            return JsonGuard([&] {
                Json j = value;
                return static_cast<T*>(this)->read_json(j) ? S_OK : E_FAIL;
            });
        } else {
            return E_NOTIMPL;
        }
    }
    // Get and Post under "jsonbackup" are GetJson and SetJson for a class of that request key.
    HRESULT STDMETHODCALLTYPE GetBackupValue(Json* value) override
    {
        if constexpr (keeps_get() && takes_backup_requests())
            return static_cast<T*>(this)->GetJsonValue(value);
        else
            return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetBackupValue(const Json& value) override
    {
        if constexpr (keeps_post() && takes_backup_requests())
            return static_cast<T*>(this)->SetJsonValue(value);
        else
            return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE WriteJson(JsonWriter* out) override
    {
        if constexpr (keeps_getjson() && described()) {
            if (!out) return E_POINTER;
            return JsonGuard([&] {
                static_cast<const T*>(this)->write_json(*out);
                return S_OK;
            });
        } else {
            return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE WriteBackupJson(JsonWriter* out) override
    {
        if constexpr (keeps_get() && takes_backup_requests())
            return static_cast<T*>(this)->WriteJson(out);
        else
            return E_NOTIMPL;
    }

private:
    static constexpr bool described()
    {
        return requires(const T& t, JsonWriter& out)
        {
            t.write_json(out);
        };
    }
    // True when T's member (looked up from T) is the one written here, not an override.
    static constexpr bool keeps_getjson()
    {
        return requires { requires std::is_same_v<decltype(&T::GetJson), decltype(&IQJsonImpl::GetJson)>; };
    }
    static constexpr bool keeps_setjson()
    {
        return requires { requires std::is_same_v<decltype(&T::SetJson), decltype(&IQJsonImpl::SetJson)>; };
    }
    static constexpr bool keeps_get()
    {
        return requires { requires std::is_same_v<decltype(&T::Get), decltype(&IQJsonImpl::Get)>; };
    }
    static constexpr bool keeps_post()
    {
        return requires { requires std::is_same_v<decltype(&T::Post), decltype(&IQJsonImpl::Post)>; };
    }
    static constexpr bool takes_backup_requests()
    {
        if constexpr (requires { T::kJsonRequestKey; })
            return std::string_view(T::kJsonRequestKey) == "jsonbackup";
        else
            return false;
    }

    template <typename Step> HRESULT request(std::u16string_view kind, BSTR className, BSTR* status, Step step)
    {
        if constexpr (requires { T::kJsonRequestKey; }) {
            constexpr std::string_view key = T::kJsonRequestKey;
            if (!IsRequestKey(className, key)) {
                SetStatusText(status, json_status::UndefinedClass(kind));
                return E_FAIL;
            }
            if (FAILED(step())) {
                SetStatusText(status, json_status::Failure(kind, platform::bstr_view(className)));
                return E_FAIL;
            }
            SetStatusText(status, json_status::Success(kind, Utf8ToU16(key)));
            return S_OK;
        } else if constexpr (requires { T::kJsonRequestAnswer; }) {
            return T::kJsonRequestAnswer;
        } else {
            return S_OK;
        }
    }
};

}  // namespace common
