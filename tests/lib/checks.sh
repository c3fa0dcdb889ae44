# checks.sh -- how the shell tests report: one "ok:" or "FAILED:" line a check, then a summary
# line and the exit status. Source it, call pass/fail/check, end with finish NAME.

failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
# check DESCRIPTION COMMAND [ARGS...]: passes when the command succeeds.
check() { if "${@:2}"; then pass "$1"; else fail "$1"; fi; }
# Prints "NAME: all passed" and exits 0, or "NAME: N failed" and exits 1.
finish() {
  if [ "$failures" -eq 0 ]; then echo "$1: all passed"; exit 0; fi
  echo "$1: $failures failed"; exit 1
}
