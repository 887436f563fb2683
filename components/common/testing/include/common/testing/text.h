#pragma once
// Test support: automation strings from UTF-8 literals, and the JSON text an object answers.
#include <common/text_convert.h>
#include <platform/com/hresult.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace common::testing {

inline platform::Bstr bstr(std::string_view utf8)
{
    return platform::Bstr::adopt(common::Utf8ToBstr(utf8));
}

// The JSON text an object's GetJson answers, as UTF-8.
template <typename J> std::string json_of(J* face)
{
    platform::Bstr text;
    EXPECT_EQ(face->GetJson(text.put()), S_OK);
    return common::BstrToUtf8(text.get());
}

}  // namespace common::testing
