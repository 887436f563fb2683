// Setting a document up as a new project: from the system object's defaults (InitOption), from
// given parts completed by the defaults (_NewProject), or after the system's new-project dialog
// (CreateNewProject); and re-applying the default fonts.
#include <platform/com/runtime.h>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/iqcalset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojoutlines.h>
#include <schedra/isubitems.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/iqsysclass.h>
#include <templex/iveltametaform.h>

#include "by_name.h"
#include "com_clone.h"
#include "planwork.h"
#include "proj_layers.h"
#include "schedra_strings.h"
#include "sub_items.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Clears the target before creating, so a failed call leaves it null and not pointing at the
// previous part. A creation that reports success yet hands over no pointer becomes E_NOINTERFACE,
// so a caller that tests the HRESULT alone may use the pointer.
template <typename I> HRESULT create_part(REFCLSID clsid, ComPtr<I>& out)
{
    out = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), out.put_void());
    return SUCCEEDED(hr) && !out ? E_NOINTERFACE : hr;
}

// A 32-bit property of an object read by name (the system's paper, which has no interface of
// its own here); the fallback when it has none.
LONG long_by_name(IUnknown* object, const char16_t* name, LONG fallback)
{
    // The variant is converted to a 32-bit integer in place, and its value is read once both the
    // lookup and the conversion have succeeded; otherwise the fallback stands. VariantClear runs
    // on each path, because the property may have come as a string or an object that the variant
    // owns.
    VARIANT v;
    VariantInit(&v);
    LONG value = fallback;
    if (SUCCEEDED(GetByName(object, name, &v)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4))) value = v.lVal;
    VariantClear(&v);
    return value;
}

// The print form a call hands over with a reference of its own, as the form's face; null when
// the call fails or hands over something else.
template <typename Call> ComPtr<IUnknown> form_from(Call call)
{
    // The call's reference in made belongs to this function. QueryInterface gives the returned
    // form a reference of its own, so made is released whether or not it has the wanted face.
    IUnknown* made = nullptr;
    ComPtr<IUnknown> form;
    if (SUCCEEDED(call(&made)) && made) made->QueryInterface(kIidTablonDocument, form.put_void());
    if (made) made->Release();
    return form;
}

}  // namespace

// Gives the item document a named root and blank rows under it. Without a readable root it still
// answers S_OK, with the document initialised but no rows added; a missing items_ is the one case
// that fails.
HRESULT CPlanwork::init_item_document(LONG blank_lines)
{
    if (!items_) return E_FAIL;
    items_->Init(0);
    ComPtr<IUnknown> root_unk;
    get_Root(root_unk.put());
    ComPtr<IRostel> root;
    if (!root_unk || FAILED(root_unk->QueryInterface(IID_IRostel, root.put_void())) || !root) return S_OK;
    platform::Bstr name(strings::kRootItemName);
    root->put_Name(name.get());
    SHORT children = 0;
    root->get_Count(&children);
    // A root that already has children keeps them, and no blank rows are added.
    if (children > 0) return S_OK;
    // At least one row is asked for: a blank_lines of 0 or -3 gives one row, 5 gives five. If an
    // item cannot be created the loop stops, and the document keeps the rows it has so far.
    for (LONG i = 0; i < std::max<LONG>(1, blank_lines); ++i) {
        ComPtr<IRostel> item;
        if (FAILED(create_part(CLSID_Rostel, item))) break;
        platform::Bstr empty(u"");
        item->put_Name(empty.get());
        root->Add(item.get());
    }
    return S_OK;
}

// Item document from the system's defaults: its item master when it has one, else a blank
// document. A failing item master is repaired in the system's defaults.
HRESULT CPlanwork::make_item_document()
{
    items_ = nullptr;
    // One blank line is the count used when there is no system, or when the system does not fill
    // the value in.
    SHORT blank = 1;
    if (system_) {
        SHORT master_type = 0;
        system_->get_MasterType(&master_type);
        if (master_type != 0) {
            ComPtr<IUnknown> master;
            if (SUCCEEDED(system_->get_ItemMaster(master.put())) && master &&
                SUCCEEDED(master->QueryInterface(IID_IRostelDocument, items_.put_void())) && items_)
                return S_OK;
            // Reached when a master type is set but no usable document came from it. Setting the
            // type to 0 and saving it under the defaults key makes later new projects skip the
            // master and go straight to a blank document, as this one now does.
            system_->put_MasterType(0);
            platform::Bstr key(strings::kDefaultsKey);
            system_->SaveDefault(key.get());
        }
        system_->get_BlankLines(&blank);
    }
    if (const HRESULT hr = create_part(CLSID_RostelDocument, items_); FAILED(hr)) return hr;
    return init_item_document(blank);
}

// Fills the sub-item list from the system: data source first, then a clone of each sub master,
// then the selected master's ID. Needs sub_items_ to have been created already; without a system
// or a list it does nothing and answers S_OK. A sub master that cannot be read or cloned is
// skipped, so the list may hold fewer entries than the system's count.
HRESULT CPlanwork::fill_sub_items()
{
    auto subs = sub_items_ ? sub_items_.query<ISubItems>() : ComPtr<ISubItems>();
    if (!system_ || !subs) return S_OK;
    platform::Bstr source;
    system_->get_ItemDataSource(source.put());
    subs->put_ItemDataSource(source.get());
    SHORT count = 0;
    system_->get_SubMasterCount(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> master;
        ComPtr<IRostelDocument> doc;
        if (FAILED(system_->get_SubMasters(i, master.put())) || !master ||
            FAILED(master->QueryInterface(IID_IRostelDocument, doc.put_void())) || !doc)
            continue;
        IUnknown* copy = nullptr;
        if (FAILED(doc->Clone(&copy)) || !copy) continue;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = copy;  // the list adopts the clone's reference
        // A refused Add has not taken the clone's reference, so it is released here. The variant
        // is deliberately not cleared after a successful Add, since that would release the
        // reference the list now owns.
        if (FAILED(subs->Add(v))) copy->Release();
    }
    SHORT master_id = 0;
    system_->get_SubMasterID(&master_id);
    subs->put_SubMasterID(master_id);
    return S_OK;
}

// Has the template make the time scale and takes the template's name for the project. Without a
// template the current scale stays and the result is S_OK; a name that cannot be read is no error
// either.
HRESULT CPlanwork::time_scale_from_template()
{
    if (!template_) return S_OK;
    ComPtr<IUnknown> made;
    if (const HRESULT hr = template_->CreateQTimeScale(made.put()); FAILED(hr)) return hr;
    ComPtr<IQTimeScale> scale;
    if (!made) return E_NOINTERFACE;
    if (const HRESULT hr = made->QueryInterface(IID_IQTimeScale, scale.put_void()); FAILED(hr)) return hr;
    adopt_time_scale(scale);
    platform::Bstr name;
    if (SUCCEEDED(template_->get_Name(name.put()))) put_Name(name.get());
    return S_OK;
}

// Sets the scale together with wmaster_ and ymaster_, which are two further faces of the same
// object. Change the scale through here, or those two would go on pointing at the old one. A null
// scale leaves the three of them null.
void CPlanwork::adopt_time_scale(const ComPtr<IQTimeScale>& scale)
{
    time_scale_ = scale;
    wmaster_ = nullptr;
    ymaster_ = nullptr;
    if (!scale) return;
    scale->QueryInterface(IID_IWMaster, wmaster_.put_void());
    scale->QueryInterface(IID_IYMaster, ymaster_.put_void());
}

// Takes the three default fonts from the system. The calendar font goes through its setter and
// stays as it was when the system offers none, while the activity and item fonts are cleared first
// and so end up null if the system has none.
void CPlanwork::apply_system_fonts()
{
    if (!system_) return;
    if (auto display = system_.query<IQCalDisplay>()) {
        ComPtr<IUnknown> font;
        if (SUCCEEDED(display->get_CalendarFont(font.put())) && font)
            if (auto disp = font.query<IFontDisp>()) put_CalFont(disp.get());
    }
    activity_font_ = nullptr;
    system_->get_ActivityFont(activity_font_.put());
    item_font_ = nullptr;
    system_->get_ItemFont(item_font_.put());
    // The field is already filled, but the setter is still run with the same font. The temporary
    // pointer holds a reference of its own for the length of the call, so the font outlives any
    // change the setter makes to item_font_.
    if (item_font_) put_ItemFont(ComPtr<IFontDisp>(item_font_).get());
}

// Lets the form's class override the activity and calendar fonts. Both callers of make_form run
// apply_system_fonts before it, so a font found here wins and one that is missing leaves the
// system's in place.
void CPlanwork::apply_meta_form_fonts()
{
    if (!meta_class_) return;
    ComPtr<IVeltaMetaForm> meta;
    if (FAILED(meta_class_->QueryInterface(kIidVeltaMetaForm, meta.put_void())) || !meta) return;
    if (ComPtr<IFontDisp> font; SUCCEEDED(meta->get_ActivityFont(font.put())) && font) put_ActivityFont(font.get());
    if (ComPtr<IFontDisp> font; SUCCEEDED(meta->get_CalendarFont(font.put())) && font) put_CalFont(font.get());
}

// The print form of a new project: a copy of the system's form master when it asks for a
// custom form (or the master itself when `share_master`), else the meta form's default form,
// resized to the system's paper unless that is the default A3 landscape.
void CPlanwork::make_form(bool share_master)
{
    // Form and class are dropped together, because meta_class_ describes form_ and must not
    // outlast it.
    form_ = nullptr;
    meta_class_ = nullptr;
    LONG custom = 0;
    if (system_) system_->get_CustomForm(&custom);
    if (system_ && custom) {
        ComPtr<IUnknown> master;
        ComPtr<IUnknown> form;
        if (SUCCEEDED(system_->get_FormMaster(master.put())) && master &&
            SUCCEEDED(master->QueryInterface(kIidTablonDocument, form.put_void())) && form) {
            auto face = FormFace(form.get());
            // With share_master the project holds the system's own form object, so a change to one
            // is a change to the other; otherwise it gets a clone. InitOption asks for the clone,
            // _NewProject for the shared form. If cloning yields nothing, control falls through to
            // the meta form's default below.
            form_ = share_master ? form : form_from([&](IUnknown** made) { return face->CloneDocument(made); });
            if (form_) {
                meta_class_ = FormMetaClass(form_.get());
                apply_meta_form_fonts();
                return;
            }
        }
    }
    if (make_meta_default_form()) fit_form_to_system_paper();
}

// Creates the meta form class and has it make a form. meta_class_ is set before the form is
// attempted, so it remains set when this returns false for want of a form.
bool CPlanwork::make_meta_default_form()
{
    form_ = nullptr;
    meta_class_ = nullptr;
    ComPtr<IQSysClass> meta;
    if (FAILED(create_part(kClsidVeltaMetaForm, meta))) return false;
    meta_class_ = meta;
    // The meta form makes its default form through its class face.
    IUnknown* made = nullptr;
    if (SUCCEEDED(meta->CreateDefaultForm(&made)) && made) made->QueryInterface(kIidTablonDocument, form_.put_void());
    if (made) made->Release();
    return form_ != nullptr;
}

// The meta form's default print form fitted to the system's paper; false when either is missing.
bool CPlanwork::make_default_form()
{
    return make_meta_default_form() && fit_form_to_system_paper();
}

// The fallbacks equal the size that needs no change, so a paper without these properties leaves
// the form alone. A paper of 4200 by 2970 calls SetAspect(4200, 2970, 1), while 2970 by 2100 calls
// nothing. True means the system's paper was found, not that the form was resized.
bool CPlanwork::fit_form_to_system_paper()
{
    ComPtr<IUnknown> paper;
    if (!system_ || FAILED(system_->QueryInterface(kIidTablonSystem, paper.put_void())) || !paper) return false;
    const LONG width = long_by_name(paper.get(), u"PaperWidth", 2970);
    const LONG height = long_by_name(paper.get(), u"PaperHeight", 2100);
    if (width != 2970 || height != 2100)
        if (auto face = FormFace(form_.get())) face->SetAspect(width, height, 1);
    return true;
}

// Holidays are shown unless the system's display settings say otherwise. The draw attributes are
// loaded before adopt_holiday_colour runs, and they get the system in view mode 0 and null in the
// other modes.
void CPlanwork::apply_holiday_view()
{
    is_show_holiday_ = 1;
    if (auto display = system_ ? system_.query<IQCalDisplay>() : ComPtr<IQCalDisplay>())
        display->get_ViewHoliday(&is_show_holiday_);
    if (draw_attr_) draw_attr_->SetFromSystem(view_mode_ == 0 ? system_.get() : nullptr);
    adopt_holiday_colour();
    screen_font_size_ = 12;
}

// Rebuilds the document's parts in dependency order: command processor, system and template,
// layers, sub-items, outlines, print ranges, items, time scale, fonts, form and last the sheet. A
// required part that cannot be made ends the call with its error, while a missing command
// processor or draw attribute object is tolerated.
HRESULT CPlanwork::InitOption(IUnknown* pUnk)
{
    {
        // A command processor that reports itself as referenced is kept. Otherwise the old one is
        // detached from this document before it is let go, and a new one is attached; cmd_proc_
        // stays null if creation fails, which is why it is tested again below.
        LONG referenced = 0;
        if (cmd_proc_) cmd_proc_->IsReference(&referenced);
        if (!referenced) {
            if (cmd_proc_) cmd_proc_->put_Document(nullptr);
            cmd_proc_ = nullptr;
            if (SUCCEEDED(create_part(CLSID_QCmdProc, cmd_proc_))) cmd_proc_->put_Document(self());
        }
    }
    ComPtr<IVeltaSystem> given;
    if (pUnk) pUnk->QueryInterface(IID_IVeltaSystem, given.put_void());
    // With no system from either side in view mode 0 there are no defaults to read, so the
    // document gets one blank item and a sheet, and returns without reaching the steps below or
    // InitNew.
    if (!system_ && view_mode_ == 0 && !given) {
        BindFormClassObjects();
        init_item_document(1);
        if (!InitNewSheet()) return E_FAIL;
        recalc_sheet_layout();
        return S_OK;
    }
    // The template is a face of the system object, so it is fetched again whenever the system
    // changes. In another view mode, a document without a system ignores the one it is given.
    if (given && (system_ || view_mode_ == 0)) {
        system_ = given;
        template_ = nullptr;
        system_->QueryInterface(IID_IProjTemplate, template_.put_void());
    }

    if (FAILED(create_part(CLSID_VeltaDrawAttr, draw_attr_))) draw_attr_ = nullptr;
    ext_data_ = nullptr;
    release_layer_list();
    {
        ComPtr<IProjLayers> layers;
        if (const HRESULT hr = CProjLayers::create_instance(nullptr, IID_IProjLayers, layers.put_void()); FAILED(hr))
            return hr;
        layers->Init(0);
        layers->put_Document(self());
        layers_ = layers;
    }
    if (auto subs = sub_items_ ? sub_items_.query<ISubItems>() : ComPtr<ISubItems>()) subs->RemoveAll(1);
    sub_items_ = nullptr;
    if (const HRESULT hr = CSubItems::create_instance(nullptr, IID_IUnknown, sub_items_.put_void()); FAILED(hr))
        return hr;
    if (const HRESULT hr = make_outlines(); FAILED(hr)) return hr;
    if (const HRESULT hr = make_print_ranges(); FAILED(hr)) return hr;
    // Init(1) is called on an object about to be dropped and Init(0) on one just made; the layer
    // list follows the same pattern. It has to come before make_item_document, which clears items_
    // at once.
    if (items_) items_->Init(1);
    if (const HRESULT hr = make_item_document(); FAILED(hr)) return hr;
    fill_sub_items();
    if (const HRESULT hr = time_scale_from_template(); FAILED(hr)) return hr;
    apply_system_fonts();
    make_form(false);
    BindFormClassObjects();
    apply_holiday_view();
    // The sheet is built afresh: its first layer, one item row per item and the columns of the
    // term. Without it a new project had no rows and no columns and showed nothing.
    if (!InitNewSheet()) return E_FAIL;
    recalc_sheet_layout();
    if (cmd_proc_) {
        cmd_proc_->FullCommit();
        cmd_proc_->FullCommit();
        cmd_proc_->Undo();
        cmd_proc_->ClearCommands();
        cmd_proc_->FullCommit();
    }
    return InitNew();
}

// Detaches the old outline list from the document before replacing it. When NotInstalledYet
// accepts the failure, the result is S_OK with outlines_ null, so users of that field must test
// it; a request for the outlines then ends as Failed.
HRESULT CPlanwork::make_outlines()
{
    if (auto old = outlines_ ? outlines_.query<IProjOutlines>() : ComPtr<IProjOutlines>()) old->put_Document(nullptr);
    outlines_ = nullptr;
    ComPtr<IProjOutlines> outlines;
    const HRESULT hr = create_part(CLSID_ProjOutlines, outlines);
    if (FAILED(hr)) return NotInstalledYet(hr) ? S_OK : hr;
    outlines->Init(0);
    outlines->put_Document(self());
    outlines->QueryInterface(IID_IUnknown, outlines_.put_void());
    return S_OK;
}

HRESULT CPlanwork::make_print_ranges()
{
    if (auto old = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>())
        old->put_Document(nullptr);
    print_ranges_ = nullptr;
    // The current range came from the list being replaced, so it is cleared with it.
    current_range_ = nullptr;
    ComPtr<IPrintRanges> ranges;
    const HRESULT hr = create_part(CLSID_PrintRanges, ranges);
    if (FAILED(hr)) return NotInstalledYet(hr) ? S_OK : hr;
    ranges->put_Document(self());
    ranges->QueryInterface(IID_IUnknown, print_ranges_.put_void());
    return S_OK;
}

// Forgets the layer IDs and the current layer even when there is no list, then detaches the list
// from the document before emptying it. current_layer_ is null afterwards until a new layer is
// chosen.
void CPlanwork::release_layer_list()
{
    layer_ids_.Clear();
    current_layer_ = nullptr;
    if (!layers_) return;
    layers_->Init(1);
    layers_->put_Document(nullptr);
    layers_->RemoveAll(1);
    layers_ = nullptr;
}

// Each part the caller passes is copied through storage, so the project does not share it with the
// caller; each part left null comes from the system's defaults. A system is created and loaded
// first if the document has none, since those defaults depend on it.
HRESULT CPlanwork::_NewProject(IUnknown* pItemDoc, IUnknown* pScale, IUnknown* pFormDoc, IUnknown* pSubItems)
{
    if (!system_) {
        ComPtr<IVeltaSystem> system;
        if (const HRESULT hr = create_part(CLSID_VeltaSystem, system); FAILED(hr)) return hr;
        platform::Bstr key(strings::kDefaultsKey);
        if (const HRESULT hr = system->LoadDefault(key.get()); FAILED(hr)) return hr;
        system_ = system;
        template_ = nullptr;
        if (SUCCEEDED(system_->QueryInterface(IID_IProjTemplate, template_.put_void())) && template_) template_->Init();
    }
    // Init(1) ends the present content and Init(0) starts anew; the result of the second call
    // alone decides whether to go on.
    Init(1);
    if (const HRESULT hr = Init(0); FAILED(hr)) return hr;
    if (items_) items_->Init(1);
    items_ = nullptr;
    if (pItemDoc) {
        ComPtr<IUnknown> copy;
        if (const HRESULT hr = CloneThroughStorage(pItemDoc, copy.put()); FAILED(hr)) return hr;
        if (const HRESULT hr = copy->QueryInterface(IID_IRostelDocument, items_.put_void()); FAILED(hr)) return hr;
    } else if (system_) {
        if (const HRESULT hr = make_item_document(); FAILED(hr)) return hr;
    }
    if (auto subs = sub_items_ ? sub_items_.query<ISubItems>() : ComPtr<ISubItems>()) subs->RemoveAll(1);
    sub_items_ = nullptr;
    if (pSubItems) {
        ComPtr<IUnknown> copy;
        if (const HRESULT hr = CloneThroughStorage(pSubItems, copy.put()); FAILED(hr)) return hr;
        ComPtr<ISubItems> subs;
        if (const HRESULT hr = copy->QueryInterface(IID_ISubItems, subs.put_void()); FAILED(hr)) return hr;
        sub_items_ = copy;
    } else {
        if (const HRESULT hr = CSubItems::create_instance(nullptr, IID_IUnknown, sub_items_.put_void()); FAILED(hr))
            return hr;
        fill_sub_items();
    }
    if (pScale) {
        ComPtr<IUnknown> copy;
        if (const HRESULT hr = CloneThroughStorage(pScale, copy.put()); FAILED(hr)) return hr;
        ComPtr<IQTimeScale> scale;
        if (const HRESULT hr = copy->QueryInterface(IID_IQTimeScale, scale.put_void()); FAILED(hr)) return hr;
        adopt_time_scale(scale);
        platform::Bstr name;
        // Even with the caller's own scale, the project's name comes from the template when there
        // is one.
        if (template_ && SUCCEEDED(template_->get_Name(name.put()))) put_Name(name.get());
    } else if (const HRESULT hr = time_scale_from_template(); FAILED(hr)) {
        return hr;
    }
    apply_system_fonts();
    if (pFormDoc) {
        ComPtr<IUnknown> copy;
        if (const HRESULT hr = CloneThroughStorage(pFormDoc, copy.put()); FAILED(hr)) return hr;
        put_Form(copy.get());
        // Reads the time unit from time_scale_, so the scale has to be in place by now. The
        // default form in the other branch does not go through this step.
        if (const HRESULT hr = derive_display_mode_from_time_unit(); FAILED(hr)) return hr;
    } else {
        make_form(true);
        BindFormClassObjects();
    }
    if (const HRESULT hr = make_outlines(); FAILED(hr)) return hr;
    apply_holiday_view();
    // The sheet is built afresh: its first layer, one item row per item and the columns of the
    // term. Without it a new project had no rows and no columns and showed nothing.
    if (!InitNewSheet()) return E_FAIL;
    recalc_sheet_layout();
    if (cmd_proc_) {
        cmd_proc_->FullCommit();
        cmd_proc_->Undo();
    }
    return InitNew();
}

namespace {
// The candidate display step of one calendar row kind under a time unit; 0 for none.
int display_candidate(SHORT unit, SHORT kind)
{
    if (kind < 0 || kind > 13) return 0;
    switch (unit) {
    case 0:
        if (kind <= 1) return 5;
        if (kind <= 3) return 4;
        if (kind == 4) return 3;
        if (kind == 5 || kind == 6 || kind == 8) return 2;
        return 1;
    case 1:
        if (kind <= 4) return 9;
        if (kind == 5 || kind == 6 || kind == 8) return 8;
        if (kind <= 11) return 7;
        return 6;
    case 2:
        if (kind <= 11) return 12;
        return kind == 12 ? 11 : 10;
    default:
        return 0;
    }
}
}  // namespace

// Picks the smallest candidate among the rows and looks up its mode. Unit 0 with kinds 2 and 4
// gives candidates 4 and 3, so 3 is looked up and the mode is 2; unit 1 with kinds 5 and 12 gives
// 8 and 6, hence mode 5. The start value 50 lies above the largest candidate, 12, and still
// standing there means no row counted, so nothing is returned.
std::optional<LONG> DisplayModeForRows(SHORT time_unit, std::span<const SHORT> kinds)
{
    int smallest = 50;
    for (SHORT kind : kinds)
        if (const int c = display_candidate(time_unit, kind); c > 0) smallest = std::min(smallest, c);
    static constexpr LONG kModeOfCandidate[] = {0, 0, 1, 2, 3, 4, 5, 0, 1, 2, 6, 5, 0};
    if (smallest == 50) return std::nullopt;
    return kModeOfCandidate[smallest];
}

// Collects the kinds of the calendar rows and sets the display mode they lead to. Without a
// calendar set it does nothing, without a time scale the unit counts as 0, and when no row yields
// a mode the present one stays.
HRESULT CPlanwork::derive_display_mode_from_time_unit()
{
    SHORT count = 0;
    if (!cal_set_ || FAILED(cal_set_->get_Count(&count))) return S_OK;
    SHORT unit = 0;
    if (time_scale_) time_scale_->get_TimeUnit(&unit);
    std::vector<SHORT> kinds;
    for (SHORT i = 0; i < count; ++i) {
        SHORT kind = 0;
        if (const HRESULT hr = cal_set_->get_ID(i, &kind); FAILED(hr)) return hr;
        kinds.push_back(kind);
    }
    if (const auto mode = DisplayModeForRows(unit, kinds)) cal_set_->put_DisplayMode(*mode);
    return S_OK;
}

HRESULT CPlanwork::CreateNewProject(HWND hWnd, IUnknown* pSystemUnk)
{
    ComPtr<IVeltaSystem> given;
    if (pSystemUnk) pSystemUnk->QueryInterface(IID_IVeltaSystem, given.put_void());
    if (!system_) {
        if (given) {
            system_ = given;
        } else {
            ComPtr<IVeltaSystem> system;
            if (const HRESULT hr = create_part(CLSID_VeltaSystem, system); FAILED(hr)) return hr;
            platform::Bstr key(strings::kDefaultsKey);
            if (const HRESULT hr = system->LoadDefault(key.get()); FAILED(hr)) return hr;
            system_ = system;
        }
    } else if (given && given.get() != system_.get()) {
        system_ = given;
    }
    // A cancelled dialog and a failed one both answer S_FALSE, before any part of the project is
    // rebuilt. The system chosen above stays with the document.
    if (system_->ShowNewProjectDialog(hWnd) != S_OK) return S_FALSE;
    template_ = nullptr;
    system_->QueryInterface(IID_IProjTemplate, template_.put_void());
    // system_ and template_ are already set, so null is passed: InitOption then keeps both and
    // takes the full path.
    return InitOption(nullptr);
}

// Takes the activity font again from the system, then has the layers reset theirs. Without a
// system nothing changes and the answer is S_FALSE.
HRESULT CPlanwork::SetSystemDefaultFont()
{
    if (!system_) return S_FALSE;
    activity_font_ = nullptr;
    system_->get_ActivityFont(activity_font_.put());
    return SetFileDefaultFont();
}

HRESULT CPlanwork::SetFileDefaultFont()
{
    each_layer([](IProjLayer* layer) { layer->SetFileDefaultFont(); });
    return NotifyChanged();
}

}  // namespace schedra
