#pragma once

// What the user chose to do with a finished capture, in the order the choices are offered.

namespace tulvo {

enum class AnnotationAction { copy, save, pin };

} // namespace tulvo
