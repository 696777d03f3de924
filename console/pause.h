// The shell pause: show a prompt and wait for a key, as the console's "pause" command does.
#pragma once

// comando is "Pause" or "PAUSE". On Windows it runs through the shell; elsewhere the
// wait is our own. Never blocks on input that has ended.
void pausa_shell(const char* comando);
