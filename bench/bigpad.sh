#!/usr/bin/env bash
# Big-pad benchmark: lintrel restoring a 100,000-line pad from its settings file against
# bare_pad showing the same text; time to a viewable window and resident memory.
# Usage: bench/bigpad.sh [-n RUNS] [-l LINES] [-d DISPLAY] [-b BUILD_DIR] [-p PROGRAM]
# (see startup.sh)
exec "$(dirname "$0")/startup.sh" -l 100000 "$@"
