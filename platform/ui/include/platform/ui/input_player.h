#pragma once
// Drives windows like a user: a script of mouse and keyboard actions played as Qt input events
// from the event loop, so that the actions also reach a window that runs its own GetMessage
// capture loop or shows a popup menu meanwhile. The cursor position that GetCursorPos answers
// follows every mouse action.
//
// The text form, one action a line ('#' starts a comment):
//
//   move <point>                          press <button> <point>     release <button> <point>
//   click <button> <point>                dblclick <button> <point>
//   drag <button> <point> to <point> [steps <n>]     (press, n moves, release; n defaults to 4;
//                                                     both points in the first point's window)
//   wheel <delta> <point>                 key <chord>                keydown <key>    keyup <key>
//   type "<text>"                         hold <modifiers>           free
//   wait <milliseconds>                   choose <command id>
//   waitfor <name> [<milliseconds>]         waitfile "<path>" [<milliseconds>]
//   idle [<milliseconds>]
//   ime "<text>"                          preedit "<text>"
//   command <command id>                  size [dialog] <width>,<height>  shot [dialog] <name>
//   grab [dialog]
//   answer <IDOK|IDCANCEL|IDYES|IDNO|...|shown>  file "<path>"      quit
//   insert "<entry>"                     clipboard <name>           tips <name>
//   font "<face>" <points>                drop "<folder>" <point>
//   paste "<entry>"                       copyimage "<path>"
//   grabbed click <button> <point|screen x,y>
//
// A point is "x,y" in client coordinates of the player's window, "#id x,y" in those of the
// window with control id `id` below it, or "@name [x,y]" in those of the one shown widget named
// `name` (its object name, its window title or a button's caption without its access key,
// "&R" or "(&R)", and key tip; no blanks in it), its centre when no x,y follows (a negative x or
// y there counts from its right or bottom edge: "-6,20" is 6 pixels left of its right edge). The widget is looked up when the step
// runs, in the popup open then, else the modal dialog, else the player's window: a button moved
// by a layout is still found, and a name that matches no shown widget or more than one fails.
// While a list is dropped down (a combo box's popup) "@name" is first the entry of the list
// showing that text, scrolled into view: a click there picks it as the user's pointer does.
// Buttons are left, right and middle. A chord is keys joined by '+', modifiers first ("ctrl+c",
// "shift+insert", "f1"); `hold` keeps modifiers down for the mouse actions that follow until
// `free`. `choose` picks the entry with that command id
// in the popup menu that is open.
//
// `grabbed click` clicks as the window system delivers a click while a widget holds the mouse
// (a capture loop has grabbed it, or a popup menu is open): the press and the release go to the
// grabbing widget's window at the point's place relative to it, for the application to hand to
// the grabbing widget, wherever the point lies (a click on a button beside the grabbing widget,
// or on the desktop, reaches it off its rectangle, and the button is not clicked). Its point may
// also be "screen x,y", in screen coordinates (outside every window of the program). With no
// grab it is an ordinary click on the program's window under the point, and reaches nothing
// when none is there (the click fell on another program).
//
// While a script plays, popup menus (TrackPopupMenu) are shown as real menus so that `choose` can
// pick from them; mouse events that did not come from the script are ignored.
//
// `ime` commits text through the input method to the focused widget, as a Japanese input method
// does when a composition is confirmed; `preedit` shows text still being composed. `command`
// sends a menu command to the player's window; `size` resizes its top-level window (`size dialog`
// the modal dialog open now, as a user drags its frame or maximises it); `shot` saves
// its picture as <name>.png in the folder set with set_shot_folder (`shot dialog` saves the
// modal dialog open now instead, and fails when none is); `grab` renders the same picture as
// `shot` and keeps nothing, for a script that only has to see the window drawn (a timed start
// that should not include encoding a file) and needs no folder; `clipboard` saves every format on the
// clipboard as a file of its own in the folder <name> there (the suite's formats by their names,
// others by their MIME type with '/' as '_'); `tips` saves the texts of the tool tips shown now
// (windows of their own, which no `shot` takes), one a line, as <name>.txt there. `answer` and
// `file` queue the answer of the next message box (`answer shown` has it shown as to a user, in
// its own message loop, for the steps that follow to answer) and the next file dialog (an empty
// path cancels) for the scripted UI service (script_run.h), `insert` the entry the next chooser of insertable
// classes picks, by its text (an empty or unknown entry cancels), `paste` the format the next
// Paste Special dialog picks, by its name (an empty or unknown name cancels), and `font` the face and size
// (1 to 500 points, on a screen of 96 pixels to the inch) the next font dialog chooses; `quit`
// closes the player's top-level window as the user does. `drop` lets go over the point what
// another program's drag carries, as the desktop hands it over: the formats a `clipboard` step
// saved into that folder (by another run of a program), each file under the format it was
// saved for; it is the way a drag between two programs is played where the platform keeps
// every drag inside its program (offscreen).
// `copyimage` puts the picture of an image file alone on the clipboard, as another program
// copying a picture does.
//
// `idle` waits until the program has nothing left to do: no event delivered for a short while
// (posted events, zero and short timers, paints and the frame's idle update all are), so that
// what an action set going has been drawn; it fails the script ("line 5: the program was still
// busy after 10000 ms") past its limit (10000 ms unless said, up to 60000). It is the wait after
// an action whose effect is the program's own, in place of a fixed time.
//
// `waitfile` waits until the file at <path> exists (a test's own signal that what it does
// beside the program is done), failing like `waitfor` past its limit.
//
// `waitfor` waits until a shown widget named <name> (its object name, or its window title: a
// pane's or a dialog's caption; a name with spaces is quoted) is there and ready: neither it nor
// a widget inside it carries the property kBusyProperty set true (a page still loading, a tree
// still reading its folders). It fails the script ("line 7: '…' was not shown within 10000 ms",
// "… was still busy after 10000 ms") when that takes longer than the milliseconds given (10000
// unless said, up to 60000), so a script waits only as long as the machine needs rather than a
// fixed time.
#include <platform/ui/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// The property a widget carries, set true, while it is getting ready for the user; `waitfor`
// waits until it is gone or false.
inline constexpr char kBusyProperty[] = "suiteBusy";

struct InputStep {
    enum class Kind {
        Move, Press, Release, Wheel, KeyDown, KeyUp, Hold, Free, Wait, Choose,
        Ime, Preedit, Command, Size, Shot, Answer, File, Quit, Insert, Clipboard, Font, WaitFor, Grab, Drop,
        Paste, CopyImage, WaitFile, Idle, Tips
    };
    Kind kind = Kind::Move;
    int line = 0;               // the script line it came from
    int control_id = 0;         // 0: the player's window
    POINT pt{0, 0};             // client coordinates
    int button = 0;             // 1 left, 2 right, 3 middle
    int value = 0;              // wheel delta, milliseconds (also `waitfor`'s limit), command id, Qt key code, answer, points
    int modifiers = 0;          // Qt keyboard modifiers of keys and `hold`
    std::u16string text;        // typed text, the text a key produces, a shot's name, a path, an entry, a face, a widget's name
    std::u16string widget;      // the named widget a mouse step's point is in ("@name"); empty for none
    bool widget_centre = false; // the point is the named widget's centre
    bool grabbed = false;       // `grabbed click`: delivered where the window system sends it under a grab
    bool screen = false;        // the point is in screen coordinates ("screen x,y")
};

class InputScript {
public:
    // Parses the text form; on the first bad line the script is empty and error() names the line
    // ("line 3: ...").
    static InputScript parse(std::string_view text);
    bool ok() const noexcept { return error_.empty(); }
    const std::string& error() const noexcept { return error_; }
    const std::vector<InputStep>& steps() const noexcept { return steps_; }

private:
    std::vector<InputStep> steps_;
    std::string error_;
};

class InputPlayer {
public:
    explicit InputPlayer(HWND window);
    // Plays the script and returns when its last action ran: true, or false with error() when
    // the script is bad, a step cannot run (no such control, no popup menu open) or the time
    // limit passed (menus still open are then closed and pressed buttons released).
    bool play(const InputScript& script, int time_limit_ms = 10000);
    bool play(std::string_view script, int time_limit_ms = 10000);
    const std::string& error() const noexcept { return error_; }
    // Where `shot` saves its pictures; a script with `shot` fails without one.
    void set_shot_folder(std::string folder) { shot_folder_ = std::move(folder); }
    // For a run that ends the program: the end of the playback also ends the message loops still
    // running under it (an in-place editor left open), so that play() can return.
    void set_ends_program(bool ends) { ends_program_ = ends; }

private:
    HWND window_;
    std::string error_;
    std::string shot_folder_;
    bool ends_program_ = false;
};

}  // namespace platform::ui
