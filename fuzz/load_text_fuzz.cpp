// Loads arbitrary bytes as a file (with and without UTF-8 detection) and saves them back in
// every encoding and line-break format; reloading what was saved must give the same text.
#include "text/line_store.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kalvet::TSyntMemoStrings s;
    s.DetectUtf8WithoutMark = size > 0 && (data[0] & 1) != 0;
    s.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!s.IndexIsConsistent()) std::abort();
    const std::string text = s.Text();
    for (uint8_t format = 0; format <= kalvet::tfUtf8NoMark; ++format) {
        s.SetTextFormat(format);
        for (uint8_t breaks = 0; breaks <= 3; ++breaks) {
            s.SetLineBreakFormat(breaks);
            kalvet::TSyntMemoStrings back;
            back.DetectUtf8WithoutMark = format == kalvet::tfUtf8NoMark;
            back.LoadFromBytes(s.SaveToBytes());
            if (!back.IndexIsConsistent()) std::abort();
            // Unicode encodings hold every character of the code page; ANSI text that
            // begins like a mark is read back as that encoding, so it is not compared.
            if (format != 0 && back.LossyCount() != 0) std::abort();
            if (breaks == 0 && format != 0 && back.Text() != text) std::abort();
        }
    }
    return 0;
}
