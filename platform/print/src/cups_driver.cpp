// The print system's printers through libcups: the destinations of the CUPS server (CUPS_SERVER
// names another one), their media with sizes and margins, and job submission of PDF documents.
#include <platform/print/print.h>

#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform::print {
namespace {

std::u16string u16(const char* s)
{
    return s ? QString::fromUtf8(s).toStdU16String() : std::u16string();
}

std::string u8(const std::u16string& s)
{
    return QString::fromStdU16String(s).toStdString();
}

struct Dests {
    cups_dest_t* list = nullptr;
    int count = 0;
    ~Dests() { cupsFreeDests(count, list); }
};

struct Info {
    cups_dinfo_t* info = nullptr;
    ~Info() { cupsFreeDestInfo(info); }
};

// The media of a destination, named and numbered like the papers of a Windows driver: standard
// sizes carry their paper identifier and name, the others are numbered from 256 on.
void read_media(cups_dest_t* dest, Printer& printer)
{
    Info info{cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)};
    if (!info.info) return;
    const int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info.info, 0);
    SHORT next_driver_id = DMPAPER_USER;
    bool offset_set = false;
    for (int i = 0; i < n; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info.info, i, 0, &size)) continue;
        // Sizes and margins come in 0.01 mm.
        const LONG cx = (size.width + 5) / 10, cy = (size.length + 5) / 10;
        if (cx <= 0 || cy <= 0) continue;
        Paper paper;
        paper.cx = cx;
        paper.cy = cy;
        paper.id = paper_id_for_size(cx, cy);
        if (paper.id > 0) {
            // Standard papers take their exact size: the print system may report it rounded
            // through points.
            paper.name = QPageSize(QPageSize::id(paper.id)).name().toStdU16String();
            if (const auto exact = paper_size_for_id(paper.id)) {
                paper.cx = exact->cx;
                paper.cy = exact->cy;
            }
        } else {
            if (std::string_view(size.media).ends_with("_borderless")) continue;  // the same paper
            if (next_driver_id == 0x7FFF) continue;
            paper.id = next_driver_id++;
            paper.name = u16(size.media);
        }
        if (std::any_of(printer.papers.begin(), printer.papers.end(),
                        [&](const Paper& p) { return p.name == paper.name; }))
            continue;  // the same paper with other margins
        if (!offset_set) {
            printer.offset = {(size.left + 5) / 10, (size.top + 5) / 10};
            offset_set = true;
        }
        printer.papers.push_back(std::move(paper));
    }
}

class CupsDriver final : public Driver {
public:
    bool list_may_be_remembered() const override { return true; }

    std::vector<Printer> printers() override
    {
        Dests dests;
        dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
        std::vector<Printer> out;
        for (int i = 0; i < dests.count; ++i) {
            cups_dest_t* d = &dests.list[i];
            if (d->instance) continue;
            Printer p;
            p.name = u16(d->name);
            const char* uri = cupsGetOption("device-uri", d->num_options, d->options);
            if (!uri) uri = cupsGetOption("printer-uri-supported", d->num_options, d->options);
            p.port = uri ? u16(uri) : p.name;
            p.is_default = d->is_default != 0;
            read_media(d, p);
            out.push_back(std::move(p));
        }
        return out;
    }

    bool submit(const Printer& printer, const std::u16string& pdf_path, const std::u16string& title,
                const std::u16string& media, int copies, std::u16string& error) override
    {
        const std::string name = u8(printer.name);
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
        if (!dest) {
            error = u"プリンタが見つかりません";
            return false;
        }
        cups_option_t* options = nullptr;
        int n = 0;
        if (copies > 1) n = cupsAddOption("copies", std::to_string(copies).c_str(), n, &options);
        if (!media.empty()) n = cupsAddOption("media", u8(media).c_str(), n, &options);
        const std::string path = u8(pdf_path), job_title = u8(title);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), path.c_str(), job_title.c_str(), n, options);
        cupsFreeOptions(n, options);
        cupsFreeDests(1, dest);
        if (job <= 0) {
            error = u16(cupsLastErrorString());
            return false;
        }
        return true;
    }
};

}  // namespace

std::shared_ptr<Driver> system_driver()
{
    static const std::shared_ptr<Driver> driver = std::make_shared<CupsDriver>();
    return driver;
}

}  // namespace platform::print
