/*
 * One in-memory object answers three COM interfaces from its public members, so a test fills the
 * field table, the pages and the backup first and inspects them or the log afterwards. Field
 * numbers count from zero, and the text, format and info calls refuse a number outside the table.
 * Setters log before that check, so a refused write leaves an entry too, while the getters log
 * nothing. The backup text is separate from the field table: posting one replaces the stored text
 * and alters no field.
 */
#pragma once
// A host of system fields for the page and sheet tests: a table of fields (kind, caption, text,
// format), its own pages per field, a backup state under "jsonbackup", and a log of what the
// element, the pages and the sheet asked of it.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/enum.h>
#include <platform/com/object.h>

#include <map>
#include <string>
#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>
#include <vector>

namespace tablon_test {

// The strings are UTF-16 so that they can be copied straight into a BSTR; an empty one reaches the
// caller as an empty BSTR, not as null.
struct HostField {
    SHORT kind;
    std::u16string caption;
    std::u16string text;
    std::u16string format;
};

class FieldHost final : public platform::ComObject<FieldHost, IQSysObj, IQSysClass, IQJson> {
public:
    std::vector<HostField> fields;
    std::map<SHORT, std::vector<CLSID>> pages;  // GetSysPages by field (none: E_FAIL)
    std::string backup = R"({"state":1})";      // the host's whole state
    std::vector<std::string> log;
    IUnknown* draw_object = nullptr;  // what SetDrawObject handed over (not held)

    // Null counts as empty, and the length comes from the BSTR itself, so embedded zero characters
    // are kept.
    static std::u16string u16(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

    HRESULT STDMETHODCALLTYPE GetSysText(SHORT n, BSTR* p) override
    {
        // With three fields, 0 to 2 are valid; -1 and 3 are refused before the output is touched.
        // On success the caller owns the new BSTR and frees it.
        if (n < 0 || n >= static_cast<SHORT>(fields.size())) return E_INVALIDARG;
        *p = SysAllocString(fields[n].text.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSysText(SHORT n, BSTR text) override
    {
        // The entry is the call as text, with the string in UTF-8 and no quotes: writing abc to
        // field 1 logs "SetSysText(1, abc)".
        log.push_back("SetSysText(" + std::to_string(n) + ", " + common::BstrToUtf8(text) + ")");
        if (n < 0 || n >= static_cast<SHORT>(fields.size())) return E_INVALIDARG;
        fields[n].text = u16(text);
        return S_OK;
    }
    // The same whole day for any field number, so nothing depends on the clock.
    HRESULT STDMETHODCALLTYPE GetSysDate(SHORT, DATE* p) override
    {
        *p = 45000;
        return S_OK;
    }
    // Logs the field number but not the date, then refuses, so a caller's handling of a failed
    // write can be tested.
    HRESULT STDMETHODCALLTYPE SetSysDate(SHORT n, DATE) override
    {
        log.push_back("SetSysDate(" + std::to_string(n) + ")");
        return E_FAIL;
    }
    // Calls answered with E_NOTIMPL leave their outputs unset, so a caller must look at the result
    // before it reads them.
    HRESULT STDMETHODCALLTYPE GetPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPageCount(SHORT*) override { return E_NOTIMPL; }
    // The count travels as a SHORT, so the table must stay within 32767 fields.
    HRESULT STDMETHODCALLTYPE GetSysCount(SHORT* p) override
    {
        *p = static_cast<SHORT>(fields.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClassInfo(BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSysInfo(SHORT n, SHORT* kind, BSTR* caption, LONG* host_value) override
    {
        if (n < 0 || n >= static_cast<SHORT>(fields.size())) return E_INVALIDARG;
        *kind = fields[n].kind;
        *caption = SysAllocString(fields[n].caption.c_str());
        *host_value = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSysPages(SHORT n, CAUUID* p, SHORT*) override
    {
        // A field without an entry fails and leaves the caller's structure as it was.
        auto it = pages.find(n);
        if (it == pages.end()) return E_FAIL;
        // As a host may: a buffer of its own in place of the one it was given.
        CoTaskMemFree(p->pElems);
        // The caller's buffer, if any, must come from CoTaskMemAlloc, as it has just been freed.
        // Clearing the pointer keeps the freed address from staying in the structure should the
        // fill fail.
        p->pElems = nullptr;
        return platform::fill_cauuid(p, it->second.data(), static_cast<ULONG>(it->second.size()));
    }
    // Takes any number without a range check; the log entry is its whole effect.
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT n) override
    {
        log.push_back("UpdateSystem(" + std::to_string(n) + ")");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHostUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSysFormat(SHORT n, BSTR* p) override
    {
        if (n < 0 || n >= static_cast<SHORT>(fields.size())) return E_INVALIDARG;
        *p = SysAllocString(fields[n].format.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSysFormat(SHORT n, BSTR format) override
    {
        log.push_back("SetSysFormat(" + std::to_string(n) + ", " + common::BstrToUtf8(format) + ")");
        if (n < 0 || n >= static_cast<SHORT>(fields.size())) return E_INVALIDARG;
        fields[n].format = u16(format);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT, LONG* p) override
    {
        *p = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSysVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, BOOL) override { return E_NOTIMPL; }

    // ---- IQSysClass ----
    HRESULT STDMETHODCALLTYPE GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtension(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateDefaultForm(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDrawObject(IUnknown* p) override
    {
        log.push_back("SetDrawObject");
        // No reference is taken, so the pointer is good only while its owner keeps the object
        // alive.
        draw_object = p;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMinSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaxSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassOptions(LONG*) override { return E_NOTIMPL; }

    // ---- IQJson: the whole state under "jsonbackup" ----
    HRESULT STDMETHODCALLTYPE GetJson(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetJson(BSTR) override { return E_NOTIMPL; }
    // Accepts any key, unlike Get, and stores the text unparsed. The status is optional and comes
    // back null.
    HRESULT STDMETHODCALLTYPE Post(BSTR key, BSTR json, BSTR* status) override
    {
        if (status) *status = nullptr;
        log.push_back("Post(" + common::BstrToUtf8(key) + ", " + common::BstrToUtf8(json) + ")");
        backup = common::BstrToUtf8(json);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Get(BSTR key, BSTR* json, BSTR* status) override
    {
        if (status) *status = nullptr;
        // The key must match exactly; for another one the json output is left unset.
        if (common::BstrToUtf8(key) != "jsonbackup") return E_INVALIDARG;
        *json = common::Utf8ToBstr(backup);
        return S_OK;
    }
};

}  // namespace tablon_test
