// The program driven by an input script: the scripted UI service and the playing of the script.
#include <platform/ui/input_player.h>
#include <platform/ui/script_run.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "internal.h"
#include "qt_text.h"

namespace platform::ui {

namespace detail {
ScriptedAnswers& scripted_answers()
{
    static ScriptedAnswers answers;
    return answers;
}
}  // namespace detail

namespace {

std::string one_line(std::u16string_view text)
{
    std::string out;
    for (char c : qstr(text).toStdString()) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') continue;
        else if (c == '\t') out += ' ';
        else out += c;
    }
    return out;
}

class ScriptedUiService final : public DesktopUiService {
public:
    explicit ScriptedUiService(const char* log_path)
    {
        if (log_path && *log_path) log_ = std::fopen(log_path, "a");
    }
    ~ScriptedUiService() override
    {
        if (log_) std::fclose(log_);
    }
    ScriptedUiService(const ScriptedUiService&) = delete;
    ScriptedUiService& operator=(const ScriptedUiService&) = delete;

    int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override
    {
        auto& queued = detail::scripted_answers().boxes;
        int answer = default_answer(type);
        if (!queued.empty()) {
            answer = queued.front();
            queued.pop_front();
        }
        // A window kept above all others (a start-up splash) would hide the box from the user.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                log("covered\t" + w->windowTitle().toStdString());
        // `answer shown`: the box is shown as to a user, with its own message loop, and the
        // script's next steps answer it (its button clicked, a key pressed).
        if (answer == 0) answer = DesktopUiService::message_box(owner, text, caption, type);
        log("box\t" + one_line(caption) + "\t" + one_line(text) + "\t" + std::to_string(answer));
        return answer;
    }
    void beep(UINT type) override { log("beep\t" + std::to_string(type)); }
    std::vector<std::u16string> file_dialog(const FileDialogRequest& request) override
    {
        auto& queued = detail::scripted_answers().files;
        std::vector<std::u16string> chosen;
        if (!queued.empty()) {
            chosen = std::move(queued.front());
            queued.pop_front();
        }
        // Then what the dialog would show: its filters and the place it starts at.
        std::string filters;
        for (const std::u16string& f : file_dialog_filters(request.filter))
            filters += (filters.empty() ? "" : "|") + one_line(f);
        log("file\t" + one_line(request.title) + "\t" + (chosen.empty() ? std::string() : one_line(chosen.front())) +
            "\t" + filters + "\t" + one_line(file_dialog_start(request)));
        return chosen;
    }
    bool open_address(std::u16string_view address) override
    {
        log("open\t" + one_line(address));
        return true;
    }
    // A scripted run never waits on a dialog: a colour dialog is logged and answered
    // "cancelled", a font dialog with the font the script queued (`font`), else "cancelled".
    std::optional<COLORREF> choose_color(HWND, COLORREF initial) override
    {
        log("color\t" + std::to_string(initial));
        return std::nullopt;
    }
    std::optional<FontChoice> choose_font(HWND, const FontChoice&) override
    {
        auto& queued = detail::scripted_answers().fonts;
        if (queued.empty()) {
            log("font");
            return std::nullopt;
        }
        FontChoice chosen = queued.front();
        queued.pop_front();
        log("font\t" + one_line(std::u16string_view(chosen.font.lfFaceName)) + "\t" +
            std::to_string(chosen.font.lfHeight));
        return chosen;
    }
    // The chooser of insertable classes picks the entry the script queued (`insert`), else it is
    // cancelled; the entry picked (empty: cancelled) and the offer are logged.
    std::optional<std::size_t> choose_insertable(HWND, std::u16string_view,
                                                 const std::vector<std::u16string>& names) override
    {
        auto& queued = detail::scripted_answers().insertables;
        std::optional<std::size_t> chosen;
        if (!queued.empty()) {
            const auto at = std::find(names.begin(), names.end(), queued.front());
            if (at != names.end()) chosen = static_cast<std::size_t>(at - names.begin());
            queued.pop_front();
        }
        std::string line = "insert\t" + (chosen ? one_line(names[*chosen]) : std::string());
        for (const auto& n : names)
            line += "\t" + one_line(n);
        log(line);
        return chosen;
    }
    // The Paste Special dialog picks the format the script queued (`paste`), else it is
    // cancelled; the format picked (empty: cancelled) and the offer are logged.
    std::optional<std::size_t> choose_paste_format(HWND, std::u16string_view,
                                                   const std::vector<PasteChoice>& choices) override
    {
        auto& queued = detail::scripted_answers().paste_formats;
        std::optional<std::size_t> chosen;
        if (!queued.empty()) {
            for (std::size_t i = 0; i < choices.size() && !chosen; ++i)
                if (choices[i].name == queued.front()) chosen = i;
            queued.pop_front();
        }
        std::string line = "paste\t" + (chosen ? one_line(choices[*chosen].name) : std::string());
        for (const auto& c : choices)
            line += "\t" + one_line(c.name);
        log(line);
        return chosen;
    }

    void bring_to_front(HWND window) override
    {
        log("front\t" + (IsWindow(window) ? window->widget()->window()->windowTitle().toStdString() : std::string()));
        UiService::bring_to_front(window);
    }

private:
    void log(const std::string& line)
    {
        std::FILE* out = log_ ? log_ : stderr;
        std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
    }
    std::FILE* log_ = nullptr;
};

bool g_scripted = false;

}  // namespace

bool prepare_script_run()
{
    const char* script = std::getenv("SUITE_INPUT_SCRIPT");
    if (!script || !*script) return false;
    set_service(std::make_shared<ScriptedUiService>(std::getenv("SUITE_UI_LOG")));
    // The boxes a program shows as it starts come before its script plays: their answers (button
    // codes, such as 7 for No, separated by commas) are given in SUITE_START_ANSWERS.
    if (const char* start = std::getenv("SUITE_START_ANSWERS"))
        for (const QByteArray& code : QByteArray(start).split(',')) {
            bool ok = false;
            const int answer = code.trimmed().toInt(&ok);
            if (ok && answer > 0) detail::scripted_answers().boxes.push_back(answer);
        }
    g_scripted = true;
    return true;
}

void start_script_run(HWND main_window)
{
    if (!g_scripted) return;
    QTimer::singleShot(0, qApp, [main_window] {
        const char* path = std::getenv("SUITE_INPUT_SCRIPT");
        QFile file(QString::fromLocal8Bit(path ? path : ""));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "script: cannot read %s\n", path ? path : "");
            QCoreApplication::exit(3);
            return;
        }
        const QByteArray text = file.readAll();
        int limit_s = 120;
        if (const char* l = std::getenv("SUITE_SCRIPT_TIME_LIMIT")) limit_s = std::clamp(std::atoi(l), 1, 3600);
        InputPlayer player(main_window);
        if (const char* shots = std::getenv("SUITE_SCREENSHOT_DIR")) player.set_shot_folder(shots);
        player.set_ends_program(true);
        const bool ok = player.play(std::string_view(text.constData(), static_cast<size_t>(text.size())), limit_s * 1000);
        if (!ok) std::fprintf(stderr, "script: %s\n", player.error().c_str());
        QCoreApplication::exit(ok ? 0 : 3);
    });
}

}  // namespace platform::ui
