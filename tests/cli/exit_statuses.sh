#!/bin/bash
# Every exit status of the command line against a case that gives it: a
# script tells the outcomes apart by these numbers alone.
#   exit_statuses.sh STUMPMAINT DEMO_TEAMS WORK
set -u
stumpmaint=$1 demo_teams=$2 work=$3
failures=0

# A fresh game directory with the demo teams, and a file that is no team.
fresh() {
  rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
  "$demo_teams" >/dev/null || exit 1
  printf 'notes\n' >NOTES.DAT
}

# expect STATUS 'SETUP' ARGS...: runs ARGS in a fresh directory after SETUP
# (shell code, run there), stdout to /dev/null unless SETUP redirects it.
expect() {
  local want=$1 setup=$2
  shift 2
  fresh
  eval "$setup"
  local out=${OUT:-/dev/null}
  ( trap '' XFSZ; eval "${LIMIT:-:}"; exec "$stumpmaint" "$@" >"$out" 2>"$work.err" </dev/null )
  local got=$?
  exec 9<&-
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $* ($setup): status $got, expected $want; stderr:"
    sed 's/^/  /' "$work.err"
    failures=$((failures + 1))
  elif grep -qv '^stumpmaint: \|^Try '"'"'stumpmaint --help'"'"'\.$' "$work.err"; then
    echo "FAIL: $*: a line on stderr without the prefix:"
    sed 's/^/  /' "$work.err"
    failures=$((failures + 1))
  fi
  unset OUT LIMIT
}

expect 0 '' list
expect 1 '"$stumpmaint" new PROB --slots 12 >/dev/null' check PROB.DAT
expect 1 'printf "x\r\n" >SYSTEM.PVL' reset --yes
expect 2 '' lst
expect 2 '' config --max-games -5
expect 2 '' import x.json CONFIG.PVL
expect 5 'chmod a-w BAILS.DAT' team BAILS.DAT --games-left 1
# import opens the directory as every writing command does: the settings checked first.
expect 5 '"$stumpmaint" export BAILS.DAT -o b.json; ln -s nowhere CONFIG.PVL' import b.json NEW.DAT
expect 65 '' show NOTES.DAT
expect 65 'printf "{}" >bad.json' import bad.json NEW.DAT
expect 65 'head -c 17M /dev/zero >big.json' import big.json NEW.DAT
expect 66 '' show NOPE.DAT
expect 66 '' import missing.json NEW.DAT
# Only an ordinary file is read, and a FIFO never waited on.
expect 66 'mkdir JSON' import JSON NEW.DAT
expect 66 'mkfifo FIFO' import FIFO NEW.DAT
expect 74 'mkfifo FIFO' export BAILS.DAT -o FIFO
expect 66 '' -C "$work/nowhere" list
expect 73 '' new BAILS --slots 12
expect 74 'OUT=/dev/full' export BAILS.DAT
expect 74 'OUT=/dev/full' show BAILS.DAT
expect 74 'OUT=/dev/full' list --json
expect 74 'OUT=/dev/full' --help
expect 74 '' export BAILS.DAT -o /dev/full
expect 75 'exec 9<.; flock 9' config --max-games 3 --wait 0
expect 75 '"$stumpmaint" export BAILS.DAT -o b.json; exec 9<.; flock 9' import b.json NEW.DAT --wait 0
expect 101 'LIMIT="ulimit -f 1"' team BAILS.DAT --games-left 3
expect 106 'printf "x\r\nabc\r\n" >CONFIG.PVL' config --max-games 3

rm -rf "$work" "$work.err"
[ "$failures" -eq 0 ] && echo "every status as expected"
exit $((failures > 0))
