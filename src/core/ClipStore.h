#pragma once

// The clip history as one store. Callers that need one part of it take that role (reading,
// editing, snippets, maintenance); the composition root makes one store with all of them and
// hands it out, so every role a caller holds sees the same history.
//
// Every call is synchronous and safe to make from any thread; the implementation serialises its
// own state. Failures come back as StoreFailure: a ClipStoreError where the operation says so,
// otherwise the database or file layer's failure unchanged.

#include "core/HistoryEditing.h"
#include "core/HistoryMaintenance.h"
#include "core/HistoryReading.h"
#include "core/SnippetStoring.h"
#include "core/StoreFailure.h"

#include <cstdint>
#include <vector>

namespace tulvo {

class ClipStore : public HistoryReading,
                  public HistoryEditing,
                  public SnippetStoring,
                  public HistoryMaintenance {
public:
    // Each role names these too; one name here keeps them unambiguous.
    using ClipID = std::int64_t;
    using ClipIDs = std::vector<ClipID>;

    ~ClipStore() override = default;

protected:
    ClipStore() = default;
    ClipStore(const ClipStore&) = default;
    ClipStore& operator=(const ClipStore&) = default;
};

} // namespace tulvo
