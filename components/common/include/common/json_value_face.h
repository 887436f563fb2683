#pragma once
// IQJsonValue: the in-process side of IQJson. A parent that builds its JSON from its members'
// JSON takes and hands the members' values themselves through it, rather than writing each
// member's text only to parse it back one level up. Every member answers exactly what its text
// members would answer, parsed; E_NOTIMPL sends the caller to the text members instead (the
// helpers of object_json.h and json_helpers.h do so).
//
//   GetJsonValue    the value GetJson writes
//   SetJsonValue    what SetJson does with the value's text
//   GetBackupValue  the value Get answers under "jsonbackup"
//   SetBackupValue  what Post does under "jsonbackup" with the value's text
#include <common/json_face.h>

#include <nlohmann/json_fwd.hpp>

PLATFORM_INTERFACE(IQJsonValue, IQJson, "57600076-3A5C-4F18-A3D7-58F97CECFF5A")
{
    virtual HRESULT STDMETHODCALLTYPE GetJsonValue(nlohmann::json * value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetJsonValue(const nlohmann::json& value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBackupValue(nlohmann::json * value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBackupValue(const nlohmann::json& value) = 0;
};
