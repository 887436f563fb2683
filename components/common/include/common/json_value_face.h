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
//
// IQJsonText: the same values written onto a JSON writer (json_text.h), so that a parent writing
// its text writes its members' text in place, with no value built in between. E_NOTIMPL, with
// nothing written, when the object has no such description; after another failure the writer
// holds part of a value, which the caller takes back.
//
//   WriteJson        GetJsonValue's value
//   WriteBackupJson  GetBackupValue's value
//
// IQJsonRequestText: Get with its text written onto the caller's JSON writer rather than handed
// back as a string of its own, for a caller that puts the text into a larger one (a reply of
// megabytes that would otherwise be copied in whole, and read through once more to be sure it
// is JSON: a writer's text is). The same text and status Get answers; E_NOTIMPL, with nothing
// written and the status left alone, for a class the object does not answer this way (the
// caller asks Get then). After a failure the writer may hold part of a value, which the caller
// takes back.
#include <common/json_face.h>

#include <nlohmann/json_fwd.hpp>

namespace common {
class JsonWriter;
}

PLATFORM_INTERFACE(IQJsonValue, IQJson, "57600076-3A5C-4F18-A3D7-58F97CECFF5A")
{
    virtual HRESULT STDMETHODCALLTYPE GetJsonValue(nlohmann::json * value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetJsonValue(const nlohmann::json& value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBackupValue(nlohmann::json * value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBackupValue(const nlohmann::json& value) = 0;
};

PLATFORM_INTERFACE(IQJsonText, IQJsonValue, "A482DE84-3DB7-400E-8E72-785B50C82982")
{
    virtual HRESULT STDMETHODCALLTYPE WriteJson(common::JsonWriter * out) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBackupJson(common::JsonWriter * out) = 0;
};

PLATFORM_INTERFACE(IQJsonRequestText, IUnknown, "A016E1F0-AD0F-411A-A91D-8FA6C7DCB326")
{
    virtual HRESULT STDMETHODCALLTYPE GetOnto(BSTR className, common::JsonWriter * out, BSTR * status) = 0;
};
