#!/bin/sh
# Two manual pages kept in step, a translation beside its original: the
# requests that shape the page (sections, tagged and plain paragraphs,
# examples, breaks) in the same order, and the names of options, variables
# and files set in bold or italics the same, in the same order.
set -eu
original=$1
translation=$2

shape() {
  grep -E '^\.(TH|SH|SS|TP|PP|EX|EE|in|br)( |$)' "$1" | cut -d ' ' -f 1
}
names() {
  grep -E '^\.(B|BR|I|IR) ' "$1" | grep -oE '\\-(\\-)?[a-zA-Z]+|/usr/[^ ]*|\<[A-Z][A-Z_]{2,}\>'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
for part in shape names; do
  "$part" "$original" > "$tmp/original"
  "$part" "$translation" > "$tmp/translation"
  if ! diff -u "$tmp/original" "$tmp/translation" > "$tmp/diff"; then
    echo "$translation is not in step with $original ($part):"
    cat "$tmp/diff"
    failed=1
  fi
done
exit "$failed"
