#pragma once

// The panel fixture with the store, texts, sync and drag folder that the drag-out, category,
// editing and sync tests look at: the in-memory store with its failures and call log, texts that show their
// key and arguments ("toast.abbrevSet|;sig"), the toasts shown, a sync that answers by hand, and a
// private folder for dragged-out files.

#include "PanelFixture.h"
#include "fakes/FakeClipSyncing.h"
#include "fakes/InMemoryClipStore.h"
#include "localization/Localizer.h"

#include <QStringList>
#include <QTemporaryDir>

#include <variant>

namespace tulvo::panel_testing {

// "key", or "key|argument|argument".
class KeyLocalizer final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument> arguments) const override
    {
        QStringList parts{key};
        for (const LocalizationArgument& argument : arguments)
            parts.append(std::visit(
                [](const auto& value) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                        return value;
                    else
                        return QString::number(value);
                },
                argument.value()));
        return parts.join(QLatin1Char('|'));
    }
};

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
