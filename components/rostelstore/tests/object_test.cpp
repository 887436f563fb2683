// The item as the container of an embedded object, with an in-process stand-in object.
#include <common/stream_io.h>
#include <common/testing/fake_embed.h>
#include <platform/com/ole_embed.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/service.h>

#include <fileobject/ifileobject.h>
#include <glossar/irdom.h>

#include <QImage>
#include <QTemporaryDir>

#include "test_util.h"

namespace rostel_test {
namespace {

using common::testing::FakeEmbed;
using common::testing::kFakeEmbedClass;

// A container document that has monikers of its own (as the project document has).
class MonikerDocument final : public platform::ComObject<MonikerDocument, IOleObject> {
public:
    // IOleObject is abstract, so each method needs a body. Apart from GetMoniker they give fixed
    // answers and keep no state.
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override { return S_OK; }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD which, IMoniker** out) override
    {
        // The display name is the delimiter followed by the item text, so the container gives
        // "!Container" and other requests give "!Doc". The caller owns the moniker.
        return CreateItemMoniker(u"!", which == OLEWHICHMK_CONTAINER ? u"Container" : u"Doc", out);
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
};

// The pointer is borrowed: the local reference is dropped on return, so it is good only while the
// item holds the object. The cast requires that object to be a FakeEmbed; an item without one
// gives null.
FakeEmbed* fake_of(IRostel* item)
{
    ComPtr<IDispatch> object;
    item->get_ObjectEx(object.put());
    return static_cast<FakeEmbed*>(object.get());
}

// The moniker allocates the text and the caller frees it with CoTaskMemFree, which accepts null.
// If no text comes back, the result is an empty string.
std::string display_name(IMoniker* moniker)
{
    LPOLESTR text = nullptr;
    moniker->GetDisplayName(nullptr, nullptr, &text);
    std::string result = common::ToUtf8(std::u16string_view(text ? text : u""));
    CoTaskMemFree(text);
    return result;
}

// Each test starts with item_ holding its own copy of given_. held_ is a borrowed pointer to that
// copy and goes stale once the item lets the object go.
class ObjectTest : public ComTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in ComTest, so the base setup has to be called by
        // hand.
        ComTest::SetUpTestSuite();
        allow_items_in_process();
        // Copying and loading create the embedded object by its class id, so the fake's class is
        // allowed here together with the function that makes it.
        rostelstore::AllowObjectClass(
            kFakeEmbedClass, [](REFIID riid, void** ppv) { return FakeEmbed::create_instance(nullptr, riid, ppv); });
    }
    void SetUp() override
    {
        item_ = make_item("Holder");
        given_ = FakeEmbed::make();
        // Set before the object is handed over, because the item copies it at that call and the
        // copy must carry this text.
        given_->text = u"given text";
        ASSERT_EQ(item_->put_ObjectEx(static_cast<IDispatch*>(given_.get())), S_OK);
        held_ = fake_of(item_.get());
        // A fatal failure here keeps the test body from running, so the tests may use held_
        // without checking it.
        ASSERT_NE(held_, nullptr);
    }
    void TearDown() override { item_->Clear(); }

    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so
    // SUCCEEDED would not tell them apart.
    bool dirty() { return item_.query<IPersistStreamInit>()->IsDirty() == S_OK; }

    ComPtr<IRostel> item_;
    ComPtr<FakeEmbed> given_;
    FakeEmbed* held_ = nullptr;
};

TEST_F(ObjectTest, TheItemKeepsACopySitedAndNamedByTheContainer)
{
    // A different object with the same text shows that the item made a copy rather than sharing
    // the one it was given.
    EXPECT_NE(held_, given_.get());
    EXPECT_EQ(held_->text, u"given text");
    EXPECT_TRUE(same(held_->site.get(), item_.get()));
    EXPECT_EQ(held_->host_app, u"Rostelstore.Module");
    EXPECT_EQ(held_->host_object, u"Rostelstore.Document.1");
    EXPECT_TRUE(held_->contained);
    // Two separate connections are needed: one sink hears of data, save, rename and close, the
    // other of changes to the view.
    EXPECT_TRUE(held_->sink);
    EXPECT_TRUE(held_->view_sink);
    platform::Bstr name;
    EXPECT_EQ(item_->get_ObjectName(name.put()), S_OK);
    EXPECT_EQ(utf8(name.get()), "Fake Object");

    // An object without IOleObject is refused and the old one stays.
    ComPtr<IDispatch> not_ole = make_item("X").query<IDispatch>();
    EXPECT_EQ(item_->put_ObjectEx(not_ole.get()), E_NOINTERFACE);
    // The same pointer as before shows that the refused object was turned down before the old one
    // was let go, and that the old one was not copied again.
    EXPECT_EQ(fake_of(item_.get()), held_);
    EXPECT_EQ(item_->put_ObjectEx(nullptr), E_INVALIDARG);
}

TEST_F(ObjectTest, DataAndViewChangesMarkTheItemChangedButARenameDoesNot)
{
    // Each case sends one notice the way the object would. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    struct Case {
        const char* what;
        void (*report)(FakeEmbed&);
        bool marks;
    } cases[] = {
        {"data", [](FakeEmbed& f) { f.sink->OnDataChange(nullptr, nullptr); }, true},
        {"view", [](FakeEmbed& f) { f.view_sink->OnViewChange(DVASPECT_CONTENT, -1); }, true},
        {"save", [](FakeEmbed& f) { f.sink->OnSave(); }, true},
        {"rename", [](FakeEmbed& f) { f.sink->OnRename(nullptr); }, false},
        {"close", [](FakeEmbed& f) { f.sink->OnClose(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // InitNew resets the changed mark, so a case cannot pass on the mark left by the one
        // before. The held object and its sinks stay connected.
        item_.query<IPersistStreamInit>()->InitNew();
        ASSERT_FALSE(dirty());
        c.report(*held_);
        EXPECT_EQ(dirty(), c.marks);
    }
}

TEST_F(ObjectTest, ActivationRunsTheVerbAndReleaseDisconnects)
{
    EXPECT_EQ(item_->ObjectActivate(OLEIVERB_OPEN, nullptr), S_OK);
    EXPECT_EQ(held_->last_verb, OLEIVERB_OPEN);

    // An extra reference keeps the fake alive after the item lets go, so that its state can be
    // read. held_ alone would not.
    ComPtr<FakeEmbed> keep(held_);
    EXPECT_EQ(item_->ObjectRelease(), S_OK);
    // Release undoes the whole setup: the object is closed, no longer contained, and has lost its
    // site and both sinks.
    EXPECT_TRUE(keep->closed);
    EXPECT_FALSE(keep->contained);
    EXPECT_FALSE(keep->site);
    EXPECT_FALSE(keep->sink);
    EXPECT_FALSE(keep->view_sink);
    // With no object held, activation is S_FALSE and the name is a success with empty text;
    // neither is an error.
    EXPECT_EQ(item_->ObjectActivate(OLEIVERB_OPEN, nullptr), S_FALSE);
    platform::Bstr name;
    EXPECT_EQ(item_->get_ObjectName(name.put()), S_OK);
    EXPECT_EQ(utf8(name.get()), "");
    // Nothing chosen in the chooser: the insert is cancelled.
    EXPECT_EQ(item_->CreateOleObject(), E_FAIL);
}

TEST_F(ObjectTest, TheObjectTravelsWithTheStreamAndTheClone)
{
    // The text changes inside the object after the item took it, so the stream and the clone must
    // ask the object for its current state.
    held_->text = u"changed inside";
    held_->dirty = true;
    const Bytes bytes = saved_bytes(item_.get());
    // 4 + 14 + 4 puts the flags at byte 22. The mask looks at one bit only, so the other flags are
    // free to differ.
    EXPECT_EQ(bytes[22] & 0x10, 0x10);  // flags after "Holder" (4 + 14) and no hyperlink (4)
    ComPtr<IRostel> back = make_item();
    ASSERT_EQ(load_bytes(back.get(), bytes), S_OK);
    FakeEmbed* loaded = fake_of(back.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->text, u"changed inside");
    // The loaded object must be sited at the item that loaded it, not at the one that saved it.
    EXPECT_TRUE(same(loaded->site.get(), back.get()));

    ComPtr<IUnknown> copy;
    ASSERT_EQ(item_->Clone(copy.put()), S_OK);
    // The temporary pointer lasts only to the end of this statement; copy keeps the cloned item,
    // and with it the object, alive.
    FakeEmbed* cloned = fake_of(copy.query<IRostel>().get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->text, u"changed inside");
    back->Clear();
    copy.query<IRostel>()->Clear();

    // A damaged image fails the load and leaves the item as it was.
    Bytes damaged = bytes;
    damaged[30] ^= 0xFF;  // the image's signature, after the flags and the image size
    ComPtr<IRostel> third = make_item("Third");
    EXPECT_TRUE(FAILED(load_bytes(third.get(), damaged)));
    // The stream's name "Holder" comes before the damaged image, so the loader has already passed
    // it when it fails. The name survives only if values are taken over after the whole read
    // succeeds.
    EXPECT_EQ(name_of(third.get()), "Third");
}

TEST_F(ObjectTest, MonikersComeFromTheDocumentAndAreAssignedOnce)
{
    ComPtr<IOleClientSite> site = item_.query<IOleClientSite>();
    ComPtr<IMoniker> none;
    // Without a document there is nobody to ask for a moniker, and the site answers E_NOINTERFACE.
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, none.put()), E_NOINTERFACE);

    auto container = MonikerDocument::make();
    item_->put_Document(static_cast<IOleObject*>(container.get()));
    ComPtr<IMoniker> first, second, full;
    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, first.put()), S_OK);
    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, second.put()), S_OK);
    // Each forced request hands out a new numbered name, as the checks below show, but the object
    // is told of a moniker only the first time.
    EXPECT_EQ(held_->monikers_set, 1);
    const std::string prefix = "\\Rostelのオブジェクト";
    const std::string a = display_name(first.get()), b = display_name(second.get());
    ASSERT_EQ(a.rfind(prefix, 0), 0u);
    ASSERT_EQ(b.rfind(prefix, 0), 0u);
    EXPECT_EQ(std::stoi(b.substr(prefix.size())), std::stoi(a.substr(prefix.size())) + 1);

    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_OBJFULL, full.put()), S_OK);
    // The full moniker is the document's container part followed by the item's relative part, so
    // the name starts with "!Container" and goes on with the same prefix.
    EXPECT_EQ(display_name(full.get()).rfind("!Container" + prefix, 0), 0u);
    // A temporary moniker is made for the caller alone and must not be assigned to the object.
    EXPECT_EQ(held_->monikers_set, 1);
    item_->put_Document(nullptr);

    // Items of an item document get no monikers: that document has none.
    ComPtr<IRostelDocument> doc;
    ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void()), S_OK);
    ASSERT_EQ(doc->Init(0), S_OK);
    ASSERT_EQ(doc->Add(item_.get(), FALSE), S_OK);
    // This differs from the case without a document: here there is one to ask, but it has no
    // moniker to give, so the answer is E_FAIL.
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, none.put()), E_FAIL);
    doc->Init(1);
}

// Insert Object on an item takes a file the user chooses through the chooser's first entry: the
// item holds a file object made in its storage, which its stream carries; a cancelled insert
// keeps the object held so far.
TEST_F(ObjectTest, AnInsertedFileBecomesTheItemsObjectAndTravelsWithTheStream)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name is not ASCII, so it must pass through the dialog, the file object and the object
    // name without loss.
    const QString path = folder.filePath(QStringLiteral("図面.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "PNG"));
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped(ui);
    // The chooser's first entry makes a file object; the second time its file dialog is cancelled.
    ui->insertable_answers = {0, 0};
    // The length is passed along because the string is built from Qt's raw UTF-16 data.
    ui->file_answers.push_back({std::u16string(reinterpret_cast<const char16_t*>(path.utf16()), path.size())});
    // An empty selection plays the cancelled dialog. Answers are used up in order, so this one
    // serves the second insert.
    ui->file_answers.push_back({});

    ComPtr<IRostel> item = make_item("Drawing");
    ASSERT_EQ(item->CreateOleObject(), S_OK);
    // Of the build's insertable classes only those an item's record carries back are offered.
    ASSERT_FALSE(ui->insertable_lists.empty());
    EXPECT_EQ(ui->insertable_lists[0],
              (std::vector<std::u16string>{platform::ui::kInsertFromFileEntry, u"RDOMCtl Class"}));
    // An item without an object gives an empty pointer here, so no query is made on null.
    auto file_of = [](IRostel* owner) {
        ComPtr<IDispatch> object;
        owner->get_ObjectEx(object.put());
        return object ? object.query<IFileObject>() : ComPtr<IFileObject>();
    };
    ComPtr<IFileObject> file = file_of(item.get());
    ASSERT_TRUE(file);
    platform::Bstr type;
    file->get_MimeType(type.put());
    EXPECT_EQ(std::u16string(type.get()), u"image/png");
    platform::Bstr name;
    ASSERT_EQ(item->get_ObjectName(name.put()), S_OK);
    EXPECT_EQ(std::u16string(name.get()), u"図面.png");
    EXPECT_EQ(item->CreateOleObject(), E_FAIL);
    // Two dialogs show that the second insert got past the chooser and failed only because no file
    // was chosen.
    EXPECT_EQ(ui->file_dialogs.size(), 2u);
    // The same object as before: a new one replaces it only after the insert has succeeded.
    EXPECT_EQ(file_of(item.get()), file);

    ComPtr<IRostel> back = make_item();
    ASSERT_EQ(load_bytes(back.get(), saved_bytes(item.get())), S_OK);
    ComPtr<IFileObject> copy = file_of(back.get());
    ASSERT_TRUE(copy);
    LONG size = 0, original = 0;
    copy->get_Size(&size);
    file->get_Size(&original);
    EXPECT_EQ(size, original);
    back->Clear();
    item->Clear();
}


// A resource document kept by an item survives its save and load.
TEST_F(ObjectTest, AResourceDocumentHeldByAnItemSurvivesSaveAndLoad)
{
    ComPtr<IRDOMCtl> list;
    ASSERT_EQ(CoCreateInstance(CLSID_RDOMCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IRDOMCtl, list.put_void()), S_OK);
    // Entry 7 with ratio 60 is the mark to look for after loading. ratio starts at 0 below, so the
    // 60 must come from the loaded copy.
    ASSERT_EQ(list->AddProgressItem(7, 60), S_OK);
    ComPtr<IRostel> item = make_item("Resources");
    ASSERT_EQ(item->put_ObjectEx(list.query<IDispatch>().get()), S_OK);

    ComPtr<IRostel> back = make_item();
    ASSERT_EQ(load_bytes(back.get(), saved_bytes(item.get())), S_OK);
    ComPtr<IDispatch> object;
    back->get_ObjectEx(object.put());
    auto copy = object ? object.query<IRDOMCtl>() : ComPtr<IRDOMCtl>();
    ASSERT_TRUE(copy);
    SHORT ratio = 0;
    copy->GetProgressRatio(7, &ratio);
    EXPECT_EQ(ratio, 60);
    back->Clear();
    item->Clear();
}

}  // namespace
}  // namespace rostel_test
