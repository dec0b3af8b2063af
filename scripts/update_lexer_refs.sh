#!/usr/bin/env bash
# Writes the expected token and fold dumps of every lexer sample in tests/data/lexers
# (NN_name.ext is analysed by lexer NN of the library the tool starts with: the built-in
# lexers and the extra ones after them). Review the diff after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${KALVET_TOOL:-$root/build/src/cli/kalvet-tool}
mapfile -t names < <("$tool" lexers | cut -f2)
for sample in "$root"/tests/data/lexers/*; do
    case "$sample" in *.tokens|*.folds) continue ;; esac
    base=$(basename "$sample")
    index=$((10#${base:0:2}))
    "$tool" tokens "$sample" --lexer "${names[$index]}" > "$sample.tokens"
    "$tool" folds "$sample" --lexer "${names[$index]}" > "$sample.folds"
done
