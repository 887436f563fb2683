#pragma once
// Helpers shared by the object tests.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mem_stream.h"

namespace penline_test {

// A new object of class C asked for interface I.
template <typename C, typename I> platform::ComPtr<I> make_object()
{
    platform::ComPtr<I> p;
    EXPECT_EQ(C::create_instance(nullptr, uuidof<I>(), p.put_void()), S_OK);
    return p;
}

inline platform::ComPtr<MemStream> stream_of(std::vector<BYTE> bytes = {})
{
    return MemStream::make(std::move(bytes));
}

inline platform::Bstr bstr(const std::string& utf8)
{
    return platform::Bstr::adopt(common::Utf8ToBstr(utf8));
}

// The JSON text an object answers.
template <typename J> std::string json_of(J* face)
{
    platform::Bstr text;
    EXPECT_EQ(face->GetJson(text.put()), S_OK);
    return common::BstrToUtf8(text.get());
}

}  // namespace penline_test
