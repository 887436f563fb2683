#pragma once
// The texts of the meta-form library: the names the meta form answers for the class it stands
// in for, the captions of the system fields, the face of the default form's fonts and the
// default system strings a short table is completed with.
#include <array>
#include <string_view>

namespace templex::strings {

// The meta form stands in for a project schedule: its class names are those a user knows for
// one. No registry entry is looked up for them.
inline constexpr std::u16string_view kHostAppName = u"Velta-X";
inline constexpr std::u16string_view kHostTypeName = u"ＶＥＬＴＡ－Ｘの工程表";
inline constexpr std::u16string_view kHostExtension = u".prx";

// The fixed system fields 0 to 18: caption, the draw-object kind that shows the field (8 text,
// 9 date, 10 drawing) and whether the host supplies the value itself.
struct FieldRow {
    std::u16string_view caption;
    short kind;
    long host_supplied;
};
inline constexpr std::array<FieldRow, 19> kFixedFields{{
    {u"ＶＥＬＴＡの工程表", 10, 1},
    {u"作成者", 8, 0},
    {u"表題", 8, 0},
    {u"タイトル", 8, 1},
    {u"開始日", 9, 1},
    {u"終了日", 9, 1},
    {u"ページ", 8, 1},
    {u"期間", 8, 1},
    {u"注釈", 8, 0},
    {u"提出日", 9, 1},
    {u"提出先", 8, 0},
    {u"名称", 8, 0},
    {u"郵便番号", 8, 0},
    {u"住所", 8, 0},
    {u"会社名", 8, 0},
    {u"代表者", 8, 0},
    {u"ファイル名", 8, 1},
    {u"印刷開始日", 9, 1},
    {u"印刷終了日", 9, 1},
}};

// The face of the default form's two fonts; the drawing layer maps it to the installed
// Japanese Mincho face.
inline constexpr std::u16string_view kFormFontFace = u"ＭＳ Ｐ明朝";

// The calendar rows' caption in the sample layout ("%s" is the row's name).
inline constexpr std::u16string_view kCalendarCaption = u" <%s>";

// The system strings a loaded table is completed with. A row is added when the table held
// fewer items than `below` before anything was added; both rows of 16 are added together.
struct DefaultRow {
    short below;
    short id;
    std::u16string_view name;
    std::u16string_view format;
    short sys_id;
    std::u16string_view data;
};
// "＆" is the full-width ampersand (IDs 3 to 6 and 8); IDs 15, 17 and 18 use the ASCII one.
// "住　所" holds an ideographic space.
inline constexpr std::array<DefaultRow, 18> kDefaultItems{{
    {1, 1, u"表題", u"%s", 2, u"工 程 表"},
    {2, 2, u"タイトル", u"タイトル：%s", 3, u"プロジェクト名"},
    {3, 3, u"開始日", u"開始日：%Y年%m月%d日", 4, u"＆StartDate"},
    {4, 4, u"終了日", u"終了日：%Y年%m月%d日", 5, u"＆EndDate"},
    {5, 5, u"ページ", u"%s ページ", 6, u"＆Page"},
    {6, 6, u"期間", u"%s", 7, u"＆Term"},
    {7, 7, u"注釈", u"%s", 8, u"上記のとおり提出いたします"},
    {8, 8, u"提出日", u"提出日：%Y年%m月%d日", 9, u"＆PrintDate"},
    {9, 9, u"提出先", u"%s 殿", 10, u"発注者　所長"},
    {10, 10, u"名称", u"%s", 11, u"請負者"},
    {11, 11, u"郵便番号", u"〒 %s", 12, u"000-0000"},
    {12, 12, u"住所", u"住　所 %s", 13, u"○○県○○市○○町1-2-3"},
    {13, 13, u"会社名", u"会社名 %s", 14, u"○○建設株式会社"},
    {14, 14, u"代表者", u"代表取締役 %s", 15, u"代表者名"},
    {15, 15, u"ファイル名", u"ファイル名：%s", 16, u"&FileName"},
    {16, 16, u"作成者", u"代表取締役 %s", 1, u"作成者名"},
    {16, 17, u"印刷開始日", u"開始日：%Y年%m月%d日", 17, u"&PrintStartDate"},
    {17, 18, u"印刷終了日", u"終了日：%Y年%m月%d日", 18, u"&PrintEndDate"},
}};

}  // namespace templex::strings
