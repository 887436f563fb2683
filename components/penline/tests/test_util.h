#pragma once
// Helpers shared by the object tests.
#include <common/testing/mem_stream.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penline_test {

// A new object of class C asked for interface I.
template <typename C, typename I> platform::ComPtr<I> make_object()
{
    platform::ComPtr<I> p;
    EXPECT_EQ(C::create_instance(nullptr, uuidof<I>(), p.put_void()), S_OK);
    return p;
}

using common::testing::MemStream;
using common::testing::stream_of;

using common::testing::bstr;
using common::testing::json_of;

}  // namespace penline_test
