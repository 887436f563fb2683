#pragma once
// The commands of the editor's document that act on the whole project: the project's property
// dialogs, holidays, optimisation and the critical path, pages, fonts, Happy Monday and layers,
// with their update rules, and the print-form view's display switches and zoom. Every change to
// the project runs inside one undo step.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct IPlanwork;
struct ITablonView;

namespace veltax {

// The command ids the document answers here.
namespace doc_cmd {
inline constexpr unsigned kViewHoliday = 32878;
inline constexpr unsigned kOptimizeCurrent = 32927;
inline constexpr unsigned kOptimizeAll = 32928;
inline constexpr unsigned kNextPage = 32972;
inline constexpr unsigned kPrevPage = 32973;
inline constexpr unsigned kPage = 32974;
inline constexpr unsigned kHolidays = 32960;
inline constexpr unsigned kAnnualHolidays = 32961;
inline constexpr unsigned kLayerSettings = 32962;
inline constexpr unsigned kPrintOptions = 32963;
inline constexpr unsigned kPrintRange = 32892;
inline constexpr unsigned kProjectProperty = 32992;
inline constexpr unsigned kOtherInfo = 32993;
inline constexpr unsigned kSubItems = 32994;
inline constexpr unsigned kPageSetup = 57605;
inline constexpr unsigned kCritical = 32964;
inline constexpr unsigned kScreenFont = 32900;
inline constexpr unsigned kProgressLine = 33036;
inline constexpr unsigned kFontSystem = 32879;
inline constexpr unsigned kFontFile = 32877;
inline constexpr unsigned kHappyMonday = 33058;
inline constexpr unsigned kPropTerm = 33059;
inline constexpr unsigned kPropItem = 33061;
inline constexpr unsigned kPropCalendar = 33062;
inline constexpr unsigned kPropPrintRange = 33063;
inline constexpr unsigned kLayerAlign = 32940;
inline constexpr unsigned kLayerNew = 33017;
inline constexpr unsigned kLayerDelete = 33018;
inline constexpr unsigned kLayerCopy = 33019;
inline constexpr unsigned kLayerNewCurrent = 33020;
inline constexpr unsigned kLayerProperty = 33038;
inline constexpr unsigned kLayerShow = 32890;
inline constexpr unsigned kLayerShowToggle = 32997;
inline constexpr unsigned kPaperSize = 32975;
inline constexpr unsigned kWidth = 33035;
inline constexpr unsigned kFormFull = 35014;
inline constexpr unsigned kFormZoomIn = 35015;
inline constexpr unsigned kFormZoomOut = 35016;
inline constexpr unsigned kFormGrid = 35017;
inline constexpr unsigned kFormMargin = 35018;
inline constexpr unsigned kFormCenterLine = 35019;
inline constexpr unsigned kFormMultiPaper = 33001;
inline constexpr unsigned kStatusResultPane = 32803;
// The property pane's layer category.
inline constexpr int kPropertyCategoryLayer = 2;
}  // namespace doc_cmd

class CMainFrame;

// The main frame as the document's commands reach it. The program's answers come from its main
// frame; a test installs its own with SetDocFrameSource.
class DocFrame {
public:
    virtual ~DocFrame() = default;
    // Switches the property pane's category (index -1: none) while the pane is enabled and
    // visible, the way the network view switches it.
    virtual void ShowPropertyCategory(int category, int index) = 0;
    // The print-form pane's control (not held); null while the pane has none.
    virtual ITablonView* FormControl() = 0;
    // The frame's form zoom: its zoom text and slider, and the control's scale.
    virtual void SetZoom(int percent) = 0;
};

// The frame's answers; null for a null frame.
std::unique_ptr<DocFrame> MakeMainFrameAccess(CMainFrame* frame);
// Where the commands get the frame from: called with the program's main frame (null when there
// is none). Answers the source it replaced; an empty source puts the program's back.
using DocFrameSource = std::function<std::unique_ptr<DocFrame>(CMainFrame*)>;
DocFrameSource SetDocFrameSource(DocFrameSource source);

// The optimisation's result text of the project's current layer: empty while the critical path
// is off; a request for the start node, a failure naming the title, or the critical, working and
// float lengths in the time scale's unit.
std::u16string CriticalPathText(IPlanwork* project, std::u16string_view title);

// Hands the project's own defaults to the application's system object (both through their JSON
// faces); nothing when either has none.
void CopyDefaultsToSystem(IPlanwork* project);

}  // namespace veltax
