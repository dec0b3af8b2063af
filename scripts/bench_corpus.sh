#!/usr/bin/env bash
# Builds the benchmark corpus (real C++, HTML, INI and Pascal text from this machine) in
# ${KALVET_CORPUS:-/tmp/corpus} with the shared recipe beside the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KALVET_CORPUS:-/tmp/corpus}
recipe="$here/../shared/bench/make_corpus.sh"
[ -f "$recipe" ] || { echo "no corpus recipe at $recipe" >&2; exit 1; }
bash "$recipe" "$out"
# The analysis benchmark measures an in-process editing component beside our analysis; it is
# built only when that component's development package is present.
if ! dpkg -s libqscintilla2-qt6-dev >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    apt-get install -y -q libqscintilla2-qt6-dev >/dev/null || echo "peer component not installed" >&2
fi
