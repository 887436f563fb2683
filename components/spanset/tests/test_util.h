#pragma once
// Helpers shared by the term tests: dates, holiday libraries and time scales made by class
// identifier, and a fixture with COM up and message boxes recorded.
#include <common/testing/mem_stream.h>
#include <common/testing/text.h>
#include <platform/com/com_ptr.h>
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <gtest/gtest.h>

#include <calrest/calrest.h>
#include <chronoruler/chronoruler.h>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "proj_template.h"

namespace spanset_test {

using common::testing::bstr;
using platform::ComPtr;
using spanset::CProjTemplate;

inline DATE date(int y, int m, int d)
{
    return platform::DateTime(y, m, d, 0, 0, 0).value();
}

template <typename I> ComPtr<I> create(REFCLSID clsid)
{
    ComPtr<I> out;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), out.put_void()), S_OK);
    return out;
}

// A yearly library whose entries each mark the (month, day) pairs given for them.
inline ComPtr<IYMasterLib> year_library(std::initializer_list<std::pair<const char16_t*, std::pair<int, int>>> entries)
{
    auto lib = create<IYMasterLib>(CLSID_YMasterLib);
    for (const auto& [name, day] : entries) {
        auto master = create<IYMaster>(CLSID_YMaster);
        master->put_IsHoliday(static_cast<SHORT>(day.second), static_cast<SHORT>(day.first), 1);
        EXPECT_EQ(lib->Add(platform::Bstr(name).get(), master.detach()), S_OK);  // taken over
    }
    return lib;
}

// A weekly library: "週休二日" (Saturday and Sunday) and "日曜" (Sunday only).
inline ComPtr<IWMasterLib> week_library()
{
    auto lib = create<IWMasterLib>(CLSID_WMasterLib);
    auto two = create<IWMaster>(CLSID_WMaster);
    two->put_IsHoliday(0, -1, 1);
    two->put_IsHoliday(6, -1, 1);
    EXPECT_EQ(lib->Add(platform::Bstr(u"週休二日").get(), two.detach()), S_OK);
    auto one = create<IWMaster>(CLSID_WMaster);
    one->put_IsHoliday(0, -1, 1);
    EXPECT_EQ(lib->Add(platform::Bstr(u"日曜").get(), one.detach()), S_OK);
    return lib;
}

inline ComPtr<IQTimeScale> as_time_scale(IUnknown* unk)
{
    ComPtr<IQTimeScale> scale;
    if (unk) unk->QueryInterface(scale.put());
    return scale;
}

inline LONG days_of(IQTimeScale* scale)
{
    LONG days = -1;
    EXPECT_EQ(scale->get_Days(&days), S_OK);
    return days;
}

inline DATE end_of(IQTimeScale* scale)
{
    DATE end = 0;
    EXPECT_EQ(scale->get_EndDate(&end), S_OK);
    return end;
}

// Every test runs with COM up and message boxes recorded, never shown.
class TermTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // A template over the given term, day slots.
    ComPtr<CProjTemplate> make_template(DATE start, DATE end)
    {
        auto t = CProjTemplate::make();
        t->put_StartDate(start);
        t->put_EndDate(end);
        return t;
    }

    // A new project's template over start .. start + days - 1 in the given slots, with a weekly
    // library (weekends, Sundays) and a yearly library of two masters attached.
    ComPtr<CProjTemplate> new_template(DATE start, LONG days, SHORT unit = 0, SHORT size = 1)
    {
        auto t = make_template(start, start + (days - 1));
        t->put_TimeUnit(unit);
        t->put_TimeScale(size);
        t->SetWeekMasterLib(week_library().get());
        t->SetYearMasterLib(year_library({{u"標準", {1, 1}}, {u"会社", {5, 1}}}).get());
        return t;
    }

    // The texts of the message boxes shown so far.
    std::vector<std::u16string> messages() const
    {
        std::vector<std::u16string> out;
        for (const auto& box : ui_->boxes)
            out.push_back(box.text);
        return out;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
};

}  // namespace spanset_test
