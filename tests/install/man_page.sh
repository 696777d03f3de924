#!/usr/bin/env bash
# The man page is clean roff: groff with every warning on says nothing about it.
# Usage: man_page.sh PAGE
set -euo pipefail
out=$(groff -man -ww -z "$1" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
echo "man page: no warnings"
