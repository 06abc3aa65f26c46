#!/bin/sh
# man, given the installed tree's manual directory $1, shows the Turkish
# page under a Turkish locale (made with localedef into a directory of the
# test's own) and the English one under C.UTF-8. Skipped without man-db.
set -eu
mandir=$1
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
localedef -i tr_TR -f UTF-8 "$tmp/tr_TR.UTF-8" >/dev/null 2>&1 || true  # warnings give 1
if [ ! -d "$tmp/tr_TR.UTF-8" ]; then
  echo "localedef could not make tr_TR.UTF-8"
  exit 1
fi
# The page's first heading under locale $1.
heading() {
  env -u LANGUAGE -u LC_MESSAGES -u LANG LOCPATH="$tmp" LC_ALL="$1" MANPATH="$mandir" \
    MANPAGER=cat MANWIDTH=80 HOME="$tmp" man tavelin 2>&1 | sed -n '3p'
}
failed=0
for expected in "tr_TR.UTF-8:İSİM" "C.UTF-8:NAME"; do
  shown=$(heading "${expected%%:*}")
  if [ "$shown" != "${expected#*:}" ]; then
    echo "man tavelin under ${expected%%:*}: '$shown', not '${expected#*:}'"
    failed=1
  fi
done
exit "$failed"
