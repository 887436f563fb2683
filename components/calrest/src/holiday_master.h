#pragma once
// HolidayMaster<Derived, K>: what the yearly and weekly holiday masters share, one template over
// the kind of master (as CMasterLib<K> is for the libraries): the table of day flags with its
// getter and setter, the copies (Clone, Copy), the XML members and text, the stream form of the
// flags, the JSON face and the event source. Derived adds what its kind has beyond the flags.
//
// K describes the table; a flag is named by the two arguments of get/put_IsHoliday:
//   using Interface                                IYMaster or IWMaster
//   kFlagCount                                     the number of flags
//   kEvents                                        the event interface of the source
//   static HolidayArgs args(std::size_t i)         the arguments that name flag i
//   static int index(SHORT a0, SHORT a1)           the flag they name; -1 when refused
//   kXml[2]                                        XML attributes, in the order written, and the
//                                                  argument each holds
//   kXmlLoadClears                                 whether InitFromXml starts from clear flags
//   kTextList, kTextItem, kText[2]                 the holiday text's element names and attributes
//   static std::size_t text_index(std::size_t j)   the flag at the j-th place of the text
//   static const CLSID& page()                     the master's property page
#include <common/base64.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/stock_frame.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/ui/service.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calrest_strings.h"
#include "master_faces.h"
#include "xml_util.h"

namespace calrest {

// The two arguments of get/put_IsHoliday, in their order.
using HolidayArgs = std::array<SHORT, 2>;

// An attribute of the XML or text form and the argument it holds.
template <typename Name> struct ArgName {
    Name name;
    int arg;
};

template <typename Derived, typename K>
class HolidayMaster : public common::PersistentObject<Derived, platform::DispatchImpl<Derived, typename K::Interface>,
                                                      platform::SupportErrorInfoImpl<uuidof<typename K::Interface>()>,
                                                      platform::ConnectionPointContainerImpl<Derived>,
                                                      common::IQReleaseCheckImpl<Derived>, MasterXmlImpl<Derived>,
                                                      common::IQJsonImpl<Derived>> {
public:
    static constexpr std::size_t kFlagCount = K::kFlagCount;
    using Flags = std::array<std::uint8_t, kFlagCount>;

    HolidayMaster() : events_(static_cast<IConnectionPointContainer*>(this), K::kEvents) {}

    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }
    const Flags& flags() const { return flags_; }

    HRESULT get_IsHoliday(SHORT a0, SHORT a1, LONG* pVal) override
    {
        const int index = K::index(a0, a1);
        if (index < 0) return E_INVALIDARG;
        if (!pVal) return E_POINTER;
        *pVal = flags_[static_cast<std::size_t>(index)] ? 1 : 0;
        return S_OK;
    }
    HRESULT put_IsHoliday(SHORT a0, SHORT a1, LONG newVal) override
    {
        const int index = K::index(a0, a1);
        if (index < 0) return E_INVALIDARG;
        flags_[static_cast<std::size_t>(index)] = newVal ? 1 : 0;
        this->dirty_ = true;
        return S_OK;
    }

    // A new master of the kind with these flags, set one by one through its face (and so
    // modified); what Derived holds beyond the flags is the new master's own.
    HRESULT Clone(IUnknown** ppUnk) override
    {
        if (!ppUnk) return E_POINTER;
        *ppUnk = nullptr;
        platform::ComPtr<typename K::Interface> copy;
        const HRESULT hr = Derived::create_instance(nullptr, uuidof<typename K::Interface>(), copy.put_void());
        if (FAILED(hr)) return hr;
        for (std::size_t i = 0; i < kFlagCount; ++i) {
            const HolidayArgs a = K::args(i);
            if (const HRESULT hs = copy->put_IsHoliday(a[0], a[1], flags_[i] ? 1 : 0); FAILED(hs)) return hs;
        }
        return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
    }

    // Every flag of another master of the kind, read through its face; a flag that cannot be
    // read leaves this master as it was.
    HRESULT Copy(IUnknown* pOrgUnk) override
    {
        if (!pOrgUnk) return S_FALSE;
        platform::ComPtr<typename K::Interface> source;
        if (FAILED(pOrgUnk->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
        Flags copied{};
        for (std::size_t i = 0; i < kFlagCount; ++i) {
            const HolidayArgs a = K::args(i);
            LONG value = 0;
            if (const HRESULT hr = source->get_IsHoliday(a[0], a[1], &value); FAILED(hr)) return hr;
            copied[i] = value ? 1 : 0;
        }
        flags_ = copied;
        return S_OK;
    }

    // The master's page over this master in the stock frame, owned by hOleWnd or else by the
    // active window: the frame's result, E_FAIL without the stock page library. The page edits
    // the master directly, so a cancelled frame keeps the clicks.
    HRESULT ShowProperty(HWND hOleWnd) override
    {
        IUnknown* self = this->controlling_unknown();
        const std::u16string caption(strings::kHolidayCaption);
        const CLSID& page = K::page();
        return common::ShowStockPropertyFrame(hOleWnd ? hOleWnd : GetActiveWindow(), caption.c_str(), &self, 1, &page,
                                              1, self);
    }

    // Sets the flag of every "Holiday" element below the node; an element whose attributes
    // are missing or name no flag is passed over. The master is clean afterwards.
    HRESULT InitFromXml(IUnknown* node) override
    {
        if constexpr (K::kXmlLoadClears) flags_.fill(0);
        const auto parent = as_node(node);
        if (!parent) return S_FALSE;
        std::vector<platform::ComPtr<IXMLDOMNode>> children;
        if (!select_nodes(parent.get(), u"Holiday", children)) return S_FALSE;
        for (const auto& child : children) {
            const auto element = child.template query<IXMLDOMElement>();
            HolidayArgs a{};
            if (!element || !short_attribute(element.get(), K::kXml[0].name, a[K::kXml[0].arg]) ||
                !short_attribute(element.get(), K::kXml[1].name, a[K::kXml[1].arg]))
                continue;
            put_IsHoliday(a[0], a[1], 1);  // through Derived's own rules
        }
        this->dirty_ = false;
        return S_OK;
    }

    // One "Holiday" element below the node for every flag that is set, in flag order.
    HRESULT SetToXml(IUnknown* node) override
    {
        const auto parent = as_node(node);
        if (!parent) return S_FALSE;
        platform::ComPtr<IXMLDOMDocument> document;
        if (FAILED(parent->get_ownerDocument(document.put())) || !document) return S_FALSE;
        for (std::size_t i = 0; i < kFlagCount; ++i) {
            if (!flags_[i]) continue;
            const HolidayArgs a = K::args(i);
            platform::ComPtr<IXMLDOMElement> holiday;
            HRESULT hr = create_element(document.get(), u"Holiday", holiday);
            for (const auto& attribute : K::kXml)
                if (SUCCEEDED(hr))
                    hr = set_attribute(holiday.get(), attribute.name, platform::Variant(a[attribute.arg]));
            platform::ComPtr<IXMLDOMNode> added;
            if (SUCCEEDED(hr)) hr = parent->appendChild(holiday.get(), added.put());
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    // The holiday text (the first XML text): one item per flag that is set.
    std::u16string holiday_text() const
    {
        std::string text = "<" + std::string(K::kTextList) + ">\n";
        for (std::size_t j = 0; j < kFlagCount; ++j) {
            const std::size_t i = K::text_index(j);
            if (!flags_[i]) continue;
            const HolidayArgs a = K::args(i);
            text += "<" + std::string(K::kTextItem);
            for (const auto& attribute : K::kText)
                text += " " + std::string(attribute.name) + "=" + std::to_string(a[attribute.arg]);
            text += " />\n";
        }
        text += "</" + std::string(K::kTextList) + ">";
        return common::Utf8ToU16(text);
    }

    // The stream form is the flags; a short stream leaves the master as it was.
    HRESULT load_stream(IStream* pStm) override
    {
        if (!pStm) return E_POINTER;
        Flags flags{};
        const HRESULT hr = common::read_exact(pStm, flags);
        if (FAILED(hr)) return hr;
        flags_ = flags;
        this->dirty_ = false;
        return S_OK;
    }
    HRESULT save_stream(IStream* pStm, BOOL) override
    {
        if (!pStm) return E_POINTER;
        return common::write_all(pStm, flags_);
    }

    // JSON: the flags in "data" (Base64), and what Derived adds.
    common::Json json_value() const
    {
        common::Json j = common::Json::object();
        j["data"] = common::Base64Encode(flags_.data(), flags_.size());
        add_json(j);
        return j;
    }
    // Nothing changes unless the whole value is taken: "data" must decode to at least the
    // flags (bytes beyond them are ignored), and Derived must take its part.
    bool read_json(common::Json& j)
    {
        const std::string data = common::JsonGetString(j, "data", "");
        if (data.empty()) return false;
        const std::vector<std::uint8_t> flags = common::Base64Decode(data);
        if (flags.size() < kFlagCount || !take_json(j)) return false;
        std::copy_n(flags.begin(), kFlagCount, flags_.begin());
        return true;
    }

protected:
    // What Derived adds to the JSON value, and takes from it (false: refused, nothing taken).
    virtual void add_json(common::Json&) const {}
    virtual bool take_json(common::Json&) { return true; }

    HRESULT disp_ShowProperty(LONGLONG hOleWnd)
    {
        return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hOleWnd)));
    }

    Flags flags_{};

private:
    platform::ConnectionPoint events_;
    platform::ConnectionPoint* points_[1] = {&events_};
};

}  // namespace calrest
