#pragma once
// The user-interface service of the targets that only need message boxes answered: it answers
// as the recording service does (its default answer for the box's buttons, or the next queued
// one) and keeps nothing. A reader that warns about each bad value shows hundreds of boxes over
// a run; kept, they would make each input find the boxes of all the inputs before it, grow the
// process by a few hundred bytes a box, and leave libFuzzer, which counts allocations against
// releases, running every such input a second time under the leak check, several times the cost
// of the input itself.
#include <platform/ui/service.h>

namespace fuzz {

class QuietUiService : public platform::ui::RecordingUiService {
public:
    int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override
    {
        const int answer = RecordingUiService::message_box(owner, text, caption, type);
        boxes.clear();
        boxes.shrink_to_fit();
        return answer;
    }
    void beep(UINT) override {}
};

}  // namespace fuzz
