#pragma once
// Helpers shared by the item library's tests: texts, items made and named in one call, a
// recording listener, and a document started the way its creators start it.
#include <common/testing/mem_stream.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <rostelstore/rostelstore.h>
#include <string>
#include <vector>

#include "rostel.h"
#include "rostel_document.h"

namespace rostel_test {

using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::MemStream;
using common::testing::stream_of;
using platform::ComPtr;

inline platform::Bstr bstr(const std::string& utf8)
{
    return platform::Bstr::adopt(common::Utf8ToBstr(utf8));
}

inline std::string utf8(BSTR text)
{
    return common::BstrToUtf8(text);
}

inline ComPtr<IRostel> make_item(const std::string& name = {})
{
    ComPtr<IRostel> item;
    EXPECT_EQ(rostelstore::CRostel::create(item), S_OK);
    if (!name.empty()) item->put_Name(bstr(name).get());
    return item;
}

inline std::string name_of(IUnknown* object)
{
    ComPtr<IRostel> node;
    if (!object || FAILED(object->QueryInterface(IID_IRostel, node.put_void()))) return "<none>";
    platform::Bstr name;
    node->get_Name(name.put());
    return utf8(name.get());
}

// The names of an item's children, in order.
inline std::vector<std::string> child_names(IRostel* item)
{
    std::vector<std::string> names;
    SHORT count = 0;
    item->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> child;
        item->FindIndex(i, child.put());
        names.push_back(name_of(child.get()));
    }
    return names;
}

// The JSON text an object's IQJson answers.
inline std::string json_of(IUnknown* object)
{
    platform::Bstr text;
    ComPtr<IQJson> face;
    object->QueryInterface(IID_IQJson, face.put_void());
    EXPECT_EQ(face->GetJson(text.put()), S_OK);
    return utf8(text.get());
}

// A tree written as nested names: add(parent, {"A", "B"}) makes A and B children of parent.
inline std::vector<ComPtr<IRostel>> add_children(IRostel* parent, std::initializer_list<const char*> names)
{
    std::vector<ComPtr<IRostel>> made;
    for (const char* n : names) {
        made.push_back(make_item(n));
        EXPECT_EQ(parent->Add(made.back().get()), S_OK);
    }
    return made;
}

inline bool same(IUnknown* a, IUnknown* b)
{
    return platform::same_object(a, b);
}

// A listener that records every notice.
class RecordingSink final : public platform::ComObject<RecordingSink, IRostelNotifySink> {
public:
    struct Notice {
        LONG id;
        std::string name;  // of the item named, "<none>" without one
    };
    HRESULT OnChanged(LONG lCHID, IUnknown* pUnk) override
    {
        notices.push_back({lCHID, name_of(pUnk)});
        return S_OK;
    }
    std::vector<Notice> notices;
};

// COM started for the test program.
class ComTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CoInitialize(nullptr); }
};

// A document after Init(0), with a listener advised on it.
class DocumentTest : public ComTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc_.put_void()), S_OK);
        ASSERT_EQ(doc_->Init(0), S_OK);
        sink_ = RecordingSink::make();
        ComPtr<IConnectionPointContainer> cpc = doc_.query<IConnectionPointContainer>();
        ASSERT_TRUE(cpc);
        ASSERT_EQ(cpc->FindConnectionPoint(IID_IRostelNotifySink, point_.put()), S_OK);
        ASSERT_EQ(point_->Advise(static_cast<IRostelNotifySink*>(sink_.get()), &cookie_), S_OK);
    }
    void TearDown() override
    {
        if (point_) point_->Unadvise(cookie_);
        point_.reset();
        if (doc_) doc_->Init(1);
    }

    ComPtr<IRostel> root() const
    {
        ComPtr<IUnknown> r;
        doc_->get_Root(r.put());
        return r.query<IRostel>();
    }
    std::string edit_name() const
    {
        ComPtr<IUnknown> e;
        doc_->get_Edit(e.put());
        return name_of(e.get());
    }
    std::string current_name() const
    {
        ComPtr<IUnknown> c;
        doc_->get_Current(c.put());
        return name_of(c.get());
    }
    ComPtr<IQCmdProc> engine() const { return doc_.query<IQCmdProc>(); }

    ComPtr<IRostelDocument> doc_;
    ComPtr<RecordingSink> sink_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

// Runs a shell command and answers what it printed.
inline std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace rostel_test

namespace rostel_test {

// Items (and documents) named by streams are created in this process, without the registry.
inline void allow_items_in_process()
{
    rostelstore::AllowObjectClass(CLSID_Rostel, [](REFIID riid, void** ppv) {
        return rostelstore::CRostel::create_instance(nullptr, riid, ppv);
    });
}

// The bytes an object's stream face writes.
inline Bytes saved_bytes(IUnknown* object, BOOL clear_dirty = FALSE)
{
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.put_void()), S_OK);
    auto stream = stream_of();
    EXPECT_EQ(persist->Save(stream.get(), clear_dirty), S_OK);
    return stream->data();
}

inline HRESULT load_bytes(IUnknown* object, const Bytes& bytes)
{
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.put_void()), S_OK);
    auto stream = stream_of(bytes);
    return persist->Load(stream.get());
}

// A counted string of ASCII text.
inline void counted(Bytes& b, const char* text)
{
    if (!text) {
        le32(b, 0);
        return;
    }
    const std::string s(text);
    le32(b, static_cast<std::uint32_t>(s.size() * 2 + 2));
    for (char c : s)
        le16(b, static_cast<unsigned char>(c));
    le16(b, 0);
}

}  // namespace rostel_test
