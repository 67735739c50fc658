#pragma once

// A feature as the application runs it: made by its area's factory from the interfaces it declares,
// started at its launch step, stopped at the end. What it offers and needs is declared on the class
// itself (ModuleResolver.h), so the order it is made and started in follows from the declarations.
//
// Main thread.

namespace tulvo {

class Module {
public:
    virtual ~Module() = default;

    // Builds what the module runs and starts it.
    virtual void start() = 0;
    // Ends what start() began and lets go of it; the module is not started again.
    virtual void stop() = 0;
};

// The types a module offers, needs or would use when present, in its declarations:
//   using Offers = ModuleTypes<PasteQueueStarting>;
//   using Needs = ModuleTypes<SettingsService, ApplicationQuitting>;
//   using Wants = ModuleTypes<SyncPanel>;
template <class... T> struct ModuleTypes {
};

// In Wants: every offer of T, from as many modules (and provided instances) as offer it, none
// included; the resolver allows such a type to be offered more than once.
//   using Wants = ModuleTypes<Every<SettingsPageSource>>;
template <class T> struct Every {
};

} // namespace tulvo
