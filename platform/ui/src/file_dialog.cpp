// File dialogs through the UI service: the desktop shows Qt's dialog, the headless service
// answers "cancelled", the recording service answers from its script.
#include <platform/ui/service.h>
#include <platform/ui/capture.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "qt_text.h"

namespace platform::ui {

// Cuts the filter at each '|' and pairs the parts as text and patterns: "Text|*.txt|All|*||" gives
// two pairs. The list also ends at the end of the string, so the closing "||" is optional. An
// empty part anywhere stops the reading, not just one at the end.
std::vector<std::pair<std::u16string, std::u16string>> parse_file_filter(std::u16string_view filter)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t bar = filter.find(u'|', start);
        const std::size_t end = bar == std::u16string_view::npos ? filter.size() : bar;
        // The empty part after "||" ends the list.
        if (end == start) break;
        parts.emplace_back(filter.substr(start, end - start));
        start = end + 1;
    }
    // Testing i + 1 drops a last text that has no patterns: three parts give one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

std::vector<std::u16string> UiService::file_dialog(const FileDialogRequest&)
{
    return {};
}

// Gives one string per pair, in the same order, so a position here matches the caller's filter
// number less one. "Images (*.png;*.jpg)|*.png;*.jpg" becomes "Images (*.png *.jpg)".
std::vector<std::u16string> file_dialog_filters(std::u16string_view filter)
{
    std::vector<std::u16string> out;
    for (const auto& [text, patterns] : parse_file_filter(filter)) {
        QString t = qstr(text).trimmed();
        // Patterns the text already shows in parentheses at its end are taken from the pattern
        // part instead: the text's own may be separated by ';', which the dialog would read as
        // one pattern that matches no file.
        if (t.endsWith(QLatin1Char(')'))) {
            const qsizetype open = t.lastIndexOf(QLatin1Char('('));
            if (open >= 0) t = t.left(open).trimmed();
        }
        QString p = qstr(patterns);
        // Qt separates patterns by spaces. "*.a; *.b" first gets two spaces, which simplified()
        // then folds into one.
        p.replace(QLatin1Char(';'), QLatin1Char(' '));
        p = p.simplified();
        out.push_back(u16(t.isEmpty() ? p : t + QStringLiteral(" (") + p + QLatin1Char(')')));
    }
    return out;
}

namespace {
// A static inside the function is built at first use, so it is ready even for a caller that runs
// during static initialisation.
std::u16string& g_document_folder()
{
    static std::u16string folder;
    return folder;
}
}  // namespace

void set_document_folder(std::u16string_view folder)
{
    g_document_folder() = std::u16string(folder);
}

std::u16string document_folder()
{
    // The folder is tested at each call, so one deleted after it was set falls back to the home
    // folder. The empty test is needed because QDir takes an empty path as the working directory,
    // which would pass exists().
    if (!g_document_folder().empty() && QDir(qstr(g_document_folder())).exists()) return g_document_folder();
    return u16(QDir::homePath());
}

namespace {
std::function<std::u16string()>& g_document_name_source()
{
    static std::function<std::u16string()> source;
    return source;
}
}  // namespace

void set_document_name_source(std::function<std::u16string()> source)
{
    g_document_name_source() = std::move(source);
}

// Asks the source anew at each call, so the result follows the current title. Only the last
// extension goes: "report.final.txt" gives "report.final". A dot at position 0 is kept, so
// ".profile" stays whole.
std::u16string document_name()
{
    // Calling an empty std::function throws, so having no source gives an empty name instead.
    if (!g_document_name_source()) return {};
    QString name = qstr(g_document_name_source()()).trimmed();
    // A title shown with a file's extension names the document without it.
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot > 0) name.truncate(dot);
    return u16(name);
}

// An empty initial name gives the document folder and an absolute one comes back unchanged. A
// relative one is joined to the folder: "a.txt" with "/home/u/docs" gives "/home/u/docs/a.txt".
std::u16string file_dialog_start(const FileDialogRequest& request)
{
    const QString initial = qstr(request.initial);
    const QString folder = qstr(document_folder());
    if (initial.isEmpty()) return u16(folder);
    if (QDir::isAbsolutePath(initial)) return request.initial;
    return u16(QDir(folder).filePath(initial));
}

namespace {

// Only a dot in the last path part counts, so "/dir.d/name" has no extension. After a slash, a
// leading dot does not count either: in "/a/.rc" the slash is at 2 and the dot at 3, which is not
// above 3.
bool has_extension(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t dot = path.find_last_of(u'.');
    return dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash + 1);
}

QStringList qt_filters(std::u16string_view filter)
{
    QStringList out;
    for (const std::u16string& f : file_dialog_filters(filter))
        out << qstr(f);
    return out;
}

}  // namespace

std::vector<std::u16string> DesktopUiService::file_dialog(const FileDialogRequest& request)
{
    QWidget* parent = IsWindow(request.owner) ? request.owner->widget()->window() : QApplication::activeWindow();
    QFileDialog dialog(parent, qstr(request.title));
    const QStringList filters = qt_filters(request.filter);
    dialog.setNameFilters(filters);
    // filter_index counts from 1, so 2 selects filters.at(1). The range test keeps at() within the
    // list; any other value leaves the dialog's own first choice.
    if (request.filter_index && *request.filter_index > 0 && *request.filter_index <= filters.size())
        dialog.selectNameFilter(filters.at(*request.filter_index - 1));
    switch (request.kind) {
    case FileDialogRequest::Kind::open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::Kind::save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.default_ext.empty()) dialog.setDefaultSuffix(qstr(request.default_ext));
        break;
    case FileDialogRequest::Kind::folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // A name without a folder starts in the document's folder, not the working folder.
    const QString start = qstr(file_dialog_start(request));
    // A folder is opened as it is. Otherwise the path names a file, which may not exist yet when
    // saving, so its folder is opened and its name is selected.
    if (request.kind == FileDialogRequest::Kind::folder || request.initial.empty() || QFileInfo(start).isDir()) {
        dialog.setDirectory(start);
    } else {
        dialog.setDirectory(QFileInfo(start).absolutePath());
        dialog.selectFile(start);
    }
    // exec() blocks until the dialog closes. On cancel the caller's filter_index keeps its value.
    if (dialog.exec() != QDialog::Accepted) return {};
    if (request.filter_index) {
        // The chosen filter is found by its text, so of two equal filters the first is reported.
        // The number goes back counting from 1.
        const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        if (chosen >= 0) *request.filter_index = static_cast<int>(chosen + 1);
    }
    std::vector<std::u16string> out;
    for (const QString& f : dialog.selectedFiles())
        out.push_back(u16(f));
    return out;
}

// The request is recorded before the answer is looked up, so cancelled dialogs are recorded too. A
// filter answer is used up only when a file answer exists and the caller passed a filter_index;
// otherwise it waits for a later dialog.
std::vector<std::u16string> RecordingUiService::file_dialog(const FileDialogRequest& request)
{
    file_dialogs.push_back(request);
    if (file_answers.empty()) return {};
    if (request.filter_index && !filter_answers.empty()) {
        *request.filter_index = filter_answers.front();
        filter_answers.pop_front();
    }
    auto answer = std::move(file_answers.front());
    file_answers.pop_front();
    return answer;
}

// Common entry for whichever service is active, so the extension rule holds for scripted answers
// as well. When saving, "report" with default_ext "txt" becomes "report.txt"; default_ext is
// therefore given without its dot.
std::vector<std::u16string> run_file_dialog(const FileDialogRequest& request)
{
    cancel_capture_for_modal();
    auto chosen = service().file_dialog(request);
    if (request.kind == FileDialogRequest::Kind::save && !request.default_ext.empty())
        for (auto& path : chosen)
            if (!path.empty() && !has_extension(path)) path += u"." + request.default_ext;
    return chosen;
}

}  // namespace platform::ui
