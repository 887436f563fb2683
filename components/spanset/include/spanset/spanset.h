#pragma once
// The project term library Spanset: the term template and its page.
#include <spanset/ids.h>
#include <spanset/iprojtemplate.h>
