#pragma once
// Helpers the service tests share.
#include <platform/com/memory.h>

#include <string>

namespace spoolery_test {

// The text of a BSTR, which it frees.
inline std::u16string take(BSTR b)
{
    std::u16string s = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
    SysFreeString(b);
    return s;
}

}  // namespace spoolery_test
