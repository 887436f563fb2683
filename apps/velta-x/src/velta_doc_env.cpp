#include "velta_doc_env.h"

#include <QProcess>
#include <QStringList>

#include "app_paths.h"

namespace veltax {

DocEnvironment& doc_environment()
{
    static DocEnvironment env{{}, {}, {}, {}, {}, StartEditorProcess};
    return env;
}

IVeltaSystem* doc_system()
{
    const auto& f = doc_environment().system;
    return f ? f() : nullptr;
}

bool doc_starting()
{
    const auto& f = doc_environment().starting;
    return f && f();
}

void doc_caption(std::u16string_view text)
{
    if (const auto& f = doc_environment().caption) f(text);
}

bool StartEditorProcess(const std::vector<std::u16string>& args)
{
    const std::u16string program = ProgramPath();
    if (program.empty()) return false;
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdU16String(a);
    return QProcess::startDetached(QString::fromStdU16String(program), list);
}

}  // namespace veltax
