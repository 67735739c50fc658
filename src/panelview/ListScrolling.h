#pragma once

// The arithmetic of the clip list's scrolling and reordering, free of widgets: which row a page
// scroll brings to the top, and where rows stand while one of them is dragged to a new place.
// Rows follow one another at a fixed pitch below a small inset at the top of the list.

#include <optional>

namespace tulvo::listscroll {

// A row and the gap below it.
inline constexpr double kRowPitch = 44;
// The first row's distance from the top of the scrolled content.
inline constexpr double kTopInset = 12;
// A page request made before the list has a size is tried again this often, at most this many times.
inline constexpr double kRetryDelaySeconds = 0.03;
inline constexpr int kMaxRetries = 8;
// A forced reveal is repeated once this much later, after the layout has settled.
inline constexpr double kRevealRepeatDelaySeconds = 0.03;

// The index of the row at the top of the viewport (never negative).
int topRowIndex(double scrollY);
// How many rows one viewport holds (at least one).
int rowsPerPage(double viewportHeight);

// The row a page scroll puts at the top of the viewport; none when the list has no size yet or no
// rows (the request is then tried again later).
std::optional<int> pageTarget(bool up, std::optional<double> scrollY, std::optional<double> viewportHeight,
                              int rowCount);

// A row dragged by its grip to a new place among `rowCount` rows `rowHeight` high (2 points apart).
struct ReorderDrag {
    double rowHeight = 0;
    int rowCount = 0;
    std::optional<int> from; // the dragged row; none while no drag runs
    double translation = 0;  // how far it was dragged, downward positive

    double pitch() const;
    // The place a row dragged from `from` by `translation` lands on.
    int targetIndex(int fromIndex, double dragTranslation) const;
    // How far row `index` is drawn from its own place while the drag runs.
    double rowOffset(int index) const;
    // The move that ends a drag released on row `index`: from, to.
    struct Move {
        int from = 0;
        int to = 0;
        bool operator==(const Move&) const = default;
    };
    Move commit(int index) const;
};

} // namespace tulvo::listscroll
