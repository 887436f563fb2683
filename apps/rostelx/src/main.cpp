// The item-master editor's start: the editors' shared start with the program's scheme, whose
// built-in pages it answers itself.
#include "program_start.h"
#include "rostelx_app.h"
#include "web_view.h"

int main(int argc, char** argv)
{
    apps_common::ProgramStart start;
    start.web_scheme = u"rostel";
    start.install_web_scheme = rostelx::InstallRostelScheme;
    start.application_name = QStringLiteral("Rostel-X");
    start.make_app = [](std::vector<std::u16string> args) {
        return std::make_unique<rostelx::CRostelXApp>(std::move(args));
    };
    return apps_common::RunProgram(argc, argv, start);
}
