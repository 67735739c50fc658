#include "previews/PreviewServices.h"

#include "pasteboard/OwnPasteboard.h"

namespace tulvo {

bool writeDerivedText(const PreviewServices& services, const QString& text)
{
    return services.pasteboard &&
           OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *services.pasteboard,
                                      services.ownPasteboardWrites);
}

} // namespace tulvo
