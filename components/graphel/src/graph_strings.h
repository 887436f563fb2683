#pragma once
// The graph library's own texts.
namespace graphel {

// The resource name of a graph that has not been given one.
inline constexpr const char16_t* kUnsetResource = u"<未設定>";
// The face name of the graph's title and gauge fonts.
inline constexpr const char16_t* kGraphFontFace = u"ＭＳ Ｐゴシック";
// The name of the root item of the project's progress master.
inline constexpr const char16_t* kProgressMaster = u"_progress";

namespace strings {

// The module's name.
inline constexpr const char16_t* kModuleName = u"Graphel";
// The context menu's one command, and its prompt and tooltip.
inline constexpr const char16_t* kPropertyCommand = u"プロパティ(&P)";
inline constexpr const char16_t* kPropertyPrompt = u"プロパティの編集をする\nプロパティ";
// The property frame's caption.
inline constexpr const char16_t* kFrameCaption = u"資源/累積線";
// The labels the stock colour and font pages show for the graph's colours and fonts.
inline constexpr const char16_t* kColorAliases =
    u"[{\"key\":\"Color\",\"alias\":\"グラフ\"},{\"key\":\"LowerLimit\",\"alias\":\"下限\"},"
    u"{\"key\":\"UpperLimit\",\"alias\":\"上限\"},{\"key\":\"FrameColor\",\"alias\":\"枠線\"}]";
inline constexpr const char16_t* kFontAliases =
    u"[{\"key\":\"TitleFont\",\"alias\":\"タイトル\"},{\"key\":\"GageFont\",\"alias\":\"目盛\"}]";

// The caption beside the chart.
inline constexpr const char16_t* kProgressCaption = u"進捗グラフ";
inline constexpr const char16_t* kTargetPrefix = u"対象：";
inline constexpr const char16_t* kAllActivities = u"<全作業線>";
inline constexpr const char16_t* kTotalDays = u"総日数： ";
inline constexpr const char16_t* kTotalCost = u"総費用： ";
// The currency sign in front of an amount in the caption.
inline constexpr const char16_t* kCurrency = u"¥";

// Page titles.
inline constexpr const char16_t* kHistogramTitle = u"ヒストグラム";
inline constexpr const char16_t* kDisplayTitle = u"表示";
inline constexpr const char16_t* kLayerTitle = u"レイヤ";
inline constexpr const char16_t* kGaugeTitle = u"目盛";

// The calendar row kinds of the separator and cumulative unit lists, in their order.
inline constexpr const char16_t* kUnitNames[] = {u"年度", u"年",   u"月",     u"累積月",     u"旬",   u"週", u"累積週",
                                                 u"日",   u"隔日", u"累積日", u"稼動累積日", u"曜日", u"時", u"分"};

// Controls of the pages.
inline constexpr const char16_t* kStyleGroup = u"表現：";
inline constexpr const char16_t* kCumulative = u"累積線";
inline constexpr const char16_t* kHistogram = u"ヒストグラム";
inline constexpr const char16_t* kTable = u"表";
inline constexpr const char16_t* kContentGroup = u"集計値：";
inline constexpr const char16_t* kQuantity = u"数量";
inline constexpr const char16_t* kAmount = u"金額";
inline constexpr const char16_t* kDateLine = u"区切線：";
inline constexpr const char16_t* kShowDateLine = u"区切線の表示";
inline constexpr const char16_t* kLinkVelta = u"日付線１と連動";
inline constexpr const char16_t* kSumUnit = u"累積集計：";
inline constexpr const char16_t* kLinkDateLine = u"区切線と連動";
inline constexpr const char16_t* kResource = u"資源：";
inline constexpr const char16_t* kResourceName = u"資源名：";
inline constexpr const char16_t* kUpperLimit = u"上限値：";
inline constexpr const char16_t* kLowerLimit = u"下限値：";
inline constexpr const char16_t* kProgress = u"実績";
inline constexpr const char16_t* kBaseOffset = u"底上：";
inline constexpr const char16_t* kMapped = u"日付マッピング";
inline constexpr const char16_t* kShowValue = u"値表示";
inline constexpr const char16_t* kCalOffset = u"日付オフセット";
inline constexpr const char16_t* kBackground = u"背景塗潰";
inline constexpr const char16_t* kLayerSep = u"レイヤ識別";
inline constexpr const char16_t* kSumLate = u"最遅集計";
inline constexpr const char16_t* kReferenceProj = u"ＶＥＬＴＡ参照";
inline constexpr const char16_t* kLayerChoice = u"レイヤ選択：";
inline constexpr const char16_t* kShowAll = u"すべて表示";
inline constexpr const char16_t* kHideAll = u"すべて非表示";
inline constexpr const char16_t* kProjectShow = u"ＶＥＬＴＡ表示";
inline constexpr const char16_t* kCurveGauge = u"累積線目盛：";
inline constexpr const char16_t* kDataGauge = u"データ目盛：";
inline constexpr const char16_t* kScale = u"目盛：";
inline constexpr const char16_t* kScaleAlign = u"目盛配置：";
inline constexpr const char16_t* kAlignNames[] = {u"枠外上", u"枠外中", u"枠外下", u"枠内上", u"枠内中", u"枠内下"};
inline constexpr const char16_t* kStepNames[] = {u"５０％", u"２５％", u"２０％", u"１０％", u"５％", u"なし"};

}  // namespace strings

}  // namespace graphel
