#!/usr/bin/env bash
# Fails when a core program (given as paths) needs a Qt shared library.
set -u
status=0
for program in "$@"; do
    if ! needed=$(readelf -d "$program" 2>/dev/null); then
        echo "cannot read $program"
        status=1
        continue
    fi
    if grep -q 'NEEDED.*libQt' <<<"$needed"; then
        echo "$program links Qt:"
        grep 'NEEDED.*libQt' <<<"$needed"
        status=1
    fi
done
[ $status -eq 0 ] && echo "core programs link no Qt"
exit $status
