#pragma once

// Can translation be offered, why not, which configured engine a new translation uses, and which
// engine object serves a configuration. The one place where a configuration becomes a working
// engine: the on-device engine (Apertium on Linux where it is installed, else it reports itself
// unavailable) or the cloud engine with the key read from the keychain.
//
// Nothing is cached here: every answer reads the current engine list and key flags, so a change of
// the settings counts at the next question.

#include "product/BuildTarget.h"
#include "translation/CloudTranslationProvider.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationTypes.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Clock;
class Localizer;
class OnDeviceTranslation;
class TranslationKeychain;
class TranslationPreferences;

// What the translation service asks of the availability rules; TranslationAvailability is the real
// one, tests hand in their own engines.
class TranslationEngineResolving {
public:
    virtual ~TranslationEngineResolving() = default;

    // The engine a translation started without an explicit engine uses; none when no engine is
    // ready. Reads no secret: callable on the main thread.
    virtual std::optional<TranslationProviderConfiguration> providerForNewTranslation() const = 0;
    // The engine object for `configuration`, or none. May read the keychain and so wait on it: call
    // it off the main thread. `userInitiated`: the user asked for this translation directly.
    virtual std::shared_ptr<TranslationProviding>
    engine(const TranslationProviderConfiguration& configuration, bool userInitiated) const = 0;
    // The localization key of the message shown when no engine can be used.
    virtual QString unavailableReasonKey() const = 0;
    // After engine() gave none for `configuration`: why its key could not be read from the keyring,
    // in the keyring's words; none when the keyring answered (with no key, say). Asked on the thread
    // that asked engine().
    virtual std::optional<QString> keyProblem(const TranslationProviderConfiguration& configuration) const
    {
        (void)configuration;
        return std::nullopt;
    }
    // The engine that answers a pair the on-device engine `configuration` has no language data for;
    // none: the on-device engine's failure stands. Reads no secret: callable on the main thread.
    virtual std::optional<TranslationProviderConfiguration>
    fallThrough(const TranslationProviderConfiguration& configuration) const
    {
        (void)configuration;
        return std::nullopt;
    }

protected:
    TranslationEngineResolving() = default;
    TranslationEngineResolving(const TranslationEngineResolving&) = default;
    TranslationEngineResolving& operator=(const TranslationEngineResolving&) = default;
};

class TranslationAvailability final : public TranslationEngineResolving {
public:
    // The keys of unavailableReasonKey().
    static constexpr auto kNeedsOnDeviceKey = "translate.unavailable.needsOS15";
    static constexpr auto kNeedsKeyKey = "translate.unavailable.needsKey";
    static constexpr auto kNeedsOnDeviceOrCloudKey = "translate.unavailable.needsOS15orCloud";

    // Everything given by reference must outlive the availability. engine() is asked off the main
    // thread (it reads the keychain); everything else belongs to the main thread, as the preferences
    // do.
    struct Deps {
        const TranslationPreferences& preferences;
        TranslationKeychain& keychain;
        // The platform's on-device translation.
        std::shared_ptr<OnDeviceTranslation> onDevice;
        // How cloud engines reach their services.
        CloudConnection cloud;
        BuildProduct product = BuildProduct::tulvo;
        // Names engines that have no name of their own.
        const Localizer& localizer;
        // Times the on-device engine's checks for the log.
        std::shared_ptr<const Clock> clock;
    };

    explicit TranslationAvailability(Deps deps);

    // The engine list of the preferences.
    std::vector<TranslationProviderConfiguration> providers() const;
    // Whether this system has an on-device engine at all.
    bool onDeviceEngineSupported() const;
    // The on-device engine: supported here. A cloud engine: complete, and a key is stored (the key
    // itself is not read).
    bool isReady(const TranslationProviderConfiguration& configuration) const;
    // At least one engine of the list is ready.
    bool isAvailable() const;
    // From the build's product and the on-device support alone, whatever the list holds.
    QString unavailableReasonKey() const override;
    // The first engine of the list; the on-device configuration when the list is empty.
    TranslationProviderConfiguration defaultProvider() const;
    // The default engine when it is ready, else the first ready one in list order, else none.
    std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override;
    // The on-device engine when supported; a cloud engine when its key can be read (completeness is
    // not asked: an incomplete engine's requests fail by themselves). None otherwise.
    std::shared_ptr<TranslationProviding> engine(const TranslationProviderConfiguration& configuration,
                                                 bool userInitiated) const override;
    // The keychain's reason for the engine's key, for a cloud engine.
    std::optional<QString> keyProblem(const TranslationProviderConfiguration& configuration) const override;
    // For the on-device engine: the first ready cloud engine after it in the list (after the start of
    // the list when it is not in it). None for any other engine.
    std::optional<TranslationProviderConfiguration>
    fallThrough(const TranslationProviderConfiguration& configuration) const override;
    // The engine of providerForNewTranslation(), or none.
    std::shared_ptr<TranslationProviding> provider(bool userInitiated) const;
    // The display name of the configured engine `id`; the id itself when no engine has it.
    QString displayName(const QString& providerID) const;

private:
    Deps m_deps;
};

} // namespace tulvo
