// The process's footing before anything else runs: its standard descriptors and SIGPIPE.
#pragma once

// Opens each closed standard descriptor (0, 1, 2) on /dev/null, so that no file or socket
// opened later can take its number, and ignores SIGPIPE, so that a console reader that goes
// away makes writes fail instead of ending the run.
void prepare_process();
