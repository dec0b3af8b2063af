#!/usr/bin/env bash
# Colouring accuracy against kate-syntax-highlighter (installed from Debian here): per
# language, the agreement per class (comment, string, number, keyword, other) on real files
# of this machine. Usage: scripts/accuracy.sh [--kb N] [LANGUAGE...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
KALVET_PACKAGES+=(python3 libkf5syntaxhighlighting-tools)
kalvet_install_missing
tool=$KALVET_BUILD/src/cli/kalvet-tool
if [ ! -x "$tool" ]; then
    cmake -S "$KALVET_ROOT" -B "$KALVET_BUILD" -G Ninja >/dev/null
    cmake --build "$KALVET_BUILD" --target kalvet-tool
fi
exec python3 "$KALVET_ROOT/scripts/accuracy.py" --tool "$tool" \
    --samples "$KALVET_ROOT/tests/data/lexers" "$@"
