#!/bin/sh
# Lints a manual page: groff with every warning on (its input read as the
# page's coding line says, UTF-8 for a translation), and mandoc's lint where
# mandoc is installed. Any message fails.
set -eu
page=$1
found=$(groff -k -man -ww -z "$page" 2>&1) || true
if [ -n "$found" ]; then
  echo "groff: $found"
  exit 1
fi
if command -v mandoc >/dev/null 2>&1; then
  mandoc -T lint -W warning "$page"
else
  echo "mandoc is not installed: its lint is skipped"
fi
