#!/usr/bin/env bash
# Runs a command under a private virtual X server with ../shared/tools/gui-shot
# (beside the repository) and exits with its status; 77 (skipped) when the
# tool is not there or the program was not built.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GUI_SHOT=${GUI_SHOT:-$ROOT/../shared/tools/gui-shot}
if [ ! -e "$GUI_SHOT" ]; then
	echo "under_x: $GUI_SHOT not found; skipped"
	exit 77
fi
if [ ! -x "${1:-}" ]; then
	echo "under_x: ${1:-(no command)} is not built; skipped"
	exit 77
fi
export GSETTINGS_BACKEND=memory
exec bash "$GUI_SHOT" --run --timeout 120 -- "$@"
