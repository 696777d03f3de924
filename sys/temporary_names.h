// Temporary names that say which process made them, so that the next save in a directory can
// remove what a killed run left there: every temporary of this program whose maker has ended, and
// only those. A kill cannot be caught, so this is how its temporaries go.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// A name beside `beside` that nothing else uses, naming this process:
// "desenho.txt.tmp-4242-a8Zq0c".
std::string temporary_name(const std::string& beside);

// The process whose temporary `name` (a name in a directory, no slash) is, or 0 when it is no
// temporary of this program; *beside (when given) gets the name it was made beside.
pid_t maker_of(const std::string& name, std::string* beside = nullptr);

// Whether no process has that number any more. A number taken again by another process counts as
// alive: such a temporary waits for a later save, and a live run's temporary is never touched.
bool maker_ended(pid_t pid);

// Removes from dir every temporary whose maker has ended, except those made beside a backup (a
// name ending in '~'): they say that the backup beside them is a save's own, and are the business
// of the save of the file backed up.
void remove_ended_temporaries(const std::string& dir);

// The names in dir of temporaries made beside `beside` whose maker has ended.
std::vector<std::string> ended_temporaries_beside(const std::string& dir,
                                                  const std::string& beside);
