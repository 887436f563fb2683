// The property pane's edits: a changed item is written into the edited draw object (the single
// selected object, or every selected object through the multi-selection record) as one change
// step of the view's history, or, for the paper items, resizes the form through the control.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/ui/service.h>

#include <optional>
#include <tablonstore/draw_position.h>
#include <tablonstore/iqdrawobj.h>

#include "main_frame.h"
#include "paper_size.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "tablon_undo_step.h"
#include "tablonx_view.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;
namespace id = prop_id;

namespace {

constexpr char16_t kResizeFont[] = u"フォントの大きさを変更しますか";
constexpr char16_t kOutOfRange[] = u"指定できる大きさの範囲を超えています";
constexpr char16_t kPositionOutOfRange[] = u"指定できる位置の範囲を超えています（用紙の中の座標を 0.1mm 単位で指定してください）";
// Paper sizes a form takes, in 0.1 mm (10 mm to 3200 mm).
constexpr LONG kPaperMin = 100, kPaperMax = 32000;

// The line widths of 枠線の太さ by the first three characters of the choice, in 0.1 mm.
struct WidthChoice {
    const char16_t* text;
    // The value handed to put_LineWidth, in 0.1 mm, so 12 is 1.2 mm.
    SHORT width;
};
constexpr WidthChoice kWidthChoices[] = {{u"0.1", 1},  {u"0.2", 2},  {u"0.3", 3},  {u"0.5", 5},  {u"0.7", 7},
                                         {u"1.0", 10}, {u"1.2", 12}, {u"1.5", 15}, {u"2.0", 20}, {u"3.0", 30}};
// The place in this array is the number written by put_LineType, 0 to 4. The choice なし is not
// here: it is written as type 5 with the frame turned off.
constexpr const char16_t* kLineTypeTexts[] = {u"実線", u"点線", u"破線", u"一点鎖線", u"二点鎖線"};

// The value as a number of the given type; nullopt when it cannot be converted.
template <typename T> std::optional<T> number_of(const platform::Variant& value, VARTYPE vt)
{
    // The conversion changes a variant in place, so it works on a copy and leaves the caller's
    // value as it was.
    platform::Variant copy(value);
    if (FAILED(copy.change_type(vt))) return std::nullopt;
    // The member read must match the type converted to: a two-byte T goes with VT_I2, a LONG with
    // VT_I4, as the callers here pair them.
    if constexpr (sizeof(T) == 2)
        return static_cast<T>(copy.get().iVal);
    else
        return static_cast<T>(copy.get().lVal);
}

std::u16string text_of(const platform::Variant& value)
{
    return value.as_string();
}

}  // namespace

// Picks the object that receives the edit: with more than one selected it is the multi-selection
// record, otherwise the held selection asked for its IQDrawObj. The result is null when either
// gives none, and the caller must test it.
ComPtr<IQDrawObj> CPropertiesWnd::edited_object(SHORT selected)
{
    ComPtr<IQDrawObj> object;
    if (selected > 1) {
        if (FAILED(m_pMultiSel->QueryDrawObj(object.put()))) object.reset();
        return object;
    }
    if (m_pHeldSelection) m_pHeldSelection->QueryInterface(IID_IQDrawObj, object.put_void());
    return object;
}

LRESULT CPropertiesWnd::OnPropertyChanged(PropertyGridProperty* prop)
{
    if (!m_pView || !prop) return 0;
    // Stays 0 when the control does not answer; the edit then goes to the held selection, but the
    // position items, which require exactly one selected object, write nothing.
    SHORT selected = 0;
    m_pView->get_SelCount(&selected);
    const int item_id = static_cast<int>(prop->GetData());
    const platform::Variant value(prop->GetValue());
    // The count is raised for the whole edit, message boxes and list rebuilds included. The early
    // returns are all inside the two helpers, so each of them still comes back through the
    // decrement.
    ++m_nInEditor;
    if (item_id == id::kPaperKind || item_id == id::kPaperWidth || item_id == id::kPaperHeight)
        apply_paper_edit(prop, item_id, value);
    else
        apply_object_edit(prop, item_id, selected, value);
    --m_nInEditor;
    return 0;
}

void CPropertiesWnd::apply_object_edit(PropertyGridProperty* prop, int item_id, SHORT selected,
                                       const platform::Variant& value)
{
    // The groups and ids without an item write nothing, not even a refresh.
    if (item_id < id::kLeft || item_id > id::kTextColor || item_id == id::kStyle || item_id == id::kCornerSize ||
        item_id == id::kFormat + 1)
        return;
    // The object is fetched before anything is checked or recorded; without one the edit ends with
    // no history step and no refresh.
    ComPtr<IQDrawObj> object = edited_object(selected);
    if (!object) return;
    ComPtr<IUnknown> unknown;
    object->QueryInterface(IID_IUnknown, unknown.put_void());
    IQDrawObj& o = *object;
    const std::u16string text = text_of(value);
    bool update_cache = false;
    bool rebuild = false;
    // Evaluated where a colour is written. A colour item is asked for its own colour; for another
    // kind of item the value is read as a number.
    const auto color = [&] {
        COLORREF rgb = static_cast<COLORREF>(value.as_long());
        if (auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(prop)) rgb = item->GetColor();
        return static_cast<OLE_COLOR>(rgb);
    };
    // The position checks run before the change is recorded, so a refused side shows its message,
    // goes back to its original value and leaves no step in the history.
    if (item_id >= id::kLeft && item_id <= id::kBottom && selected == 1) {
        // A side off the paper would leave the object where it can be neither seen nor clicked.
        const auto side = number_of<LONG>(value, VT_I4);
        LONG width = 0, height = 0;
        m_pView->get_PaperWidth(&width);
        m_pView->get_PaperHeight(&height);
        const LONG limit = item_id == id::kLeft || item_id == id::kRight ? width : height;
        // On a paper 2100 wide, a right side of 2100 is accepted and 2101 or -1 refused. A limit
        // of 0 means that the paper size could not be read; then negative values alone are
        // refused.
        if (side && (*side < 0 || (limit > 0 && *side > limit))) {
            AfxMessageBox(kPositionOutOfRange, MB_OK);
            prop->ResetOriginalValue();
            return;
        }
        // A box whose left passes its right (or top its bottom) is drawn inside out and loses its
        // text. A line (kinds 1 to 3) runs from its first point to its second either way.
        RECT at{};
        SHORT kind = 0;
        o.GetPosition(&at);
        o.get_Type(&kind);
        // The conditional chain yields the rectangle's member itself, so the assignment replaces
        // the typed side and leaves the other three as the object has them.
        if (side) (item_id == id::kLeft    ? at.left
                   : item_id == id::kRight ? at.right
                   : item_id == id::kTop   ? at.top
                                           : at.bottom) = *side;
        // Only the axis of the side typed: a box saved inside out along the other one can still
        // be mended a side at a time.
        const bool across = item_id == id::kLeft || item_id == id::kRight;
        // With a right side of 800, typing 900 as the left side of a box is refused here, although
        // 900 lies on the paper.
        if (side && tablonstore::SidesInverted(kind, across ? at.left : at.top, across ? at.right : at.bottom)) {
            AfxMessageBox(tablonstore::kPositionInverted, MB_OK);
            prop->ResetOriginalValue();
            return;
        }
    }
    // The writes run in this callback, which holds its locals by reference. It sets update_cache
    // and rebuild, which are read after the call has returned.
    apps_common::RecordedSelectionChange(m_pView.get(), unknown.get(), [&] {
        switch (item_id) {
        case id::kLeft:
        case id::kRight:
        case id::kTop:
        case id::kBottom: {
            const auto side = number_of<LONG>(value, VT_I4);
            // Sides are written for a single object alone: one rectangle given to a whole
            // selection would put its objects on top of each other.
            if (selected != 1 || !side) break;
            RECT at{};
            o.GetPosition(&at);
            (item_id == id::kLeft    ? at.left
             : item_id == id::kRight ? at.right
             : item_id == id::kTop   ? at.top
                                     : at.bottom) = *side;
            o.SetPosition(&at);
            break;
        }
        case id::kLinkFlag:
            // The link flag shows or hides ハイパーリンク.
            o.put_WithURL(text == u"ハイパーリンク付" ? 1 : 0);
            rebuild = true;
            break;
        case id::kURL:
            o.put_URL(platform::Bstr(text).get());
            break;
        case id::kEditGuard:
            // The test is for the protected text, so any other text leaves the object editable.
            // The pane's flag row shows the same two texts, and a change to one must be made in
            // both places.
            o.put_WithEdit(text == u"編集不可" ? 0 : 1);
            break;
        case id::kFrameFlag:
            o.put_WithFrame(text == u"枠線あり" ? 1 : 0);
            rebuild = true;
            break;
        case id::kLineType:
            // なし is two writes: the frame goes off and the type becomes 5, the number the pane's
            // list shows as なし.
            if (text == u"なし") {
                o.put_WithFrame(0);
                o.put_LineType(5);
                update_cache = true;
                break;
            }
            // Choosing a real line style also turns the frame on, even if it was off before. A
            // text that matches none of the five leaves the type unchanged.
            o.put_WithFrame(1);
            for (SHORT i = 0; i < 5; ++i)
                if (text == kLineTypeTexts[i]) {
                    o.put_LineType(i);
                    update_cache = true;
                }
            break;
        case id::kLineWidth:
            // The first three characters decide: "1.0 mm" matches "1.0" and writes 10. A text
            // shorter than that, even an empty one, matches nothing and writes no width.
            for (const WidthChoice& c : kWidthChoices)
                if (text.compare(0, 3, c.text) == 0) {
                    o.put_LineWidth(c.width);
                    update_cache = true;
                    break;
                }
            break;
        case id::kFrameColor:
            o.put_FrameColor(color());
            update_cache = true;
            break;
        case id::kFillFlag:
            // Transparent clears the fill pattern together with the flag; turning the fill on
            // again sets the flag and leaves the pattern as it stands.
            if (text == u"透明") {
                o.put_WithFill(0);
                o.put_FillPattern(0);
            } else {
                o.put_WithFill(1);
            }
            update_cache = true;
            rebuild = true;
            break;
        case id::kFillColor:
            o.put_BackColor(color());
            update_cache = true;
            break;
        case id::kCornerFlag:
            o.put_WithCorner(text == u"コーナーあり" ? 1 : 0);
            rebuild = true;
            break;
        case id::kCornerX:
        case id::kCornerY:
            if (const auto n = number_of<SHORT>(value, VT_I2))
                (item_id == id::kCornerX ? o.put_CornerX(*n) : o.put_CornerY(*n));
            break;
        case id::kTextFlag:
            if (text == u"文字列あり") {
                LONG has_font = 0;
                o.get_HasFont(&has_font);
                ComPtr<IFontDisp> font = has_font == 0 ? NewTextFont(m_pView.get()) : nullptr;
                if (font) {
                    o.put_WithText(1);
                    o.put_TextFont(font.get());
                }
            } else {
                o.put_WithText(0);
            }
            rebuild = true;
            break;
        case id::kText:
            o.put_Text(platform::Bstr(text).get());
            break;
        case id::kTextAlign:
            // The label is turned back into its code through the same table that fills the row's
            // choices, so the two cannot drift apart.
            for (const AlignLabel& a : kAlignLabels)
                if (text == a.label) o.put_TextAlign(a.code);
            break;
        case id::kDate: {
            LONG system = 0;
            o.get_System(&system);
            auto* item = dynamic_cast<apps_common::CQPropertyGridDateProperty*>(prop);
            if (system != 0) {
                // A system date is its host's: the item shows the element's date again.
                if (item) item->ResetOriginalValue();
                break;
            }
            // An invalid date is not written; the element keeps the one it had.
            if (item && item->GetDate().valid()) o.put_Date(item->GetDate().value());
            break;
        }
        case id::kFormat:
            o.put_DateFormat(platform::Bstr(text).get());
            break;
        case id::kFontName:
            o.put__fontName(platform::Bstr(text).get());
            update_cache = true;
            break;
        case id::kFontSize:
            if (const auto n = number_of<SHORT>(value, VT_I2)) {
                o.put__fontSize(*n);
                update_cache = true;
            }
            break;
        case id::kBold:
        case id::kItalic:
        case id::kUnderline:
        case id::kStrike: {
            // The four style rows share this case. はい turns the style on and any other text turns
            // it off; the tests below write the one style whose row was changed.
            const LONG on = text == u"はい" ? 1 : 0;
            if (item_id == id::kBold) o.put__fontBold(on);
            if (item_id == id::kItalic) o.put__fontItalic(on);
            if (item_id == id::kUnderline) o.put__fontUnderline(on);
            if (item_id == id::kStrike) o.put__fontStrike(on);
            update_cache = true;
            break;
        }
        case id::kTextColor:
            o.put_TextColor(color());
            update_cache = true;
            break;
        default:
            break;
        }
    });
    // The cache is brought up to date once, after all writes of the step are done, and ahead of
    // the refresh.
    if (update_cache) o.UpdateCache();
    // The rebuild waits until the values are written, because the groups are filled by reading the
    // object again. From here on prop must not be used: the list it came from has been made anew.
    if (rebuild) RebuildPropertyList();
    m_pView->Refresh();
    // An edit in the pane routes no command through the frame: the bar's design controls (the
    // font-name box, say) read the selection again at the next idle step.
    if (CMainFrame* frame = MainFrame()) frame->MarkRibbonStale();
}

void CPropertiesWnd::apply_paper_edit(PropertyGridProperty* prop, int item_id, const platform::Variant& value)
{
    if (item_id == id::kPaperKind) {
        // Without the main window a change of the paper kind is ignored.
        if (!has_main_window()) return;
        const std::u16string text = text_of(value);
        const bool custom = text == apps_common::kCustomPaperName;
        // The width and height rows can be typed into only while the custom paper is chosen.
        // Choosing the custom paper resizes nothing by itself; that happens when one of the two
        // rows is edited.
        for (int size_id : {id::kPaperWidth, id::kPaperHeight})
            if (PropertyGridProperty* size = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(size_id), TRUE))
                size->AllowEdit(custom ? TRUE : FALSE);
        if (!custom) {
            // A kind of -1 survives if the name is not understood; PaperSizeFromKind then answers
            // 0 × 0 and the form keeps its size.
            short kind = -1;
            int orientation = 1;
            apps_common::ParsePaperName(text, &kind, &orientation);
            const SIZE size = PaperSizeFromKind(kind, orientation != 0);
            // The rows show millimetres, the form counts tenths, hence the factor 10. A row that
            // is absent or holds no number gives -1, which equals no paper side, so the resize
            // goes ahead.
            const auto shown_tenths = [this](int size_id) -> LONG {
                PropertyGridProperty* r = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(size_id), TRUE);
                const auto n = r ? number_of<LONG>(r->GetValue(), VT_I4) : std::nullopt;
                return n ? *n * 10 : -1;
            };
            // Choosing the paper already shown asks nothing: A4 lying is 2970 × 2100, which equals
            // rows of 297 and 210.
            if (size.cx > 0 && size.cy > 0 &&
                !(size.cx == shown_tenths(id::kPaperWidth) && size.cy == shown_tenths(id::kPaperHeight))) {
                // The answer decides the font flag alone. The form is resized either way.
                const int answer = AfxMessageBox(kResizeFont, MB_YESNO);
                m_pView->SetAspect(size.cx, size.cy, answer == IDYES ? 1 : 0);
                RebuildPropertyList();
            }
        }
        m_pView->Refresh();
        return;
    }
    const auto typed = number_of<LONG>(value, VT_I4);
    // Widened before the multiplication: 300,000,000 typed would be 3,000,000,000 tenths, more
    // than a LONG holds. A value that is no number becomes -1 and fails the range check below.
    const long long tenths = typed ? static_cast<long long>(*typed) * 10 : -1;
    // SetAspect takes both sides, so the one not typed is read from the form; if that fails it is
    // taken as 100 tenths, the smallest side allowed.
    LONG other = 100;
    if (FAILED(item_id == id::kPaperWidth ? m_pView->get_PaperHeight(&other) : m_pView->get_PaperWidth(&other)))
        other = 100;
    // Typing 10 gives 100 and 3200 gives 32000, both accepted; 9 and 3201 are refused. Passing
    // this check also proves that typed holds a number, which the lines below rely on.
    if (tenths < kPaperMin || tenths > kPaperMax) {
        AfxMessageBox(kOutOfRange, MB_OK);
        prop->ResetOriginalValue();
        return;
    }
    // The accepted number becomes the row's original value, so a later refused entry falls back to
    // it and not to an older size.
    prop->SetOriginalValue(platform::Variant(*typed));
    const LONG width = item_id == id::kPaperWidth ? static_cast<LONG>(tenths) : other;
    const LONG height = item_id == id::kPaperWidth ? other : static_cast<LONG>(tenths);
    const int answer = AfxMessageBox(kResizeFont, MB_YESNO);
    m_pView->SetAspect(width, height, answer == IDYES ? 1 : 0);
    m_pView->Refresh();
}

}  // namespace tablonx
