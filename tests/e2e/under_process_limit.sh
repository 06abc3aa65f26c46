#!/bin/sh
# The installed command (or the login program) under a limit of one process
# for its user, as an administrator may set for a visitors' account: it must
# start the program by exec alone, creating no process of its own.
#   under_process_limit.sh PREFIX COMMAND [ARGUMENT...]
# COMMAND is relative to the installed tree PREFIX. The limit counts every
# process of the user, so the command runs as a user id that has none:
# taking it needs root (and root itself is not limited). That user may not
# be able to enter the build tree (below a private temporary directory,
# say), so it runs a copy of the installed tree that every user can reach;
# the tree finds everything relative to itself.
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: taking an unused user id needs root"
  exit 77
fi
prefix=$1
command=$2
shift 2
copy=$(mktemp -d /tmp/tavelin-reachable-XXXXXX)
trap 'rm -rf "$copy"' EXIT
chmod 755 "$copy"
cp -a "$prefix/." "$copy"
# Above any id a machine hands out, and one of this run's own.
id=$((3000000000 + $$))
# In a sanitized build LeakSanitizer checks at exit from a thread of its
# own, which the limit forbids; the other tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
setpriv --reuid="$id" --regid="$id" --clear-groups prlimit --nproc=1 -- "$copy/$command" "$@"
