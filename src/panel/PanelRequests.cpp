#include "panel/PanelRequests.h"

namespace tulvo {

QString PanelRequests::inconsistency() const
{
    QStringList problems;
    const auto required = [&](const void* request, const char* name) {
        if (!request) problems.push_back(QString::fromLatin1(name) + QStringLiteral(" is missing"));
    };
    required(clipboard, "clipboard");
    required(pasting, "pasting");
    required(window, "window");
    required(textExpansion, "textExpansion");
    required(categorySync, "categorySync");
    // An optional request is there exactly when its feature is: a control shown without an answer,
    // or an answer whose control is hidden, is a wiring fault.
    const auto optional = [&](const void* request, Feature feature) {
        if (features.has(feature) != (request != nullptr))
            problems.push_back(rawName(feature) + (request
                                                       ? QStringLiteral(" is answered but not a feature")
                                                       : QStringLiteral(" is a feature without an answer")));
    };
    optional(pasteQueue, Feature::pasteQueue);
    optional(pinning, Feature::pinning);
    optional(annotation, Feature::annotation);
    optional(quickLook, Feature::quickLook);
    optional(settings, Feature::settingsWindow);
    // Manage… leads into the settings window: its page cannot be there without the window.
    if (features.has(Feature::clipboardSettings) && !settings)
        problems.push_back(rawName(Feature::clipboardSettings) +
                           QStringLiteral(" is a feature without an answer"));
    return problems.join(QStringLiteral("; "));
}

} // namespace tulvo
