/*
 * Creates project documents through their class identifiers, as a client would, and gives tests
 * short ways to read and change them. Set-up points the engine's shared log at the fixture's list
 * of steps and then registers the classes, the test's own first. Each new document is initialised
 * and kept by the fixture, and the log is emptied so that a test sees only what it causes itself.
 * Teardown closes the documents while the classes and the log are still in place, and only then
 * undoes the set-up. Engines of several documents in one test write into the same list.
 */
#pragma once
// A real project document for the tests of its settings, layer management and set-up: an undo
// engine that records the steps it is given (registered in place of the real one), the print
// ranges and layers registered under their class identifiers; the print form and meta form are
// the real ones from the build's store.
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <revertix/revertix.h>
#include <schedra/schedra.h>

#include "planwork.h"
#include "print_range.h"
#include "print_ranges.h"
#include "proj_layer.h"
#include "test_util.h"

namespace schedra_test {

// The undo engine's calls, in order: "+" guard up, "-" guard down, "commit", "revoke", ...
class RecordingCmdProc final : public platform::ComObject<RecordingCmdProc, IQCmdProc> {
public:
    // Static because engines are made by class identifier, so a test has no instance to hand a log
    // to. The list is borrowed, and null means that nothing is recorded.
    static inline std::vector<std::string>* log = nullptr;
    void note(const char* what)
    {
        if (log) log->push_back(what);
    }
    HRESULT Init(SHORT, ULONG, ULONG) override { return S_OK; }
    HRESULT Submit(IUnknown*, LONG) override { return S_OK; }
    HRESULT Commit() override { return note("commit"), S_OK; }
    HRESULT Revoke() override { return note("revoke"), S_OK; }
    HRESULT RollBack() override { return S_OK; }
    HRESULT Backup() override { return S_OK; }
    HRESULT Recover() override { return S_OK; }
    HRESULT Undo() override { return note("undo"), S_OK; }
    HRESULT Redo() override { return S_OK; }
    // Queries report an empty history whatever was committed, so code under test that asks first
    // finds nothing to undo.
    HRESULT CanUndo(LONG* p) override { return *p = 0, S_OK; }
    HRESULT CanRedo(LONG* p) override { return *p = 0, S_OK; }
    HRESULT ClearCommands() override { return note("clear"), S_OK; }
    HRESULT SetReference() override { return S_OK; }
    HRESULT IsReference(LONG* p) override { return *p = 0, S_OK; }
    HRESULT IsSemapho(LONG* p) override { return *p = 0, S_OK; }
    // Any value other than 0 is noted as guard up, so only 0 gives "-".
    HRESULT SetSemapho(LONG up) override { return note(up ? "+" : "-"), S_OK; }
    HRESULT IncrementPointer() override { return S_OK; }
    HRESULT DiscardAfter() override { return S_OK; }
    HRESULT GetUndoMenuStrings(BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT GetRedoMenuStrings(BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT GetMaxCommands(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT SetMaxCommands(SHORT) override { return S_OK; }
    HRESULT SetCommandName(SHORT) override { return S_OK; }
    HRESULT ClearCommandName() override { return S_OK; }
    HRESULT ResetReference() override { return S_OK; }
    HRESULT SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override { return S_OK; }
    HRESULT get_Document(IUnknown** p) override { return *p = nullptr, S_OK; }
    HRESULT put_Document(IUnknown*) override { return S_OK; }
    HRESULT get_UndoMax(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT put_UndoMax(SHORT) override { return S_OK; }
    HRESULT get_FileBackupCount(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT put_FileBackupCount(SHORT) override { return S_OK; }
    HRESULT FullCommit() override { return note("full"), S_OK; }
    HRESULT StreamOut(BSTR) override { return S_OK; }
    // Noted exactly like a plain Commit and without the category, so a test cannot tell the two
    // apart from the log.
    HRESULT CommitCateg(SHORT) override { return note("commit"), S_OK; }
};

class PlanworkFixture : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        RecordingCmdProc::log = &steps;
        register_overrides();  // registered first, so they win over the classes below
        register_class(CLSID_Planwork, &platform::create_class_instance<schedra::CPlanwork>);
        register_class(CLSID_ProjLayer, &platform::create_class_instance<schedra::CProjLayer>);
        register_class(CLSID_PrintRanges, &platform::create_class_instance<schedra::CPrintRanges>);
        register_class(CLSID_PrintRange, &platform::create_class_instance<schedra::CPrintRange>);
        register_class(CLSID_QCmdProc, &platform::create_class_instance<RecordingCmdProc>);
    }
    void TearDown() override
    {
        // Documents are closed with the log still set, since closing may call the engine. The
        // references are dropped only after each one has been closed.
        for (auto& d : docs_)
            d->Init(1);
        docs_.clear();
        // The list is a member of the fixture and dies with it; an engine that outlived the test
        // would otherwise write into freed memory.
        RecordingCmdProc::log = nullptr;
        SchedraTest::TearDown();
    }
    // Classes a test plays itself in place of the real ones.
    virtual void register_overrides() {}
    // A document set up without a system object (view mode 1).
    ComPtr<IPlanwork> new_document()
    {
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        doc->put_ViewMode(1);
        EXPECT_EQ(doc->Init(0), S_OK);
        // A second reference, so teardown can close the document even if the test has already
        // dropped its own.
        docs_.push_back(doc);
        // Removes the steps of this set-up, and with them those recorded for documents made
        // earlier in the same test.
        steps.clear();
        return doc;
    }
    // Valid only for documents made from the class registered in SetUp; the result is borrowed
    // from the caller's pointer.
    static schedra::CPlanwork* impl(IPlanwork* doc) { return static_cast<schedra::CPlanwork*>(doc); }
    // The closing test relies on InitNew leaving the document unmodified.
    static void clean(IPlanwork* doc) { impl(doc)->InitNew(); }
    static bool dirty(IPlanwork* doc) { return impl(doc)->modified(); }
    static ComPtr<IUnknown> part(IUnknown* doc, REFIID iid)
    {
        // The pointer received is that of the requested interface, merely held as IUnknown, which
        // is why callers query once more for the typed one. A refused request leaves it empty.
        ComPtr<IUnknown> p;
        doc->QueryInterface(iid, p.put_void());
        return p;
    }
    static ComPtr<IProjLayers> layers(IPlanwork* doc) { return part(doc, IID_IProjLayers).query<IProjLayers>(); }
    static ComPtr<IProjLayer> layer_at(IPlanwork* doc, SHORT index)
    {
        ComPtr<IDispatch> item;
        layers(doc)->Item(index, item.put());
        // Indexes start at 0; an index for which the list gives no item yields an empty pointer.
        return item ? item.query<IProjLayer>() : ComPtr<IProjLayer>();
    }
    static SHORT layer_count(IPlanwork* doc)
    {
        SHORT n = 0;
        layers(doc)->get_Count(&n);
        return n;
    }
    static ComPtr<IProjLayer> add_layer(IPlanwork* doc)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(doc->AddLayer(0, 2, 7, 1, made.put()), S_OK);
        return made ? made.query<IProjLayer>() : ComPtr<IProjLayer>();
    }
    static std::u16string name_of(IProjLayer* layer)
    {
        platform::Bstr name;
        layer->get_Name(name.put());
        // A null BSTR stands for an empty string, but building a std::u16string from a null
        // pointer is undefined, hence the test.
        return name.get() ? std::u16string(name.get()) : std::u16string();
    }
    // COM promises a stable address only for IUnknown, so both sides are asked for it before
    // comparing. Neither argument may be null.
    static bool same(IUnknown* a, IUnknown* b) { return part(a, IID_IUnknown).get() == part(b, IID_IUnknown).get(); }
    static ComPtr<IUnknown> current(IPlanwork* doc)
    {
        ComPtr<IUnknown> c;
        doc->get_CurrentLayer(c.put());
        return c;
    }

    // Filled by the engines through the static log, in the order of their calls.
    std::vector<std::string> steps;

private:
    std::vector<ComPtr<IPlanwork>> docs_;
};

}  // namespace schedra_test
