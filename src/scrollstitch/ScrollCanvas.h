#pragma once

// A small gray picture of the whole captured document, used to find where the current view lies when
// frame-to-frame matching lost track. Every document row the stitcher accepts is squeezed to `width`
// columns (averaging groups of patch columns) and `rowScale` consecutive rows are averaged into one
// canvas row.
//
// Rows are pushed from the top of the document down, so the number of a pushed row is its document
// row. One canvas per capture, shared by every copy of the stitcher; not synchronised (the ingests of
// one capture never overlap).

#include "scrollstitch/ScrollMatcher.h"
#include "scrollstitch/ScrollPatch.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class ScrollCanvas {
public:
    // Both values are raised to at least 1.
    ScrollCanvas(std::int64_t width, std::int64_t rowScale);

    std::int64_t rowScale() const { return m_rowScale; }
    std::int64_t width() const { return m_width; }
    // Finished canvas rows, row-major, width values each.
    const std::vector<float>& rows() const { return m_rows; }
    // Finished canvas rows.
    std::int64_t height() const { return static_cast<std::int64_t>(m_rows.size()) / m_width; }
    // Document rows pushed so far, including those of the unfinished group.
    std::int64_t docRows() const { return m_docRows; }

    // Appends the patch rows of `rows` (ascending) to the document. Rows outside the patch are skipped
    // and not counted; a patch narrower than the canvas adds nothing. A trailing partial group stays
    // pending until more rows arrive.
    void push(const ScrollPatch& patch, ScrollRowRange rows);

    // The pushed-row number (a multiple of rowScale) at which the first whole group of rowScale rows
    // of `band` of `patch` was found. The best offset's MAD must be <= madGate and every rival at least
    // 3 canvas rows away worse by at least `dominance`. Nothing otherwise, for a patch narrower than
    // the canvas, for a band shorter than rowScale rows, and for one that fills as many canvas rows as
    // the canvas has.
    std::optional<std::int64_t> locate(ScrollBand band, const ScrollPatch& patch, double madGate,
                                       double dominance) const;

private:
    void flushPending();

    std::int64_t m_rowScale;
    std::int64_t m_width;
    std::vector<float> m_rows;
    std::vector<float> m_pending; // running sums of the unfinished group
    std::int64_t m_pendingCount = 0;
    std::int64_t m_docRows = 0;
};

} // namespace tulvo
