#pragma once
// The object archive (documented CArchive layout) over an IStream.
#include <platform/archive/archive.h>
