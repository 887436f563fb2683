#pragma once
// CVeltaXSrvrItem: the document's project as data for other programs and for the clipboard. It
// draws the project's print form as a picture, reports the picture's size and renders the
// formats the editor offers: the project's own record, the current layer as a compound file, the
// picture as an enhanced metafile, the current layer as CSV text and the project's term.
// One place renders: the view's copy takes its data from here.
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>
#include <platform/storage/storage.h>
#include <platform/ui/data_transfer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct IStream;
struct IStorage;
struct ITablonView;

namespace platform {
class Archive;
}

namespace veltax {

class CVeltaXDoc;

// The description the picture carries: the program, then what it shows, each ended by a null,
// the whole ended by a second null.
inline constexpr char16_t kPictureDescription[] = u"Velta-X\0工程表\0";
inline constexpr char16_t kNoDocumentToSerialize[] = u"ドキュメントを参照できません";
// The control id and window name of the hidden form view the picture is drawn through.
inline constexpr UINT kPictureFormViewId = 59658;
inline constexpr char16_t kPictureFormViewName[] = u"FormView";

// The hidden form view window of one drawing: its control, and the window going with it.
class PictureFormView {
public:
    virtual ~PictureFormView() = default;
    virtual ITablonView* view() const = 0;
};
// Makes the form view window (child of `parent`, `style`, `rect`, `id`); null when it cannot.
using PictureFormViewSource = std::function<std::unique_ptr<PictureFormView>(
    HWND parent, const char16_t* name, DWORD style, const RECT& rect, UINT id)>;

// The registered form view control in a hidden window of its own, as the item draws through it
// unless a source is installed; null when the control cannot be made.
std::unique_ptr<PictureFormView> MakeControlFormView(HWND parent, const char16_t* name, DWORD style, const RECT& rect,
                                                     UINT id);

class CVeltaXSrvrItem {
public:
    // `embedded`: the document's embedded item (a linked item serialises nothing).
    explicit CVeltaXSrvrItem(CVeltaXDoc* doc, bool embedded = true);
    CVeltaXDoc* GetDocument() const { return doc_; }

    // The formats the item offers, in order: the project's record, the picture, the CSV text,
    // the term and the current layer.
    static std::vector<UINT> OfferedFormats();

    // The embedded item writes the document (a message and nothing written without a project);
    // a linked item writes nothing.
    void Serialize(platform::Archive& ar);
    // The content's size: three times the form's paper (0.1 mm); FALSE without a project or form.
    BOOL OnGetExtent(DWORD aspect, SIZE& size) const;
    // Draws the print form through a hidden form view; the viewport extent goes in `size`.
    BOOL OnDraw(HDC dc, SIZE& size) const;
    // Showing the embedded project opens it in the editor's window (the main window comes up).
    BOOL OnShow();

    // The print form as an enhanced metafile (null when there is no picture); the screen is its
    // reference device when `screen_reference`.
    HENHMETAFILE MakePicture(bool screen_reference) const;
    // Writes one format into `file`; FALSE when the format is not rendered or the write fails.
    BOOL OnRenderFileData(UINT format, IStream* file) const;
    // Renders one format into a medium of its own; FALSE when it is not rendered this way.
    BOOL OnRenderData(UINT format, STGMEDIUM& medium) const;
    // A new data object with every format the clipboard carries, rendered now: the picture,
    // the CSV text (also as plain text), the current layer's compound file and the project's
    // record. Null without a project.
    platform::ComPtr<IDataObject> OnGetClipboardData() const;

    // The hidden form view's maker (the registered control unless a test installed another);
    // answers the one it replaced, an empty source restores the registered control.
    static PictureFormViewSource SetFormViewSource(PictureFormViewSource source);

private:
    CVeltaXDoc* doc_;
    bool embedded_;

    // The current layer saved into a new in-memory compound file; null when it cannot be.
    platform::ComPtr<IStorage> layer_storage() const;
    // The same, `kept` given the lock bytes under it.
    platform::ComPtr<IStorage> layer_storage_on(platform::ComPtr<ILockBytes>* kept) const;
    // The bytes of that compound file; empty when it cannot be made.
    std::vector<std::uint8_t> layer_image() const;
    // The project's record (the document's serialisation) as bytes; false when it fails.
    bool project_record(std::vector<std::uint8_t>& out) const;
};

// The bytes of a compound file (null storage: none).
std::vector<std::uint8_t> StorageImage(IStorage* storage);

}  // namespace veltax
