#pragma once
// The print-form library Tablonstore: the form document, its draw objects and the change sink.
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <tablonstore/itablonnotifysink.h>
