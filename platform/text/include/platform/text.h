#pragma once
// Text services of the platform layer: encodings, comparison, number parsing, formatting.
#include <platform/text/compare.h>
#include <platform/text/convert.h>
#include <platform/text/format.h>
#include <platform/text/number.h>
