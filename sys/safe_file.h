// The one safe file writer. The content goes to a file that no name shows yet (an unnamed file
// where the filesystem allows, else one under a temporary name that an early end removes), is
// synced, and only then takes its name in one step; the directory is synced after. No name ever
// shows a partial file, and a failed write leaves every name as it was.
#pragma once
#include <string>
#include <string_view>

// What became of a write: one of three, never a partial file.
enum class WriteOutcome {
    written, // the content is under its name, synced, and the directory too
    refused, // the name cannot take it (not a regular file, read-only, every name of a series
             // taken): nothing was made or changed
    failed,  // making, writing, syncing or naming the file failed: every name holds what it
             // held before, and nothing is left beside them
};

// Replaces the content of path whole, keeping what the name is. Where a rename would change
// that (a symbolic link, other hard links, another owner or group, a directory that takes no
// new entry) the file is written in place instead, and the old content is put back if the
// write fails; a symbolic link's target gets the content. A replacement keeps the old file's
// permission bits. While it runs, the ending signals at their default remove its temporary
// first. *why (when given) gets the reason for any outcome but written.
WriteOutcome replace_file(const std::string& path, std::string_view content,
                          std::string* why = nullptr);

// How a new file's content is kept unseen until it is whole. An unnamed file first: even a
// killed process leaves nothing of it. Where the filesystem has none, or it cannot be named, a
// file under a temporary name is taken instead, as it always is with `named`. A replacement
// always tries the unnamed file first.
enum class Unseen { unnamed_first, named };

// A series of names in dir: stem ext, stem-2 ext, stem-3 ext, ... stem-9999 ext.
struct NameSeries {
    std::string dir, stem, ext;
};

// Creates a new file holding content under the first name of the series that nothing holds
// yet: no file is ever replaced, and savers at the same time never take one name twice. *name
// gets the name as seen from dir; *why gets the reason, in the system's words, for any outcome
// but written. Ending signals are not taken over: it may run on a thread that takes none.
WriteOutcome create_in_series(const NameSeries& series, std::string_view content, std::string* name,
                              std::string* why, Unseen unseen = Unseen::unnamed_first);

// Both give a new file the permission bits 0666 less the creation mask, which the kernel takes
// away (or the directory's default ACL, where it has one) as from any new file: the mask is
// never read or set, which would change it for a moment under every other thread.
