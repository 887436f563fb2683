#pragma once
// Helpers shared by the time scale tests: dates, masters created by class identifier and a
// fixture that records message boxes.
#include <common/testing/mem_stream.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/datetime.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/storage/stream.h>
#include <platform/ui/service.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <calrest/calrest.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "time_scale.h"

namespace chrono_test {

using chronoruler::CQTimeScale;
using common::testing::bstr;
using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::le64f;
using common::testing::MemStream;
using platform::ComPtr;

inline DATE date(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return platform::DateTime(y, m, d, h, mi, s).value();
}

template <typename I> ComPtr<I> create(REFCLSID clsid)
{
    ComPtr<I> out;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), out.put_void()), S_OK);
    return out;
}

// A weekly master with every Saturday and Sunday marked.
inline ComPtr<IWMaster> weekend_master()
{
    auto week = create<IWMaster>(CLSID_WMaster);
    if (week) {
        week->put_IsHoliday(0, -1, 1);
        week->put_IsHoliday(6, -1, 1);
    }
    return week;
}

// A yearly master with the given (month, day) pairs marked.
inline ComPtr<IYMaster> year_master(std::initializer_list<std::pair<int, int>> days)
{
    auto year = create<IYMaster>(CLSID_YMaster);
    if (year)
        for (auto [m, d] : days)
            year->put_IsHoliday(static_cast<SHORT>(d), static_cast<SHORT>(m), 1);
    return year;
}

// Every test runs with COM initialised and message boxes recorded (never shown).
class TimeScaleTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    ComPtr<CQTimeScale> make_scale() { return CQTimeScale::make(); }

    // A day-unit axis from start over days, with the masters given (copied).
    ComPtr<CQTimeScale> day_axis(DATE start, LONG days, IUnknown* year = nullptr, IUnknown* week = nullptr)
    {
        auto ts = make_scale();
        EXPECT_EQ(ts->CreateFromDays(start, days, year, week, 0, 1), S_OK);
        return ts;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
};

inline Bytes saved_bytes(IPersistStreamInit* object)
{
    auto stream = MemStream::make();
    EXPECT_EQ(object->Save(stream.get(), FALSE), S_OK);
    return stream->data();
}

}  // namespace chrono_test
