#pragma once
// CTextInputDlg: the small modal dialog "文字列入力" that edits one text over several lines. OK
// takes the box's text (at most 4096 characters); Cancel keeps the text it was given.
#include <platform/ui/dialog.h>

#include <string>

namespace schedra {

class CTextInputDlg final : public platform::ui::Dialog {
public:
    static constexpr int kText = 206;
    static constexpr std::size_t kMaxText = 4096;

    explicit CTextInputDlg(std::u16string text = {});
    const std::u16string& text() const noexcept { return text_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    std::u16string text_;
};

}  // namespace schedra
