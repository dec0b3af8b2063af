/+ A histogram of word lengths.
   /+ nested comments are allowed +/
   still inside the outer comment. +/
module tools.histogram;

import std.stdio, std.string : split;

/// Bucket of lengths.
/// Two doc lines.
struct Bucket {
    uint length;
    ulong count = 0UL;
}

/** Counts the words of each length. */
class Histogram(T = uint) {
    private Bucket[T] buckets;
    enum double scale = 1.5e3, tiny = .25, bin = 0b1010_1010, mask = 0xFF_FFu;

    void add(string word) @safe nothrow {
        auto n = cast(T) word.length;
        if (auto b = n in buckets) {
            b.count++;
        } else {
            buckets[n] = Bucket(n, 1);
        }
    }

    string report() const {
        auto raw = r"C:\temp\out.txt";
        auto alt = `no "escapes" here`;
        auto hex = x"0A 0D";
        auto esc = "tab\t\"quote\"\n"c;
        char sep = ',', nl = '\n';
        foreach (i; 0 .. 10) {
            writeln(i, sep);
        }
        return esc ~ raw;
    }
}

unittest {
    auto h = new Histogram!uint;   // template instance
    assert(h !is null);
}
