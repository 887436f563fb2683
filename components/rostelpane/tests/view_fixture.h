/*
 * Gives each test its own COM session, windows and document holding the items A (with A1 and A2),
 * B and C, plus helpers to read names, JSON and the Edit item back as UTF-8. A test calls `host`
 * to place a view in the pane; the sites collected there are what `close_views` later detaches.
 * Commands reaching either window are logged in one list, while message boxes and beeps go to the
 * recording UI service. Teardown undoes the setup in a fixed order: views, windows, pending
 * messages, document, class registrations, COM.
 */
#pragma once
// A host for the item views, offscreen: a main window with a pane in it that hosts the views as
// controls. The pane is the views' frame: it answers their requests for the browser (39002) and
// the shell helper (39005), and it and the main window record the commands the views send them.
// A fake browser and a fake shell helper stand in for the web companion.
#include <platform/com.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <shellmate/shel_helper_stub.h>
#include <platform/com/variant.h>
#include <platform/ui.h>
#include <platform/ui/control.h>
#include <platform/ui/control_site.h>
#include <platform/ui/input_player.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <common/text_convert.h>
#include <deque>
#include <memory>
#include <rostelpane/rostelpane.h>
#include <rostelstore/rostelstore.h>
#include <string>
#include <vector>

#include "rostel.h"
#include "rostel_document.h"
#include "view_core.h"

namespace view_test {

using platform::ComPtr;

inline std::string utf8(const std::u16string& s)
{
    return QString::fromStdU16String(s).toStdString();
}

inline std::string name_of(IUnknown* object)
{
    ComPtr<IRostel> node;
    if (!object || FAILED(object->QueryInterface(IID_IRostel, node.put_void()))) return "<none>";
    platform::Bstr name;
    node->get_Name(name.put());
    return utf8(name.str());
}

// The result is checked with EXPECT because gtest's ASSERT macros work only in functions that
// return void.
inline ComPtr<IRostel> make_item(const std::string& name)
{
    ComPtr<IRostel> item;
    EXPECT_EQ(rostelstore::CRostel::create(item), S_OK);
    platform::Bstr text(QString::fromStdString(name).toStdU16String());
    item->put_Name(text.get());
    return item;
}

// The result keeps the order of `names`, which is why `top_[0]` is A and `top_[2]` is C.
inline std::vector<ComPtr<IRostel>> add_children(IRostel* parent, std::initializer_list<const char*> names)
{
    std::vector<ComPtr<IRostel>> made;
    for (const char* n : names) {
        made.push_back(make_item(n));
        EXPECT_EQ(parent->Add(made.back().get()), S_OK);
    }
    return made;
}

class FakeBrowser final : public platform::ComObject<FakeBrowser, IRostelWebView> {
public:
    std::u16string source = u"about:blank";
    std::vector<std::string> visited;
    // The caller owns the returned string and frees it with CoTaskMemFree. The size is in bytes
    // with room for the terminator: "about:blank" has 11 characters, so (11 + 1) * 2 = 24.
    HRESULT get_Source(LPOLESTR* uri) override
    {
        *uri = static_cast<LPOLESTR>(CoTaskMemAlloc((source.size() + 1) * 2));
        std::copy(source.c_str(), source.c_str() + source.size() + 1, *uri);
        return S_OK;
    }
    HRESULT Navigate(LPCOLESTR uri) override
    {
        visited.push_back(utf8(uri));
        return S_OK;
    }
};

class FakeShell final : public platform::ComObject<FakeShell, shellmate::ShelHelperStub> {
public:
    std::u16string base = u"https://search.example/?q=";
    std::u16string templ = u"%NAME%";
    std::deque<std::u16string> typed;  // parameter dialog answers; empty: the user cancels
    int asked = 0;
    HRESULT put_SearchDirectory(BSTR) override { return S_OK; }
    HRESULT CreateSearchesMenu(LONG_PTR hMenu) override
    {
        AppendMenu(reinterpret_cast<HMENU>(hMenu), MF_STRING, 3840, u"Search");
        return S_OK;
    }
    // The index is ignored, so each search gets the same address and template. The caller frees
    // both strings; `param` is overwritten without being cleared, so it must come in empty.
    HRESULT GetSearchesURL(LONG, BSTR* url, VARIANT* param) override
    {
        *url = SysAllocString(base.c_str());
        param->vt = VT_BSTR;
        param->bstrVal = SysAllocString(templ.c_str());
        return S_OK;
    }
    // Cancelled calls count in `asked` too, and leave `*text` untouched. With one answer queued,
    // two calls return S_OK, then S_FALSE, and `asked` ends at 2.
    HRESULT DoParamInputDlg(HWND, BSTR* text) override
    {
        ++asked;
        if (typed.empty()) return S_FALSE;
        *text = SysAllocString(typed.front().c_str());
        typed.pop_front();
        return S_OK;
    }
};

inline constexpr UINT kSiteId = 0xE900;
inline constexpr UINT kSecondSiteId = 0xE901;

class ViewHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM answers S_FALSE on a thread that is already initialised, so this also catches an
        // unbalanced call left by an earlier test.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        register_class(CLSID_RostelTreeView, &platform::create_class_instance<rostelpane::CRostelTreeView>);
        main_ = platform::ui::create_window(nullptr, RECT{0, 0, 820, 420}, WS_POPUP | WS_VISIBLE,
                                            [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                                                // The low word of WPARAM is the command id, the high
                                                // word the notification code: 0x00010064 is logged
                                                // as "main 100".
                                                if (m == WM_COMMAND) commands_.push_back("main " + std::to_string(LOWORD(w)));
                                                return DefWindowProc(h, m, w, l);
                                            });
        pane_ = platform::ui::create_window(main_, RECT{0, 0, 820, 420}, WS_CHILD | WS_VISIBLE,
                                            [this](HWND h, UINT m, WPARAM w, LPARAM l) { return pane_proc(h, m, w, l); },
                                            7);
        // Qt gives keyboard focus only within the active window, so scripted keys depend on this.
        QApplication::setActiveWindow(main_->widget());
        ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc_.put_void()), S_OK);
        ASSERT_EQ(doc_->Init(0), S_OK);
        root_ = root();
        top_ = add_children(root_.get(), {"A", "B", "C"});
        a_kids_ = add_children(top_[0].get(), {"A1", "A2"});
        // Ends the step that built the items, so that undoing a test's first edit returns to this
        // tree.
        engine()->Commit();
        doc_->put_Edit(root_.get());
    }
    // Detaches every hosted view and closes its window. A view stays advised to its document
    // until detached, as the programs detach theirs before they close: the document and the
    // view would otherwise hold each other.
    void close_views()
    {
        // A site holds one kind of view, and asking for the other gives null, so both are tried.
        // Detaching comes first, while the control can still be reached through its site.
        for (auto& s : sites_) {
            if (auto tree = s->template control<IRostelTreeView>()) tree->Detach();
            if (auto list = s->template control<IRostelListView>()) list->Detach();
            s->DestroyWindow();
        }
        // With the list emptied, a test may close its views midway and TearDown can call this
        // again without effect.
        sites_.clear();
    }
    void TearDown() override
    {
        close_views();
        // gtest runs TearDown even after a fatal failure in SetUp, so the window and the document
        // may not exist.
        if (IsWindow(main_)) DestroyWindow(main_);
        // Widgets are deleted from the event loop, so this lets them go before the document and
        // the class registrations do.
        platform::ui::pump_messages();
        if (doc_) doc_->Init(1);
        doc_.reset();
        for (DWORD c : cookies_)
            CoRevokeClassObject(c);
        // Drops an opener set by a test, so that it does not carry over into the next one.
        rostelpane::set_url_opener(nullptr);
        CoUninitialize();
    }

    // A failed ASSERT leaves only this function: no cookie is stored and the caller carries on.
    void register_class(const CLSID& clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie), S_OK);
        cookies_.push_back(cookie);
    }

    // Hosts a view in the pane at `rect` and answers its control.
    template <typename I> ComPtr<I> host(const CLSID& clsid, const RECT& rect, UINT id = kSiteId)
    {
        auto site = std::make_unique<platform::ui::ControlWindow>();
        EXPECT_EQ(site->CreateControl(clsid, u"View", WS_CHILD | WS_VISIBLE, rect, pane_, id), S_OK);
        ComPtr<I> view = site->template control<I>();
        // The fixture owns the site from here on, which keeps the window alive after `host`
        // returns.
        sites_.push_back(std::move(site));
        platform::ui::pump_messages();
        return view;
    }

    LRESULT pane_proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        // A request is consumed even when its fake is unset; the view then simply gets no object,
        // which is how a host without a browser or helper is played.
        if (m == WM_NOTIFY && (w == rostelpane::kHostBrowser || w == rostelpane::kHostShellHelper)) {
            if (w == rostelpane::kHostBrowser && browser_)
                platform::ui::AnswerHostObject(l, static_cast<IRostelWebView*>(browser_.get()));
            if (w == rostelpane::kHostShellHelper && shell_)
                platform::ui::AnswerHostObject(l, static_cast<ISLMShelHelper*>(shell_.get()));
            return 0;
        }
        if (m == WM_COMMAND) commands_.push_back("pane " + std::to_string(LOWORD(w)));
        return DefWindowProc(h, m, w, l);
    }

    // Asks the document anew, whereas `root_` is a snapshot: after another `Init`, a test must
    // refresh it along with `top_` and `a_kids_`.
    ComPtr<IRostel> root() const
    {
        ComPtr<IUnknown> r;
        doc_->get_Root(r.put());
        return r.query<IRostel>();
    }
    std::string edit_name() const
    {
        ComPtr<IUnknown> e;
        doc_->get_Edit(e.put());
        return name_of(e.get());
    }
    // A second document whose Edit item is a new item `name` with one child, as a drag source.
    static ComPtr<IRostelDocument> source_document(const char* name)
    {
        ComPtr<IRostelDocument> source;
        EXPECT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, source.put_void()), S_OK);
        source->Init(0);
        ComPtr<IUnknown> source_root;
        source->get_Root(source_root.put());
        // Just the named item is added; a test that needs a branch under it adds the children
        // itself.
        auto s = add_children(source_root.query<IRostel>().get(), {name});
        source->put_Edit(s[0].get());
        return source;
    }
    ComPtr<IQCmdProc> engine() const { return doc_.query<IQCmdProc>(); }
    // Comparing two of these texts shows whether an edit, an undo or a refused drop changed the
    // document.
    std::string json() const
    {
        ComPtr<IQJson> face = doc_.query<IQJson>();
        platform::Bstr text;
        face->GetJson(text.put());
        return utf8(text.str());
    }
    // Positions in the script are relative to the main window; drag tests that compute pane
    // positions make their own player on `pane_`.
    void play(const std::string& script)
    {
        platform::ui::InputPlayer player(main_);
        EXPECT_TRUE(player.play(script, 5000)) << player.error();
        platform::ui::pump_messages();
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Must stay declared after `ui_`, from which it is built: members are initialised in
    // declaration order and destroyed in reverse.
    platform::ui::ScopedUiService scoped_{ui_};
    HWND main_ = nullptr;
    HWND pane_ = nullptr;
    std::vector<std::unique_ptr<platform::ui::ControlWindow>> sites_;
    std::vector<DWORD> cookies_;
    ComPtr<IRostelDocument> doc_;
    ComPtr<IRostel> root_;
    std::vector<ComPtr<IRostel>> top_, a_kids_;
    // Both fakes start null; a test creates the one it wants the pane to hand out.
    ComPtr<FakeBrowser> browser_;
    ComPtr<FakeShell> shell_;
    // Shared by both windows in order of arrival, with the prefix "main" or "pane" telling which
    // one got the command.
    std::vector<std::string> commands_;
};

}  // namespace view_test
