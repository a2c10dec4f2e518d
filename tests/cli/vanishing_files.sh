#!/bin/bash
# The read-only commands beside a game that deletes and recreates team
# files: a file gone between the listing and its open is skipped (check
# says "NAME: gone"), never a run-time error.
#   vanishing_files.sh STUMPMAINT DEMO_TEAMS WORK
set -u
stumpmaint=$1 demo_teams=$2 work=$3
rm -rf "$work" && mkdir -p "$work/game" && cd "$work/game" || exit 1
"$demo_teams" >/dev/null || exit 1
rm -f BADGERS.DAT WICKET.DAT
for i in $(seq 100 299); do cp BAILS.DAT "T$i.DAT"; done
cp BAILS.DAT ../T.DAT

# The game: every file deleted and made again, over and over. Each one
# appears whole (written under a hidden name, then renamed), so that a read
# meets a missing file, never a half-copied one.
( while :; do
    for i in $(seq 100 299); do rm -f "T$i.DAT"; cp ../T.DAT ".T$i" && mv ".T$i" "T$i.DAT"; done
  done ) &
churn=$!
trap 'kill $churn 2>/dev/null' EXIT

failures=0
for run in $(seq 1 15); do
  for command in list check; do
    "$stumpmaint" "$command" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
      echo "FAIL: $command (run $run) exits $status: $(cat "$work/err")"
      failures=$((failures + 1))
    fi
    if [ "$command" = check ] && grep -Ev '^(BAILS|T[0-9]{3})\.DAT: (ok|gone)$' "$work/out"; then
      echo "FAIL: check (run $run) printed the lines above"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "no run stopped for a vanished file"
exit $((failures > 0))
