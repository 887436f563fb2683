// Printer device contexts: a document is drawn into a PDF file that goes to the printer when the
// document ends; the built-in PDF printer saves it as the chosen output file instead. An
// aborted document leaves no file behind.
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/print/print.h>
#include <platform/storage/safe_save.h>
#include <platform/storage/stream.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QUuid>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

using platform::print::Printer;

QString qs(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::u16string unique_suffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12).toStdU16String();
}

// The name a PDF of the document proposes: the document's own (the job's title is a line for the
// print queue, "…文書<…>の印刷【ページ：1-1】"), else the job's title without what a file name
// should not hold; the file dialog puts it in the document's folder.
std::u16string proposed_pdf_name(const std::u16string& job_title)
{
    std::u16string name = platform::ui::document_name();
    if (name.empty()) {
        for (char16_t c : job_title)
            if (std::u16string_view(u"<>:\"/\\|?*\t\n\r").find(c) == std::u16string_view::npos) name += c;
        while (name.find(u"..") != std::u16string::npos)
            name.erase(name.find(u".."), 1);
        while (!name.empty() && (name.back() == u'.' || name.back() == u' '))
            name.pop_back();
    }
    return (name.empty() ? std::u16string(u"document") : name) + u".pdf";
}

struct Job {
    HDC hdc = nullptr;
    Printer printer;
    int copies = 1;
    std::u16string media;
    QFile file;
    std::unique_ptr<QPdfWriter> writer;
    std::u16string output;  // the PDF printer's file
    std::string target;     // the same as the file system's bytes
    std::string temp_path;  // the file beside it the PDF printer writes
    platform::storage::UniqueFd temp_fd;
    std::u16string title;
    ABORTPROC abort = nullptr;
    bool finished = false;

    ~Job();
    bool start(const DOCINFOW& di);
    bool end(bool aborted);
};

std::mutex g_jobs_mutex;
std::map<HDC, Job*> g_jobs;

Job::~Job()
{
    {
        std::lock_guard lock(g_jobs_mutex);
        g_jobs.erase(hdc);
    }
    file.close();
    if (!finished && !file.fileName().isEmpty()) QFile::remove(file.fileName());
}

bool Job::start(const DOCINFOW& di)
{
    if (di.lpszDocName) title = di.lpszDocName;
    if (printer.pdf) {
        if (di.lpszOutput && *di.lpszOutput) {
            output = di.lpszOutput;
        } else {
            platform::ui::FileDialogRequest request;
            request.kind = platform::ui::FileDialogRequest::Kind::save;
            request.title = u"PDF ファイルに出力";
            request.filter = u"PDF ファイル (*.pdf)|*.pdf||";
            request.default_ext = u"pdf";
            request.initial = proposed_pdf_name(title);
            const std::vector<std::u16string> chosen = platform::ui::run_file_dialog(request);
            if (chosen.empty()) return false;
            output = chosen.front();
        }
        // Saved as every document is: written to a file of ours beside the output, which takes its
        // place when complete (an existing output keeping its owner, group, permissions and other
        // names). What is no regular file (a folder, a named pipe) is refused at once.
        if (!platform::storage::path_from_utf16(output.c_str(), target)) return false;
        platform::storage::UniqueFd like;
        if (::access(target.c_str(), F_OK) == 0 &&
            FAILED(platform::storage::open_locked(target, STGM_READ | STGM_SHARE_DENY_NONE, false, like)))
            return false;
        if (FAILED(platform::storage::create_temp_beside(target, like, temp_fd, temp_path))) return false;
        file.setFileName(QFile::decodeName(QByteArray::fromStdString(temp_path)));
    } else {
        file.setFileName(QDir::temp().filePath(qs(u"velta-print-" + unique_suffix() + u".pdf")));
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool Job::end(bool aborted)
{
    file.close();
    if (!aborted && abort && !abort(hdc, 0)) aborted = true;
    const std::u16string temp = file.fileName().toStdU16String();
    if (aborted) {
        QFile::remove(file.fileName());
        finished = true;
        return true;
    }
    bool ok = false;
    if (printer.pdf) {
        platform::storage::UniqueFd placed;
        ok = SUCCEEDED(
            platform::storage::install_temp(target, temp_path, temp_fd, STGM_READ | STGM_SHARE_DENY_NONE, placed));
    } else {
        std::u16string error;
        ok = platform::print::current_driver()->submit(printer, temp, title, media, copies, error);
    }
    if (!ok || !printer.pdf) QFile::remove(file.fileName());
    finished = true;
    return ok;
}

// The paper a DEVMODE asks for, in 0.1 mm, portrait, with the orientation apart.
QPageLayout layout_for(const Printer& printer, const DEVMODEW* dm)
{
    LONG cx = 0, cy = 0;
    if (dm && (dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 &&
        dm->dmPaperLength > 0) {
        cx = dm->dmPaperWidth;
        cy = dm->dmPaperLength;
    } else if (dm && (dm->dmFields & DM_PAPERSIZE)) {
        for (const auto& p : printer.papers)
            if (p.id == dm->dmPaperSize) {
                cx = p.cx;
                cy = p.cy;
            }
        if (cx == 0)
            if (auto s = platform::print::paper_size_for_id(dm->dmPaperSize)) {
                cx = s->cx;
                cy = s->cy;
            }
    }
    if (cx <= 0 || cy <= 0) {
        HGLOBAL h = platform::print::make_devmode(printer);
        const auto* d = static_cast<const DEVMODEW*>(GlobalLock(h));
        cx = d->dmPaperWidth;
        cy = d->dmPaperLength;
        GlobalUnlock(h);
        GlobalFree(h);
    }
    const bool landscape = dm && (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
    const QPageSize size(QSizeF(std::min(cx, cy) / 10.0, std::max(cx, cy) / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    const QMarginsF margins(printer.offset.cx / 10.0, printer.offset.cy / 10.0, printer.offset.cx / 10.0,
                            printer.offset.cy / 10.0);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Millimeter);
}

// The printer's paper of that size by name, else a custom size in whole millimetres.
std::u16string media_for(const Printer& printer, const QPageLayout& layout)
{
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const LONG cx = static_cast<LONG>(std::lround(mm.width() * 10)), cy = static_cast<LONG>(std::lround(mm.height() * 10));
    for (const auto& p : printer.papers)
        if (std::abs(std::min(p.cx, p.cy) - cx) < 15 && std::abs(std::max(p.cx, p.cy) - cy) < 15) return p.name;
    return u"Custom." + QString::number(std::lround(mm.width())).toStdU16String() + u"x" +
           QString::number(std::lround(mm.height())).toStdU16String() + u"mm";
}

}  // namespace

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR /*port*/, const DEVMODEW* devmode)
try {
    if (driver && std::u16string_view(driver) == u"DISPLAY") return CreateCompatibleDC(nullptr);
    if (!device) return nullptr;
    std::optional<Printer> printer = platform::print::find_printer(std::u16string_view(device));
    if (!printer) return nullptr;
    auto job = std::make_shared<Job>();
    job->printer = std::move(*printer);
    if (devmode && (devmode->dmFields & DM_COPIES) && devmode->dmCopies > 0) job->copies = devmode->dmCopies;
    job->writer = std::make_unique<QPdfWriter>(&job->file);
    job->writer->setResolution(job->printer.dpi);
    // The file's title is the document's name (set before anything is drawn: the writer puts its
    // information at the file's start).
    if (const std::u16string name = platform::ui::document_name(); !name.empty()) job->writer->setTitle(qs(name));
    job->writer->setCreator(qs(platform::ui::application_title()));
    const QPageLayout layout = layout_for(job->printer, devmode);
    job->writer->setPageLayout(layout);
    job->media = media_for(job->printer, layout);
    HDC hdc = platform::CreateDCForPagedDevice(job->writer.get(), DT_RASPRINTER);
    if (!hdc) return nullptr;
    job->hdc = hdc;
    Job* raw = job.get();
    platform::PrintJobHooks hooks;
    hooks.start = [raw](const DOCINFOW& di) { return raw->start(di); };
    hooks.end = [raw](bool aborted) { return raw->end(aborted); };
    hooks.output = [raw] {
        raw->file.flush();
        return raw->file.fileName().toStdU16String();
    };
    hooks.keep = job;
    if (!platform::SetPrintJobHooks(hdc, std::move(hooks))) {
        DeleteDC(hdc);
        return nullptr;
    }
    std::lock_guard lock(g_jobs_mutex);
    g_jobs[hdc] = raw;
    return hdc;
} catch (...) {
    return nullptr;
}

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    std::lock_guard lock(g_jobs_mutex);
    const auto it = g_jobs.find(hdc);
    if (it == g_jobs.end()) return SP_ERROR;
    it->second->abort = proc;
    return 1;
}
