#pragma once
// CSysIDSelDlg: chooses the host field a new system text, date or drawing element stands for.
// It lists the host's fields of the element's kind; OK needs a chosen field of that kind.
#include <platform/ui/dialog.h>

#include <string>
#include <sysquote/iqsysobj.h>

namespace tablonstore {

class CSysIDSelDlg final : public platform::ui::Dialog {
public:
    static constexpr int kKindName = 214, kFields = 213;

    // `host` is borrowed for the dialog's life; `kind` is 8 (text), 9 (date) or 10 (drawing).
    CSysIDSelDlg(IQSysObj* host, SHORT kind, SHORT chosen = -1);

    SHORT chosen() const noexcept { return chosen_; }
    const std::u16string& caption() const noexcept { return caption_; }
    LONG host_value() const noexcept { return host_value_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    IQSysObj* host_;
    SHORT kind_;
    SHORT chosen_;
    std::u16string caption_;
    LONG host_value_ = 0;
};

}  // namespace tablonstore
