#include <common/enum_variant.h>
#include <common/persist_file.h>
#include <platform/com/object.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using common::EnumBuild;

// An element object whose references the test can watch.
class Item final : public platform::ComObject<Item, IPersist> {
public:
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
};

template <EnumBuild Build>
class Library final : public platform::ComObject<Library<Build>, common::IEnumVARIANTImpl<Library<Build>, Build>> {
public:
    void fill(const std::vector<IUnknown*>& objects, const std::vector<const char16_t*>& names)
    {
        this->enum_clear();
        for (const char16_t* n : names)
            this->enum_add_text(0, n);
        for (IUnknown* o : objects)
            this->enum_add_object(1, o);
    }
    void select(SHORT mode) { this->enum_mode_ = mode; }
};

template <EnumBuild Build> using Lib = Library<Build>;

TEST(EnumVariant, DefaultsBuildSkipsNullsAndEndsWithSFalse)
{
    auto a = Item::make(), c = Item::make();
    auto lib = Lib<EnumBuild::Defaults>::make();
    lib->fill({a.get(), nullptr, c.get()}, {});
    lib->select(1);
    VARIANT v[3];
    ULONG fetched = 99;
    EXPECT_EQ(lib->Next(1, v, &fetched), S_FALSE);  // never reset
    ASSERT_EQ(lib->Reset(), S_OK);
    const ULONG refs = a->ref_count();
    EXPECT_EQ(lib->Next(2, v, nullptr), E_POINTER);
    ASSERT_EQ(lib->Next(2, v, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(v[0].vt, VT_UNKNOWN);
    EXPECT_EQ(v[0].punkVal, static_cast<IUnknown*>(static_cast<IPersist*>(a.get())));
    EXPECT_EQ(v[1].punkVal, static_cast<IUnknown*>(static_cast<IPersist*>(c.get())));
    EXPECT_EQ(a->ref_count(), refs);  // lent, not referenced
    EXPECT_EQ(lib->Next(1, v, nullptr), S_FALSE);

    lib->Reset();
    EXPECT_EQ(lib->Skip(3), S_OK);
    EXPECT_EQ(lib->Next(1, v, &fetched), S_FALSE);
    lib->Reset();
    EXPECT_EQ(lib->Skip(4), S_FALSE);

    lib->select(0);  // the name list is empty
    lib->Reset();
    EXPECT_EQ(lib->Next(1, v, nullptr), S_FALSE);
    lib->select(7);  // enumerates nothing
    EXPECT_EQ(lib->Reset(), S_OK);
    EXPECT_EQ(lib->Next(1, v, &fetched), S_FALSE);
    IEnumVARIANT* clone = reinterpret_cast<IEnumVARIANT*>(0x1);
    EXPECT_EQ(lib->Clone(&clone), E_NOTIMPL);
}

TEST(EnumVariant, HolidayBuildCopiesNamesAndEndsWithEFail)
{
    auto lib = Lib<EnumBuild::HolidayLibrary>::make();
    lib->fill({nullptr}, {u"標準", u"本社"});
    VARIANT v[2];
    ULONG fetched = 0;
    EXPECT_EQ(lib->Next(1, v, &fetched), E_FAIL);  // never reset
    lib->Reset();
    EXPECT_EQ(lib->Next(2, v, nullptr), E_POINTER);
    ASSERT_EQ(lib->Next(1, v, nullptr), S_OK);
    ASSERT_EQ(v[0].vt, VT_BSTR);
    EXPECT_EQ(platform::bstr_view(v[0].bstrVal), u"標準");
    ASSERT_EQ(lib->Next(5, v + 1, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(platform::bstr_view(v[1].bstrVal), u"本社");
    EXPECT_EQ(lib->Next(1, v, &fetched), E_FAIL);
    VariantClear(&v[0]);  // the caller owns the copies
    VariantClear(&v[1]);

    lib->select(1);  // a null master is delivered and counted
    lib->Reset();
    ASSERT_EQ(lib->Next(1, v, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(v[0].punkVal, nullptr);
    lib->fill({}, {});
    lib->Reset();
    EXPECT_EQ(lib->Next(1, v, &fetched), E_FAIL);
}

// A file document that keeps the text of a file in memory.
struct TextFileDoc {
    static inline std::map<std::u16string, std::u16string> disk;
    bool open(std::u16string_view path)
    {
        auto it = disk.find(std::u16string(path));
        if (it == disk.end()) return false;
        text = it->second;
        path_ = path;
        return true;
    }
    bool save(std::u16string_view path)
    {
        if (path.find(u"readonly") != std::u16string_view::npos) return false;
        disk[std::u16string(path)] = text;
        path_ = path;
        return true;
    }
    void discard() { text.clear(); }
    std::u16string path() const { return path_; }
    std::u16string text, path_;
};

constexpr CLSID kNotesClsid = make_guid("0A1B2C3D-0000-4000-8000-000000000001");

class Notes final : public platform::ComObject<Notes, common::IPersistFileImpl<Notes, TextFileDoc>> {
public:
    static const CLSID& persist_file_clsid() { return kNotesClsid; }
    bool persist_file_dirty() { return dirty; }
    HRESULT persist_file_store(TextFileDoc& d)
    {
        if (refuse_store) return E_ACCESSDENIED;
        d.text = body;
        return S_OK;
    }
    HRESULT persist_file_take(TextFileDoc& d)
    {
        body = d.text;
        dirty = false;
        return S_OK;
    }
    std::u16string body;
    bool dirty = false, refuse_store = false;
};

TEST(PersistFile, LoadSaveAndCurrentFile)
{
    TextFileDoc::disk = {{u"/a.hol", u"holidays"}};
    auto notes = Notes::make();
    CLSID id{};
    EXPECT_EQ(notes->GetClassID(&id), S_OK);
    EXPECT_EQ(id, kNotesClsid);
    EXPECT_EQ(notes->Save(u"/b.hol", TRUE), E_FAIL);  // never loaded
    LPOLESTR cur = nullptr;
    EXPECT_EQ(notes->GetCurFile(&cur), E_FAIL);
    EXPECT_EQ(notes->Load(u"/missing.hol", 0), E_FAIL);
    EXPECT_EQ(notes->Save(nullptr, TRUE), E_FAIL);  // no file to save to

    ASSERT_EQ(notes->Load(u"/a.hol", 0), S_OK);
    EXPECT_EQ(notes->body, u"holidays");
    EXPECT_EQ(notes->IsDirty(), S_FALSE);
    notes->body = u"changed";
    notes->dirty = true;
    EXPECT_EQ(notes->IsDirty(), S_OK);
    ASSERT_EQ(notes->Save(u"/b.hol", TRUE), S_OK);
    EXPECT_EQ(TextFileDoc::disk[u"/b.hol"], u"changed");
    ASSERT_EQ(notes->GetCurFile(&cur), S_OK);
    EXPECT_EQ(std::u16string_view(cur), u"/b.hol");
    CoTaskMemFree(cur);
    notes->body = u"again";
    ASSERT_EQ(notes->Save(nullptr, TRUE), S_OK);  // to the current file
    EXPECT_EQ(TextFileDoc::disk[u"/b.hol"], u"again");

    EXPECT_EQ(notes->Save(u"/readonly.hol", TRUE), E_FAIL);
    notes->refuse_store = true;
    EXPECT_EQ(notes->Save(u"/c.hol", TRUE), E_ACCESSDENIED);  // the class's failure is passed on
    EXPECT_EQ(notes->SaveCompleted(nullptr), S_OK);
}

}  // namespace
