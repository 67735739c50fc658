#pragma once

// A view model over a store whose writes and reads can be made to fail, with every toast it shows
// recorded in order.

#include "PanelFixture.h"
#include "fakes/InMemoryClipStore.h"

#include <QString>

#include <vector>

namespace tulvo::panel_testing {

class FeedbackFixture : public PanelFixture {
protected:
    using Operation = InMemoryClipStore::Operation;

    FeedbackFixture() { storeForModel = store; }

    void makeFeedbackModel()
    {
        makeModel();
        QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged, [this] {
            if (model->toast()) shownToasts.push_back(*model->toast());
        });
    }

    std::vector<ClipID> idsOf(Operation operation) const
    {
        std::vector<ClipID> ids;
        for (const auto& call : store->calls(operation))
            ids.insert(ids.end(), call.ids.begin(), call.ids.end());
        return ids;
    }
    bool listed(ClipID id) const { return state().list.itemIndexByID.contains(id); }

    std::vector<QString> shownToasts;
};

} // namespace tulvo::panel_testing
