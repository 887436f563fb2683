#pragma once
// The picture of a file object: the file type's icon, or a thumbnail of a picture file, over the
// file's name, on white.
#include <platform/com/ole_control.h>
#include <platform/gdi/types.h>

#include "file_record.h"

class QImage;
class QSize;

namespace fileobject {

// The size a container is told to give the picture (HIMETRIC, about 96 by 80 pixels).
SIZEL PreferredExtent();
// The picture at `size` pixels.
QImage RenderFileObject(const FileRecord& record, const QSize& size);
// The picture drawn into `bounds` of a device context.
HRESULT DrawFileObject(const FileRecord& record, HDC dc, const RECT& bounds);

}  // namespace fileobject
