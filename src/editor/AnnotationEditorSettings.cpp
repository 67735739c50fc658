#include "editor/AnnotationEditorSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<AnnotationEditorSettings>> AnnotationEditorSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<AnnotationEditorSettings>> fields{
        kept<OptionalData>(&AnnotationEditorSettings::styleDefaults, "annotationStyleDefaults"),
        kept<DataOrText>(&AnnotationEditorSettings::recentColors, "annotationRecentColors"),
    };
    return fields;
}

} // namespace tulvo
