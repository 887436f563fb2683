/*
 * Builds tables and entries through their COM interfaces and turns them back into plain values
 * that tests can compare. Fields feeds new_item, add hands the entry to a table, and entries_of
 * with read brings the contents back as Read records. Other helpers produce the stream bytes, XML
 * documents and their text, and a fake host answers the calls a table's owner would. Most checks
 * in the helpers are EXPECTs, so after a failure the helper still returns and the test goes on.
 */
#pragma once
// Helpers shared by the system strings tests.
#include <common/testing/mem_stream.h>
#include <common/testing/face_stubs.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/xml/dom.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sysquote/default_items.h>
#include <sysquote/iqsysobj.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>

#include "q_sysquote.h"
#include "sysquote_item.h"

namespace sysquote_test {

using common::testing::bstr;
using common::testing::Bytes;
using common::testing::json_of;
using common::testing::le16;
using common::testing::le32;
using common::testing::MemStream;
using common::testing::stream_of;
using platform::ComPtr;

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one.
inline ComPtr<IQSysquote> new_table()
{
    ComPtr<IQSysquote> t;
    EXPECT_EQ(sysquote::CQSysquote::create_instance(nullptr, IID_IQSysquote, t.put_void()), S_OK);
    return t;
}

// The defaults let a test name only what matters: new_item({1}) gives ID 1, SysID -1, visible,
// with no text set.
struct Fields {
    SHORT id = 0;
    const char16_t* name = nullptr;
    const char16_t* format = nullptr;
    SHORT sys_id = -1;
    LONG visible = 1;
    const char16_t* data = nullptr;
};

// A new entry with the fields set through its face (null texts stay null).
inline ComPtr<ISysquoteItem> new_item(const Fields& f)
{
    ComPtr<ISysquoteItem> item;
    EXPECT_EQ(sysquote::CSysquoteItem::create_instance(nullptr, IID_ISysquoteItem, item.put_void()), S_OK);
    // A null text skips the setter, so the property keeps its state from creation; u"" does call
    // it. Tests rely on this difference between null and empty.
    const auto put = [&](HRESULT (ISysquoteItem::*set)(BSTR), const char16_t* text) {
        if (text) (item.get()->*set)(platform::Bstr(text).get());
    };
    item->put_ID(f.id);
    put(&ISysquoteItem::put_Name, f.name);
    put(&ISysquoteItem::put_Format, f.format);
    item->put_SysID(f.sys_id);
    item->put_Visible(f.visible);
    put(&ISysquoteItem::put_Data, f.data);
    return item;
}

// Adds the entry to the table, which takes over one reference of the caller's.
inline HRESULT add(IQSysquote* table, const ComPtr<ISysquoteItem>& item)
{
    // A raw pointer, because a smart one would release at the end of the scope the reference that
    // a successful Add has taken over. Only on failure is it still ours to release.
    IUnknown* unk = nullptr;
    item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
    const HRESULT hr = table->Add(unk);
    if (FAILED(hr)) unk->Release();
    return hr;
}

// The eighteen default entries, as the owners of a table build them.
inline ComPtr<IQSysquote> default_table()
{
    auto table = new_table();
    for (const auto& d : sysquote::kDefaultItems) {
        // Fields stores bare pointers, so these strings have to outlive the new_item call.
        const std::u16string name(d.name), format(d.format), data(d.data);
        add(table.get(), new_item({d.id, name.c_str(), format.c_str(), d.sys_id, 1, data.c_str()}));
    }
    return table;
}

// Takes b by reference, so text(table->get_SysText(4, s.put()), s) reads s in the body, after the
// getter has filled it, in whichever order the arguments are evaluated.
inline std::u16string text(HRESULT hr, const platform::Bstr& b)
{
    EXPECT_EQ(hr, S_OK);
    return b.str();
}

// The record of an entry as the table reads it back through its face.
struct Read {
    SHORT id, sys_id;
    LONG visible;
    std::u16string name, format, data;
    // A u16string has no null state; these flags keep a null BSTR apart from an empty one when
    // records are compared.
    bool name_null, format_null, data_null;
    bool operator==(const Read&) const = default;
};
inline Read read(ISysquoteItem* item)
{
    // Zeroed first because the getters' results are not checked; one that writes nothing leaves 0.
    Read r{};
    platform::Bstr n, f, d;
    item->get_ID(&r.id);
    item->get_SysID(&r.sys_id);
    item->get_Visible(&r.visible);
    item->get_Name(n.put());
    item->get_Format(f.put());
    item->get_Data(d.put());
    r.name = n.str();
    r.format = f.str();
    r.data = d.str();
    r.name_null = !n.get();
    r.format_null = !f.get();
    r.data_null = !d.get();
    return r;
}

// The entries of a table, in its enumeration order.
inline std::vector<ComPtr<ISysquoteItem>> entries_of(IQSysquote* table)
{
    std::vector<ComPtr<ISysquoteItem>> out;
    auto e = ComPtr<IQSysquote>(table).query<IEnumVARIANT>();
    if (!e) return out;
    // The enumerator is asked of the table itself, so its position may remain from an earlier
    // pass.
    e->Reset();
    VARIANT v;
    ULONG got = 0;
    while (e->Next(1, &v, &got) == S_OK && got == 1) {
        ComPtr<ISysquoteItem> item;
        // A null or foreign element is still pushed, as a null pointer, so the size equals the
        // number enumerated.
        if (v.punkVal) v.punkVal->QueryInterface(item.put());
        out.push_back(item);
    }
    return out;
}

inline Bytes saved_bytes(IUnknown* object)
{
    auto stream = stream_of();
    auto persist = ComPtr<IUnknown>(object).query<IPersistStreamInit>();
    EXPECT_TRUE(persist);
    // FALSE leaves the changed state alone, so taking the bytes does not affect a later IsDirty
    // check.
    EXPECT_EQ(persist->Save(stream.get(), FALSE), S_OK);
    return stream->data();
}

inline ComPtr<IXMLDOMDocument> xml_document(const std::u16string& text)
{
    ComPtr<IXMLDOMDocument> doc;
    EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(platform::Bstr(text).get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

// The text ends with a line break after the root element, which expected strings must include.
inline std::u16string xml_of(IXMLDOMDocument* doc)
{
    platform::Bstr x;
    doc->get_xml(x.put());
    return x.str();
}

// A host of print forms: its field count and, per field, the kind, whether it supplies the
// value itself, and that value.
struct FakeHost : platform::ComObject<FakeHost, face_stubs::TablonSysObjStub> {
    struct Field {
        SHORT kind = 8;
        LONG supplied = 0;
        std::u16string text;
        DATE date = 0;
    };
    SHORT count = 19;
    // Looking up an unset number creates a Field with the defaults, so a test fills in only the
    // fields it needs.
    std::map<SHORT, Field> fields;

    // Unlike GetSysInfo, this does not check n against count; a number out of range answers an
    // empty text.
    HRESULT GetSysText(SHORT n, BSTR* p) override
    {
        *p = platform::bstr_from(fields[n].text);
        return S_OK;
    }
    HRESULT GetSysDate(SHORT n, DATE* p) override
    {
        *p = fields[n].date;
        return S_OK;
    }
    HRESULT GetSysCount(SHORT* p) override
    {
        *p = count;
        return S_OK;
    }
    HRESULT GetSysInfo(SHORT n, SHORT* kind, BSTR* caption, LONG* supplied) override
    {
        // With the count of 19, numbers 0 to 18 are accepted; 19 is refused and the outputs stay
        // unwritten.
        if (n < 0 || n >= count) return E_INVALIDARG;
        *kind = fields[n].kind;
        *caption = nullptr;
        *supplied = fields[n].supplied;
        return S_OK;
    }
};

}  // namespace sysquote_test
