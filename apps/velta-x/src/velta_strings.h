#pragma once
// The editor's user-visible texts in one table: the string resources by id, then the texts the
// code uses by name. Shared by the editor's classes: append, never reword.
#include <cstdint>
#include <string_view>

#include "velta_ids.h"

namespace veltax {

struct ResourceStringEntry {
    UINT id;
    std::u16string_view text;
};

inline constexpr ResourceStringEntry kResourceStrings[] = {
    {IDS_OLE_INIT_FAILED, u"OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。"},
    {IDS_SOCKETS_INIT_FAILED, u"Windows ソケットの初期化に失敗しました。"},
    {IDS_WEB_PANE, u"ブラウザ"},
    {IDS_PROPERTY_PANE, u"プロパティ"},
    {IDS_CAPTION_BUTTON, u"オプション..."},
    {IDS_CAPTION_BUTTON_TIP, u"ここをクリックして他のオプションを表示する"},
    {IDS_CAPTION_TEXT, u"編集中のファイルはありません"},
    {IDS_CAPTION_IMAGE_TIP, u"重要"},
    {IDS_CAPTION_IMAGE_TEXT, u"ここには、ユーザー宛ての情報メッセージが表示されます。"},
    {IDS_SHORTCUTS, u"ショートカット"},
    {IDS_EXPLORER, u"エクスプローラー"},
    {IDS_EDIT_MENU, u"編集"},
    {IDS_CSV_FORMAT, u"Csv"},
    {IDR_MAINFRAME_DOC, u"Velta-X\nプロジェクト\nプロジェクト\nVelta-X ファイル (*.veltax)\n.veltax\nVeltaProjX."
                        u"Document\nVelta-Xのプロジェクト"},
    {AFX_IDS_APP_TITLE, u"Velta-X"},
};

// The string resource with the id; empty when there is none.
constexpr std::u16string_view ResourceString(UINT id)
{
    for (const auto& e : kResourceStrings)
        if (e.id == id) return e.text;
    return {};
}

namespace strings {

// ---- start-up ----
inline constexpr char16_t kCompany[] = u"QUELLARCorp";
inline constexpr char16_t kProgramKey[] = u"Software\\QUELLARCorp\\Velta-X";
inline constexpr char16_t kAppUserModelId[] = u"QUELLARCorp.Velta-X64.MainFrame.12";
inline constexpr char16_t kNativeClipboardFormat[] = u"VeltaX64.Document.1";
inline constexpr char16_t kFormClipboardFormat[] = u"Tablon.Document.1";
// The registered message the main frame hears after a change of the project's layers.
inline constexpr char16_t kDocumentUpdateMessage[] = u"QFX_WM_ON_DOCUMENT_UPDATE";
inline constexpr char16_t kBrowserInitFailed[] =
    u"ブラウザが初期化できませんでした\nアプリケーションの起動を中断します";
// The status texts of the splash carry ten blanks, which cover a longer text shown before.
inline constexpr char16_t kStatusBrowser[] = u"ブラウザ初期化中...          ";
inline constexpr char16_t kStatusBackup[] = u"バックアップ初期化中...          ";
inline constexpr char16_t kStatusMenus[] = u"メニュー初期化中...          ";
// The shared context menus' items.
inline constexpr char16_t kMenuCut[] = u"切り取り(&T)";
inline constexpr char16_t kMenuCopy[] = u"コピー(&C)";
inline constexpr char16_t kMenuPaste[] = u"貼り付け(&P)";
inline constexpr char16_t kMenuOpen[] = u"開く(&O)";
inline constexpr char16_t kMenuDelete[] = u"削除(&D)";
inline constexpr char16_t kMenuProperties[] = u"プロパティ(&R)";
inline constexpr char16_t kStatusFirstScreen[] = u"初期画面準備中...          ";
inline constexpr char16_t kBuildLabel[] = u"ビルド番号：";
inline constexpr char16_t kBuildTextInitial[] = u"ビルド番号：0000";
inline constexpr char16_t kSplashFont[] = u"メイリオ";
inline constexpr char16_t kHelpFileName[] = u"Velta-X.pdf";

// ---- main frame ----
inline constexpr char16_t kStatusPane[] = u"状況";
inline constexpr char16_t kProgressLabel[] = u"進捗状況";
inline constexpr char16_t kZoomText[] = u"100%";
inline constexpr char16_t kZoomWidest[] = u"1000%";
inline constexpr char16_t kZoomLabel[] = u"ズーム";
inline constexpr char16_t kZoomSliderLabel[] = u"ズームスライダー";
inline constexpr char16_t kPaneForm[] = u"フォーム";
inline constexpr char16_t kPanePrint[] = u"印刷設定";
inline constexpr char16_t kPaneSubItem[] = u"補助項目";
inline constexpr char16_t kPaneActList[] = u"作業一覧";
inline constexpr char16_t kPaneGraph[] = u"資源／累積線";
inline constexpr char16_t kPaneOutline[] = u"アウトライン";
inline constexpr char16_t kPageFolder[] = u"フォルダ";
inline constexpr char16_t kPageLibrary[] = u"ライブラリ";
inline constexpr char16_t kPageFavorites[] = u"お気に入り";
inline constexpr char16_t kPageSearch[] = u"検索";
inline constexpr char16_t kSearchDirectory[] = u"VeltaSearches";
inline constexpr char16_t kOtherColors[] = u"他の色を選択(&M)...";
inline constexpr char16_t kOtherColorsTip[] = u"他の色を選択";
inline constexpr char16_t kThemeColors[] = u"テーマ";
inline constexpr char16_t kStandardColors[] = u"標準";
inline constexpr char16_t kCategoryHome[] = u"ホーム";
inline constexpr char16_t kCategoryDesign[] = u"デザイン";

// ---- the web companion pane ----
inline constexpr char16_t kWebBack[] = u"戻る";
inline constexpr char16_t kWebForward[] = u"進む";
inline constexpr char16_t kWebAddress[] = u"アドレスバー";
inline constexpr char16_t kWebReload[] = u"最新の情報に更新";
inline constexpr char16_t kWebStop[] = u"中止";
inline constexpr char16_t kWebCompany[] = u"スタートページ";
inline constexpr char16_t kWebStart[] = u"Veltaスタートページ";
inline constexpr char16_t kWebNoAddressBox[] = u"初期化に失敗しました\n設定を確認してください";

}  // namespace strings

}  // namespace veltax
