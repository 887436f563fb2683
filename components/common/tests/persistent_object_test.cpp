// The shape every component class copies: PersistentObject (both persistence faces from the
// class's stream form) and IQJsonImpl over the class's JSON value.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/testing/mem_stream.h>
#include <common/text_convert.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>

#include <gtest/gtest.h>

#include <stdexcept>

using common::Json;
using common::testing::MemStream;
using platform::Bstr;
using platform::ComPtr;

namespace {

// Shared by the three classes below.
constexpr CLSID kNoteClsid = make_guid("5E1A9C3B-2F4D-4B8E-9A61-0C7D3E2B1F40");

// A note: a text of any length stored as a 16-bit length and the UTF-8 bytes, with a part
// whose changes count as its own.
class Note final : public common::PersistentObject<Note, common::IQJsonImpl<Note>> {
public:
    static constexpr const CLSID& kClassId = kNoteClsid;

    // Sets dirty_ along with the text; a test that assigned text directly would leave IsDirty
    // unchanged.
    void set(std::string t)
    {
        text = std::move(t);
        dirty_ = true;
    }

    // Reads into a local buffer first, so a short stream returns its error with the old text
    // intact. InitNew comes last and leaves the loaded object unmodified; it also runs
    // on_init_new, so a load counts in init_calls, and that hook must not reset text.
    HRESULT load_stream(IStream* pStm) override
    {
        std::uint16_t n = 0;
        HRESULT hr = common::read_u16(pStm, n);
        if (FAILED(hr)) return hr;
        std::string bytes(n, '\0');
        if (FAILED(hr = common::read_exact(pStm, {reinterpret_cast<std::uint8_t*>(bytes.data()), n}))) return hr;
        text = std::move(bytes);
        return InitNew();
    }
    // Writes the byte count, then the bytes without a terminator: "工程表" is 9 bytes in UTF-8, so
    // its record takes 2 + 9 = 11.
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override
    {
        HRESULT hr = common::write_u16(pStm, static_cast<std::uint16_t>(text.size()));
        if (SUCCEEDED(hr))
            hr = common::write_all(pStm, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        // The flag drops only after both writes succeed and the caller asks for it; a failed save
        // leaves the object dirty.
        if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
        return hr;
    }

    Json json_value() const
    {
        // Lets a test raise an exception from inside the JSON face.
        if (throw_on_json) throw std::runtime_error("refused");
        return Json{{"text", text}};
    }
    // Checks run from the outside in, so the member is looked up only once it is known to exist.
    // Every refusal returns before text is assigned, which is why rejected JSON leaves the note as
    // it was.
    bool read_json(Json& j)
    {
        if (!j.is_object() || !j.contains("text") || !j["text"].is_string()) return false;
        text = j["text"].get<std::string>();
        return true;
    }

    std::string text;
    // Reported through parts_dirty and kept apart from dirty_, so a test can raise either one
    // alone.
    bool part_dirty = false;
    bool throw_on_json = false;
    // Counts the runs of on_init_new, to show that each InitNew reaches the class's hook once.
    int init_calls = 0;

private:
    void on_init_new() override { ++init_calls; }
    bool parts_dirty() override { return part_dirty; }
};

// The same, taking requests under a key; another refuses them with its own answer.
class KeyedNote final : public common::PersistentObject<KeyedNote, common::IQJsonImpl<KeyedNote>> {
public:
    static constexpr const CLSID& kClassId = kNoteClsid;
    // Declaring this member is what makes the JSON face act on Get and Post; Note has none, and
    // its requests change nothing.
    static constexpr std::string_view kJsonRequestKey = "note";
    HRESULT load_stream(IStream*) override { return S_OK; }
    HRESULT save_stream(IStream*, BOOL) override { return S_OK; }
    Json json_value() const { return Json::object(); }
    bool read_json(Json&) { return true; }
};
class RefusingNote final : public common::PersistentObject<RefusingNote, common::IQJsonImpl<RefusingNote>> {
public:
    static constexpr const CLSID& kClassId = kNoteClsid;
    // Replaces the S_OK that a class without a key, such as Note, gives to requests.
    static constexpr HRESULT kJsonRequestAnswer = E_NOTIMPL;
    HRESULT load_stream(IStream*) override { return S_OK; }
    HRESULT save_stream(IStream*, BOOL) override { return S_OK; }
    Json json_value() const { return Json::object(); }
    bool read_json(Json&) { return true; }
};

// Builds a compound file in memory, so no test touches the disk. The null handle makes the byte
// array allocate its own block, and TRUE frees that block with the last reference. The storage
// holds its own reference to the bytes, so the local pointer may go at return. EXPECT is used
// since gtest's ASSERT macros need a function returning void.
ComPtr<IStorage> new_storage()
{
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           storage.put()),
              S_OK);
    return storage;
}

TEST(PersistentObject, BothFacesAnswerFromTheStreamForm)
{
    auto note = Note::make();
    auto stream_face = note.query<IPersistStreamInit>();
    auto storage_face = note.query<IPersistStorage>();
    ASSERT_TRUE(stream_face && storage_face);
    // Both interfaces derive from IPersist separately, so each cast reaches GetClassID through its
    // own face.
    for (IPersist* face : {static_cast<IPersist*>(stream_face.get()), static_cast<IPersist*>(storage_face.get())}) {
        CLSID id{};
        EXPECT_EQ(face->GetClassID(&id), S_OK);
        EXPECT_EQ(id, kNoteClsid);
    }

    EXPECT_EQ(note->IsDirty(), S_FALSE);
    note->set("工程表");
    // The change was made on the object and is seen through the storage face: both faces share one
    // dirty state.
    EXPECT_EQ(storage_face->IsDirty(), S_OK);
    // GetSizeMax answers what Save writes, whatever the length of the record.
    ULARGE_INTEGER size{};
    ASSERT_EQ(note->GetSizeMax(&size), S_OK);
    auto out = MemStream::make();
    ASSERT_EQ(note->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(size.QuadPart, out->data().size());
    EXPECT_EQ(note->IsDirty(), S_FALSE);
    // Set after the save has cleared dirty_, so the S_OK below can come from the part alone.
    note->part_dirty = true;
    EXPECT_EQ(note->IsDirty(), S_OK);  // a part's changes are the object's
    note->part_dirty = false;

    // The storage face keeps the stream form in "Contents" and reads it back.
    auto storage = new_storage();
    ASSERT_EQ(storage_face->Save(storage.get(), FALSE), S_OK);
    // A fresh note, so its text can only have come out of the storage.
    auto back = Note::make();
    ASSERT_EQ(back.query<IPersistStorage>()->Load(storage.get()), S_OK);
    EXPECT_EQ(back->text, "工程表");

    EXPECT_EQ(note->GetSizeMax(nullptr), E_POINTER);
}

TEST(PersistentObject, InitNewOnEitherFaceRunsTheClassStep)
{
    auto note = Note::make();
    note->set("x");
    EXPECT_EQ(note->InitNew(), S_OK);
    EXPECT_EQ(note->IsDirty(), S_FALSE);
    EXPECT_EQ(note->init_calls, 1);
    // Makes the note dirty again; otherwise the S_FALSE below would prove nothing about the
    // storage face's InitNew.
    note->set("y");
    auto storage = new_storage();
    EXPECT_EQ(note.query<IPersistStorage>()->InitNew(storage.get()), S_OK);
    EXPECT_EQ(note->IsDirty(), S_FALSE);
    EXPECT_EQ(note->init_calls, 2);
}

TEST(JsonFace, GetAndSetThroughTheJsonValue)
{
    auto note = Note::make();
    note->set("a");
    Bstr text;
    ASSERT_EQ(note->GetJson(text.put()), S_OK);
    EXPECT_EQ(text.str(), u"{\"text\":\"a\"}");
    EXPECT_EQ(note->SetJson(Bstr(u"{\"text\":\"b\"}").get()), S_OK);
    EXPECT_EQ(note->text, "b");
    // The refusals arise at different depths: the first parses but read_json turns down a number
    // as text, while the second is not JSON at all.
    for (const char16_t* refused : {u"{\"text\":1}", u"{not json", u""}) {
        EXPECT_EQ(note->SetJson(Bstr(refused).get()), E_FAIL);
        EXPECT_EQ(note->text, "b");
    }
    // No exception leaves the face.
    note->throw_on_json = true;
    Bstr none;
    EXPECT_EQ(note->GetJson(none.put()), E_FAIL);
    // The out pointer must stay null on failure, so a caller has nothing to free.
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(note->GetJson(nullptr), E_POINTER);
}

TEST(JsonFace, RequestsFollowTheClassDeclaration)
{
    Bstr status;
    // Without a key requests are taken and ignored, or refused with the class's answer.
    auto note = Note::make();
    EXPECT_EQ(note->Post(Bstr(u"note").get(), Bstr(u"{\"text\":\"z\"}").get(), status.put()), S_OK);
    // S_OK here means only that the request was taken: the posted JSON never reached read_json,
    // which would have stored "z".
    EXPECT_EQ(note->text, "");
    auto refusing = RefusingNote::make();
    // The json pointer is null, so the refusal has to come without writing through it.
    EXPECT_EQ(refusing->Get(Bstr(u"note").get(), nullptr, status.put()), E_NOTIMPL);
    // With a key they run under it and answer the status texts.
    auto keyed = KeyedNote::make();
    Bstr json;
    EXPECT_EQ(keyed->Get(Bstr(u"note").get(), json.put(), status.put()), S_OK);
    EXPECT_EQ(status.str(), u"GET-[note]処理が正常に実行されました(Velta-X64)");
    // KeyedNote's read_json accepts anything, so this failure comes from the key and not from the
    // JSON.
    EXPECT_EQ(keyed->Post(Bstr(u"other").get(), json.get(), status.put()), E_FAIL);
}

}  // namespace
