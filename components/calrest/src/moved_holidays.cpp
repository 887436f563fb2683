#include "moved_holidays.h"

#include <platform/com/build_tree.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/module.h>
#include <platform/com/variant.h>
#include <platform/registry.h>
#include <platform/text/convert.h>
#include <platform/xml/dom.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

namespace calrest {

namespace {

constexpr const char16_t* kHolidayFileKey = u"Software\\QUELLARCorp\\Velta-X\\HolidayFile";
constexpr const char16_t* kHappyMondayValue = u"HappyMonday";
constexpr const char* kShippedList = "holidays/happymonday.xml";
// The longest registered location taken, in UTF-16 code units (a path of the system's length).
constexpr DWORD kMaxLocationChars = 4096;
// The masters keep their lists with 16-bit counts: elements past this many are not taken.
constexpr std::size_t kMaxElements = std::numeric_limits<std::int16_t>::max();

// Used from the apartment thread only; the lock merely keeps a stray second thread from
// tearing the snapshot.
std::mutex g_lock;
std::optional<MovedHolidayList> g_list;

char library_anchor;

// The registered location, or empty when there is none to use.
std::u16string registered_location()
{
    platform::RegKey key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kHolidayFileKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key.get(), kHappyMondayValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (size == 0 || size > (kMaxLocationChars + 1) * 2) return {};
    std::vector<BYTE> data(size);
    DWORD got = size;
    if (RegQueryValueEx(key.get(), kHappyMondayValue, nullptr, &type, data.data(), &got) != ERROR_SUCCESS) return {};
    std::u16string text;
    for (DWORD i = 0; i + 1 < std::min(got, size); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

std::optional<MovedHolidayEntry> read_element(IXMLDOMNode* node)
{
    const auto element = platform::ComPtr<IXMLDOMNode>(node).query<IXMLDOMElement>();
    if (!element) return std::nullopt;
    platform::ComPtr<IXMLDOMAttribute> date;
    const platform::Bstr name(u"date");
    if (element->getAttributeNode(name.get(), date.put()) != S_OK || !date) return std::nullopt;

    MovedHolidayEntry entry;  // -1 for every part that cannot be formed
    const platform::Bstr type(u"dateTime");
    platform::Variant value;
    SYSTEMTIME st{};
    if (SUCCEEDED(date->put_dataType(type.get())) && SUCCEEDED(date->get_nodeTypedValue(value.put())) &&
        value.get().vt == VT_DATE && VariantTimeToSystemTime(value.get().date, &st)) {
        entry.year = static_cast<std::int16_t>(st.wYear);
        entry.month = static_cast<std::int16_t>(st.wMonth);
        entry.day = static_cast<std::int16_t>(st.wDay);
    }
    return entry;
}

MovedHolidayList read_list(IXMLDOMDocument* document)
{
    MovedHolidayList list;
    platform::ComPtr<IXMLDOMNodeList> nodes;
    const platform::Bstr tag(u"YearHoliday");
    if (FAILED(document->getElementsByTagName(tag.get(), nodes.put())) || !nodes) return list;
    LONG length = 0;
    if (FAILED(nodes->get_length(&length)) || length <= 0) return list;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(length), kMaxElements);
    list.elements.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        platform::ComPtr<IXMLDOMNode> node;
        if (nodes->get_item(static_cast<LONG>(i), node.put()) != S_OK || !node) break;
        list.elements.push_back(read_element(node.get()));
    }
    return list;
}

// The load steps: the list becomes present after any load that answers a success code.
HRESULT load_list()
{
    platform::ComPtr<IXMLDOMDocument> document;
    HRESULT hr = platform::CreateXmlDocument(document.put());
    if (FAILED(hr) || !document) return FAILED(hr) ? hr : E_FAIL;
    const platform::Variant location(moved_holiday_location());
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = document->load(location.get(), &ok);
    if (FAILED(hr)) return hr;
    MovedHolidayList list = ok == VARIANT_TRUE ? read_list(document.get()) : MovedHolidayList{};
    std::lock_guard lock(g_lock);
    g_list = std::move(list);
    return hr;
}

std::u16string to_u16(const std::filesystem::path& p)
{
    return platform::utf8_to_utf16(p.string());
}

}  // namespace

HRESULT LoadMovedHolidays()
{
    {
        std::lock_guard lock(g_lock);
        if (g_list) return S_FALSE;
    }
    return load_list();
}

HRESULT ReloadMovedHolidays()
{
    {
        std::lock_guard lock(g_lock);
        g_list.reset();
    }
    return load_list();
}

std::optional<MovedHolidayList> moved_holidays()
{
    std::lock_guard lock(g_lock);
    return g_list;
}

bool append_dated_moved_holidays(std::vector<MovedHolidayEntry>& out, std::size_t limit)
{
    std::lock_guard lock(g_lock);
    if (!g_list) return false;
    out.reserve(std::min(out.size() + g_list->elements.size(), std::max(limit, out.size())));
    for (const auto& element : g_list->elements) {
        if (out.size() >= limit) break;
        if (element) out.push_back(*element);
    }
    return true;
}

bool moved_holidays_present()
{
    std::lock_guard lock(g_lock);
    return g_list.has_value();
}

std::size_t moved_holiday_count()
{
    std::lock_guard lock(g_lock);
    return g_list ? g_list->elements.size() : 0;
}

std::u16string moved_holiday_location()
{
    std::u16string registered = registered_location();
    return registered.empty() ? default_moved_holiday_location() : registered;
}

std::u16string default_moved_holiday_location()
{
    namespace fs = std::filesystem;
    if (const char* dir = std::getenv("VELTA_DATA_DIR"); dir && *dir) return to_u16(fs::path(dir) / kShippedList);
    const std::u16string self = platform::library_path_of(&library_anchor);
    if (!self.empty()) {
        const fs::path installed =
            fs::path(platform::utf16_to_utf8(self)).parent_path() / ".." / "share" / "velta-x" / "data" / kShippedList;
        std::error_code ec;
        if (fs::is_regular_file(installed, ec)) return to_u16(installed.lexically_normal());
    }
    // Run from a build folder: the checkout's data.
    const std::u16string checkout = platform::build_tree_data_dir(&library_anchor);
    if (!checkout.empty()) return to_u16(fs::path(platform::utf16_to_utf8(checkout)) / kShippedList);
    return to_u16(fs::path(kShippedList));
}

void moved_holidays_reset_for_tests()
{
    std::lock_guard lock(g_lock);
    g_list.reset();
}

}  // namespace calrest
