#pragma once
// The eighteen default entries of a system strings table, in their order. The owners of a table
// (the system defaults, the project meta form) build them through ISysquoteItem and hand each
// to IQSysquote::Add; every default entry is visible.
#include <array>
#include <string_view>

namespace sysquote {

struct DefaultItem {
    short id;
    std::u16string_view name;
    std::u16string_view format;
    short sys_id;
    std::u16string_view data;
};

// "＆" in the placeholders is the full-width ampersand; "住　所" holds an ideographic space.
inline constexpr std::array<DefaultItem, 18> kDefaultItems{{
    {1, u"表題", u"%s", 2, u"工 程 表"},
    {2, u"タイトル", u"タイトル：%s", 3, u"＆ProjectName"},
    {3, u"開始日", u"開始日：%Y年%m月%d日", 4, u"＆StartDate"},
    {4, u"終了日", u"終了日：%Y年%m月%d日", 5, u"＆EndDate"},
    {5, u"ページ", u"%s ページ", 6, u"＆Page"},
    {6, u"期間", u"%s", 7, u"＆Term"},
    {7, u"注釈", u"%s", 8, u"上記のとおり提出いたします"},
    {8, u"提出日", u"提出日：%Y年%m月%d日", 9, u"＆PrintDate"},
    {9, u"提出先", u"%s 殿", 10, u"株式会社　発注者"},
    {10, u"名称", u"%s", 11, u"請負者"},
    {11, u"郵便番号", u"〒 %s", 12, u"000-0000"},
    {12, u"住所", u"住　所 %s", 13, u"東京都千代田区"},
    {13, u"会社名", u"会社名 %s", 14, u"株式会社　請負者"},
    {14, u"代表者", u"代表取締役 %s", 15, u"代表者名"},
    {15, u"ファイル名", u"ファイル名：%s", 16, u"＆FileName"},
    {16, u"作成者", u"%s", 1, u"作成者名"},
    {17, u"印刷開始日", u"開始日：%Y年%m月%d日", 17, u"＆PrintStartDate"},
    {18, u"印刷終了日", u"終了日：%Y年%m月%d日", 18, u"＆PrintEndDate"},
}};

}  // namespace sysquote
