// The form print panel hosted in a window as the build registers it, with the form view control
// and its printer service made by class identifier, on a real form. The printers are the
// built-in PDF printer (the print system is out of reach), whose output files the recording UI
// service names, or those a scripted print system lists.
#include <platform/com/runtime.h>
#include <platform/print/testing/scripted_driver.h>
#include <platform/registry.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <presetta/ispooleryservice.h>
#include <regex>
#include <tablonpane/tablonpane.h>
#include <tablonpress/tablonpress.h>

#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_x_print_ctrl.h"

namespace {

using platform::ComPtr;
using platform::testing::run_process;

constexpr char16_t kPdfPrinter[] = u"PDF 出力";

class PrintPanel : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        host_ =
            platform::ui::create_window(nullptr, RECT{0, 0, 600, 400}, WS_POPUP | WS_VISIBLE,
                                        [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        ASSERT_TRUE(host_);
        form_ = new_form();
    }
    void TearDown() override
    {
        if (view_) view_->ViewInit(1);
        view_.reset();
        panel_.reset();
        panel_site_.DestroyWindow();
        view_site_.DestroyWindow();
        if (host_) DestroyWindow(host_);
        form_.reset();
        platform::ui::pump_messages();
        CoUninitialize();
    }
    static ComPtr<ITablonDocument> new_form()
    {
        auto made = tablonstore::CTablonDocument::make();
        ComPtr<ITablonDocument> doc;
        EXPECT_EQ(made->QueryInterface(IID_ITablonDocument, doc.put_void()), S_OK);
        doc->put_PaperWidth(2970);
        doc->put_PaperHeight(2100);
        // A rectangle for the printed sheet to show.
        auto object = tablonstore::CQDrawObj::make();
        ComPtr<IQDrawObj> draw;
        EXPECT_EQ(object->QueryInterface(IID_IQDrawObj, draw.put_void()), S_OK);
        draw->put_Type(4);
        RECT at{300, 300, 2600, 1800};
        draw->SetPosition(&at);
        draw->AddRef();  // the form takes over a reference of its own
        EXPECT_EQ(doc->Add(draw.get()), S_OK);
        return doc;
    }
    // The panel, made by class identifier in a window.
    void make_panel()
    {
        ASSERT_EQ(panel_site_.CreateControl(CLSID_TablonXPrintCtrl, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200},
                                            host_, 0xE901),
                  S_OK);
        panel_ = panel_site_.control<ITablonXPrintCtrl>();
        ASSERT_TRUE(panel_);
        platform::ui::pump_messages();
    }
    // The form view control with its printer service, attached to the form.
    void make_view()
    {
        ASSERT_EQ(view_site_.CreateControl(CLSID_TablonView, u"", WS_CHILD | WS_VISIBLE, RECT{300, 0, 600, 200}, host_,
                                           0xE900),
                  S_OK);
        view_ = view_site_.control<ITablonView>();
        ASSERT_TRUE(view_);
        view_->ViewInit(0);
        ASSERT_EQ(view_->Attach(form_.get()), S_OK);
        view_->put_MultiPaper(0);
    }
    template <typename W = QWidget> W* item(int id) const
    {
        return panel_site_.hwnd()->widget()->findChild<W*>(QString::number(id));
    }
    void click(int id) const
    {
        auto* button = item<QAbstractButton>(id);
        ASSERT_TRUE(button);
        button->click();
        platform::ui::pump_messages();
    }
    // One arrow of the copies' up-down.
    void spin(const char* arrow) const
    {
        auto* button = item(203)->findChild<QAbstractButton*>(arrow);
        ASSERT_TRUE(button);
        button->click();
        platform::ui::pump_messages();
    }
    QString copies() const { return item<QLineEdit>(202)->text(); }
    std::vector<QString> printers() const
    {
        std::vector<QString> names;
        auto* combo = item<QComboBox>(204);
        for (int i = 0; i < combo->count(); ++i)
            names.push_back(combo->itemText(i));
        return names;
    }
    std::string answer_file(const char* name)
    {
        const std::string path = dir_.filePath(name).toStdString();
        ui_->file_answers.push_back({std::u16string(path.begin(), path.end())});
        return path;
    }
    static int page_count(const std::string& path)
    {
        const std::string info = run_process({"pdfinfo", path}).output;
        std::smatch m;
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    QTemporaryDir dir_;
    HWND host_ = nullptr;
    platform::ui::ControlWindow panel_site_, view_site_;
    ComPtr<ITablonXPrintCtrl> panel_;
    ComPtr<ITablonView> view_;
    ComPtr<ITablonDocument> form_;
};

// Compares a picture with the golden of that name in tests/data (within a small tolerance for
// font rasterising); SUITE_UPDATE_GOLDENS=1 writes it instead.
void expect_picture(const QImage& image, const std::string& name)
{
    const QString path = QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/")) +
                         QString::fromStdString(name);
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString() << " (run with SUITE_UPDATE_GOLDENS=1)";
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), golden.size());
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            bad += std::abs(qGray(a.pixel(x, y)) - qGray(golden.pixel(x, y))) > 40;
    EXPECT_LE(bad, a.width() * a.height() / 200) << name << ": " << bad << " pixels differ";
}

std::optional<std::u16string> registry_text(const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    char16_t buffer[1024] = {};
    DWORD size = sizeof buffer, type = 0;
    const LSTATUS status = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::u16string();
    return std::u16string(buffer);
}

TEST_F(PrintPanel, TheBuildRegistersThePanelByClassIdentifierOnly)
{
    const std::u16string clsid = u"CLSID\\" + platform::guid_to_u16string(CLSID_TablonXPrintCtrl);
    EXPECT_EQ(registry_text(clsid), u"TablonXPrintCtrl Class");
    EXPECT_FALSE(registry_text(clsid + u"\\ProgID"));
    EXPECT_TRUE(registry_text(clsid + u"\\Control"));
    EXPECT_TRUE(registry_text(clsid + u"\\Programmable"));
    EXPECT_EQ(registry_text(clsid + u"\\TypeLib"), platform::guid_to_u16string(LIBID_TablonpressLib));
    const auto toolbox = registry_text(clsid + u"\\ToolboxBitmap32");
    ASSERT_TRUE(toolbox);
    EXPECT_TRUE(toolbox->ends_with(u"libtablonpress.so, 106")) << QString::fromStdU16String(*toolbox).toStdString();

    // Created by it, in place: the dialog with its controls and texts.
    make_panel();
    EXPECT_EQ(item<QAbstractButton>(201)->text(), QStringLiteral("印刷"));
    EXPECT_EQ(item<QAbstractButton>(205)->text(), QStringLiteral("プリンタのプロパティ"));
    EXPECT_EQ(copies(), QStringLiteral("1"));
    expect_picture(panel_site_.hwnd()->widget()->grab().toImage(), "print_panel.png");

    // Scripts reach the members by name.
    auto dispatch = panel_site_.control<IDispatch>();
    ASSERT_TRUE(dispatch);
    const char16_t* names[] = {u"Attach", u"Detach", u"SetTablonView", u"Refresh"};
    for (DISPID expected = 1; const char16_t* name : names) {
        DISPID id = 0;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
        EXPECT_EQ(id, expected++);
    }
}

TEST_F(PrintPanel, PrintingIsOfferedWhileAFormIsAttached)
{
    make_panel();
    auto enabled = [&] {
        return std::vector<bool>{item(201)->isEnabled(), item(202)->isEnabled(), item(203)->isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(3, false));
    EXPECT_EQ(panel_->Attach(form_.get()), S_OK);
    EXPECT_EQ(enabled(), std::vector<bool>(3, true));
    // Without a form the panel lets go of the previous one; the host refreshes it.
    EXPECT_EQ(panel_->Attach(nullptr), S_FALSE);
    EXPECT_EQ(enabled(), std::vector<bool>(3, true));
    EXPECT_EQ(panel_->Refresh(), S_OK);
    EXPECT_EQ(enabled(), std::vector<bool>(3, false));
    EXPECT_EQ(panel_->Attach(form_.get()), S_OK);
    EXPECT_EQ(panel_->Detach(), S_OK);
    EXPECT_EQ(panel_->Refresh(), S_OK);
    EXPECT_EQ(enabled(), std::vector<bool>(3, false));
}

TEST_F(PrintPanel, ThePrinterListIsFilledOnceWithTheDefaultChosen)
{
    print_test::DriverGuard guard;
    guard.driver->list = {print_test::a4_printer(u"Office", true)};
    make_panel();
    EXPECT_EQ(printers(), (std::vector<QString>{QStringLiteral("Office"), QString::fromStdU16String(kPdfPrinter)}));
    EXPECT_EQ(item<QComboBox>(204)->currentText(), QStringLiteral("Office"));
    // Later attaches leave the list as it was filled.
    guard.driver->list.push_back(print_test::a4_printer(u"Annex", false));
    ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
    EXPECT_EQ(printers().size(), 2u);
}

// A panel attached to the form before its window exists: the factory attaches each new panel.
ITablonDocument* g_first_form = nullptr;
HRESULT make_attached_panel(IUnknown* outer, REFIID riid, void** ppv)
{
    ComPtr<ITablonXPrintCtrl> panel;
    HRESULT hr =
        platform::create_class_instance<tablonpress::CTablonXPrintCtrl>(outer, IID_ITablonXPrintCtrl, panel.put_void());
    if (FAILED(hr)) return hr;
    if ((hr = panel->Attach(g_first_form)) != S_OK) return E_FAIL;
    return panel->QueryInterface(riid, ppv);
}

TEST_F(PrintPanel, AFirstAttachBeforeTheWindowFillsTheListWhenTheDialogIsMade)
{
    g_first_form = form_.get();
    auto factory = platform::ClassFactory::make(&make_attached_panel);
    DWORD cookie = 0;
    ASSERT_EQ(
        CoRegisterClassObject(CLSID_TablonXPrintCtrl, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
        S_OK);
    make_panel();
    CoRevokeClassObject(cookie);
    g_first_form = nullptr;
    EXPECT_EQ(printers(), std::vector<QString>{QString::fromStdU16String(kPdfPrinter)});
    EXPECT_EQ(item<QComboBox>(204)->currentIndex(), 0);
    EXPECT_TRUE(item(201)->isEnabled());
}

TEST_F(PrintPanel, CopiesNeverFallBelowOne)
{
    make_panel();
    ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
    spin("down");
    EXPECT_EQ(copies(), QStringLiteral("1"));
    EXPECT_EQ(ui_->beeps.size(), 1u);
    spin("up");
    spin("up");
    EXPECT_EQ(copies(), QStringLiteral("3"));
    spin("down");
    EXPECT_EQ(copies(), QStringLiteral("2"));
    EXPECT_EQ(ui_->beeps.size(), 1u);
}

TEST_F(PrintPanel, SetTablonViewTakesTheViewAndResetsTheCopies)
{
    make_panel();
    make_view();
    ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
    spin("up");
    spin("up");
    ASSERT_EQ(copies(), QStringLiteral("3"));
    EXPECT_EQ(panel_->SetTablonView(view_.get()), S_OK);
    EXPECT_EQ(copies(), QStringLiteral("1"));
    EXPECT_EQ(panel_->SetTablonView(nullptr), S_FALSE);
    // Something that is not a form view: refused, and the panel holds no view.
    EXPECT_EQ(panel_->SetTablonView(form_.get()), E_NOINTERFACE);
    click(201);
    EXPECT_TRUE(ui_->file_dialogs.empty());
}

TEST_F(PrintPanel, PrintsPageOneOfTheFormWithTheCopies)
{
    make_panel();
    make_view();
    ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
    ASSERT_EQ(panel_->SetTablonView(view_.get()), S_OK);
    // Drawing switched off by the host: the panel turns it on for the print and back off.
    view_->put_IsDraw(0);
    spin("up");
    const std::string first = answer_file("first.pdf");
    click(201);
    // The PDF printer takes both copies into one file.
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    // Without a document the file is named after the job, without what a file name should not
    // hold ("..." and the angle brackets of its line).
    for (const auto& asked : ui_->file_dialogs) {
        EXPECT_EQ(asked.initial.find_first_of(u"<>"), std::u16string::npos);
        EXPECT_EQ(asked.initial.find(u".."), std::u16string::npos);
        EXPECT_TRUE(asked.initial.starts_with(u"Velta書式の印刷中"));
        EXPECT_TRUE(asked.initial.ends_with(u"【ページ：1-1】.pdf"));
    }
    EXPECT_EQ(page_count(first), 2);
    LONG is_draw = -1;
    view_->get_IsDraw(&is_draw);
    EXPECT_EQ(is_draw, 0);
    EXPECT_TRUE(ui_->boxes.empty());
    // The sheet shows the form's rectangle: its outline crosses the middle row of the page.
    const QString prefix = dir_.filePath("page");
    ASSERT_EQ(run_process({"pdftoppm", "-gray", "-r", "20", "-singlefile", first, prefix.toStdString()}).exit_code, 0);
    const QImage page(prefix + ".pgm");
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int x = 0; x < page.width(); ++x)
        dark += qGray(page.pixel(x, page.height() / 2)) < 128;
    EXPECT_GE(dark, 2);
}

TEST_F(PrintPanel, PrinterPropertiesNeedAView)
{
    make_panel();
    ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
    bool shown = false;
    platform::testing::when_shown([&](QDialog* d) {
        shown = true;
        d->reject();
    });
    click(205);
    EXPECT_FALSE(shown);
    // With a view its printer service shows the printer's page set-up.
    make_view();
    ASSERT_EQ(panel_->SetTablonView(view_.get()), S_OK);
    platform::testing::when_shown([&](QDialog* d) {
        shown = true;
        d->reject();
    });
    click(205);
    EXPECT_TRUE(shown);
}

TEST_F(PrintPanel, TheChosenPrinterPrintsAndTheListMayBeEmpty)
{
    {
        print_test::DriverGuard guard;
        guard.driver->list = {print_test::a4_printer(u"Office", false)};
        make_panel();
        make_view();
        ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
        ASSERT_EQ(panel_->SetTablonView(view_.get()), S_OK);
        // The PDF printer is the default; choosing Office makes it the service's printer.
        ASSERT_EQ(item<QComboBox>(204)->currentText(), QString::fromStdU16String(kPdfPrinter));
        item<QComboBox>(204)->setCurrentIndex(0);
        platform::ui::pump_messages();
        ComPtr<IUnknown> unknown;
        ASSERT_EQ(view_->get_PrintService(unknown.put()), S_OK);
        ComPtr<ISpooleryService> service;
        ASSERT_EQ(unknown->QueryInterface(IID_ISpooleryService, service.put_void()), S_OK);
        platform::Bstr device;
        service->get_DeviceName(device.put());
        EXPECT_EQ(std::u16string_view(device.get()), u"Office");
        click(201);
        ASSERT_EQ(guard.driver->jobs.size(), 1u);
        EXPECT_EQ(guard.driver->jobs[0].printer, u"Office");
        EXPECT_TRUE(ui_->file_dialogs.empty());
        panel_.reset();
        panel_site_.DestroyWindow();
    }
    // No printer at all: an empty list, and 印刷 prints nothing.
    print_test::DriverGuard none;
    none.driver->with_pdf_printer = false;
    make_panel();
    ASSERT_EQ(panel_->Attach(form_.get()), S_OK);
    ASSERT_EQ(panel_->SetTablonView(view_.get()), S_OK);
    EXPECT_TRUE(printers().empty());
    click(201);
    EXPECT_TRUE(none.driver->jobs.empty());
    EXPECT_TRUE(ui_->file_dialogs.empty());
    EXPECT_TRUE(ui_->boxes.empty());
}

}  // namespace
