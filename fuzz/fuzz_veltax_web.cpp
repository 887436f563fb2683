// Arbitrary addresses through the editor's built-in page answers and its web pane's history:
// only the start and version pages are ever answered, and recording never breaks the history.
#include "web_history.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) text[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    // Each line is one address, in the order the browser reports them.
    veltax::WebHistory history;
    history.Reset(u"velta://start/");
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string address = text.substr(start, end - start);
        const auto page = veltax::BuiltInWebPage(address, u"1.0.0.1");
        if (page.has_value() != veltax::IsBuiltInWebPage(address)) std::abort();
        if (veltax::WebNavigationIsRecorded(address)) history.Record(address);
        if (!address.empty() && address[0] == u'<' && history.BeginStep()) history.BackTaken(u"velta://start/");
        if (!address.empty() && address[0] == u'>' && history.BeginStep()) history.ForwardTaken();
        if (history.index() >= static_cast<int>(history.entries().size())) std::abort();
        start = end + 1;
    }
    return 0;
}
