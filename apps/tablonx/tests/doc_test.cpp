// The form document and its files: the start-up document, the .lytx container (read by an
// outside compound-file reader), damaged and locked files, the .lyt and JSON conversions, the
// JSON save with its PDF picture, and File > New after the form defaults changed.
#include <common/base64.h>
#include <platform/storage/safe_save.h>
#include <platform/text/convert.h>
#include <platform/testing/paths.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <tablonpreset/ids.h>

#include "tablonx_fixture.h"
#include "tablonx_ids.h"
#include "tablonx_pdf.h"
#include "tablonx_strings.h"

namespace {

using namespace tablonx;
using namespace tablonx_test;

LONG paper_width(ITablonDocument* form)
{
    LONG w = 0;
    form->get_PaperWidth(&w);
    return w;
}

SHORT count_of(ITablonDocument* form)
{
    SHORT n = 0;
    form->GetElemCount(&n);
    return n;
}

// The temporary PDF files left in the test's temporary folder.
int temp_pdfs()
{
    int n = 0;
    QDirIterator it(QString::fromLocal8Bit(qgetenv("TMPDIR")), {QStringLiteral(".~pdf.*.tmp")},
                    QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

using DocFiles = TablonXTest;

TEST_F(DocFiles, StartsWithOneNewUnmodifiedFormTitledFromTheTemplate)
{
    EXPECT_EQ(app_->m_pDocTemplate->documents().size(), 1u);
    ASSERT_TRUE(doc()->m_pForm);
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_EQ(doc()->GetTitle(), u"印刷書式1");
    EXPECT_TRUE(doc()->GetPathName().empty());
    EXPECT_EQ(app_->m_nFileVersion, 0);
}

TEST_F(DocFiles, TheContainerIsHeaderCountAndACompoundFileAnOutsideReaderReads)
{
    add_box(doc()->m_pForm.get());
    ASSERT_TRUE(doc()->IsModified());
    const std::u16string file = path("form.lytx");
    ASSERT_TRUE(doc()->OnSaveDocument(file.c_str()));
    EXPECT_FALSE(doc()->IsModified());

    const QString out = run_python(QStringLiteral(R"(
import io, struct, sys, olefile
b = open(sys.argv[1], 'rb').read()
w, h = struct.unpack('<ii', b[:8]); n = struct.unpack('<I', b[24:28])[0]
o = olefile.OleFileIO(io.BytesIO(b[28:28 + n]))
print(w, h, b[8:24].hex(), n == len(b) - 28, o.listdir(), o.root.clsid)
)"),
                                   {QString::fromStdU16String(file)});
    EXPECT_EQ(out.trimmed().toStdString(), "2970 2100 b366600d5457d311a7a500104b115836 True [['Contents']] "
                                           "7598CB75-E00C-11D2-80C2-00104B115836");

    // Reopened: the box is there, the document unmodified.
    CTablonXDoc* again = open(file);
    ASSERT_TRUE(again && again->m_pForm);
    EXPECT_EQ(count_of(again->m_pForm.get()), count_of(doc()->m_pForm.get()));
    EXPECT_FALSE(again->IsModified());
}

TEST_F(DocFiles, HeaderValuesAreIgnoredAndACountOfZeroConvertsAsAnOlderFormOnly)
{
    const std::u16string file = path("form.lytx");
    ASSERT_TRUE(doc()->OnSaveDocument(file.c_str()));
    QByteArray bytes = read_all(file);
    // Another paper and another class in the header: the form's own contents decide.
    bytes.replace(0, 24, QByteArray(24, '\x7f'));
    const std::u16string odd = path("odd.lytx");
    write_all(odd, bytes);
    CTablonXDoc* opened = open(odd);
    ASSERT_TRUE(opened && opened->m_pForm);
    EXPECT_EQ(paper_width(opened->m_pForm.get()), 2970);

    // Converted as an older form file, a count of 0 gives an untitled empty form (its save asks
    // for a name); as a form file it is damage (see below).
    const std::u16string empty_lyt = path("empty.lyt");
    write_all(empty_lyt, bytes.left(24) + QByteArray(4, '\0'));
    CTablonXDoc* emptied = open(empty_lyt);
    ASSERT_TRUE(emptied && emptied->m_pForm);
    EXPECT_EQ(count_of(emptied->m_pForm.get()), 0);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DocFiles, EveryDamagedFileGetsOneMessageAndALockedOneTheInUseMessage)
{
    const std::u16string file = path("form.lytx");
    ASSERT_TRUE(doc()->OnSaveDocument(file.c_str()));
    const QByteArray bytes = read_all(file);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"short.lytx", bytes.left(bytes.size() - 100)},  // the count runs past the end
        {"header.lytx", bytes.left(20)},                 // shorter than the header
        {"other.xml", QByteArray("<form/>")},            // another type read as a container
        {"empty.lytx", QByteArray()},
        {"count0.lytx", bytes.left(24) + QByteArray(4, '\0')},  // a header and no form
        {"zeroed.lytx", QByteArray(bytes.size(), '\0')},         // zero-filled by a crash
        {"longer.lytx", bytes + QByteArray("tail")},              // bytes after the form
        {"noise.lytx", QByteArray::fromHex("9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251f86c6a11d0c18e95")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->boxes.clear();
        const std::u16string damaged = path(c.name);
        write_all(damaged, c.bytes);
        EXPECT_EQ(open(damaged), nullptr);
        // Every kind of damage is told the same way.
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text,
                  u"ファイル「" + damaged + u"」は形式が正しくないか、壊れているため開けませんでした。");
    }
    EXPECT_EQ(app_->m_pDocTemplate->documents().size(), 1u);

    // Held by another process (an open file description with its own lock).
    ui_->boxes.clear();
    const std::u16string copy = path("held.lytx");
    write_all(copy, bytes);
    std::string native;
    ASSERT_TRUE(platform::storage::path_from_utf16(copy.c_str(), native));
    platform::storage::UniqueFd held;
    ASSERT_EQ(platform::storage::open_locked(native, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, false, held), S_OK);
    EXPECT_EQ(open(copy), nullptr);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{strings::kAlreadyEditing});
    // The status bar names the file.
    EXPECT_EQ(main_->m_wndStatusBar.GetPaneText(ID_STATUS_PANE), u"ファイル【" + copy + u"】は保護されています");
}

TEST_F(DocFiles, LytAndJsonFilesInAnyCaseAreConvertedIntoUntitledDocumentsNamedAfterThem)
{
    add_box(doc()->m_pForm.get());
    const std::u16string lytx = path("plan.lytx");
    ASSERT_TRUE(doc()->OnSaveDocument(lytx.c_str()));
    const std::u16string lyt = path("OLD.LYT");
    write_all(lyt, read_all(lytx));
    const std::u16string json = path("plan.JSON");
    ASSERT_TRUE(doc()->SaveJson(CTablonXDoc::JsonPathOf(json)));

    for (const std::u16string& file : {lyt, json}) {
        CTablonXDoc* converted = open(file);
        ASSERT_TRUE(converted && converted->m_pForm);
        EXPECT_EQ(converted->GetTitle(), file == lyt ? u"OLD" : u"plan");
        EXPECT_TRUE(converted->GetPathName().empty());
        EXPECT_FALSE(converted->IsModified());
        EXPECT_EQ(count_of(converted->m_pForm.get()), count_of(doc()->m_pForm.get()));
    }
    // Save asks for a name and writes a form file.
    ui_->file_answers.push_back({path("converted.lytx")});
    main_->MDIGetActive()->MDIActivate();
    send(platform::frame::ID_FILE_SAVE);
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(read_all(path("converted.lytx")).mid(8, 4), QByteArray("\xb3\x66\x60\x0d", 4));
    EXPECT_TRUE(ui_->boxes.empty()) << QString::fromStdU16String(box_texts().front()).toStdString();
}

TEST(FormSaveName, TheFormExtensionGoesOnlyWhereTheNameWouldNotOpenAsAForm)
{
    const struct {
        const char16_t* typed;
        const char16_t* written;
    } cases[] = {
        {u"/x/plan", u"/x/plan.lytx"},
        {u"/x/plan.", u"/x/plan.lytx"},
        {u"/x/v1.2/plan", u"/x/v1.2/plan.lytx"},
        {u"/x/.plan", u"/x/.plan.lytx"},
        {u"/x/plan.lytx", u"/x/plan.lytx"},
        {u"/x/plan.LYTX", u"/x/plan.LYTX"},
        {u"/x/plan.txt", u"/x/plan.txt"},
        {u"/x/plan.json", u"/x/plan.json.lytx"},
        {u"/x/OLD.LYT", u"/x/OLD.LYT.lytx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTablonXDoc::FormPathOf(c.typed), c.written) << QString::fromStdU16String(c.typed).toStdString();
}

// Save As writes a form file that opens again: under the name typed when that is a form's name
// or any other, with the form extension when the name would open as a JSON or older form file.
TEST_F(DocFiles, SaveAsWritesAFormFileThatOpensAgainUnderTheNameItTook)
{
    add_box(doc()->m_pForm.get());
    const SHORT objects = count_of(doc()->m_pForm.get());
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"plan", "plan.lytx"}, {"plan.txt", "plan.txt"}, {"plan.json", "plan.json.lytx"}, {"old.lyt", "old.lyt.lytx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui_->file_answers.push_back({path(c.typed)});
        send(platform::frame::ID_FILE_SAVE_AS);
        EXPECT_TRUE(ui_->boxes.empty()) << QString::fromStdU16String(box_texts().front()).toStdString();
        EXPECT_EQ(doc()->GetPathName(), path(c.written));
        EXPECT_TRUE(QFile::exists(QString::fromStdU16String(path(c.written))));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdU16String(path("plan.json"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdU16String(path("old.lyt"))));

    // The name became one that is there already: the user is asked, and No writes nothing.
    const QByteArray before = read_all(path("plan.json.lytx"));
    add_box(doc()->m_pForm.get(), RECT{100, 100, 200, 200});
    ui_->answers.push_back(IDNO);
    ui_->file_answers.push_back({path("plan.json")});
    send(platform::frame::ID_FILE_SAVE_AS);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"既に存在します"), std::u16string::npos);
    EXPECT_EQ(read_all(path("plan.json.lytx")), before);
    EXPECT_EQ(doc()->GetPathName(), path("old.lyt.lytx"));
    EXPECT_TRUE(doc()->IsModified());

    // Every file written opens as the form it was saved from.
    doc()->OnCloseDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        CTablonXDoc* reopened = open(path(c.written));
        ASSERT_TRUE(reopened && reopened->m_pForm);
        EXPECT_EQ(count_of(reopened->m_pForm.get()), objects);
    }
}

TEST_F(DocFiles, AConvertedFormShowsWithItsOwnPaper)
{
    doc()->m_pForm->SetAspect(2100, 2970, FALSE);
    const std::u16string lytx = path("upright.lytx");
    ASSERT_TRUE(doc()->OnSaveDocument(lytx.c_str()));
    const std::u16string lyt = path("upright.lyt");
    write_all(lyt, read_all(lytx));
    send(platform::frame::ID_FILE_NEW);  // a landscape form first, then the conversion
    CTablonXDoc* converted = open(lyt);
    ASSERT_TRUE(converted && converted->m_pForm);
    EXPECT_EQ(paper_width(converted->m_pForm.get()), 2100);
    LONG shown = 0;
    ASSERT_TRUE(converted->FirstControl());
    converted->FirstControl()->get_PaperWidth(&shown);
    EXPECT_EQ(shown, 2100);
}

TEST_F(DocFiles, FilesTheFormRefusesAreReportedAndLeaveNoWindow)
{
    const std::u16string bad_json = path("bad.json");
    write_all(bad_json, "{\"not\": \"a form\"");
    const std::u16string bad_lyt = path("bad.lyt");
    write_all(bad_lyt, QByteArray(40, '\x01'));
    EXPECT_EQ(open(bad_json), nullptr);
    EXPECT_EQ(open(bad_lyt), nullptr);
    EXPECT_EQ(box_texts(), (std::vector<std::u16string>{strings::kJsonUnreadable, strings::kLytUnreadable}));
    EXPECT_EQ(app_->m_pDocTemplate->documents().size(), 1u);
}

TEST_F(DocFiles, JsonSaveWritesCompactSortedTextWithAOnePagePdfOfThePapersOrientation)
{
    EXPECT_EQ(CTablonXDoc::JsonPathOf(u"/x/plan"), u"/x/plan.json");
    EXPECT_EQ(CTablonXDoc::JsonPathOf(u"/x/plan.JSON"), u"/x/plan.JSON");

    // The command: the name asked for, ".json" added.
    ui_->file_answers.push_back({path("plan")});
    send(ID_FILE_SAVE_JSON);
    ASSERT_TRUE(QFile::exists(QString::fromStdU16String(path("plan.json"))));

    struct Case {
        LONG width, height;
        const char* page;  // pdfinfo's page size
    };
    const Case cases[] = {{2970, 2100, "842 x 595"}, {2100, 2970, "595 x 842"}, {2100, 2100, "595 x 595"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        doc()->m_pForm->SetAspect(c.width, c.height, FALSE);
        const std::u16string file = path("plan.json");
        ASSERT_TRUE(doc()->SaveJson(file));
        const QByteArray text = read_all(file);
        EXPECT_FALSE(text.contains('\n'));
        EXPECT_FALSE(text.contains("\": "));
        // Every object's keys ascending, "version" 1.1 and the view's PDF of one page.
        const QString out = run_python(QStringLiteral(R"(
import json, sys, base64, subprocess
def check(pairs):
    keys = [k for k, _ in pairs]
    assert keys == sorted(keys), keys
    return dict(pairs)
d = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=check)
open(sys.argv[1] + '.pdf', 'wb').write(base64.b64decode(d['view']['data']))
info = subprocess.run(['pdfinfo', sys.argv[1] + '.pdf'], capture_output=True, text=True).stdout
pages = [l.split()[1] for l in info.splitlines() if l.startswith('Pages:')]
size = [' '.join(l.split()[2:5]) for l in info.splitlines() if l.startswith('Page size:')]
print(d['version'], d['view']['type'], pages, size)
)"),
                                       {QString::fromStdU16String(file)});
        EXPECT_EQ(out.trimmed().toStdString(), std::string("1.1 pdf ['1'] ['") + c.page + "']");
    }
    EXPECT_EQ(temp_pdfs(), 0);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DocFiles, AJsonSaveLeavesADirtyFormModifiedAndTheFileConvertsBack)
{
    add_box(doc()->m_pForm.get());
    ASSERT_TRUE(doc()->IsModified());
    const std::u16string file = path("dirty.json");
    ASSERT_TRUE(doc()->SaveJson(file));
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_TRUE(doc()->GetPathName().empty());
    EXPECT_EQ(doc()->GetTitle(), u"印刷書式1");

    // The picture is carried in the file only: the converted form's own JSON has none.
    CTablonXDoc* back = open(file);
    ASSERT_TRUE(back && back->m_pForm);
    EXPECT_EQ(count_of(back->m_pForm.get()), count_of(doc()->m_pForm.get()));
    const QJsonObject again = QJsonDocument::fromJson(QByteArray::fromStdString(back->JsonFileText(false))).object();
    EXPECT_FALSE(again.contains(QStringLiteral("view")));
}

TEST_F(DocFiles, AFormWithoutAViewHasNoPictureAndLeavesNoTemporaryFile)
{
    CTablonXDoc alone;
    ASSERT_TRUE(alone.OnNewDocument() && alone.m_pForm);
    EXPECT_EQ(PrintFormToPdf(&alone), kPdfExportError);
    EXPECT_TRUE(BuildViewPdf(&alone).empty());
    EXPECT_TRUE(BuildViewPdf(nullptr).empty());
    // Its JSON form file still carries both keys, the picture empty.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(alone.JsonFileText(true))).object();
    EXPECT_EQ(object.value(QStringLiteral("view")).toObject().value(QStringLiteral("data")).toString(), QString());
    EXPECT_EQ(object.value(QStringLiteral("version")).toString(), QStringLiteral("1.1"));
    EXPECT_EQ(temp_pdfs(), 0);
    alone.OnCloseDocument();
}

TEST_F(DocFiles, FileNewReadsTheFormDefaultsAgain)
{
    ComPtr<ITablonSystem> defaults;
    ASSERT_EQ(
        CoCreateInstance(CLSID_TablonSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonSystem, defaults.put_void()),
        S_OK);
    const platform::Bstr key(strings::kDefaultsKey);
    defaults->LoadDefault(key.get());
    LONG width = 0, height = 0;
    defaults->get_PaperWidth(&width);
    defaults->get_PaperHeight(&height);
    defaults->put_PaperWidth(2100);
    defaults->put_PaperHeight(2970);
    ASSERT_EQ(defaults->SaveDefault(key.get()), S_OK);

    send(platform::frame::ID_FILE_NEW);
    ASSERT_EQ(app_->m_pDocTemplate->documents().size(), 2u);
    LONG new_height = 0;
    doc()->m_pForm->get_PaperHeight(&new_height);
    EXPECT_EQ(paper_width(doc()->m_pForm.get()), 2100);
    EXPECT_EQ(new_height, 2970);
    EXPECT_FALSE(doc()->IsModified());

    defaults->put_PaperWidth(width);
    defaults->put_PaperHeight(height);
    defaults->SaveDefault(key.get());
}

// The sample form that the run script opens carries the calendar rows and item columns a new
// form gets from the shipped defaults: a form made from it and used by the schedule editor keeps
// its network view's calendar header and item columns, which an empty set took away.
TEST_F(DocFiles, TheShippedSampleCarriesTheCalendarRowsAndItemColumnsOfANewForm)
{
    const auto meta = [](CTablonXDoc* d) {
        const std::string text = d ? d->JsonFileText(false) : std::string();
        return QJsonDocument::fromJson(QByteArray::fromStdString(text))
            .object()
            .value(QStringLiteral("meta"))
            .toObject();
    };
    const QJsonObject fresh = meta(doc());
    CTablonXDoc* sample =
        open(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")).toStdU16String());
    ASSERT_TRUE(sample);
    const QJsonObject shipped = meta(sample);
    const auto rows = [](const QJsonObject& m) {
        return m.value(QStringLiteral("calset")).toObject().value(QStringLiteral("list")).toArray();
    };
    const auto columns = [](const QJsonObject& m) {
        return m.value(QStringLiteral("fieldset")).toObject().value(QStringLiteral("items")).toArray();
    };
    ASSERT_FALSE(rows(fresh).isEmpty());
    ASSERT_FALSE(columns(fresh).isEmpty());
    EXPECT_EQ(rows(shipped), rows(fresh));
    EXPECT_EQ(columns(shipped), columns(fresh));
}

TEST_F(DocFiles, TheLibraryFileKindIsReadFromTheProfile)
{
    app_->WriteProfileInt(u"System", u"FileVersion", 2);
    app_->ExitInstance();
    app_ = std::make_unique<CTablonXApp>();
    ASSERT_TRUE(app_->InitInstance());
    main_ = MainFrame();
    EXPECT_EQ(app_->m_nFileVersion, 2);
    app_->WriteProfileInt(u"System", u"FileVersion", 0);
}

}  // namespace

namespace {

TEST(JsonFileText, TheViewAndVersionGoInAmongSortedNamesWhateverTheFormWrote)
{
    struct Case {
        const char16_t* form;
        const char* file;
    };
    const Case cases[] = {
        {uR"({"a":1,"w":{"z":[1,"}"],"b":2}})",
         R"({"a":1,"version":"1.1","view":{"data":"QQ==","type":"pdf"},"w":{"z":[1,"}"],"b":2}})"},
        {uR"({})", R"({"version":"1.1","view":{"data":"QQ==","type":"pdf"}})"},
        // An earlier picture and version are replaced.
        {uR"({"a":"x\"y","version":"1.0","view":{"data":"","type":"pdf"},"z":null})",
         R"({"a":"x\"y","version":"1.1","view":{"data":"QQ==","type":"pdf"},"z":null})"},
        // Text that is not compact or not sorted goes through the JSON library.
        {u"{ \"z\": 1, \"a\": {\"d\": 2, \"c\": 3} }",
         R"({"a":{"c":3,"d":2},"version":"1.1","view":{"data":"QQ==","type":"pdf"},"z":1})"},
        {uR"({"b":1,"a":2})", R"({"a":2,"b":1,"version":"1.1","view":{"data":"QQ==","type":"pdf"}})"},
        // Names are in the order of their UTF-8 bytes, where a character beyond the first 65,536
        // comes after every other: such text is spliced as it was written (its escapes kept)...
        {u"{\"\uFF21\":\"\\u00e9\",\"\U0001F600\":\"\u5DE5\u7A0B\"}",
         "{\"version\":\"1.1\",\"view\":{\"data\":\"QQ==\",\"type\":\"pdf\"},\"\xEF\xBC\xA1\":\"\\u00e9\","
         "\"\xF0\x9F\x98\x80\":\"\xE5\xB7\xA5\xE7\xA8\x8B\"}"},
        // ...and the other way round it is not sorted.
        {u"{\"\U0001F600\":1,\"\uFF21\":\"\\u00e9\"}",
         "{\"version\":\"1.1\",\"view\":{\"data\":\"QQ==\",\"type\":\"pdf\"},\"\xEF\xBC\xA1\":\"\xC3\xA9\","
         "\"\xF0\x9F\x98\x80\":1}"},
    };
    const std::vector<std::uint8_t> picture = {'A'};
    for (const Case& c : cases)
        EXPECT_EQ(tablonx::CTablonXDoc::WithViewAndVersion(c.form, picture), c.file)
            << platform::utf16_to_utf8(c.form);
    // A lone surrogate is written as U+FFFD, as the form's text converts; no picture leaves the
    // view's data empty.
    const std::u16string lone = {u'{', u'"', u'a', u'"', u':', u'"', char16_t(0xD800), u'"', u'}'};
    EXPECT_EQ(tablonx::CTablonXDoc::WithViewAndVersion(lone, {}),
              "{\"a\":\"\xEF\xBF\xBD\",\"version\":\"1.1\",\"view\":{\"data\":\"\",\"type\":\"pdf\"}}");
    // Not an object: the text as it was.
    EXPECT_EQ(tablonx::CTablonXDoc::WithViewAndVersion(u"[1]", picture), "[1]");
}

}  // namespace
