#pragma once

// Machine-readable codes of an image read with ZXing-C++: QR codes and every other symbology the
// library reads (Micro QR, Aztec, Data Matrix, PDF417, the linear barcodes).

#include "platform/CodeDetecting.h"

namespace tulvo {

class ZXingCodeDetector final : public CodeDetecting {
public:
    // Safe to call from several threads at once: every call reads with its own state.
    std::vector<DetectedCode> detectCodes(const QImage& image) override;
};

} // namespace tulvo
