// The archived-storage record: the count and the image, the three image forms, and what a
// failing or damaged record leaves behind.
#include <common/archived_storage.h>
#include <common/contents_image.h>
#include <common/memory_storage.h>
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <common/testing/mem_stream.h>
#include <platform/storage/ole_persist.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using common::testing::Bytes;
using common::testing::MemStream;
using platform::Archive;
using platform::ComPtr;

namespace {

// Two distinct class ids let a test tell the class stored in a record from the class of the object
// reading it. They have static storage, which a reference template argument such as the one of
// ArchivedBox requires.
constexpr CLSID kBoxClsid = make_guid("3C0A6E57-91D2-4F08-B6A4-2E7D51C9F013");
constexpr CLSID kOtherClsid = make_guid("8D4B2F16-5A3E-4C71-9E08-B1F62D7A4C95");

// A stored text: a byte count and the bytes. Save can be told to fail; the calls are counted.
template <typename Self> struct ArchivedBoxState {
    // At most 255 bytes, because write_text puts the length into a single byte.
    std::string text;
    // Returned by write_text before it writes anything, so a failing save adds no bytes to the
    // stream it was given.
    HRESULT save_result = S_OK;
    // Raised by on_init_new only. The tests expect 1 after a successful read and 0 after a null or
    // refused record, so it shows whether a read got as far as touching the object.
    int init_calls = 0;

    // Reads the count, then exactly that many bytes into a local string. The member changes only
    // once both reads have succeeded, so a short stream leaves the old text in place. The bytes 3,
    // 'a', 'b', 'c' give "abc".
    HRESULT read_text(IStream* s)
    {
        std::uint8_t n = 0;
        HRESULT hr = common::read_u8(s, n);
        std::string bytes(n, '\0');
        if (SUCCEEDED(hr)) hr = common::read_exact(s, {reinterpret_cast<std::uint8_t*>(bytes.data()), n});
        if (SUCCEEDED(hr)) text = std::move(bytes);
        return hr;
    }
    HRESULT write_text(IStream* s) const
    {
        if (FAILED(save_result)) return save_result;
        HRESULT hr = common::write_u8(s, static_cast<std::uint8_t>(text.size()));
        if (SUCCEEDED(hr)) hr = common::write_all(s, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return hr;
    }
};

// Supplies the content for the persistence that the base class implements. Both bases depend on
// Id, so their members are found only through this->; the non-template StreamBox can call
// read_text directly.
template <const CLSID& Id>
class ArchivedBox final : public common::PersistentObject<ArchivedBox<Id>>, public ArchivedBoxState<ArchivedBox<Id>> {
public:
    static constexpr const CLSID& kClassId = Id;
    HRESULT load_stream(IStream* s) override { return this->read_text(s); }
    HRESULT save_stream(IStream* s, BOOL clear) override
    {
        const HRESULT hr = this->write_text(s);
        // The object counts as saved only if the write succeeded and the caller asked for the flag
        // to be cleared; after a failed save it is still dirty.
        if (SUCCEEDED(hr) && clear) this->dirty_ = false;
        return hr;
    }
    void mark_dirty() { this->dirty_ = true; }

private:
    void on_init_new() override { ++this->init_calls; }
};
using Box = ArchivedBox<kBoxClsid>;
using OtherBox = ArchivedBox<kOtherClsid>;

// The same text behind IPersistStream alone.
class StreamBox final : public platform::ComObject<StreamBox, IPersistStream>, public ArchivedBoxState<StreamBox> {
public:
    // The comma expression stores the id and then yields S_OK. It is the same id as Box has, so
    // both stream forms can be compared with one expected byte sequence.
    HRESULT GetClassID(CLSID* id) override { return *id = kBoxClsid, S_OK; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* s) override { return read_text(s); }
    HRESULT Save(IStream* s, BOOL) override { return write_text(s); }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

// An object that hands out only the faces it is told to, from a Box behind it.
class FaceFilter final : public IUnknown {
public:
    FaceFilter(IUnknown* inner, std::vector<IID> faces) : inner_(inner), faces_(std::move(faces)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // IUnknown is answered by the filter itself, so a caller starting from it sees only the
        // listed interfaces. No reference is added because the counts are fixed.
        if (riid == IID_IUnknown) return *ppv = this, S_OK;
        // A listed interface comes from the inner object, and the pointer handed out belongs to
        // that object. With an empty list everything except IUnknown is refused.
        for (const IID& f : faces_)
            if (f == riid) return inner_->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    // Constant counts, as the filter is a local variable in each test: its scope ends its life,
    // not Release, so it must outlive every use of its pointer.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

private:
    ComPtr<IUnknown> inner_;
    std::vector<IID> faces_;
};

// Runs the callback against a storing archive and returns what reached the stream. The archive is
// closed before the data is taken, so the result is that of a finished archive.
Bytes stored(const std::function<void(Archive&)>& write)
{
    auto stream = MemStream::make();
    Archive ar(stream.get(), Archive::Mode::store);
    write(ar);
    ar.close();
    return stream->data();
}

std::uint32_t count_of(const Bytes& record)
{
    // Little-endian: 00 06 00 00 is 1536. The top byte is widened to unsigned first, since as a
    // promoted int a value from 0x80 up would land in the sign bit. The record must hold at least
    // four bytes.
    return record[0] | record[1] << 8 | record[2] << 16 | static_cast<std::uint32_t>(record[3]) << 24;
}

// The image of a record: its root class and its "Contents" stream.
struct OpenedImage {
    CLSID root_class{};
    Bytes contents;
};
OpenedImage open_image(const Bytes& record)
{
    OpenedImage out;
    ComPtr<IStorage> storage;
    ComPtr<IStream> stream;
    // The image starts behind the four count bytes. EXPECT is used because the ASSERT macros need
    // a function returning void; the check below therefore returns an empty result if there is no
    // stream.
    EXPECT_EQ(common::open_contents_image(std::span(record).subspan(4), storage, stream), S_OK);
    if (!stream) return out;
    STATSTG st{};
    // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
    storage->Stat(&st, STATFLAG_NONAME);
    out.root_class = st.clsid;
    stream->Stat(&st, STATFLAG_NONAME);
    out.contents.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    EXPECT_EQ(common::read_exact(stream.get(), out.contents), S_OK);
    return out;
}

Bytes class_bytes(const CLSID& id)
{
    auto s = MemStream::make();
    WriteClassStm(s.get(), id);
    return s->data();
}

TEST(ArchivedStorage, NullObjectIsACountOfZeroAndReadsBackAsNothing)
{
    const Bytes record = stored([](Archive& ar) { EXPECT_EQ(common::WriteStorageToArchive(ar, nullptr), S_OK); });
    EXPECT_EQ(record, Bytes(4, 0));

    // Text and dirty flag are set beforehand so that a read that touched the object would show in
    // one of the three checks at the end.
    auto box = Box::make();
    box->text = "kept";
    box->mark_dirty();
    auto in = MemStream::make(record);
    Archive ar(in.get(), Archive::Mode::load);
    EXPECT_EQ(common::ReadStorageFromArchive(ar, box.query<IUnknown>().get()), S_OK);
    EXPECT_EQ(box->text, "kept");
    EXPECT_EQ(box->init_calls, 0);
    EXPECT_EQ(box->IsDirty(), S_OK);
}

TEST(ArchivedStorage, StorageFormCarriesTheClassAndReadsBackUnmodifiedWithThePositionBehindTheRecord)
{
    auto box = Box::make();
    box->text = "abc";
    box->mark_dirty();
    Bytes record = stored([&](Archive& ar) {
        EXPECT_EQ(common::WriteStorageToArchive(ar, box.query<IUnknown>().get()), S_OK);
        ar << std::uint8_t{0x5A};  // whatever follows the record
    });
    ASSERT_GT(record.size(), 5u);
    // Five is the four count bytes plus the one trailing byte: an image of N bytes makes a record
    // of N + 5.
    EXPECT_EQ(count_of(record), record.size() - 5);  // the count is the docfile's own size
    const OpenedImage image = open_image(record);
    EXPECT_EQ(image.root_class, kBoxClsid);
    // Only the count and the text are in the stream here, because this form keeps the class on the
    // root storage.
    EXPECT_EQ(image.contents, (Bytes{3, 'a', 'b', 'c'}));

    // Read into an object of another class: the stored class does not decide.
    auto other = OtherBox::make();
    // Made dirty first, so the S_FALSE expected at the end can only come from the read.
    other->mark_dirty();
    auto in = MemStream::make(record);
    Archive ar(in.get(), Archive::Mode::load);
    ASSERT_EQ(common::ReadStorageFromArchive(ar, other.query<IUnknown>().get()), S_OK);
    std::uint8_t next = 0;
    ar >> next;
    EXPECT_EQ(next, 0x5A);
    ar.close();
    EXPECT_EQ(in->position(), record.size());
    EXPECT_EQ(other->text, "abc");
    EXPECT_EQ(other->init_calls, 1);
    EXPECT_EQ(other->IsDirty(), S_FALSE);
}

TEST(ArchivedStorage, StreamFormsKeepTheClassInTheContentsStream)
{
    auto box = Box::make();
    box->text = "xy";
    box->mark_dirty();
    // Hiding the storage interface makes the writer fall back to the stream form, although the box
    // behind the filter supports both.
    FaceFilter stream_init_only(box.query<IUnknown>().get(), {IID_IPersistStreamInit});
    const Bytes from_init = stored([&](Archive& ar) { EXPECT_EQ(common::WriteStorageToArchive(ar, &stream_init_only), S_OK); });
    const OpenedImage a = open_image(from_init);
    EXPECT_EQ(a.root_class, CLSID_NULL);
    // The expected stream is 19 bytes long: 16 for the class id, one for the count 2, and two for
    // the text.
    Bytes expected = class_bytes(kBoxClsid);
    expected.insert(expected.end(), {2, 'x', 'y'});
    EXPECT_EQ(a.contents, expected);
    EXPECT_EQ(box->IsDirty(), S_FALSE);  // saved with clear-dirty

    auto tape = StreamBox::make();
    tape->text = "xy";
    const Bytes from_stream = stored([&](Archive& ar) { EXPECT_EQ(common::WriteStorageToArchive(ar, tape.query<IUnknown>().get()), S_OK); });
    EXPECT_EQ(open_image(from_stream).contents, expected);

    // Neither storage nor stream: no record at all, and still success.
    FaceFilter faceless(box.query<IUnknown>().get(), {});
    // Unlike a null object, which writes a count of zero, this writes not even the four count
    // bytes.
    EXPECT_TRUE(stored([&](Archive& ar) { EXPECT_EQ(common::WriteStorageToArchive(ar, &faceless), S_OK); }).empty());
}

TEST(ArchivedStorage, AFailingWriteLeavesNoByteOfTheRecord)
{
    // One pass for the storage form and one for the stream form. The empty result shows that no
    // count is left in the archive when the object's save fails.
    for (const std::vector<IID>& faces : {std::vector<IID>{IID_IPersistStorage}, std::vector<IID>{IID_IPersistStreamInit}}) {
        auto box = Box::make();
        box->save_result = STG_E_MEDIUMFULL;
        FaceFilter object(box.query<IUnknown>().get(), faces);
        const Bytes record = stored([&](Archive& ar) { EXPECT_EQ(common::WriteStorageToArchive(ar, &object), STG_E_MEDIUMFULL); });
        EXPECT_TRUE(record.empty());
    }
}

TEST(ArchivedStorage, ShortOrDamagedRecordsLeaveTheObjectAsItWas)
{
    auto source = Box::make();
    source->text = "abc";
    const Bytes good = stored([&](Archive& ar) { common::WriteStorageToArchive(ar, source.query<IUnknown>().get()); });

    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> damage;
        HRESULT expected;
    };
    // Each damage function works on its own copy, and the comma expression returns that copy after
    // changing it. The first case drops the last byte, so the count promises one more than
    // follows. The last flips the first byte of the image, which is part of the compound file
    // signature.
    const Case cases[] = {
        {"count beyond the data", [](Bytes b) { return b.resize(b.size() - 1), b; }, E_FAIL},
        {"count of 4 GiB - 1", [](Bytes b) { return b[0] = b[1] = b[2] = b[3] = 0xFF, b; }, E_FAIL},
        {"not a compound file", [](Bytes b) { return b[4] ^= 0xFF, b; }, STG_E_FILEALREADYEXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = Box::make();
        box->text = "kept";
        auto in = MemStream::make(c.damage(good));
        Archive ar(in.get(), Archive::Mode::load);
        EXPECT_EQ(common::ReadStorageFromArchive(ar, box.query<IUnknown>().get()), c.expected);
        EXPECT_EQ(box->text, "kept");
        EXPECT_EQ(box->init_calls, 0);
    }

    // A count that itself is cut short is the archive's end of file.
    auto cut = MemStream::make(Bytes{1, 0});
    Archive ar(cut.get(), Archive::Mode::load);
    try {
        common::ReadStorageFromArchive(ar, source.query<IUnknown>().get());
        ADD_FAILURE() << "no end-of-file";
    } catch (const platform::ArchiveException& e) {
        EXPECT_EQ(e.cause(), platform::ArchiveException::endOfFile);
    }
}

}  // namespace

// Covers the stricter reader, which accepts a record only if it takes up the whole archive. Every
// refusal gives the same code, whereas ReadStorageFromArchive tells its failures apart.
TEST(ArchivedStorage, TheOnlyRecordOfAnArchiveMustFillItExactly)
{
    auto source = Box::make();
    source->text = "abc";
    const Bytes good = stored([&](Archive& ar) { common::WriteStorageToArchive(ar, source.query<IUnknown>().get()); });

    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> damage;
    };
    const Case cases[] = {
        {"a count of 0 before the image (one byte changed)", [](Bytes b) { return b[0] = b[1] = 0, b; }},
        {"a count of 0 and nothing else",
         [](Bytes) {
             // The same four bytes that a null object writes. ReadStorageFromArchive takes them as
             // success with nothing to load; this reader refuses them.
             return Bytes{0, 0, 0, 0};
         }},
        {"a count short of the image", [](Bytes b) { return b[0] = static_cast<std::uint8_t>(b[0] - 1), b; }},
        {"a count beyond the image", [](Bytes b) { return b.resize(b.size() - 1), b; }},
        {"bytes after the record", [](Bytes b) { return b.push_back(0), b; }},
        {"a cut count",
         [](Bytes) {
             // ReadStorageFromArchive throws on these bytes; here the end of file must come back
             // as a result code, since an exception would fail the test.
             return Bytes{1, 0};
         }},
        {"nothing", [](Bytes) { return Bytes{}; }},
        {"not a compound file", [](Bytes b) { return b[4] ^= 0xFF, b; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = Box::make();
        box->text = "kept";
        auto in = MemStream::make(c.damage(good));
        Archive ar(in.get(), Archive::Mode::load);
        EXPECT_EQ(common::ReadOnlyStorageFromArchive(ar, box.query<IUnknown>().get()), STG_E_DOCFILECORRUPT);
        EXPECT_EQ(box->text, "kept");
        EXPECT_EQ(box->init_calls, 0);
    }

    // The undamaged record is accepted by the same call, which ties the refusals above to the
    // damage and not to the setup.
    auto box = Box::make();
    auto in = MemStream::make(good);
    Archive ar(in.get(), Archive::Mode::load);
    ASSERT_EQ(common::ReadOnlyStorageFromArchive(ar, box.query<IUnknown>().get()), S_OK);
    EXPECT_EQ(box->text, "abc");
    EXPECT_EQ(box->init_calls, 1);
}
