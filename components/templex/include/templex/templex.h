#pragma once
// The meta-form library Templex: the project meta form and its interface.
#include <templex/ids.h>
#include <templex/iveltametaform.h>
