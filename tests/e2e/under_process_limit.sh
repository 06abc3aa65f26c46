#!/bin/sh
# The installed command (or the login program) under a limit of one process
# for its user, as an administrator may set for a visitors' account: it must
# start the program by exec alone, creating no process of its own.
#   under_process_limit.sh COMMAND [ARGUMENT...]
# The limit counts every process of the user, so the command runs as a user
# id that has none: taking it needs root (and root itself is not limited).
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: taking an unused user id needs root"
  exit 77
fi
# Above any id a machine hands out, and one of this run's own.
id=$((3000000000 + $$))
# In a sanitized build LeakSanitizer checks at exit from a thread of its
# own, which the limit forbids; the other tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec setpriv --reuid="$id" --regid="$id" --clear-groups prlimit --nproc=1 -- "$@"
