#pragma once
// The registry API of the platform layer over its SQLite stores.
#include <platform/registry/registry.h>
