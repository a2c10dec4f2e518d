#!/bin/bash
# Every JSON document of the command line against the JSON Schema of its
# shape (tests/cli/schemas), in the states that change a shape: a file that
# is no team, a team with problems, both game lengths, the reset planned and
# done, its backup listed and put back.
#   json_shapes.sh STUMPMAINT DEMO_TEAMS WORK SCHEMAS
set -u
stumpmaint=$1 demo_teams=$2 work=$3 schemas=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
"$demo_teams" >/dev/null || exit 1
printf 'notes\n' >NOTES.DAT
"$stumpmaint" new PROB --slots 12 >/dev/null || exit 1

documents=()
# json SHAPE ARGS...: the command's standard output, kept for validation.
json() {
  local shape=$1 file="$work/${#documents[@]}.json"
  shift
  "$stumpmaint" "$@" >"$file" 2>/dev/null
  case $? in 0 | 1) ;; *) echo "FAIL: $* exits $?"; exit 1 ;; esac
  documents+=("$shape:$file:$*")
}

json list list --json
json show show BAILS.DAT --json
json show show PROB.DAT --json
json check check --json
json check check BAILS.DAT --json
json config config --json
json config config --max-games 4 --json
json length length --json
json length length --championship 20 --json
json length length --normal --json
json team team BAILS.DAT --json
json team team BAILS.DAT --games-left 2 --json
json team-file export WICKET.DAT
json new new NEWT --slots 13 --json
json reset reset --dry-run --json
json reset reset --yes --json
json restore-list restore --list --json
json restore restore --last --dry-run --json
json restore restore --last --yes --json

exec python3 - "$schemas" "${documents[@]}" <<'PYTHON'
import json, sys
import jsonschema

schemas, failures = sys.argv[1], 0
for entry in sys.argv[2:]:
    shape, path, command = entry.split(":", 2)
    with open(f"{schemas}/{shape}.schema.json") as f:
        schema = json.load(f)
    with open(path) as f:
        text = f.read()
    try:
        jsonschema.validate(json.loads(text), schema)
    except (ValueError, jsonschema.ValidationError) as error:
        print(f"FAIL: {command}: {error}")
        failures += 1
    if text != json.dumps(json.loads(text), indent=1, ensure_ascii=False) + "\n":
        print(f"FAIL: {command}: not indented as export's JSON")
        failures += 1
print("every document fits its schema" if not failures else f"{failures} failures")
sys.exit(1 if failures else 0)
PYTHON
