#pragma once
// A web view's own history of addresses (the recorder of visits both editors' web views keep
// beside the browser's), and the case-blind prefix test their built-in addresses use. The view
// keeps the history so that back and forward can be refused while it is locked and the address
// box shows where a step leads.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apps_common {

// Whether `text` begins with `prefix`, ignoring the case of ASCII letters.
bool WebStartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
// Whether a navigation starting at the address is recorded in the history ("data:" text never is).
bool WebNavigationIsRecorded(std::u16string_view address);

class WebHistory {
public:
    // One entry, the start address, before anything was recorded (index -1).
    void Reset(std::u16string_view start);
    // Records a visit to an address the page reached: "about:blank" never, nothing at the end of
    // a back or forward step, nothing when it is the current entry again (ignoring case);
    // otherwise the entries after the current one go and the address is appended. Answers the
    // address the box then shows (none when nothing was recorded).
    std::optional<std::u16string> Record(std::u16string_view address);
    // A back or forward step may be asked of the browser (not locked, no step running); the
    // step is then marked as running.
    bool BeginStep();
    // The browser refused the step: nothing moved.
    void EndStep() { stepping_ = false; }
    // The browser took the step: the index moves, and the answer is what the box shows.
    std::optional<std::u16string> BackTaken(std::u16string_view start);
    std::optional<std::u16string> ForwardTaken();

    const std::vector<std::u16string>& entries() const { return entries_; }
    int index() const { return index_; }
    bool stepping() const { return stepping_; }
    bool locked() const { return locked_; }
    void SetLocked(bool locked) { locked_ = locked; }
    bool CanGoBack() const { return !locked_ && index_ > 0; }

private:
    std::vector<std::u16string> entries_;
    int index_ = -1;
    bool stepping_ = false;
    bool locked_ = false;
};

}  // namespace apps_common
