#pragma once
// The COM face of the platform layer.
#include <platform/com/com_ptr.h>
#include <platform/com/guid.h>
#include <platform/com/hresult.h>
#include <platform/com/memory.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
