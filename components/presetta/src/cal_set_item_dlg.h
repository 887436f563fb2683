#pragma once
// CQCalSetItemDlg: the modal dialog that edits one row of a calendar header: its kind, its
// pattern with a live sample and, for the counting kinds, the base counting starts from. The
// dialog touches no set: the caller fills `fields` before it runs and reads them back after OK.
#include <platform/ui/dialog.h>

#include <optional>
#include <string>

#include "cal_rows.h"

namespace presetta {

struct RowFields {
    SHORT number = 1;  // 1-based position of the row, shown only
    SHORT kind = 1;    // -1: none chosen
    std::u16string pattern;
    LONG line = 0;  // carried through unchanged
    DATE sample_date = 0;
    LONG sample_count = 10;
    SHORT base_mode = 0;
    Moment base_date{0, false};
};

class CQCalSetItemDlg : public platform::ui::Dialog {
public:
    // Control ids of dialog 145.
    static constexpr int kNumber = 224;
    static constexpr int kKind = 225;
    static constexpr int kPattern = 226;
    static constexpr int kSample = 1043;
    static constexpr int kLine = 280;
    static constexpr int kBaseLabel = 289;
    static constexpr int kBaseMode = 290;
    static constexpr int kBaseDate = 291;
    // The longest pattern the box takes.
    static constexpr std::size_t kPatternLimit = 258;

    explicit CQCalSetItemDlg(RowFields row);

    RowFields fields;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    void refresh();
    void fill_presets();
    // Puts the pattern into the box without hearing it as typing.
    void show_pattern();
    void change_pattern(std::u16string pattern);
    void read_kind();

    std::optional<std::u16string> previous_;
};

}  // namespace presetta
