#pragma once
// The library's user-visible texts.
#include <string_view>

namespace schedra::strings {

// Told when the paper was cut to its largest size.
inline constexpr std::u16string_view kPaperSizeLimited = u"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました";
// A registry default that is there but cannot be read as a 32-bit value; %s is the value name.
inline constexpr std::u16string_view kIntegerValueUnreadable = u"整数値<%s>が取得できません";
// A record written by a newer program.
inline constexpr std::u16string_view kNewerFormat = u"新しいファイル形式です。\n最新版のプログラムを導入してください。";
// The heading of an element whose item row cannot be found.
inline constexpr std::u16string_view kHeadingUnavailable = u"<項目名取得不能>";
// The heading of an activity on its own row that belongs to no layer.
inline constexpr std::u16string_view kHeadingUnknown = u"不明";
// A node drag refused because an activity that has to follow would leave the schedule.
inline constexpr std::u16string_view kMoveOutOfTerm = u"工期を外れる作業線があります";
// Added to a node's JSON when its row had to be repaired.
inline constexpr const char* kIllegalKidPosition = "illegal kid position";
// The caption of the progress line's property frame, and the label of its colour there.
inline constexpr std::u16string_view kProgressLine = u"進捗線";
// The progress line's page.
inline constexpr std::u16string_view kProgressPageHelp =
    u"進捗線のプロパティを設定します。日付を設定し、進捗率計算ボタンおよび、リスケジュールボタンにより、現在のプロジェクトに対して修正を加えることができます。";
inline constexpr std::u16string_view kProgressDateLabel = u"日付：";
inline constexpr std::u16string_view kProgressCalculate = u"進捗率計算";
inline constexpr std::u16string_view kProgressReschedule = u"リスケジュール";
// The page setup page.
inline constexpr std::u16string_view kPageSetup = u"ページ設定";
inline constexpr std::u16string_view kNoPrinterService = u"論理プリントサービスが起動できませんでした";
inline constexpr std::u16string_view kUnknownPaper = u"不明な用紙サイズ";
inline constexpr std::u16string_view kPaperCorrected = u"指定された用紙サイズは、\n許容範囲を超えているため、\n自動的に修正されました。";
inline constexpr std::u16string_view kPaperCorrectedCaption = u"ＶＥＬＴＡ－Ｘ";
inline constexpr std::u16string_view kResizeTextToo = u"文字のサイズも変更しますか";
inline constexpr std::u16string_view kUnitsShown = u"%d / %d (単位=%s)";
inline constexpr std::u16string_view kUnitDay = u"日";
inline constexpr std::u16string_view kUnitHours = u"%d時間";
inline constexpr std::u16string_view kUnitMinutes = u"%d分";
inline constexpr std::u16string_view kSetupPaperGroup = u"用紙";
inline constexpr std::u16string_view kSetupPaperLabel = u"Veltaの用紙：";
inline constexpr std::u16string_view kSetupSizeLabel = u"サイズ：";
inline constexpr std::u16string_view kSetupHeightLabel = u"縦：";
inline constexpr std::u16string_view kSetupWidthLabel = u"横：";
inline constexpr std::u16string_view kSetupMillimetres = u"(mm)";
inline constexpr std::u16string_view kSetupPrinterPaperLabel = u"プリンタ用紙：";
inline constexpr std::u16string_view kSetupPrinterPaper = u"＜物理用紙名＞";
inline constexpr std::u16string_view kSetupFrameGroup = u"工程枠 (0.1mm単位)";
inline constexpr std::u16string_view kSetupLeft = u"左";
inline constexpr std::u16string_view kSetupTop = u"上";
inline constexpr std::u16string_view kSetupRight = u"右";
inline constexpr std::u16string_view kSetupBottom = u"下";
inline constexpr std::u16string_view kSetupUnitsGroup = u"工程枠内に印刷される日付線等の設定";
inline constexpr std::u16string_view kSetupUnitsLabel = u"印刷単位数：";
inline constexpr std::u16string_view kSetupAllUnits = u"＜全ユニット＞";
inline constexpr std::u16string_view kSetupByWidth = u"幅による設定";
inline constexpr std::u16string_view kSetupWidthUnit = u"(0.1mm)";
inline constexpr std::u16string_view kSetupByCount = u"数による設定";
inline constexpr std::u16string_view kSetupCountUnit = u"(数/頁)";
inline constexpr std::u16string_view kSetupByFont = u"フォントサイズを利用した自動設定";
inline constexpr std::u16string_view kSetupOnePage = u"１ページに収まるように自動設定";
inline constexpr std::u16string_view kSetupFitPaper = u"１枚に収めるために用紙サイズを計算";

// The captions of the property dialogs, and the names under which their colour and font pages
// list the objects' colours and fonts.
inline constexpr std::u16string_view kActDialogCaption = u"作業線";
inline constexpr std::u16string_view kNodeDialogCaption = u"結合点";
inline constexpr std::u16string_view kActTextAlias = u"作業名";
inline constexpr std::u16string_view kActLineAlias = u"作業線";
inline constexpr std::u16string_view kActBarForeAlias = u"バー塗潰";
inline constexpr std::u16string_view kActBarBackAlias = u"バー下地";
inline constexpr std::u16string_view kActBarShadowAlias = u"バー影";
inline constexpr std::u16string_view kNodeTextAlias = u"注釈";
// The item column that tells whether an activity holds an embedded object.
inline constexpr std::u16string_view kObjectPresent = u"あり";
inline constexpr std::u16string_view kObjectAbsent = u"なし";
// The names of embedded objects: "作業線<name>のオブジェクト(number in hex)" for an activity's,
// "結合点のオブジェクト(counter)" for a node's.
inline constexpr std::u16string_view kActObjectBefore = u"作業線<";
inline constexpr std::u16string_view kActObjectAfter = u">のオブジェクト(";
inline constexpr std::u16string_view kNodeObjectBefore = u"結合点のオブジェクト(";

}  // namespace schedra::strings

namespace schedra::strings {

// The comment's property frame: its caption (also the label of the comment's text colour and
// font) and the labels of its frame and fill colours.
inline constexpr std::u16string_view kCommentCaption = u"注釈";
inline constexpr std::u16string_view kCommentFrameLabel = u"枠線";
inline constexpr std::u16string_view kCommentFillLabel = u"塗潰";

// The comment page: its tab title and document string, its explanation and its labels (the
// trailing spaces of the alignment labels are the page's own).
inline constexpr std::u16string_view kCommentPageTitle = u"標準";
inline constexpr std::u16string_view kCommentPageHelp =
    u"注釈のプロパティを設定します。左のエディットボックスに注釈文を入力してください。";
inline constexpr std::u16string_view kCommentRowGroup = u"行配置";
inline constexpr std::u16string_view kCommentColumnGroup = u"列配置";
inline constexpr std::u16string_view kAlignLeft = u"左詰 ";
inline constexpr std::u16string_view kAlignMiddle = u"中詰 ";
inline constexpr std::u16string_view kAlignRight = u"右詰 ";
inline constexpr std::u16string_view kAlignEven = u"均等 ";
inline constexpr std::u16string_view kAlignTop = u"上詰 ";
inline constexpr std::u16string_view kAlignBottom = u"下詰 ";
inline constexpr std::u16string_view kCommentFilled = u"背景塗潰";
inline constexpr std::u16string_view kCommentFramed = u"枠線 ";
inline constexpr std::u16string_view kCommentVertical = u"縦書き";
inline constexpr std::u16string_view kLeftEndLabel = u"左端形状：";
inline constexpr std::u16string_view kRightEndLabel = u"右端形状：";
// The end shapes, by value 0 to 2.
inline constexpr std::u16string_view kEndShapes[] = {u"標準", u"矢形状", u"ラウンド"};
inline constexpr std::u16string_view kFromLabel = u"自：";
inline constexpr std::u16string_view kToLabel = u"至：";
inline constexpr std::u16string_view kUrlLabel = u"URL：";
inline constexpr std::u16string_view kCurrentAddress = u"カレント";
// The date pickers' formats for a time scale of days, and of hours or minutes.
inline constexpr std::u16string_view kDayPickerFormat = u"yyyy年 MMMMdd日 dddd";
inline constexpr std::u16string_view kTimePickerFormat = u"yyyy年 MMMMdd日 dddd HH:mm";

}  // namespace schedra::strings

// The heading source menu's first entry: the object's own item area.
namespace schedra::strings {
inline constexpr std::u16string_view kHeadingMainEntry = u"主項目";
}  // namespace schedra::strings

// The node page: its tab title, labels, toolbar tips, shape names and offered date formats.
namespace schedra::strings {
inline constexpr std::u16string_view kNodePageTitle = u"標準";
inline constexpr std::u16string_view kNoteLabel = u"注釈：";
inline constexpr std::u16string_view kDateLabel = u"日付：";
inline constexpr std::u16string_view kShapeLabel = u"形状：";
inline constexpr std::u16string_view kPlacementGroup = u"配置：";
inline constexpr std::u16string_view kDateDisplayLabel = u"日付表示";
// The hidden buttons that the toolbar's buttons stand for, and the toolbar's own texts.
inline constexpr std::u16string_view kHiddenVertical = u"横";
inline constexpr std::u16string_view kHiddenFixed = u"固定";
inline constexpr std::u16string_view kHiddenStartNode = u"開始結合点";
inline constexpr std::u16string_view kHiddenEvent = u"イベント";
inline constexpr std::u16string_view kHiddenHeading = u"補";
inline constexpr std::u16string_view kToolVertical = u"縦書";
inline constexpr std::u16string_view kToolFixed = u"固定";
inline constexpr std::u16string_view kToolStartNode = u"開始点";
inline constexpr std::u16string_view kToolEvent = u"イベント";
inline constexpr std::u16string_view kToolHeading = u"補助項目";
// The node shapes 0 to 10 by name.
inline constexpr std::u16string_view kNodeShapeNames[] = {
    u"標準",       u"標準文字付", u"円文字付",   u"円文字付",   u"三角文字付", u"三角文字付",
    u"三角文字付", u"三角文字付", u"四角文字付", u"四角文字付", u"文字のみ"};
inline constexpr std::u16string_view kNodeDateFormats[] = {
    u"%y 年 %m 月 %d 日",       u"%y 年 %mm 月 %dd 日",         u"%Y 年 %m 月 %d 日",
    u"%Y 年 %mm 月 %dd 日",     u"%ge 年 %m 月 %d 日",          u"%ge 年 %mm 月 %dd 日",
    u"%gge 年 %m 月 %d 日",     u"%gge 年 %mm 月 %dd 日",       u"%ggge 年 %m 月 %d 日",
    u"%ggge 年 %mm 月 %dd 日",  u"%ggge 年 %mm 月 %dd 日（%aa）", u"%ggge 年 %mm 月 %dd 日 %AA",
    u"%y/%m/%d",                u"%y/%mm/%dd",                  u"%Y/%m/%d",
    u"%Y/%mm/%dd",              u"%y/%m/%d(%A)",                u"%Y/%mm/%dd %a",
    u"%Y/%mm/%dd %p%I:%M:%S",   u"%Y/%mm/%dd %H:%M:%S"};
// The format a node's date display starts with.
inline constexpr std::u16string_view kNodeDefaultDateFormat = u"%Y/%mm/%dd";
}  // namespace schedra::strings

// The leader page: its tab title and labels, and the text its frame-style pictures show.
namespace schedra::strings {
inline constexpr std::u16string_view kLeaderPageTitle = u"引出線";
inline constexpr std::u16string_view kLeaderFrameLabel = u"罫線：";
inline constexpr std::u16string_view kLeaderKindLabel = u"引出線：";
inline constexpr std::u16string_view kLeaderAlignGroup = u"引出位置";
inline constexpr std::u16string_view kLeaderLeft = u"左端";
inline constexpr std::u16string_view kLeaderCentre = u"中央";
inline constexpr std::u16string_view kLeaderRight = u"右端";
inline constexpr std::u16string_view kLeaderReset = u"リセット";
inline constexpr std::u16string_view kLeaderSample = u"Sample";
inline constexpr std::u16string_view kLeaderSampleText = u"文字";
}  // namespace schedra::strings

// The cells of a layer's row in the layer list.
namespace schedra::strings {
inline constexpr std::u16string_view kLayerCurrentMark = u"●";
inline constexpr std::u16string_view kLayerYes = u"○";
inline constexpr std::u16string_view kLayerNo = u"×";
inline constexpr std::u16string_view kLayerNetSlant = u"ネット(傾斜あり)";
inline constexpr std::u16string_view kLayerNetFlat = u"ネット(傾斜なし)";
inline constexpr std::u16string_view kLayerBar = u"バー";
inline constexpr std::u16string_view kLayerUnknown = u"不明";
inline constexpr std::u16string_view kLayerTextStyles[] = {u"なし", u"矩形", u"文字", u"逆文字"};
inline constexpr std::u16string_view kLayerDateFormats[] = {u"所要/実働/暦日", u"所要/実働", u"所要/暦日",
                                                            u"実働/暦日",      u"所要",      u"実働",
                                                            u"暦日",           u"なし"};
}  // namespace schedra::strings

// The project document's registry key of the system defaults and the labels of its stock pages.
namespace schedra::strings {
inline constexpr std::u16string_view kDefaultsKey = u"Software\\QUELLARCorp\\Velta-X";
inline constexpr std::u16string_view kAliasTitle = u"タイトル";
inline constexpr std::u16string_view kAliasItemName = u"項目名";
}  // namespace schedra::strings

// The project document's layer and print-range management and print-range generation.
namespace schedra::strings {
inline constexpr std::u16string_view kNewLayerName = u"レイヤ%04d";
inline constexpr std::u16string_view kNewPrintRangeName = u"印刷範囲%04d";
inline constexpr std::u16string_view kDeleteLayerQuestion = u"このレイヤにはデータが存在します\n削除しますか";
inline constexpr std::u16string_view kMonthlyRangeName = u"月間(%04d年%02d月)";
inline constexpr std::u16string_view kWeeklyRangeName = u"週間(%04d年%02d月%02d日)";
inline constexpr std::u16string_view kPeriodTooShort =
    u"プロジェクトの期間が短いため、\n必要な印刷範囲を設定できませんでした";
inline constexpr std::u16string_view kRootItemName = u"工事種類";
}  // namespace schedra::strings

// Messages of a layer's term optimisation and of the document's network checks; "%s" stands for
// the layer's name.
namespace schedra::strings {
inline constexpr std::u16string_view kSelectStartNode = u"開始結合点を選択して下さい :レイヤ<%s>";
inline constexpr std::u16string_view kLoopInLayer = u"レイヤ<%s>で循環工程が存在します";
inline constexpr std::u16string_view kCriticalPathFailed = u"クリティカルパス検出に失敗しました<%s>";
inline constexpr std::u16string_view kSharedNodesRefuse = u"レイヤ間結合が存在するため実行できません";
}  // namespace schedra::strings

// The project document as the host of its print form: the captions of its system fields, its
// class names and the formats of the page and term fields.
namespace schedra::strings {
inline constexpr std::u16string_view kSysFieldCaptions[] = {
    u"ＶＥＬＴＡの工程表", u"作成者", u"表題",     u"タイトル", u"開始日", u"終了日", u"ページ",
    u"期間",               u"注釈",   u"提出日",   u"提出先",   u"名称",   u"郵便番号", u"住所",
    u"会社名",             u"代表者", u"ファイル名", u"印刷開始日", u"印刷終了日"};
inline constexpr std::u16string_view kHostTypeName = u"VeltaX.Document";
inline constexpr std::u16string_view kHostExtension = u".veltax";
inline constexpr std::u16string_view kHostDisplayName = u"ＶＥＬＴＡ－Ｘのドキュメント";
inline constexpr std::u16string_view kTermDays = u"%d日間";
inline constexpr std::u16string_view kTermHours = u"%ld時間";
inline constexpr std::u16string_view kTermMinutes = u"%ld分間";
// The item name of the document's own embedded object: the project's name and a number.
inline constexpr std::u16string_view kOwnObjectMoniker = u"プロジェクト<%s>のオブジェクト(%d)";
// The captions of the document's property frames.
inline constexpr std::u16string_view kPropProject = u"プロジェクト";
inline constexpr std::u16string_view kPropPageSetup = u"印刷ページ";
inline constexpr std::u16string_view kPropProjectCategory = u"プロジェクトカテゴリ";
inline constexpr std::u16string_view kPropFormatCategory = u"書式カテゴリ";
inline constexpr std::u16string_view kPropLayerCategory = u"レイヤカテゴリ";
inline constexpr std::u16string_view kPropItemCategory = u"項目カテゴリ";
inline constexpr std::u16string_view kPropCalendarCategory = u"カレンダーカテゴリ";
inline constexpr std::u16string_view kPropItemArea = u"項目域";
// The clipboard: the formats of one layer (the suite's and the older edition's), the print
// image's description and the messages of a failed copy or paste.
inline constexpr std::u16string_view kLayerClipFormat = u"VeltaX64.Document.1";
inline constexpr std::u16string_view kOldLayerClipFormat = u"Velta2000.Document.1";
inline constexpr std::u16string_view kPrintImageDescription = u"工程表印刷イメージ";
inline constexpr std::u16string_view kClipboardCopyFailed = u"クリップボードへのコピーに失敗しました";
inline constexpr std::u16string_view kAppTitle = u"Velta-X";
inline constexpr std::u16string_view kPasteCopyToNull = u"Storage CopyTo NULL";
inline constexpr std::u16string_view kPasteCopyToError = u"Storage CopyTo Error";
}  // namespace schedra::strings

// Loading the project stream: the numbered failure ("%03d" the number), the form that could not
// be taken, and the notice of a repair.
namespace schedra::strings {
inline constexpr std::u16string_view kStreamLoadError = u"ファイルの読み込み時にエラーが発生しました(#%03d)";
inline constexpr std::u16string_view kFormDataError = u"ファイルの読み込み時に書式データにエラーが発生しました";
inline constexpr std::u16string_view kRepairNotice =
    u"ファイルが破損しているため、修復を試みます。\n修復後は、一度ファイルを保存し、Veltaを再起動してください。";
}  // namespace schedra::strings

// The project document's JSON reading: the caption of a member's rejection (the member's name is
// the text) and the notice when no default print form can be had.
namespace schedra::strings {
inline constexpr std::u16string_view kJsonReadErrorCaption = u"Json読込エラー";
inline constexpr std::u16string_view kJsonFormLoadError = u"ファイルの読み込み時にエラーが発生しました(#007)";
}  // namespace schedra::strings

// The refusal of a link between layers when no other layer has a node at the same place.
namespace schedra::strings {
inline constexpr std::u16string_view kNoLinkableNode = u"連結できる結合点が他のレイヤにありません";
}  // namespace schedra::strings

// The item-tree pages: the heading data and heading text pages of an item row, their text input
// dialog, and the project's sub-item page.
namespace schedra::strings {
inline constexpr std::u16string_view kHeadingDataTitle = u"データ";
inline constexpr std::u16string_view kHeadingDelete = u"削除(&D)";
inline constexpr std::u16string_view kHeadingProperties = u"プロパティ";
inline constexpr std::u16string_view kHeadingAdd = u"追加";
inline constexpr std::u16string_view kHeadingImport = u"インポート";
inline constexpr std::u16string_view kHeadingSubTitle = u"文字列";
inline constexpr std::u16string_view kHeadingNameLabel = u"項目名：";
inline constexpr std::u16string_view kHeadingSubDataLabel = u"補助データ：";
inline constexpr std::u16string_view kHeadingSubDataColumn = u"補助データ";
inline constexpr std::u16string_view kHeadingHeightLabel = u"高さ：";
inline constexpr std::u16string_view kHeadingMinHeight = u"最小の高さ";
inline constexpr std::u16string_view kHeadingAllLines = u"全ての項目線";
inline constexpr std::u16string_view kHeadingPrint = u"印刷";
inline constexpr std::u16string_view kHeadingHeightCorrected = u"高さの入力値が範囲外のため自動的に修正されました";
inline constexpr std::u16string_view kHeadingNoRow = u"入力できない範囲を選択しました";
inline constexpr std::u16string_view kTextInputCaption = u"文字列入力";
inline constexpr std::u16string_view kTextInputHelp =
    u"下記テキストボックスに文字列を入力してください。複数行の入力が可能です。";
inline constexpr std::u16string_view kTextInputCancel = u"キャンセル";
inline constexpr std::u16string_view kSubItemsTitle = u"補助項目";
inline constexpr std::u16string_view kSubItemsMain = u"項目域";
inline constexpr std::u16string_view kSubItemsMasters = u"補助項目";
inline constexpr std::u16string_view kSubItemsPrimaryName = u"主項目域名";
inline constexpr std::u16string_view kSubItemsAdd = u"追加";
inline constexpr std::u16string_view kSubItemsDelete = u"削除";
inline constexpr std::u16string_view kSubItemsSave = u"マスターに保存";
inline constexpr std::u16string_view kSubItemsNoneSelected = u"補助項目が選択されていません";
inline constexpr std::u16string_view kSubItemsNoLibrary = u"項目ライブラリを登録できる環境が設定されていません";
}  // namespace schedra::strings
