// The property pane's window, its binding to the form view control, the change notices, the idle
// checks, the rebuild and the two groups shown when nothing is selected: the paper and the meta
// form's system strings (see property_pane.h). The draw-object groups are in property_groups.cpp,
// the edits in property_edits.cpp.
#include "property_pane.h"

#include <platform/com/datetime.h>
#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/ui/window.h>

#include <QFontDatabase>

#include <algorithm>
#include <presetta/ispooleryservice.h>
#include <tablonstore/itablondocument.h>

#include "main_frame.h"
#include "property_grid_items.h"
#include "property_pane_frame.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;

namespace {

template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// ---- construction and the window ----

CPropertiesWnd::CPropertiesWnd()
    : m_pMultiSel(apps_common::CMultiSelDrawObj::make(apps_common::MultiSelProgram::form_editor)), m_bOwnRecord(true)
{
    m_fnHasMainWindow = [] { return apps_common::PaneMainWindow() != nullptr; };
    m_fnFontNameOptions = [](PropertyGridProperty* prop) {
        if (CMainFrame* frame = MainFrame()) {
            frame->FillFontNameOptions(prop);
            return;
        }
        for (const QString& family : QFontDatabase::families())
            prop->AddOption(family.toStdU16String(), TRUE);
    };
}

CPropertiesWnd::~CPropertiesWnd()
{
    DetachView();
    m_pHeldSelection.reset();
}

int CPropertiesWnd::OnCreate()
{
    if (ControlPane::OnCreate() == -1) return -1;
    const HWND self = hwnd();
    if (!m_wndPropList.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, self, kPropertyGridId)) return -1;
    m_wndPropList.SetOwner(self);
    RebuildPropertyList();
    if (!CreateGridToolBar()) return -1;
    AdjustLayout();
    return 0;
}

LRESULT CPropertiesWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == platform::frame::AFX_WM_PROPERTY_CHANGED)
        return OnPropertyChanged(reinterpret_cast<PropertyGridProperty*>(lp));
    if (m_deferredRebuild.take(msg)) {
        RebuildPropertyList();
        return 0;
    }
    return ControlPane::WindowProc(msg, wp, lp);
}

void CPropertiesWnd::OnExpandAllProperties()
{
    GridToolBarPane::OnExpandAllProperties();
    m_expand = {1, 1, 1};
}

bool CPropertiesWnd::has_main_window() const
{
    return m_fnHasMainWindow ? m_fnHasMainWindow() : apps_common::PaneMainWindow() != nullptr;
}

// ---- the view ----

void CPropertiesWnd::AttachView(IUnknown* control, apps_common::CMultiSelDrawObj* record)
{
    if (m_pView) DetachView();
    ComPtr<ITablonView> view = face_of<ITablonView>(control);
    if (!view) return;
    m_pView = view;
    ComPtr<IUnknown> document;
    // Without a form or its change point the pane keeps the view: the idle checks keep it current.
    if (SUCCEEDED(m_pView->get_TablonDocument(document.put())) && document) advise_sink(document.get());
    if (record) {
        m_pMultiSel = ComPtr<apps_common::CMultiSelDrawObj>(record);
        m_bOwnRecord = false;
    } else if (!m_bOwnRecord) {
        m_pMultiSel = apps_common::CMultiSelDrawObj::make(apps_common::MultiSelProgram::form_editor);
        m_bOwnRecord = true;
    }
    m_pMultiSel->SetView(m_pView.get());
    refresh_record();
}

void CPropertiesWnd::DetachView()
{
    if (m_pMultiSel) {
        m_pMultiSel->Clear();
        // The form window's record follows its own control: only the pane's own lets it go.
        if (m_bOwnRecord) m_pMultiSel->SetView(nullptr);
    }
    unadvise_sink();
    m_pView.reset();
}

void CPropertiesWnd::refresh_record()
{
    m_pMultiSel->MarkDirty();
    m_pMultiSel->UpdateSelection();
}

HRESULT CPropertiesWnd::OnDocumentChanged(DISPID dispid)
{
    follow_notice(dispid, IsVisible());
    return S_OK;
}

HRESULT CPropertiesWnd::OnDocumentRequestEdit(DISPID dispid)
{
    // Asked before a change, the grid is built again also while the pane is hidden.
    follow_notice(dispid, true);
    return S_OK;
}

void CPropertiesWnd::follow_notice(DISPID dispid, bool rebuild)
{
    switch (apps_common::ClassifyDocumentNotice(dispid)) {
    case apps_common::DocumentNotice::changed:
        if (m_pView && rebuild) RebuildPropertyList();
        break;
    case apps_common::DocumentNotice::closing:
        DetachView();
        break;
    case apps_common::DocumentNotice::other:
        break;
    }
}

// ---- the idle checks ----

CPropertiesWnd::ShownSelection CPropertiesWnd::current_selection() const
{
    ShownSelection now;
    if (!m_pView) return now;
    SHORT count = 0;
    m_pView->get_SelCount(&count);
    now.count = std::max<SHORT>(count, 0);
    const auto identity = [this](SHORT i) {
        IUnknown* selected = nullptr;  // lent by the control
        ComPtr<IUnknown> unknown;
        if (m_pView->Selections(i, &selected) == S_OK && selected)
            selected->QueryInterface(IID_IUnknown, unknown.put_void());
        return unknown;
    };
    if (now.count > 0) {
        now.first = identity(0);
        now.last = now.count > 1 ? identity(static_cast<SHORT>(now.count - 1)) : now.first;
    }
    return now;
}

bool CPropertiesWnd::record_follows(const ShownSelection& now) const
{
    const auto& items = m_pMultiSel->items();
    if (m_pMultiSel->count() != now.count || items.empty()) return now.count == 0 && m_pMultiSel->count() == 0;
    const auto identity = [](IQDrawObj* item) {
        ComPtr<IUnknown> unknown;
        if (item) item->QueryInterface(IID_IUnknown, unknown.put_void());
        return unknown;
    };
    return identity(items.front().get()).get() == now.first.get() &&
           identity(items.back().get()).get() == now.last.get();
}

int CPropertiesWnd::CheckSelectionChanged()
{
    if (!has_main_window()) return 0;
    // Without a view the grid is emptied once.
    if (!m_pView) return m_shown.count != -1 ? 1 : 0;
    // The control adds a newly selected object at the end of its selection, so every change the
    // user makes between two idle steps shows in the count, the first or the last object: those
    // are compared with what the grid shows, and the idle step costs the same for a selection of
    // any size. (A reordering without a change of these comes from the program, with the form's
    // notice.) The selection record is shared with the form window, which may have read it again
    // meanwhile: the grid's own memory decides.
    const ShownSelection now = current_selection();
    m_pHeldSelection = now.count == 1 ? now.first : ComPtr<IUnknown>();
    if (now.count != m_shown.count || now.first.get() != m_shown.first.get() || now.last.get() != m_shown.last.get()) {
        refresh_record();
        return 1;
    }
    // The selection stands: a record that does not follow it, or was left dirty by an edit, is
    // read once more, so that its getters answer from what it kept again.
    if (!record_follows(now) || m_pMultiSel->dirty()) refresh_record();
    return 0;
}

int CPropertiesWnd::CheckPositionChanged()
{
    if (!has_main_window() || !m_pView) return 0;
    SHORT count = 0;
    m_pView->get_SelCount(&count);
    ComPtr<IQDrawObj> object;
    if (count == 1) {
        IUnknown* selected = nullptr;  // lent by the control
        ComPtr<IUnknown> identity;
        if (m_pView->Selections(0, &selected) == S_OK && selected)
            selected->QueryInterface(IID_IUnknown, identity.put_void());
        m_pHeldSelection = identity;
        object = face_of<IQDrawObj>(m_pHeldSelection.get());
    } else if (count > 1) {
        if (FAILED(m_pMultiSel->QueryDrawObj(object.put()))) object.reset();
    }
    if (!object) return 0;
    RECT position{};
    if (FAILED(object->GetPosition(&position))) position = RECT{};
    if (same_rect(position, m_rcLastPosition)) return 0;
    m_rcLastPosition = position;
    return 1;
}

void CPropertiesWnd::UpdatePositionItems()
{
    const std::pair<int, LONG> values[] = {{prop_id::kLeft, m_rcLastPosition.left},
                                           {prop_id::kRight, m_rcLastPosition.right},
                                           {prop_id::kTop, m_rcLastPosition.top},
                                           {prop_id::kBottom, m_rcLastPosition.bottom}};
    for (const auto& [id, value] : values)
        if (PropertyGridProperty* item = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE)) {
            item->SetValue(platform::Variant(value));
            item->SetOriginalValue(platform::Variant(value));
        }
}

// ---- the rebuild ----

bool CPropertiesWnd::grid_busy() const
{
    return m_nInEditor > 0 || apps_common::PropertyButtonPressed(m_wndPropList);
}

void CPropertiesWnd::remember_expansion()
{
    const std::pair<int, std::int32_t*> groups[] = {{prop_id::kPosition, &m_expand.position},
                                                    {prop_id::kStyle, &m_expand.style},
                                                    {prop_id::kCornerSize, &m_expand.corner}};
    for (const auto& [id, flag] : groups)
        if (PropertyGridProperty* item = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE))
            *flag = item->IsExpanded() ? 1 : 0;
}

void CPropertiesWnd::OfferFontNames()
{
    if (!IsWindow(m_wndPropList.hwnd()) || !m_fnFontNameOptions) return;
    PropertyGridProperty* names = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(prop_id::kFontName), TRUE);
    if (!names || names->GetOptionCount() > 0) return;
    m_fnFontNameOptions(names);
    if (names->GetOptionCount() > 0) names->Redraw();
}

void CPropertiesWnd::RebuildPropertyList()
{
    if (!IsWindow(m_wndPropList.hwnd())) return;
    // A rebuild deletes every item: while an item's own handler runs, it waits for the pane's
    // next message.
    if (grid_busy()) {
        m_deferredRebuild.post(hwnd());
        return;
    }
    remember_expansion();
    m_wndPropList.SetRedraw(FALSE);
    m_wndPropList.RemoveAll();
    m_wndPropList.EnableHeaderCtrl(FALSE, u"Property", u"Value");
    m_wndPropList.EnableDescriptionArea();
    m_wndPropList.SetVSDotNetLook();
    m_wndPropList.MarkModifiedProperties(TRUE, TRUE);
    if (!has_main_window()) {
        m_wndPropList.AddProperty(std::make_unique<PropertyGridProperty>(u"データ", 0));
    } else if (!m_pView) {
        m_shown = ShownSelection{};
    } else {
        m_shown = current_selection();
        m_pHeldSelection = m_shown.count == 1 ? m_shown.first : ComPtr<IUnknown>();
        if (!record_follows(m_shown)) refresh_record();
        const SHORT count = m_shown.count;
        if (count == 1) {
            FillSingleSelection();
        } else if (count > 1) {
            FillMultiSelection();
        } else {
            FillPaperGroup();
            FillDefaultsGroup();
        }
    }
    m_wndPropList.SetRedraw(TRUE);
    InvalidateRect(m_wndPropList.hwnd(), nullptr, TRUE);
}

// ---- nothing selected: the paper and the system strings ----

void CPropertiesWnd::FillPaperGroup()
{
    auto group = std::make_unique<PropertyGridProperty>(u"用紙", 0);
    LONG width = 0, height = 0;
    ComPtr<IUnknown> service;
    m_pView->get_PaperWidth(&width);
    m_pView->get_PaperHeight(&height);
    m_pView->get_PrintService(service.put());
    if (auto printer = face_of<ISpooleryService>(service.get())) {
        LONG logical = -1;
        platform::Bstr name;
        if (SUCCEEDED(printer->GetLogPaperID(width, height, &logical)))
            printer->GetLogPaperName(static_cast<SHORT>(logical), name.put());
        const std::u16string kind = name.str();
        const bool custom = kind == apps_common::kCustomPaperName;
        auto paper = std::make_unique<PropertyGridProperty>(u"用紙の種類", platform::Variant(kind),
                                                            u"用紙の種類を表現します", prop_id::kPaperKind);
        for (const char16_t* option : apps_common::PaperNames())
            paper->AddOption(option, TRUE);
        paper->AllowEdit(FALSE);
        group->AddSubItem(std::move(paper));
        const std::pair<int, LONG> sizes[] = {{prop_id::kPaperWidth, width}, {prop_id::kPaperHeight, height}};
        for (const auto& [id, tenths] : sizes) {
            const bool is_width = id == prop_id::kPaperWidth;
            auto item = std::make_unique<PropertyGridProperty>(
                is_width ? u"用紙の幅(mm)" : u"用紙の高さ(mm)", platform::Variant(static_cast<LONG>(tenths / 10)),
                is_width
                    ? u"用紙の幅（mm）を表示します。用紙の種類で任意を選択しているとき最大3200まで設定可能です。"
                    : u"用紙の高さ（mm）を表示します。用紙の種類で任意を選択しているとき最大3200まで設定可能です。",
                static_cast<DWORD_PTR>(id));
            item->AllowEdit(custom ? TRUE : FALSE);
            group->AddSubItem(std::move(item));
        }
    }
    group->Expand(TRUE);
    m_wndPropList.AddProperty(std::move(group));
}

void CPropertiesWnd::FillDefaultsGroup()
{
    auto group = std::make_unique<PropertyGridProperty>(u"規定値", 0);
    ComPtr<IUnknown> document, meta;
    m_pView->get_TablonDocument(document.put());
    auto form = face_of<ITablonDocument>(document.get());
    if (form) form->get_MetaClass(meta.put());
    int item_id = prop_id::kFirstString;
    apps_common::ReadSystemStrings(meta.get(), [&](const apps_common::SystemString& entry) {
        std::u16string value = entry.text;
        if (entry.from_host && entry.kind == apps_common::kSystemDateField) {
            const platform::DateTime when(entry.date);
            value = entry.date_read && when.valid() ? when.Format() : std::u16string(u"Invalid DateTime");
        }
        auto row = std::make_unique<PropertyGridProperty>(entry.name, platform::Variant(value), entry.caption,
                                                          static_cast<DWORD_PTR>(item_id++));
        row->AllowEdit(FALSE);
        group->AddSubItem(std::move(row));
    });
    group->Expand(TRUE);
    m_wndPropList.AddProperty(std::move(group));
}

}  // namespace tablonx
