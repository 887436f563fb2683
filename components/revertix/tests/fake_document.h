#pragma once
// A small document that answers the JSON face the way the suite's documents do: Get answers its
// state for a category, Post rebuilds it. Every request is logged, and each can be made to fail.
#include <common/json_face.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>
#include <platform/storage/stream.h>

#include <functional>
#include <string>
#include <vector>

namespace revertix_test {

struct Request {
    std::u16string kind;  // "GET" or "POST"
    std::u16string category;
    std::u16string json;
};

class FakeDocument : public platform::ComObject<FakeDocument, IQJson, IPersistStreamInit> {
public:
    // The stream form: the state's UTF-16 code units, low byte first.
    HRESULT GetClassID(CLSID* id) override
    {
        *id = GUID_NULL;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream* stream, BOOL clear_dirty) override
    {
        saved_with_clear_dirty = clear_dirty;
        if (FAILED(save_result)) return save_result;
        if (clear_dirty) dirty = false;
        std::string bytes;
        for (char16_t c : state) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        ULONG written = 0;
        return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }

    HRESULT GetJson(BSTR* json) override
    {
        *json = platform::bstr_from(state);
        return S_OK;
    }
    HRESULT SetJson(BSTR json) override
    {
        state = platform::bstr_view(json);
        return S_OK;
    }
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override
    {
        log.push_back({u"GET", std::u16string(platform::bstr_view(className)), state});
        note_status(status);
        if (on_get) on_get();
        if (FAILED(get_result)) return get_result;
        if (answer_nothing) return S_OK;
        *json = platform::bstr_from(answer_empty ? std::u16string() : state);
        return S_OK;
    }
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override
    {
        log.push_back(
            {u"POST", std::u16string(platform::bstr_view(className)), std::u16string(platform::bstr_view(json))});
        note_status(status);
        if (on_post) on_post();
        if (FAILED(post_result)) return post_result;
        state = platform::bstr_view(json);
        dirty = true;  // rebuilt: changed, as far as the document knows
        if (status) {
            SysFreeString(*status);
            *status = platform::bstr_from(u"done");
        }
        return S_OK;
    }

    // The engine hands over an allocated empty text (not a null BSTR) for the status.
    void note_status(BSTR* status)
    {
        if (!status || !*status || SysStringLen(*status) != 0) status_was_empty = false;
    }

    std::u16string state = u"{\"v\":0}";
    HRESULT get_result = S_OK;
    HRESULT post_result = S_OK;
    HRESULT save_result = S_OK;
    BOOL saved_with_clear_dirty = -1;
    bool dirty = false;  // changed since the last save (IsDirty)
    bool answer_empty = false;    // Get succeeds with an empty text
    bool answer_nothing = false;  // Get succeeds without a text
    bool status_was_empty = true;  // every request so far came with an empty status text
    std::function<void()> on_get, on_post;
    std::vector<Request> log;
};

}  // namespace revertix_test
