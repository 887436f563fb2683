/*
 * Holds one layer of a plan: its lists of nodes, activities and comments, a line object, the
 * picked objects and the drawing settings, offered through COM properties. Init(0) makes the parts
 * and points them back at the layer, and _removeAllContents cuts those links before letting go;
 * methods that run without parts mostly do nothing or answer a default. Walks over the lists take
 * objects of this library directly and others through their interfaces. Comments and the line
 * object are reached by property name. The document and the pointers taken from it are borrowed,
 * while the lists and picked objects are held by reference.
 */
#include "proj_layer.h"

#include <platform/com/variant.h>

#include <atomic>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <cstdio>
#include <schedra/iplanwork.h>

#include "by_name.h"
#include "layer_network.h"
#include "proj_acts.h"
#include "proj_leader.h"
#include "member_access.h"
#include "proj_act.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "term_network.h"

namespace schedra {

using platform::ComPtr;

namespace {

// One counter for the whole process, not for each document; being atomic, it gives two layers made
// at once different numbers.
std::atomic<std::uint32_t> g_layer_names{1};

// The object as the interface, or null.
template <typename I> ComPtr<I> as(IUnknown* unk)
{
    // A failed query leaves `out` empty, so callers test the pointer and not a result code. Asked
    // for IUnknown, it gives the object's COM identity, the one pointer that may be compared.
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// The comment class is known by its class identifier only.
bool is_comment(IUnknown* unk)
{
    ComPtr<IPersist> persist;
    CLSID clsid{};
    return unk && SUCCEEDED(unk->QueryInterface(IID_IPersist, persist.put_void())) && persist &&
           SUCCEEDED(persist->GetClassID(&clsid)) && clsid == CLSID_ProjComment;
}

}  // namespace

// A negative OLE date -1.25 is 1899-12-29 06:00: the day part counts down, the time up.
double DateToLinear(DATE d)
{
    // From zero upwards a date already runs evenly. Below zero, -1.25 is 06:00 and -1.75 is 18:00
    // of the same day, so the raw numbers order them the wrong way round; the results here, -0.75
    // and -0.25, order them rightly.
    if (d >= 0) return d;
    const double whole = std::trunc(d);  // -1
    return whole + (whole - d);          // -1 + 0.25
}

std::u16string TakeNewLayerName()
{
    // Four digits are the least, not the most: 7 gives 0007 and 12345 stays whole. The buffer
    // holds the ten digits a 32-bit number can reach.
    char text[16];
    std::snprintf(text, sizeof text, "%04u", static_cast<unsigned>(g_layer_names.fetch_add(1)));
    std::u16string name = u"レイヤ";
    // The text is made of digits alone, so widening it character by character is a full
    // conversion.
    for (const char* c = text; *c; ++c)
        name.push_back(static_cast<char16_t>(*c));
    return name;
}

// The numbering object gets a callback by which it can ask whether an activity is in this layer.
// The callback holds `this`, so it is tied to this very object and must not be used after it.
CProjLayer::CProjLayer() : act_ids_([this](IUnknown* act) { return has_act(act); })
{
    attrs_.is_slant = 1;
    name_ = TakeNewLayerName();
}

CProjLayer::~CProjLayer()
{
    // Lists may be held from outside and live longer than the layer; this makes them forget it
    // first.
    _removeAllContents();
}

// Pairs each dispatch number and name with its getter and setter, for callers that bind late. Such
// callers may have stored the numbers, so an entry's number must stay with its property. The table
// is static because the returned span merely points to it.
std::span<const platform::DispMember> CProjLayer::dispatch_table(const IProjLayer*)
{
    using C = CProjLayer;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Name, &C::put_Name>(1, u"Name", VT_BSTR),
        disp_property<&C::get_ShowChildren, &C::put_ShowChildren>(8, u"ShowChildren", VT_I4),
        disp_property_get<&C::get_Count>(9, u"Count", VT_I2),
        disp_property<&C::get_Document, &C::put_Document>(31, u"Document", VT_UNKNOWN),
        disp_property_get<&C::get_Activities>(51, u"Activities", VT_UNKNOWN),
        disp_property<&C::get_ActivityStyle, &C::put_ActivityStyle>(52, u"ActivityStyle", VT_I2),
        disp_property<&C::get_ActualDate, &C::put_ActualDate>(53, u"ActualDate", VT_DATE),
        disp_property<&C::get_IsActualLine, &C::put_IsActualLine>(54, u"IsActualLine", VT_I4),
        disp_property<&C::get_Color, &C::put_Color>(55, u"Color", VT_I4),
        disp_property<&C::get_CostCurve, &C::put_CostCurve>(56, u"CostCurve", VT_I2),
        disp_property<&C::get_CurrentActivity, &C::put_CurrentActivity>(57, u"CurrentActivity", VT_UNKNOWN),
        disp_property<&C::get_CurrentNode, &C::put_CurrentNode>(58, u"CurrentNode", VT_UNKNOWN),
        disp_property<&C::get_CurrentComment, &C::put_CurrentComment>(59, u"CurrentComment", VT_UNKNOWN),
        disp_property<&C::get_DateFormat, &C::put_DateFormat>(60, u"DateFormat", VT_I2),
        disp_property<&C::get_HolidayStyle, &C::put_HolidayStyle>(61, u"HolidayStyle", VT_I2),
        disp_property<&C::get_LayerID, &C::put_LayerID>(62, u"LayerID", VT_I2),
        disp_property<&C::get_IsLock, &C::put_IsLock>(63, u"IsLock", VT_I4),
        disp_property_get<&C::get_Nodes>(64, u"Nodes", VT_UNKNOWN),
        disp_property<&C::get_Offset, &C::put_Offset>(65, u"Offset", VT_I2),
        disp_property<&C::get_IsShow, &C::put_IsShow>(66, u"IsShow", VT_I4),
        disp_property<&C::get_IsShowCurve, &C::put_IsShowCurve>(67, u"IsShowCurve", VT_I4),
        disp_property<&C::get_StartNode, &C::put_StartNode>(68, u"StartNode", VT_UNKNOWN),
        disp_property<&C::get_TextStyle, &C::put_TextStyle>(69, u"TextStyle", VT_I2),
        disp_property<&C::get_ActualLineColor, &C::put_ActualLineColor>(76, u"ActualLineColor", VT_I4),
        disp_property<&C::get_CanEdit, &C::put_CanEdit>(81, u"CanEdit", VT_I4),
        disp_property_get<&C::get_Comments>(94, u"Comments", VT_UNKNOWN),
        disp_method<&C::Init>(127, u"Init"),
        disp_property<&C::get_ArrowAngle, &C::put_ArrowAngle>(137, u"ArrowAngle", VT_I2),
        disp_property<&C::get_ArrowSize, &C::put_ArrowSize>(138, u"ArrowSize", VT_I2),
        disp_property<&C::get_ArrowType, &C::put_ArrowType>(139, u"ArrowType", VT_I2),
        disp_property<&C::get_IsSlant, &C::put_IsSlant>(140, u"IsSlant", VT_I4),
        disp_property<&C::get_BarHeight1, &C::put_BarHeight1>(141, u"BarHeight1", VT_I2),
        disp_property<&C::get_BarHeight2, &C::put_BarHeight2>(142, u"BarHeight2", VT_I2),
        disp_property<&C::get_BarLeft, &C::put_BarLeft>(143, u"BarLeft", VT_I2),
        disp_property<&C::get_BarRight, &C::put_BarRight>(144, u"BarRight", VT_I2),
        disp_property<&C::get_LineColor, &C::put_LineColor>(146, u"LineColor", VT_I4),
        disp_property<&C::get_BarFore, &C::put_BarFore>(147, u"BarFore", VT_I4),
        disp_property<&C::get_BarBack, &C::put_BarBack>(148, u"BarBack", VT_I4),
        disp_property<&C::get_BarShadow, &C::put_BarShadow>(149, u"BarShadow", VT_I4),
        disp_property<&C::get_IsRemove, &C::put_IsRemove>(150, u"IsRemove", VT_I4),
        disp_property<&C::get_LayerType, &C::put_LayerType>(151, u"LayerType", VT_I2),
        disp_property<&C::get_IsBarNet, &C::put_IsBarNet>(154, u"IsBarNet", VT_I4),
        disp_property<&C::get_IsWorkDays, &C::put_IsWorkDays>(157, u"IsWorkDays", VT_I4),
    };
    return table;
}

// The layer answers for interfaces that its parts implement: asked for the activities' list, the
// nodes' list, the line or an enumerator, it passes the query to that part. The enumerator runs
// over the activities, not the nodes.
HRESULT CProjLayer::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IProjActs) return platform::delegate_query(acts_.get(), riid, ppv);
    if (riid == IID_IProjNodes) return platform::delegate_query(nodes_.get(), riid, ppv);
    if (riid == kIidQThunderLine) return platform::delegate_query(thunder_.get(), riid, ppv);
    if (riid == IID_IEnumVARIANT) return platform::delegate_query(act_enum_.get(), riid, ppv);
    if (riid == IID_IProjLayerIndex) {
        // The index face is a member, not an object of its own, so the reference is counted
        // through its own AddRef before the pointer goes out.
        index_face_.AddRef();
        *ppv = static_cast<IProjLayerIndex*>(&index_face_);
        return S_OK;
    }
    return ComObject::query_extra_interface(riid, ppv);
}

// An edit inside a list or the line object is a change of the layer as well, so the parts are
// asked one by one until one says yes.
bool CProjLayer::parts_dirty()
{
    return common::PartIsDirty(nodes_.get()) || common::PartIsDirty(acts_.get()) ||
           common::PartIsDirty(comments_.get()) || common::PartIsDirty(thunder_.get());
}

void CProjLayer::on_init_new()
{
    common::InitNewPart(nodes_.get());
    common::InitNewPart(acts_.get());
    common::InitNewPart(comments_.get());
    common::InitNewPart(thunder_.get());
    revision_ = 2;
}

// ---- walks ----

void CProjLayer::each_act(const std::function<void(IProjAct*)>& visit) const
{
    ForEachItem<IProjAct>(acts_.get(), visit);
}

void CProjLayer::each_node(const std::function<void(IProjNode*)>& visit) const
{
    ForEachItem<IProjNode>(nodes_.get(), visit);
}

// Calls `own` for this library's nodes and `other` for foreign ones, in list order, passing over
// empty places. It returns false only when the list itself is foreign, and then before a single
// visit, so the caller can fall back on each_node without seeing a node twice.
bool CProjLayer::each_own_node(const std::function<void(CProjNode*)>& own,
                               const std::function<void(IProjNode*)>& other) const
{
    const auto* list = dynamic_cast<const CProjNodes*>(nodes_.get());
    if (!list) return false;
    // The objects lie all over the heap: each is asked for a few members ahead.
    const auto& members = list->members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 16 < members.size()) __builtin_prefetch(members[i + 16]);
        IUnknown* const member = members[i];
        if (!member) continue;
        // An own object is used by its bare pointer, with no query or reference count; a foreign
        // one is held by `face` for the length of its visit.
        if (auto* node = OwnObject<CProjNode>(member))
            own(node);
        else if (auto face = Query<IProjNode>(member))
            other(face.get());
    }
    return true;
}

// The activities' counterpart of each_own_node, with the same promise: false means nothing was
// visited, and the caller must walk with each_act instead.
bool CProjLayer::each_own_act(const std::function<void(CProjAct*)>& own,
                              const std::function<void(IProjAct*)>& other) const
{
    const auto* list = dynamic_cast<const CProjActs*>(acts_.get());
    if (!list) return false;
    // The objects lie all over the heap: each is asked for a few members ahead.
    const auto& members = list->members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 16 < members.size()) __builtin_prefetch(members[i + 16]);
        IUnknown* const member = members[i];
        if (!member) continue;
        if (auto* act = OwnObject<CProjAct>(member))
            own(act);
        else if (auto face = Query<IProjAct>(member))
            other(face.get());
    }
    return true;
}

bool CProjLayer::has_act(IUnknown* act) const
{
    SHORT at = -1;
    // Just S_OK counts as found; a success code such as S_FALSE does not.
    return acts_ && act && acts_->FindIndex(act, &at) == S_OK;
}

// ---- set-up and teardown ----

HRESULT CProjLayer::Init(SHORT nMode)
{
    // Mode 1 takes the layer apart and gives its number back to the plan, mode 0 sets it up, and
    // other modes succeed without doing anything.
    if (nMode == 1) {
        _removeAllContents();
        if (auto plan = as<IPlanwork>(document_)) plan->RemoveLayerID(layer_id_);
        return S_OK;
    }
    if (nMode != 0) return S_OK;
    // Members a previous set-up left are let go properly, not overwritten while they still hold
    // the layer.
    if (nodes_ || acts_ || comments_ || thunder_) _removeAllContents();
    // The parts get the controlling unknown as their layer, which is the outer object if the layer
    // is part of an aggregate.
    IUnknown* const self = controlling_unknown();
    {
        ComPtr<IProjNodes> nodes;
        HRESULT hr = CProjNodes::create_instance(nullptr, IID_IProjNodes, nodes.put_void());
        if (FAILED(hr)) return hr;
        // Linked to the layer while still in a local pointer, and stored in the member afterwards.
        // If a later part fails, those already stored stay, and the next Init(0) clears them
        // first.
        nodes->put_Layer(self);
        if (auto* own = dynamic_cast<CProjNodes*>(nodes.get())) own->hold_links();
        nodes_ = nodes;
    }
    {
        ComPtr<IProjActs> acts;
        HRESULT hr = CProjActs::create_instance(nullptr, IID_IProjActs, acts.put_void());
        if (FAILED(hr)) return hr;
        acts->put_Layer(self);
        if (auto* own = dynamic_cast<CProjActs*>(acts.get())) own->hold_links();
        acts_ = acts;
        // The enumerator is a second reference to the activities' list, so it has to be released
        // with the list.
        act_enum_ = as<IEnumVARIANT>(acts.get());
    }
    {
        ComPtr<IUnknown> comments;
        const HRESULT hr =
            CoCreateInstance(CLSID_ProjComments, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, comments.put_void());
        // A class that is not installed yet is no failure: the layer works on without comments,
        // and comments_ stays null. Other errors end the set-up.
        if (FAILED(hr) && !NotInstalledYet(hr)) return hr;
        if (comments) {
            PutObjectByName(comments.get(), u"Layer", self);
            comments_ = comments;
        }
    }
    {
        ComPtr<IUnknown> line;
        const HRESULT hr =
            CoCreateInstance(CLSID_QThunderLine, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, line.put_void());
        if (FAILED(hr) && !NotInstalledYet(hr)) return hr;
        if (line) {
            PutObjectByName(line.get(), u"Document", document_);
            PutObjectByName(line.get(), u"Layer", self);
            thunder_ = line;
            // A borrowed pointer: the temporary drops its reference at once, and the one in
            // thunder_ keeps the object alive. The two must be set and cleared together.
            thunder_line_ = as<IQThunderLine>(line.get()).get();
        }
    }
    return S_OK;
}

// Takes the layer back to the state before Init(0), with no parts and no picked objects. Calling
// it twice does no harm, since the parts are tested for null and left null.
HRESULT CProjLayer::_removeAllContents()
{
    if (acts_) {
        // The link to the layer is cut before the members go, so that the list no longer names
        // this layer while it empties, nor afterwards if someone else still holds it.
        acts_->put_Layer(nullptr);
        acts_->RemoveAll(1);
    }
    act_enum_ = nullptr;
    acts_ = nullptr;
    if (nodes_) {
        nodes_->put_Layer(nullptr);
        nodes_->RemoveAll(1);
    }
    nodes_ = nullptr;
    if (comments_) {
        PutObjectByName(comments_.get(), u"Layer", nullptr);
        InvokeByName(comments_.get(), u"RemoveAll", {LongArg(1)});
    }
    comments_ = nullptr;
    if (thunder_) PutObjectByName(thunder_.get(), u"Layer", nullptr);
    thunder_ = nullptr;
    thunder_line_ = nullptr;
    // These are counted references too; left in place they would keep removed objects alive.
    current_act_ = nullptr;
    current_node_ = nullptr;
    current_comment_ = nullptr;
    start_node_ = nullptr;
    return S_OK;
}

// Empties the lists but keeps them, still linked to the layer, so it can be filled again without
// Init. _removeAllContents gives up the lists themselves.
HRESULT CProjLayer::Empty()
{
    if (acts_) acts_->RemoveAll(1);
    if (nodes_) nodes_->RemoveAll(1);
    if (comments_) InvokeByName(comments_.get(), u"RemoveAll", {LongArg(1)});
    start_node_ = nullptr;
    current_node_ = nullptr;
    current_act_ = nullptr;
    current_comment_ = nullptr;
    return S_OK;
}

// Goes through the setters, which do not mark the layer as modified. The start node stays, as it
// is a setting and not a pick.
HRESULT CProjLayer::ResetCurrentContents()
{
    put_CurrentNode(nullptr);
    put_CurrentActivity(nullptr);
    put_CurrentComment(nullptr);
    return S_OK;
}

void CProjLayer::ShareDocument(IProjLayer* other) const
{
    if (other) other->put_Document(document_);
}

// ---- document ----

HRESULT CProjLayer::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = document_;
    // The caller receives a counted reference, though the layer itself holds none.
    if (document_) document_->AddRef();
    return S_OK;
}

HRESULT CProjLayer::put_Document(IUnknown* newVal)
{
    // The old document is forgotten before the new one is looked at, so an object that is refused
    // leaves the layer with no document rather than the former one.
    document_ = nullptr;
    plan_ = nullptr;
    sheet_ = nullptr;
    if (!newVal) {
        if (thunder_) PutObjectByName(thunder_.get(), u"Document", nullptr);
        return S_OK;
    }
    auto plan = as<IPlanwork>(newVal);
    if (!plan) return E_NOINTERFACE;
    ComPtr<IUnknown> identity = as<IUnknown>(newVal);
    document_ = identity.get();  // borrowed: the document outlives its layers' use of it
    // Both are borrowed like document_ and last no longer than it. sheet_ is null if the document
    // does not offer that interface, so it needs its own test before use.
    plan_ = plan.get();
    sheet_ = as<IQSheetDC>(newVal).get();
    if (thunder_) PutObjectByName(thunder_.get(), u"Document", document_);
    dirty_ = true;
    return S_OK;
}

// ---- plain properties ----

template <typename T> HRESULT CProjLayer::put_ranged(T& field, T value, T low, T high)
{
    // Both limits are allowed values. A refused value changes neither the field nor the modified
    // state.
    if (value < low || value > high) return E_INVALIDARG;
    field = value;
    dirty_ = true;
    return S_OK;
}
// Marks the layer as modified even when the value is the one it already had.
template <typename T> HRESULT CProjLayer::put_marked(T& field, T value)
{
    field = value;
    dirty_ = true;
    return S_OK;
}

// Makes a getter that copies one field out. The parameter's type is taken from the field, so a
// field of another type than the interface's property fails to compile. A null pointer gives
// E_INVALIDARG here, where the getters written out below give E_POINTER.
#define LAYER_GET(Name, field)                                                                                         \
    HRESULT CProjLayer::get_##Name(decltype(field)* pVal)                                                              \
    {                                                                                                                  \
        if (!pVal) return E_INVALIDARG;                                                                                \
        *pVal = field;                                                                                                 \
        return S_OK;                                                                                                   \
    }
LAYER_GET(ActivityStyle, activity_style_)
LAYER_GET(IsActualLine, is_actual_line_)
LAYER_GET(Color, color_)
LAYER_GET(CostCurve, cost_curve_)
LAYER_GET(DateFormat, date_format_)
LAYER_GET(HolidayStyle, holiday_style_)
LAYER_GET(LayerID, layer_id_)
LAYER_GET(IsLock, is_lock_)
LAYER_GET(Offset, offset_)
LAYER_GET(IsShow, is_show_)
LAYER_GET(IsShowCurve, is_show_curve_)
LAYER_GET(TextStyle, text_style_)
LAYER_GET(CanEdit, can_edit_)
LAYER_GET(ArrowAngle, arrow_angle_)
LAYER_GET(ArrowSize, arrow_size_)
LAYER_GET(ArrowType, arrow_type_)
LAYER_GET(IsSlant, attrs_.is_slant)
LAYER_GET(BarHeight1, attrs_.bar_height1)
LAYER_GET(BarHeight2, attrs_.bar_height2)
LAYER_GET(BarLeft, attrs_.bar_left)
LAYER_GET(BarRight, attrs_.bar_right)
LAYER_GET(IsRemove, is_remove_)
LAYER_GET(LayerType, layer_type_)
LAYER_GET(IsBarNet, attrs_.is_barnet)
LAYER_GET(IsWorkDays, attrs_.is_workdays)
#undef LAYER_GET

HRESULT CProjLayer::put_ActivityStyle(SHORT v)
{
    return put_ranged<SHORT>(activity_style_, v, 0, 3);
}
HRESULT CProjLayer::put_IsActualLine(LONG v)
{
    return put_marked(is_actual_line_, v);
}
HRESULT CProjLayer::put_Color(OLE_COLOR v)
{
    return put_marked(color_, v);
}
HRESULT CProjLayer::put_CostCurve(SHORT v)
{
    return put_ranged<SHORT>(cost_curve_, v, 0, 14);
}
HRESULT CProjLayer::put_DateFormat(SHORT v)
{
    return put_ranged<SHORT>(date_format_, v, 0, 7);
}
HRESULT CProjLayer::put_HolidayStyle(SHORT v)
{
    return put_ranged<SHORT>(holiday_style_, v, 0, 3);
}
HRESULT CProjLayer::put_IsLock(LONG v)
{
    return put_marked(is_lock_, v);
}
HRESULT CProjLayer::put_Offset(SHORT v)
{
    return put_ranged<SHORT>(offset_, v, -16, 16);
}
HRESULT CProjLayer::put_IsShow(LONG v)
{
    return put_marked(is_show_, v);
}
HRESULT CProjLayer::put_IsShowCurve(LONG v)
{
    return put_marked(is_show_curve_, v);
}
HRESULT CProjLayer::put_TextStyle(SHORT v)
{
    return put_ranged<SHORT>(text_style_, v, 0, 3);
}
HRESULT CProjLayer::put_CanEdit(LONG v)
{
    // The comma expression stores the value and returns S_OK; the modified state is left alone.
    return can_edit_ = v, S_OK;
}
// The property takes the code 0 to 2 and answers it; the stream and JSON forms carry the code.
HRESULT CProjLayer::put_ArrowAngle(SHORT v)
{
    return put_ranged<SHORT>(arrow_angle_, v, 0, 2);
}
// The size code travels in the stream and JSON forms; the property itself only marks.
HRESULT CProjLayer::put_ArrowSize(SHORT)
{
    return dirty_ = true, S_OK;
}
HRESULT CProjLayer::put_ArrowType(SHORT v)
{
    return put_ranged<SHORT>(arrow_type_, v, 0, 2);
}
HRESULT CProjLayer::put_IsSlant(LONG v)
{
    return attrs_.is_slant = v, S_OK;
}
HRESULT CProjLayer::put_BarHeight1(SHORT v)
{
    if (v < 1 || v > 150) return E_INVALIDARG;
    return attrs_.bar_height1 = v, S_OK;
}
HRESULT CProjLayer::put_BarHeight2(SHORT v)
{
    if (v < 1 || v > 150) return E_INVALIDARG;
    return attrs_.bar_height2 = v, S_OK;
}
HRESULT CProjLayer::put_BarLeft(SHORT v)
{
    if (v < 0 || v > 3) return E_INVALIDARG;
    return attrs_.bar_left = v, S_OK;
}
HRESULT CProjLayer::put_BarRight(SHORT v)
{
    if (v < 0 || v > 3) return E_INVALIDARG;
    return attrs_.bar_right = v, S_OK;
}
HRESULT CProjLayer::put_IsRemove(LONG v)
{
    return put_marked(is_remove_, v);
}
HRESULT CProjLayer::put_LayerType(SHORT v)
{
    return put_marked(layer_type_, v);
}
HRESULT CProjLayer::put_IsBarNet(LONG v)
{
    return put_marked(attrs_.is_barnet, v);
}
HRESULT CProjLayer::put_IsWorkDays(LONG v)
{
    return attrs_.is_workdays = v, S_OK;
}

HRESULT CProjLayer::get_ActualDate(DATE* pVal)
{
    // The layer keeps no date of its own: the line object's Today is the value, and without that
    // object the answer is 0.
    if (!pVal) return E_POINTER;
    *pVal = thunder_ ? DateByName(thunder_.get(), u"Today", 0) : 0;
    return S_OK;
}
HRESULT CProjLayer::put_ActualDate(DATE newVal)
{
    // With no line object there is nowhere to store the date; the call still succeeds, and the
    // date is not remembered for later.
    if (!thunder_) return S_OK;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DATE;
    v.date = newVal;
    return PutByName(thunder_.get(), u"Today", v);
}
HRESULT CProjLayer::get_ActualLineColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (!thunder_) return S_OK;
    VARIANT v, colour;
    VariantInit(&v);
    VariantInit(&colour);
    // The value may come in another number type, so it is converted to a LONG first. If reading or
    // converting fails, the caller gets 0 with S_OK.
    if (SUCCEEDED(GetByName(thunder_.get(), u"LineColor", &v)) && SUCCEEDED(VariantChangeType(&colour, &v, 0, VT_I4)))
        *pVal = static_cast<OLE_COLOR>(colour.lVal);
    VariantClear(&v);
    return S_OK;
}
HRESULT CProjLayer::put_ActualLineColor(OLE_COLOR newVal)
{
    if (!thunder_) return S_OK;
    // The colour goes over as a signed LONG with the same bits, and the getter casts it back.
    return PutByName(thunder_.get(), u"LineColor", LongArg(static_cast<LONG>(newVal)));
}

// ---- object properties ----

HRESULT CProjLayer::get_Activities(IUnknown** pVal)
{
    return HandOutUnknown(acts_, pVal);
}
HRESULT CProjLayer::get_Nodes(IUnknown** pVal)
{
    return HandOutUnknown(nodes_, pVal);
}
HRESULT CProjLayer::get_Comments(IUnknown** pVal)
{
    return HandOutUnknown(comments_, pVal);
}
HRESULT CProjLayer::get_CurrentActivity(IUnknown** pVal)
{
    return HandOutUnknown(current_act_, pVal);
}
HRESULT CProjLayer::get_CurrentNode(IUnknown** pVal)
{
    return HandOutUnknown(current_node_, pVal);
}
HRESULT CProjLayer::get_CurrentComment(IUnknown** pVal)
{
    return HandOutUnknown(current_comment_, pVal);
}
HRESULT CProjLayer::get_StartNode(IUnknown** pVal)
{
    return HandOutUnknown(start_node_, pVal);
}

namespace {
// `marks`: whether taking an object is an edit of the layer.
template <typename I> HRESULT put_current(ComPtr<I>& field, IUnknown* value, bool& dirty, bool marks)
{
    // The old object is let go first, so both null and an object without the interface leave the
    // field empty. An object that is refused does not bring the former pick back.
    field = nullptr;
    if (!value) return S_OK;
    field = as<I>(value);
    if (!field) return E_NOINTERFACE;
    if (marks) dirty = true;
    return S_OK;
}
}  // namespace

// The current node, activity and comment are what the user picked (a click, a context menu):
// they are saved with the layer, but picking an object is no edit and leaves the layer's
// modified state as it was. The start node of the critical path is the project's own setting.
HRESULT CProjLayer::put_CurrentActivity(IUnknown* v)
{
    return put_current(current_act_, v, dirty_, false);
}
HRESULT CProjLayer::put_CurrentNode(IUnknown* v)
{
    return put_current(current_node_, v, dirty_, false);
}
HRESULT CProjLayer::put_StartNode(IUnknown* v)
{
    return put_current(start_node_, v, dirty_, true);
}
HRESULT CProjLayer::put_CurrentComment(IUnknown* v)
{
    // Comments have no typed interface here, so the class identifier is checked instead and the
    // plain identity is stored.
    current_comment_ = nullptr;
    if (!v) return S_OK;
    if (!is_comment(v)) return E_NOINTERFACE;
    current_comment_ = as<IUnknown>(v);
    return S_OK;
}

// ---- the layer number and the activity numbers ----

HRESULT CProjLayer::put_LayerID(SHORT newVal)
{
    // The same number again must not renumber the activities.
    if (newVal == layer_id_) return S_OK;
    // Set before the walk, because GetNewActID builds the new numbers from it.
    layer_id_ = newVal;
    each_act([&](IProjAct* act) {
        LONG id = 0;
        GetNewActID(act, &id);
        act->put_ActID(id);
    });
    dirty_ = true;
    return S_OK;
}

// Makes an activity number from the layer's number in the high 16 bits and the next free number in
// the low 16, and registers the low part for the activity. Layer 3 with free number 5 gives 3 ×
// 65536 + 5 = 196613.
HRESULT CProjLayer::GetNewActID(IUnknown* pActUnk, LONG* pnActID)
{
    if (!pnActID) return E_POINTER;
    const std::uint16_t n = act_ids_.NextFreeID();
    *pnActID = static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(layer_id_)) << 16 | n);
    // Registered at once, so that the next call in a walk finds this number taken. The temporary's
    // reference ends with this line; what is passed is the activity's identity pointer.
    act_ids_.Register(n, as<IUnknown>(pActUnk).get());
    return S_OK;
}

// Builds the register anew from the numbers the activities already carry; the activities
// themselves are not changed.
HRESULT CProjLayer::InitActID()
{
    act_ids_.Clear();
    const auto file = [this](LONG id, IUnknown* act) {
        // The register knows the low 16 bits alone: 196613 is filed as 5. The layer's part would
        // be the same for the whole layer.
        act_ids_.Register(static_cast<std::uint16_t>(id & 0xFFFF), act);
    };
    const auto other = [&](IProjAct* act) {
        LONG id = 0;
        act->get_ActID(&id);
        file(id, as<IUnknown>(act).get());
    };
    // The layer's own activities are numbered without a query each: a project is numbered when
    // each layer is read and again when the document has read them all.
    if (const auto* list = dynamic_cast<const CProjActs*>(acts_.get())) act_ids_.reserve(list->members().size());
    if (!each_own_act(
            [&](CProjAct* act) {
                LONG id = 0;
                act->get_ActID(&id);
                // The controlling unknown is the identity that the query in `other` would give, so
                // both branches file the same kind of pointer.
                file(id, act->controlling_unknown());
            },
            other))
        each_act(other);
    return S_OK;
}

HRESULT CProjLayer::RemoveActID(LONG nActID)
{
    // Takes the full number and cuts it to the low part, as InitActID does.
    act_ids_.Remove(static_cast<std::uint16_t>(nActID & 0xFFFF));
    return S_OK;
}

// ---- marks and fonts ----

HRESULT CProjLayer::InitMark()
{
    // The two kinds of marks are cleared apart, each with its own check of whether there is
    // anything to clear. Critical marks are left to InitCriticalMark.
    HRESULT hr = InitNodeMark();
    if (FAILED(hr)) return hr;
    return InitActivityMark();
}
namespace {

// Marks set on nodes and activities outside the layers of this library, counted for the thread
// (the walks run on the document's thread).
thread_local std::uint64_t unowned_marks = 1;

}  // namespace

void CProjLayer::note_unowned_marks()
{
    ++unowned_marks;
}

// Tells whether marks may have been set since the last clearing: either the layer's own flag is
// up, or the thread's count of marks on unowned objects has moved past the value last seen. A yes
// also resets both, so the caller must then really clear; asking a second time answers no.
bool CProjLayer::clearing_due(bool& flag, std::uint64_t& seen)
{
    if (!flag && seen == unowned_marks) return false;
    flag = false;
    seen = unowned_marks;
    return true;
}

HRESULT CProjLayer::InitNodeMark()
{
    // The hold is tested first on purpose: while marks are held clearing_due is not called, so the
    // flag stays up and the clearing is still due once the hold ends.
    if (marks_held_ || !clearing_due(node_marks_, node_marks_seen_)) return S_OK;
    // The arrays of the last computation hold the nodes without the list's indirections.
    if (term_network_ && !term_network_busy_ && term_network_->clear_listed_nodes(*this, nodes_.get())) return S_OK;
    const auto* list = dynamic_cast<const CProjNodes*>(nodes_.get());
    if (!list) {
        // A foreign list shows no array of members, so its nodes are reached one by one through
        // the interface.
        each_node([](IProjNode* node) { node->put_IsMark(0); });
        return S_OK;
    }
    // The objects lie all over the heap, and a node's mark and memo a line or two past its start:
    // each node's start is asked for well ahead, its mark's lines once its class can be told.
    const auto& members = list->members();
    const std::size_t count = members.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Two distances for two steps: a node's start is fetched 24 places ahead, and 12 places
        // later it should be at hand, so its class can be read without waiting and the lines of
        // its marks fetched in turn.
        if (i + 24 < count) __builtin_prefetch(members[i + 24]);
        if (i + 12 < count)
            if (const CProjNode* ahead = OwnObject<CProjNode>(members[i + 12])) ahead->prefetch_marks();
        IUnknown* const member = members[i];
        if (!member) continue;
        // Naming the class makes this a direct call instead of a virtual one, in a loop over every
        // node.
        if (auto* node = OwnObject<CProjNode>(member))
            node->CProjNode::put_IsMark(0);
        else if (auto face = Query<IProjNode>(member))
            face->put_IsMark(0);
    }
    return S_OK;
}
HRESULT CProjLayer::InitActivityMark()
{
    if (marks_held_ || !clearing_due(act_marks_, act_marks_seen_)) return S_OK;
    // The two flags choose which marks to clear: activity marks here, critical marks in
    // InitCriticalMark. If the arrays of the last computation cannot serve, the answer is false
    // and the walk below does the work.
    if (term_network_ && !term_network_busy_ && term_network_->clear_listed_acts(*this, acts_.get(), true, false))
        return S_OK;
    const auto clear = [](IProjAct* act) { act->put_IsMark(0); };
    if (!each_own_act(clear, clear)) each_act(clear);
    return S_OK;
}
HRESULT CProjLayer::InitCriticalMark()
{
    // Critical marks have a flag and a seen count of their own, so clearing the activity marks
    // does not use up this clearing.
    if (marks_held_ || !clearing_due(critical_marks_, critical_marks_seen_)) return S_OK;
    if (term_network_ && !term_network_busy_ && term_network_->clear_listed_acts(*this, acts_.get(), false, true))
        return S_OK;
    const auto clear = [](IProjAct* act) { act->put_IsCritical(0); };
    if (!each_own_act(clear, clear)) each_act(clear);
    return S_OK;
}
// Takes away the fonts set on single activities, nodes and comments by giving them a null font.
// Comments are reached by property name.
HRESULT CProjLayer::SetFileDefaultFont()
{
    each_act([](IProjAct* act) { act->put_TextFont(nullptr); });
    each_node([](IProjNode* node) { node->put_TextFont(nullptr); });
    ForEachMember(comments_.get(), [](IUnknown* comment) { PutObjectByName(comment, u"TextFont", nullptr); });
    return S_OK;
}

// ---- queries ----

HRESULT CProjLayer::GetMinSize(SHORT nSeg, SHORT* pnMin)
{
    if (!pnMin) return E_POINTER;
    // A layer that is not set up has no nodes to ask and answers 2.
    if (!nodes_) return *pnMin = 2, S_OK;
    return nodes_->GetMinSize(nSeg, pnMin);
}

HRESULT CProjLayer::GetNodePointer(SHORT nIndex, IUnknown** ppNode)
{
    if (!ppNode) return E_POINTER;
    *ppNode = nullptr;
    if (!nodes_) return E_FAIL;
    ComPtr<IDispatch> item;
    const HRESULT hr = nodes_->Item(nIndex, item.put());
    // Codes other than S_OK, success codes among them, go back as they are, with *ppNode still
    // null. An empty place in the list gives S_OK and a null node, so callers must test the
    // pointer too.
    if (hr != S_OK) return hr;
    if (!item) return S_OK;
    return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppNode));
}

// Finds the first node, in list order, whose column, heading row and vertical number all match,
// and hands it out with a reference the caller must release. S_FALSE with a null pointer means
// there is none.
HRESULT CProjLayer::SearchNodeFromPos(LONG x, SHORT kid, LONG y, IUnknown** ppNode)
{
    if (!ppNode) return E_POINTER;
    *ppNode = nullptr;
    each_node([&](IProjNode* node) {
        // The walk cannot be stopped early, so the nodes after a find are passed over. Without
        // this a second match would overwrite the pointer and leak the first one's reference.
        if (*ppNode) return;
        LONG h = 0, v = 0;
        SHORT row = 0;
        node->get_HorzID(&h);
        node->get_HeadingPosition(&row);
        node->get_VertID(&v);
        if (h == x && row == kid && v == y) node->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppNode));
    });
    return *ppNode ? S_OK : S_FALSE;
}

// Takes the place of a node, which may belong to another layer, and looks for a node of this layer
// there: S_OK if one stands there, S_FALSE if not. A node of this layer finds at least itself.
HRESULT CProjLayer::IsExistLayerLinkable(IUnknown* pNode)
{
    auto node = as<IProjNode>(pNode);
    if (!node) return E_NOINTERFACE;
    LONG h = 0, v = 0;
    SHORT row = 0;
    node->get_HorzID(&h);
    node->get_HeadingPosition(&row);
    node->get_VertID(&v);
    ComPtr<IUnknown> found;
    return SearchNodeFromPos(h, row, v, found.put());
}

// Two nodes of this layer coincide when they stand on the same column, row and sub-line with
// dates less than half a second apart.
HRESULT CProjLayer::IsSamePosition(IUnknown* pNodeUnk1, IUnknown* pNodeUnk2)
{
    auto n1 = as<IProjNode>(pNodeUnk1), n2 = as<IProjNode>(pNodeUnk2);
    if (!n1 || !n2) return S_FALSE;
    ComPtr<IUnknown> l1, l2;
    n1->get_Layer(l1.put());
    n2->get_Layer(l2.put());
    LONG h1 = 0, h2 = 0, v1 = 0, v2 = 0;
    SHORT r1 = 0, r2 = 0;
    DATE d1 = 0, d2 = 0;
    n1->get_HorzID(&h1), n2->get_HorzID(&h2), n1->get_VertID(&v1), n2->get_VertID(&v2);
    n1->get_HeadingPosition(&r1), n2->get_HeadingPosition(&r2), n1->get_Date(&d1), n2->get_Date(&d2);
    // The layers are compared with each other, not with this one. A day has 86400 seconds, so
    // 1/172800 of a day is the half second.
    const bool same = l1 == l2 && h1 == h2 && v1 == v2 && r1 == r2 && std::fabs(d1 - d2) < 1.0 / 172800;
    return same ? S_OK : S_FALSE;
}

HRESULT CProjLayer::_FindActivityFromIDRange(LONG nStartID, LONG nEndID, IUnknown* pActs)
{
    if (!pActs) return S_FALSE;
    auto into = as<IProjActs>(pActs);
    if (!into) return E_NOINTERFACE;
    each_act([&](IProjAct* act) {
        LONG s = 0, e = 0;
        act->get_StartID(&s);
        act->get_EndID(&e);
        // The ends are open: for the range 10 to 20, an activity from 5 to 10 merely touches it
        // and is left out, while one from 5 to 11 is taken.
        if (e > nStartID && s < nEndID) {
            IUnknown* unk = nullptr;
            act->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
            VARIANT v;
            VariantInit(&v);
            v.punkVal = unk;
            if (into->Add(v) != S_OK) unk->Release();
        }
    });
    return S_OK;
}

// Finds the earliest start and latest end over the layer's nodes and comments; activities are not
// asked. A layer with neither gives two zeros and S_FALSE, which tells it from a real date of 0.
HRESULT CProjLayer::GetActualDateRange(DATE* pdtFrom, DATE* pdtTo)
{
    if (!pdtFrom || !pdtTo) return E_POINTER;
    bool any = false;
    double lo = 0, hi = 0;
    DATE from = 0, to = 0;
    const auto take = [&](DATE a, DATE b) {
        // Compared as linear values, because OLE dates before 1899-12-30 run backwards within a
        // day, but the dates handed out are the original ones. `any` lets the first entry in
        // whatever its value, so the zeros lo and hi start with do not count.
        const double la = DateToLinear(a), lb = DateToLinear(b);
        if (!any || la < lo) lo = la, from = a;
        if (!any || lb > hi) hi = lb, to = b;
        any = true;
    };
    ComPtr<IPlanwork> plan = as<IPlanwork>(document_);
    ComPtr<IQTimeScale> scale = as<IQTimeScale>(document_);
    LONG show = 1;
    if (plan) plan->get_IsShowHoliday(&show);
    each_node([&](IProjNode* node) {
        DATE d = 0;
        LONG event = 0;
        node->get_Date(&d);
        node->get_IsEvent(&event);
        DATE end = d;
        // An event takes up its whole unit of the time scale, so its end is where the next unit
        // starts. If the document or its scale cannot tell, the event counts as a moment like
        // other nodes.
        if (event && plan && scale) {
            LONG id = 0;
            if (SUCCEEDED(scale->GetID(d, show, &id))) scale->GetTime(id + 1, show, &end);
        }
        take(d, end);
    });
    ForEachMember(comments_.get(),
                  [&](IUnknown* comment) { take(DateByName(comment, u"StartDate"), DateByName(comment, u"EndDate")); });
    *pdtFrom = any ? from : 0;
    *pdtTo = any ? to : 0;
    return any ? S_OK : S_FALSE;
}

HRESULT CProjLayer::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    // Must stand as a named local: it has to last until clone_object has returned.
    LeaderCloneScope cloning;  // the leaders of the layer's nodes and activities save as held
    return clone_object(controlling_unknown(), ppUnk);
}

}  // namespace schedra
