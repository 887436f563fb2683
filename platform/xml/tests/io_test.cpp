// Loading and saving: encodings, addresses, files, streams, and hostile documents.
#include <platform/com/object.h>
#include <platform/com/ole.h>
#include <platform/storage/stream.h>
#include <platform/testing/process.h>
#include <platform/testing/shared_file.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers.h"

using namespace xml_test;
using platform::testing::run_process;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "xmltest.XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

HRESULT load(IXMLDOMDocument* doc, std::u16string_view address, LONG* code = nullptr)
{
    VARIANT_BOOL ok = VARIANT_TRUE;
    const HRESULT hr = doc->load(Variant(address), &ok);
    EXPECT_EQ(ok, hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    if (code) {
        IXMLDOMParseErrorPtr err;
        doc->get_parseError(err.put());
        err->get_errorCode(code);
    }
    return hr;
}

std::string as_utf16le(const std::string& ascii_or_utf8_free)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii_or_utf8_free) {
        out += c;
        out += '\0';
    }
    return out;
}

// A growable memory stream, enough to stand for the storage streams a document is kept in.
class MemoryStream final : public platform::ComObject<MemoryStream, IStream> {
public:
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    std::string bytes;
    std::size_t pos = 0;
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override
    {
        const std::size_t n = std::min<std::size_t>(cb, bytes.size() - pos);
        std::memcpy(pv, bytes.data() + pos, n);
        pos += n;
        if (read) *read = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override
    {
        bytes.append(static_cast<const char*>(pv), cb);
        if (written) *written = cb;
        return S_OK;
    }
};

const std::u16string kJapanese = u"振替休日と祝日";

}  // namespace

struct EncodingCase {
    const char* label;
    const char* head;  // how the file starts
};

TEST(XmlIo, SavesInTheDeclaredEncodingAndReadsItBack)
{
    const EncodingCase cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"UTF-16", "\xFF\xFE<\0?\0x\0m\0l\0"},
        {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string text = u"<?xml version=\"1.0\" encoding=\"" + u16(c.label) +
                                    u"\"?><dataRoot><Item name=\"" + kJapanese + u" &amp; &lt;&gt;\">" + kJapanese +
                                    u"</Item></dataRoot>";
        auto doc = parse(text);
        const std::string path = dir.file(std::string(c.label) + ".xml");
        ASSERT_EQ(doc->save(Variant(u16(path))), S_OK);
        const std::string bytes = read_bytes(path);
        const std::string head = c.label == std::string("UTF-16") ? std::string(c.head, 12) : std::string(c.head);
        EXPECT_EQ(bytes.substr(0, head.size()), head);

        // An independent reader agrees on the text.
        const auto lint = run_process({"xmllint", "--nonet", "--noout", path});
        EXPECT_EQ(lint.exit_code, 0) << lint.output;
        const auto name = run_process({"xmllint", "--nonet", "--xpath", "string(/dataRoot/Item/@name)", path}, false);
        EXPECT_EQ(name.exit_code, 0);
        std::string value = name.output;
        if (!value.empty() && value.back() == '\n') value.pop_back();
        EXPECT_EQ(value, utf8(kJapanese) + " & <>");

        auto back = new_document();
        ASSERT_EQ(load(back.get(), u16(path)), S_OK);
        EXPECT_EQ(attribute(select(back.get(), u"/dataRoot/Item").get(), u"name"), kJapanese + u" & <>");
        EXPECT_EQ(text_of(select(back.get(), u"/dataRoot/Item").get()), kJapanese);
        // Saving the re-read document keeps its encoding.
        ASSERT_EQ(back->save(Variant(u16(path))), S_OK);
        EXPECT_EQ(read_bytes(path), bytes);
    }
}

TEST(XmlIo, ShiftJisReadsAsTheWindowsJapaneseCodePage)
{
    // 0x8160 is the full-width tilde, 0x8740 a circled one, 0x815F the full-width reverse
    // solidus, 0x88A2 a kanji of the base set (U+963F); a character outside the code page is written as
    // a character reference.
    TempDir dir;
    const std::string path = dir.file("sjis.xml");
    write_bytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r>\x81\x60\x87\x40\x81\x5F\x88\xA2</r>");
    auto doc = new_document();
    ASSERT_EQ(load(doc.get(), u16(path)), S_OK);
    auto r = select(doc.get(), u"/r");
    EXPECT_EQ(text_of(r.get()), u"～①＼阿");
    ASSERT_EQ(r->put_text(Bstr(u"～①☃")), S_OK);
    ASSERT_EQ(doc->save(Variant(u16(path))), S_OK);
    EXPECT_NE(read_bytes(path).find("<r>\x81\x60\x87\x40&#9731;</r>"), std::string::npos);
}

TEST(XmlIo, ReadsUtf16AndUtf8WithByteOrderMarks)
{
    TempDir dir;
    const std::string u16path = dir.file("u16.xml"), u8path = dir.file("u8.xml");
    write_bytes(u16path, as_utf16le("<r a=\"1\"/>"));
    write_bytes(u8path, "\xEF\xBB\xBF<r>\xE6\x8C\xAF</r>");
    auto doc = new_document();
    ASSERT_EQ(load(doc.get(), u16(u16path)), S_OK);
    EXPECT_EQ(attribute(select(doc.get(), u"/r").get(), u"a"), u"1");
    // No declaration: saved as UTF-8 without one.
    ASSERT_EQ(doc->save(Variant(u16(u16path))), S_OK);
    EXPECT_EQ(read_bytes(u16path), "<r a=\"1\"/>\n");
    ASSERT_EQ(load(doc.get(), u16(u8path)), S_OK);
    EXPECT_EQ(text_of(select(doc.get(), u"/r").get()), u"振");
}

TEST(XmlIo, UnknownEncodingIsALoadErrorAndASaveError)
{
    TempDir dir;
    const std::string path = dir.file("odd.xml");
    write_bytes(path, "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><r/>");
    auto doc = new_document();
    LONG code = 0;
    EXPECT_EQ(load(doc.get(), u16(path), &code), S_FALSE);
    EXPECT_EQ(code, XML_E_UNSUPPORTED_ENCODING);
    // Text is UTF-16 whatever it declares, but the declared encoding cannot be written.
    auto text = parse(u"<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><r/>");
    EXPECT_TRUE(FAILED(text->save(Variant(u16(path)))));
    EXPECT_EQ(read_bytes(path), "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><r/>");
}

TEST(XmlIo, XmlTextIsUtf16WithoutTheEncoding)
{
    auto doc = parse(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?><a>祝</a>");
    EXPECT_EQ(xml_of(doc.get()), u"<?xml version=\"1.0\" standalone=\"yes\"?>\n<a>祝</a>\n");
    // A document made in memory takes its declaration from an "xml" processing instruction.
    auto made = parse(u"<a>祝</a>");
    IXMLDOMProcessingInstructionPtr decl;
    ASSERT_EQ(made->createProcessingInstruction(Bstr(u"xml"), Bstr(u"version='1.0' encoding='Shift_JIS'"), decl.put()),
              S_OK);
    IXMLDOMNodePtr first;
    ASSERT_EQ(made->get_firstChild(first.put()), S_OK);
    ASSERT_EQ(made->insertBefore(decl.get(), Variant(static_cast<IUnknown*>(first.get())), nullptr), S_OK);
    TempDir dir;
    const std::string path = dir.file("decl.xml");
    ASSERT_EQ(made->save(Variant(u16(path))), S_OK);
    EXPECT_EQ(read_bytes(path), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>\x8F\x6A</a>\n");
}

TEST(XmlIo, LoadsOnlyLocalFiles)
{
    TempDir dir;
    const std::string path = dir.file("my file.xml");
    write_bytes(path, "<r/>");
    struct Address {
        std::u16string address;
        HRESULT result;
        LONG code;
    } cases[] = {
        {u16(path), S_OK, 0},
        {u"file://" + u16(dir.path().string()) + u"/my%20file.xml", S_OK, 0},
        {u"file://localhost" + u16(dir.path().string()) + u"/my%20file.xml", S_OK, 0},
        {u"http://127.0.0.1:9/defaults.xml", S_FALSE, XML_E_ADDRESS_REFUSED},
        {u"https://example.com/holidays.xml", S_FALSE, XML_E_ADDRESS_REFUSED},
        {u"ftp://example.com/holidays.xml", S_FALSE, XML_E_ADDRESS_REFUSED},
        {u"file://server/share/holidays.xml", S_FALSE, XML_E_ADDRESS_REFUSED},
        {u16(dir.file("missing.xml")), S_FALSE, XML_E_RESOURCE_NOT_FOUND},
        {u16(dir.path().string()), S_FALSE, XML_E_RESOURCE_NOT_FOUND},
        {u"", S_FALSE, XML_E_RESOURCE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.address));
        auto doc = parse(u"<old/>");
        LONG code = -1;
        EXPECT_EQ(load(doc.get(), c.address, &code), c.result);
        EXPECT_EQ(code, c.code);
        // The moved-holiday reader relies on an empty list after a failed read.
        IXMLDOMNodeListPtr list;
        ASSERT_EQ(doc->getElementsByTagName(Bstr(u"old"), list.put()), S_OK);
        EXPECT_EQ(length_of(list.get()), 0);
    }
    auto doc = new_document();
    EXPECT_EQ(doc->load(Variant(LONG(3)), nullptr), E_INVALIDARG);
}

// What is no regular file at the path is refused before it is opened: a named pipe whose other end
// no one opens, a folder, a link to a device. Each load runs in a child of its own, so that a load
// that blocks fails the test instead of hanging it.
TEST(XmlIo, RefusesSpecialAndOversizedFiles)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.xml"), folder = dir.file("folder.xml"), device = dir.file("zero.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    for (const std::string& path : {fifo, folder, device}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::testing::run_in_child([&] {
                      auto doc = new_document();
                      VARIANT_BOOL ok = VARIANT_TRUE;
                      LONG code = 0;
                      IXMLDOMParseErrorPtr err;
                      if (doc->load(Variant(u16(path)), &ok) != S_FALSE || ok != VARIANT_FALSE) return 1;
                      if (doc->get_parseError(err.put()) != S_OK || err->get_errorCode(&code) != S_OK) return 2;
                      return code == XML_E_RESOURCE_NOT_FOUND ? 0 : 3;
                  }),
                  0);
    }
    auto doc = new_document();
    LONG code = 0;

    const std::string big = dir.file("big.xml");
    {
        std::ofstream(big) << "<r>";
    }
    fs::resize_file(big, 64u * 1024 * 1024 + 1);
    EXPECT_EQ(load(doc.get(), u16(big), &code), S_FALSE);
    EXPECT_EQ(code, XML_E_TOO_LARGE);
}

TEST(XmlIo, SaveReplacesTheFileWhole)
{
    TempDir dir;
    const std::string path = dir.file("defaults.xml");
    write_bytes(path, "<old/>");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto doc = parse(u"<dataRoot><Log>/var/log</Log></dataRoot>");
    ASSERT_EQ(doc->save(Variant(u16(path))), S_OK);
    EXPECT_EQ(read_bytes(path), "<dataRoot><Log>/var/log</Log></dataRoot>\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_EQ(doc->save(Variant(u16(dir.file("no/such/dir.xml")))), STG_E_PATHNOTFOUND);
    EXPECT_EQ(doc->save(Variant(u"http://example.com/x.xml")), E_ACCESSDENIED);
    EXPECT_EQ(doc->save(Variant(LONG(1))), E_INVALIDARG);
    EXPECT_EQ(read_bytes(path), "<dataRoot><Log>/var/log</Log></dataRoot>\n");
}

// A file shared under a second name (another user's, as the superuser) is saved over as every
// document is: the one file under both names, owner and permissions kept.
TEST(XmlIo, SavingOverASharedFileKeepsItsOwnerPermissionsAndOtherNames)
{
    TempDir dir;
    platform::testing::SharedFile shared(dir.file("shared.xml"), "<old/>");
    auto doc = parse(u"<dataRoot><Log>/var/log</Log></dataRoot>");
    ASSERT_EQ(doc->save(Variant(u16(shared.path()))), S_OK);
    EXPECT_EQ(shared.expect_kept(), "<dataRoot><Log>/var/log</Log></dataRoot>\n");
}

TEST(XmlIo, StreamsCarryTheDocumentsOwnBytes)
{
    auto doc = parse(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><pm:dataRoot xmlns:pm=\"urn:r\"><pm:Resource "
                     u"name=\"鉄筋\"/></pm:dataRoot>");
    auto stream = MemoryStream::make();
    ASSERT_EQ(doc->save(Variant(static_cast<IUnknown*>(static_cast<ISequentialStream*>(stream.get())))), S_OK);
    EXPECT_EQ(stream->bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));

    auto copy = new_document();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(copy->load(Variant(static_cast<IUnknown*>(static_cast<ISequentialStream*>(stream.get()))), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(xml_of(copy.get()), xml_of(doc.get()));

    auto broken = MemoryStream::make();
    broken->bytes = "<r>";
    EXPECT_EQ(copy->load(Variant(static_cast<IUnknown*>(static_cast<ISequentialStream*>(broken.get()))), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(XmlIo, KeepsItselfInAStream)
{
    auto doc = parse(u"<!--ＶＥＬＴＡ--><pm:dataRoot xmlns:pm=\"urn:r\"/>");
    auto persist = doc.query<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    CLSID clsid{};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DOMDocument);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(select(doc.get(), u"/pm:dataRoot")
                  ->appendChild(IXMLDOMNodePtr(select(doc.get(), u"/comment()")).get(), nullptr),
              S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    auto stream = MemoryStream::make();
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, stream->bytes.size());

    auto copy = new_document();
    auto copy_persist = copy.query<IPersistStreamInit>();
    ASSERT_EQ(copy_persist->Load(stream.get()), S_OK);
    EXPECT_EQ(xml_of(copy.get()), xml_of(doc.get()));
    EXPECT_EQ(copy_persist->IsDirty(), S_FALSE);

    auto broken = MemoryStream::make();
    broken->bytes = "<pm:dataRoot>";
    EXPECT_TRUE(FAILED(copy_persist->Load(broken.get())));
    IXMLDOMElementPtr root;
    EXPECT_EQ(copy->get_documentElement(root.put()), S_FALSE);
    ASSERT_EQ(copy_persist->InitNew(), S_OK);
    EXPECT_EQ(xml_of(copy.get()), u"");
}

// ---- Hostile documents --------------------------------------------------------------------

TEST(XmlIo, RefusesEntityExpansion)
{
    std::u16string laughs = u"<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    laughs += u"<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int i = 2; i <= 9; ++i) {
        const std::u16string prev = u"&lol" + u16(std::to_string(i - 1)) + u";";
        laughs += u"<!ENTITY lol" + u16(std::to_string(i)) + u" \"";
        for (int k = 0; k < 10; ++k)
            laughs += prev;
        laughs += u"\">";
    }
    laughs += u"]><lolz>&lol9;</lolz>";
    const std::u16string simple = u"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>";
    const std::u16string unused = u"<!DOCTYPE r [<!ENTITY e \"x\">]><r/>";
    const std::u16string parameter = u"<!DOCTYPE r [<!ENTITY % p \"<!ELEMENT r ANY>\"> %p;]><r/>";
    for (const auto& text : {laughs, simple, unused, parameter}) {
        auto doc = new_document();
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(doc->loadXML(Bstr(text), &ok), S_FALSE);
        EXPECT_EQ(ok, VARIANT_FALSE);
        IXMLDOMParseErrorPtr err;
        doc->get_parseError(err.put());
        LONG code = 0;
        err->get_errorCode(&code);
        EXPECT_EQ(code, XML_E_ENTITY_REFUSED);
    }
}

TEST(XmlIo, NeverReadsWhatADocumentPointsAt)
{
    TempDir dir;
    const std::string secret = dir.file("secret.txt");
    write_bytes(secret, "<!ENTITY leak \"TOPSECRET\">TOPSECRET");
    const std::u16string s = u16(secret);
    struct Case {
        std::u16string text;
        bool loads;
    } cases[] = {
        {u"<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + s + u"\">]><r>&x;</r>", false},
        {u"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + s + u"\">]><r a=\"&x;\"/>", false},
        {u"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + s + u"\"> %p;]><r>&leak;</r>", false},
        {u"<!DOCTYPE r SYSTEM \"" + s + u"\"><r>&leak;</r>", false},
        {u"<!DOCTYPE r SYSTEM \"" + s + u"\"><r/>", true},
        {u"<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + s + u"\" parse=\"text\"/></r>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, secret.c_str(), IN_OPEN | IN_ACCESS), 0);
        auto doc = new_document();
        ASSERT_EQ(doc->put_resolveExternals(VARIANT_TRUE), S_OK);  // asking changes nothing
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(doc->loadXML(Bstr(c.text), &ok), c.loads ? S_OK : S_FALSE);
        // Also through a file, the way defaults are read.
        const std::string path = dir.file("doc.xml");
        write_bytes(path, utf8(c.text));
        EXPECT_EQ(load(doc.get(), u16(path)), c.loads ? S_OK : S_FALSE);
        if (c.loads) {
            EXPECT_EQ(xml_of(doc.get()).find(u"TOPSECRET"), std::u16string::npos);
        }
        char events[4096];
        EXPECT_LT(::read(watch, events, sizeof events), 0) << "the referenced file was opened";
        ::close(watch);
    }
}

TEST(XmlIo, ElementsNestedDeeperThan256LevelsAreRefusedWithTheirOwnError)
{
    TempDir dir;
    const auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    };
    for (const int levels : {200, 300, 40000}) {
        SCOPED_TRACE(levels);
        const std::string path = dir.file("deep.xml");
        write_bytes(path, nested(levels));
        auto doc = parse(u"<old/>");
        LONG code = 0;
        const HRESULT hr = load(doc.get(), u16(path), &code);
        if (levels < 256) {
            EXPECT_EQ(hr, S_OK);
            continue;
        }
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_EQ(code, XML_E_TOO_DEEP);
        IXMLDOMParseErrorPtr err;
        doc->get_parseError(err.put());
        Bstr reason;
        err->get_reason(reason.put());
        EXPECT_NE(std::u16string(platform::bstr_view(reason.get())).find(u"256"), std::u16string::npos);
    }
}
