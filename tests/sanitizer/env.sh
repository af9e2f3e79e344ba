# Sanitizer run-time options for the tests of a TT_SANITIZE build; sourced by
# scripts/test-sanitize, and by hand before running a sanitized binary:
#   source tests/sanitizer/env.sh
# Child processes (tt-server started by the tests) inherit them.
tt_sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The first error ends the process with a non-zero status.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1"
# Leaks are reported at exit; the suppressions name system libraries only.
export LSAN_OPTIONS="suppressions=$tt_sanitizer_dir/lsan.supp:print_suppressions=0"
# The build already makes undefined behaviour fatal (-fno-sanitize-recover);
# the stack says where it happened.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
unset tt_sanitizer_dir
