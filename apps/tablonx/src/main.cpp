// The form editor's start: the editors' shared start; the program shows no web pages.
#include "program_start.h"
#include "tablonx_app.h"

int main(int argc, char** argv)
{
    apps_common::ProgramStart start;
    start.application_name = QStringLiteral("Tablon-X");
    start.make_app = [](std::vector<std::u16string> args) {
        return std::make_unique<tablonx::CTablonXApp>(std::move(args));
    };
    return apps_common::RunProgram(argc, argv, start);
}
