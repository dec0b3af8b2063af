#!/bin/bash
# Build helper: shows the shell constructs.
set -euo pipefail
readonly ROOT="$(cd "$(dirname "$0")/.." && pwd)"
count=0
name='single # not a comment'
ansi=$'tab\there'
echo "Home: $HOME, args: $#, first: ${1:-none}, len: ${#name}"
echo "nested: $(basename "$(pwd)") and `date +%s`"
files=$(ls -1 | wc -l)
if [[ -f "$ROOT/config" && $count -eq 0 ]]; then
    source "$ROOT/config"
elif [ -d /tmp ]; then
    echo no config >&2
else
    exit 1
fi

for f in *.txt; do
    case "$f" in
        a*) echo "starts with a" ;;
        *.log|*.tmp) rm -f -- "$f" ;;
        *) ;;
    esac
done

while read -r line; do
    count=$((count + 1))
done < input.txt

greet() {
    local who=${1:?missing}
    printf '%s\n' "Hello, $who"
    return 0
}

cat <<EOF > out.txt
Dear $USER, it's $(date).
A stray " quote stays here.
EOF

cat <<-'END'
	Literal $HOME, no expansion.
	END

grep -q pattern file.txt 2>/dev/null || echo "not found"
url=http://example.com/a#b
echo done # trailing comment
echo "unterminated
