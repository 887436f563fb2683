// The program's shared context menus, kept by name, and the look of its tooltips.
#include <platform/frame/app.h>
#include <platform/ui/menu.h>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QToolTip>

namespace platform::frame {

namespace {

// Gives each tooltip label Qt shows the program's look as it comes up; other widgets keep
// their style.
class ToolTipStyler final : public QObject {
public:
    explicit ToolTipStyler(QString sheet) : QObject(qApp), sheet_(std::move(sheet)) {}
    void set_sheet(QString sheet) { sheet_ = std::move(sheet); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->inherits("QLabel") &&
            qstrcmp(watched->metaObject()->className(), "QTipLabel") == 0) {
            auto* label = static_cast<QLabel*>(watched);
            if (label->styleSheet() != sheet_) label->setStyleSheet(sheet_);
        }
        return false;
    }

private:
    QString sheet_;
};

ToolTipStyler* tooltip_styler = nullptr;

}  // namespace


void Application::AddContextMenu(std::u16string name, std::function<HMENU()> build)
{
    if (build) context_menus_.insert_or_assign(std::move(name), std::move(build));
}

bool Application::HasContextMenu(std::u16string_view name) const
{
    return context_menus_.find(name) != context_menus_.end();
}

UINT Application::ShowContextMenu(std::u16string_view name, int x, int y, HWND owner, UINT flags) const
{
    const auto it = context_menus_.find(name);
    if (it == context_menus_.end()) return 0;
    HMENU menu = it->second();
    if (!menu) return 0;
    const BOOL chosen = TrackPopupMenu(menu, flags | TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
    DestroyMenu(menu);
    return static_cast<UINT>(chosen);
}

void Application::InitTooltips(const ToolTipLook& look)
{
    tooltip_look_ = look;
    if (!qApp) return;
    QFont font = QToolTip::font();
    font.setBold(look.bold_label);
    QToolTip::setFont(font);
    // The frame of every tooltip label: square or rounded, wrapped at the widest description.
    QString sheet = QStringLiteral("QToolTip { border: 1px solid palette(shadow); padding: 2px; border-radius: %1px;")
                        .arg(look.rounded ? 6 : 0);
    if (look.max_description_width > 0) sheet += QStringLiteral(" max-width: %1px;").arg(look.max_description_width);
    sheet += QStringLiteral(" }");
    if (!tooltip_styler) {
        tooltip_styler = new ToolTipStyler(sheet);  // owned by the application object
        QObject::connect(tooltip_styler, &QObject::destroyed, [] { tooltip_styler = nullptr; });
        qApp->installEventFilter(tooltip_styler);
    } else {
        tooltip_styler->set_sheet(sheet);
    }
}

}  // namespace platform::frame
