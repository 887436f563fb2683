#pragma once
// The host's web companion helpers as the view reaches them: a browser that records where it
// was sent and a shell helper with scripted searches and parameter answers.
#include <common/testing/browser_stub.h>
#include <platform/com/object.h>
#include <platform/com/variant.h>
#include <platform/ui/menu.h>

#include <deque>
#include <map>
#include <shellmate/shel_helper_stub.h>
#include <string>
#include <vector>

namespace arrowpane_test {

class RecordingBrowser final : public platform::ComObject<RecordingBrowser, common::testing::BrowserStub> {
public:
    std::vector<std::u16string> visits;  // "resume" for a Resume
    HRESULT Navigate(LPCWSTR uri) override { return visits.emplace_back(uri), S_OK; }
    HRESULT Resume() override { return visits.emplace_back(u"resume"), S_OK; }
};

class ScriptedShellHelper final : public platform::ComObject<ScriptedShellHelper, shellmate::ShelHelperStub> {
public:
    struct Search {
        std::u16string base;
        std::u16string templ;
        bool text = true;  // false: the parameter comes as no text
    };
    std::map<LONG, Search> searches;
    std::deque<std::pair<HRESULT, std::u16string>> inputs;  // the parameter dialog's answers
    int asked = 0;

    HRESULT put_SearchDirectory(BSTR) override { return S_OK; }
    HRESULT CreateSearchesMenu(LONG_PTR menu) override
    {
        AppendMenu(reinterpret_cast<HMENU>(menu), MF_STRING, 3840, u"百科");
        return S_OK;
    }
    HRESULT GetSearchesURL(LONG id, BSTR* url, VARIANT* param) override
    {
        auto it = searches.find(id);
        if (it == searches.end()) return E_INVALIDARG;
        *url = SysAllocString(it->second.base.c_str());
        VariantInit(param);
        if (it->second.text) {
            param->vt = VT_BSTR;
            param->bstrVal = SysAllocString(it->second.templ.c_str());
        } else {
            param->vt = VT_I4;
            param->lVal = 7;
        }
        return S_OK;
    }
    HRESULT DoParamInputDlg(HWND, BSTR* text) override
    {
        ++asked;
        *text = nullptr;
        if (inputs.empty()) return S_FALSE;
        auto [hr, typed] = inputs.front();
        inputs.pop_front();
        if (hr == S_OK) *text = SysAllocString(typed.c_str());
        return hr;
    }
};

}  // namespace arrowpane_test
