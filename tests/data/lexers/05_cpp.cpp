// Ring buffer of samples with running statistics.
/* A block comment
   over two lines. */
#include <cstdint>
#include "stats/ring.h"   // local header
#define RING_CHECK(x) \
    do { if (!(x)) throw std::logic_error(#x); } while (0)
#define RING_NAME "ring \"buffer\"" /* name */
#define RING_SIZE 0x40
#if defined(RING_DEBUG) && RING_DEBUG > 1
#  define RING_TRACE 1
#else
#  define RING_TRACE 0
#endif

#pragma region Storage
// Fixed-size storage; the oldest sample is
// overwritten when the ring is full.
namespace stats::detail {

template <typename T, std::size_t N>
class Ring final : public Base<T> {
public:
    [[nodiscard]] constexpr bool empty() const noexcept { return count_ == 0; }

    void push(const T& value) {
        data_[(head_ + count_) % N] = value;
        if (count_ < N) {
            ++count_;
        } else {
            head_ = (head_ + 1) % N;
        }
    }

private:
    T data_[N] {};
    std::size_t head_ = 0, count_ = 0;
};

struct Point {
    int x, y;
};

enum class Colour : std::uint8_t { red = 0x1F, green = 0b1010'0101, blue = 017 };

} // namespace stats::detail
#pragma endregion

int main(int argc, char** argv) {
    auto big = 1'000'000ULL;
    double ratios[] = {3.14, .5e-3, 6.02e23f, 1e10, 0x1.8p3, 2.L};
    char c = 'x', nl = '\n', q = '\'';
    const char* s = "tab\t\"quoted\" // not a comment";
    auto raw = R"(C:\path\(no escape))";
    auto tagged = u8R"sql(SELECT ")"; FROM t)sql";
    wchar_t w = L'w';
    for (int i = 0; i < argc && argv[i] != nullptr; i++) {
        co_await something(i) <=> 0;
    }
    return static_cast<int>(big >> 3u);
}
