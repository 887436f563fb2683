#pragma once
// The user's own state beside the settings store: the folders where the programs keep what must
// outlive a run (the backups of the schedule editor, the record of saves in place under way),
// made and checked one way for all of them, and the test that tells a run recorded there from a
// process that now runs under its id.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The user's state folder: $XDG_STATE_HOME when it is an absolute path, else the home's
// .local/state (the home from the password file when HOME is unset, as user_home_folder finds
// it); empty when there is no home.
std::string user_state_folder();

enum class PrivateFolder {
    ok,
    unwritable,   // it cannot be made or opened (no such parent, a file in its place, no access)
    not_private,  // a link, a folder of another user, or one that could not be made the user's alone
};

// Opens the folder root/names[0]/names[1]/..., each of `names` made when missing and then taken
// only as a folder of the user's own that no one else may reach (mode 0700 whatever the umask).
// The folders above root that are missing are made 0700 too; root itself is used as it is. An
// existing folder is looked at before anything is done to it: a link (to a folder or not) or a
// folder of another user is refused and left as it is; a folder of the user's own that others may
// reach is made the user's alone through the opened folder, so that what was checked is what is
// changed and what the next name is looked up in. On ok, `fd` holds the last folder open (the
// caller closes it); else it is -1.
PrivateFolder open_private_folder(const std::string& root, const std::vector<std::string>& names, int& fd);

// A process's start time in clock ticks since boot (field 22 of /proc/<pid>/stat); empty when
// no process has the id, or it cannot be read.
std::string process_start_time(long pid);
// This boot of the machine (/proc/sys/kernel/random/boot_id); empty where the system does not say.
std::string boot_id();

// Whether the process that had the id `pid`, started at `start` (process_start_time) in the boot
// `boot` (boot_id), still runs. Dead: no process has the id; it is a zombie (killed or ended, not
// yet reaped by its parent: it does nothing more); the process with the id started at another
// time or in another boot (a later process was given the id, after a restart or a wrap, or the id
// was one of another process namespace). An empty `start` or `boot` is not compared. A process
// that exists but cannot be looked at (another user's we may not signal) counts as running.
bool process_runs(long pid, std::string_view start = {}, std::string_view boot = {});

}  // namespace platform
