#pragma once
// CQExtItemDlg: the modal dialog that edits one entry of a system strings table, with a sample
// of the entry's format applied to its value. Created on the stack for one editing; it holds a
// reference to the entry and borrows the host.
#include <platform/com/com_ptr.h>
#include <platform/ui/dialog.h>

#include <string>
#include <sysquote/iqsysobj.h>
#include <sysquote/isysquoteitem.h>

namespace sysquote {

class CQExtItemDlg : public platform::ui::Dialog {
public:
    static constexpr int kId = 243;
    static constexpr int kVisible = 247;
    static constexpr int kName = 249;
    static constexpr int kKind = 250;
    static constexpr int kFormat = 226;
    static constexpr int kData = 251;
    static constexpr int kSample = 1043;

    CQExtItemDlg(ISysquoteItem* item, IQSysObj* host);

    // Whether the sample formats a date (else a text); set when the dialog starts.
    bool date_mode() const { return date_mode_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    void update_sample();
    std::u16string sample_text() const;

    platform::ComPtr<ISysquoteItem> item_;
    IQSysObj* host_;
    std::u16string name_, format_, previous_format_, data_;
    bool has_previous_format_ = false;
    SHORT id_ = 0;
    SHORT sys_id_ = 0;
    LONG visible_ = 1;
    bool host_supplied_ = false;
    bool date_mode_ = false;
    bool starting_ = false;
};

}  // namespace sysquote
