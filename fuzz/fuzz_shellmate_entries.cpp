// The shell helper's readers: the first byte picks a shortcut file, a tool file or an answer text
// to split. A read answers at most 2048 characters per value; a tool that reads back writes and
// reads again as itself; a split answer puts back together into the text it came from.
#include <cstdlib>
#include <shellmate/favorites.h>

#include "fuzz_support.h"

namespace {

const fuzz::ScratchFolder& scratch()
{
    static const fuzz::ScratchFolder folder("shellmate_entries");
    return folder;
}

void read_shortcut(fuzz::Bytes bytes)
{
    if (shellmate::ReadShortcutAddress(scratch().write("entry.url", bytes)).size() > 2048) std::abort();
}

void read_tool(fuzz::Bytes bytes)
{
    const auto tool = shellmate::ReadToolFile(scratch().write("entry.tool", bytes));
    if (!tool) return;
    if (tool->program.empty() || tool->program.size() > 2048 || tool->arguments.size() > 2048 ||
        tool->working_directory.size() > 2048)
        std::abort();
    const std::u16string again = scratch().write("again.tool", {});
    if (!shellmate::WriteToolFile(again, *tool)) return;
    const auto reread = shellmate::ReadToolFile(again);
    if (!reread || reread->program != tool->program || reread->arguments != tool->arguments ||
        reread->working_directory != tool->working_directory)
        std::abort();
}

void split_answers(fuzz::Bytes bytes)
{
    const std::u16string text = fuzz::utf16_of(bytes);
    const shellmate::SearchAnswer search = shellmate::SplitSearchAnswer(text);
    const std::u16string joined =
        search.address + (text.find(u"?P=") == std::u16string::npos ? u"" : u"?P=") + search.parameter;
    if (joined != text) std::abort();
    const shellmate::ToolEntry tool = shellmate::SplitToolAnswer(text);
    // Every part comes from the text and none runs past it.
    if (tool.program.size() > text.size() || tool.arguments.size() > text.size() ||
        tool.working_directory.size() > text.size() || text.compare(0, tool.program.size(), tool.program) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::offer_seeds([] {
        fuzz::write_seed("shortcut", 0, "[InternetShortcut]\r\nURL=https://example.org/\r\n");
        fuzz::write_seed("tool", 1, "[Tool]\r\nProgram=/usr/bin/editor\r\nArguments=-n\r\nWorkingDirectory=/tmp\r\n");
        fuzz::write_seed("answer", 2, "/usr/bin/editor?P=-n?W=/tmp");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    switch (input->first % 3) {
    case 0:
        read_shortcut(input->rest);
        break;
    case 1:
        read_tool(input->rest);
        break;
    default:
        split_answers(input->rest);
        break;
    }
    return 0;
}
