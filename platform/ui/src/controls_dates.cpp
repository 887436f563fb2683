// Date-time picker and month calendar.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <optional>

#include "controls_internal.h"

namespace platform::ui::detail {

namespace {

// Puts a Win32-style message interface on Qt's date-time edit and calendar widgets. Messages enter
// through default_proc, where SYSTEMTIME values are converted to Qt dates, applied to the widget
// and converted back for queries. User edits travel the other way, from Qt signals to
// notifications sent with notify(). Both directions share the updating() flag: default_proc holds
// an Updating object while it works, and the signal handlers stay silent meanwhile, so a change
// made by message is not reported as the user's. The picker also translates format strings for Qt
// and filters key presses so that digits replace whole fields.
QDateTime to_qt(const SYSTEMTIME& st)
{
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

// Qt numbers weekdays from Monday = 1 to Sunday = 7 while SYSTEMTIME counts from Sunday = 0, so
// the remainder by 7 turns Sunday into 0 and leaves the other days as they are.
SYSTEMTIME from_qt(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return SYSTEMTIME{static_cast<WORD>(d.year()),   static_cast<WORD>(d.month()), static_cast<WORD>(d.dayOfWeek() % 7),
                      static_cast<WORD>(d.day()),    static_cast<WORD>(t.hour()),  static_cast<WORD>(t.minute()),
                      static_cast<WORD>(t.second()), static_cast<WORD>(t.msec())};
}

// Rejects impossible dates such as 30 February as well as out-of-range times. The weekday member
// takes no part, because to_qt never reads it.
bool valid_time(const SYSTEMTIME& st)
{
    return to_qt(st).isValid();
}

}  // namespace

// Translates a picker format ("yyyy年 MMMMdd日 dddd", "HH:mm", "yyyy'/'MM") into a Qt display
// format. Letters that are not fields and quoted runs become quoted Qt literals, so no letter
// of the text is taken for a Qt field.
QString qt_date_format(std::u16string_view f)
{
    QString out;
    // Collects literal text across loop turns, so neighbouring plain characters and quoted runs
    // end up in one quoted Qt literal. It is written out only when a field follows or the input
    // ends. For "yyyy年 MMMMdd日 dddd" the result is yyyy'年 'MMMMdd'日 'dddd.
    QString literal;
    auto flush = [&] {
        if (literal.isEmpty()) return;
        QString esc = literal;
        // Inside a quoted Qt literal a quote must be doubled, or it would end the literal early.
        esc.replace("'", "''");
        out += '\'' + esc + '\'';
        literal.clear();
    };
    size_t i = 0;
    while (i < f.size()) {
        const char16_t c = f[i];
        if (c == u'\'') {
            size_t j = i + 1;
            if (j < f.size() && f[j] == u'\'') {  // '' is one quote
                literal += '\'';
                i += 2;
                continue;
            }
            while (j < f.size() && f[j] != u'\'')
                literal += QChar(f[j++]);
            // An unclosed quote takes the rest of the string as literal text; i then stops at the
            // end instead of stepping past it.
            i = j < f.size() ? j + 1 : j;
            continue;
        }
        // A field is a run of the same letter, and its length picks the Qt form. Runs longer than
        // Qt knows are cut to the longest form, so "ddddd" becomes dddd.
        size_t run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        QString field;
        switch (c) {
        case u'd':
            field = QString(static_cast<int>(std::min<size_t>(run, 4)), 'd');
            break;
        case u'M':
            field = QString(static_cast<int>(std::min<size_t>(run, 4)), 'M');
            break;
        case u'y':
            field = run <= 2 ? QString(run == 1 ? "yy" : "yy") : QString("yyyy");
            break;
        case u'h':
            field = run == 1 ? "h" : "hh";
            break;
        case u'H':
            field = run == 1 ? "H" : "HH";
            break;
        case u'm':
            field = run == 1 ? "m" : "mm";
            break;
        case u's':
            field = run == 1 ? "s" : "ss";
            break;
        case u't':
            // Both t and tt become the AM/PM marker. Its presence also makes Qt show h and hh on a
            // 12-hour clock.
            field = "AP";
            break;
        case u'g':
            field.clear();
            break;  // era names are not shown
        default:
            literal += QString(static_cast<int>(run), QChar(c));
            // Skips the flush below, so the literal stays open for whatever plain text comes next.
            i += run;
            continue;
        }
        // Text gathered before this field has to go out first to keep the order of the format.
        flush();
        out += field;
        i += run;
    }
    flush();
    return out;
}

namespace {

// The widest number each field takes and its largest value in `day`'s month.
struct FieldDigits {
    int width;
    // Both bounds are inclusive.
    int lowest;
    int highest;
};

// Gives nothing for sections that digits do not fill here, such as AM/PM; FieldTyping then leaves
// the key to Qt.
std::optional<FieldDigits> field_digits(QDateTimeEdit::Section s, const QDate& day)
{
    switch (s) {
    case QDateTimeEdit::YearSection:
        // The lower bound matches the minimum date the picker starts with.
        return FieldDigits{4, 1601, 9999};
    case QDateTimeEdit::MonthSection:
        return FieldDigits{2, 1, 12};
    case QDateTimeEdit::DaySection:
        return FieldDigits{2, 1, day.daysInMonth()};
    case QDateTimeEdit::HourSection:
        return FieldDigits{2, 0, 23};
    case QDateTimeEdit::MinuteSection:
    case QDateTimeEdit::SecondSection:
        return FieldDigits{2, 0, 59};
    default:
        return std::nullopt;
    }
}

// `dt` with the field set to `value`; a day past the end of the new month becomes its last day.
QDateTime with_field(const QDateTime& dt, QDateTimeEdit::Section s, int value)
{
    QDate d = dt.date();
    QTime t = dt.time();
    // Without the clamp, moving 31 January to month 2 would give an invalid date; with it, 2023
    // yields 28 February. A change of year needs it too, for 29 February.
    auto day_in = [](int y, int m, int day) { return QDate(y, m, std::min(day, QDate(y, m, 1).daysInMonth())); };
    switch (s) {
    case QDateTimeEdit::YearSection:
        d = day_in(value, d.month(), d.day());
        break;
    case QDateTimeEdit::MonthSection:
        d = day_in(d.year(), value, d.day());
        break;
    case QDateTimeEdit::DaySection:
        d = day_in(d.year(), d.month(), value);
        break;
    case QDateTimeEdit::HourSection:
        t = QTime(value, t.minute(), t.second(), t.msec());
        break;
    case QDateTimeEdit::MinuteSection:
        t = QTime(t.hour(), value, t.second(), t.msec());
        break;
    case QDateTimeEdit::SecondSection:
        t = QTime(t.hour(), t.minute(), value, t.msec());
        break;
    default:
        break;
    }
    return QDateTime(d, t);
}

// A date-time picker's fields answer as the platform's do: a click selects the whole field it
// lands in, and digits typed replace the field's value, the field taking digits up to its width.
// The text editor underneath would put the cursor inside the field and refuse a digit typed
// into a full field (a year of five digits).
class FieldTyping : public QObject {
public:
    FieldTyping(QDateTimeEdit* edit, std::function<void(const QDateTime&)> set)
        : QObject(edit), edit_(edit), set_(std::move(set))
    {
        // Both widgets are watched because clicks are taken from the inner line edit and keys from
        // the date edit itself. The filter is a QObject child of the edit and is deleted with it.
        edit->installEventFilter(this);
        if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            // The press has put the cursor (and the current field) where the click landed.
            if (watched != edit_) select(edit_->currentSection());
            return false;
        case QEvent::FocusOut:
            typed_.clear();
            return false;
        case QEvent::KeyPress:
            return watched == edit_ && key(*static_cast<QKeyEvent*>(e));
        default:
            return false;
        }
    }

private:
    void select(QDateTimeEdit::Section s)
    {
        typed_.clear();
        if (s != QDateTimeEdit::NoSection) edit_->setSelectedSection(s);
    }

    // Returns true when the key is consumed. A digit in a numeric field is consumed even if it
    // changes nothing yet, so Qt's own editor never sees it. Other keys drop the digits typed so
    // far and pass through.
    bool key(const QKeyEvent& k)
    {
        const QString text = k.text();
        const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' &&
                           !(k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const QDateTimeEdit::Section s = edit_->currentSection();
        const auto field = digit ? field_digits(s, edit_->date()) : std::nullopt;
        if (!field) {
            typed_.clear();
            return false;
        }
        // Digits typed in one field must not carry over into the next.
        if (s != typed_section_) typed_.clear();
        typed_section_ = s;
        typed_ += text;
        int value = typed_.toInt();
        // In a month field, 1 then 5 makes 15, which is above 12, so the 5 starts over and the
        // month becomes 5.
        if (value > field->highest && typed_.size() > 1) {  // the digit starts the field afresh
            typed_ = text;
            value = typed_.toInt();
        }
        // The field is complete when it has all its digits or when another digit could only
        // overshoot. In a month field 5 is complete at once, since 50 exceeds 12, while 1 waits
        // for a possible 10, 11 or 12.
        const bool full = typed_.size() >= field->width || value * 10 > field->highest;
        // Two-digit fields apply each valid partial value, so typing 12 sets month 1 and then 12.
        // A year waits for its fourth digit: 2, 20 and 202 change nothing and 2024 is applied. A
        // complete value below the minimum, such as 1500, is dropped.
        if (value >= field->lowest && value <= field->highest && (full || field->width < 4)) {
            set_(with_field(edit_->dateTime(), s, value));
            // Selects the field again after the new value is set, so it stays highlighted and
            // current for the next digit.
            edit_->setSelectedSection(s);
        }
        if (full) typed_.clear();
        return true;
    }

    QDateTimeEdit* edit_;
    std::function<void(const QDateTime&)> set_;
    QString typed_;
    QDateTimeEdit::Section typed_section_ = QDateTimeEdit::NoSection;
};

// Holds the picker's value in value_, apart from the edit, so the parts a format hides survive.
// The optional check box stands for "no date": clearing it disables the edit but keeps value_.
class DateTimeControl : public Window {
public:
    DateTimeControl(QWidget* w, int id, DWORD style, DWORD ex) : Window(w, id, style, ex)
    {
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        if (style & DTS_SHOWNONE) {
            check_ = new QCheckBox(w);
            // Checked before the signal is connected, because the handler uses edit_, which does
            // not exist yet.
            check_->setChecked(true);
            check_->setObjectName("none");
            layout->addWidget(check_);
            QObject::connect(check_, &QCheckBox::toggled, [this](bool on) {
                edit_->setEnabled(on);
                if (!updating()) changed();
            });
        }
        // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so a plain bit test
        // would take an up-down date picker for a time picker.
        const bool time_only = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        edit_ = time_only ? new QTimeEdit(w) : new QDateTimeEdit(w);
        edit_->setObjectName("edit");
        edit_->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        edit_->setCalendarPopup(!(style & DTS_UPDOWN) && !time_only);
        edit_->setDateTimeRange(QDateTime(QDate(1601, 1, 1), QTime(0, 0)),
                                QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        edit_->setDateTime(QDateTime::currentDateTime());
        w->setFocusProxy(edit_);
        layout->addWidget(edit_);
        // value_ is still invalid during this call and Qt ignores an invalid date-time, so the
        // edit keeps the current time, which is then read into value_.
        set_format({});
        value_ = edit_->dateTime();
        QObject::connect(edit_, &QDateTimeEdit::dateTimeChanged, [this](const QDateTime& dt) {
            if (updating()) return;
            // Fields the format does not show keep their value.
            const auto shown = edit_->displayedSections();
            const bool date_shown = shown & QDateTimeEdit::DateSections_Mask;
            const bool time_shown = shown & QDateTimeEdit::TimeSections_Mask;
            // With a format of HH:mm the date comes from value_ and only the time from the edit;
            // with a date-only format it is the reverse.
            value_ = QDateTime(date_shown ? dt.date() : value_.date(), time_shown ? dt.time() : value_.time());
            changed();
        });
        // Typed digits go through setDateTime outside any Updating scope, so the handler above
        // stores and reports them like other user edits.
        new FieldTyping(edit_, [this](const QDateTime& dt) { edit_->setDateTime(dt); });
    }

    void set_format(std::u16string_view f)
    {
        Updating u(this);
        apply_format(f);
        // Puts the stored value back after the format change, so fields that were hidden before
        // show what value_ holds.
        edit_->setDateTime(value_);
    }

    void apply_format(std::u16string_view f)
    {
        if (f.empty()) {
            const DWORD s = style();
            if ((s & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
                edit_->setDisplayFormat("H:mm:ss");
            else if (s & DTS_LONGDATEFORMAT)
                edit_->setDisplayFormat(QString::fromUtf8("yyyy年M月d日"));
            else
                edit_->setDisplayFormat("yyyy/MM/dd");
            return;
        }
        edit_->setDisplayFormat(qt_date_format(f));
    }

    // Without a check box the picker always has a value.
    bool none() const { return check_ && !check_->isChecked(); }

    // When the box is cleared, the notification carries GDT_NONE and a zeroed time.
    void changed()
    {
        NMDATETIMECHANGE nm{};
        nm.dwFlags = none() ? GDT_NONE : GDT_VALID;
        if (!none()) nm.st = from_qt(value_);
        notify(nm.nmhdr, DTN_DATETIMECHANGE);
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        Updating u(this);
        switch (msg) {
        case DTM_SETFORMATW:
            set_format(view_of(reinterpret_cast<LPCWSTR>(lp)));
            return TRUE;
        case DTM_SETSYSTEMTIME: {
            if (wp == GDT_NONE) {
                // The empty state can be set only when the picker has a check box to show it.
                if (!check_) return FALSE;
                check_->setChecked(false);
                return TRUE;
            }
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lp);
            if (!st || !valid_time(*st)) return FALSE;
            // Checking the box enables the edit again through the toggled handler, which sends no
            // notification here.
            if (check_) check_->setChecked(true);
            // Stored directly, because the dateTimeChanged handler returns early while a message
            // is being processed.
            value_ = to_qt(*st);
            edit_->setDateTime(value_);
            return TRUE;
        }
        case DTM_GETSYSTEMTIME: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
            if (!st) return GDT_ERROR;
            // The caller's buffer is left untouched when there is no date.
            if (none()) return GDT_NONE;
            *st = from_qt(value_);
            return GDT_VALID;
        }
        case DTM_SETRANGE: {
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lp);
            if (!st) return FALSE;
            // lp points to a minimum followed by a maximum. An entry is read only if its flag is
            // set, and an invalid one is skipped while the message still succeeds.
            if ((wp & GDTR_MIN) && valid_time(st[0])) edit_->setMinimumDateTime(to_qt(st[0]));
            if ((wp & GDTR_MAX) && valid_time(st[1])) edit_->setMaximumDateTime(to_qt(st[1]));
            return TRUE;
        }
        case DTM_GETRANGE: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
            if (!st) return 0;
            st[0] = from_qt(edit_->minimumDateTime());
            st[1] = from_qt(edit_->maximumDateTime());
            // Both limits are reported even if none was set by message, since the constructor
            // gives the edit a full range.
            return GDTR_MIN | GDTR_MAX;
        }
        case WM_GETTEXT:
            return copy_text(u16(edit_->text()), reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
        case WM_GETTEXTLENGTH:
            return edit_->text().size();
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QCheckBox* check_ = nullptr;
    QDateTimeEdit* edit_ = nullptr;
    QDateTime value_;
};

// Here the window's widget is the calendar itself, so the widget passed in must be a
// QCalendarWidget for the cast to hold.
class MonthCalControl : public Window {
public:
    MonthCalControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), cal_(static_cast<QCalendarWidget*>(w))
    {
        cal_->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        cal_->setFirstDayOfWeek(Qt::Sunday);
        cal_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Picking a new day raises both selectionChanged and clicked, so both codes go out;
        // clicking the day already selected gives only MCN_SELECT.
        QObject::connect(cal_, &QCalendarWidget::selectionChanged, [this] {
            if (!updating()) send(MCN_SELCHANGE);
        });
        QObject::connect(cal_, &QCalendarWidget::clicked, [this] {
            if (!updating()) send(MCN_SELECT);
        });
        QObject::connect(cal_, &QCalendarWidget::activated, [this] {
            if (!updating()) send(MCN_SELECT);
        });
    }
    void send(UINT code)
    {
        NMSELCHANGE nm{};
        // Only a single day can be selected, so start and end of the range are the same date at
        // midnight.
        nm.stSelStart = nm.stSelEnd = from_qt(QDateTime(cal_->selectedDate(), QTime(0, 0)));
        notify(nm.nmhdr, code);
    }
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        Updating u(this);
        switch (msg) {
        case MCM_SETCURSEL: {
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lp);
            // Only the date members count; an impossible date leaves the selection as it was.
            if (!st || !QDate(st->wYear, st->wMonth, st->wDay).isValid()) return FALSE;
            cal_->setSelectedDate(QDate(st->wYear, st->wMonth, st->wDay));
            return TRUE;
        }
        case MCM_GETCURSEL: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
            if (!st) return FALSE;
            *st = from_qt(QDateTime(cal_->selectedDate(), QTime(0, 0)));
            return TRUE;
        }
        case MCM_SETRANGE: {
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lp);
            if (!st) return FALSE;
            if (wp & GDTR_MIN) cal_->setMinimumDate(QDate(st[0].wYear, st[0].wMonth, st[0].wDay));
            if (wp & GDTR_MAX) cal_->setMaximumDate(QDate(st[1].wYear, st[1].wMonth, st[1].wDay));
            return TRUE;
        }
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QCalendarWidget* cal_;
};

}  // namespace

// The base is a plain QWidget because the control lays out its check box and edit inside it.
Window* build_date_time(const ControlArgs& a)
{
    return make_window<DateTimeControl>(new QWidget(a.parent), a.id, a.style, a.ex_style);
}

Window* build_month_calendar(const ControlArgs& a)
{
    return make_window<MonthCalControl>(new QCalendarWidget(a.parent), a.id, a.style, a.ex_style);
}

}  // namespace platform::ui::detail
