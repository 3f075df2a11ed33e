# Sourced: drx_test_jobs prints how many test programs run at the same time:
# DRX_TEST_JOBS, else one per processor and never fewer than 4. The tests
# mostly wait on the device's own fixed waits: two at a time kept two
# processors 42 % busy, and four at a time took the suite there from 769 s
# to 446 s, all passing.
drx_test_jobs() {
  local jobs=${DRX_TEST_JOBS:-}
  if [ -z "$jobs" ]; then
    jobs=$(nproc)
    [ "$jobs" -ge 4 ] || jobs=4
  fi
  [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "DRX_TEST_JOBS is not a count: $jobs" >&2; return 2; }
  echo "$jobs"
}
