#!/usr/bin/env bash
# Runs ordelin-json from outside over a table of cases: each case gives the
# arguments, the standard input, the expected exit status and the expected
# standard output or standard error.
#   run_cases.sh PATH/TO/ordelin-json
set -uo pipefail
tool=${1:?usage: run_cases.sh ORDELIN_JSON}
passed=0
failed=0

# expect NAME STATUS STREAM EXPECTED STDIN ARGS...
expect() {
  local name=$1 status=$2 stream=$3 expected=$4 input=$5
  shift 5
  local out err rc
  out=$(printf '%s' "$input" | "$tool" "$@" 2>/tmp/ordelin-json-err.$$)
  rc=$?
  err=$(cat /tmp/ordelin-json-err.$$)
  local got=$out
  [[ $stream == err ]] && got=$err
  [[ $stream == status ]] && got=$expected
  if [[ $rc == "$status" && $got == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: status %s (want %s)\n  got:  %q\n  want: %q\n' "$name" "$rc" "$status" "$got" "$expected"
  fi
}

expect check-ok 0 out ok '{"a":[1,2,{"b":null}]}' check
expect check-truncated 1 err 'invalid JSON at byte 4: expected a value' '[1, ' check
expect check-trailing 1 err 'invalid JSON at byte 3: text after the top-level value' '{} x' check
expect check-leading-zero 1 err 'invalid JSON at byte 1: text after the top-level value' '01' check
expect indent-form 0 out $'{\n  "a": [\n    1,\n    {}\n  ],\n  "b": []\n}' '{"a":[1,{}],"b":[]}' indent
expect indent-scalar 0 out '"x"' '"x"' indent
expect any-sorted-doubles 0 out '{"a":"\u003c/\u0026\u003e","n":100}' '{"n":1e2,"a":"</&>"}' any
expect any-huge-number 1 err 'cannot read number 1e999 into float64' '{"n":[1e999]}' any
expect time-offset 0 out 'seconds=0 nanos=500000000 offset=-19800' '' time 1969-12-31T18:30:00.5-05:30
expect record-task-defaults 0 out $'{\n  "id": "t1",\n  "projectId": "",\n  "priority": "",\n  "title": "x",\n  "position": 0,\n  "createdAt": "0001-01-01T00:00:00Z",\n  "updatedAt": "0001-01-01T00:00:00Z"\n}' '{"id":"t1","title":"x"}' record task
expect record-every-occurrence-checked 1 err 'cannot read number into string' '{"title":5,"TITLE":"B"}' record task
expect record-array-file 1 err 'cannot read array into struct' '[]' record task
expect unknown-command 2 status '' '' frobnicate

rm -f /tmp/ordelin-json-err.$$
echo "$passed passed, $failed failed"
((failed == 0))
