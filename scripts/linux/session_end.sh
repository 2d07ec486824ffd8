#!/usr/bin/env bash
# The session's end for the Linux window program, under a virtual X server
# driven by ../shared/tools/gui-shot (beside the repository): two strokes
# are drawn and left unsaved, then
#   1. the process gets SIGTERM (how systemd and most session managers end
#      what is left; gui-shot ends its program so), and
#   2. a session manager on a private D-Bus session bus (a stand-in for
#      org.gnome.SessionManager, tests/tools/fake_session_manager.py) asks
#      whether the session may end and then ends it.
# Each time no question may hold it up, a rescue copy of the whole drawing
# must be in the cache folder afterwards, and in 2 the program must end by
# itself.
# Usage: session_end.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR.
# Exit status: 0 passed, 1 failed, 77 skipped (no gui-shot, or not built).
set -u
TARN=${1:?usage: session_end.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR}
CLI=${2:?usage: session_end.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR}
OUT=${3:?usage: session_end.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GUI_SHOT=${GUI_SHOT:-$ROOT/../shared/tools/gui-shot}

if [ ! -e "$GUI_SHOT" ]; then
	echo "session-end: $GUI_SHOT not found; skipped"
	exit 77
fi
if [ ! -x "$TARN" ] || [ ! -x "$CLI" ]; then
	echo "session-end: $TARN or $CLI is not built; skipped"
	exit 77
fi
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
TARN=$(cd "$(dirname "$TARN")" && pwd)/$(basename "$TARN")
CLI=$(cd "$(dirname "$CLI")" && pwd)/$(basename "$CLI")
export GSETTINGS_BACKEND=memory
failures=0
fail() {
	echo "session-end: FAILED: $*"
	failures=$((failures + 1))
}

# The actions: leave the start screen and the form, draw, then signal
# "ready" (a screenshot file) and wait.
actions() { # OUTFILE
	cat >"$1" <<EOF
sleep 2.2
key Escape
sleep 0.3
key Escape
sleep 0.4
drag 450 330 750 490 30
sleep 1.5
drag 450 490 750 330 30
sleep 0.3
shot drawn.png
shot ready.png
sleep ${WAIT:-1}
EOF
}

# The copy written as the session ended: the newest, holding both strokes
# (a rescue copy made during the pause between them holds one).
check_copy() { # CACHE WHAT
	local dir="$1/Quill Harbor/Tarn Paint/Rescates" newest info
	newest=$(ls "$dir" 2>/dev/null | grep '\.tarn$' | sort | tail -n 1)
	if [ -z "$newest" ]; then
		fail "$2: no rescue copy in $dir"
		return
	fi
	info=$("$CLI" info "$dir/$newest") || { fail "$2: tarn-cli cannot read $newest"; return; }
	echo "session-end: $2: $(ls "$dir" | grep -c '\.tarn$') copies, the newest $newest: $info"
	echo "$info" | grep -q '"strokes":2[,}]' || fail "$2: the newest copy does not hold both strokes"
}

# 1. SIGTERM.
run=$OUT/term
rm -rf "$run" && mkdir -p "$run/cache"
actions "$run/actions.txt"
(cd "$run" && XDG_CACHE_HOME=$run/cache DBUS_SESSION_BUS_ADDRESS= bash "$GUI_SHOT" --size 1280x800 --timeout 60 \
	--actions actions.txt -o end.png -- "$TARN") >"$run/log" 2>&1
echo "session-end: SIGTERM run: gui-shot exit $?"
check_copy "$run/cache" "SIGTERM"

# 2. The session manager.
if ! /usr/bin/python3 -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null || ! command -v dbus-run-session >/dev/null; then
	echo "session-end: python3-gi or dbus-run-session missing; the session manager run is skipped"
else
	run=$OUT/manager
	rm -rf "$run" && mkdir -p "$run/cache"
	WAIT=8 actions "$run/actions.txt"
	(cd "$run" && XDG_CACHE_HOME=$run/cache dbus-run-session -- bash -c '
		/usr/bin/python3 "$1" ready.png manager.log & manager=$!
		for _ in $(seq 1 100); do grep -q "^owned" manager.log 2>/dev/null && break; sleep 0.1; done
		bash "$2" --size 1280x800 --timeout 60 --actions actions.txt -o end.png -- "$3"
		status=$?
		wait "$manager"
		echo "manager exit $?"
		exit $status' sh "$ROOT/tests/tools/fake_session_manager.py" "$GUI_SHOT" "$TARN") >"$run/log" 2>&1
	echo "session-end: session manager run: exit $?"
	cat "$run/manager.log" 2>/dev/null
	grep -q "^registered tarn-paint" "$run/manager.log" || fail "the program did not register with the session manager"
	grep -q "^query answered true" "$run/manager.log" || fail "the query to end the session got no yes"
	grep -q "^end answered true" "$run/manager.log" || fail "the end of the session got no answer"
	grep -q "program exited by itself with status 0" "$run/log" || fail "the program did not end with the session"
	check_copy "$run/cache" "session manager"
fi

if [ "$failures" -gt 0 ]; then
	echo "session-end: $failures failure(s); logs in $OUT"
	exit 1
fi
echo "session-end: passed"
