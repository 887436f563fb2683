// The item property pane (see properties_wnd.h).
#include "properties_wnd.h"

#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/ui/window.h>

#include <optional>
#include <revertix/revertix.h>
#include <rostelstore/item_name.h>

#include "main_frame.h"
#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"

namespace rostelx {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;

// Values outside 1 and 2 share the kNone text, so the mapping is not reversible for them: a stored
// 7 shows as kNone, and that text turns back into 0 in AutoActivateValue. The item itself keeps
// its 7 until this row is edited.
std::u16string AutoActivateText(SHORT value)
{
    switch (value) {
    case 1: return strings::kHyperlink;
    case 2: return strings::kObject;
    default: return strings::kNone;
    }
}

// Compares with the same string constants that fill the row's options, so a text that matches
// neither kHyperlink nor kObject, the empty one included, gives 0.
SHORT AutoActivateValue(std::u16string_view text)
{
    if (text == strings::kHyperlink) return 1;
    if (text == strings::kObject) return 2;
    return 0;
}

// The pane's change sink: notices go to the pane; its lifetime is the pane's.
class CPropertiesWnd::Sink final : public IRostelNotifySink {
public:
    explicit Sink(CPropertiesWnd& pane) : pane_(pane) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // The pointer goes out without an AddRef, because the counts below are constants and a
        // reference taken here would change nothing.
        if (riid == IID_IUnknown || riid == IID_IRostelNotifySink) {
            *ppv = static_cast<IRostelNotifySink*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: Release never deletes, as the pane's unique_ptr owns the sink. A connection
    // point may therefore hold a pointer that does not keep the sink alive, and the pane has to
    // unadvise before it goes.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnChanged(LONG lCHID, IUnknown*) override
    {
        pane_.OnChanged(lCHID);
        return S_OK;
    }

private:
    CPropertiesWnd& pane_;
};

void CItemPropertyGrid::OnPropertyChanged(PropertyGridProperty* prop) const
{
    pane_.OnPropertyChanged(prop);
}

// The sink takes only a reference to the pane here; it is connected to nothing until
// AttachDocument.
CPropertiesWnd::CPropertiesWnd() : sink_(std::make_unique<Sink>(*this))
{
    on_command(ID_PROP_GO_LINK, [this] { OnGoToLink(); });
    // Enabled by the text in the grid row, not by asking the item, so an empty row disables the
    // command.
    on_update(ID_PROP_GO_LINK, [this](platform::frame::CommandUI& ui) { ui.Enable(!LinkValue().empty()); });
    on_command(ID_PROP_TAKE_LINK, [this] { OnTakeLink(); });
    on_update(ID_PROP_TAKE_LINK, [](platform::frame::CommandUI&) {});
}

CPropertiesWnd::~CPropertiesWnd()
{
    // Must run while sink_ still exists: releasing the connection point alone would leave the
    // document calling a destroyed sink.
    DetachDocument();
}

int CPropertiesWnd::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    // The empty rectangle is enough, since LayOutPropertyPane gives the grid its place once the
    // toolbar exists too.
    if (!m_wndPropList.Create(WS_VISIBLE | WS_CHILD, RECT{0, 0, 0, 0}, hwnd(), 2)) return -1;
    m_wndPropList.EnableHeaderCtrl(FALSE);
    m_wndPropList.EnableDescriptionArea();
    m_wndPropList.SetVSDotNetLook();
    m_wndPropList.MarkModifiedProperties();
    // Needs the grid window, as FillItemProperties returns at once without it. With no document
    // attached yet it still builds the rows, with blank values.
    FillItemProperties(true);
    const apps_common::PaneToolButton links[] = {{ID_PROP_GO_LINK, strings::kGoToLinkTip, u"nav-link"},
                                                 {ID_PROP_TAKE_LINK, strings::kTakeLinkTip, u"pane-web"}};
    if (!CreateGridToolBar(links)) return -1;
    apps_common::LayOutPropertyPane(hwnd(), m_wndToolBar, m_wndPropList);
    return 0;
}

LRESULT CPropertiesWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        apps_common::LayOutPropertyPane(hwnd(), m_wndToolBar, m_wndPropList);
        return 0;
    case WM_SETFOCUS:
        apps_common::FocusPropertyGrid(m_wndPropList);
        return 0;
    default: break;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

void CPropertiesWnd::AttachDocument(CRostelXDoc* doc)
{
    // Comes before the assignment because it also clears doc_. It disconnects the old document
    // even when the same one is attached again.
    DetachDocument();
    doc_ = doc;
    if (!doc || !doc->m_pItemDocument) return;
    ComPtr<IConnectionPointContainer> container;
    doc->m_pItemDocument->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    ComPtr<IConnectionPoint> point;
    // The early returns from here on leave doc_ set: the pane can still show and edit the current
    // item, but receives no change notices.
    if (!container || FAILED(container->FindConnectionPoint(IID_IRostelNotifySink, point.put())) || !point) return;
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IRostelNotifySink*>(sink_.get()), &cookie))) return;
    // Connection and cookie are stored only after Advise has succeeded, so DetachDocument never
    // unadvises a connection that was not made.
    point_ = std::move(point);
    cookie_ = cookie;
}

// Can be called repeatedly: after the first call there is no point and no cookie, so nothing is
// unadvised twice.
void CPropertiesWnd::DetachDocument()
{
    if (point_ && cookie_) point_->Unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
    doc_ = nullptr;
}

void CPropertiesWnd::OnChanged(LONG code)
{
    switch (apps_common::ClassifyDocumentNotice(code)) {
    case apps_common::DocumentNotice::changed:
        // A hidden pane skips the rebuild and keeps its old rows until the next
        // FillItemProperties.
        if (doc_ && IsWindow(hwnd()) && IsVisible()) FillItemProperties();
        break;
    // Drops doc_ before it can dangle. The rows stay in the grid, but an edit made then finds no
    // item and is reset.
    case apps_common::DocumentNotice::closing: DetachDocument(); break;
    case apps_common::DocumentNotice::other: break;
    }
}

ComPtr<IRostel> CPropertiesWnd::current_item() const
{
    return doc_ ? doc_->CurrentItem() : ComPtr<IRostel>();
}

void CPropertiesWnd::FillItemProperties(bool building)
{
    if (!IsWindow(m_wndPropList.hwnd())) return;
    ComPtr<IRostel> item = current_item();
    platform::Bstr name, url, object_name;
    SHORT autorun = 0;
    std::u16string object_text;
    // Without an item the strings stay empty and autorun stays 0, so the same four rows appear
    // with blank texts and kNone.
    if (item) {
        item->get_Name(name.put());
        item->get_URL(url.put());
        item->get_AutoActivate(&autorun);
        if (building) {
            item->get_ObjectName(object_name.put());
            object_text = object_name.str();
        } else {
            ComPtr<IDispatch> object;
            item->get_ObjectEx(object.put());
            object_text = object ? strings::kPresent : strings::kNone;
        }
    }
    // Redrawing is off while the rows are removed and rebuilt, so the half-filled grid is not
    // painted. Every row pointer taken earlier is invalid after RemoveAll.
    m_wndPropList.SetRedraw(FALSE);
    m_wndPropList.RemoveAll();
    auto group = std::make_unique<PropertyGridProperty>(std::u16string(strings::kGroupData), kGroup);
    group->AddSubItem(std::make_unique<PropertyGridProperty>(strings::kPropName, platform::Variant(name.str()),
                                                             strings::kDescName, kPropName));
    group->AddSubItem(std::make_unique<PropertyGridProperty>(strings::kPropUrl, platform::Variant(url.str()),
                                                             strings::kDescUrl, kPropUrl));
    auto object = std::make_unique<PropertyGridProperty>(strings::kPropObject, platform::Variant(object_text),
                                                         strings::kDescObject, kPropObject);
    object->AllowEdit(FALSE);
    group->AddSubItem(std::move(object));
    auto autorun_prop = std::make_unique<PropertyGridProperty>(
        strings::kPropAuto, platform::Variant(AutoActivateText(item ? autorun : 0)), strings::kDescAuto,
        kPropAutoActivate);
    // The option order matches the values 0, 1 and 2, but the value is found by text, so each
    // option must be a text AutoActivateValue knows.
    for (const char16_t* option : {strings::kNone, strings::kHyperlink, strings::kObject})
        autorun_prop->AddOption(option);
    autorun_prop->AllowEdit(FALSE);
    group->AddSubItem(std::move(autorun_prop));
    m_wndPropList.AddProperty(std::move(group));
    m_wndPropList.SetRedraw(TRUE);
}

void CPropertiesWnd::OnPropertyChanged(PropertyGridProperty* prop)
{
    if (!prop) return;
    // Checks the item document as well as the item, because the engine is queried from that
    // document below.
    ComPtr<IRostel> item = doc_ && doc_->m_pItemDocument ? current_item() : ComPtr<IRostel>();
    if (!item) {
        // Nothing takes the edit: the row goes back to what it showed, so that no typed value
        // stands in the pane, marked as changed, as if an item had it.
        prop->ResetOriginalValue();
        return;
    }
    ComPtr<IQCmdProc> engine;
    doc_->m_pItemDocument->QueryInterface(IID_IQCmdProc, engine.put_void());
    // Copied out before anything is applied: a change notice that reaches OnChanged rebuilds the
    // grid and takes prop with it, so prop is not used after apply.
    const std::u16string text = prop->GetValue().as_string();
    // Runs the setter inside the engine's bracket, commits, and only then notifies, so listeners
    // read the finished change. Without an engine the edit is still made and announced, but no
    // undo step is recorded here.
    auto apply = [&](auto&& set) {
        // One edit, one undo step: the engine records the change between the brackets.
        if (engine) engine->SetSemapho(1);
        set();
        if (engine) {
            engine->SetSemapho(0);
            engine->Commit();
        }
        item->NotifyChanged(-1);
    };
    switch (prop->GetData()) {
    case kPropName:
        if (rostelstore::IsBlankItemName(text)) {
            // Refused before any step is recorded: the row shows the name the item keeps.
            platform::Bstr kept;
            item->get_Name(kept.put());
            prop->SetValue(platform::Variant(kept.str()));
            AfxMessageBox(strings::kBlankNameRefused, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        apply([&] { item->put_Name(platform::Bstr(text).get()); });
        break;
    case kPropUrl: apply([&] { item->put_URL(platform::Bstr(text).get()); }); break;
    // Picking the kObject text, for example, stores 2.
    case kPropAutoActivate: apply([&] { item->put_AutoActivate(AutoActivateValue(text)); }); break;
    default: break;
    }
}

std::u16string CPropertiesWnd::LinkValue() const
{
    // Searches by row data, which works whatever the sort order; with no such row the link counts
    // as empty.
    const PropertyGridProperty* link = m_wndPropList.FindItemByData(kPropUrl);
    return link ? link->GetValue().as_string() : std::u16string();
}

void CPropertiesWnd::OnGoToLink()
{
    const std::u16string link = LinkValue();
    CMainFrame* main = MainFrame();
    if (link.empty() || !main || !main->ActiveWebView()) {
        MessageBeep(MB_OK);
        return;
    }
    main->NavigateActiveWebView(link);
}

void CPropertiesWnd::OnTakeLink()
{
    CMainFrame* main = MainFrame();
    CWebView* view = main ? main->ActiveWebView() : nullptr;
    const std::optional<std::u16string> page = view ? view->CurrentEntry() : std::nullopt;
    // The tests run left to right, so EditItem is reached only with a non-empty page address. A
    // refused edit beeps just like a missing view or page.
    if (!page || page->empty() || !m_wndPropList.EditItem(m_wndPropList.FindItemByData(kPropUrl), *page))
        MessageBeep(MB_OK);
}

}  // namespace rostelx
