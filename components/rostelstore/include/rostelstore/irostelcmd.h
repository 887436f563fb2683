#pragma once
// IRostelCmd: the dispatch face of the item command. It has no members of its own; the
// command works through the undo engine's IQCmd.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(IRostelCmd, IDispatch, "B69B4E72-0803-11D3-A4FD-00104B115836"){};

// Command types of IQCmd::InitFromID.
inline constexpr SHORT ROSTEL_CMD_ADD = 1;
inline constexpr SHORT ROSTEL_CMD_DELETE = 2;
inline constexpr SHORT ROSTEL_CMD_EDIT = 3;
inline constexpr SHORT ROSTEL_CMD_SELECT = 100;
inline constexpr SHORT ROSTEL_CMD_COMPOUND = 103;
