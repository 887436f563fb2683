#pragma once
// Streams, lock bytes, compound files and OLE persistence helpers.
#include <platform/storage/font.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
