// The activity category of the property pane: the font and link shared by the objects selected
// in the network, the selected activities' data and drawing attributes, and those of the selected
// nodes and comments. Several selected objects are read and written through the network view
// control, which reduces them to common values (-1 where they differ) and keeps its own undo
// step; one selected activity, node or comment gives its own values, and its data are written
// to it under the pane's undo step.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <arrowpane/iprojview.h>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <ctime>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <string>

#include "doc_undo_step.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_strings.h"
#include "property_pane_values.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridColorProperty;
using platform::frame::PropertyGridProperty;
namespace v = pane_values;

// Named, not anonymous: the sources are compiled together and the other categories have helpers
// of the same names.
namespace activity_rows {

// Stands for a value on which the selected objects differ. It is display text only: the handlers
// in ApplyActivityProperty either test for it or fail to find it among their options, so it is not
// written back as a value.
constexpr char16_t kMixed[] = u"*****";
constexpr char16_t kError[] = u"エラー";
constexpr char16_t kOther[] = u"その他...";
// Half a second as a fraction of a day: 0.5 / 86400 = 0.000005787. Dates are handled here as day
// counts in doubles, so date comparisons and day differences allow this much for rounding.
constexpr double kActHalfSecond = 5.787037037037037e-6;

// Yes comes first, so the index is the opposite of the flag's value. The rows pick the entry
// explicitly and do not go through code_text.
constexpr const char16_t* kYesNo[] = {u"はい", u"いいえ"};
// Suggestions only: the size row can be typed in, and any whole number from 1 to 32767 is
// accepted.
constexpr const char16_t* kFontSizes[] = {u"6",  u"8",  u"9",  u"10", u"11", u"12", u"14", u"16",
                                          u"18", u"20", u"24", u"28", u"32", u"48", u"72"};
// The position in the list is the shape code, both when showing it through code_text and when
// writing it through pick. Reordering or inserting an entry would change what existing activities
// show.
constexpr const char16_t* kActShapes[] = {u"直線",         u"円弧上",       u"円弧下",      u"両固定(L字)",
                                          u"両固定(逆L)", u"前固定(L字)", u"後固定(逆L)"};
// The position is the line type code of an activity. The frames of comments number their types
// differently: 点線 is 1 here but 2 in kFrameLines, so the two lists cannot stand in for each other.
constexpr const char16_t* kLineTypes[] = {u"実線", u"点線", u"一点鎖線", u"二重線", u"波線", u"太線"};
// Offered for activity lines and comment frames alike. Width codes are converted by v::width_text
// and v::width_from_text instead of by position in this list, so a new entry has to be understood
// by both of them.
constexpr const char16_t* kWidths[] = {u"0.1 mm", u"0.2 mm", u"0.3 mm", u"0.5 mm", u"0.7 mm",
                                       u"1.0 mm", u"1.2 mm", u"1.5 mm", u"2.0 mm", u"3.0 mm"};
constexpr const char16_t* kBarEnds[] = {u"標準", u"矢形", u"ラウンド", u"セリフ"};
constexpr const char16_t* kBarHeightTexts[] = {u"極太", u"太い", u"標準", u"細い", u"極細"};
// Runs parallel to kBarHeightTexts: the text at an index names the height at the same index, so 標準
// is 50. The height itself is what gets stored, not the index; both arrays must change together.
constexpr SHORT kBarHeights[] = {100, 75, 50, 30, 25};
// The order carries meaning: 0 is the single colour, 1 to 8 the gradients, 9 to 14 the hatchings
// and 15 transparent. fill_index and the handler of row 187 both count on these ranges.
constexpr const char16_t* kFills[] = {u"単一色",           u"グラデーション(1)", u"グラデーション(2)",
                                      u"グラデーション(3)", u"グラデーション(4)", u"グラデーション(5)",
                                      u"グラデーション(6)", u"グラデーション(7)", u"グラデーション(8)",
                                      u"ハッチング(1)",     u"ハッチング(2)",     u"ハッチング(3)",
                                      u"ハッチング(4)",     u"ハッチング(5)",     u"ハッチング(6)",
                                      u"透明"};
// The position is the node's shape code, in both directions.
constexpr const char16_t* kNodeShapes[] = {u"標準",   u"標準文字付", u"円形",   u"円形塗潰",
                                           u"逆三角", u"逆三角塗潰", u"三角",   u"三角塗潰",
                                           u"四角",   u"四角塗潰",   u"文字のみ"};
// The nine text positions in option order; a node stores them as 0, 8, 1 … 7, a comment as
// row × 256 + column.
constexpr const char16_t* kPositions[] = {u"左端上", u"中央上", u"右端上", u"左端中", u"中央中",
                                          u"右端中", u"左端下", u"中央下", u"右端下"};
// Suggestions for a row that can also be typed in. The chosen or typed text goes to the nodes as
// it stands, so the order here has no meaning.
constexpr const char16_t* kDateFormats[] = {u"%y年%mm月%dd日", u"%Y年%mm月%dd日",   u"%ge年%mm月%dd日",
                                            u"%gge年%mm月%dd日", u"%ggge年%mm月%dd日", u"%y-%mm-%dd",
                                            u"%Y-%mm-%dd",     u"%y/%mm/%dd",       u"%Y/%mm/%dd",
                                            u"%y-%mm-%dd(%a)"};
constexpr const char16_t* kCmtEnds[] = {u"標準", u"矢形", u"ラウンド"};
// The position is the line type passed to and read from a comment's frame; なし is an ordinary code,
// 5, and not a missing value.
constexpr const char16_t* kFrameLines[] = {u"実線", u"破線", u"点線", u"一点鎖線", u"二点鎖線", u"なし"};
// The format given to the selected nodes when they are switched to showing their date; it replaces
// whatever format they had before. It is also one of kDateFormats.
constexpr char16_t kDateFormatChosen[] = u"%Y/%mm/%dd";

constexpr char16_t kBadSize[] = u"指定できる大きさの範囲を超えています";
constexpr char16_t kBadRatio[] = u"設定できる数値(0-100)の範囲外です";
constexpr char16_t kBadDates[] = u"異常な日付が設定されたため変更できません";
constexpr char16_t kOutsidePeriod[] = u"プロジェクトの期間外となるため変更できません";

// The descriptions of the rows, by data id.
const char16_t* help_of(int id)
{
    // The ids are those the rows carry as item data and ApplyActivityProperty switches on. A row
    // whose id has no case here still works but gets an empty description.
    switch (id) {
    case 157: return u"選択しているデータのフォント種類の表示します。また、ドロップダウンリストからフォント種類を選択し変更します。";
    case 158: return u"選択しているデータのフォントサイズの表示します。また、リストからフォントサイズを選択または直接数値を入力し変更します。";
    case 159: return u"選択しているデータが太字選択か否かを表示します。はい・いいえの切替で変更可能です。";
    case 160: return u"選択しているデータが斜体選択か否かを表示します。はい・いいえの切替で変更可能です。";
    case 161: return u"選択しているデータが下線選択か否かを表示します。はい・いいえの切替で変更可能です。";
    case 162: return u"選択しているデータが打消線選択か否かを表示します。はい・いいえの切替で選択可能です。";
    case 163: return u"選択しているデータのフォントの色を表示します。また、カラーポップアップから変更可能です。";
    case 164: return u"選択しているデータに設定されているリンクデータを表示します。";
    case 166: return u"作業線を１本選択しているとき、作業名（作業線の名称）を表示します。このエリアから作業名の変更が行えます。";
    case 167: return u"作業線を１本選択しているとき作業開始日を表示します。";
    case 168: return u"作業線を１本選択しているとき作業終了日を表示します。";
    case 169: return u"作業線を１本選択しているとき作業開始日から終了日までのカレンダー上の日数を表示します。";
    case 170: return u"作業線を１本選択しているとき作業線開始日から終了日までのカレンダー上の日数からその期間に含まれる休日日数を除いた日数を表示します。";
    case 171: return u"作業線を１本選択しているとき、その作業線に設定されている所要日数を表示します。";
    case 172: return u"作業線を１本選択しているとき、その作業線に設定されている費用を表示します。";
    case 173: return u"作業線を１本選択しているとき、その作業線に設定されている進捗率を表示します。";
    case 174: return u"選択している作業線表示の縦書き・横書きを表示します。作業線複数選択時に表示が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 175: return u"選択している作業線作業日数の固定または非固定の選択状況を表示します。作業線複数選択時に表示が混在しているときは*****と表示します。また、リストを選択し変更可能です。";
    case 176: return u"選択している作業線に含まれる休日について、工程計算上の「休日」（休日考慮）または「稼働」（休日無視）の選択状況を表示します。作業線複数選択時に選択が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 177: return u"選択している作業線の所要日数について、工程計算の結果を休日計算フラグにて休日考慮を選択時は実働日数、休日無視を選択時は暦日日数と同日数と連動または非連動の選択状況を表示します。作業線複数選択時に選択が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 179: return u"選択している作業線の形状を表示します。作業線複数選択時に形状が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 180: return u"選択している作業線の線種を表示します。作業線複数選択時に線種が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 181: return u"選択している作業線の太さを表示します。作業線複数選択時に太さが混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 182: return u"選択している作業線がネットワークのときは線の色、バーチャートのときは枠線の色を表示します。作業線複数選択時に色が混在しているときは■[0,0,0]と表示します。また、カラーポップアップから変更可能です。";
    case 184: return u"選択している作業線のバー左端の形状を表示します。選択している形状はバーチャート作業線に反映します。作業線複数選択時に左端部の形状が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 185: return u"選択している作業線のバー右端の形状を表示します。選択している形状はバーチャート作業線に反映します。作業線複数選択時に右端部の形状が混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 186: return u"選択している作業線のバーの太さを表示します。選択している太さはバーチャート作業線に反映します。作業線複数選択時にバーの太さが混在しているときは*****と表示します。また、リストから選択し変更可能です。";
    case 187: return u"選択している作業線のバーの塗潰パターンを表示します。選択している塗潰パターンはバーチャート作業線に反映します。作業線複数選択時にバーの太さが混在しているときは単一色と表示します。また、リストから選択し変更可能です。";
    case 188: return u"選択している作業線のバー塗潰色を表示します。選択している塗潰色はバーチャート作業線に反映します。作業線複数選択時にバーの塗潰色が混在しているときは■[0,0,0]と表示します。また、ダイアログボックスから変更可能ですが、バーの枠線も同じ色になります。枠線の変更は工程カテゴリ作業線の色、またはホームリボンネットワークとバーの枠内線の色から変更します。";
    case 189: return u"選択している作業線のバー背景色を表示します。選択している背景色はバーチャート作業線塗潰パターンがハッチング選択時に反映します。作業線複数選択時にバーの背景色が混在しているときは■[0,0,0]と表示します。また、カラーポップアップからの変更可能です。";
    case 190: return u"選択している作業線の影の設定について表示します。影はバーチャート作業線に反映します。作業線複数選択時に影の設定が混在しているときは*****と表示します。またリストから影付き・影なしを選択できます。";
    case 191: return u"選択している作業線の影（横）を表示します。影の設定は選択しているバーチャート作業線の影（横）反映します。作業線複数選択時に影の大きさ（横）が混在しているときは0と表示します。また、数値の変更は可能です。";
    case 192: return u"選択している作業線の影（縦）を表示します。影の設定は選択しているバーチャート作業線の影（縦）に反映します。作業線複数選択時に影の大きさ（縦）が混在しているときは0と表示します。また、数値の変更は可能です。";
    case 193: return u"選択している作業線の影の色を表示します。影の色は選択しているバーチャート作業線に反映します。作業線複数選択時に影の色が混在しているときは■[0,0,0]と表示します。また、ダイアログボックスからの変更可能です。";
    case 195: return u"1つの結合点を選択しているとき注釈（文字入力）データを表示します。このエリア内にて文字データの変更は可能です。";
    case 196: return u"１つの結合点を選択しているとき日付データを表示します。ポップアップカレンダーから日付を変更し結合点表示の変更可能です。";
    case 197: return u"選択している結合点の表示を日付または注釈どちらを選択しているか表示します。結合点複数選択時に日付と注釈が混在しているときは*****と表示します。また、リストから変更可能です。";
    case 198: return u"日付表示を選択している結合点の日付表示フォーマットを表示します。日付表示を選択している結合点を複数選択時は最後に設定した日付表示フォーマットを表示します。また、リストから変更可能です。";
    case 199: return u"選択している結合点の文字方向（縦書きまたは横書き）を表示します。結合点複数選択時に文字方向が混在しているときは*****と表示します。また、リストから変更可能です。";
    case 200: return u"選択している結合点が日付（表示位置）の固定または非固定かを表示します。結合点複数選択時に固定と非固定が混在しているときは*****と表示します。また、リストから変更可能です。";
    case 201: return u"選択している結合点がイベント（日付中央表示）または標準かを表示します。結合点複数選択時にイベントと標準が混在しているときは*****と表示します。また、リストから変更可能です。";
    case 204: return u"選択している結合点の形状を表示します。結合点複数選択時に形状が混在しているときは*****と表示します。また、リストから変更可能です。";
    case 205: return u"選択している結合点の文字配置を表示します。結合点複数選択時に文字配置が混在しているときは*****と表示します。また、リストから変更可能です。";
    case 207: return u"注釈の内容を編集する";
    case 208: return u"注釈の開始日";
    case 209: return u"注釈の終了日";
    case 211: return u"注釈の文字の配置を指定します";
    case 213: return u"注釈枠線の線種を指定します";
    case 214: return u"注釈枠線の太さを指定します";
    case 215: return u"注釈枠線の色を指定します";
    case 216: return u"注釈の内部を塗潰すか否かを指定します";
    case 217: return u"注釈の内部を塗潰す色を指定します";
    case 219: return u"注釈の左端形状を設定します";
    case 220: return u"注釈の右端形状を設定します";
    default: return u"";
    }
}

// Asks an object for another interface. A null object or one without the interface gives an empty
// pointer instead of an error, so callers test the result; the reference obtained belongs to the
// returned ComPtr.
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

// A code's text among the options in code order; any other code shows "*****".
template <std::size_t N> std::u16string code_text(const char16_t* const (&texts)[N], int code)
{
    // With kLineTypes, code 2 gives 一点鎖線, while -1 and 6 both give "*****". Values beyond the list
    // therefore look the same as a mixed selection.
    return code >= 0 && static_cast<std::size_t>(code) < N ? texts[code] : kMixed;
}

// A flag of the selection: -1 mixed, 0 and 1 their texts, anything else (where asked) an error.
std::u16string flag_text(int flag, const char16_t* off, const char16_t* on, bool error_otherwise = false)
{
    if (flag == -1) return kMixed;
    if (flag == 0) return off;
    if (flag == 1) return on;
    // The rows of nodes and comments ask for the error text; those of activities leave it out and
    // show an unexpected flag, such as 2, as mixed.
    return error_otherwise ? kError : kMixed;
}

// Base of the other row builders. The id becomes the item data, by which follow_up later finds a
// row again, and also selects the description. Editable concerns typing into the cell.
std::unique_ptr<PropertyGridProperty> row(int id, const char16_t* name, platform::Variant value, bool editable)
{
    auto r = std::make_unique<PropertyGridProperty>(name, std::move(value), help_of(id), static_cast<DWORD_PTR>(id));
    r->AllowEdit(editable ? TRUE : FALSE);
    return r;
}

// A row whose value is picked from a list and not typed. The value shown need not be one of the
// options, which is how "*****" can appear without being offered as a choice.
template <std::size_t N>
std::unique_ptr<PropertyGridProperty> list_row(int id, const char16_t* name, std::u16string value,
                                               const char16_t* const (&options)[N])
{
    auto r = row(id, name, platform::Variant(value), false);
    for (const char16_t* o : options)
        r->AddOption(o, TRUE);
    return r;
}

// The order of the two texts is only the order in the drop-down and says nothing about which is 0
// and which is 1. That is settled by flag_text when reading and by the flag lambda when writing.
std::unique_ptr<PropertyGridProperty> pair_row(int id, const char16_t* name, std::u16string value,
                                               const char16_t* first, const char16_t* second)
{
    const char16_t* const options[] = {first, second};
    return list_row(id, name, std::move(value), options);
}

std::unique_ptr<PropertyGridProperty> color_row(int id, const char16_t* name, OLE_COLOR color, bool other = true)
{
    // An OLE_COLOR may name a system colour instead of holding RGB, so it is translated before the
    // grid gets it. If the translation fails, the row shows black.
    COLORREF rgb = 0;
    OleTranslateColor(color, nullptr, &rgb);
    auto r = std::make_unique<CQPropertyGridColorProperty>(name, rgb, help_of(id), static_cast<DWORD_PTR>(id));
    if (other) r->EnableOtherButton(kOther, TRUE, TRUE);
    return r;
}

// The limits are those of the spin buttons. The handlers check the value once more with limits of
// their own, which are not the same: the durations spin from -32000 but negative ones are refused
// there.
std::unique_ptr<PropertyGridProperty> spin_row(int id, const char16_t* name, platform::Variant value, int low,
                                               int high, bool typing = true)
{
    auto r = row(id, name, std::move(value), typing);
    r->EnableSpinControl(TRUE, low, high);
    return r;
}

platform::DateTime now_date()
{
    // The current local time, used to prefill date rows for when an object gives no date. The tm
    // fields count years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return platform::DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec);
}

// The fill index of the grid joined from a fill kind and pattern.
int fill_index(int kind, int pattern)
{
    // Kind 1 with patterns 0 to 7 lands on 1 to 8, kind 2 with 0 to 5 on 9 to 14. Hatching pattern
    // 2 is thus index 11, ハッチング(3). A mixed kind of -1 falls through to 0, so such a selection
    // shows the single colour and not "*****".
    if (kind == 1) return pattern + 1;
    if (kind == 2) return pattern + 9;
    if (kind == 3) return 15;
    return 0;
}

// The option index of a node's stored text position, and back.
int node_position_option(int code)
{
    // Code 8 sits between codes 0 and 1 in option order, so codes 1 to 7 move up by one: code 3
    // becomes option 4, 中央中. Callers must rule out codes beyond 8 first, as the result indexes
    // kPositions.
    if (code == 0) return 0;
    if (code == 8) return 1;
    return code + 1;
}
SHORT node_position_code(int option)
{
    // Exact inverse of node_position_option: option 4 gives code 3 and option 8 gives code 7. If
    // one of the two changes, the other must follow, or a position would move by merely being
    // picked again.
    if (option == 0) return 0;
    if (option == 1) return 8;
    return static_cast<SHORT>(option - 1);
}

// The option index of a comment's stored text position (row × 256 + column); -1 for "*****".
int comment_position_option(SHORT code)
{
    // Tested before the bytes are taken apart, since a mixed -1 would otherwise read as row 255
    // and column 255 and end up as the top left position.
    if (code < 0) return -1;
    int row_of = (code >> 8) & 0xFF;
    int column = code & 0xFF;
    // Row 3 has no option and shows as mixed; higher rows count as row 0 and unknown columns as
    // column 0. The result therefore stays within -1 to 8. For example 258 is row 1, column 2, so
    // option 5, 右端中.
    if (row_of == 3) return -1;
    if (row_of > 3) row_of = 0;
    if (column != 1 && column != 2) column = 0;
    return row_of * 3 + column;
}

std::u16string duration_unit(IPlanwork* project)
{
    // Stays 0, and so gives days, when the project offers no time scale or the call leaves it
    // alone.
    SHORT unit = 0;
    if (auto scale = face_of<IQTimeScale>(project)) scale->get_TimeUnit(&unit);
    switch (unit) {
    case 0: return u"日数";
    case 1: return u"時間";
    case 2: return u"分";
    default: return u"***";
    }
}

// The whole days between two dates, half a second toward the sign, cut toward zero.
LONG day_shift(double from, double to)
{
    const double diff = to - from;
    // Without the half second, a difference of 2.9999999 caused by rounding would be cut to 2
    // instead of 3. The allowance follows the sign, so moving back by 2.9999999 gives -3. A real
    // part of a day is dropped: 2.5 gives 2. Callers pass linear day counts, not raw DATE values.
    return static_cast<LONG>(std::trunc(diff + (diff > 0 ? kActHalfSecond : diff < 0 ? -kActHalfSecond : 0.0)));
}

// What the selection is, for the editors: the counts and the single objects.
struct Selection {
    // The counts decide which groups appear. The pointers below are set only when the count of
    // their kind is exactly one and the object has the expected interface, so a count of 1 does
    // not prove that the pointer is there.
    SHORT acts = 0, nodes = 0, comments = 0;
    ComPtr<IProjAct> act;
    ComPtr<IProjNode> node;
    ComPtr<IProjComment> comment;
};

Selection read_selection(IProjView* control)
{
    Selection s;
    // The counts come in the order activities, nodes, comments, whereas the kinds asked for below
    // are 1 for an activity, 0 for a node and 2 for a comment.
    control->GetSelectionCountEx(&s.acts, &s.nodes, &s.comments);
    const auto single = [control](SHORT kind) {
        ComPtr<IUnknown> object;
        control->GetTypedSelection(kind, object.put());
        return object;
    };
    // The temporary returned by single lives until the end of the statement, so the object is
    // still held while face_of queries it; the interface then keeps its own reference.
    if (s.acts == 1) s.act = face_of<IProjAct>(single(1).get());
    if (s.nodes == 1) s.node = face_of<IProjNode>(single(0).get());
    if (s.comments == 1) s.comment = face_of<IProjComment>(single(2).get());
    return s;
}

// The values of the selected activities.
struct ActValues {
    std::u16string name;
    platform::DateTime start, end;
    // Shown in rows 169, 170 and 171: the calendar span, the span without holidays and the
    // required amount. With several activities only work is filled, and rows for the other two are
    // not built.
    LONG term = 5, free_term = 4, work = 3;
    SHORT ratio = 10;
    double cost = 0;
    // Flags of 0 or 1, with -1 for a selection that disagrees.
    SHORT vert = 0, fix = 1, holiday = 1, sync = 0;
    SHORT shape = 5, line_type = 0, width = 2;
    OLE_COLOR line_color = 0;
    // height holds one of the values in kBarHeights, not an index; left and right are indexes into
    // kBarEnds.
    SHORT left = 0, right = 0, height = 50;
    // Kind and pattern in the pane's own numbering, which fill_index joins: kind 1 gradient, 2
    // hatching, 3 transparent, otherwise a single colour.
    SHORT fill = 0, pattern = 0;
    OLE_COLOR fill_color = 0, back_color = 0xFFFFFF;
    // Mixed until a read succeeds. The rows for offset and colour appear only at 1.
    SHORT shadow = -1;
    // Nonzero while the selected activities agree on the value. They stay 1 for a single activity,
    // which has nothing to disagree with.
    LONG shadow_x_same = 1, shadow_y_same = 1, shadow_color_same = 1;
    SHORT shadow_x = 0, shadow_y = 0;
    OLE_COLOR shadow_color = 0x404040;
    // False when several activities have no common required amount; the row is then left blank
    // instead of showing a number that holds for only some of them.
    bool need_known = true;
};

ActValues read_single_activity(IProjAct* act)
{
    ActValues a;
    // Set first, so that an activity without a readable date, or no activity at all, still gives
    // the date rows something to display.
    a.start = a.end = now_date();
    if (!act) return a;
    platform::Bstr name;
    act->get_Name(name.put());
    a.name = name.str();
    DATE start = 0, end = 0;
    if (SUCCEEDED(act->get_StartDate(&start))) a.start = platform::DateTime(start);
    if (SUCCEEDED(act->get_EndDate(&end))) a.end = platform::DateTime(end);
    act->get_Term(&a.term);
    act->get_TermWithoutHoliday(&a.free_term);
    act->get_Work(&a.work);
    act->get_Ratio(&a.ratio);
    act->get_Cost(&a.cost);
    // The getters answer a LONG while the fields are SHORT, so the value passes through a local. A
    // getter that fails leaves the field at its initial value.
    const auto flag = [](HRESULT (STDMETHODCALLTYPE IProjAct::*get)(LONG*), IProjAct* from, SHORT& out) {
        LONG v = out;
        if (SUCCEEDED((from->*get)(&v))) out = static_cast<SHORT>(v);
    };
    flag(&IProjAct::get_IsVert, act, a.vert);
    flag(&IProjAct::get_IsFix, act, a.fix);
    flag(&IProjAct::get_IsAccrossHoliday, act, a.holiday);
    flag(&IProjAct::get_IsWorkDays, act, a.sync);
    act->get_Shape(&a.shape);
    act->get_BarLeft(&a.left);
    act->get_BarRight(&a.right);
    act->get_BarHeight1(&a.height);
    ComPtr<IUnknown> attribute;
    // Without a drawing attribute the data read so far is still returned, and the style rows show
    // the initial values.
    if (FAILED(act->get_DrawAttribute(0, attribute.put())) || !attribute) return a;
    // The frame line is the box's line object; the box itself answers for its own outline only.
    auto rect = face_of<IQRect2>(attribute.get());
    ComPtr<IUnknown> line_object;
    if (rect && SUCCEEDED(rect->get_Line(line_object.put())) && line_object) {
        if (auto line = face_of<IQLine2>(line_object.get())) line->GetProperty(&a.line_type, &a.width, &a.line_color);
    } else if (auto line = face_of<IQLine2>(attribute.get())) {
        // Reached when the attribute is no box or its box yields no line object; the attribute is
        // then asked for line properties itself.
        line->GetProperty(&a.line_type, &a.width, &a.line_color);
    }
    if (rect) {
        SHORT kind = 0;
        // Translates the box's fill kinds into the pane's: 3 becomes 2 and 5 becomes 3, the rest
        // pass unchanged. A stored 5 thus ends as index 15, 透明. Without this step hatched bars
        // would show as transparent ones.
        if (SUCCEEDED(rect->get_FillPattern(&kind))) a.fill = kind == 3 ? 2 : kind == 5 ? 3 : kind;
        rect->get_PatternExt(&a.pattern);
        rect->get_ForeColor(&a.fill_color);
        rect->get_BackColor(&a.back_color);
        VARIANT_BOOL shadow = 0;
        // VARIANT_BOOL uses -1 for true, which in this pane means mixed, so it is turned into 1.
        // If the call fails the flag stays -1 and the row shows "*****".
        if (SUCCEEDED(rect->get_IsShadow(&shadow))) a.shadow = shadow == -1 ? 1 : 0;
        rect->get_ShadowOffsetX(&a.shadow_x);
        rect->get_ShadowOffsetY(&a.shadow_y);
        rect->get_ShadowColor(&a.shadow_color);
    }
    return a;
}

ActValues read_activities(IProjView* control)
{
    ActValues a;
    // Takes the outputs the pane has no row for. It is overwritten by several calls and must not
    // be read.
    LONG unused = 0;
    control->GetSelectedActStyle(&a.vert, &a.fix, &a.holiday, &a.sync);
    // Only S_OK counts as a common value; another success code such as S_FALSE also makes the row
    // blank.
    a.need_known = control->GetSelectedActNeed(&a.work) == S_OK;
    control->GetSelectedNetAttr(&a.shape, &a.line_type, &a.width, &a.line_color, &unused);
    control->GetSelectedBarAttr(&a.fill, &a.pattern, &a.fill_color, &unused, &a.back_color, &unused);
    control->GetSelectedBarStyle(&a.left, &a.right, &a.height, &unused);
    control->GetSelectedBarShadow(&a.shadow, &a.shadow_x_same, &a.shadow_x, &a.shadow_y_same, &a.shadow_y,
                                  &a.shadow_color_same, &a.shadow_color);
    return a;
}

std::u16string bar_height_text(SHORT height)
{
    // Only exact heights have a name. A bar of height 60 shows "*****", as does a mixed selection.
    for (std::size_t i = 0; i < std::size(kBarHeights); ++i)
        if (kBarHeights[i] == height) return kBarHeightTexts[i];
    return kMixed;
}

void fill_common(PropertyGridProperty* group, IProjView* control,
                 const std::function<void(PropertyGridProperty*)>& font_names)
{
    platform::Bstr face;
    SHORT size = 0;
    LONG enabled = 0;
    // Anything but S_OK leaves out all font rows at once, while the link row at the end is added
    // regardless. enabled then separates a selection without a usable font, whose face and size
    // stay blank, from one that merely disagrees.
    if (control->GetSelectedFontAttr(face.put(), &size, &enabled) == S_OK) {
        // Objects that disagree answer no face and size 0: both show as mixed, as the other
        // values of a selection do.
        std::u16string face_text = enabled ? face.str() : std::u16string();
        if (enabled && face_text.empty()) face_text = kMixed;
        auto name = row(157, u"フォント名", platform::Variant(face_text), false);
        // The source of the font names is an optional callback; calling an empty std::function
        // would throw. Without it the row simply has no choices.
        if (font_names) font_names(name.get());
        group->AddSubItem(std::move(name));
        // Three cases: blank without a font, "*****" for differing sizes, otherwise the number.
        // The row can be typed in, unlike the face, so sizes outside the list are possible.
        auto points = row(158, u"サイズ(pt)",
                          !enabled    ? platform::Variant(u"")
                          : size == 0 ? platform::Variant(kMixed)
                                      : platform::Variant(size),
                          true);
        for (const char16_t* option : kFontSizes)
            points->AddOption(option, TRUE);
        group->AddSubItem(std::move(points));
        // Ids and getters here run parallel to the labels below, and the same ids choose the
        // matching setter in ApplyActivityProperty. An entry added or moved has to be changed in
        // all three places.
        const std::pair<int, HRESULT (STDMETHODCALLTYPE IProjView::*)(LONG*)> flags[] = {
            {159, &IProjView::get_IsSelectedFontBold},
            {160, &IProjView::get_IsSelectedFontItalic},
            {161, &IProjView::get_IsSelectedFontUnderline},
            {162, &IProjView::get_IsSelectedFontStrikethrough}};
        const char16_t* labels[] = {u"太字", u"斜体", u"下線", u"打消線"};
        for (std::size_t i = 0; i < std::size(flags); ++i) {
            // Fresh for each getter, so one that fails shows いいえ and does not repeat the answer of
            // the flag before it.
            LONG on = 0;
            (control->*flags[i].second)(&on);
            group->AddSubItem(list_row(flags[i].first, labels[i], on ? kYesNo[0] : kYesNo[1], kYesNo));
        }
        OLE_COLOR color = 0;
        LONG same = 0;
        control->GetSelectedFontColor(&color, &same);
        group->AddSubItem(color_row(163, u"フォントの色", color, false));
    }
    platform::Bstr url;
    control->GetSelectedURL(url.put());
    group->AddSubItem(row(164, u"リンク", platform::Variant(url.str()), true));
}

}  // namespace activity_rows

using namespace activity_rows;

// ---- building ----

void CPropertiesWnd::FillActivityProperties()
{
    // Each group is built apart, filled, and then moved into the root, which enters the list last.
    // Because a moved unique_ptr is empty, a group's expansion has to be set before it is handed
    // over.
    auto root = std::make_unique<PropertyGridProperty>(u"工程データ", 0);
    root->AllowEdit(FALSE);
    ComPtr<IPlanwork> project = Project();
    // The category reads the selection only; a project needs no system strings of its print form
    // to show it.
    if (!project) {
        // With no project the category is still shown, as a heading without rows.
        AddGroup(std::move(root));
        return;
    }
    auto common = std::make_unique<PropertyGridProperty>(u"共通", 155);
    auto acts = std::make_unique<PropertyGridProperty>(u"作業線", 165);
    auto nodes = std::make_unique<PropertyGridProperty>(u"結合点", 194);
    auto comments = std::make_unique<PropertyGridProperty>(u"注釈", 206);
    // The view comes from an optional callback and may be absent. Each section below tests it, so
    // without a view the four groups stay unfilled and still belong to this function at its end.
    IProjView* control = m_fnActiveControl ? m_fnActiveControl() : nullptr;
    Selection sel;
    if (control) sel = read_selection(control);
    const auto expand = [this](PropertyGridProperty* group) {
        // The open or closed state is looked up by the group's item data, so the ids given to the
        // groups also serve as keys into m_expand and should stay stable.
        group->Expand(m_expand.get(static_cast<int>(group->GetData())) != 0 ? TRUE : FALSE);
    };
    if (control && (sel.acts > 0 || sel.nodes > 0 || sel.comments > 0)) {
        fill_common(common.get(), control, m_fnFontNameOptions);
        expand(common.get());
        root->AddSubItem(std::move(common));
    }

    // ---- 作業線 ----
    if (control && sel.acts > 0) {
        const bool one = sel.acts == 1;
        // One activity is read from the object itself, several through the control. Both give the
        // same structure, so the style rows below need not know which it was.
        const ActValues a = one ? read_single_activity(sel.act.get()) : read_activities(control);
        const std::u16string unit = duration_unit(project.get());
        const std::u16string labels[] = {u"暦 (" + unit + u")", u"稼働 (" + unit + u")", u"所要 (" + unit + u")"};
        if (one) {
            acts->AddSubItem(row(166, u"作業名", platform::Variant(a.name), true));
            acts->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(u"作業開始日", a.start, help_of(167), 167));
            acts->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(u"作業終了日", a.end, help_of(168), 168));
            acts->AddSubItem(spin_row(169, labels[0].c_str(), platform::Variant(a.term), -32000, 32000));
            acts->AddSubItem(spin_row(170, labels[1].c_str(), platform::Variant(a.free_term), -32000, 32000));
            acts->AddSubItem(spin_row(171, labels[2].c_str(), platform::Variant(a.work), -32000, 32000));
            acts->AddSubItem(row(172, u"費用", platform::Variant(a.cost), true));
            acts->AddSubItem(spin_row(173, u"進捗率(%)", platform::Variant(a.ratio), 0, 100));
        } else {
            // For several activities the required amount is the only one of these data rows that
            // can be changed together; the handler of row 171 has a separate path for it.
            acts->AddSubItem(spin_row(171, labels[2].c_str(),
                                      a.need_known ? platform::Variant(a.work) : platform::Variant(u""), -32000,
                                      32000));
        }
        // flag_text takes the text for 0 first, while the drop-down lists the text for 1 first.
        // Making the two orders alike by swapping the texts of flag_text would show each flag
        // reversed.
        acts->AddSubItem(pair_row(174, u"縦書きフラグ", flag_text(a.vert, u"横書き", u"縦書き"), u"縦書き", u"横書き"));
        acts->AddSubItem(pair_row(175, u"固定フラグ", flag_text(a.fix, u"非固定", u"固定"), u"固定", u"非固定"));
        acts->AddSubItem(
            pair_row(176, u"休日計算フラグ", flag_text(a.holiday, u"休日無視", u"休日考慮"), u"休日考慮", u"休日無視"));
        acts->AddSubItem(pair_row(177, u"連動フラグ", flag_text(a.sync, u"非連動", u"連動"), u"連動", u"非連動"));

        auto style = std::make_unique<PropertyGridProperty>(u"作業線のスタイル", 178);
        style->AddSubItem(list_row(179, u"作業線の形状", code_text(kActShapes, a.shape), kActShapes));
        style->AddSubItem(list_row(180, u"作業線の線種", code_text(kLineTypes, a.line_type), kLineTypes));
        style->AddSubItem(list_row(181, u"作業線の太さ", v::width_text(a.width), kWidths));
        style->AddSubItem(color_row(182, u"作業線の色", a.line_color));
        style->AddSubItem(list_row(184, u"バー左端", code_text(kBarEnds, a.left), kBarEnds));
        style->AddSubItem(list_row(185, u"バー右端", code_text(kBarEnds, a.right), kBarEnds));
        style->AddSubItem(list_row(186, u"バーの太さ", bar_height_text(a.height), kBarHeightTexts));
        style->AddSubItem(list_row(187, u"バーの塗潰パターン", code_text(kFills, fill_index(a.fill, a.pattern)), kFills));
        style->AddSubItem(color_row(188, u"バーの塗潰色", a.fill_color));
        style->AddSubItem(color_row(189, u"バーの背景色", a.back_color));
        style->AddSubItem(pair_row(190, u"バーの影フラグ", flag_text(a.shadow, u"影なし", u"影つき"), u"影つき", u"影なし"));
        // Mixed or missing shadows get no detail rows. Setting the flag therefore changes which
        // rows exist, not just their values.
        if (a.shadow == 1) {
            // Offsets that differ show as 0 here, not as "*****", since the cell holds a number.
            // The spin buttons cover -10 to 10 and typing is off.
            style->AddSubItem(spin_row(191, u"影の大きさ(横)",
                                       platform::Variant(static_cast<SHORT>(a.shadow_x_same ? a.shadow_x : 0)), -10, 10,
                                       false));
            style->AddSubItem(spin_row(192, u"影の大きさ(縦)",
                                       platform::Variant(static_cast<SHORT>(a.shadow_y_same ? a.shadow_y : 0)), -10, 10,
                                       false));
            style->AddSubItem(color_row(193, u"影の色", a.shadow_color_same ? a.shadow_color : 0));
        }
        expand(style.get());
        acts->AddSubItem(std::move(style));
        expand(acts.get());
        root->AddSubItem(std::move(acts));
    }

    // ---- 結合点 ----
    if (control && sel.nodes > 0) {
        std::u16string text = kMixed, format = u"%Y-%mm-%dd";
        platform::DateTime date = now_date();
        // What remains when nothing can be read; position 1 is a stored code and shows as 右端上, not
        // as the second option.
        SHORT shows_date = 0, vert = 0, fix = 0, event = 0, shape = 0, position = 1;
        if (sel.nodes == 1) {
            if (IProjNode* node = sel.node.get()) {
                platform::Bstr name, fmt;
                if (SUCCEEDED(node->get_Name(name.put()))) text = name.str();
                DATE d = 0;
                if (SUCCEEDED(node->get_Date(&d))) date = platform::DateTime(d);
                if (SUCCEEDED(node->get_DateFormat(fmt.put()))) format = fmt.str();
                // Shared by the four getters below, which is why each result is copied only on
                // success: a failed call would otherwise pass on the flag before it.
                LONG flag = 0;
                if (SUCCEEDED(node->get_IsDate(&flag))) shows_date = static_cast<SHORT>(flag);
                if (SUCCEEDED(node->get_IsVert(&flag))) vert = static_cast<SHORT>(flag);
                if (SUCCEEDED(node->get_IsFix(&flag))) fix = static_cast<SHORT>(flag);
                if (SUCCEEDED(node->get_IsEvent(&flag))) event = static_cast<SHORT>(flag);
                node->get_Style(&shape);
                node->get_TextAlign(&position);
            }
            // A node showing its date has no text row, so switching row 197 for a single node also
            // changes the set of rows.
            if (shows_date == 0) nodes->AddSubItem(row(195, u"注釈", platform::Variant(text), true));
            nodes->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(u"日付", date, help_of(196), 196));
        } else {
            // Several nodes have no text or date row. The control supplies the common values,
            // including the date format to display.
            platform::Bstr fmt;
            control->GetSelectedNodeStyle(&shape, &position, &vert, &event, &fix, &shows_date, fmt.put());
            format = fmt.str();
        }
        nodes->AddSubItem(pair_row(197, u"日付フラグ", flag_text(shows_date, u"注釈", u"日付", true), u"日付", u"注釈"));
        if (shows_date == 1) {
            auto formats = list_row(198, u"日付フォーマット", format, kDateFormats);
            // list_row turned typing off; here it is allowed again so that a format outside the
            // list can be entered.
            formats->AllowEdit(TRUE);
            nodes->AddSubItem(std::move(formats));
        }
        nodes->AddSubItem(pair_row(199, u"文字方向", flag_text(vert, u"横書き", u"縦書き", true), u"縦書き", u"横書き"));
        nodes->AddSubItem(pair_row(200, u"固定モード", flag_text(fix, u"非固定", u"固定", true), u"固定", u"非固定"));
        // Here the text for 0 also comes first in the drop-down, unlike the rows around it.
        nodes->AddSubItem(pair_row(201, u"イベントモード", flag_text(event, u"標準", u"イベント", true), u"標準", u"イベント"));
        auto style = std::make_unique<PropertyGridProperty>(u"結合点のスタイル", 203);
        style->AddSubItem(list_row(204, u"結合点の形状", code_text(kNodeShapes, shape), kNodeShapes));
        // As an unsigned number a mixed -1 becomes 65535, so the single test against 8 catches
        // negative and oversized codes before the table is indexed.
        const auto unsigned_position = static_cast<USHORT>(position);
        style->AddSubItem(list_row(205, u"結合点の文字配置",
                                   unsigned_position > 8 ? kMixed : kPositions[node_position_option(unsigned_position)],
                                   kPositions));
        expand(style.get());
        nodes->AddSubItem(std::move(style));
        expand(nodes.get());
        root->AddSubItem(std::move(nodes));
    }

    // ---- 注釈 ----
    if (control && sel.comments > 0) {
        std::u16string text = kMixed;
        platform::DateTime start = now_date(), end = start;
        // Shown as they are when a getter fails. They must lie within the option lists or the rows
        // would read "*****".
        SHORT position = 0, left = 0, right = 0, line_type = 0, width = 2, transparent = 0;
        OLE_COLOR frame_color = 0, fill_color = 0xFFFFFF;
        if (sel.comments == 1) {
            if (IProjComment* comment = sel.comment.get()) {
                platform::Bstr t;
                if (SUCCEEDED(comment->get_Text(t.put()))) text = t.str();
                DATE d = 0;
                if (SUCCEEDED(comment->get_StartDate(&d))) start = platform::DateTime(d);
                if (SUCCEEDED(comment->get_EndDate(&d))) end = platform::DateTime(d);
                comment->get_Align(&position);
                comment->get_LeftLimit(&left);
                comment->get_RightLimit(&right);
                LONG flag = 0;
                if (SUCCEEDED(comment->get_IsTransparent(&flag))) transparent = static_cast<SHORT>(flag);
                comment->get_BackColor(&fill_color);
                // A comment without a readable frame line keeps the initial type, width and
                // colour.
                ComPtr<IUnknown> frame_line;
                if (SUCCEEDED(comment->get_FrameLine(frame_line.put())))
                    if (auto line = face_of<IQLine2>(frame_line.get()))
                        line->GetProperty(&line_type, &width, &frame_color);
            }
            comments->AddSubItem(row(207, u"注釈の内容", platform::Variant(text), true));
            comments->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(u"開始日", start, help_of(208), 208));
            comments->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(u"終了日", end, help_of(209), 209));
        } else {
            // Receives outputs of both calls that the pane does not use; after the second call the
            // first value is gone.
            LONG same = 0;
            control->GetSelectedCmtFrame(&width, &line_type, &same, &frame_color);
            control->GetSelectedCmtStyle(&left, &right, &position, &transparent, &same, &fill_color);
        }
        auto style = std::make_unique<PropertyGridProperty>(u"注釈のスタイル", 210);
        style->AllowEdit(FALSE);
        // Worked out beforehand because -1 must not index kPositions.
        const int option = comment_position_option(position);
        style->AddSubItem(list_row(211, u"注釈の文字配置", option < 0 ? kMixed : kPositions[option], kPositions));
        style->AddSubItem(list_row(219, u"注釈左端", code_text(kCmtEnds, left), kCmtEnds));
        style->AddSubItem(list_row(220, u"注釈右端", code_text(kCmtEnds, right), kCmtEnds));
        style->AddSubItem(list_row(213, u"注釈枠線の線種", code_text(kFrameLines, line_type), kFrameLines));
        style->AddSubItem(list_row(214, u"注釈枠線の太さ", v::width_text(width), kWidths));
        style->AddSubItem(color_row(215, u"注釈枠線の色", frame_color));
        // The row is labelled as a fill flag, but the value behind it says transparent: 塗潰 is 0
        // and 透明 is 1. The handler of row 216 uses the same order.
        style->AddSubItem(pair_row(216, u"注釈の塗潰フラグ", flag_text(transparent, u"塗潰", u"透明", true), u"塗潰", u"透明"));
        style->AddSubItem(color_row(217, u"注釈の塗潰色", fill_color));
        expand(style.get());
        comments->AddSubItem(std::move(style));
        expand(comments.get());
        root->AddSubItem(std::move(comments));
    }
    // A root without a view keeps the four groups, empty, as the user expects to find them.
    if (!control) {
        // None of the sections above ran, so the four pointers are still owned here and can be
        // handed over.
        root->AddSubItem(std::move(common));
        root->AddSubItem(std::move(acts));
        root->AddSubItem(std::move(nodes));
        root->AddSubItem(std::move(comments));
    }
    root->Expand(TRUE);
    m_wndPropList.AddProperty(std::move(root), TRUE, TRUE);
}

// ---- editing ----

void CPropertiesWnd::ApplyActivityProperty(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    ComPtr<IPlanwork> project = Project();
    if (!project || !prop) return;
    IProjView* control = m_fnActiveControl ? m_fnActiveControl() : nullptr;
    if (!control) return;
    auto* color_item = dynamic_cast<PropertyGridColorProperty*>(prop);
    auto* date_item = dynamic_cast<CQPropertyGridDateProperty*>(prop);
    // Each handler works on the value as text, since list entries are matched by their wording. A
    // value that cannot become text counts as empty, which the list and number rows then treat as
    // no valid choice.
    if (FAILED(value.change_type(VT_BSTR))) value = platform::Variant(u"");
    const std::u16string text = value.as_string();
    // The selection is read anew for each edit instead of being kept from the time the rows were
    // built, so the edit goes to what is selected now.
    const Selection sel = read_selection(control);
    const OLE_COLOR color = color_item ? static_cast<OLE_COLOR>(color_item->GetColor()) : 0;
    const auto refresh = [this] { RequestRefresh(true); };
    // The index of the text in its list is the code to write. A negative result means the text is
    // not an option, such as "*****", and the callers then stop.
    const auto pick = [&](std::span<const char16_t* const> options) {
        return static_cast<SHORT>(v::option_index(options, text));
    };
    // A flag chosen from its two texts: the first is 0, the second 1, anything else changes nothing.
    const auto flag = [&](const char16_t* off, const char16_t* on) -> SHORT {
        return text == off ? 0 : text == on ? 1 : -1;
    };
    const auto node_style = [&](SHORT shape, SHORT align, SHORT vert, SHORT event, SHORT fix, SHORT date,
                                const char16_t* with) {
        // -1 leaves an attribute alone, so with all six at -1 there is nothing to do. Callers can
        // thus pass the result of flag or pick unchecked: an unknown text turns into a call
        // without effect or refresh.
        if (shape < 0 && align < 0 && vert < 0 && event < 0 && fix < 0 && date < 0) return;
        // The string carries the node's text when date is 0 and the date format when it is 1. Null
        // and empty differ: null means no string is passed at all, while an empty text clears what
        // the nodes show.
        platform::Bstr b = with ? platform::Bstr(with) : platform::Bstr();
        control->ChangeSelectedNodeStyle(shape, align, vert, event, fix, date, with ? b.get() : nullptr, FALSE);
        refresh();
    };
    // The follow-up of a data change of the one activity: the other durations and the end date.
    const auto follow_up = [&](IProjAct* act, int edited) {
        const auto set_number = [&](int id, LONG n) {
            // The row being edited already holds the user's value and is left as it is. The others
            // are corrected because a change of one duration can alter the rest.
            if (id == edited) return;
            if (PropertyGridProperty* p = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE)) {
                p->SetValue(platform::Variant(n));
                p->Redraw();
            }
        };
        LONG n = 0;
        if (SUCCEEDED(act->get_Term(&n))) set_number(169, n);
        if (SUCCEEDED(act->get_TermWithoutHoliday(&n))) set_number(170, n);
        if (SUCCEEDED(act->get_Work(&n))) set_number(171, n);
        DATE end = 0;
        // The end date is rewritten only after a change of duration, rows 169 to 171; edits of the
        // two dates do not touch it here. The row may be absent, in which case the cast gives null
        // and nothing happens.
        if (edited >= 169 && SUCCEEDED(act->get_EndDate(&end)))
            if (auto* item = dynamic_cast<CQPropertyGridDateProperty*>(m_wndPropList.FindItemByData(168, TRUE))) {
                item->SetDate(platform::DateTime(end));
                item->Redraw();
            }
    };

    switch (data_id) {
    // ---- 共通 ----
    case 157:
        // Neither an empty cell nor the mark for mixed fonts names a face, and passing them on
        // would set them as one.
        if (text.empty() || text == kMixed) return;
        control->ChangeSelectedFontFace(platform::Bstr(text).get(), FALSE);
        refresh();
        return;
    case 158: {
        const auto n = v::whole_number(text);
        // The upper limit is that of SHORT, in which the size is passed; checking before the cast
        // prevents 32768 from wrapping to a negative size.
        if (!n || *n <= 0 || *n > 32767) {
            prop->ResetOriginalValue();
            AfxMessageBox(kBadSize, MB_ICONERROR);
            return;
        }
        control->ChangeSelectedFontSize(static_cast<SHORT>(*n), FALSE);
        // The accepted size becomes the value that ResetOriginalValue goes back to, so a later
        // wrong entry returns to this one and not to the size from when the row was built.
        prop->SetOriginalValue(platform::Variant(static_cast<SHORT>(*n)));
        refresh();
        return;
    }
    case 159:
    case 160:
    case 161:
    case 162: {
        const LONG on = text == kYesNo[0] ? 1 : 0;
        {
            // The inner block ends the undo step before the refresh is requested. Other edits with
            // a block of their own follow the same pattern.
            DocUndoStep step(project.get());
            HRESULT hr = S_FALSE;
            if (data_id == 159) hr = control->put_IsSelectedFontBold(on);
            if (data_id == 160) hr = control->put_IsSelectedFontItalic(on);
            if (data_id == 161) hr = control->put_IsSelectedFontUnderline(on);
            if (data_id == 162) hr = control->put_IsSelectedFontStrikethrough(on);
            // Nothing had a font to change (a project without an activity font): no step, and
            // the project is not marked modified for it.
            if (hr != S_OK) step.revoke();
        }
        refresh();
        return;
    }
    case 163:
        if (!color_item) return;
        control->_changeSelectedFontColor(color, FALSE);
        refresh();
        return;
    case 164:
        // An empty text is passed on too. No refresh is requested, unlike after the other edits of
        // this group.
        control->ChangeSelectedURL(platform::Bstr(text).get());
        return;

    // ---- 作業線: the one activity's data ----
    case 166: {
        if (!sel.act) return;
        {
            DocUndoStep step(project.get());
            sel.act->put_Name(platform::Bstr(text).get());
        }
        refresh();
        return;
    }
    case 167:
    case 168: {
        if (!sel.act || !date_item) return;
        DATE current = 0;
        if (data_id == 167)
            sel.act->get_StartDate(&current);
        else
            sel.act->get_EndDate(&current);
        const platform::DateTime chosen = date_item->GetDate();
        // The date is not written directly: the end of the activity is moved by whole days. From
        // the 10th to the 13th gives 3, back to the 8th gives -2, and a change of less than a day
        // gives 0.
        const LONG shift = day_shift(platform::date_to_linear(current), chosen.linear());
        DocUndoStep step(project.get());
        project->InitMark();
        ComPtr<IUnknown> end_node;
        if (data_id == 167)
            sel.act->get_StartNode(end_node.put());
        else
            sel.act->get_EndNode(end_node.put());
        // The node at the chosen end is moved, and the activity's date follows from it. Other
        // activities attached to that node are therefore affected as well, which is why the move
        // may be refused.
        if (auto node = face_of<IProjNode>(end_node.get())) {
            // A node that refuses has told the user why; the date goes back and nothing is kept.
            if (node->MoveLinkNode(shift) != S_OK) {
                prop->ResetOriginalValue();
                step.revoke();
                return;
            }
            date_item->SetDate(chosen);
            node->RecalcDays();
        }
        // The order matters: durations are recalculated and times updated within the step, the
        // step is closed, and only then does follow_up read the new durations for the other rows.
        sel.act->RecalcDays();
        project->_updateTimeFromPosition();
        step.close();
        refresh();
        follow_up(sel.act.get(), data_id);
        return;
    }
    case 169:
    case 170: {
        if (!sel.act) return;
        const auto n = v::whole_number(text);
        // Zero and negative durations are refused although the spin buttons reach them. Row 171
        // differs in allowing zero.
        if (!n || *n <= 0) {
            prop->ResetOriginalValue();
            MessageBeep(MB_ICONERROR);
            return;
        }
        prop->SetOriginalValue(platform::Variant(static_cast<LONG>(*n)));
        {
            DocUndoStep step(project.get());
            if (data_id == 169)
                sel.act->put_Term(*n);
            else
                sel.act->put_TermWithoutHoliday(*n);
            // The new duration moves the end of the activity, so days and times are recalculated
            // before the step ends and undo covers them together with the edit.
            sel.act->RecalcDays();
            project->_updateTimeFromPosition();
        }
        refresh();
        follow_up(sel.act.get(), data_id);
        return;
    }
    case 171: {
        if (sel.acts < 1) return;
        const auto n = v::whole_number(text);
        if (!n || *n < 0) {
            prop->ResetOriginalValue();
            MessageBeep(MB_ICONERROR);
            return;
        }
        prop->SetOriginalValue(platform::Variant(static_cast<LONG>(*n)));
        // No single object: several activities are changed through the control, which keeps its
        // own undo step. If just one is selected but its interface could not be had, nothing is
        // written.
        if (!sel.act) {
            if (sel.acts > 1) {
                control->ChangeSelectedActNeed(*n, FALSE);
                refresh();
            }
            return;
        }
        {
            DocUndoStep step(project.get());
            sel.act->put_Work(*n);
            LONG linked = 0, holidays = 0;
            sel.act->get_IsWorkDays(&linked);
            // For a linked activity the required amount also sets its duration: without holidays
            // if they are taken into account, in calendar terms if not. Entering 5 with both flags
            // on writes 5 as the work and 5 as the term without holidays, and RecalcDays then
            // works out the rest.
            if (linked) {
                sel.act->get_IsAccrossHoliday(&holidays);
                if (holidays)
                    sel.act->put_TermWithoutHoliday(*n);
                else
                    sel.act->put_Term(*n);
            }
            sel.act->RecalcDays();
            project->_updateTimeFromPosition();
        }
        refresh();
        follow_up(sel.act.get(), data_id);
        return;
    }
    case 172: {
        if (!sel.act) return;
        platform::Variant number(text);
        // Text that is no number, an empty cell included, sets the cost to 0 and is not refused.
        const double cost = SUCCEEDED(number.change_type(VT_R8)) ? number.as_double() : 0.0;
        {
            DocUndoStep step(project.get());
            sel.act->put_Cost(cost);
        }
        refresh();
        return;
    }
    case 173: {
        if (!sel.act) return;
        const auto n = v::whole_number(text);
        // Both limits are allowed. The range is checked before the cast to SHORT, so a large
        // number cannot wrap into it.
        if (!n || *n < 0 || *n > 100) {
            prop->ResetOriginalValue();
            AfxMessageBox(kBadRatio, MB_OK);
            return;
        }
        prop->SetOriginalValue(platform::Variant(static_cast<SHORT>(*n)));
        {
            DocUndoStep step(project.get());
            sel.act->put_Ratio(static_cast<SHORT>(*n));
        }
        refresh();
        return;
    }

    // ---- 作業線: the selected activities' style ----
    case 174:
    case 175:
    case 176:
    case 177: {
        // Both lists follow the order of ids 174 to 177, and k selects the text pair as well as
        // the argument to set. The texts must equal those shown by FillActivityProperties, or the
        // choice is taken as unknown and dropped.
        static constexpr const char16_t* kOff[] = {u"横書き", u"非固定", u"休日無視", u"非連動"};
        static constexpr const char16_t* kOn[] = {u"縦書き", u"固定", u"休日考慮", u"連動"};
        const int k = data_id - 174;
        const SHORT f = flag(kOff[k], kOn[k]);
        if (f < 0) return;
        // Only the argument at position k receives the flag; the -1 in the others keeps those
        // attributes as they are. Row 176, for instance, gives k = 2 and sets only the third.
        control->ChangeSelectedActStyle(k == 0 ? f : -1, k == 1 ? f : -1, k == 2 ? f : -1, k == 3 ? f : -1, FALSE);
        // The holiday and link flags enter into the calculation of durations, so the times are
        // updated for them; text direction and fixing need no update.
        if (k >= 2) project->_updateTimeFromPosition();
        RequestRefresh(k != 3);
        return;
    }
    case 179:
    case 180: {
        const SHORT code = data_id == 179 ? pick(kActShapes) : pick(kLineTypes);
        if (code < 0) return;
        // The line colour takes a pair of arguments: FALSE makes the 0 after it be ignored, so
        // black is not set by accident. The other calls with optional colours or offsets work
        // alike.
        control->ChangeSelectedNetAttr(data_id == 179 ? code : -1, data_id == 180 ? code : -1, -1, FALSE, 0, FALSE);
        refresh();
        return;
    }
    case 181:
        control->ChangeSelectedNetAttr(-1, -1, static_cast<SHORT>(v::width_from_text(text)), FALSE, 0, FALSE);
        refresh();
        return;
    case 182:
        if (!color_item) return;
        control->ChangeSelectedNetAttr(-1, -1, -1, TRUE, color, FALSE);
        refresh();
        return;
    case 184:
    case 185: {
        const SHORT code = pick(kBarEnds);
        if (code < 0) return;
        control->ChangeSelectedBarStyle(data_id == 184 ? code : -1, data_id == 185 ? code : -1, -1, FALSE);
        refresh();
        return;
    }
    case 186: {
        const int at = v::option_index(kBarHeightTexts, text);
        if (at < 0) return;
        // The height from the parallel table is passed, not the index: 太い, at index 1, sends 75.
        control->ChangeSelectedBarStyle(-1, -1, kBarHeights[at], FALSE);
        refresh();
        return;
    }
    case 187: {
        const int at = v::option_index(kFills, text);
        if (at < 0) return;
        // Reverse of fill_index: entry 11 becomes kind 2 with pattern 2, entry 15 kind 3 with
        // pattern 0. For the single colour the pattern stays -1, meaning unchanged, as it has
        // none.
        SHORT kind = 0, pattern = -1;
        if (at >= 1 && at <= 8) kind = 1, pattern = static_cast<SHORT>(at - 1);
        if (at >= 9 && at <= 14) kind = 2, pattern = static_cast<SHORT>(at - 9);
        if (at == 15) kind = 3, pattern = 0;
        control->ChangeSelectedBarAttr(kind, pattern, FALSE, 0, FALSE, 0, FALSE);
        refresh();
        return;
    }
    case 188:
    case 189:
        if (!color_item) return;
        if (data_id == 188)
            control->ChangeSelectedBarAttr(-1, -1, TRUE, color, FALSE, 0, FALSE);
        else
            control->ChangeSelectedBarAttr(-1, -1, FALSE, 0, TRUE, color, FALSE);
        refresh();
        return;
    case 190: {
        const SHORT f = flag(u"影なし", u"影つき");
        if (f < 0) return;
        control->ChangeSelectedBarShadow(f, FALSE, 0, FALSE, 0, FALSE, 0, FALSE);
        // The shadow's rows come or go with the rebuild of the whole pane.
        RequestRefresh(false);
        return;
    }
    case 191:
    case 192: {
        const auto n = v::whole_number(text);
        // These are the limits of SHORT, wider than the -10 to 10 of the spin buttons. They keep
        // the cast below from changing the number.
        if (!n || *n < -32768 || *n > 32767) {
            prop->ResetOriginalValue();
            return;
        }
        const auto offset = static_cast<SHORT>(*n);
        if (data_id == 191)
            control->ChangeSelectedBarShadow(-1, TRUE, offset, FALSE, 0, FALSE, 0, FALSE);
        else
            control->ChangeSelectedBarShadow(-1, FALSE, 0, TRUE, offset, FALSE, 0, FALSE);
        refresh();
        return;
    }
    case 193:
        if (!color_item) return;
        control->ChangeSelectedBarShadow(-1, FALSE, 0, FALSE, 0, TRUE, color, FALSE);
        refresh();
        return;

    // ---- 結合点 ----
    case 195:
        // The 0 for the date flag makes the node show this text, so the text and the switch away
        // from the date go in one call.
        node_style(-1, -1, -1, -1, -1, 0, text.c_str());
        return;
    case 196: {
        if (!sel.node || !date_item) return;
        DATE current = 0;
        sel.node->get_Date(&current);
        const platform::DateTime chosen = date_item->GetDate();
        // As with the dates of an activity, the node is moved by whole days instead of being given
        // a date. The day count is taken from its current date, read just before.
        const LONG shift = day_shift(platform::date_to_linear(current), chosen.linear());
        DocUndoStep step(project.get());
        project->InitMark();
        if (sel.node->MoveLinkNode(shift) != S_OK) {
            prop->ResetOriginalValue();
            // The row returns to its old date and the step is revoked, so that a refused move
            // leaves no empty entry to undo.
            step.revoke();
            return;
        }
        date_item->SetDate(chosen);
        sel.node->RecalcDays();
        project->_updateTimeFromPosition();
        step.close();
        refresh();
        return;
    }
    case 197:
        // "注釈": the nodes that show their date show an empty text instead (no text passed, so
        // that nodes already showing a text keep it); "日付": every node shows its date.
        if (text == u"注釈") node_style(-1, -1, -1, -1, -1, 0, nullptr);
        if (text == u"日付") node_style(-1, -1, -1, -1, -1, 1, kDateFormatChosen);
        return;
    case 198:
        // Passing a format also sets the date flag to 1, since the string would otherwise be taken
        // as the text of the node.
        node_style(-1, -1, -1, -1, -1, 1, text.c_str());
        return;
    case 199:
        node_style(-1, -1, flag(u"横書き", u"縦書き"), -1, -1, -1, nullptr);
        return;
    case 200:
        node_style(-1, -1, -1, -1, flag(u"非固定", u"固定"), -1, nullptr);
        return;
    case 201:
        node_style(-1, -1, -1, flag(u"標準", u"イベント"), -1, -1, nullptr);
        return;
    case 204:
        node_style(pick(kNodeShapes), -1, -1, -1, -1, -1, nullptr);
        return;
    case 205: {
        // Checked here because node_position_code would turn -1 into -2, not into the option's
        // meaning of unknown.
        const int at = v::option_index(kPositions, text);
        if (at >= 0) node_style(-1, node_position_code(at), -1, -1, -1, -1, nullptr);
        return;
    }

    // ---- 注釈 ----
    case 207: {
        if (!sel.comment) return;
        {
            DocUndoStep step(project.get());
            sel.comment->put_Text(platform::Bstr(text).get());
        }
        refresh();
        return;
    }
    case 208:
    case 209: {
        if (!sel.comment || !date_item) return;
        const platform::DateTime chosen = date_item->GetDate();
        DATE other = 0;
        if (data_id == 208)
            sel.comment->get_EndDate(&other);
        else
            sel.comment->get_StartDate(&other);
        // The date just chosen is paired with the stored opposite end, whichever of the two rows
        // is edited. Both are compared as linear day counts, while value() is what gets stored.
        const double start = data_id == 208 ? chosen.linear() : platform::date_to_linear(other);
        const double end = data_id == 208 ? platform::date_to_linear(other) : chosen.linear();
        // The start must lie more than half a second before the end, so equal dates are refused.
        // Written as a negation, the test also refuses a date that is not a number, for which each
        // comparison is false.
        if (!(start < end - kActHalfSecond)) {
            RefuseValue(prop, kBadDates);
            return;
        }
        // The period is checked only when the project offers a time scale. Half a second is
        // allowed on both sides so that a date exactly on the first or last moment is not lost to
        // rounding.
        if (auto scale = face_of<IQTimeScale>(project.get())) {
            DATE first = 0, last = 0;
            scale->get_StartDate(&first);
            scale->get_EndTime(&last);
            if (chosen.linear() < platform::date_to_linear(first) - kActHalfSecond ||
                chosen.linear() > platform::date_to_linear(last) + kActHalfSecond) {
                RefuseValue(prop, kOutsidePeriod);
                return;
            }
        }
        date_item->SetDate(chosen);
        {
            DocUndoStep step(project.get());
            if (data_id == 208)
                sel.comment->put_StartDate(chosen.value());
            else
                sel.comment->put_EndDate(chosen.value());
            // The comment's place in the drawing is derived from its dates, so it is brought up to
            // date within the same undo step.
            sel.comment->OnUpdatePositionFromTime();
        }
        refresh();
        return;
    }
    case 211: {
        const int at = v::option_index(kPositions, text);
        if (at < 0) return;
        // Reverse of comment_position_option: option 5 is row 1 and column 2, so 1 × 256 + 2 =
        // 258. Nodes use a different numbering for the same nine texts, and the two must not be
        // interchanged.
        const auto code = static_cast<SHORT>((at / 3) * 256 + at % 3);
        control->ChangeSelectedCmtStyle(-1, -1, code, -1, FALSE, 0, FALSE);
        refresh();
        return;
    }
    case 213: {
        const SHORT code = pick(kFrameLines);
        if (code < 0) return;
        control->ChangeSelectedCmtFrame(-1, code, FALSE, 0, FALSE);
        refresh();
        return;
    }
    case 214:
        // The width comes before the line type in this call, the opposite of
        // ChangeSelectedNetAttr.
        control->ChangeSelectedCmtFrame(static_cast<SHORT>(v::width_from_text(text)), -1, FALSE, 0, FALSE);
        refresh();
        return;
    case 215:
        if (!color_item) return;
        control->ChangeSelectedCmtFrame(-1, -1, TRUE, color, FALSE);
        refresh();
        return;
    case 216: {
        // The flag written is the transparency: 塗潰 gives 0, 透明 gives 1.
        const SHORT f = flag(u"塗潰", u"透明");
        if (f < 0) return;
        control->ChangeSelectedCmtStyle(-1, -1, -1, f, FALSE, 0, FALSE);
        refresh();
        return;
    }
    case 217:
        if (!color_item) return;
        control->ChangeSelectedCmtStyle(-1, -1, -1, -1, TRUE, color, FALSE);
        refresh();
        return;
    case 219:
    case 220: {
        const SHORT code = pick(kCmtEnds);
        if (code < 0) return;
        // One list serves both ends; the row's id decides which argument gets the code, and the
        // other end stays unchanged through -1.
        control->ChangeSelectedCmtStyle(data_id == 219 ? code : -1, data_id == 220 ? code : -1, -1, -1, FALSE, 0,
                                        FALSE);
        refresh();
        return;
    }
    // Groups have ids as well but no value to write, so they end here without effect.
    default:
        return;
    }
}

}  // namespace veltax
