#!/usr/bin/env bash
# Drives kalvet-tool as a hostile user would: special files, link chains and loops, hard
# links, permissions, bind mounts, unknown formats, device nodes, deep nesting and huge
# numbers. Everything happens in a temporary folder that is removed afterwards.
# Usage: scripts/stress_hostile.sh [BUILD_DIR]     (default: build)
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd) || exit 2
TOOL=$BUILD/src/cli/kalvet-tool
[ -x "$TOOL" ] || { echo "no kalvet-tool at $TOOL; build first" >&2; exit 2; }

WORK=$(mktemp -d /tmp/kalvet-stress-XXXXXX)
MOUNTED=
cleanup() {
    [ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 2

failures=0
pass() { echo "ok    $1"; }
fail() { echo "FAIL  $1"; failures=$((failures + 1)); }
check() { # NAME COMMAND...: passes when the command succeeds
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}
tool() { timeout 20 "$TOOL" "$@"; }
is_root() { [ "$(id -u)" -eq 0 ]; }

printf 'int main() {}\r\n' >in.txt

# 1. Special files are written to or refused, never replaced.
mkfifo pipe
tool highlight in.txt -o pipe >/dev/null 2>&1
check "1 pipe without a reader: error, still a pipe" test -p pipe
if is_root && mknod null c 1 3 2>/dev/null; then
    tool highlight in.txt -o null >/dev/null 2>&1
    check "1 device node written to, not replaced" test -c null
fi

# 2. Link chains are followed, dangling links create their target, loops fail.
mkdir sub
printf 'old' >sub/a.txt
ln -s a.txt sub/second && ln -s sub/second first
tool convert in.txt first >/dev/null 2>&1
check "2 chain followed" bash -c 'test -L first && test -L sub/second && cmp -s in.txt sub/a.txt'
ln -s sub/later.txt dangling
tool convert in.txt dangling >/dev/null 2>&1
check "2 dangling link creates its target" bash -c 'test -L dangling && cmp -s in.txt sub/later.txt'
ln -s loop2 loop1 && ln -s loop1 loop2
if tool convert in.txt loop1 >/dev/null 2>&1; then fail "2 loop fails"; else
    check "2 loop fails, links stay" bash -c 'test -L loop1 && test -L loop2'
fi

# 3. Hard links keep one file.
printf 'old' >h1.txt && ln h1.txt h2.txt
tool convert in.txt h1.txt >/dev/null 2>&1
check "3 hard link keeps the inode" bash -c 'cmp -s in.txt h2.txt && [ "$(stat -c %h h1.txt)" = 2 ]'

# 4. The right to write the file itself (as an ordinary user in a folder anyone may write).
if is_root; then
    # The ordinary user needs a way to the tool and to the folder.
    chmod 0755 "$WORK" && cp "$TOOL" "$WORK/tool" && chmod 0755 "$WORK/tool"
    mkdir open && chmod 0777 open
    printf 'keep' >open/ro.txt && chmod 0444 open/ro.txt
    printf 'shared' >open/rw.txt && chmod 0666 open/rw.txt
    setpriv --reuid=65534 --regid=65534 --clear-groups "$WORK/tool" convert in.txt open/ro.txt \
        2>/dev/null
    check "4 the refusal is reported" test $? -eq 1
    check "4 read-only file of another user untouched" \
        bash -c '[ "$(cat open/ro.txt)" = keep ] && [ "$(stat -c %u open/ro.txt)" = 0 ]'
    setpriv --reuid=65534 --regid=65534 --clear-groups "$WORK/tool" convert in.txt open/rw.txt \
        >/dev/null 2>&1
    check "4 writable file of another user keeps its owner" \
        bash -c 'cmp -s in.txt open/rw.txt && [ "$(stat -c %u open/rw.txt)" = 0 ]'
fi

# 5. ACLs and extended attributes (where the tools and the file system have them).
printf 'old' >attr.txt
if command -v setfattr >/dev/null && setfattr -n user.kalvet -v kept attr.txt 2>/dev/null; then
    tool convert in.txt attr.txt >/dev/null 2>&1
    check "5 extended attribute kept" bash -c '[ "$(getfattr --only-values -n user.kalvet attr.txt)" = kept ]'
fi

# 6. The longest names save.
long=$(printf 'n%.0s' $(seq 255))
tool convert in.txt "$long" >/dev/null 2>&1 && tool convert in.txt "$long" >/dev/null 2>&1
check "6 name of 255 bytes saves" cmp -s in.txt "$long"

# 7. A bind-mounted file is written in place.
printf 'old hosts' >source && : >hosts
if is_root && mount --bind source hosts 2>/dev/null; then
    MOUNTED=$WORK/hosts
    tool convert in.txt hosts >/dev/null 2>&1
    check "7 bind-mounted file written" cmp -s in.txt source
    umount hosts && MOUNTED=
fi

# 8. Unknown text formats are refused and leave the target as it was.
printf 'kept' >out8.txt
tool convert in.txt out8.txt --text-format 9 >/dev/null 2>&1
check "8 unknown text format refused" bash -c '[ "$(cat out8.txt)" = kept ]'

# 10. Loading a pipe or a device node fails at once.
mkfifo pipe10
if tool info pipe10 >/dev/null 2>&1; then fail "10 pipe refused"; else pass "10 pipe refused"; fi
if is_root && mknod zero c 1 5 2>/dev/null; then
    if tool info zero >/dev/null 2>&1; then fail "10 device refused"; else
        pass "10 device refused"; fi
    if tool lexers --library zero >/dev/null 2>&1; then fail "10 device library refused"; else
        pass "10 device library refused"; fi
fi

# 11. An odd last byte of UTF-16 counts as lost.
printf '\xff\xfea\x00b' >odd.txt
check "11 odd UTF-16 byte counted" bash -c "'$TOOL' info odd.txt | grep -qx \"Lossy	1\""

# 12. Numbers beyond 32 bits in a lexer file are reported with line and column.
cat >big.lxl <<'EOF'
object SyntAnal1: TLibSyntAnalyzer
  LexerName = 'Big'
  Formats = <
    item
      DisplayName = 'Default'
      Font.Height = 99999999999
    end>
end
EOF
tool lxl lexer big.lxl big.out >/dev/null 2>big.err
check "12 big number reported" grep -q "Line 6, column" big.err

# 13. Deep grammars fail to compile, also inside a library file.
{ printf 'R = '; printf '(%.0s' $(seq 30000); printf "'x'"; printf ')%.0s' $(seq 30000); printf ';'; } >deep.grammar
tool grammar deep.grammar >/dev/null 2>&1
check "13 deep grammar does not crash" test $? -lt 128
{
    printf "object m: TSyntaxManager\r\n  object L: TLibSyntAnalyzer\r\n    LexerName = 'Deep'\r\n"
    printf "    Gramma.Gramma = 'R = "; printf '(%.0s' $(seq 30000); printf ";'\r\n  end\r\nend\r\n"
} >deep.lxl
tool lexers --library deep.lxl >/dev/null 2>&1
check "13 deep grammar in a library does not crash" test $? -lt 128

# 14. Deep expressions: a compile error; long literal runs match without overflowing.
printf '(%.0s' $(seq 5000) >deep.re
tool regex --pattern-file deep.re x >/dev/null 2>&1
check "14 deep expression refused" test $? -eq 2
head -c 100000 /dev/zero | tr '\0' 'a' >long.txt
head -c 70000 long.txt >long.re
check "14 long literal expression matches" bash -c "[ \"\$('$TOOL' regex --pattern-file long.re --text-file long.txt)\" = 70000 ]"

# 15. Collapse formats with huge counts.
tool lxl export lib.lxl >/dev/null 2>&1
sed -i "s/CollapseFmt = '{ ... }'/CollapseFmt = '%s99999999999999999999'/" lib.lxl
printf 'int f() {\r\n  x;\r\n}\r\n' >f.cpp
tool ranges f.cpp --library lib.lxl >/dev/null 2>&1
check "15 huge collapse count" test $? -eq 0

# 16. Deep nesting closes in time.
{ head -c 100000 /dev/zero | tr '\0' '{'; head -c 100000 /dev/zero | tr '\0' '}'; } >deep.cpp
start=$(date +%s%N)
tool tokens deep.cpp >/dev/null 2>&1
status=$?
ms=$((($(date +%s%N) - start) / 1000000))
check "16 100,000-deep C++ braces analysed (${ms} ms)" test $status -eq 0
{ for _ in $(seq 20000); do printf '<a>'; done; for _ in $(seq 20000); do printf '</a>'; done; } >deep.xml
start=$(date +%s%N)
tool tokens deep.xml >/dev/null 2>&1
status=$?
ms=$((($(date +%s%N) - start) / 1000000))
check "16 20,000-deep XML analysed (${ms} ms)" test $status -eq 0

# 17. A far tab stop pads only to the free-space limit.
printf 'text "ab"\nset TabMode tmSpaces\nset TabList.AsString 2147483647\ncaret 1 0\ncmd 352\nprint caret\n' >tab.script
check "17 far tab stop" bash -c "timeout 20 '$TOOL' script tab.script | grep -q '1048576'"

# 18. Command-line texts go through the code page; lexer names are escaped.
check "18 regex converts arguments" bash -c "[ \"\$('$TOOL' regex '(?i)ą' 'Ą')\" = 1 ]"
printf "object m: TSyntaxManager\r\n  object L: TLibSyntAnalyzer\r\n    LexerName = 'a'#9'b'#10'c'\r\n  end\r\nend\r\n" >names.lxl
check "18 lexer names escaped" bash -c "[ \"\$('$TOOL' lexers --library names.lxl | wc -l)\" = 1 ]"

# Unindent passes over lines of control characters.
printf 'text "  a\\r\\n\\x0c\\r\\n  b"\ncmd 306\ncmd 351\nprint text\n' >unindent.script
check "unindent keeps a form feed line" bash -c "'$TOOL' script unindent.script | grep -qF 'a\\r\\n\\x0C\\r\\nb'"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
