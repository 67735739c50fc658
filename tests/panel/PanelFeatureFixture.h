#pragma once

// The panel fixture with the store, texts, sync and drag folder that the drag-out, category,
// editing and sync tests look at: the in-memory store with its failures and call log, texts that show their
// key and arguments ("toast.abbrevSet|;sig"), the toasts shown, a sync that answers by hand, and a
// private folder for dragged-out files.

#include "PanelFixture.h"
#include "fakes/FakeClipSyncing.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/KeyLocalizer.h"
#include "localization/Localizer.h"

#include <QStringList>
#include <QTemporaryDir>


namespace tulvo::panel_testing {

class PanelFeatureFixture : public PanelFixture {
protected:
    using Operation = InMemoryClipStore::Operation;

    PanelFeatureFixture()
    {
        adjustServices = [this](PanelServices& services) {
            services.store = store;
            services.texts = &localizer;
            services.sync = sync;
            services.dragFolderRoot = dragRoot.path();
        };
    }

    void makeModel()
    {
        PanelFixture::makeModel();
        QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged, [this] {
            if (model->toast()) toasts.push_back(*model->toast());
        });
    }

    ClipItem clip(ClipID id, ClipKind kind, std::optional<QString> title = std::nullopt) const
    {
        ClipItem made = newestClip(id);
        made.lastUsedAt = made.createdAt = made.updatedAt = static_cast<double>(id);
        made.kind = kind;
        made.customTitle = std::move(title);
        return made;
    }

    KeyLocalizer localizer;
    std::shared_ptr<FakeClipSyncing> sync = std::make_shared<FakeClipSyncing>();
    QTemporaryDir dragRoot;
    std::vector<QString> toasts;
};

} // namespace tulvo::panel_testing
