// The form document's stream: golden bytes, the meta class named in it, the grid at the end,
// refused streams, the storage face, and copies of a whole form.
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/com/runtime.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/service.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <optional>
#include <tablonstore/form_file.h>

#include "test_util.h"

namespace tablon_test {
namespace {

using namespace tablonstore;
using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::stream_of;

// The document has storage and file faces as well, so the cast settles which Save, Load and
// IsDirty the tests call: those of the stream face.
IPersistStreamInit* persist(CTablonDocument* doc)
{
    return static_cast<IPersistStreamInit*>(doc);
}

// Saves into a fresh stream and returns its bytes. By default the save also clears the form's
// dirty mark, which some tests call it for; pass FALSE where the mark has to survive or only the
// bytes matter.
Bytes saved(CTablonDocument* doc, BOOL clear = TRUE)
{
    auto stm = stream_of();
    EXPECT_EQ(persist(doc)->Save(stm.get(), clear), S_OK);
    return stm->data();
}

// Takes the getter as a member pointer so that one helper reads paper and grid values alike. The
// start value of -1 is none of the expected ones, so a getter that writes nothing is noticed.
LONG long_of(ITablonDocument* doc, HRESULT (ITablonDocument::*get)(LONG*))
{
    LONG v = -1;
    EXPECT_EQ((doc->*get)(&v), S_OK);
    return v;
}

// The test meta class stands registered as the suite's meta form.
class DocumentStreamTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<TestMeta>);
        // Loading a stream that names kFormMetaClassId creates the meta object through this
        // registration. REGCLS_MULTIPLEUSE lets the one factory serve repeated creations, as when
        // a form is loaded and then compared with its source.
        ASSERT_EQ(CoRegisterClassObject(kFormMetaClassId, static_cast<IClassFactory*>(factory.get()),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    void TearDown() override { CoRevokeClassObject(cookie_); }

    // A document read from bytes (S_OK expected unless told).
    ComPtr<CTablonDocument> loaded(const Bytes& bytes, HRESULT expect = S_OK)
    {
        // The document is returned even when Load fails, because the check on the answer does not
        // stop the test.
        auto made = CTablonDocument::make();
        auto stm = stream_of(bytes);
        EXPECT_EQ(persist(made.get())->Load(stm.get()), expect);
        return made;
    }
    // Revoking needs the cookie that registering gave out, so it is kept from SetUp to TearDown;
    // otherwise the factory would stay registered for the next test.
    DWORD cookie_ = 0;
};

// Builds the expected bytes by hand, so that the writer is not checked against itself. The
// little-endian words are width at 0, height at 4, flags at 8, 0x300 at 12 and the object count at
// 16, then the two grid steps at 20 and 24.
Bytes empty_form(std::uint32_t flags = 0, bool grid = true)
{
    Bytes b;
    le32(b, 2970), le32(b, 2100), le32(b, flags), le32(b, 0x300), le32(b, 0);
    // Without the grid the stream is 20 bytes long, ending right after the object count.
    if (grid) le32(b, 50), le32(b, 50);
    return b;
}

TEST_F(DocumentStreamTest, NewFormIsTwentyEightBytes)
{
    // Five header words and two grid words of four bytes each give 7 × 4 = 28.
    const Bytes bytes = saved(doc_obj.get());
    EXPECT_EQ(bytes, empty_form());
    EXPECT_EQ(bytes.size(), 28u);
}

TEST_F(DocumentStreamTest, VersionNibblesAreReadAndWrittenAsZero)
{
    // The highest four bits of 0x30000000 hold 3, which comes back as the document version. The
    // object version starts at -1 here, so the 0 read below was really written by the getter.
    auto form = loaded(empty_form(0x30000000));
    SHORT doc_version = 0, obj_version = -1;
    form->get_DocVersion(&doc_version);
    form->get_ObjVersion(&obj_version);
    EXPECT_EQ(doc_version, 3);
    EXPECT_EQ(obj_version, 0);
    // The flags word is written as 0 although 0x30000000 was read, so reading and saving such a
    // form does not give back the same bytes.
    EXPECT_EQ(saved(form.get()), empty_form());
    // The reserved flags travel through unchanged.
    EXPECT_EQ(saved(loaded(empty_form(0x25)).get()), empty_form(0x25));
}

TEST_F(DocumentStreamTest, StreamEndingBeforeTheGridKeepsTheGrid)
{
    // Both values differ from a new form's 50 and from each other, so a load that reset the grid
    // or swapped its sides would show. They are multiples of ten and so are stored unrounded.
    doc->put_GridWidth(20);
    doc->put_GridHeight(30);
    auto stm = stream_of(empty_form(0, false));
    ASSERT_EQ(persist(doc_obj.get())->Load(stm.get()), S_OK);
    EXPECT_EQ(long_of(doc.get(), &ITablonDocument::get_GridWidth), 20);
    EXPECT_EQ(long_of(doc.get(), &ITablonDocument::get_GridHeight), 30);
    // Setting the grid had marked the form modified; a successful stream load leaves it clean,
    // even when the stream carried no grid.
    EXPECT_FALSE(is_dirty(doc.get()));
}

TEST_F(DocumentStreamTest, FormRoundTripsItsObjectsAndMetaClass)
{
    add_named("ab");
    auto meta = TestMeta::make();
    // The marker is what the test meta class writes into the form's stream. A value of its own
    // makes sure that the number read back came from these bytes and not from a default.
    meta->marker = 0x11223344;
    doc->put_MetaClass(static_cast<ITestMeta*>(meta.get()));
    doc->put_PaperWidth(1000);
    const Bytes bytes = saved(doc_obj.get());
    // The meta form's class and its own stream follow the flags word.
    ASSERT_GE(bytes.size(), 32u);
    // The flags word starts at offset 8 and its low half is checked here: 0x40 says that a meta
    // class follows. In a form without one the word at offset 12 is 0x300 instead.
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), 0x40);
    CLSID named{};
    std::memcpy(&named, bytes.data() + 12, 16);
    EXPECT_EQ(named, kFormMetaClassId);

    auto form = loaded(bytes);
    EXPECT_EQ(order_of(form.get()), "ab");
    EXPECT_EQ(long_of(form.get(), &ITablonDocument::get_PaperWidth), 1000);
    ComPtr<IUnknown> read_meta;
    ASSERT_EQ(form->get_MetaClass(read_meta.put()), S_OK);
    ComPtr<ITestMeta> face;
    ASSERT_EQ(read_meta->QueryInterface(IID_ITestMeta, face.put_void()), S_OK);
    // The loaded form must have created a meta object of its own rather than share the one that
    // was saved.
    EXPECT_NE(face.get(), static_cast<ITestMeta*>(meta.get()));
    // The downcast holds because the factory registered in SetUp creates TestMeta objects for this
    // class id.
    EXPECT_EQ(static_cast<TestMeta*>(face.get())->loaded, 0x11223344);
    IUnknown* host = nullptr;
    form->GetQSysUnknown(&host);
    // Loading also makes the meta object the form's host, with no call to SetQSysUnknown.
    EXPECT_EQ(host, read_meta.get());
    EXPECT_EQ(persist(form.get())->IsDirty(), S_FALSE);
    static_cast<TestMeta*>(face.get())->marker = 0x11223344;  // the test class writes its marker back
    EXPECT_EQ(saved(form.get()), bytes);
}

// The form collects its bytes in buffers, so it could read too far or leave bytes unwritten. The
// test puts a marker word on either side and checks the stream position after both Save and Load.
TEST_F(DocumentStreamTest, FormAmongOtherRecordsStartsAndEndsWhereItsBytesDo)
{
    // Small objects around one whose text is larger than the buffers the form reads and writes
    // through, between two records of someone else's.
    add_named("ab");
    auto long_text = make_obj(kKindText, rect(0, 0, 10, 10), "t");
    long_text->put_Text(bstr(std::string(20000, 'x').c_str()).get());
    long_text->put_TextFont(make_font(u"Arial", 12).get());  // an object record read back in the buffer
    // Add takes over one reference. The extra one is for the form, while long_text keeps its own
    // until the test ends.
    long_text->AddRef();
    ASSERT_EQ(doc->Add(long_text.get()), S_OK);
    add_named("cd");
    const Bytes form = saved(doc_obj.get(), FALSE);

    auto stm = stream_of();
    ASSERT_EQ(common::write_u32(stm.get(), 0x0BADF00D), S_OK);
    ASSERT_EQ(persist(doc_obj.get())->Save(stm.get(), FALSE), S_OK);
    // The position counts the leading word: 4 bytes, then the form. If Save returned before its
    // collected bytes were passed on, the next record would land inside the form.
    EXPECT_EQ(stm->position(), 4 + form.size());
    ASSERT_EQ(common::write_u32(stm.get(), 0xFEEDC0DE), S_OK);
    ASSERT_EQ(stm->data().size(), form.size() + 8);
    EXPECT_EQ(Bytes(stm->data().begin() + 4, stm->data().end() - 4), form);

    stm->rewind();
    std::uint32_t before = 0, after = 0;
    ASSERT_EQ(common::read_u32(stm.get(), before), S_OK);
    auto back = CTablonDocument::make();
    ASSERT_EQ(persist(back.get())->Load(stm.get()), S_OK);
    // Whatever Load read ahead must be given back by moving the stream to the form's end, or the
    // closing word would be lost to the next reader.
    EXPECT_EQ(stm->position(), 4 + form.size());
    ASSERT_EQ(common::read_u32(stm.get(), after), S_OK);
    EXPECT_EQ(after, 0xFEEDC0DEu);
    EXPECT_EQ(order_of(back.get()), "abtcd");
    EXPECT_EQ(saved(back.get(), FALSE), form);

    // A stream that takes no more fails the save, and the user is told, also when the stream
    // refuses the form only as its collected bytes are passed on at the end.
    for (const std::size_t room : {form.size() / 2, std::size_t{0}}) {
        // A new recorder in every round keeps the count at one box per failed save.
        auto ui = std::make_shared<platform::ui::RecordingUiService>();
        platform::ui::ScopedUiService scoped(ui);
        auto full = stream_of();
        // The stream accepts this many bytes before it reports that it is full. Half the form's
        // size breaks off in the middle, and 0 refuses the very first byte.
        full->room = room;
        // The stream's own error code reaches the caller unchanged; it is not turned into a
        // general failure.
        EXPECT_EQ(persist(doc_obj.get())->Save(full.get(), FALSE), STG_E_MEDIUMFULL) << room;
        ASSERT_EQ(ui->boxes.size(), 1u) << room;
        EXPECT_EQ(ui->boxes[0].text, u"書き込みに失敗しました");
    }
}

TEST_F(DocumentStreamTest, LargePictureReadFromACompoundFileKeepsItsBytesWhenTheFileChanges)
{
    // A picture of more than the read-ahead buffer, read back from a compound file's stream:
    // the form keeps it whole after the stream is written over, and the stream's next record
    // starts where the form ends.
    QImage image(200, 120, QImage::Format_RGB32);
    // BMP keeps the pixels uncompressed, so a single colour still gives a large picture: at three
    // bytes a pixel, 200 × 120 pixels take 72000 bytes, more than the 65536 asked for below.
    image.fill(qRgb(0, 0, 200));
    QByteArray encoded;
    QBuffer buf(&encoded);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buf, "BMP"));
    ComPtr<IStream> file_stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, file_stream.put()), S_OK);
    file_stream->Write(encoded.constData(), static_cast<ULONG>(encoded.size()), nullptr);
    // The write left the position at the end, and the picture is read from the current position
    // on.
    file_stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ComPtr<IPictureDisp> picture;
    ASSERT_EQ(OleLoadPicture(file_stream.get(), 0, FALSE, IID_IPictureDisp, picture.put_void()), S_OK);
    add_named("ab");
    auto held = make_obj(kKindPicture, rect(0, 0, 10, 10), "p");
    ASSERT_EQ(held->putref_Picture(picture.get()), S_OK);
    held->AddRef();
    ASSERT_EQ(doc->Add(held.get()), S_OK);
    add_named("cd");
    const Bytes form = saved(doc_obj.get(), FALSE);
    // Guards the test's premise: a form that fitted into 64 KB would pass without going beyond the
    // read-ahead buffer.
    ASSERT_GT(form.size(), std::size_t{64 * 1024});

    common::MemoryStorage storage;
    ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
    Bytes contents = form;
    // These are the bytes of 0xFEEDC0DE, lowest first, standing for the record after the form.
    for (std::uint8_t b : {0xDE, 0xC0, 0xED, 0xFE})
        contents.push_back(b);
    {
        // The inner block releases this stream before the same one is opened again with exclusive
        // sharing.
        ComPtr<IStream> stm;
        ASSERT_EQ(common::create_contents(storage.storage.get(), stm.put()), S_OK);
        ASSERT_EQ(common::write_all(stm.get(), contents), S_OK);
    }
    ComPtr<IStream> stm;
    ASSERT_EQ(storage.storage->OpenStream(u"Contents", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stm.put()),
              S_OK);
    auto back = CTablonDocument::make();
    ASSERT_EQ(persist(back.get())->Load(stm.get()), S_OK);
    std::uint32_t after = 0;
    ASSERT_EQ(common::read_u32(stm.get(), after), S_OK);
    EXPECT_EQ(after, 0xFEEDC0DEu);

    ASSERT_EQ(stm->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
    // Zeros of the same length replace everything the form was read from. Picture data still
    // fetched from the stream after the load would now come out as zeros and break the comparison
    // below.
    ASSERT_EQ(common::write_all(stm.get(), Bytes(contents.size(), 0)), S_OK);
    EXPECT_EQ(order_of(back.get()), "abpcd");
    EXPECT_EQ(saved(back.get(), FALSE), form);
}

TEST_F(DocumentStreamTest, RefusedStreamLeavesTheFormAsItWas)
{
    add_named("xy");
    doc->put_PaperWidth(777);
    clean(doc.get());
    const Bytes before = saved(doc_obj.get());

    auto other = CTablonDocument::make();
    static_cast<ITablonDocument*>(other.get())->Add(make_obj(kKindRect, rect(0, 0, 5, 5), "n").detach());
    const Bytes good = saved(other.get());

    // The flag 0x40 announces a meta class, and the sixteen bytes put in at offset 12 name one
    // other than the suite's, so the header is well formed and the class id is what gets it
    // refused.
    Bytes another_meta = empty_form(0x40);
    const CLSID stranger = make_guid("12345678-0000-0000-C000-000000000046");
    Bytes id(16);
    std::memcpy(id.data(), &stranger, 16);
    another_meta.insert(another_meta.begin() + 12, id.begin(), id.end());

    Bytes many = empty_form();
    // The count at offset 16 becomes 0x7FFFFFFF, while just the 8 grid bytes follow it.
    many[16] = 0xFF, many[17] = 0xFF, many[18] = 0xFF, many[19] = 0x7F;  // N far beyond the bytes

    // The first cut falls inside the flags word, at offsets 8 to 11. The second takes the 8 grid
    // bytes and 4 more from the object; without those 4 the stream would merely end before the
    // grid, which is accepted.
    const std::vector<Bytes> refused = {
        Bytes(good.begin(), good.begin() + 10),  // inside the header
        Bytes(good.begin(), good.end() - 12),    // inside the draw object
        another_meta,
        many,
    };
    for (const Bytes& bytes : refused) {
        auto stm = stream_of(bytes);
        EXPECT_TRUE(FAILED(persist(doc_obj.get())->Load(stm.get())));
        // The same form takes every refused stream in turn, and comparing whole saves covers
        // paper, grid and objects. Anything a failed load left behind would also upset the rounds
        // after it.
        EXPECT_EQ(saved(doc_obj.get(), FALSE), before);
        EXPECT_EQ(order_of(doc.get()), "xy");
    }
}

TEST_F(DocumentStreamTest, StreamLoadAppendsWhileLoadPropertyReplaces)
{
    add_named("ab");
    const Bytes bytes = saved(doc_obj.get());
    auto stm = stream_of(bytes);
    // The form is loaded from its own saved bytes, so its two objects stay and two copies join
    // them at the front.
    ASSERT_EQ(persist(doc_obj.get())->Load(stm.get()), S_OK);
    EXPECT_EQ(order_of(doc.get()), "abab");

    common::MemoryStorage storage;
    ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
    auto single = CTablonDocument::make();
    static_cast<ITablonDocument*>(single.get())->Add(make_obj(kKindRect, rect(0, 0, 5, 5), "z").detach());
    ASSERT_EQ(static_cast<ITablonDocument*>(single.get())->SaveProperty(storage.storage.get(), TRUE), S_OK);
    ASSERT_EQ(doc->LoadProperty(storage.storage.get()), S_OK);
    EXPECT_EQ(order_of(doc.get()), "z");
    // In contrast to a stream load, a successful LoadProperty counts as a change and leaves the
    // form modified.
    EXPECT_TRUE(is_dirty(doc.get()));
}

// A property storage whose form is cut short is refused: the form keeps its objects and, as
// nothing in it changed, is not marked modified.
TEST_F(DocumentStreamTest, ARefusedLoadPropertyLeavesTheFormAsItWasAndUnmodified)
{
    add_named("ab");
    // The bytes are not needed; this save clears the dirty mark, without which the last check of
    // the test would mean nothing.
    saved(doc_obj.get());
    ASSERT_FALSE(is_dirty(doc.get()));

    auto single = CTablonDocument::make();
    static_cast<ITablonDocument*>(single.get())->Add(make_obj(kKindRect, rect(0, 0, 5, 5), "z").detach());
    const Bytes whole = saved(single.get());
    common::MemoryStorage storage;
    ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
    {
        ComPtr<IStream> contents;
        ASSERT_EQ(storage.storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                                0, contents.put()),
                  S_OK);
        // The storage itself is valid and has the stream the form looks for. Half of the bytes are
        // missing, so the load fails while reading the form and not while opening it.
        ASSERT_EQ(contents->Write(whole.data(), static_cast<ULONG>(whole.size() / 2), nullptr), S_OK);
    }
    EXPECT_TRUE(FAILED(doc->LoadProperty(storage.storage.get())));
    EXPECT_EQ(order_of(doc.get()), "ab");
    EXPECT_FALSE(is_dirty(doc.get()));
}

TEST_F(DocumentStreamTest, CloneDocumentLeavesTheOriginalDirtyAndGivesACleanCopy)
{
    add_named("pq");
    auto meta = TestMeta::make();
    doc->put_MetaClass(static_cast<ITestMeta*>(meta.get()));
    // Makes sure there is a mark to lose: a clone that cleared it would make unsaved changes look
    // saved.
    ASSERT_TRUE(is_dirty(doc.get()));
    ComPtr<IUnknown> copy;
    ASSERT_EQ(doc->CloneDocument(copy.put()), S_OK);
    EXPECT_TRUE(is_dirty(doc.get()));
    ComPtr<ITablonDocument> form;
    ASSERT_EQ(copy->QueryInterface(IID_ITablonDocument, form.put_void()), S_OK);
    EXPECT_FALSE(is_dirty(form.get()));
    EXPECT_EQ(order_of(form.get()), "pq");
    ComPtr<IUnknown> own_meta;
    ASSERT_EQ(form->get_MetaClass(own_meta.put()), S_OK);
    ComPtr<ITestMeta> face;
    ASSERT_EQ(own_meta->QueryInterface(IID_ITestMeta, face.put_void()), S_OK);
    // The copy holds another meta object, so later changes to one form's meta class do not reach
    // the other.
    EXPECT_NE(face.get(), static_cast<ITestMeta*>(meta.get()));
    EXPECT_EQ(doc->CloneDocument(nullptr), E_INVALIDARG);
}

// A form file written by the one writer, in a directory of its own.
class FormFileTest : public DocumentStreamTest {
protected:
    void SetUp() override
    {
        DocumentStreamTest::SetUp();
        dir_ = folder_.emplace("tablon-form").path();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        DocumentStreamTest::TearDown();
    }
    std::filesystem::path write(const char* name, const std::string& bytes)
    {
        const auto path = dir_ / name;
        // Binary mode keeps the bytes from being changed as line ends, and the unnamed stream
        // closes at the end of the statement, so the file is complete before it is loaded.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Wraps the form, taken through its storage face, into the bytes of a form file. Paper size
    // and meta class are passed separately for the header, as a new form's 2970 × 2100 and the
    // suite's class.
    std::string record_of(ITablonDocument* form)
    {
        ComPtr<IPersistStorage> storage;
        EXPECT_EQ(form->QueryInterface(IID_IPersistStorage, storage.put_void()), S_OK);
        std::string record;
        EXPECT_EQ(FormFileRecord(2970, 2100, &kFormMetaClassId, storage.get(), record), S_OK);
        return record;
    }
    HRESULT load(ITablonDocument* form, const std::filesystem::path& path)
    {
        ComPtr<IPersistFile> file;
        EXPECT_EQ(form->QueryInterface(IID_IPersistFile, file.put_void()), S_OK);
        return file->Load(path.u16string().c_str(), 0);
    }
    std::filesystem::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
};

TEST_F(FormFileTest, FormFileHoldsACompoundFileTheDocumentReadsBack)
{
    add_named("abc");
    auto meta = TestMeta::make();
    doc->put_MetaClass(static_cast<ITestMeta*>(meta.get()));
    const std::string record = record_of(doc.get());
    const auto path = write("form.lytx", record);
    // A record is a header, a four-byte count at kFormFileCountOffset and the compound file
    // itself, so what is left after the count must stand as a file of its own.
    const auto image = write("image.bin", record.substr(kFormFileCountOffset + 4));

    // A separate reader opens the image, so a mistake shared by the suite's writer and reader
    // would still be caught.
    const auto dump = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.listdir(), o.root.clsid)", image.string()});
    EXPECT_EQ(dump.exit_code, 0) << dump.output;
    EXPECT_EQ(dump.output, "[['Contents']] 7598CB75-E00C-11D2-80C2-00104B115836\n");

    auto form = CTablonDocument::make();
    ITablonDocument* face = static_cast<ITablonDocument*>(form.get());
    // The object already in the form must be gone after the load: a form file replaces the
    // contents, where a stream load appends.
    face->Add(make_obj(kKindRect, rect(0, 0, 5, 5), "z").detach());
    ASSERT_EQ(load(face, path), S_OK);
    EXPECT_EQ(order_of(face), "abc");
    EXPECT_EQ(persist(form.get())->IsDirty(), S_FALSE);
    ComPtr<IUnknown> own_meta;
    EXPECT_EQ(face->get_MetaClass(own_meta.put()), S_OK);
}

TEST_F(FormFileTest, EmptyAndDamagedFiles)
{
    add_named("ab");
    std::string record = record_of(doc.get());

    // N = 0: the form is emptied, S_FALSE.
    std::string empty = record.substr(0, kFormFileCountOffset);
    AppendLe32(empty, 0);
    auto form = CTablonDocument::make();
    ITablonDocument* face = static_cast<ITablonDocument*>(form.get());
    // The object gives the load something to remove, so an empty order afterwards proves that the
    // form was emptied.
    face->Add(make_obj(kKindRect, rect(0, 0, 5, 5), "z").detach());
    EXPECT_EQ(load(face, write("empty.lytx", empty)), S_FALSE);
    EXPECT_EQ(order_of(face), "");

    // Cut inside the image, a header cut short, a body that is no compound file: E_FAIL; a
    // missing file: the storage layer's answer, which says so. The form stays as it was.
    face->Add(make_obj(kKindRect, rect(0, 0, 5, 5), "k").detach());
    // The count says 8 and exactly 8 bytes follow, so the length is right and the refusal has to
    // come from the content.
    std::string garbage = record.substr(0, kFormFileCountOffset);
    AppendLe32(garbage, 8);
    garbage += "12345678";
    const std::pair<std::filesystem::path, HRESULT> cases[] = {
        {write("cut.lytx", record.substr(0, record.size() - 100)), E_FAIL},
        {write("head.lyt", "abc"), E_FAIL},
        {dir_ / "missing.lytx", STG_E_FILENOTFOUND},
        {write("garbage.lytx", garbage), E_FAIL}};
    for (const auto& [path, answer] : cases) {
        EXPECT_EQ(load(face, path), answer) << path;
        EXPECT_EQ(order_of(face), "k") << path;
    }
}

}  // namespace
}  // namespace tablon_test
