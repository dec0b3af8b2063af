#!/usr/bin/env python3
"""Compares the colouring of our lexers with a peer highlighter byte by byte.

For each language, real files of this machine are analysed by our lexer (kalvet-tool tokens)
and by kate-syntax-highlighter with a theme that gives every default style its own colour.
Both sides are reduced to five classes (comment, string, number, keyword, other) and, per
class, the agreement is the share of the bytes that both call that class among the bytes that
either of the two calls it (line breaks, which carry no colour, are left out). Run through scripts/accuracy.sh, which installs the peer.
"""
import argparse
import html
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

CLASSES = ['comment', 'string', 'number', 'keyword', 'other']

# The peer's default styles, in the order of the theme's colours (#000001, #000002, ...).
PEER_STYLES = ['Normal', 'Keyword', 'Function', 'Variable', 'ControlFlow', 'Operator', 'BuiltIn',
               'Extension', 'Preprocessor', 'Attribute', 'Char', 'SpecialChar', 'String',
               'VerbatimString', 'SpecialString', 'Import', 'DataType', 'DecVal', 'BaseN', 'Float',
               'Constant', 'Comment', 'Documentation', 'Annotation', 'CommentVar', 'RegionMarker',
               'Information', 'Warning', 'Alert', 'Others', 'Error']
PEER_CLASS = {
    'Comment': 'comment', 'Documentation': 'comment', 'CommentVar': 'comment',
    'RegionMarker': 'comment', 'Alert': 'comment', 'Annotation': 'comment',
    'Information': 'comment', 'Warning': 'comment',
    'String': 'string', 'VerbatimString': 'string', 'SpecialString': 'string', 'Char': 'string',
    'SpecialChar': 'string',
    'DecVal': 'number', 'BaseN': 'number', 'Float': 'number',
    'Keyword': 'keyword', 'ControlFlow': 'keyword', 'BuiltIn': 'keyword', 'DataType': 'keyword',
    'Constant': 'keyword', 'Import': 'keyword',
}

# Our style names, matched in this order (case-insensitive); anything else is "other".
OUR_CLASS = [
    (re.compile(r'comment|doc string|^pod$', re.I), 'comment'),
    (re.compile(r'string|char|here-doc|heredoc|regular expression|regex|attribute value|^code$',
                re.I), 'string'),
    (re.compile(r'number|integer|float|hex', re.I), 'number'),
    (re.compile(r'reserved|keyword|built-in|type|constant|instruction', re.I), 'keyword'),
]

# language: (our lexer, peer syntax, file patterns under the given roots)
LANGUAGES = {
    'Python': ('Python', 'Python', [('/usr/lib/python3', '*.py')]),
    'Shell': ('Shell script', 'Bash', [('/usr/share', '*.sh'), ('/etc', '*.sh'),
                                       ('/usr/lib/git-core', 'git-sh-*')]),
    'JSON': ('JSON', 'JSON', [('/usr/share', '*.json')]),
    'YAML': ('YAML', 'YAML', [('/usr/share', '*.yaml'), ('/usr/share', '*.yml'),
                              ('/usr/lib/python3', '*.yaml')]),
    'Markdown': ('Markdown', 'Markdown', [('/usr/share/doc', '*.md'), ('/usr/lib/python3', '*.md')]),
    'Rust': ('Rust', 'Rust', [('/usr/share/cargo', '*.rs'), ('/usr/lib/rustlib', '*.rs')]),
    'Go': ('Go', 'Go', [('/usr/lib/go', '*.go'), ('/usr/share/go', '*.go')]),
    'TypeScript': ('TypeScript', 'TypeScript', [('/usr/share', '*.ts'), ('/usr/lib/node_modules', '*.ts')]),
    'CMake': ('CMake', 'CMake', [('/usr/share', '*.cmake'), ('/usr/share', 'CMakeLists.txt')]),
    'Diff': ('Diff', 'Diff', [('/usr/share', '*.patch'), ('/usr/share', '*.diff')]),
    'TOML': ('TOML', 'TOML', [('/usr/share', '*.toml'), ('/usr/lib/python3', '*.toml')]),
    'Dockerfile': ('Dockerfile', 'Dockerfile', [('/usr/share', 'Dockerfile*')]),
    'Config': ('pliki konfiguracyjne', 'INI Files', [('/usr/lib/systemd/system', '*.service'),
                                                     ('/usr/share/applications', '*.desktop'),
                                                     ('/etc', '*.conf')]),
    'C++': ('C++', 'C++', [('/usr/include', '*.h')]),
    'Pascal': ('Pascal', 'Pascal', [('/usr/share/fpcsrc', '*.pas'), ('/usr/lib/fpc', '*.pp')]),
    'XML': ('XML', 'XML', [('/usr/share', '*.xml')]),
    'CSS': ('Style sheets ', 'CSS', [('/usr/share', '*.css')]),
    'Perl': ('Perl', 'Perl', [('/usr/share/perl', '*.pm'), ('/usr/share/perl5', '*.pm')]),
    'Java Script': ('Java Script', 'JavaScript', [('/usr/share', '*.js')]),
    'Java script': ('Java script', 'JavaScript', [('/usr/share', '*.js')]),
    'LaTeX': ('Latex', 'LaTeX', [('/usr/share/texlive', '*.tex'), ('/usr/share/texmf', '*.tex'),
                                 ('/usr/share', '*.tex')]),
    'make': ('pliki Make', 'Makefile', [('/usr/share', 'Makefile*'), ('/usr/lib', 'Makefile*'),
                                        ('/usr/src', 'Makefile')]),
}


def our_class(style):
    for pattern, cls in OUR_CLASS:
        if pattern.search(style):
            return cls
    return 'other'


def find_files(patterns, limit, samples, name):
    files, total = [], 0
    for root, glob in patterns:
        for base in sorted(Path('/').glob(root.lstrip('/') + '*')):
            if not base.is_dir():
                continue
            for p in sorted(base.rglob(glob)):
                try:
                    if not p.is_file() or p.is_symlink() or p.stat().st_size == 0:
                        continue
                    size = p.stat().st_size
                except OSError:
                    continue
                if size > limit // 4 or total >= limit:
                    continue
                files.append(p)
                total += size
    if not files:  # nothing on this machine: the checked-in sample of the lexer
        files = [p for p in samples.glob('*') if p.suffix not in ('.tokens', '.folds')
                 and name == p.stem.split('_', 1)[-1]]
    return files


def peer_classes(path, syntax, env):
    """Per byte of the file (as UTF-8), the class the peer paints it in; None when the
    peer's text does not match the file."""
    r = subprocess.run(['kate-syntax-highlighter', '-t', 'KalvetClasses', '-s', syntax, str(path)],
                       capture_output=True, env=env, timeout=120)
    out = r.stdout.decode('utf-8', 'replace')
    m = re.search(r'<pre>\n?(.*)</pre>', out, re.S)
    if not m:
        return None
    body = m.group(1)
    classes = bytearray()
    text = bytearray()
    pos = 0
    stack = []
    for tag in re.finditer(r'<span style="([^"]*)">|</span>', body):
        chunk = html.unescape(body[pos:tag.start()]).encode('utf-8')
        cls = stack[-1] if stack else 'other'
        text += chunk
        classes += bytes([CLASSES.index(cls)]) * len(chunk)
        if tag.group(1) is not None:
            c = re.search(r'color:#([0-9a-f]{6})', tag.group(1))
            index = int(c.group(1), 16) - 1 if c else -1
            style = PEER_STYLES[index] if 0 <= index < len(PEER_STYLES) else ''
            stack.append(PEER_CLASS.get(style, 'other'))
        elif stack:
            stack.pop()
        pos = tag.end()
    chunk = html.unescape(body[pos:]).encode('utf-8')
    text += chunk
    classes += bytes([CLASSES.index('other')]) * len(chunk)
    return bytes(text), classes


def our_classes(path, lexer, tool):
    r = subprocess.run([tool, 'tokens', str(path), '--lexer', lexer], capture_output=True,
                       timeout=300)
    data = path.read_bytes()
    classes = bytearray([CLASSES.index('other')]) * len(data)
    for line in r.stdout.decode('utf-8', 'replace').splitlines():
        start, end, _type, _rule, style = line.split('\t')
        cls = CLASSES.index(our_class(style))
        for i in range(int(start), min(int(end), len(data))):
            classes[i] = cls
    return classes


def show_differences(path, ours, peer, limit):
    """Prints runs of bytes classed differently, with their text; returns how many."""
    data = path.read_bytes()
    count = i = 0
    while i < len(data) and count < limit:
        if ours[i] == peer[i] or data[i] in (10, 13):
            i += 1
            continue
        j = i
        while j < len(data) and (ours[j], peer[j]) == (ours[i], peer[i]) and data[j] not in (10, 13):
            j += 1
        text = data[i:j].decode('utf-8', 'replace')
        print('  %s: ours %s, peer %s: %r' % (path, CLASSES[ours[i]], CLASSES[peer[i]],
                                              text[:100]), file=sys.stderr)
        count += 1
        i = j
    return count


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--tool', required=True)
    ap.add_argument('--samples', required=True)
    ap.add_argument('--kb', type=int, default=200, help='real text per language, in kB')
    ap.add_argument('--show', type=int, default=0,
                    help='print up to N disagreeing spans per language (ours/peer: text)')
    ap.add_argument('languages', nargs='*')
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as xdg:
        themes = Path(xdg, 'org.kde.syntax-highlighting', 'themes')
        themes.mkdir(parents=True)
        theme = {'metadata': {'name': 'KalvetClasses', 'revision': 1},
                 'text-styles': {s: {'text-color': '#%06x' % (i + 1), 'bold': False,
                                     'italic': False, 'underline': False}
                                 for i, s in enumerate(PEER_STYLES)},
                 'editor-colors': {}}
        (themes / 'kalvet-classes.theme').write_text(json.dumps(theme))
        env = dict(os.environ, XDG_DATA_HOME=xdg, QT_QPA_PLATFORM='offscreen')
        print('language\tfiles\tkB\t' + '\t'.join(CLASSES))
        for name, (lexer, syntax, patterns) in LANGUAGES.items():
            if args.languages and name not in args.languages:
                continue
            sample_name = lexer.lower().replace(' ', '_').strip('_')
            files = find_files(patterns, args.kb * 1000, Path(args.samples),
                               {'Shell script': 'shell', 'pliki konfiguracyjne': 'config'}
                               .get(lexer, sample_name))
            both = [0] * len(CLASSES)
            either = [0] * len(CLASSES)
            used = size = shown = 0
            for path in files:
                peer = peer_classes(path, syntax, env)
                if peer is None or peer[0] != path.read_bytes():
                    continue  # the peer could not read it as UTF-8 text
                ours = our_classes(path, lexer, args.tool)
                if args.show:
                    shown += show_differences(path, ours, peer[1], args.show - shown)
                for a, b, byte in zip(ours, peer[1], peer[0]):
                    if byte in (10, 13):
                        continue  # line breaks carry no colour
                    if a == b:
                        both[a] += 1
                        either[a] += 1
                    else:
                        either[a] += 1
                        either[b] += 1
                used += 1
                size += len(ours)
            cells = ['%.1f' % (100.0 * both[i] / either[i]) if either[i] else '-'
                     for i in range(len(CLASSES))]
            print('%s\t%d\t%d\t%s' % (name, used, size // 1000, '\t'.join(cells)))
            sys.stdout.flush()


if __name__ == '__main__':
    main()
