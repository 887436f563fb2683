// The JSON of the form document and its draw objects: the exact text of an empty form, the keys
// each kind writes and the defaults a reader takes, the texts refused (and that a refused text
// changes nothing), the requests under "form", and the edit snapshot with the host's state.
#include <common/base64.h>
#include <common/json_forms.h>
#include <common/memory_storage.h>
#include <common/testing/json_same.h>
#include <platform/gdi/api.h>
#include <platform/storage/picture.h>

#include <set>

#include "embedded_data.h"
#include "form_json.h"
#include "test_util.h"

using common::testing::same_json;

namespace tablon_test {
namespace {

using namespace tablonstore;
using common::Json;
using common::testing::json_of;

// The result holds its own reference, so it can be used directly in a chained call. A failed query
// is recorded against the running test.
ComPtr<IQJson> json_face(IUnknown* object)
{
    ComPtr<IQJson> face;
    EXPECT_EQ(object->QueryInterface(IID_IQJson, face.put_void()), S_OK);
    return face;
}

// Goes through the object's own JSON text, so tests compare what a reader would receive and not
// internal state.
Json value_of(IUnknown* object)
{
    return Json::parse(json_of(json_face(object).get()));
}

// Both temporaries, the interface and the BSTR, live until the call has returned.
HRESULT set_json(IUnknown* object, const std::string& text)
{
    return json_face(object)->SetJson(bstr(text).get());
}

// Takes the names at the top level only; the values and the keys inside nested objects do not
// count.
std::set<std::string> keys_of(const Json& j)
{
    std::set<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out.insert(it.key());
    return out;
}

// A host that keeps its state as JSON and answers it under "jsonbackup".
class JsonHost final : public platform::ComObject<JsonHost, IQJson> {
public:
    HRESULT STDMETHODCALLTYPE GetJson(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetJson(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Post(BSTR key, BSTR json, BSTR*) override
    {
        // Refuses on demand or for another key, and then keeps the earlier posted text. An
        // accepted text goes to posted and not to state, so a test can tell what was sent from
        // what the host answers.
        if (common::BstrToUtf8(key) != "jsonbackup" || refuse) return E_FAIL;
        posted = common::BstrToUtf8(json);
        return S_OK;
    }
    // Not affected by refuse: the state can still be read while posting fails.
    HRESULT STDMETHODCALLTYPE Get(BSTR key, BSTR* json, BSTR*) override
    {
        if (common::BstrToUtf8(key) != "jsonbackup") return E_FAIL;
        *json = common::Utf8ToBstr(state);
        return S_OK;
    }
    std::string state = R"({"rows":3})";
    std::string posted;
    bool refuse = false;
};

using FormJsonTest = FormTest;

TEST_F(FormJsonTest, AnEmptyFormWritesExactlyItsPaperAndAnEmptyList)
{
    // A comparison of the text itself, so key order and spacing count as well as values. Without a
    // meta class no "clsid" is written.
    EXPECT_EQ(json_of(json_face(doc.get()).get()), R"({"is_meta":false,"objs":[],"sz_p_x":2970,"sz_p_y":2100})");
}

TEST_F(FormJsonTest, EachKindWritesTheKeysOfItsGroupsAndReadsBackTheSame)
{
    // Keys written for each kind in the table below, whether or not its group is in use: a line
    // still states "is_fill" and "is_text".
    const std::set<std::string> always = {"type",    "name",   "is_sys", "is_fill", "is_frame", "is_text",
                                          "is_corner", "is_date", "is_pdate", "is_url", "is_edit", "pos_x1",
                                          "pos_y1", "pos_x2", "pos_y2", "is_object"};
    // extra lists what a kind adds to the common keys. The two sets together are compared for
    // equality, so a surplus key fails as well as a missing one.
    struct Case {
        SHORT kind;
        std::set<std::string> extra;
    };
    const Case cases[] = {
        {kKindLine, {"frm_attr"}},
        {kKindRect, {"frm_attr", "fill_attr"}},
        {kKindRoundRect, {"frm_attr", "fill_attr", "corner_x", "corner_y"}},
        {kKindSector, {"frm_attr", "fill_attr", "arctype"}},
        {kKindText, {"textfont", "align", "text"}},
        {kKindDate, {"textfont", "align", "date", "dformat"}},
        {kKindPicture, {"pic"}},
        {kKindGroup, {"is_remdoc", "group"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto obj = make_obj(c.kind, rect(10, 20, 300, 400), "部品");
        LONG with = 0;
        // The object itself says whether it holds text. The quotation marks in the sample have to
        // be escaped on writing and restored on reading.
        if (SUCCEEDED(obj->get_WithText(&with)) && with) obj->put_Text(bstr("文字 \"引用\"").get());
        // A text without a font of its own reads back with the default font: give it one.
        if (c.kind == kKindText || c.kind == kKindDate) obj->put_TextFont(make_font(u"IPAGothic", 12).get());
        const Json j = value_of(obj.get());
        std::set<std::string> expected = always;
        expected.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(keys_of(j), expected) << j.dump();
        EXPECT_TRUE(same_json(j["name"], "部品"));
        EXPECT_TRUE(same_json(j["pos_x2"], 300u));

        // The copy starts as a rectangle, so for the other kinds the type must be taken from the
        // text along with everything else.
        auto copy = make_obj(kKindRect);
        ASSERT_EQ(set_json(copy.get(), j.dump()), S_OK);
        EXPECT_TRUE(same_json(value_of(copy.get()), j));
        // Reading a text does not count as an edit.
        EXPECT_FALSE(is_dirty(copy.get()));
    }
}

TEST_F(FormJsonTest, MissingKeysReadAsTheirDefaults)
{
    auto obj = make_obj(kKindRect);
    // Each group is switched on but given an empty object or no members, so the reader enters it
    // and has to fill in the values. "is_edit" is absent altogether and still reads as 1.
    ASSERT_EQ(set_json(obj.get(), R"({"type":5,"pos_x2":10,"is_frame":true,"frm_attr":{},"is_fill":true,
        "fill_attr":{},"is_corner":true,"is_date":true,"textfont":{},"is_url":true})"),
              S_OK);
    LONG edit = 0;
    obj->get_WithEdit(&edit);
    EXPECT_EQ(edit, 1);
    SHORT v = 0;
    obj->get_LineType(&v);
    EXPECT_EQ(v, 0);
    obj->get_LineWidth(&v);
    EXPECT_EQ(v, 1);
    // The corners default to 50 each although "is_corner" is on and neither size is given.
    obj->get_CornerX(&v);
    EXPECT_EQ(v, 50);
    obj->get_CornerY(&v);
    EXPECT_EQ(v, 50);
    // Starts at 1 so that a black result, 0, must have come from the getter.
    OLE_COLOR color = 1;
    obj->get_FrameColor(&color);
    EXPECT_EQ(color, 0x000000u);
    obj->get_BackColor(&color);
    EXPECT_EQ(color, 0x000000u);
    // The text background defaults to white, unlike the frame and fill colours, which default to
    // black.
    obj->get_TextBkColor(&color);
    EXPECT_EQ(color, 0xFFFFFFu);
    platform::Bstr format, url;
    obj->get_DateFormat(format.put());
    EXPECT_EQ(common::BstrToUtf8(format.get()), "YYYY-mm-dd");
    obj->get_URL(url.put());
    EXPECT_EQ(common::BstrToUtf8(url.get()), "");
    const Json j = value_of(obj.get());
    // The missing date has to be what the converter makes of a null value; the next check pins its
    // year to 1900.
    EXPECT_TRUE(same_json(j["date"], common::DateToJson(common::JsonToDate(Json()))));
    EXPECT_TRUE(same_json(j["date"]["year"], 1900u));
}

TEST_F(FormJsonTest, RefusedTextsLeaveTheObjectAsItWasAndAreDroppedFromTheList)
{
    const std::string good = R"({"type":4,"name":"ok","pos_x2":10,"pos_y2":10})";
    // In order: a negative type, one beyond a SHORT (65535 would wrap to -1), a type given as a
    // string, no type, and a box without extent; then a frame, a fill, a text and a date each
    // without its attribute or font object, a group without its list, and text that does not
    // parse.
    const char* const refused[] = {
        R"({"type":-1,"pos_x2":10})",
        R"({"type":65535,"pos_x2":10})",
        R"({"type":"4","pos_x2":10})",
        R"({"pos_x2":10})",
        R"({"type":4,"name":"zero"})",
        R"({"type":4,"pos_x2":10,"is_frame":true})",
        R"({"type":4,"pos_x2":10,"is_fill":true})",
        R"({"type":8,"pos_x2":10,"is_text":true})",
        R"({"type":9,"pos_x2":10,"is_date":true})",
        R"({"type":15,"pos_x2":10})",
        R"(not json)",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Starts with a kind, box and name of its own, so a reader that stored values before
        // finding the fault would be caught by the comparison with before.
        auto obj = make_obj(kKindText, rect(1, 2, 3, 4), "before");
        const Json before = value_of(obj.get());
        EXPECT_EQ(set_json(obj.get(), text), E_FAIL);
        EXPECT_TRUE(same_json(value_of(obj.get()), before));
        // Only a text that parses can stand inside a list; the last one would make the whole form
        // unreadable.
        if (Json::accept(text)) {
            SetUp();
            ASSERT_EQ(set_json(doc.get(), "{\"objs\":[" + good + "," + text + "," + good + "],\"is_meta\":false}"), S_OK);
            // The refused entry sits between two good ones: "okok" shows that it was dropped and
            // that reading went on behind it.
            EXPECT_EQ(order_of(doc.get()), "okok");
        }
    }
    // A kind no element uses is kept as it is.
    auto odd = make_obj(kKindRect);
    // Unlike -1 and 65535, 12 is in range, so the number is stored although no element type
    // matches it.
    ASSERT_EQ(set_json(odd.get(), R"({"type":12,"pos_x2":10})"), S_OK);
    SHORT kind = 0;
    odd->get_Type(&kind);
    EXPECT_EQ(kind, 12);
}

TEST_F(FormJsonTest, AlignIsReadAtTheTopLevelOnly)
{
    auto obj = make_obj(kKindText);
    // Both places carry a value, and the top-level 5 wins over the 2 inside the font.
    ASSERT_EQ(set_json(obj.get(), R"({"type":8,"pos_x2":10,"is_text":true,"textfont":{"align":2},"align":5})"), S_OK);
    SHORT align = 0;
    obj->get_TextAlign(&align);
    EXPECT_EQ(align, 5);
    // The same object is read again, so 0 shows two things: the nested 2 is ignored, and the 5
    // from the first read does not linger.
    ASSERT_EQ(set_json(obj.get(), R"({"type":8,"pos_x2":10,"is_text":true,"textfont":{"align":2}})"), S_OK);
    obj->get_TextAlign(&align);
    EXPECT_EQ(align, 0);
}

TEST_F(FormJsonTest, ASystemColourIsWrittenAsItsPresentValueAndReadsBackFixed)
{
    auto obj = make_obj(kKindRect, rect(0, 0, 10, 10));
    // A colour with 0x80 as its top byte is an index into the system colours, here entry 5, and
    // not an RGB value.
    const OLE_COLOR system_colour = 0x80000005;
    obj->put_FrameColor(system_colour);
    const Json j = value_of(obj.get());
    EXPECT_TRUE(same_json(j["frm_attr"]["color"], common::ColorToJson(system_colour)));
    auto copy = make_obj(kKindRect);
    ASSERT_EQ(set_json(copy.get(), j.dump()), S_OK);
    OLE_COLOR read = 0;
    copy->get_FrameColor(&read);
    // The copy holds the plain colour from the text. With the top bit clear, it no longer follows
    // later changes to the system colours.
    EXPECT_EQ(read, common::JsonToColor(j["frm_attr"]["color"], 0));
    EXPECT_EQ(read & 0x80000000u, 0u);
}

TEST_F(FormJsonTest, PicturesAndEmbeddedObjectsWithoutContentTravelAsEmptyRecords)
{
    auto picture = make_obj(kKindPicture, rect(0, 0, 10, 10));
    const Json j = value_of(picture.get());
    // A picture element without a picture writes this one key and no data, size or version.
    EXPECT_TRUE(same_json(j["pic"], Json({{"pictype", -1}})));
    // Reading the empty record back succeeds and leaves the element without a picture; it is not
    // treated as damaged data.
    ASSERT_EQ(set_json(picture.get(), j.dump()), S_OK);
    ComPtr<IPictureDisp> none;
    picture->get_Picture(none.put());
    EXPECT_FALSE(none);

    auto object = make_obj(kKindObject, rect(0, 0, 10, 10));
    // The text claims an object but gives it no bytes. The read succeeds, yet the next write says
    // false: the flag follows the content held, not the flag that was read.
    ASSERT_EQ(set_json(object.get(), R"({"type":10,"pos_x2":10,"is_object":true,"object":{"size":0}})"), S_OK);
    EXPECT_TRUE(same_json(value_of(object.get())["is_object"], false));
}

TEST_F(FormJsonTest, APictureTravelsAsItsSavedBytesAndLoadsBack)
{
    // A metafile picture: its saved bytes are mostly records of zeros, which are stored compressed.
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 200; ++i)
        Rectangle(mdc, i, i, 100 + i, 60 + i);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_ENHMETAFILE;
    // Closing the metafile context ends the recording and yields the handle that the picture is
    // made from.
    desc.emf.hemf = CloseEnhMetaFile(mdc);
    ComPtr<IPictureDisp> picture;
    // TRUE hands the metafile over to the picture, which deletes it on release, so the test must
    // not.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.put_void()), S_OK);
    auto obj = make_obj(kKindPicture, rect(0, 0, 100, 60));
    ASSERT_EQ(obj->putref_Picture(picture.get()), S_OK);

    const Json j = value_of(obj.get());
    const Json& pic = j["pic"];
    EXPECT_TRUE(same_json(pic["pictype"], static_cast<unsigned>(PICTYPE_ENHMETAFILE)));
    EXPECT_TRUE(same_json(pic["version"], "1.0"));
    EXPECT_TRUE(pic["is_compressed"].get<bool>());
    EXPECT_GT(pic["size"].get<int>(), 0);

    auto copy = make_obj(kKindPicture);
    ASSERT_EQ(set_json(copy.get(), j.dump()), S_OK);
    ComPtr<IPictureDisp> loaded;
    copy->get_Picture(loaded.put());
    ASSERT_TRUE(loaded);
    // The picture saved again gives the same record, data included, so repeated saving and loading
    // does not alter it.
    EXPECT_TRUE(same_json(value_of(copy.get())["pic"], pic));

    // Data that does not load leaves the element without a picture; the read itself succeeds.
    Json damaged = j;
    // One byte more than the data holds, which the codec refuses for compressed data. The copy
    // already has a picture from the read above, so the null below also shows that a failed load
    // clears the old one.
    damaged["pic"]["size"] = pic["size"].get<int>() + 1;
    ASSERT_EQ(set_json(copy.get(), damaged.dump()), S_OK);
    ComPtr<IPictureDisp> none;
    copy->get_Picture(none.put());
    EXPECT_FALSE(none);
}

TEST_F(FormJsonTest, AnotherProgramsStorageGoesBackByteForByteAndASystemObjectNeverWritesIt)
{
    // A compound file of a class the suite cannot run, as a form from elsewhere brings it.
    common::MemoryStorage made;
    ASSERT_EQ(common::CreateMemoryStorage(made), S_OK);
    // The class identifier is stored inside the file, so the bytes carry the foreign class with
    // them.
    WriteClassStg(made.storage.get(), make_guid("11111111-2222-3333-4444-555555555555"));
    ComPtr<IStream> stm;
    ASSERT_EQ(made.storage->CreateStream(u"Data", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stm.put()),
              S_OK);
    const std::string body(3000, 'q');
    stm->Write(body.data(), static_cast<ULONG>(body.size()), nullptr);
    // The stream was opened for exclusive use; it is let go before the commit, and the image is
    // taken only after both, from a finished file.
    stm.reset();
    made.storage->Commit(STGC_DEFAULT);
    std::vector<std::uint8_t> image;
    ASSERT_EQ(common::StorageImage(made.bytes.get(), image), S_OK);

    Json record = Json::object();
    // The record is filled in by the writer and not by hand, so the test depends on no particular
    // choice between plain and compressed data.
    WriteEmbeddedRecord(record, image);
    const Json text = {{"type", 10}, {"pos_x2", 10}, {"is_object", true}, {"object", record}};
    auto obj = make_obj(kKindObject);
    ASSERT_EQ(set_json(obj.get(), text.dump()), S_OK);
    const Json j = value_of(obj.get());
    ASSERT_TRUE(j["is_object"].get<bool>());
    // Decoded with the size and flag that the object itself wrote, then compared with the original
    // image, so a file that was opened and saved anew would be noticed.
    EXPECT_EQ(DecodeEmbeddedFixed(j["object"]["data"].get<std::string>(), j["object"]["size"].get<int>(),
                                  j["object"]["is_compressed"].get<bool>()),
              image);

    // Made a system object, it writes no embedded record.
    obj->put_System(1);
    const Json sys = value_of(obj.get());
    // The flag stays true while the data is left out, so a reader cannot take "is_object" as proof
    // that "object" is there.
    EXPECT_TRUE(sys["is_object"].get<bool>());
    EXPECT_FALSE(sys.contains("object"));
}

TEST_F(FormJsonTest, AGroupReadsItsMembersAndNeedsItsList)
{
    auto group = make_obj(kKindGroup, rect(0, 0, 10, 10));
    // A new group writes an empty list, not a missing key; a group text without the list would be
    // refused.
    EXPECT_TRUE(same_json(value_of(group.get())["group"], Json::array()));
    // The middle member has a negative type and no box. In a form's list such an entry is dropped,
    // but a group keeps it in its place, so C stays at index 2.
    const std::string text = R"({"type":15,"pos_x2":10,"is_remdoc":true,"group":[
        {"type":4,"name":"A","pos_x2":5},{"type":-1,"name":"B"},{"type":4,"name":"C","pos_x2":5}]})";
    ASSERT_EQ(set_json(group.get(), text), S_OK);
    const Json j = value_of(group.get());
    ASSERT_EQ(j["group"].size(), 3u);  // the member that did not read stays as far as it read
    EXPECT_TRUE(same_json(j["group"][2]["name"], "C"));
    EXPECT_TRUE(j["is_remdoc"].get<bool>());
}

TEST_F(FormJsonTest, TheFormRoundTripsAndARefusedTextLeavesItAsItWas)
{
    auto meta = TestMeta::make();
    ASSERT_EQ(doc->put_MetaClass(static_cast<ITestMeta*>(meta.get())), S_OK);
    doc->put_PaperWidth(4200);
    // Adds three elements named X, Y and Z, in that order.
    add_named("XYZ");
    const Json j = value_of(doc.get());
    EXPECT_TRUE(same_json(j["clsid"], platform::guid_to_string(kFormMetaClassId)));
    EXPECT_TRUE(j["is_meta"].get<bool>());
    EXPECT_FALSE(j.contains("meta"));  // the stand-in meta class has no JSON face
    ASSERT_EQ(j["objs"].size(), 3u);

    // Read back without the meta form it names (a form of no meta class), so that a text
    // asking for one without naming it is refused too.
    const char* const refused[] = {R"({"sz_p_x":100})", "{}", R"({"objs":[],"is_meta":true})", "[1,"};
    SetUp();
    Json plain = j;
    plain["is_meta"] = false;
    // "is_meta" and "clsid" are changed together, so that the text asks for no meta form and names
    // none.
    plain.erase("clsid");
    ASSERT_EQ(set_json(doc.get(), plain.dump()), S_OK);
    EXPECT_TRUE(same_json(value_of(doc.get()), plain));
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(set_json(doc.get(), text), E_FAIL);
        EXPECT_EQ(order_of(doc.get()), "XYZ");
        LONG width = 0;
        doc->get_PaperWidth(&width);
        // The first refused text carries a width of 100. Seeing 4200 here means that the list was
        // checked before the paper size was stored.
        EXPECT_EQ(width, 4200);
    }
    // Neither the successful read nor the four refused ones mark the form as changed.
    EXPECT_FALSE(is_dirty(doc.get()));
}

TEST_F(FormJsonTest, OnlyTheSuitesMetaFormIsMadeFromAClassIdentifierAndAHeldOneStays)
{
    // Another class, or one the registry does not know, leaves the form without a meta class;
    // the read goes on.
    ASSERT_EQ(set_json(doc.get(), R"({"is_meta":true,"clsid":"{00020906-0000-0000-C000-000000000046}","objs":[]})"),
              S_OK);
    ComPtr<IUnknown> none;
    // S_FALSE is a success code, so a caller has to look at the pointer as well before it uses the
    // meta class.
    EXPECT_EQ(doc->get_MetaClass(none.put()), S_FALSE);

    auto meta = TestMeta::make();
    ASSERT_EQ(doc->put_MetaClass(static_cast<ITestMeta*>(meta.get())), S_OK);
    // The text says that there is no meta form, yet the one the form already holds is kept.
    ASSERT_EQ(set_json(doc.get(), R"({"is_meta":false,"objs":[]})"), S_OK);
    ComPtr<IUnknown> held;
    IUnknown* host = nullptr;  // borrowed
    EXPECT_EQ(doc->get_MetaClass(held.put()), S_OK);
    doc->GetQSysUnknown(&host);
    // The held meta class also serves as the form's host: both getters give the same object.
    EXPECT_EQ(host, held.get());
}

TEST_F(FormJsonTest, RequestsAreAnsweredUnderFormOnly)
{
    auto face = json_face(doc.get());
    struct Case {
        const char* key;
        const char* json;  // for Post
        HRESULT post, get;
        const char* post_status;
        const char* get_status;
    };
    // The rows run in order on one form. Keys are case-sensitive, so "Form" fails both ways. In
    // the last row the broken text is refused, but the Get after it still succeeds, as the form
    // from the first row is intact.
    const Case cases[] = {
        {"form", R"({"is_meta":false,"objs":[]})", S_OK, S_OK, "POST-[form]処理が正常に実行されました(Velta-X64)",
         "GET-[form]処理が正常に実行されました(Velta-X64)"},
        {"Form", R"({"is_meta":false,"objs":[]})", E_FAIL, E_FAIL,
         "POST処理で定義されていないクラスが指定されました(Velta-X64)",
         "GET処理で定義されていないクラスが指定されました(Velta-X64)"},
        {"form", "{", E_FAIL, S_OK, "POST-[form]処理を実行中にエラーが発生しました(Velta-X64)",
         "GET-[form]処理が正常に実行されました(Velta-X64)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        platform::Bstr status, text, get_status;
        EXPECT_EQ(face->Post(bstr(c.key).get(), bstr(c.json).get(), status.put()), c.post);
        EXPECT_EQ(common::BstrToUtf8(status.get()), c.post_status);
        EXPECT_EQ(face->Get(bstr(c.key).get(), text.put(), get_status.put()), c.get);
        EXPECT_EQ(common::BstrToUtf8(get_status.get()), c.get_status);
        // A successful Get hands out the same text as GetJson; a failed one leaves the text empty
        // and explains itself in the status alone.
        EXPECT_EQ(common::BstrToUtf8(text.get()), c.get == S_OK ? json_of(face.get()) : "");
    }
    // A draw object takes no requests.
    auto obj = make_obj(kKindRect, rect(0, 0, 10, 10));
    platform::Bstr status, text;
    // The call succeeds but yields no text, so a caller must check the pointer and not just the
    // result.
    EXPECT_EQ(json_face(obj.get())->Get(bstr("form").get(), text.put(), status.put()), S_OK);
    EXPECT_FALSE(text.get());
}

TEST_F(FormJsonTest, TheSnapshotCarriesTheHostsStateAndPutsItBack)
{
    auto host = JsonHost::make();
    doc->SetQSysUnknown(static_cast<IQJson*>(host.get()));
    auto objs = add_named("S");
    // Makes the element a system object, whose snapshot includes the state of the form's host.
    objs[0]->put_System(1);
    const Json snapshot = WriteDrawObjectSnapshot(objs[0].get());
    // The host answers only "jsonbackup", so the "doc" entry shows that the snapshot asked under
    // that key.
    EXPECT_TRUE(same_json(snapshot["doc"], Json({{"rows", 3u}})));

    objs[0]->put_Name(bstr("changed").get());
    // One read restores both sides: the element gets its name S back, and the host is sent the
    // state it gave earlier, as compact JSON text.
    ASSERT_TRUE(ReadDrawObjectSnapshot(objs[0].get(), snapshot));
    EXPECT_EQ(name_of(objs[0].get()), "S");
    EXPECT_EQ(host->posted, R"({"rows":3})");

    host->refuse = true;
    // A host that refuses its state makes the whole read report failure, although the element's
    // own part of the snapshot is valid.
    EXPECT_FALSE(ReadDrawObjectSnapshot(objs[0].get(), snapshot));
}

}  // namespace
}  // namespace tablon_test
