#!/usr/bin/env bash
# Fails when a layer that must build without Qt includes a Qt header.
set -u
src=${1:-src}
hits=$(grep -rnE '^\s*#\s*include\s*[<"]Q' "$src"/regex "$src"/text "$src"/syntax "$src"/settings \
  "$src"/editor/model "$src"/platform/*.h "$src"/platform/*.cpp "$src"/tools/*.h "$src"/tools/*.cpp "$src"/cli 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Qt included in a core layer:"
  echo "$hits"
  exit 1
fi
echo "core layers are free of Qt"
