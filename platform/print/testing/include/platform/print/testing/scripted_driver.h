#pragma once
// A print system that lists the printers a test gives it and records the jobs handed to it.
#include <platform/print/print.h>

#include <QFile>

#include <memory>

namespace print_test {

struct ScriptedDriver final : platform::print::Driver {
    std::vector<platform::print::Printer> list;
    struct Job {
        std::u16string printer, title, media;
        int copies = 0;
        QByteArray pdf;
    };
    std::vector<Job> jobs;
    bool refuse = false;
    bool with_pdf_printer = true;
    bool rememberable = false;  // answers like the print system, to be remembered
    int asked = 0;

    std::vector<platform::print::Printer> printers() override
    {
        ++asked;
        return list;
    }
    bool offers_pdf_printer() const override { return with_pdf_printer; }
    bool list_may_be_remembered() const override { return rememberable; }
    bool submit(const platform::print::Printer& printer, const std::u16string& pdf_path, const std::u16string& title,
                const std::u16string& media, int copies, std::u16string& error) override
    {
        if (refuse) {
            error = u"refused";
            return false;
        }
        QFile f(QString::fromStdU16String(pdf_path));
        if (!f.open(QIODevice::ReadOnly)) return false;
        jobs.push_back({printer.name, title, media, copies, f.readAll()});
        return true;
    }
};

// Installs a scripted driver for the life of the fixture.
struct DriverGuard {
    std::shared_ptr<ScriptedDriver> driver = std::make_shared<ScriptedDriver>();
    DriverGuard() { platform::print::set_driver(driver); }
    ~DriverGuard() { platform::print::set_driver(nullptr); }
};

inline platform::print::Printer a4_printer(std::u16string name = u"Office", bool is_default = true)
{
    platform::print::Printer p;
    p.name = std::move(name);
    p.port = u"ipp://127.0.0.1/printers/office";
    p.is_default = is_default;
    p.papers = {{u"A4", 9, 2100, 2970}, {u"JIS B5", 13, 1820, 2570}, {u"A5", 11, 1480, 2100}};
    p.min_extent = {900, 1270};
    p.max_extent = {2100, 2970};
    p.offset = {50, 50};
    return p;
}

}  // namespace print_test
