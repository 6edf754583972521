#!/bin/bash
# The app killed at random moments while it keeps saving its project: every next start must find
# the last complete project (never a damaged file, never a fresh project).
#   kill-while-saving.sh GRAMZEL SCRIPT_DIR WORK_DIR [ROUNDS]
set -u
gramzel=$1 scripts=$2 work=$3 rounds=${4:-12}
rm -rf "$work"
data=$work/data
fail() { echo "kill-while-saving: $*" >&2; exit 1; }

"$gramzel" --headless --scene dev/workspace_seed --data-dir "$data" --pictures-dir "$work/pictures" --lang en \
  --script "$scripts/busy-workspace.script" >/dev/null 2>&1 || fail "the first run failed"
[ -f "$data/GramzelProject.gzp" ] || fail "the first run left no project"

RANDOM=25
for round in $(seq 1 "$rounds"); do
  # Many saves a second: each run changes the project and saves it over and over until it is killed.
  "$gramzel" --headless --scene Workspace --data-dir "$data" --pictures-dir "$work/pictures" --lang en \
    --script "$scripts/busy-workspace.script" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  log=$work/start-$round.log
  "$gramzel" --headless --scene MainMenu --data-dir "$data" --lang en --frames 3 >"$log" 2>&1 \
    || fail "round $round: the next start failed (see $log)"
  grep -q "Project restored from" "$log" || fail "round $round: the project did not come back (see $log)"
  if grep -q "Couldn't read the project\|damaged" "$log"; then fail "round $round: a damaged project (see $log)"; fi
done
# (A killed write may leave its temporary file behind; only a file set aside as unreadable counts.)
ls "$data"/GramzelProject.gzp.damaged "$data"/GramzelProject.gzp.v* >/dev/null 2>&1 && fail "a project file was set aside"
echo "kill-while-saving: $rounds kills, every start found the last complete project"
