// Activities and nodes as containers of an embedded object, with an in-process stand-in object.
#include <common/testing/face_stubs.h>
#include <fileobject/ifileobject.h>
#include <glossar/irdom.h>
#include <platform/testing/embeddable.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/service.h>
#include <revertix/revertix.h>

#include <QFile>
#include <QTemporaryDir>

#include "embed_fakes.h"
#include "member_access.h"

namespace schedra_test {
namespace {

class EmbedTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        register_class(kFakeEmbedClass, &platform::create_class_instance<FakeEmbed>);
        FakeEmbed::fail_load = false;
        n1 = layer->add_node(1, 0, 1, 45383.0);
        n2 = layer->add_node(5, 0, 1, 45387.0);
        act = layer->add_act(n1, n2);
        act->put_Name(bstr("Foundation").get());
        act->put_ActID(0x2A);
        given = FakeEmbed::make();
        given->text = u"given text";
    }
    void TearDown() override
    {
        FakeEmbed::fail_load = false;
        NetworkTest::TearDown();
    }

    template <typename Owner> static bool dirty(Owner* owner)
    {
        return ComPtr<IUnknown>(owner->controlling_unknown()).query<IPersistStreamInit>()->IsDirty() == S_OK;
    }
    template <typename Owner> static void clean(Owner* owner)
    {
        ComPtr<IUnknown>(owner->controlling_unknown()).query<IPersistStreamInit>()->InitNew();
    }
    template <typename Owner> static ComPtr<IOleClientSite> site_of(Owner* owner)
    {
        return ComPtr<IUnknown>(owner->controlling_unknown()).query<IOleClientSite>();
    }

    schedra::CProjNode *n1 = nullptr, *n2 = nullptr;
    schedra::CProjAct* act = nullptr;
    ComPtr<FakeEmbed> given;
};

TEST_F(EmbedTest, TheActivityKeepsACopySitedAdvisedAndNamed)
{
    clean(act);
    ASSERT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    FakeEmbed* held = held_fake(act);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, given.get());
    EXPECT_EQ(held->text, u"given text");
    EXPECT_TRUE(dirty(act));
    EXPECT_EQ(schedra::unknown_of(held->site.get()), act->controlling_unknown());
    EXPECT_TRUE(held->sink);
    EXPECT_TRUE(held->view_sink);
    EXPECT_TRUE(held->contained);
    EXPECT_EQ(held->host_app, u"Schedra.Module");
    EXPECT_EQ(held->host_object, u"作業線<Foundation>のオブジェクト(2A)");
    EXPECT_FALSE(given->site);  // the given object itself is not kept
    ComPtr<IViewObject2> view;
    EXPECT_EQ(act->controlling_unknown()->QueryInterface(IID_IViewObject2, view.put_void()), S_OK);
    EXPECT_EQ(schedra::unknown_of(view.get()), schedra::unknown_of(static_cast<IOleObject*>(held)));
    view = nullptr;

    // Activation goes to the object with its own site; Close passes the option on.
    EXPECT_EQ(act->ObjectActivate(OLEIVERB_SHOW, 0), S_OK);
    EXPECT_EQ(held->last_verb, OLEIVERB_SHOW);
    EXPECT_EQ(act->ObjectActivate(99, 0), E_UNEXPECTED);
    EXPECT_EQ(act->ObjectClose(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(held->close_option, OLECLOSE_NOSAVE);
    EXPECT_EQ(act->CloneObject(), S_OK);
    EXPECT_TRUE(act->embedded().copy_storage());

    // Release: the object is let go of as its container lets go, and the storage stays.
    ComPtr<FakeEmbed> keep(held);
    EXPECT_EQ(act->ObjectRelease(), S_OK);
    EXPECT_FALSE(keep->contained);
    EXPECT_FALSE(keep->sink);
    EXPECT_FALSE(keep->view_sink);
    EXPECT_FALSE(keep->site);
    EXPECT_TRUE(keep->closed);
    EXPECT_EQ(keep->close_option, OLECLOSE_NOSAVE);
    EXPECT_EQ(held_fake(act), nullptr);
    EXPECT_EQ(act->controlling_unknown()->QueryInterface(IID_IViewObject2, view.put_void()), E_NOINTERFACE);
    EXPECT_FALSE(act->embedded().copy_storage());
    EXPECT_TRUE(act->embedded().storage());
}

TEST_F(EmbedTest, APutThatCannotCopyTheObjectAnswersTheFailureAndKeepsTheObjectHeld)
{
    ASSERT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    FakeEmbed* const held = held_fake(act);

    // Not an embeddable object at all.
    auto not_ole = schedra::CProjAct::make();
    EXPECT_EQ(act->put_ObjectEx(static_cast<IProjAct*>(not_ole.get())), E_NOINTERFACE);
    EXPECT_EQ(held_fake(act), held);

    auto other = FakeEmbed::make();
    other->text = u"other";
    other->fail_save = true;
    EXPECT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(other.get())), STG_E_WRITEFAULT);
    EXPECT_EQ(held_fake(act), held);
    other->fail_save = false;
    FakeEmbed::fail_load = true;
    EXPECT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(other.get())), STG_E_READFAULT);
    FakeEmbed::fail_load = false;
    ASSERT_EQ(held_fake(act), held);
    EXPECT_EQ(held->text, u"given text");
    EXPECT_TRUE(held->contained);
    EXPECT_TRUE(held->site);

    // A good put replaces it; a null put lets it go.
    EXPECT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(other.get())), S_OK);
    EXPECT_EQ(held_fake(act)->text, u"other");
    EXPECT_EQ(act->put_ObjectEx(nullptr), S_OK);
    EXPECT_EQ(held_fake(act), nullptr);
}

// What each member answers on an activity or a node that holds no object.
template <typename I> void expect_answers_without_object(I* owner)
{
    ComPtr<IDispatch> object;
    EXPECT_EQ(owner->get_ObjectEx(object.put()), S_OK);
    EXPECT_FALSE(object);
    EXPECT_EQ(owner->InitObject(), E_FAIL);
    EXPECT_EQ(owner->CloneObject(), E_FAIL);
    EXPECT_EQ(owner->ObjectClose(0), E_POINTER);
    EXPECT_EQ(owner->ObjectActivate(0, 0), S_OK);
    EXPECT_EQ(owner->ObjectRelease(), S_OK);
    // Objects of other programs cannot be inserted: it ends as a cancelled Insert Object dialog.
    EXPECT_EQ(owner->CreateOleObject(), E_FAIL);
    ComPtr<IMoniker> moniker;
    EXPECT_EQ(ComPtr<IUnknown>(owner).template query<IOleClientSite>()->GetMoniker(OLEGETMONIKER_FORCEASSIGN,
                                                                                   OLEWHICHMK_OBJREL, moniker.put()),
              E_NOINTERFACE);
}

TEST_F(EmbedTest, MembersWithoutAnObject)
{
    {
        SCOPED_TRACE("activity");
        expect_answers_without_object(static_cast<IProjAct*>(act));
    }
    {
        SCOPED_TRACE("node");
        expect_answers_without_object(static_cast<IProjNode*>(n1));
    }
    EXPECT_TRUE(act->embedded().storage());  // made by CreateOleObject, for a later object
    EXPECT_EQ(site_of(act)->ShowObject(), E_NOTIMPL);
    EXPECT_EQ(site_of(act)->RequestNewObjectLayout(), E_NOTIMPL);
    EXPECT_EQ(site_of(act)->OnShowWindow(TRUE), S_OK);
    IOleContainer* container = nullptr;
    EXPECT_EQ(site_of(n1)->GetContainer(&container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
}

TEST_F(EmbedTest, ChangesReportedByTheObjectMarkTheOwner)
{
    doc->ole = MonikerDocument::make();
    for (bool node : {false, true}) {
        SCOPED_TRACE(node ? "node" : "activity");
        const HRESULT put = node ? n1->put_ObjectEx(static_cast<IDispatch*>(given.get()))
                                 : act->put_ObjectEx(static_cast<IDispatch*>(given.get()));
        ASSERT_EQ(put, S_OK);
        FakeEmbed* held = node ? held_fake(n1) : held_fake(act);
        const auto is_dirty = [&] { return node ? dirty(n1) : dirty(act); };
        const auto make_clean = [&] { node ? clean(n1) : clean(act); };

        make_clean();
        held->sink->OnRename(nullptr);
        EXPECT_FALSE(is_dirty());
        held->view_sink->OnViewChange(DVASPECT_CONTENT, -1);
        EXPECT_TRUE(is_dirty());
        make_clean();
        held->sink->OnDataChange(nullptr, nullptr);
        EXPECT_TRUE(is_dirty());
        make_clean();
        held->sink->OnSave();
        EXPECT_TRUE(is_dirty());

        // A dirty object makes its owner dirty.
        make_clean();
        held->dirty = true;
        EXPECT_TRUE(is_dirty());
        held->dirty = false;
        EXPECT_FALSE(is_dirty());

        // The close notice: the activity has the document's views redrawn; the node marks itself.
        make_clean();
        const int notified = doc->views_notified;
        held->sink->OnClose();
        EXPECT_EQ(doc->views_notified, notified + (node ? 0 : 1));
        EXPECT_EQ(is_dirty(), node);
    }
}

TEST_F(EmbedTest, TheSiteSavesAChangedObjectIntoItsStorage)
{
    ASSERT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    FakeEmbed* held = held_fake(act);
    clean(act);
    EXPECT_EQ(site_of(act)->SaveObject(), S_OK);  // unchanged: nothing done
    EXPECT_FALSE(dirty(act));
    EXPECT_FALSE(act->embedded().copy_storage());

    held->text = u"edited";
    held->dirty = true;
    EXPECT_EQ(site_of(act)->SaveObject(), S_OK);
    EXPECT_TRUE(dirty(act));
    EXPECT_TRUE(act->embedded().copy_storage());  // the state before the save
    auto reloaded = FakeEmbed::make();
    ASSERT_EQ(reloaded->Load(act->embedded().storage()), S_OK);
    EXPECT_EQ(reloaded->text, u"edited");
    auto before = FakeEmbed::make();
    ASSERT_EQ(before->Load(act->embedded().copy_storage()), S_OK);
    EXPECT_EQ(before->text, u"edited");

    held->dirty = true;
    held->fail_save = true;
    EXPECT_EQ(site_of(act)->SaveObject(), STG_E_WRITEFAULT);
}

TEST_F(EmbedTest, TheActivityNamesItsObjectOnceInTheDocument)
{
    auto document = MonikerDocument::make();
    doc->ole = document;
    ASSERT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    const auto site = site_of(act);
    const auto moniker = [&](DWORD assign, DWORD which, std::string& name) {
        ComPtr<IMoniker> m;
        const HRESULT hr = site->GetMoniker(assign, which, m.put());
        name = m ? display_name(m.get()) : "";
        return hr;
    };
    std::string name;
    clean(act);
    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, name), E_FAIL);
    EXPECT_EQ(moniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_OBJREL, name), S_OK);
    EXPECT_EQ(name, "\\作業線<Foundation>のオブジェクト(2A)");
    EXPECT_EQ(document->monikers_set, 0);
    EXPECT_FALSE(dirty(act));

    EXPECT_EQ(moniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, name), S_OK);
    EXPECT_EQ(name, "\\作業線<Foundation>のオブジェクト(2A)");
    EXPECT_EQ(document->monikers_set, 1);
    EXPECT_TRUE(dirty(act));
    clean(act);
    EXPECT_EQ(moniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, name), S_OK);
    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, name), S_OK);
    EXPECT_EQ(document->monikers_set, 1);
    EXPECT_FALSE(dirty(act));

    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, name), S_OK);
    EXPECT_EQ(name, "!Project\\作業線<Foundation>のオブジェクト(2A)");
    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, name), S_OK);
    EXPECT_EQ(name, "!Project");
    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, 7, name), E_FAIL);

    // Unassigned: nothing until the next forced assignment, which is stored again.
    EXPECT_EQ(moniker(OLEGETMONIKER_UNASSIGN, OLEWHICHMK_OBJREL, name), E_FAIL);
    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, name), E_FAIL);
    EXPECT_EQ(moniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, name), E_FAIL);
    EXPECT_EQ(moniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, name), S_OK);
    EXPECT_EQ(document->monikers_set, 2);

    // A document without a name of its own names none of its objects; without a layer, none.
    document->named = false;
    EXPECT_EQ(moniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, name), E_FAIL);
    act->put_Layer(nullptr);
    EXPECT_EQ(moniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_CONTAINER, name), E_FAIL);
    act->put_Layer(layer_unknown());
}

TEST_F(EmbedTest, NodeObjectsDrawConsecutiveNumbers)
{
    auto document = MonikerDocument::make();
    doc->ole = document;
    ASSERT_EQ(n1->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    FakeEmbed* held = held_fake(n1);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, given.get());
    EXPECT_EQ(schedra::unknown_of(held->site.get()), n1->controlling_unknown());
    EXPECT_EQ(held->host_app, u"Schedra.Module");
    const std::string host = common::ToUtf8(held->host_object);
    int first = 0;
    ASSERT_EQ(std::sscanf(host.c_str(), "結合点のオブジェクト(%d)", &first), 1) << host;

    // The node hands out its object's view.
    ComPtr<IViewObject2> view;
    EXPECT_EQ(n1->controlling_unknown()->QueryInterface(IID_IViewObject2, view.put_void()), S_OK);
    EXPECT_EQ(schedra::unknown_of(view.get()), schedra::unknown_of(static_cast<IOleObject*>(held)));

    const auto site = site_of(n1);
    std::vector<std::string> names;
    clean(n1);
    for (int i = 0; i < 2; ++i) {
        ComPtr<IMoniker> m;
        ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, m.put()), S_OK);
        names.push_back(display_name(m.get()));
        if (i == 0) {
            EXPECT_TRUE(dirty(n1));
            clean(n1);
        }
    }
    EXPECT_EQ(names[0], "\\結合点のオブジェクト(" + std::to_string(first + 1) + ")");
    EXPECT_EQ(names[1], "\\結合点のオブジェクト(" + std::to_string(first + 2) + ")");
    EXPECT_EQ(document->monikers_set, 1);
    EXPECT_FALSE(dirty(n1));

    ComPtr<IMoniker> m;
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_UNASSIGN, OLEWHICHMK_OBJREL, m.put()), E_FAIL);
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, m.put()), E_FAIL);
    EXPECT_FALSE(m);

    // The object goes with a reload of the node's record.
    ComPtr<FakeEmbed> keep(held);
    MemStream stream;
    ASSERT_EQ(ComPtr<IUnknown>(n1->controlling_unknown()).query<IPersistStreamInit>()->Save(&stream, FALSE), S_OK);
    stream.rewind();
    ASSERT_EQ(ComPtr<IUnknown>(n1->controlling_unknown()).query<IPersistStreamInit>()->Load(&stream), S_OK);
    EXPECT_EQ(held_fake(n1), nullptr);
    EXPECT_TRUE(keep->closed);
}

PLATFORM_INTERFACE(ITestWebView, IUnknown, "A0D6DF20-3B92-416D-AA0C-437A9C727857"){};
class FakeBrowser final : public platform::ComObject<FakeBrowser, ITestWebView> {};

TEST_F(EmbedTest, TheNodeKeepsACopyOfItsSysquoteAndTheBrowserItself)
{
    const auto node = static_cast<IProjNode*>(n1);
    ComPtr<IUnknown> got;

    // The browser is held as its web view; anything else is refused and none is kept.
    auto browser = FakeBrowser::make();
    clean(n1);
    EXPECT_EQ(node->put_BrowserUnknown(browser->controlling_unknown()), S_OK);
    EXPECT_EQ(node->get_BrowserUnknown(got.put()), S_OK);
    EXPECT_EQ(got.get(), browser->controlling_unknown());
    EXPECT_FALSE(dirty(n1));
    ComPtr<ITestWebView> view;
    EXPECT_EQ(n1->controlling_unknown()->QueryInterface(IID_ITestWebView, view.put_void()), S_OK);
    EXPECT_EQ(node->put_BrowserUnknown(static_cast<IDispatch*>(given.get())), E_NOINTERFACE);
    EXPECT_EQ(node->get_BrowserUnknown(got.put()), S_OK);
    EXPECT_FALSE(got);

    // The Sysquote object is a copy, sited at the node; an object without stream persistence
    // is not kept.
    ComPtr<IRostel> quote;
    ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, quote.put_void()), S_OK);
    quote->put_Name(bstr("quote").get());
    EXPECT_EQ(node->put_Sysquote(quote.get()), S_OK);
    EXPECT_TRUE(dirty(n1));
    ASSERT_EQ(node->get_Sysquote(got.put()), S_OK);
    ASSERT_TRUE(got);
    EXPECT_NE(got.get(), schedra::unknown_of(quote.get()));
    platform::Bstr name;
    got.query<IRostel>()->get_Name(name.put());
    EXPECT_EQ(name.view(), u"quote");
    ComPtr<IUnknown> site;
    got.query<IObjectWithSite>()->GetSite(IID_IUnknown, site.put_void());
    EXPECT_EQ(site.get(), n1->controlling_unknown());
    clean(n1);
    EXPECT_EQ(node->put_Sysquote(static_cast<IDispatch*>(given.get())), S_OK);
    EXPECT_EQ(node->get_Sysquote(got.put()), S_OK);
    EXPECT_FALSE(got);
    EXPECT_FALSE(dirty(n1));
}

// An undo engine that records the steps it is told to drop and to commit.
class RecordingEngine final : public platform::ComObject<RecordingEngine, face_stubs::QCmdProcStub> {
public:
    std::vector<std::string> log;
    HRESULT Commit() override { return log.push_back("Commit"), S_OK; }
    HRESULT Revoke() override { return log.push_back("Revoke"), S_OK; }
};

TEST_F(EmbedTest, TheCloseNoticeDropsTheStepInProgress)
{
    auto engine = RecordingEngine::make();
    layer->document = ComPtr<IUnknown>(engine->controlling_unknown());
    ASSERT_EQ(act->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    ASSERT_EQ(n1->put_ObjectEx(static_cast<IDispatch*>(given.get())), S_OK);
    held_fake(act)->sink->OnClose();
    EXPECT_EQ(engine->log, (std::vector<std::string>{"Revoke", "Commit"}));
    engine->log.clear();
    held_fake(n1)->sink->OnClose();
    EXPECT_EQ(engine->log, (std::vector<std::string>{"Revoke", "Commit", "Commit"}));
}

// Insert Object takes a file the user chooses: it becomes a file object held by the node, which
// its record carries, so that a node read from that record holds the same file. A cancel keeps
// the object held so far.
TEST_F(EmbedTest, AFileInsertedOnANodeTravelsInItsRecord)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("手順書.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("step one\nstep two\n");
    }
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped(ui);
    // The chooser's first entry makes a file object; the second time its file dialog is cancelled.
    ui->insertable_answers = {0, 0};
    ui->file_answers.push_back({std::u16string(reinterpret_cast<const char16_t*>(path.utf16()), path.size())});
    ui->file_answers.push_back({});
    auto* node = static_cast<IProjNode*>(n1);
    clean(n1);
    ASSERT_EQ(node->CreateOleObject(), S_OK);
    EXPECT_TRUE(dirty(n1));
    ASSERT_FALSE(ui->insertable_lists.empty());
    EXPECT_EQ(ui->insertable_lists[0].front(), platform::ui::kInsertFromFileEntry);
    ASSERT_EQ(ui->file_dialogs.size(), 1u);
    auto file_of = [](IProjNode* owner) {
        ComPtr<IDispatch> object;
        owner->get_ObjectEx(object.put());
        return object ? object.query<IFileObject>() : ComPtr<IFileObject>();
    };
    ComPtr<IFileObject> file = file_of(node);
    ASSERT_TRUE(file);
    EXPECT_EQ(node->CreateOleObject(), E_FAIL);
    EXPECT_EQ(ui->file_dialogs.size(), 2u);
    EXPECT_EQ(file_of(node), file) << "a cancelled insert let the object go";

    auto record = MemStream::make();
    ASSERT_EQ(ComPtr<IUnknown>(n1->controlling_unknown()).query<IPersistStreamInit>()->Save(record.get(), TRUE), S_OK);
    record->rewind();
    schedra::CProjNode* read = layer->add_node(9, 0, 1);
    ASSERT_EQ(ComPtr<IUnknown>(read->controlling_unknown()).query<IPersistStreamInit>()->Load(record.get()), S_OK);
    ComPtr<IFileObject> copy = file_of(static_cast<IProjNode*>(read));
    ASSERT_TRUE(copy);
    platform::Bstr name;
    LONG size = 0;
    copy->get_FileName(name.put());
    copy->get_Size(&size);
    EXPECT_EQ(std::u16string(name.get()), u"手順書.txt");
    EXPECT_EQ(size, 18);
    // The copy is sited at the node that read it.
    ComPtr<IOleClientSite> site;
    copy.query<IOleObject>()->GetClientSite(site.put());
    EXPECT_EQ(site, site_of(read));

    // The JSON form carries the object too (the undo history keeps the project as JSON): a node
    // set from it holds the file, and one set from a form without an object lets its own go.
    platform::Bstr with_object, without_object;
    ASSERT_EQ(ComPtr<IUnknown>(n1->controlling_unknown()).query<IQJson>()->GetJson(with_object.put()), S_OK);
    ASSERT_EQ(ComPtr<IUnknown>(n2->controlling_unknown()).query<IQJson>()->GetJson(without_object.put()), S_OK);
    ASSERT_EQ(ComPtr<IUnknown>(n2->controlling_unknown()).query<IQJson>()->SetJson(with_object.get()), S_OK);
    ComPtr<IFileObject> from_json = file_of(static_cast<IProjNode*>(n2));
    ASSERT_TRUE(from_json);
    from_json->get_Size(&size);
    EXPECT_EQ(size, 18);
    ASSERT_EQ(ComPtr<IUnknown>(n2->controlling_unknown()).query<IQJson>()->SetJson(without_object.get()), S_OK);
    EXPECT_FALSE(file_of(static_cast<IProjNode*>(n2)));
}


// An activity's Insert Object runs the chooser of the suite's insertable classes, offering only
// those its record can carry back: a class chosen is created in the activity's storage, held and
// shown at once; the first entry asks for a file and makes a file object of it in place of the
// object held so far. A cancel answers E_FAIL with the storage reverted and the object kept.
TEST_F(EmbedTest, AnActivityInsertsAClassOrAFileThroughTheChooser)
{
    // The file object's class object comes through the build's registry store, before the
    // test's own store of insertable classes replaces it. The resource list's class stands for
    // a class the record carries, made by the recording test object.
    ComPtr<IClassFactory> files;
    ASSERT_EQ(CoGetClassObject(CLSID_FileObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, files.put_void()),
              S_OK);
    platform::testing::InsertableTestClasses classes;
    classes.add(CLSID_FileObject, u"ファイル", files.get());
    classes.add(CLSID_RDOMCtl, u"リソース", &platform::create_class_instance<platform::testing::TestEmbeddable>);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("plan.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("seven b");
    }
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped(ui);
    auto* owner = static_cast<IProjAct*>(act);

    clean(act);
    ui->insertable_answers.push_back(1);
    ASSERT_EQ(owner->CreateOleObject(), S_OK);
    ASSERT_EQ(ui->insertable_lists.size(), 1u);
    EXPECT_EQ(ui->insertable_lists[0], (std::vector<std::u16string>{platform::ui::kInsertFromFileEntry, u"リソース"}))
        << "the test class the record cannot carry is not offered";
    EXPECT_TRUE(ui->file_dialogs.empty());
    EXPECT_TRUE(dirty(act));
    auto* made = static_cast<platform::testing::TestEmbeddable*>(act->embedded().object());
    ASSERT_NE(made, nullptr);
    CLSID stored{};
    ASSERT_EQ(ReadClassStg(act->embedded().storage(), &stored), S_OK);
    EXPECT_EQ(stored, CLSID_RDOMCtl);
    EXPECT_EQ(schedra::unknown_of(made->site.get()), act->controlling_unknown());
    const auto& calls = platform::testing::embeddable_calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "InitNew");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Advise"), calls.end()) << "not connected";
    EXPECT_EQ(calls.back(), "DoVerb -1") << "a new object is shown at once";

    clean(act);
    ui->insertable_answers.push_back(0);
    ui->file_answers.push_back({std::u16string(reinterpret_cast<const char16_t*>(path.utf16()), path.size())});
    ASSERT_EQ(owner->CreateOleObject(), S_OK);
    EXPECT_TRUE(dirty(act));
    ASSERT_EQ(ui->file_dialogs.size(), 1u);
    EXPECT_EQ(ui->file_dialogs[0].title, u"オブジェクトの挿入");
    ComPtr<IFileObject> file;
    ASSERT_TRUE(act->embedded().object());
    ASSERT_EQ(act->embedded().object()->QueryInterface(IID_IFileObject, file.put_void()), S_OK);
    LONG size = 0;
    file->get_Size(&size);
    EXPECT_EQ(size, 7);
    ASSERT_EQ(ReadClassStg(act->embedded().storage(), &stored), S_OK);
    EXPECT_EQ(stored, CLSID_FileObject);

    // Cancelled in the chooser, and in the file dialog: the file object stays, and so does its
    // storage.
    clean(act);
    EXPECT_EQ(owner->CreateOleObject(), E_FAIL);
    ui->insertable_answers.push_back(0);
    ui->file_answers.push_back({});
    EXPECT_EQ(owner->CreateOleObject(), E_FAIL);
    EXPECT_FALSE(dirty(act));
    ComPtr<IFileObject> still;
    ASSERT_TRUE(act->embedded().object());
    EXPECT_EQ(act->embedded().object()->QueryInterface(IID_IFileObject, still.put_void()), S_OK);
    EXPECT_EQ(still, file);
    ASSERT_EQ(ReadClassStg(act->embedded().storage(), &stored), S_OK);
    EXPECT_EQ(stored, CLSID_FileObject);
    act->ObjectRelease();
}

// A resource list held by a node travels in the node's record like a file does.
TEST_F(EmbedTest, AResourceListHeldByANodeTravelsInItsRecord)
{
    ComPtr<IRDOMCtl> list;
    ASSERT_EQ(CoCreateInstance(CLSID_RDOMCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IRDOMCtl, list.put_void()), S_OK);
    ASSERT_EQ(list->AddProgressItem(3, 40), S_OK);
    auto* node = static_cast<IProjNode*>(n1);
    ASSERT_EQ(node->put_ObjectEx(list.query<IDispatch>().get()), S_OK);

    auto record = MemStream::make();
    ASSERT_EQ(ComPtr<IUnknown>(n1->controlling_unknown()).query<IPersistStreamInit>()->Save(record.get(), TRUE), S_OK);
    record->rewind();
    schedra::CProjNode* read = layer->add_node(9, 0, 1);
    ASSERT_EQ(ComPtr<IUnknown>(read->controlling_unknown()).query<IPersistStreamInit>()->Load(record.get()), S_OK);
    ComPtr<IDispatch> object;
    static_cast<IProjNode*>(read)->get_ObjectEx(object.put());
    ASSERT_TRUE(object);
    auto copy = object.query<IRDOMCtl>();
    ASSERT_TRUE(copy);
    SHORT ratio = 0;
    EXPECT_EQ(copy->GetProgressRatio(3, &ratio), S_OK);
    EXPECT_EQ(ratio, 40);
}

}  // namespace
}  // namespace schedra_test
