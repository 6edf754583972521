#!/bin/bash
# The window's start under an X server, whatever XDG_RUNTIME_DIR holds: unset, a missing folder or
# a folder of another owner, a window opens every time; an X server that comes up a moment after
# the app still gets the window; a display that never answers ends the app with the reason, never
# with a run on a driver that draws nowhere.
#   window-start.sh GRAMZEL WORK_DIR [LAUNCHES]
set -u
gramzel=$1 work=$2 launches=${3:-5}
command -v Xvfb >/dev/null || { echo "window-start: no Xvfb, skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
fail() { echo "window-start: $*" >&2; exit 1; }
# Under the leak checker: the window's system libraries (D-Bus, the display's drivers, which SDL
# loads and unloads) keep blocks it cannot even name; this checks the start, the rest of the suite
# the app's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

freeDisplay() {
  local n
  for n in $(seq 120 400); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
  done
  fail "no free display number"
}
startX() {
  Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
}
stopX() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
launch() {  # launch LOG ENV... : the app for a few frames on a fresh data directory
  local log=$1
  shift
  rm -rf "$work/data"
  env "$@" "$gramzel" --frames 10 --data-dir "$work/data" --lang en >"$log" 2>&1
}

otherOwned=$work/other-owner
mkdir -p "$otherOwned"
if [ "$(id -u)" = 0 ]; then chown nobody "$otherOwned"; else otherOwned=/; fi

display=$(freeDisplay)
startX "$display"
sleep 1
for i in $(seq 1 "$launches"); do
  for runtime in unset "$work/missing-$i" "$otherOwned"; do
    log=$work/start-$i-$(basename "$runtime").log
    if [ "$runtime" = unset ]; then
      launch "$log" -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=":$display"
    else
      launch "$log" -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" DISPLAY=":$display"
    fi
    rc=$?
    [ $rc = 0 ] || { stopX; fail "XDG_RUNTIME_DIR=$runtime: exit $rc (see $log)"; }
    grep -q "\[window\] .* open on x11" "$log" || { stopX; fail "XDG_RUNTIME_DIR=$runtime: no window (see $log)"; }
  done
done
stopX

# The X server comes up half a second after the app starts.
display=$(freeDisplay)
log=$work/late.log
launch "$log" -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=":$display" &
app=$!
sleep 0.5
startX "$display"
wait "$app"
rc=$?
stopX
[ $rc = 0 ] || fail "a display that came up late: exit $rc (see $log)"
grep -q "\[window\] .* open on x11" "$log" || fail "a display that came up late: no window (see $log)"

# Nobody answers on the display at all.
display=$(freeDisplay)
log=$work/none.log
launch "$log" -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$display"
rc=$?
[ $rc != 0 ] || fail "a display nobody answers on: the app ran as if a window were open (see $log)"
grep -q "cannot open a window: cannot reach the X display :$display" "$log" || fail "no reason given (see $log)"
grep -q "\[window\]" "$log" && fail "a window was reported on a display nobody answers on (see $log)"
exit 0
