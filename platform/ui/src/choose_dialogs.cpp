// Colour and font dialogs through the UI service: the desktop shows Qt's dialogs, the headless
// service answers "cancelled", the recording service answers from its script.
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace platform::ui {

namespace {

QWidget* owner_widget(HWND owner)
{
    if (IsWindow(owner)) return owner->widget();
    return QApplication::activeWindow();
}

QFont qfont_of(const LOGFONTW& lf)
{
    QFont f(QString::fromUtf16(reinterpret_cast<const char16_t*>(lf.lfFaceName)));
    // A negative height is the character height in pixels, a positive one the cell height;
    // either stands for the pixel size here.
    if (lf.lfHeight != 0) f.setPixelSize(std::abs(static_cast<int>(lf.lfHeight)));
    if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

void copy_to_logfont(const QFont& f, LOGFONTW& lf)
{
    const QString face = f.family().left(LF_FACESIZE - 1);
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), WCHAR(0));
    std::copy_n(reinterpret_cast<const WCHAR*>(face.utf16()), face.size(), lf.lfFaceName);
    if (f.pixelSize() > 0)
        lf.lfHeight = -f.pixelSize();
    else if (f.pointSizeF() > 0)
        lf.lfHeight = -static_cast<LONG>(f.pointSizeF() * 96.0 / 72.0 + 0.5);
    lf.lfWeight = static_cast<LONG>(f.weight());
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
}

}  // namespace

std::optional<COLORREF> UiService::choose_color(HWND, COLORREF)
{
    return std::nullopt;
}

std::optional<FontChoice> UiService::choose_font(HWND, const FontChoice&)
{
    return std::nullopt;
}

std::optional<std::size_t> UiService::choose_insertable(HWND, std::u16string_view, const std::vector<std::u16string>&)
{
    return std::nullopt;
}

std::optional<std::size_t> DesktopUiService::choose_insertable(HWND owner, std::u16string_view caption,
                                                               const std::vector<std::u16string>& names)
{
    if (names.empty()) return std::nullopt;
    QStringList items;
    for (const auto& n : names)
        items << QString::fromUtf16(n.data(), static_cast<qsizetype>(n.size()));
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        owner_widget(owner), QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())),
        QStringLiteral("オブジェクトの種類:"), items, 0, false, &ok);
    if (!ok) return std::nullopt;
    const auto at = items.indexOf(chosen);
    if (at < 0) return std::nullopt;
    return static_cast<std::size_t>(at);
}

std::optional<std::size_t> RecordingUiService::choose_insertable(HWND, std::u16string_view,
                                                                 const std::vector<std::u16string>& names)
{
    insertable_lists.push_back(names);
    if (insertable_answers.empty()) return std::nullopt;
    auto answer = insertable_answers.front();
    insertable_answers.pop_front();
    return answer;
}

std::optional<std::size_t> UiService::choose_paste_format(HWND, std::u16string_view, const std::vector<PasteChoice>&)
{
    return std::nullopt;
}

std::optional<std::size_t> DesktopUiService::choose_paste_format(HWND owner, std::u16string_view caption,
                                                                 const std::vector<PasteChoice>& choices)
{
    if (choices.empty()) return std::nullopt;
    const auto q = [](std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); };
    QDialog dialog(owner_widget(owner));
    dialog.setWindowTitle(q(caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("貼り付ける形式(&A):"), &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("pasteFormats"));
    for (const PasteChoice& c : choices)
        list->addItem(q(c.name));
    layout->addWidget(list);
    // What the chosen format makes, as the list's selection changes.
    auto* result = new QLabel(&dialog);
    result->setWordWrap(true);
    layout->addWidget(new QLabel(QStringLiteral("結果:"), &dialog));
    layout->addWidget(result);
    QObject::connect(list, &QListWidget::currentRowChanged, result, [&choices, result, q](int row) {
        result->setText(row >= 0 && static_cast<std::size_t>(row) < choices.size()
                            ? q(choices[static_cast<std::size_t>(row)].result)
                            : QString());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    list->setCurrentRow(0);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return static_cast<std::size_t>(list->currentRow());
}

std::optional<std::size_t> RecordingUiService::choose_paste_format(HWND, std::u16string_view,
                                                                   const std::vector<PasteChoice>& choices)
{
    paste_lists.push_back(choices);
    if (paste_answers.empty()) return std::nullopt;
    auto answer = paste_answers.front();
    paste_answers.pop_front();
    return answer;
}

std::optional<COLORREF> DesktopUiService::choose_color(HWND owner, COLORREF initial)
{
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, owner_widget(owner));
    if (!c.isValid()) return std::nullopt;
    return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

std::optional<FontChoice> DesktopUiService::choose_font(HWND owner, const FontChoice& initial)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, qfont_of(initial.font), owner_widget(owner));
    if (!ok) return std::nullopt;
    // Qt's font dialog has no colour: the colour stays as it was.
    FontChoice chosen = initial;
    copy_to_logfont(f, chosen.font);
    return chosen;
}

std::optional<COLORREF> RecordingUiService::choose_color(HWND, COLORREF initial)
{
    color_dialogs.push_back(initial);
    if (color_answers.empty()) return std::nullopt;
    auto answer = color_answers.front();
    color_answers.pop_front();
    return answer;
}

std::optional<FontChoice> RecordingUiService::choose_font(HWND, const FontChoice& initial)
{
    font_dialogs.push_back(initial);
    if (font_answers.empty()) return std::nullopt;
    auto answer = font_answers.front();
    font_answers.pop_front();
    return answer;
}

}  // namespace platform::ui
