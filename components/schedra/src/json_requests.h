#pragma once
// The request protocol of the network objects: an object serves the "current object" class of
// its kind (a node "cur_node", an activity "cur_act"), knows the list class of its kind ("node",
// "act") without serving it, and knows no other class.
#include <common/json_helpers.h>

#include <string_view>

namespace schedra {

// Runs `step` (SetJson for POST, GetJson for GET) for the served class and answers the suite's
// status text: success under the served key, failure under the class name as the caller passed
// it, or the undefined-class text.
template <typename Step>
HRESULT ObjectRequest(std::u16string_view kind, BSTR className, BSTR* status, std::string_view served,
                      std::string_view known, Step step)
{
    const bool current = common::IsRequestKey(className, served);
    if (!current && !common::IsRequestKey(className, known)) {
        common::SetStatusText(status, common::json_status::UndefinedClass(kind));
        return E_FAIL;
    }
    if (!current || FAILED(step())) {
        common::SetStatusText(status, common::json_status::Failure(kind, platform::bstr_view(className)));
        return E_FAIL;
    }
    common::SetStatusText(status, common::json_status::Success(kind, common::Utf8ToU16(served)));
    return S_OK;
}

}  // namespace schedra
