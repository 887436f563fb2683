// The file object through its faces: its storage round trip and refused storages, its picture,
// and the private desktop copy that its activation opens and whose changes come back on a yes.
#include <common/memory_storage.h>
#include <platform/com/runtime.h>
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#include <platform/registry.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/safe_save.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/save_faults.h>
#include <platform/testing/shared_file.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/service.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "file_object.h"
#include "file_view.h"

namespace {

using fileobject::CFileObject;
using platform::ComPtr;

// Counts what the object tells its container.
class Container final : public platform::ComObject<Container, IOleClientSite, IAdviseSink> {
public:
    int saves = 0, data_changes = 0, view_changes = 0, closes = 0;
    HRESULT SaveObject() override { return ++saves, S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override { return *out = nullptr, E_FAIL; }
    HRESULT GetContainer(IOleContainer** out) override { return *out = nullptr, E_NOINTERFACE; }
    HRESULT ShowObject() override { return E_NOTIMPL; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { ++data_changes; }
    void OnViewChange(DWORD, LONG) override { ++view_changes; }
    void OnRename(IMoniker*) override {}
    void OnSave() override {}
    void OnClose() override { ++closes; }
};

QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString write_file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    ComPtr<CFileObject> object_of(const QString& path)
    {
        auto object = CFileObject::make();
        const std::u16string p(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
        EXPECT_EQ(object->LoadFile(platform::Bstr(p).get()), S_OK);
        return object;
    }
    static QImage png(QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    static QByteArray png_bytes(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir folder_;
};

TEST_F(FileObjectTest, AFileKeepsItsNameTypeAndBytesThroughAStorage)
{
    const QByteArray pdf("%PDF-1.4\n%\xE2\xE3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    auto object = object_of(write_file(QStringLiteral("工程 計画.pdf"), pdf));
    EXPECT_EQ(object->record().mime, "application/pdf");
    EXPECT_EQ(object->IsDirty(), S_OK);

    common::MemoryStorage storage;
    ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
    ASSERT_EQ(OleSave(static_cast<IPersistStorage*>(object.get()), storage.storage.get(), FALSE), S_OK);
    EXPECT_EQ(object->IsDirty(), S_FALSE);
    CLSID stored{};
    ASSERT_EQ(ReadClassStg(storage.storage.get(), &stored), S_OK);
    EXPECT_EQ(stored, CLSID_FileObject);

    auto copy = CFileObject::make();
    ASSERT_EQ(static_cast<IPersistStorage*>(copy.get())->Load(storage.storage.get()), S_OK);
    EXPECT_EQ(copy->record(), object->record());
    platform::Bstr name, type;
    LONG size = 0;
    copy->get_FileName(name.put());
    copy->get_MimeType(type.put());
    copy->get_Size(&size);
    EXPECT_EQ(std::u16string(name.get()), u"工程 計画.pdf");
    EXPECT_EQ(std::u16string(type.get()), u"application/pdf");
    EXPECT_EQ(size, pdf.size());
    // The full user type names the file, so that lists show which file it is.
    LPOLESTR user_type = nullptr;
    ASSERT_EQ(copy->GetUserType(1, &user_type), S_OK);
    EXPECT_EQ(std::u16string(user_type), u"工程 計画.pdf");
    CoTaskMemFree(user_type);
}

TEST_F(FileObjectTest, ARefusedStorageOrFileLeavesTheObjectAsItWas)
{
    auto object = object_of(write_file(QStringLiteral("a.txt"), "kept"));
    const fileobject::FileRecord before = object->record();
    // A storage without the object's stream, and one whose stream is damaged.
    common::MemoryStorage empty, damaged;
    ASSERT_EQ(common::CreateMemoryStorage(empty), S_OK);
    ASSERT_EQ(common::CreateMemoryStorage(damaged), S_OK);
    {
        ComPtr<IStream> contents;
        ASSERT_EQ(damaged.storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                                contents.put()),
                  S_OK);
        const std::uint8_t bytes[] = {1, 0, 0, 0, 0xFF, 0xFF, 0, 0};
        ULONG written = 0;
        contents->Write(bytes, sizeof bytes, &written);
    }
    for (IStorage* bad : {empty.storage.get(), damaged.storage.get()}) {
        EXPECT_TRUE(FAILED(static_cast<IPersistStorage*>(object.get())->Load(bad)));
        EXPECT_EQ(object->record(), before);
    }
    // A file that is not there, in a folder that is not there either (answered as every open
    // answers it), and a file missing from a folder that is.
    const std::u16string missing = u"/nonexistent/folder/b.txt";
    EXPECT_EQ(object->LoadFile(platform::Bstr(missing).get()), STG_E_PATHNOTFOUND);
    const QString gone = folder_.filePath(QStringLiteral("gone.txt"));
    EXPECT_EQ(object->LoadFile(platform::Bstr(gone.toStdU16String()).get()), STG_E_FILENOTFOUND);
    EXPECT_EQ(object->record(), before);
}

// What is no regular file is refused at once, as every open of a document refuses it: a named
// pipe (whose opening would wait for a writer for ever), a folder, a link to /dev/zero (which
// never ends). The object keeps what it held; the pipe stays a pipe.
TEST_F(FileObjectTest, WhatIsNoRegularFileIsRefusedAtOnce)
{
    namespace st = platform::storage;
    const QString pipe = folder_.filePath(QStringLiteral("pipe.txt"));
    const QString folder = folder_.filePath(QStringLiteral("folder.txt"));
    const QString zero = folder_.filePath(QStringLiteral("zero.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    const struct {
        QString path;
        HRESULT refused;
    } cases[] = {
        {pipe, HRESULT_FROM_WIN32(st::ERROR_BAD_FILE_TYPE)},
        {folder, HRESULT_FROM_WIN32(st::ERROR_DIRECTORY)},
        {zero, HRESULT_FROM_WIN32(st::ERROR_BAD_FILE_TYPE)},
    };
    auto object = object_of(write_file(QStringLiteral("a.txt"), "kept"));
    const fileobject::FileRecord before = object->record();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::u16string p(reinterpret_cast<const char16_t*>(c.path.utf16()), c.path.size());
        EXPECT_EQ(object->LoadFile(platform::Bstr(p).get()), c.refused);
        EXPECT_EQ(static_cast<IPersistFile*>(object.get())->Load(p.c_str(), STGM_READ), c.refused);
        EXPECT_EQ(object->record(), before);
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The kept file written over a file shared under a second name (another user's, as the
// superuser) is saved as every document is: a save that fails on a full disk is answered and
// leaves the old bytes under both names; one that succeeds leaves the one file under both
// names, owner and permissions kept.
TEST_F(FileObjectTest, SavingOverASharedFileKeepsItsOwnerPermissionsAndOtherNames)
{
    auto object = object_of(write_file(QStringLiteral("kept.txt"), "the kept bytes"));
    const QString target = folder_.filePath(QStringLiteral("共有.txt"));
    platform::testing::SharedFile shared(QFile::encodeName(target).toStdString(), "the old bytes");
    const std::u16string p(reinterpret_cast<const char16_t*>(target.utf16()), target.size());
    {
        platform::testing::FailAtStep full(0, ENOSPC);
        EXPECT_EQ(object->SaveFile(platform::Bstr(p).get()), STG_E_MEDIUMFULL);
    }
    EXPECT_EQ(read_all(target), "the old bytes");
    EXPECT_EQ(platform::testing::SharedFile::bytes_of(shared.other_name()), "the old bytes");
    ASSERT_EQ(object->SaveFile(platform::Bstr(p).get()), S_OK);
    EXPECT_EQ(shared.expect_kept(), "the kept bytes");
}

TEST_F(FileObjectTest, ItDrawsAPictureAsAThumbnailAndOtherFilesAsTheirTypesIcon)
{
    QImage photo = png({120, 60}, QColor(40, 120, 200));
    struct Case {
        QString file;
        QByteArray bytes;
        const char* golden;
    };
    const Case cases[] = {
        {QStringLiteral("現場写真.png"), png_bytes(photo), "file_object_picture"},
        {QStringLiteral("仕様書.pdf"), QByteArray("%PDF-1.4\n%%EOF\n"), "file_object_pdf"},
    };
    for (const Case& c : cases) {
        auto object = object_of(write_file(c.file, c.bytes));
        QImage target(120, 100, QImage::Format_RGB32);
        target.fill(Qt::gray);
        HDC dc = platform::CreateDCForPaintDevice(&target);
        const RECTL bounds{10, 10, 106, 90};
        EXPECT_EQ(object->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0),
                  S_OK);
        DeleteDC(dc);
        const QString golden =
            QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/")) + c.golden +
            ".png";
        if (platform::testing::updating_goldens()) {
            ASSERT_TRUE(target.save(golden));
            continue;
        }
        const auto result =
            platform::ui::compare_images(target, QImage(golden), {.channel = 48, .pixels = 120 * 100 / 50}, c.golden);
        EXPECT_TRUE(result.passed) << result.message;
    }
}

TEST_F(FileObjectTest, OpeningHandsAPrivateCopyToTheDesktopAndAChangedCopyComesBackOnYes)
{
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped(ui);
    auto container = Container::make();
    QString copy_folder;
    {
        auto object = object_of(write_file(QStringLiteral("見積 1.txt"), "first"));
        object->SetClientSite(container.get());
        DWORD cookie = 0;
        ASSERT_EQ(object->Advise(container.get(), &cookie), S_OK);
        object->SetAdvise(DVASPECT_CONTENT, 0, container.get());

        // Show has nothing to do; open hands the copy's address to the desktop, twice the same.
        EXPECT_EQ(object->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
        EXPECT_TRUE(ui->opened_addresses.empty());
        ASSERT_EQ(object->DoVerb(OLEIVERB_OPEN, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
        ASSERT_EQ(object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
        ASSERT_EQ(ui->opened_addresses.size(), 2u);
        EXPECT_EQ(ui->opened_addresses[0], ui->opened_addresses[1]);
        const QString address = QString::fromUtf16(ui->opened_addresses[0].data(), ui->opened_addresses[0].size());
        const QString copy = QUrl(address).toLocalFile();
        EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("見積 1.txt"));
        EXPECT_EQ(read_all(copy), QByteArray("first"));
        copy_folder = QFileInfo(copy).path();
        struct stat file_mode {
        }, folder_mode{};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &file_mode), 0);
        ASSERT_EQ(::stat(QFile::encodeName(copy_folder).constData(), &folder_mode), 0);
        EXPECT_EQ(file_mode.st_mode & 0777, 0600u);
        EXPECT_EQ(folder_mode.st_mode & 0777, 0700u);

        // A program saves the copy by writing a new file and renaming it over the old one; the
        // user says no: nothing comes back.
        auto save_copy = [&](const QByteArray& bytes) {
            const QString fresh = copy_folder + QStringLiteral("/.new");
            QFile f(fresh);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(copy).constData()), 0);
        };
        ui->answers = {IDNO};
        save_copy("second");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui->boxes.size() == 1; }, 5000));
        EXPECT_NE(ui->boxes[0].text.find(u"「見積 1.txt」が変更されました"), std::u16string::npos);
        EXPECT_EQ(object->record().bytes, std::vector<std::uint8_t>({'f', 'i', 'r', 's', 't'}));
        EXPECT_EQ(container->saves, 0);

        // Changed again, and this time yes: the object takes the bytes, saves itself through
        // its site and reports a change and a close, the container's cue to record one step.
        ui->answers = {IDYES};
        save_copy("third");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui->boxes.size() == 2; }, 5000));
        EXPECT_EQ(object->record().bytes, std::vector<std::uint8_t>({'t', 'h', 'i', 'r', 'd'}));
        EXPECT_EQ(object->IsDirty(), S_OK);
        EXPECT_EQ(container->saves, 1);
        EXPECT_EQ(container->data_changes, 1);
        EXPECT_EQ(container->view_changes, 1);
        EXPECT_EQ(container->closes, 1);
        object->Unadvise(cookie);
        object->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
        object->SetClientSite(nullptr);
        QTest::qWait(50);
    }
    // The copy's folder goes with the object.
    QTest::qWait(50);
    EXPECT_FALSE(QDir(copy_folder).exists());
}

// Through IPersistFile, as a container's "create from file" makes the object: Load takes the file
// in, which becomes the current file; Save writes the kept bytes out; a refused file changes
// nothing.
TEST_F(FileObjectTest, TheFileFaceTakesAFileInAndWritesItOut)
{
    const QString path = write_file(QStringLiteral("手順.txt"), "step one\n");
    auto object = CFileObject::make();
    ComPtr<IPersistFile> file;
    ASSERT_EQ(object->QueryInterface(IID_IPersistFile, file.put_void()), S_OK);
    LPOLESTR current = nullptr;
    EXPECT_EQ(file->GetCurFile(&current), S_FALSE);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::u16string(current), u"");
    CoTaskMemFree(current);

    const std::u16string p(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
    ASSERT_EQ(file->Load(p.c_str(), STGM_READ), S_OK);
    EXPECT_EQ(object->record().name, u"手順.txt");
    EXPECT_EQ(file->IsDirty(), S_OK);
    CLSID clsid{};
    EXPECT_EQ(file->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_FileObject);
    ASSERT_EQ(file->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), p);
    CoTaskMemFree(current);

    const QString out = folder_.filePath(QStringLiteral("out.txt"));
    const std::u16string o(reinterpret_cast<const char16_t*>(out.utf16()), out.size());
    ASSERT_EQ(file->Save(o.c_str(), FALSE), S_OK);
    EXPECT_EQ(read_all(out), QByteArray("step one\n"));
    ASSERT_EQ(file->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), p) << "a save without fRemember keeps the current file";
    CoTaskMemFree(current);

    const fileobject::FileRecord before = object->record();
    EXPECT_EQ(file->Load(u"/nonexistent/folder/b.txt", STGM_READ), STG_E_PATHNOTFOUND);
    EXPECT_EQ(object->record(), before);
    EXPECT_EQ(file->Load(nullptr, STGM_READ), E_INVALIDARG);
}

}  // namespace

namespace {

// The build registers the class by its ProgID and as insertable, so that containers create it
// by class identifier and list it among the objects a user can insert.
TEST(FileObjectRegistration, TheClassIsRegisteredAsInsertable)
{
    platform::ComPtr<IFileObject> object;
    ASSERT_EQ(CoCreateInstance(CLSID_FileObject, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObject, object.put_void()),
              S_OK);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"FileObject.FileObject.1", &found), S_OK);
    EXPECT_EQ(found, CLSID_FileObject);
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_FileObject) + u"\\Insertable";
    platform::RegKey insertable;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, insertable.put()), ERROR_SUCCESS);
}

}  // namespace
