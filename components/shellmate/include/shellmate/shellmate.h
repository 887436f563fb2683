#pragma once
// The shell helper library Shellmate: its identifiers and its interface.
#include <shellmate/ids.h>
#include <shellmate/islmshelhelper.h>
