#!/usr/bin/env bash
# Two copies of LockProbe32 in AUTO2 on one folder: the second is started
# while the first waits, finds the semaphore and runs as session 2. Both must
# pass, within a bounded time.
#   lockprobe_two_sessions.sh PROGRAM FOLDER_IN
set -u
program=$1
folder=$(mktemp -d "$2/lockprobe-XXXXXX")
outputs=$(mktemp -d)
first=
cleanup() {
  [[ -n $first ]] && kill "$first" 2>/dev/null
  rm -rf "$folder" "$outputs"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for copy in first second; do
    [[ -f $outputs/$copy ]] && { echo "--- $copy copy:"; cat "$outputs/$copy"; }
  done
  exit 1
}

"$program" "$folder/" AUTO2 </dev/null >"$outputs/first" &
first=$!
for ((tenths = 0; tenths < 300; tenths++)); do
  [[ -e $folder/LOCKPROBE.SEM ]] && break
  sleep 0.1
done
[[ -e $folder/LOCKPROBE.SEM ]] || fail "the first copy made no semaphore file"
grep -q 'Okay, now run "LOCKPROBE32 .* AUTO2" again' "$outputs/first" ||
  fail "the first copy did not ask for a second"

timeout 60 "$program" "$folder/" AUTO2 </dev/null >"$outputs/second"
second_exit=$?
for ((tenths = 0; tenths < 300; tenths++)); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "the first copy is still waiting"
wait "$first"
first_exit=$?
first=

((first_exit == 0)) || fail "the first copy exited with $first_exit"
((second_exit == 0)) || fail "the second copy exited with $second_exit"
grep -q "this must be the 2nd copy of LOCKPROBE32" "$outputs/second" ||
  fail "the second copy did not find the semaphore"
for copy in first second; do
  [[ $(tail -n 1 "$outputs/$copy") == "Your system Passed." ]] || fail "the $copy copy did not pass"
done
session() {  # copy, session number, summary letter
  [[ $(grep -c "(lockprobe session $2)" "$outputs/$1") == 3 ]] ||
    fail "the $1 copy did not run the three tests as session $2"
  for label in "Semaphore  " "Test #3-$3  " "Test #5&6-$3" "Test #7-$3  "; do
    grep -qF "$label Passed." "$outputs/$1" || fail "the $1 copy's \"$label\" did not pass"
  done
}
session first 1 A
session second 2 B
[[ -z $(ls -A "$folder") ]] || fail "files were left behind: $(ls -A "$folder")"
echo "both copies passed"
