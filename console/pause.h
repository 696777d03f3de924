// The shell pause: show a prompt and wait for a key, as the console's "pause" command does.
#pragma once

// comando is "Pause" or "PAUSE"; both wait alike. Never blocks on input that has ended.
void pausa_shell(const char* comando);
