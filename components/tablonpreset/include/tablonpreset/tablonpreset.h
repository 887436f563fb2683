#pragma once
// The form-editor defaults library Tablonpreset.
#include <tablonpreset/ids.h>
#include <tablonpreset/itablonimpl.h>
#include <tablonpreset/itablonsystem.h>
