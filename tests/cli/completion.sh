#!/bin/bash
# The bash completion as bash runs it: registered for stumpmaint, and what
# it offers for a table of half-typed lines. Its commands and options are
# checked against the binary's own help, so the two cannot drift apart.
#   completion.sh STUMPMAINT COMPLETION WORK
set -u
stumpmaint=$1 completion=$2 work=$3
rm -rf "$work" && mkdir -p "$work/game" && cd "$work" || exit 1
touch game/BAILS.DAT game/badgers.dat game/NOTES.TXT game/lions.json HERE.DAT here.json
mkdir game/DIR.DAT
ln -s BAILS.DAT game/LINK.DAT
mkdir -p game/.stumpmaint-reset/2026-12-21T04-00-00Z game/.stumpmaint-reset/2026-12-28T04-00-00Z \
  game/.stumpmaint-reset/.partial-2027-01-04T04-00-00Z

source "$completion"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$(complete -p stumpmaint)" = "complete -F _stumpmaint stumpmaint" ] ||
  fail "complete -p: $(complete -p stumpmaint 2>&1)"

# offers 'LINE' 'EXPECTED...': completes the last word of LINE (a line that
# ends in a blank completes an empty word).
offers() {
  local line=$1 want=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _stumpmaint
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  [ "$got" = "$want" ] || fail "'$line' offers '$got', expected '$want'"
}

offers 'stumpmaint l' 'length list'
offers 'stumpmaint --dir' '--directory'
offers 'stumpmaint -C game show ' 'BAILS.DAT badgers.dat'
offers 'stumpmaint --directory game check BAILS.DAT b' 'BAILS.DAT badgers.dat'
offers 'stumpmaint --directory=game export BA' 'BAILS.DAT badgers.dat'
offers 'stumpmaint show ' 'HERE.DAT'
offers 'stumpmaint show HERE.DAT ' ''
# import's input and export -o: relative names in the game directory.
offers 'stumpmaint -C game import HE' ''
offers 'stumpmaint -C game import li' 'lions.json'
offers 'stumpmaint import he' 'here.json'
offers 'stumpmaint -C game export BAILS.DAT -o l' 'lions.json'
offers "stumpmaint -C game import $work/he" "$work/here.json"
offers 'stumpmaint -C game import x.json B' 'BAILS.DAT badgers.dat'
offers 'stumpmaint config --m' '--max-games'
offers 'stumpmaint config --max-games ' ''
offers 'stumpmaint team BAILS.DAT --never-delete ' 'n y'
offers 'stumpmaint -C g' 'game'
offers 'stumpmaint help sh' 'show'
offers 'stumpmaint -C game restore ' '2026-12-21T04-00-00Z 2026-12-28T04-00-00Z'
offers 'stumpmaint -C game restore 2026-12-2' '2026-12-21T04-00-00Z 2026-12-28T04-00-00Z'
offers 'stumpmaint -C game restore 2026-12-21T04-00-00Z ' ''

# The commands and each one's options as the binary's help lists them.
commands=$("$stumpmaint" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF {print $1}' | xargs)
offers 'stumpmaint ' "$(printf '%s\n' $commands help | sort | xargs)"
for command in $commands; do
  options=$("$stumpmaint" help "$command" | grep -o -- '--[a-z-]*' | sort -u | xargs)
  offers "stumpmaint $command --" "$options"
done

[ "$failures" -eq 0 ] && echo "every line completes as expected"
exit $((failures > 0))
