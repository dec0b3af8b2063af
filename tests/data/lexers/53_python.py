#!/usr/bin/env python3
"""Module docstring
spanning lines with an escaped \""" quote."""
import os, sys
from typing import Optional

CONSTANT = 0x1F + 0o17 + 0b1010 + 1_000_000
RATIO = 3.14e-2 + .5 + 2j


@dataclass(frozen=True)
class Point:
    '''A point.'''
    x: float = 0.0
    y: float = 0.0

    def norm(self) -> float:
        return (self.x ** 2 + self.y ** 2) ** 0.5  # Euclidean


def greet(name: Optional[str] = None) -> str:
    if name is None:
        name = "world"
    elif not name:
        raise ValueError('empty name: \'%s\'' % name)
    path = r"C:\new\table"
    data = b'\x00\xff'
    msg = f"Hello, {name!r}: {len(name):>{10}}"
    rf = rb'raw\d+'
    long = ("first line "
            "second line \
continued")
    values = [i * 2 for i in range(10) if i % 3]
    mapping = {
        "a": 1,
        'b': [True, False, None],
    }
    lam = lambda a, *args, **kw: a @ a
    while True:
        try:
            break
        except (KeyError, OSError) as err:
            print(err, file=sys.stderr)
        finally:
            pass
    async def inner():
        await something()
    return msg


if __name__ == "__main__":
    print(greet(sys.argv[1] if len(sys.argv) > 1 else None))
    s = '''unterminated at the end
