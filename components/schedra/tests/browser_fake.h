#pragma once
// A browser as the host attaches it to the network objects: it shows a scripted address (or
// cannot tell one); nothing else of it is used by the pages.
#include <common/testing/browser_stub.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <algorithm>
#include <string>

namespace schedra_test {

class ScriptedBrowser final : public platform::ComObject<ScriptedBrowser, common::testing::BrowserStub> {
public:
    std::u16string source = u"about:blank";
    HRESULT answer = S_OK;  // a failure: the browser cannot tell its address

    HRESULT get_Source(LPWSTR* uri) override
    {
        *uri = nullptr;
        if (FAILED(answer)) return answer;
        *uri = static_cast<LPWSTR>(CoTaskMemAlloc((source.size() + 1) * sizeof(char16_t)));
        std::copy(source.c_str(), source.c_str() + source.size() + 1, *uri);
        return S_OK;
    }
};

}  // namespace schedra_test
