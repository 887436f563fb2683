#pragma once
// The web companion pane's own history of addresses, its lock, and the program's two built-in
// pages. The pane keeps the history beside the browser's so that back and forward can be refused
// while the pane is locked and the address box shows where a step leads.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltax {

inline constexpr std::u16string_view kWebStartPrefix = u"velta://start";
inline constexpr std::u16string_view kWebVersionPrefix = u"velta://version";

// Whether `text` begins with `prefix`, ignoring the case of ASCII letters.
bool WebStartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
// Whether the address is one of the built-in pages.
bool IsBuiltInWebPage(std::u16string_view address);
// The HTML (UTF-8) the program's scheme answers for an address: the start page or the version
// page (showing `version`); none for any other address.
std::optional<std::string> BuiltInWebPage(std::u16string_view address, std::u16string_view version);
// Whether a navigation starting at the address is recorded in the history ("data:" text never is).
bool WebNavigationIsRecorded(std::u16string_view address);

class WebHistory {
public:
    // One entry, the start address, before anything was recorded (index -1).
    void Reset(std::u16string_view start);
    // Records an address the page reached; answers the address the box then shows (none when
    // nothing was recorded).
    std::optional<std::u16string> Record(std::u16string_view address);
    // A back or forward step may be asked of the browser (not locked, no step running); the
    // step is then marked as running.
    bool BeginStep();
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
    std::u16string after_step(std::u16string entry);

    std::vector<std::u16string> entries_;
    int index_ = -1;
    bool stepping_ = false;
    bool locked_ = false;
};

}  // namespace veltax
