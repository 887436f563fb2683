// Scripted user input, played from the event loop.
#include <platform/ui/input_player.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "internal.h"
#include "qt_text.h"

// Qt's own entry points for input that arrives from the window system (the ones its test
// library uses): the event goes through the application exactly as real input does, with mouse
// grabs, popups and double-click detection.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace platform::ui {

namespace {

using Kind = InputStep::Kind;

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool parse_int(std::string_view s, int& out)
{
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// A key name: its Qt key and the text it types (empty for keys that type nothing).
bool key_of(std::string_view name, int& key, std::u16string& text)
{
    const std::string n = lower(name);
    text.clear();
    if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) {
        const char c = n[0];
        key = std::isdigit(static_cast<unsigned char>(c)) ? Qt::Key_0 + (c - '0') : Qt::Key_A + (c - 'a');
        text = std::u16string(1, static_cast<char16_t>(c));
        return true;
    }
    if (n.size() >= 2 && n[0] == 'f') {
        int f = 0;
        if (parse_int(std::string_view(n).substr(1), f) && f >= 1 && f <= 12) {
            key = Qt::Key_F1 + (f - 1);
            return true;
        }
    }
    static const std::map<std::string, int> names{
        {"ctrl", Qt::Key_Control}, {"control", Qt::Key_Control}, {"shift", Qt::Key_Shift},
        {"alt", Qt::Key_Alt},      {"enter", Qt::Key_Return},    {"return", Qt::Key_Return},
        {"escape", Qt::Key_Escape}, {"esc", Qt::Key_Escape},     {"tab", Qt::Key_Tab},
        {"space", Qt::Key_Space},  {"backspace", Qt::Key_Backspace}, {"delete", Qt::Key_Delete},
        {"del", Qt::Key_Delete},   {"insert", Qt::Key_Insert},   {"ins", Qt::Key_Insert},
        {"home", Qt::Key_Home},    {"end", Qt::Key_End},         {"pageup", Qt::Key_PageUp},
        {"pagedown", Qt::Key_PageDown}, {"left", Qt::Key_Left},  {"right", Qt::Key_Right},
        {"up", Qt::Key_Up},        {"down", Qt::Key_Down},       {"plus", Qt::Key_Plus},
        {"minus", Qt::Key_Minus}};
    auto it = names.find(n);
    if (it == names.end()) return false;
    key = it->second;
    if (key == Qt::Key_Return) text = u"\r";
    if (key == Qt::Key_Space) text = u" ";
    if (key == Qt::Key_Backspace) text = u"\b";
    return true;
}

int modifier_of_key(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return 0;
    }
}

// Splits a line into words; a double-quoted word keeps its blanks (\" and \\ escape).
bool split(std::string_view line, std::vector<std::string>& words, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '#' && (i + 1 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i + 1])))) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    w += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                w += line[i++];
            }
            if (!closed) {
                error = "unterminated text";
                return false;
            }
            words.push_back("\"" + w);
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            w += line[i++];
        words.push_back(std::move(w));
    }
    return true;
}

class Parser {
public:
    Parser(const std::vector<std::string>& words, int line, std::vector<InputStep>& out)
        : w_(words), line_(line), out_(out)
    {
    }

    std::string run()
    {
        const std::string verb = lower(w_[0]);
        pos_ = 1;
        if (verb == "move") return one_point(Kind::Move, 0);
        if (verb == "press" || verb == "release") {
            int b = 0;
            if (auto e = button(b); !e.empty()) return e;
            return one_point(verb == "press" ? Kind::Press : Kind::Release, b);
        }
        if (verb == "click" || verb == "dblclick") {
            int b = 0;
            if (auto e = button(b); !e.empty()) return e;
            InputStep s = base(Kind::Press);
            s.button = b;
            if (auto e = point(s); !e.empty()) return e;
            if (auto e = end(); !e.empty()) return e;
            const int clicks = verb == "click" ? 1 : 2;
            for (int c = 0; c < clicks; ++c) {
                s.kind = Kind::Press;
                s.value = c;  // a second press follows the first within the double-click time
                out_.push_back(s);
                s.kind = Kind::Release;
                out_.push_back(s);
            }
            return {};
        }
        if (verb == "drag") return drag();
        if (verb == "grabbed") return grabbed_click();
        if (verb == "wheel") {
            InputStep s = base(Kind::Wheel);
            if (pos_ >= w_.size() || !parse_int(w_[pos_++], s.value)) return "wheel needs a delta";
            if (auto e = point(s); !e.empty()) return e;
            return push(s);
        }
        if (verb == "key") return chord();
        if (verb == "keydown" || verb == "keyup") {
            InputStep s = base(verb == "keydown" ? Kind::KeyDown : Kind::KeyUp);
            if (pos_ >= w_.size() || !key_of(w_[pos_++], s.value, s.text)) return "unknown key";
            return push(s);
        }
        if (verb == "type") {
            if (pos_ >= w_.size() || w_[pos_].empty() || w_[pos_][0] != '"') return "type needs a quoted text";
            const std::u16string text = u16(QString::fromStdString(w_[pos_++].substr(1)));
            if (auto e = end(); !e.empty()) return e;
            for (char16_t c : text) {
                InputStep s = base(Kind::KeyDown);
                s.text = std::u16string(1, c);
                if (c >= u'a' && c <= u'z') s.value = Qt::Key_A + (c - u'a');
                else if (c >= u'A' && c <= u'Z') s.value = Qt::Key_A + (c - u'A');
                else if (c >= u'0' && c <= u'9') s.value = Qt::Key_0 + (c - u'0');
                else if (c == u' ') s.value = Qt::Key_Space;
                out_.push_back(s);
                s.kind = Kind::KeyUp;
                out_.push_back(s);
            }
            return {};
        }
        if (verb == "hold") {
            InputStep s = base(Kind::Hold);
            if (pos_ >= w_.size()) return "hold needs modifiers";
            if (auto e = modifiers(w_[pos_++], s.modifiers); !e.empty()) return e;
            return push(s);
        }
        if (verb == "free") return push(base(Kind::Free));
        if (verb == "wait") {
            InputStep s = base(Kind::Wait);
            if (pos_ >= w_.size() || !parse_int(w_[pos_++], s.value) || s.value < 0 || s.value > 60000)
                return "wait needs milliseconds (0 to 60000)";
            return push(s);
        }
        if (verb == "waitfor") {
            InputStep s = base(Kind::WaitFor);
            if (pos_ >= w_.size() || w_[pos_].empty() || w_[pos_] == "\"") return "waitfor needs a name";
            const std::string& name = w_[pos_++];
            s.text = u16(QString::fromStdString(name[0] == '"' ? name.substr(1) : name));
            s.value = 10000;
            if (pos_ < w_.size() && (!parse_int(w_[pos_++], s.value) || s.value < 0 || s.value > 60000))
                return "waitfor takes milliseconds (0 to 60000)";
            return push(s);
        }
        if (verb == "idle") {
            InputStep s = base(Kind::Idle);
            s.value = 10000;
            if (pos_ < w_.size() && (!parse_int(w_[pos_++], s.value) || s.value < 0 || s.value > 60000))
                return "idle takes milliseconds (0 to 60000)";
            return push(s);
        }
        if (verb == "waitfile") {
            InputStep s = base(Kind::WaitFile);
            if (pos_ >= w_.size() || w_[pos_].size() < 2 || w_[pos_][0] != '"') return "waitfile needs a quoted path";
            s.text = u16(QString::fromStdString(w_[pos_++].substr(1)));
            s.value = 10000;
            if (pos_ < w_.size() && (!parse_int(w_[pos_++], s.value) || s.value < 0 || s.value > 60000))
                return "waitfile takes milliseconds (0 to 60000)";
            return push(s);
        }
        if (verb == "choose") {
            InputStep s = base(Kind::Choose);
            if (pos_ >= w_.size() || !parse_int(w_[pos_++], s.value) || s.value <= 0 || s.value > 0xFFFF)
                return "choose needs a command id";
            return push(s);
        }
        if (verb == "ime" || verb == "preedit" || verb == "file" || verb == "insert" || verb == "paste" ||
            verb == "copyimage") {
            InputStep s = base(verb == "ime"         ? Kind::Ime
                               : verb == "preedit"   ? Kind::Preedit
                               : verb == "file"      ? Kind::File
                               : verb == "paste"     ? Kind::Paste
                               : verb == "copyimage" ? Kind::CopyImage
                                                     : Kind::Insert);
            if (pos_ >= w_.size() || w_[pos_].empty() || w_[pos_][0] != '"') return verb + " needs a quoted text";
            s.text = u16(QString::fromStdString(w_[pos_++].substr(1)));
            return push(s);
        }
        if (verb == "drop") {
            InputStep s = base(Kind::Drop);
            if (pos_ >= w_.size() || w_[pos_].size() < 2 || w_[pos_][0] != '"') return "drop needs a quoted folder";
            s.text = u16(QString::fromStdString(w_[pos_++].substr(1)));
            if (auto e = point(s); !e.empty()) return e;
            return push(s);
        }
        if (verb == "font") {
            InputStep s = base(Kind::Font);
            if (pos_ >= w_.size() || w_[pos_].size() < 2 || w_[pos_][0] != '"') return "font needs a quoted face";
            s.text = u16(QString::fromStdString(w_[pos_++].substr(1)));
            if (pos_ >= w_.size() || !parse_int(w_[pos_++], s.value) || s.value < 1 || s.value > 500)
                return "font needs a size in points (1 to 500)";
            return push(s);
        }
        if (verb == "command") {
            InputStep s = base(Kind::Command);
            if (pos_ >= w_.size() || !parse_int(w_[pos_++], s.value) || s.value <= 0 || s.value > 0xFFFF)
                return "command needs a command id";
            return push(s);
        }
        if (verb == "size") {
            InputStep s = base(Kind::Size);
            if (pos_ < w_.size() && w_[pos_] == "dialog") {
                s.value = 1;
                ++pos_;
            }
            if (auto e = point(s); !e.empty()) return e;
            if (s.control_id != 0 || s.pt.x < 100 || s.pt.y < 100 || s.pt.x > 10000 || s.pt.y > 10000)
                return "size needs width,height (100 to 10000)";
            return push(s);
        }
        if (verb == "grab") {
            InputStep s = base(Kind::Grab);
            // "grab dialog" renders the modal dialog open now, as "shot dialog" takes it.
            if (pos_ < w_.size() && w_[pos_] == "dialog") {
                s.value = 1;
                ++pos_;
            }
            return push(s);
        }
        if (verb == "shot" || verb == "clipboard" || verb == "tips") {
            InputStep s = base(verb == "shot" ? Kind::Shot : verb == "tips" ? Kind::Tips : Kind::Clipboard);
            // "shot dialog <name>" takes the modal dialog open now instead of the main window.
            if (s.kind == Kind::Shot && pos_ + 1 < w_.size() && w_[pos_] == "dialog") {
                s.value = 1;
                ++pos_;
            }
            if (pos_ >= w_.size()) return verb + " needs a name";
            const std::string& name = w_[pos_++];
            const bool plain = !name.empty() && name[0] != '.' && name.size() <= 100 &&
                               std::all_of(name.begin(), name.end(), [](char c) {
                                   return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
                               });
            if (!plain) return "a " + verb + "'s name is letters, digits, '-', '_' and '.'";
            s.text = u16(QString::fromStdString(name));
            return push(s);
        }
        if (verb == "answer") {
            InputStep s = base(Kind::Answer);
            if (pos_ >= w_.size()) return "answer needs a button";
            // "shown" (0) has the next box shown for real, to be answered by the steps that follow.
            static const std::map<std::string, int> answers{
                {"shown", 0}, {"idok", 1}, {"idcancel", 2}, {"idabort", 3}, {"idretry", 4},     {"idignore", 5},
                {"idyes", 6}, {"idno", 7}, {"idclose", 8},  {"idhelp", 9},  {"idtryagain", 10}, {"idcontinue", 11}};
            auto it = answers.find(lower(w_[pos_++]));
            if (it == answers.end()) return "unknown answer '" + w_[pos_ - 1] + "'";
            s.value = it->second;
            return push(s);
        }
        if (verb == "quit") return push(base(Kind::Quit));
        return "unknown action '" + w_[0] + "'";
    }

private:
    InputStep base(Kind k) const
    {
        InputStep s;
        s.kind = k;
        s.line = line_;
        return s;
    }
    std::string end() const { return pos_ == w_.size() ? std::string() : "unexpected '" + w_[pos_] + "'"; }
    std::string push(const InputStep& s)
    {
        if (auto e = end(); !e.empty()) return e;
        out_.push_back(s);
        return {};
    }
    std::string button(int& b)
    {
        if (pos_ >= w_.size()) return "missing button";
        const std::string n = lower(w_[pos_++]);
        b = n == "left" ? 1 : n == "right" ? 2 : n == "middle" ? 3 : 0;
        return b ? std::string() : "unknown button '" + n + "'";
    }
    std::string point(InputStep& s)
    {
        if (pos_ < w_.size() && !w_[pos_].empty() && w_[pos_][0] == '@') {
            if (w_[pos_].size() < 2) return "a named widget needs a name after '@'";
            s.widget = u16(QString::fromStdString(w_[pos_++].substr(1)));
            if (pos_ < w_.size() && !w_[pos_].empty() && w_[pos_][0] == '#')
                return "a point is in a named widget or a control, not both";
            // The widget's centre unless a point inside it follows.
            if (pos_ >= w_.size() || w_[pos_].find(',') == std::string::npos) {
                s.widget_centre = true;
                return {};
            }
        }
        if (pos_ < w_.size() && !w_[pos_].empty() && w_[pos_][0] == '#') {
            if (!parse_int(std::string_view(w_[pos_]).substr(1), s.control_id) || s.control_id == 0)
                return "bad control id '" + w_[pos_] + "'";
            ++pos_;
        }
        if (pos_ >= w_.size()) return "missing point";
        const std::string_view p = w_[pos_++];
        const size_t comma = p.find(',');
        int x = 0, y = 0;
        if (comma == std::string_view::npos || !parse_int(p.substr(0, comma), x) || !parse_int(p.substr(comma + 1), y))
            return "bad point '" + std::string(p) + "'";
        s.pt = POINT{x, y};
        return {};
    }
    std::string one_point(Kind k, int b)
    {
        InputStep s = base(k);
        s.button = b;
        if (auto e = point(s); !e.empty()) return e;
        return push(s);
    }
    std::string drag()
    {
        InputStep from = base(Kind::Press);
        if (auto e = button(from.button); !e.empty()) return e;
        if (auto e = point(from); !e.empty()) return e;
        if (pos_ >= w_.size() || lower(w_[pos_]) != "to") return "drag needs 'to'";
        ++pos_;
        InputStep to = from;  // the end point is in the same window unless it names one
        if (auto e = point(to); !e.empty()) return e;
        int steps = 4;
        if (pos_ < w_.size() && lower(w_[pos_]) == "steps") {
            ++pos_;
            if (pos_ >= w_.size() || !parse_int(w_[pos_++], steps) || steps < 1 || steps > 1000)
                return "steps needs a count (1 to 1000)";
        }
        if (auto e = end(); !e.empty()) return e;
        if (to.control_id != from.control_id || to.widget != from.widget) return "a drag stays in one window";
        out_.push_back(from);
        for (int i = 1; i <= steps; ++i) {
            InputStep m = from;
            m.kind = Kind::Move;
            m.pt.x = from.pt.x + (to.pt.x - from.pt.x) * i / steps;
            m.pt.y = from.pt.y + (to.pt.y - from.pt.y) * i / steps;
            out_.push_back(m);
        }
        to.kind = Kind::Release;
        out_.push_back(to);
        return {};
    }
    // `grabbed click <button> <point>`, the point also "screen x,y": a press and a release
    // delivered as the window system does under a grab.
    std::string grabbed_click()
    {
        if (pos_ >= w_.size() || lower(w_[pos_]) != "click") return "grabbed needs 'click'";
        ++pos_;
        InputStep s = base(Kind::Press);
        s.grabbed = true;
        if (auto e = button(s.button); !e.empty()) return e;
        if (pos_ < w_.size() && lower(w_[pos_]) == "screen") {
            s.screen = true;
            ++pos_;
        }
        if (auto e = point(s); !e.empty()) return e;
        if (s.screen && (s.control_id != 0 || !s.widget.empty())) return "a screen point is x,y alone";
        if (auto e = end(); !e.empty()) return e;
        out_.push_back(s);
        s.kind = Kind::Release;
        out_.push_back(s);
        return {};
    }
    static std::string modifiers(std::string_view text, int& mods)
    {
        mods = 0;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t plus = text.find('+', start);
            const std::string_view part = text.substr(start, plus == std::string_view::npos ? text.npos : plus - start);
            int key = 0;
            std::u16string t;
            if (!key_of(part, key, t) || !modifier_of_key(key)) return "unknown modifier '" + std::string(part) + "'";
            mods |= modifier_of_key(key);
            if (plus == std::string_view::npos) break;
            start = plus + 1;
        }
        return {};
    }
    std::string chord()
    {
        if (pos_ >= w_.size()) return "key needs a key";
        const std::string text = w_[pos_++];
        if (auto e = end(); !e.empty()) return e;
        std::vector<InputStep> keys;
        size_t start = 0;
        while (true) {
            const size_t plus = text.find('+', start);
            const std::string part = text.substr(start, plus == std::string::npos ? text.npos : plus - start);
            InputStep s = base(Kind::KeyDown);
            if (!key_of(part, s.value, s.text)) return "unknown key '" + part + "'";
            keys.push_back(s);
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        for (const auto& k : keys)
            out_.push_back(k);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            InputStep up = *it;
            up.kind = Kind::KeyUp;
            out_.push_back(up);
        }
        return {};
    }

    const std::vector<std::string>& w_;
    int line_;
    std::vector<InputStep>& out_;
    size_t pos_ = 1;
};

// Shows popup menus as real menus while a script plays; everything else goes to the service
// that was installed before.
class PlayingUiService final : public UiService {
public:
    explicit PlayingUiService(std::shared_ptr<UiService> previous) : previous_(std::move(previous)) {}
    int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override
    {
        return fallback().message_box(owner, text, caption, type);
    }
    void beep(UINT type) override { fallback().beep(type); }
    HWND active_window() override { return fallback().active_window(); }
    UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) override
    {
        return desktop_.track_popup_menu(menu, flags, x, y, owner);
    }
    // The dialogs and the desktop's opener are answered as the service installed before would.
    std::vector<std::u16string> file_dialog(const FileDialogRequest& request) override
    {
        return fallback().file_dialog(request);
    }
    bool open_address(std::u16string_view address) override { return fallback().open_address(address); }
    void bring_to_front(HWND window) override { fallback().bring_to_front(window); }
    std::optional<COLORREF> choose_color(HWND owner, COLORREF initial) override
    {
        return fallback().choose_color(owner, initial);
    }
    std::optional<FontChoice> choose_font(HWND owner, const FontChoice& initial) override
    {
        return fallback().choose_font(owner, initial);
    }
    std::optional<std::size_t> choose_insertable(HWND owner, std::u16string_view caption,
                                                 const std::vector<std::u16string>& names) override
    {
        return fallback().choose_insertable(owner, caption, names);
    }
    std::optional<std::size_t> choose_paste_format(HWND owner, std::u16string_view caption,
                                                   const std::vector<PasteChoice>& choices) override
    {
        return fallback().choose_paste_format(owner, caption, choices);
    }

private:
    UiService& fallback() { return previous_ ? *previous_ : headless_; }
    std::shared_ptr<UiService> previous_;
    DesktopUiService desktop_;
    HeadlessUiService headless_;  // only when nothing was installed at all
};

// Swallows mouse input that did not come from the script: the cursor moves the platform makes up
// when the script places the cursor, or a real pointer. Only the event being delivered for the
// script passes; a step's action may run a modal loop in which later steps deliver theirs.
// Counts the events the application delivers, but those of one timer (the idle wait's own
// poll): a program with nothing left to do delivers none. It also notes the timers that fired,
// for the idle wait's short timers still to come.
class EventCounter final : public QObject {
public:
    const QObject* own = nullptr;
    unsigned long long count = 0;
    std::set<int> fired;  // timer ids, while `watching`
    bool watching = false;

    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (receiver == own) return false;
        ++count;
        if (watching && e->type() == QEvent::Timer) fired.insert(static_cast<QTimerEvent*>(e)->timerId());
        return false;
    }
};

class ForeignMouseFilter final : public QObject {
public:
    struct Expected {
        QEvent::Type type;
        QPointF global;
    };
    std::vector<Expected> sending;

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return !ours(e);
        default:
            return false;
        }
    }

    bool ours(QEvent* e) const
    {
        if (sending.empty()) return false;
        const Expected& x = sending.back();
        const auto* pe = static_cast<QSinglePointEvent*>(e);
        const bool type_ok = e->type() == x.type ||
                             (x.type == QEvent::MouseButtonPress && e->type() == QEvent::MouseButtonDblClick);
        return type_ok && pe->globalPosition() == x.global;
    }
};

ForeignMouseFilter* g_playing = nullptr;

// Marks the script's own event while it is delivered.
struct Sending {
    Sending(ForeignMouseFilter* f, QEvent::Type type, QPoint global) : filter(f)
    {
        if (filter) filter->sending.push_back({type, QPointF(global)});
    }
    ~Sending()
    {
        if (filter) filter->sending.pop_back();
    }
    ForeignMouseFilter* filter;
};

// The time stamp of the last event sent, kept for the process: two scripts played one after the
// other are apart in time as well, so a click of the second is never a double click with one of
// the first.
int& last_timestamp()
{
    static int stamp = 100000;
    return stamp;
}

class Playback {
public:
    Playback(HWND window, const std::vector<InputStep>& steps, const std::string& shot_folder)
        : window_(window), steps_(steps), shot_folder_(shot_folder)
    {
    }
    bool ends_program_ = false;

    bool run(int time_limit_ms, std::string& error)
    {
        EventCounter events;
        QTimer idle_poll;
        events.own = &idle_poll;
        qApp->installEventFilter(&events);
        events_ = &events;
        idle_poll_ = &idle_poll;
        idle_poll.setInterval(kIdlePollMs);
        QObject::connect(&idle_poll, &QTimer::timeout, &idle_poll, [this] { wait_until_idle(); });
        ForeignMouseFilter filter;
        qApp->installEventFilter(&filter);
        ForeignMouseFilter* outer = std::exchange(g_playing, &filter);
        filter_ = &filter;
        service();  // the service in use, made now if it is the automatic choice
        std::shared_ptr<UiService> previous = set_service(nullptr);
        set_service(std::make_shared<PlayingUiService>(previous));

        outer_modal_ = QApplication::activeModalWidget();
        QEventLoop loop;
        loop_ = &loop;
        QObject context;
        context_ = &context;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &context, [this] { give_up(); });
        limit.start(time_limit_ms);
        QTimer::singleShot(0, &context, [this] { next(); });
        if (!finished_) loop.exec();
        loop_ = nullptr;
        context_ = nullptr;
        qApp->removeEventFilter(&filter);
        filter_ = nullptr;
        idle_poll.stop();
        qApp->removeEventFilter(&events);
        events_ = nullptr;
        idle_poll_ = nullptr;
        g_playing = outer;
        set_service(std::move(previous));
        error = error_;
        return error_.empty();
    }

private:
    void finish()
    {
        finished_ = true;
        close_own_modals();
        if (loop_) loop_->quit();
        // A message loop still running under the player's own (an in-place editor the script
        // left open) is told to end too, or the playback could never return.
        if (ends_program_ && detail::in_message_loop()) PostQuitMessage(error_.empty() ? 0 : 3);
    }

    // A modal dialog that the script opened runs its loop inside the playback's: it is cancelled,
    // or the playback could never return (a dialog open before the playback stays open).
    void close_own_modals()
    {
        for (int guard = 0; guard < 32; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == outer_modal_) return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    void fail(const InputStep& s, const std::string& what)
    {
        if (error_.empty()) error_ = "line " + std::to_string(s.line) + ": " + what;
        stop();
    }

    void give_up()
    {
        if (finished_) return;
        const int line = index_ > 0 && index_ <= steps_.size() ? steps_[index_ - 1].line : 0;
        error_ = "time limit passed at line " + std::to_string(line);
        stop();
    }

    // Ends the playback: closes menus still open and lets go of pressed buttons, so that loops
    // waiting for them return.
    void stop()
    {
        index_ = steps_.size();
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (buttons_ & b) mouse(QEvent::MouseButtonRelease, b, last_global_);
        finish();
    }

    void next()
    {
        if (finished_) return;
        if (index_ >= steps_.size()) {
            finish();
            return;
        }
        const InputStep& s = steps_[index_++];
        if (s.kind == Kind::Idle) {
            idle_step_ = &s;
            idle_waited_.start();
            idle_quiet_.start();
            idle_seen_ = events_->count;
            events_->fired.clear();
            events_->watching = true;
            idle_poll_->start();
            return;
        }
        if (s.kind == Kind::WaitFor || s.kind == Kind::WaitFile) {
            QElapsedTimer waited;
            waited.start();
            return s.kind == Kind::WaitFor ? wait_until_ready(s, waited) : wait_for_file(s, waited);
        }
        // The next step is due before this one runs: the action may start a modal loop (a
        // capture loop, a popup menu) that the following steps have to reach.
        const int delay = s.kind == Kind::Wait ? s.value : 0;
        if (context_) {
            if (s.kind == Kind::Quit)
                QTimer::singleShot(0, context_, [this] { after_quit(kQuitWaitMs / kQuitPollMs); });
            else
                QTimer::singleShot(delay, context_, [this] { next(); });
        }
        perform(s);
    }

    // Polls until the named widget is shown and ready, then goes on; past the step's limit the
    // script fails.
    static constexpr int kReadyPollMs = 20;
    void wait_until_ready(const InputStep& s, const QElapsedTimer& waited)
    {
        if (finished_ || !context_) return;
        const Readiness now = readiness(qstr(s.text));
        if (now == Readiness::Ready) return next();
        if (waited.elapsed() >= s.value)
            return fail(s, "'" + qstr(s.text).toStdString() + "' was " +
                               (now == Readiness::Busy ? "still busy after " : "not shown within ") +
                               std::to_string(s.value) + " ms");
        QTimer::singleShot(kReadyPollMs, context_, [this, &s, waited] { wait_until_ready(s, waited); });
    }

    // Polls until the application has delivered no event for kIdleQuietMs (posted events, zero
    // timers, paints and the frame's idle update are all events) and every short timer of a
    // widget has fired since the wait began or is gone: a click starts the item view's delayed
    // editing, a move over a menu entry the delay of its submenu, and nothing happens until they
    // run. A repeating timer counts once. Past the step's limit the script fails.
    static constexpr int kIdlePollMs = 10;
    static constexpr int kIdleQuietMs = 50;
    static constexpr int kIdleShortTimerMs = 600;
    void wait_until_idle()
    {
        if (finished_ || !context_ || !idle_step_) return idle_poll_->stop();
        if (events_->count != idle_seen_) {
            idle_seen_ = events_->count;
            idle_quiet_.start();
        }
        const InputStep& s = *idle_step_;
        if (idle_quiet_.elapsed() >= kIdleQuietMs && !short_timer_due()) {
            end_idle();
            return next();
        }
        if (idle_waited_.elapsed() >= s.value) {
            end_idle();
            return fail(s, "the program was still busy after " + std::to_string(s.value) + " ms");
        }
    }
    void end_idle()
    {
        idle_poll_->stop();
        idle_step_ = nullptr;
        events_->watching = false;
    }
    // Whether a short timer of a shown widget, or a single-shot timer object inside one, has yet
    // to fire.
    bool short_timer_due()
    {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher) return false;
        bool due = false;
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isVisible()) continue;
            for (const auto& t : dispatcher->registeredTimers(w)) {
                if (t.interval > kIdleShortTimerMs) continue;
                if (!events_->fired.count(t.timerId)) due = true;
            }
            for (QTimer* t : w->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
                if (t->isActive() && t->isSingleShot() && t->interval() <= kIdleShortTimerMs) due = true;
        }
        return due;
    }

    // Polls until the file is there, then goes on; past the step's limit the script fails.
    void wait_for_file(const InputStep& s, const QElapsedTimer& waited)
    {
        if (finished_ || !context_) return;
        if (QFileInfo::exists(qstr(s.text))) return next();
        if (waited.elapsed() >= s.value)
            return fail(s, "'" + qstr(s.text).toStdString() + "' was not there within " + std::to_string(s.value) +
                               " ms");
        QTimer::singleShot(kReadyPollMs, context_, [this, &s, waited] { wait_for_file(s, waited); });
    }

    // Whether a shown widget of that object name or window title is there, and whether it has
    // nothing inside it busy.
    enum class Readiness { Missing, Busy, Ready };
    static Readiness readiness(const QString& name)
    {
        const auto busy = [](const QWidget* w) { return w->property(kBusyProperty).toBool(); };
        Readiness found = Readiness::Missing;
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isVisible() || (w->objectName() != name && w->windowTitle() != name)) continue;
            const QList<QWidget*> inside = w->findChildren<QWidget*>();
            if (!busy(w) && std::none_of(inside.begin(), inside.end(), busy)) return Readiness::Ready;
            found = Readiness::Busy;
        }
        return found;
    }

    // A close asked for while a modal dialog is open comes back once the dialog's loop has
    // returned (its save question included): the playback waits for the window to go, or for
    // a refused close to settle, before it ends the program.
    static constexpr int kQuitWaitMs = 3000;
    static constexpr int kQuitPollMs = 20;
    void after_quit(int polls_left)
    {
        if (finished_ || !context_) return;
        if (!IsWindow(window_) || polls_left <= 0) return next();
        QTimer::singleShot(kQuitPollMs, context_, [this, polls_left] { after_quit(polls_left - 1); });
    }

    void perform(const InputStep& s)
    {
        switch (s.kind) {
        case Kind::Move:
        case Kind::Press:
        case Kind::Release: {
            if (s.grabbed) return grabbed_mouse(s);
            QPoint global;
            if (!to_global(s, global)) return;
            const Qt::MouseButton b = qt_button(s.button);
            if (s.kind == Kind::Move) {
                mouse(QEvent::MouseMove, Qt::NoButton, global);
            } else {
                if (last_global_ != global) mouse(QEvent::MouseMove, Qt::NoButton, global);
                // Separate clicks are far apart in time; the second press of a double click is not.
                if (s.kind == Kind::Press) timestamp_ += s.value ? 10 : 1000;
                mouse(s.kind == Kind::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, b, global);
            }
            return;
        }
        case Kind::Wheel: {
            QPoint global;
            if (!to_global(s, global)) return;
            wheel(s.value, global);
            return;
        }
        case Kind::KeyDown:
        case Kind::KeyUp:
            key(s);
            return;
        case Kind::Hold:
            held_ = s.modifiers;
            return;
        case Kind::Free:
            held_ = 0;
            return;
        case Kind::Wait:
        case Kind::WaitFor:
        case Kind::WaitFile:
        case Kind::Idle:
            return;
        case Kind::Choose:
            choose(s);
            return;
        case Kind::Ime:
        case Kind::Preedit:
            input_method(s);
            return;
        case Kind::Command:
            if (!IsWindow(window_)) return fail(s, "the window is gone");
            SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(s.value), 0);
            return;
        case Kind::Size:
            if (!IsWindow(window_)) return fail(s, "the window is gone");
        {
            // A maximised window keeps the screen's size: the size asked for is a normal window's.
            QWidget* top = s.value ? QApplication::activeModalWidget() : window_->widget()->window();
            if (!top) return fail(s, "no dialog is open");
            top->setWindowState(top->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            top->resize(s.pt.x, s.pt.y);
        }
            return;
        case Kind::Shot:
            shot(s);
            return;
        case Kind::Grab:
            picture(s);
            return;
        case Kind::Clipboard:
            save_clipboard(s);
            return;
        case Kind::Tips:
            save_tips(s);
            return;
        case Kind::Drop:
            drop_saved(s);
            return;
        case Kind::Answer:
            detail::scripted_answers().boxes.push_back(s.value);
            return;
        case Kind::File:
            detail::scripted_answers().files.push_back(s.text.empty() ? std::vector<std::u16string>{}
                                                                      : std::vector<std::u16string>{s.text});
            return;
        case Kind::Insert:
            detail::scripted_answers().insertables.push_back(s.text);
            return;
        case Kind::Paste:
            detail::scripted_answers().paste_formats.push_back(s.text);
            return;
        case Kind::CopyImage: {
            // As another program copying a picture: the image alone on the clipboard.
            const QImage image(qstr(s.text));
            if (image.isNull()) return fail(s, "cannot read the picture " + qstr(s.text).toStdString());
            QGuiApplication::clipboard()->setImage(image);
            return;
        }
        case Kind::Font: {
            FontChoice choice;
            // The height of a font of that size on a screen of 96 pixels to the inch.
            choice.font.lfHeight = -(s.value * 96 + 36) / 72;
            choice.font.lfWeight = 400;
            choice.font.lfCharSet = 1;  // DEFAULT_CHARSET
            const std::size_t n = std::min<std::size_t>(s.text.size(), LF_FACESIZE - 1);
            s.text.copy(choice.font.lfFaceName, n);
            choice.font.lfFaceName[n] = 0;
            detail::scripted_answers().fonts.push_back(choice);
            return;
        }
        case Kind::Quit:
            if (!IsWindow(window_)) return fail(s, "the window is gone");
            window_->widget()->window()->close();
            return;
        }
    }

    // Committed text goes in as a confirmed composition does; preedit text as one still open.
    void input_method(const InputStep& s)
    {
        QObject* target = QApplication::focusObject();
        // Offscreen nothing re-activates the main window once a dialog over it closed; its
        // focused widget is where a desktop would send the text.
        if (!target && IsWindow(window_)) target = window_->widget()->window()->focusWidget();
        if (!target) return fail(s, "nothing has the keyboard focus");
        const QString text = qstr(s.text);
        QList<QInputMethodEvent::Attribute> attributes;
        if (s.kind == Kind::Preedit)
            attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, text.size(), 1));
        QInputMethodEvent e(s.kind == Kind::Preedit ? text : QString(), attributes);
        if (s.kind == Kind::Ime) e.setCommitString(text);
        QApplication::sendEvent(target, &e);
    }

    // The picture `shot` saves: the whole top-level window, as the user sees it, with an open
    // popup menu over it; or the modal dialog open now, alone. None, with the step failed, when
    // there is nothing to take.
    std::optional<QImage> picture(const InputStep& s)
    {
        if (!IsWindow(window_)) {
            fail(s, "the window is gone");
            return std::nullopt;
        }
        QWidget* top = window_->widget()->window();
        if (s.value == 1) {
            top = QApplication::activeModalWidget();
            if (!top) {
                fail(s, "no modal dialog is open");
                return std::nullopt;
            }
        }
        // Grabbing delivers the size a hidden pane was given meanwhile, and a control placed by it
        // may take the keyboard focus: a picture must not move the focus away from where the
        // user's clicks left it.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        QImage picture = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (focus && QApplication::focusWidget() != focus) focus->setFocus(Qt::OtherFocusReason);
        if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != top) {
            QPainter painter(&picture);
            painter.drawPixmap(top->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        return picture;
    }

    void shot(const InputStep& s)
    {
        if (shot_folder_.empty()) return fail(s, "no folder for shots");
        const QString path = QString::fromStdString(shot_folder_) + QLatin1Char('/') + qstr(s.text) + ".png";
        const std::optional<QImage> taken = picture(s);
        if (!taken) return;
        // Written beside and renamed into place whole: a test that waits for the picture may take
        // it (or end the program) as soon as the name is there.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !taken->save(&file, "PNG") || !file.commit())
            fail(s, "cannot write " + path.toStdString());
    }

    // The texts of the tool-tip windows shown now, one a line, as <shots>/<name>.txt.
    void save_tips(const InputStep& s)
    {
        if (shot_folder_.empty()) return fail(s, "no folder for shots");
        QByteArray lines;
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isVisible() || w->windowType() != Qt::ToolTip) continue;
            const QVariant text = w->property("text");
            lines += (text.isValid() ? text.toString() : w->windowTitle()).toUtf8() + '\n';
        }
        QSaveFile file(QString::fromStdString(shot_folder_) + QLatin1Char('/') + qstr(s.text) + ".txt");
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit())
            fail(s, "cannot write " + file.fileName().toStdString());
    }

    // Every format on the clipboard as a file of its own in the folder <shots>/<name>: the
    // suite's formats under their names ("Csv", "#14"), the others under their MIME type with '/'
    // as '_' ("text_plain"); a picture also as "image_png".
    void save_clipboard(const InputStep& s)
    {
        if (shot_folder_.empty()) return fail(s, "no folder for shots");
        const QString folder = QString::fromStdString(shot_folder_) + QLatin1Char('/') + qstr(s.text);
        if (!QDir().mkpath(folder)) return fail(s, "cannot make " + folder.toStdString());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data) return;
        const QString prefix = QStringLiteral("application/x-velta-clipboard;format=");
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                fail(s, "cannot write " + file.fileName().toStdString());
        };
        for (const QString& mime : data->formats()) {
            QString name = mime.startsWith(prefix) ? mime.mid(prefix.size()) : mime;
            name.replace(QLatin1Char('/'), QLatin1Char('_'));
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('.'))) write(name, data->data(mime));
        }
        if (data->hasImage() && !data->hasFormat(QStringLiteral("image/png"))) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG");
            write(QStringLiteral("image_png"), png);
        }
    }

    // The desktop's drop of another program's drag: what a `clipboard` step saved, each file
    // under the MIME type it was saved from, entered, moved over and dropped at the point on the
    // widget that takes drops there.
    void drop_saved(const InputStep& s)
    {
        QPoint global;
        if (!to_global(s, global)) return;
        const QDir folder(qstr(s.text));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        if (names.isEmpty()) return fail(s, "nothing saved in " + folder.path().toStdString());
        const auto data = std::make_unique<QMimeData>();
        const QString prefix = QStringLiteral("application/x-velta-clipboard;format=");
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) return fail(s, "cannot read " + file.fileName().toStdString());
            // The suite's formats were saved by their names, others by their MIME type.
            const bool mime = name.startsWith(QLatin1String("text_")) || name.startsWith(QLatin1String("image_"));
            data->setData(mime ? QString(name).replace(name.indexOf(QLatin1Char('_')), 1, QLatin1Char('/'))
                               : prefix + name,
                          file.readAll());
        }
        // The window under the point: the player's, or a dialog over it.
        QWidget* at = QApplication::widgetAt(global);
        while (at && !at->acceptDrops())
            at = at->parentWidget();
        if (!at) return fail(s, "no window takes drops there");
        QCursor::setPos(global);
        last_global_ = global;
        const QPointF local(at->mapFromGlobal(global));
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(local.toPoint(), actions, data.get(), Qt::NoButton, modifiers());
        QApplication::sendEvent(at, &enter);
        QDragMoveEvent move(local.toPoint(), actions, data.get(), Qt::NoButton, modifiers());
        QApplication::sendEvent(at, &move);
        QDropEvent drop(local, actions, data.get(), Qt::NoButton, modifiers());
        QApplication::sendEvent(at, &drop);
    }

    static Qt::MouseButton qt_button(int b)
    {
        return b == 2 ? Qt::RightButton : b == 3 ? Qt::MiddleButton : Qt::LeftButton;
    }

    Qt::KeyboardModifiers modifiers() const { return Qt::KeyboardModifiers(held_ | keys_down_); }

    bool to_global(const InputStep& s, QPoint& global)
    {
        if (!IsWindow(window_)) {
            fail(s, "the window is gone");
            return false;
        }
        if (!s.widget.empty()) {
            if (open_list_entry(s, global)) return true;
            // The release of a click and the moves of a drag stay on the widget their press found:
            // the press may have opened a popup that hides the widget from a new look-up.
            QWidget* named = nullptr;
            const bool held = s.kind == Kind::Release || (s.kind == Kind::Move && buttons_ != Qt::NoButton);
            if (held && pressed_on_ && pressed_name_ == s.widget) {
                named = pressed_on_;
            } else if (auto e = named_widget(qstr(s.widget), named); !e.empty()) {
                fail(s, e);
                return false;
            }
            if (s.kind == Kind::Press) {
                pressed_on_ = named;
                pressed_name_ = s.widget;
            }
            target_window_ = named->window()->windowHandle();
            // A negative coordinate counts from the widget's right or bottom edge.
            const QPoint inside(s.pt.x < 0 ? named->width() + s.pt.x : s.pt.x,
                                s.pt.y < 0 ? named->height() + s.pt.y : s.pt.y);
            global = named->mapToGlobal(s.widget_centre ? named->rect().center() : inside);
            return true;
        }
        HWND target = window_;
        if (s.control_id != 0) {
            // A control of the modal dialog open now comes before one of the player's window.
            target = nullptr;
            if (QWidget* modal = QApplication::activeModalWidget())
                if (HWND dialog = window_from_widget(modal)) target = GetDlgItem(dialog, s.control_id);
            if (!target) target = GetDlgItem(window_, s.control_id);
            if (!target) {
                fail(s, "no control with id " + std::to_string(s.control_id));
                return false;
            }
        }
        target_window_ = target->widget()->window()->windowHandle();
        global = target->widget()->mapToGlobal(QPoint(s.pt.x, s.pt.y));
        return true;
    }

    // "@text" while a list is dropped down (a combo box's popup, a window of its own over the
    // player's, whose entries are no widgets): the centre of the one entry showing that text,
    // scrolled into view as a user scrolls to it. The pointer then goes to the popup's window
    // there, as a user's does. False when no list is open or no entry shows the text, for the
    // widget look-up to go on.
    bool open_list_entry(const InputStep& s, QPoint& global)
    {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || qobject_cast<QMenu*>(popup)) return false;
        const QString text = qstr(s.widget);
        for (QAbstractItemView* list : popup->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = list->model();
            if (!list->isVisible() || !model) continue;
            const auto* rows = qobject_cast<QListView*>(list);
            const int column = rows ? rows->modelColumn() : 0;
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                const QModelIndex entry = model->index(r, column, list->rootIndex());
                if (entry.data(Qt::DisplayRole).toString() != text) continue;
                list->scrollTo(entry);
                global = list->viewport()->mapToGlobal(list->visualRect(entry).center());
                target_window_ = popup->windowHandle();
                return true;
            }
        }
        return false;
    }

    // The one shown widget of that name: in the popup open now, else in the modal dialog, else in
    // the player's window. A name is an object name, a window title or a button's caption (its
    // access key, "&R" or "(&R)", and a key tip after a line break left out).
    std::string named_widget(const QString& name, QWidget*& found) const
    {
        QWidget* scope = QApplication::activePopupWidget();
        if (!scope) scope = QApplication::activeModalWidget();
        if (!scope && IsWindow(window_)) scope = window_->widget()->window();
        if (!scope) return "the window is gone";
        const auto caption = [](const QWidget* w) {
            const auto* b = qobject_cast<const QAbstractButton*>(w);
            if (!b) return QString();
            QString text = b->text().section(QLatin1Char('\n'), 0, 0);
            // A Japanese caption carries its access key as "(&R)": the caption is the text before.
            static const QRegularExpression access_key(QStringLiteral("\\(&.\\)"));
            text.remove(access_key);
            text.remove(QLatin1Char('&'));
            return text;
        };
        QList<QWidget*> candidates = scope->findChildren<QWidget*>();
        candidates.prepend(scope);
        int count = 0;
        found = nullptr;
        for (QWidget* w : candidates) {
            if (!w->isVisible() || (w->objectName() != name && w->windowTitle() != name && caption(w) != name))
                continue;
            if (++count == 1) found = w;
        }
        if (count == 0) return "no shown widget named '" + name.toStdString() + "'";
        if (count > 1) return "'" + name.toStdString() + "' names " + std::to_string(count) + " shown widgets";
        return {};
    }

    // The named widget the last press went to, for its release and a drag's moves.
    QPointer<QWidget> pressed_on_;
    std::u16string pressed_name_;

    // The window that gets the script's input: an open popup menu, else the player's window.
    QWindow* input_window() const
    {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
        if (target_window_) return target_window_;
        if (!IsWindow(window_)) return nullptr;
        return window_->widget()->window()->windowHandle();
    }

    // `to`: the window the window system delivers the event to; the one the script's input goes
    // to when none is given.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint global, QWindow* to = nullptr)
    {
        QWindow* w = to ? to : input_window();
        if (!w) return;
        QCursor::setPos(global);
        last_global_ = global;
        if (type == QEvent::MouseButtonPress) buttons_ |= button;
        if (type == QEvent::MouseButtonRelease) buttons_ &= ~button;
        const QPointF local = w->mapFromGlobal(global);
        Sending mark(filter_, type, global);
        qt_handleMouseEvent(w, local, global, buttons_, button, type, modifiers(), timestamp_);
    }

    // A press or release of `grabbed click`. While a widget holds the mouse, its top-level window
    // has grabbed the pointer: the window system sends every button event there, with the
    // position relative to that window wherever the pointer is, and the application hands it to
    // the grabbing widget (an open popup menu grabs the same way). Without a grab the event goes
    // to the program's window under the point, or to another program's (then to none here). The
    // release follows a press that reached no grab to the press's window, as the press's own
    // implicit grab takes it there.
    void grabbed_mouse(const InputStep& s)
    {
        QPoint global(s.pt.x, s.pt.y);
        if (!s.screen && !to_global(s, global)) return;
        QWindow* to = nullptr;
        if (QWidget* popup = QApplication::activePopupWidget())
            to = popup->windowHandle();
        else if (QWidget* grabber = QWidget::mouseGrabber())
            to = grabber->window()->windowHandle();
        else if (s.kind == Kind::Release && grabbed_press_window_)
            to = grabbed_press_window_;
        else
            to = QGuiApplication::topLevelAt(global);
        if (s.kind == Kind::Press) grabbed_press_window_ = to;
        if (!to) {
            QCursor::setPos(global);
            last_global_ = global;
            return;
        }
        if (last_global_ != global) mouse(QEvent::MouseMove, Qt::NoButton, global, to);
        if (s.kind == Kind::Press) timestamp_ += 1000;
        mouse(s.kind == Kind::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, qt_button(s.button), global,
              to);
    }
    QPointer<QWindow> grabbed_press_window_;  // where the last `grabbed click` pressed

    void wheel(int delta, QPoint global)
    {
        QCursor::setPos(global);
        last_global_ = global;
        QWidget* target = QWidget::mouseGrabber();
        if (!target && IsWindow(window_)) {
            QWidget* top = window_->widget()->window();
            target = top->childAt(top->mapFromGlobal(global));
            if (!target) target = top;
        }
        if (!target) return;
        QWheelEvent e(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta), buttons_,
                      modifiers(), Qt::NoScrollPhase, false);
        Sending mark(filter_, QEvent::Wheel, global);
        QApplication::sendEvent(target, &e);
    }

    void key(const InputStep& s)
    {
        QWindow* w = QApplication::activePopupWidget() ? input_window() : QGuiApplication::focusWindow();
        if (!w) w = input_window();
        if (!w) {
            fail(s, "no window takes keys");
            return;
        }
        const int mod = modifier_of_key(s.value);
        const bool down = s.kind == Kind::KeyDown;
        if (down) keys_down_ |= mod;
        // A key pressed with Ctrl or Alt types nothing.
        const bool plain = !(modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const QString text = plain ? qstr(s.text) : QString();
        qt_handleKeyEvent(w, down ? QEvent::KeyPress : QEvent::KeyRelease, s.value, modifiers(), text, false, 1);
        if (!down) keys_down_ &= ~mod;
    }

    // Whether the menu or one of its submenus holds an entry with the command.
    static bool holds(QMenu* menu, unsigned command)
    {
        for (QAction* a : menu->actions()) {
            if (a->menu() ? holds(a->menu(), command) : !a->isSeparator() && a->data().toUInt() == command) return true;
        }
        return false;
    }

    void choose(const InputStep& s)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            fail(s, "no popup menu is open");
            return;
        }
        // An entry of a submenu: the submenu is opened from its entry first, as the pointer does.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (QAction* a : menu->actions()) {
                if (!a->menu() || !holds(a->menu(), static_cast<unsigned>(s.value))) continue;
                if (!a->isEnabled()) {
                    fail(s, "the submenu holding entry " + std::to_string(s.value) + " is disabled");
                    return;
                }
                menu->setActiveAction(a);
                QMenu* sub = a->menu();
                if (!sub->isVisible()) sub->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
                menu = sub;
                deeper = true;
                break;
            }
        }
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->menu() || a->data().toUInt() != static_cast<unsigned>(s.value)) continue;
            if (!a->isEnabled()) {
                fail(s, "menu entry " + std::to_string(s.value) + " is disabled");
                return;
            }
            const QPoint global = menu->mapToGlobal(menu->actionGeometry(a).center());
            mouse(QEvent::MouseMove, Qt::NoButton, global);
            timestamp_ += 1000;
            mouse(QEvent::MouseButtonPress, Qt::LeftButton, global);
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton, global);
            return;
        }
        fail(s, "the open menu has no entry " + std::to_string(s.value));
    }

    HWND window_;
    const std::vector<InputStep>& steps_;
    const std::string& shot_folder_;
    size_t index_ = 0;
    bool finished_ = false;
    QPointer<QWidget> outer_modal_;  // the modal dialog open when the playback began
    std::string error_;
    QEventLoop* loop_ = nullptr;
    QObject* context_ = nullptr;
    ForeignMouseFilter* filter_ = nullptr;
    EventCounter* events_ = nullptr;
    QTimer* idle_poll_ = nullptr;
    const InputStep* idle_step_ = nullptr;  // the `idle` step waiting now
    QElapsedTimer idle_waited_;
    QElapsedTimer idle_quiet_;              // since the last event delivered
    unsigned long long idle_seen_ = 0;
    Qt::MouseButtons buttons_;
    int held_ = 0;
    int keys_down_ = 0;
    int& timestamp_ = last_timestamp();
    QPoint last_global_{-1, -1};
    QPointer<QWindow> target_window_;  // the top-level window of the last point's window
};

}  // namespace

bool detail::foreign_input(QEvent* e)
{
    return g_playing && g_playing->eventFilter(nullptr, e);
}

InputScript InputScript::parse(std::string_view text)
{
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words;
        std::string error;
        if (split(line, words, error) && !words.empty()) error = Parser(words, number, script.steps_).run();
        if (!error.empty()) {
            script.steps_.clear();
            script.error_ = "line " + std::to_string(number) + ": " + error;
            return script;
        }
    }
    return script;
}

InputPlayer::InputPlayer(HWND window) : window_(window) {}

bool InputPlayer::play(const InputScript& script, int time_limit_ms)
{
    error_.clear();
    if (!script.ok()) {
        error_ = script.error();
        return false;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        error_ = "no application object";
        return false;
    }
    Playback playback(window_, script.steps(), shot_folder_);
    playback.ends_program_ = ends_program_;
    return playback.run(std::max(time_limit_ms, 1), error_);
}

bool InputPlayer::play(std::string_view script, int time_limit_ms)
{
    return play(InputScript::parse(script), time_limit_ms);
}

}  // namespace platform::ui
