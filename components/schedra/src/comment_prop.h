#pragma once
// CCommentProp (coclass CommentProp): the first page of a comment's property frame. It edits the
// comment's text, where the text sits in the box (row and column alignment), whether the box is
// filled, the shapes of the box's ends and the comment's URL, and shows its dates. The text is
// read from its box only when the page applies; the frame flag is always written as set.
#include <platform/com/com_ptr.h>

#include <schedra/ids.h>
#include <schedra/iprojcomment.h>
#include <string>

#include "net_prop_page.h"

namespace schedra {

class CCommentProp final : public NetPropPage<CCommentProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_CommentProp;

    // Control ids of the page's template.
    static constexpr int kText = 207;
    static constexpr int kRowLeft = 1038, kRowCentre = 1039, kRowRight = 1040, kRowEven = 1041;
    static constexpr int kColumnTop = 1042, kColumnMiddle = 1043, kColumnBottom = 1044, kColumnEven = 1045;
    static constexpr int kFilled = 1033;
    static constexpr int kFramed = 1034;
    static constexpr int kVertical = 1035;
    static constexpr int kLeftEnd = 1203;
    static constexpr int kRightEnd = 1204;
    static constexpr int kStart = 164;
    static constexpr int kEnd = 166;
    static constexpr int kUrl = 1049;
    static constexpr int kCurrent = 1191;
    // The longest text and URL the page takes.
    static constexpr int kTextLimit = 4096;

    CCommentProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    struct PageDate {
        DATE value = 0;
        bool valid = true;
    };

    void read_comment();
    void show_dates();
    void show_date(int id, const PageDate& date);
    void show_row_part();
    // The text box's alignment style for a row part (centred for 1, right for 2, none else).
    static DWORD row_style(WORD row_part);
    void set_row_part(WORD row_part, int button);

    platform::ComPtr<IUnknown> browser_;
    platform::ComPtr<IProjComment> comment_;
    PageDate start_, end_;
    LONG vertical_ = 0;
    WORD align_ = 0;
    WORD column_part_ = 0;
    WORD row_part_ = 0;
    SHORT left_end_ = 0, right_end_ = 0;
    LONG transparent_ = 0;
    LONG frame_ = 1;
    std::u16string text_;
    std::u16string url_;
};

}  // namespace schedra
