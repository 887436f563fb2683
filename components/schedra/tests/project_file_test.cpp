// Project files: the envelope (a compound file whose "Contents" stream holds a byte count and the
// image of a compound file holding the object's storage form), opening compound and flat files,
// the file-level messages, and the save rules, with an object whose stream form is a plain
// byte string so that every byte of the envelope can be checked.
#include <common/contents_image.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <common/testing/json_same.h>
#include <platform/archive/archive.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

#include "object_archive.h"
#include "project_file.h"
#include "test_util.h"

namespace schedra_test {
namespace {

using common::testing::le32;
namespace fs = std::filesystem;

inline constexpr CLSID CLSID_FileProbe = make_guid("7E5A0F01-0000-4000-8000-0000000000F1");

// An object whose stream form is its payload; loading takes the rest of the stream and can be
// told to fail.
class FileProbe final : public common::PersistentObject<FileProbe> {
public:
    static constexpr const CLSID& kClassId = CLSID_FileProbe;
    Bytes payload;
    HRESULT refuse_load = S_OK;
    bool modified() const { return dirty_; }
    void touch() { dirty_ = true; }

    // A storage save clears the modified state only when it is the object's own storage (as the
    // project document's does).
    using PersistentObject::Save;
    HRESULT Save(IStorage* pStg, BOOL fSameAsLoad) override
    {
        ComPtr<IStream> stream;
        const HRESULT hr = common::create_contents(pStg, stream.put());
        return FAILED(hr) ? hr : save_stream(stream.get(), fSameAsLoad);
    }

private:
    HRESULT load_stream(IStream* pStm) override
    {
        if (FAILED(refuse_load)) return refuse_load;
        STATSTG st{};
        pStm->Stat(&st, STATFLAG_NONAME);
        Bytes read(static_cast<std::size_t>(st.cbSize.QuadPart));
        if (const HRESULT hr = common::read_exact(pStm, read); FAILED(hr)) return hr;
        payload = std::move(read);
        dirty_ = false;
        return S_OK;
    }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override
    {
        const HRESULT hr = common::write_all(pStm, payload);
        if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
        return hr;
    }
};

Bytes file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void write_bytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The "Contents" stream of a compound file in memory or on disk.
Bytes contents_of(IStorage* storage)
{
    ComPtr<IStream> stream;
    if (FAILED(common::open_contents(storage, stream.put()))) return {};
    STATSTG st{};
    stream->Stat(&st, STATFLAG_NONAME);
    Bytes out(static_cast<std::size_t>(st.cbSize.QuadPart));
    common::read_exact(stream.get(), out);
    return out;
}

// A compound file on disk whose "Contents" holds `contents` (none at all when nullopt).
void write_compound(const fs::path& path, const std::optional<Bytes>& contents)
{
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(path.u16string().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               storage.put()),
              S_OK);
    if (contents) {
        ComPtr<IStream> stream;
        ASSERT_EQ(common::create_contents(storage.get(), stream.put()), S_OK);
        ASSERT_EQ(common::write_all(stream.get(), *contents), S_OK);
    } else {
        ComPtr<IStream> other;
        storage->CreateStream(u"Other", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, other.put());
    }
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
}

// The "Contents" stream a probe with this payload is kept in: N, then the image.
Bytes envelope_of(const Bytes& payload)
{
    auto probe = FileProbe::make();
    probe->payload = payload;
    auto out = MemStream::make();
    platform::Archive ar(out.get(), platform::Archive::Mode::store);
    EXPECT_EQ(schedra::SaveObjectToArchive(ar, probe->controlling_unknown()), S_OK);
    ar.close();
    return out->data();
}

// The payload kept in a project file, read past whoever holds the file open.
Bytes contents_of_file_probe(const fs::path& path)
{
    ComPtr<IStorage> file;
    if (FAILED(StgOpenStorage(path.u16string().c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0,
                              file.put())))
        return {};
    auto stream = MemStream::make(contents_of(file.get()));
    auto probe = FileProbe::make();
    platform::Archive ar(stream.get(), platform::Archive::Mode::load);
    EXPECT_EQ(schedra::LoadObjectFromArchive(ar, probe->controlling_unknown()), S_OK);
    return probe->payload;
}

// Whether a file can be taken for writing by someone else (nobody holds it).
bool nobody_holds(const fs::path& path, bool flat)
{
    if (flat) {
        ComPtr<IStream> stream;
        return SUCCEEDED(platform::create_file_stream(path.u16string().c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                      stream.put()));
    }
    ComPtr<IStorage> storage;
    return SUCCEEDED(StgOpenStorage(path.u16string().c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                                    0, storage.put()));
}


class ProjectFileTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        dir_ = folder_.emplace("schedra-files").path();
        hooks_.has_print_form = [this] { return has_form_; };
        hooks_.set_modified = [this](bool m) { modified_.push_back(m); };
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        SchedraTest::TearDown();
    }
    fs::path at(const char* name) const { return dir_ / name; }
    static std::u16string u16(const fs::path& p) { return p.u16string(); }
    std::u16string current_file() const
    {
        LPOLESTR name = nullptr;
        EXPECT_EQ(file_.GetCurFile(&name), S_OK);
        std::u16string out = name ? name : u"";
        CoTaskMemFree(name);
        return out;
    }
    IUnknown* unk() { return probe_->controlling_unknown(); }
    std::vector<std::u16string> messages() const
    {
        std::vector<std::u16string> out;
        for (const auto& box : ui_->boxes)
            out.push_back(box.text);
        return out;
    }

    fs::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
    ComPtr<FileProbe> probe_ = FileProbe::make();
    schedra::ProjectFile file_;
    schedra::ProjectFileHooks hooks_;
    bool has_form_ = true;
    std::vector<bool> modified_;
};

TEST_F(ProjectFileTest, SavedFileIsAContentsStreamHoldingTheCountAndTheImageOfTheObjectsStorage)
{
    probe_->payload = {0x0D, 0x00, 0x00, 0x00, 'p', 'r', 'o', 'j'};
    const auto path = at("plan.velta");
    ASSERT_EQ(file_.Save(unk(), u16(path).c_str(), TRUE, hooks_), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());

    // Read back with the storage layer: one root stream, N and exactly N bytes of an image whose
    // root class is left unset and whose own "Contents" is the object's stream form.
    ComPtr<IStorage> file;
    ASSERT_EQ(StgOpenStorage(u16(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, file.put()),
              S_OK);
    const Bytes contents = contents_of(file.get());
    ASSERT_GT(contents.size(), 4u + 512u);
    const std::uint32_t n = contents[0] | contents[1] << 8 | contents[2] << 16 | contents[3] << 24;
    EXPECT_EQ(n, contents.size() - 4);
    const Bytes signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(Bytes(contents.begin() + 4, contents.begin() + 12), signature);
    common::MemoryStorage image;
    ASSERT_EQ(common::OpenMemoryStorage(std::span(contents).subspan(4), STGM_READ | STGM_SHARE_EXCLUSIVE, image), S_OK);
    CLSID root_class = CLSID_FileProbe;
    EXPECT_EQ(ReadClassStg(image.storage.get(), &root_class), S_OK);
    EXPECT_EQ(root_class, CLSID_NULL);
    EXPECT_EQ(contents_of(image.storage.get()), probe_->payload);

    // An independent reader finds both levels.
    const auto result = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys,io,struct\n"
         "o=olefile.OleFileIO(sys.argv[1]); c=o.openstream('Contents').read()\n"
         "n=struct.unpack('<I',c[:4])[0]; i=olefile.OleFileIO(io.BytesIO(c[4:4+n]))\n"
         "print(o.listdir(), n==len(c)-4, i.listdir(), i.openstream('Contents').read().hex())",
         path.string()});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, "[['Contents']] True [['Contents']] 0d00000070726f6a\n");
}

TEST_F(ProjectFileTest, OpeningReadsCompoundAndFlatFilesWithoutWritingThem)
{
    const Bytes payload = {1, 2, 3, 4, 5};
    const Bytes contents = envelope_of(payload);
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "compound");
        const auto path = at(flat ? "old.prx" : "old.velta");
        if (flat)
            write_bytes(path, contents);
        else
            write_compound(path, contents);
        const Bytes before = file_bytes(path);
        const auto stamp = fs::last_write_time(path);
        schedra::ProjectFile file;
        auto probe = FileProbe::make();
        modified_.clear();
        EXPECT_EQ(file.Load(probe->controlling_unknown(), u16(path).c_str(), hooks_), S_OK);
        EXPECT_EQ(probe->payload, payload);
        EXPECT_EQ(file.name(), u16(path));
        EXPECT_EQ(modified_, std::vector<bool>{false});
        EXPECT_EQ(file_bytes(path), before);
        EXPECT_EQ(fs::last_write_time(path), stamp);
        EXPECT_EQ(StgIsStorageFile(u16(path).c_str()), flat ? S_FALSE : S_OK);

        // Saving under its own name writes a compound file there, a flat file included.
        probe->payload = {9};
        EXPECT_EQ(file.Save(probe->controlling_unknown(), nullptr, FALSE, hooks_), S_OK);
        EXPECT_EQ(StgIsStorageFile(u16(path).c_str()), S_OK);
        auto again = FileProbe::make();
        schedra::ProjectFile reopened;
        file = schedra::ProjectFile();  // lets the file go
        EXPECT_EQ(reopened.Load(again->controlling_unknown(), u16(path).c_str(), hooks_), S_OK);
        EXPECT_EQ(again->payload, Bytes{9});
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(ProjectFileTest, FailedOpensShowTheirMessageAndKeepTheFileAndNameTheyHad)
{
    const auto good = at("good.velta");
    write_compound(good, envelope_of({7}));
    ASSERT_EQ(file_.Load(unk(), u16(good).c_str(), hooks_), S_OK);

    Bytes short_image = envelope_of({1, 2});
    short_image.resize(short_image.size() - 100);
    Bytes no_image;
    le32(no_image, 0);
    Bytes not_an_image;
    le32(not_an_image, 8);
    for (int i = 0; i < 8; ++i)
        not_an_image.push_back(0x55);

    struct Case {
        const char* name;
        std::optional<Bytes> contents;  // nullopt: a compound file without "Contents"
        bool flat;
        bool form;
        HRESULT refuse;
        HRESULT result;
        std::u16string message;
    };
    const Case cases[] = {
        {"missing contents", std::nullopt, false, true, S_OK, E_ACCESSDENIED,
         u"ファイルの読み込み時にエラーが発生しました(#254)"},
        {"empty contents", Bytes{}, false, true, S_OK, E_ACCESSDENIED,
         u"ファイルの読み込み時にエラーが発生しました(#254)"},
        {"short image", short_image, false, true, S_OK, E_FAIL, u"ファイルの読み込み時にエラーが発生しました(#255)"},
        {"short flat file", Bytes{0x10, 0, 0}, true, true, S_OK, E_FAIL,
         u"ファイルの読み込み時にエラーが発生しました(#255)"},
        {"object refuses", envelope_of({3}), false, true, E_UNEXPECTED, E_UNEXPECTED,
         u"ファイルの読み込み時にエラーが発生しました(#253)"},
        {"image damaged", not_an_image, true, true, S_OK, STG_E_FILEALREADYEXISTS,
         u"ファイルの読み込み時にエラーが発生しました(#253)"},
        {"no print form", envelope_of({3}), false, false, S_OK, E_ACCESSDENIED,
         u"書式データがありません(IPersistFile::LoadFromStorage)"},
        {"no object, no form", no_image, false, false, S_OK, E_ACCESSDENIED,
         u"書式データがありません(IPersistFile::LoadFromStorage)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = at("bad.velta");
        fs::remove(path);
        if (c.flat)
            write_bytes(path, *c.contents);
        else
            write_compound(path, c.contents);
        ui_->boxes.clear();
        modified_.clear();
        has_form_ = c.form;
        probe_->refuse_load = c.refuse;
        const HRESULT hr = file_.Load(unk(), u16(path).c_str(), hooks_);
        if (c.result == STG_E_FILEALREADYEXISTS)
            EXPECT_TRUE(FAILED(hr));  // whatever the storage layer says of the bytes
        else
            EXPECT_EQ(hr, c.result);
        EXPECT_EQ(messages(), std::vector<std::u16string>{c.message});
        EXPECT_EQ(file_.name(), u16(good));
        EXPECT_TRUE(file_.is_open());
        EXPECT_TRUE(modified_.empty());
        EXPECT_TRUE(nobody_holds(path, c.flat));  // the file tried is let go
    }
    probe_->refuse_load = S_OK;
    has_form_ = true;

    // No object at all loads nothing and counts as done when there is a form.
    const auto empty = at("empty.velta");
    write_compound(empty, no_image);
    ui_->boxes.clear();
    probe_->payload = {42};
    EXPECT_EQ(file_.Load(unk(), u16(empty).c_str(), hooks_), S_OK);
    EXPECT_EQ(probe_->payload, Bytes{42});
    EXPECT_TRUE(ui_->boxes.empty());

    // A file that is not there cannot be opened.
    EXPECT_EQ(file_.Load(unk(), u16(at("none.velta")).c_str(), hooks_), STG_E_FILENOTFOUND);
    EXPECT_EQ(messages(), std::vector<std::u16string>{u"retVal=80030002"});
    EXPECT_EQ(file_.name(), u16(empty));
    EXPECT_EQ(file_.Load(unk(), nullptr, hooks_), E_INVALIDARG);
}

TEST_F(ProjectFileTest, SavesWriteTheCurrentFileOrANewOneAndRememberItWhenAsked)
{
    // Before any file: no name, and a save without a name has nowhere to go.
    EXPECT_EQ(current_file(), u"");
    EXPECT_EQ(file_.Save(unk(), nullptr, TRUE, hooks_), S_OK);
    EXPECT_TRUE(fs::is_empty(dir_));

    const auto first = at("first.velta"), copy = at("copy.velta"), nowhere = at("no/such/dir.velta");
    probe_->payload = {1};
    probe_->touch();
    EXPECT_EQ(file_.Save(unk(), u16(first).c_str(), TRUE, hooks_), S_OK);
    EXPECT_EQ(current_file(), u16(first));
    EXPECT_EQ(modified_, std::vector<bool>{false});
    EXPECT_FALSE(probe_->modified());  // a remembered save leaves the parts clean as well

    // A copy: written whole, while the object stays with its file, name and modified state.
    probe_->payload = {2};
    probe_->touch();
    modified_.clear();
    EXPECT_EQ(file_.Save(unk(), u16(copy).c_str(), FALSE, hooks_), S_OK);
    EXPECT_EQ(current_file(), u16(first));
    EXPECT_TRUE(modified_.empty());
    EXPECT_TRUE(probe_->modified());
    auto read = FileProbe::make();
    schedra::ProjectFile reader;
    EXPECT_EQ(reader.Load(read->controlling_unknown(), u16(copy).c_str(), hooks_), S_OK);
    EXPECT_EQ(read->payload, Bytes{2});
    modified_.clear();

    // Without a name, or with the current one, the open file is written.
    probe_->payload = {3};
    EXPECT_EQ(file_.Save(unk(), nullptr, TRUE, hooks_), S_OK);
    EXPECT_TRUE(modified_.empty());  // left as it was
    EXPECT_TRUE(probe_->modified());
    EXPECT_EQ(contents_of_file_probe(first), Bytes{3});
    probe_->payload = {4};
    EXPECT_EQ(file_.Save(unk(), u16(first).c_str(), TRUE, hooks_), S_OK);
    EXPECT_EQ(modified_, std::vector<bool>{false});
    EXPECT_EQ(contents_of_file_probe(first), Bytes{4});

    // A location that cannot be made: its failure, and the object stays with its file.
    modified_.clear();
    EXPECT_EQ(file_.Save(unk(), u16(nowhere).c_str(), TRUE, hooks_), STG_E_PATHNOTFOUND);
    EXPECT_EQ(current_file(), u16(first));
    EXPECT_TRUE(modified_.empty());
    probe_->payload = {5};
    EXPECT_EQ(file_.Save(unk(), nullptr, FALSE, hooks_), S_OK);
    EXPECT_EQ(contents_of_file_probe(first), Bytes{5});
    EXPECT_TRUE(ui_->boxes.empty());  // saving shows no messages

    // The file opened again is still the object's to write.
    EXPECT_EQ(file_.Load(unk(), u16(first).c_str(), hooks_), S_OK);
    probe_->payload = {6};
    EXPECT_EQ(file_.Save(unk(), nullptr, FALSE, hooks_), S_OK);
    EXPECT_EQ(contents_of_file_probe(first), Bytes{6});
}

TEST_F(ProjectFileTest, ASaveCutShortByAFailingWriteLeavesThePreviousFileIntact)
{
    const auto path = at("kept.velta"), fresh = at("fresh.velta");
    probe_->payload = Bytes(100, 0x11);
    ASSERT_EQ(file_.Save(unk(), u16(path).c_str(), TRUE, hooks_), S_OK);
    const Bytes before = file_bytes(path);

    probe_->payload = Bytes(200000, 0x22);
    modified_.clear();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const HRESULT into_current = file_.Save(unk(), u16(path).c_str(), TRUE, hooks_);
    const HRESULT into_new = file_.Save(unk(), u16(fresh).c_str(), TRUE, hooks_);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(into_current, E_FAIL);
    EXPECT_TRUE(FAILED(into_new));
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_FALSE(fs::exists(fresh));                        // no empty file is left where none was
    EXPECT_EQ(modified_, (std::vector<bool>{true, true}));  // still unsaved
    EXPECT_EQ(current_file(), u16(path));
    // The file is still the object's and takes the next save.
    EXPECT_EQ(file_.Save(unk(), nullptr, FALSE, hooks_), S_OK);
    EXPECT_EQ(contents_of_file_probe(path), probe_->payload);
}

}  // namespace
}  // namespace schedra_test

#include "snapshot_project_fixture.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

// The project document through its file and storage faces.
class PlanworkFileTest : public SnapshotProjectTest {
protected:
    void SetUp() override
    {
        SnapshotProjectTest::SetUp();
        dir_ = folder_.emplace("schedra-project-files").path();
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        SnapshotProjectTest::TearDown();
    }
    static ComPtr<IPersistFile> file_face(IPlanwork* doc) { return part(doc, IID_IPersistFile).query<IPersistFile>(); }
    static std::u16string current_file(IPlanwork* doc)
    {
        LPOLESTR name = nullptr;
        EXPECT_EQ(file_face(doc)->GetCurFile(&name), S_OK);
        std::u16string out = name ? name : u"";
        CoTaskMemFree(name);
        return out;
    }
    // The fields of a reloaded project against the original's, the project template aside (it
    // learns the project's name and term on loading).
    void expect_same_project(IPlanwork* original, IPlanwork* reloaded)
    {
        const auto written = expected_fields(original, 13);
        const auto reread = expected_fields(reloaded, 13);
        ASSERT_EQ(written.size(), reread.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            if (written[i].name != "template") expect_stream(reread[i].bytes, {written[i]});
        EXPECT_TRUE(same_json(project_json(reloaded), project_json(original)));
    }
    fs::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
};

TEST_F(PlanworkFileTest, TheStorageHoldsTheProjectStreamInContentsAndRestoresTheProject)
{
    auto doc = sample_document();
    common::MemoryStorage memory;
    ASSERT_EQ(common::CreateMemoryStorage(memory), S_OK);
    auto storage = part(doc.get(), IID_IPersistStorage).query<IPersistStorage>();
    impl(doc.get())->set_modified(true);
    ASSERT_EQ(storage->Save(memory.storage.get(), FALSE), S_OK);
    EXPECT_EQ(storage->IsDirty(), S_OK);  // not its own storage: still modified
    EXPECT_EQ(contents_of(memory.storage.get()), saved(doc.get()));
    ComPtr<IEnumSTATSTG> elements;
    ASSERT_EQ(memory.storage->EnumElements(0, nullptr, 0, elements.put()), S_OK);
    STATSTG st[2]{};
    ULONG n = 0;
    elements->Next(2, st, &n);
    for (ULONG i = 0; i < n; ++i)
        CoTaskMemFree(st[i].pwcsName);
    EXPECT_EQ(n, 1u);  // nothing but "Contents"

    auto other = document_with_form();
    ASSERT_EQ(part(other.get(), IID_IPersistStorage).query<IPersistStorage>()->Load(memory.storage.get()), S_OK);
    expect_same_project(doc.get(), other.get());
    ASSERT_EQ(storage->Save(memory.storage.get(), TRUE), S_OK);
    EXPECT_EQ(storage->IsDirty(), S_FALSE);
}

TEST_F(PlanworkFileTest, AProjectSavedToAFileOpensAsTheSameProject)
{
    auto doc = sample_document();
    impl(doc.get())->set_modified(true);
    const auto path = dir_ / "工事.velta";
    EXPECT_EQ(current_file(doc.get()), u"");
    ASSERT_EQ(file_face(doc.get())->Save(path.u16string().c_str(), TRUE), S_OK);
    EXPECT_EQ(file_face(doc.get())->IsDirty(), S_FALSE);
    EXPECT_EQ(current_file(doc.get()), path.u16string());
    EXPECT_EQ(file_face(doc.get())->SaveCompleted(nullptr), S_OK);

    // The file's "Contents": N and the image of the document's storage, whose own "Contents" is
    // the project stream.
    ComPtr<IStorage> file;
    ASSERT_EQ(
        StgOpenStorage(path.u16string().c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, file.put()),
        S_OK);
    const Bytes contents = contents_of(file.get());
    ASSERT_GT(contents.size(), 4u);
    common::MemoryStorage image;
    ASSERT_EQ(common::OpenMemoryStorage(std::span(contents).subspan(4), STGM_READ | STGM_SHARE_EXCLUSIVE, image), S_OK);
    EXPECT_EQ(contents_of(image.storage.get()), saved(doc.get()));

    auto other = document_with_form();
    ui_->boxes.clear();
    ASSERT_EQ(file_face(other.get())->Load(path.u16string().c_str(), STGM_READ), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(current_file(other.get()), path.u16string());
    EXPECT_EQ(file_face(other.get())->IsDirty(), S_FALSE);
    expect_same_project(doc.get(), other.get());
}

TEST_F(PlanworkFileTest, AFileThatCannotBeReadLeavesTheDocumentItsFileAndName)
{
    auto doc = sample_document();
    const auto first = dir_ / "first.velta";
    ASSERT_EQ(file_face(doc.get())->Save(first.u16string().c_str(), TRUE), S_OK);
    ASSERT_EQ(restore(doc.get(), snapshot(doc.get())), S_OK);  // a stable snapshot from here on
    impl(doc.get())->set_modified(true);
    const Bytes before = snapshot(doc.get());

    // A file of another project whose stream ends in the middle of its layers.
    auto source = sample_document();
    source->put_Name(bstr("別の工事").get());
    const auto fields = expected_fields(source.get(), 13);
    Bytes stream = joined(fields);
    stream.resize(offset_of(fields, "layers") + 3);
    std::vector<std::uint8_t> image;
    ASSERT_EQ(common::write_contents_image([&](IStream* s) { return common::write_all(s, stream); }, image), S_OK);
    Bytes envelope;
    le32(envelope, static_cast<std::uint32_t>(image.size()));
    envelope.insert(envelope.end(), image.begin(), image.end());
    const auto broken = dir_ / "broken.velta";
    write_compound(broken, envelope);

    ui_->boxes.clear();
    EXPECT_TRUE(FAILED(file_face(doc.get())->Load(broken.u16string().c_str(), 0)));
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, u"ファイルの読み込み時にエラーが発生しました(#006)");
    EXPECT_EQ(ui_->boxes[1].text, u"ファイルの読み込み時にエラーが発生しました(#253)");
    EXPECT_EQ(snapshot(doc.get()), before);
    EXPECT_EQ(file_face(doc.get())->IsDirty(), S_OK);
    EXPECT_EQ(current_file(doc.get()), first.u16string());
}

}  // namespace
}  // namespace schedra_test
