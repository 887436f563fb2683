// The schedule editor's start: the editors' shared start with the program's scheme and its
// desktop entry.
#include "program_start.h"
#include "velta_app.h"
#include "velta_strings.h"

int main(int argc, char** argv)
{
    apps_common::ProgramStart start;
    start.web_scheme = u"velta";
    start.application_name = QStringLiteral("Velta-X");
    start.desktop_file_name = QString::fromUtf16(veltax::strings::kAppUserModelId);
    start.make_app = [](std::vector<std::u16string> args) {
        return std::make_unique<veltax::CVeltaXApp>(std::move(args));
    };
    return apps_common::RunProgram(argc, argv, start);
}
