// Inventory report: a small command-line tool.
#include <cstdio>
#include <string>
// The brackets keep operators in the argument together: SQUARE(1 + 2) gives 9, not 5. The argument
// is evaluated twice, so it must have no side effects.
#define SQUARE(x) ((x) * (x))

/* Totals are kept in cents,
   so that sums stay exact. */
namespace inventory {

struct Item {
    std::string name;
    long cents = 0;
    unsigned count = 0x1Fu;
};

static double average(const Item* items, int n, double scale = 1.5);
int compare(const Item& a, const Item& b) noexcept;

class Report {
public:
    Report(int width) : width_(width), lines_{0} {
        // The name column is at least 10 wide: a width of 3 becomes 10, while 20 is kept.
        if (width_ < 10) {
            width_ = 10;
        }
    }
    virtual ~Report() = default;
    void print(const Item& item) const {
        std::printf("%-*s %ld\n", width_, item.name.c_str(), item.cents);
        ++lines_;
    }
    bool operator==(const Report& other) const { return width_ == other.width_; }
private:
    int width_;
    // Mutable because print is const and still counts the lines it writes.
    mutable int lines_;
};

} // namespace inventory

#pragma region helpers
static double average(const inventory::Item* items, int n, double scale)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += items[i].cents * scale;  // weighted
    }
    // An empty list gives 1e-3 instead of a division by zero.
    return n ? sum / n : 1e-3;
}
#pragma endregion

auto square(int v) -> long { return SQUARE(v); }

int main(int argc, char** argv) {
    inventory::Item stock[2] = {{"bolt", 125, 3}, {"nut", 0b1010, 7'000}};
    char sep = '\t';
    // Raw, so the backslashes stay as they are; in an ordinary literal \t would become a tab.
    const char* raw = R"(C:\temp\stock.txt)";
#define GREETING "hello" // a comment
#define LIMIT 100
#if defined(DEBUG)
    std::printf("argc=%d%c\n", argc, sep);
#endif
    try {
        inventory::Report report(20);
        report.print(stock[0]);
        while (argc > 1) {
            --argc;
        }
        return static_cast<int>(average(stock, 2));
    } catch (const std::exception& e) {
        std::puts(e.what());
    }
    return raw[0] == 'C' ? 0 : 1;
}
