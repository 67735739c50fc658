#pragma once

// Cuts a body that arrives in pieces into lines: a line ends at "\n", "\r" or "\r\n" (a "\r" at the
// end of one piece and a "\n" at the start of the next are one line end). Lines are handed on
// without their ends; `finish` hands on a last line that has no end.

#include "network/HttpClient.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tulvo {

class HttpLineSplitter {
public:
    void feed(QByteArrayView piece, const HttpLineHandler& onLine);
    void finish(const HttpLineHandler& onLine);

private:
    QByteArray m_partial;
    // The last piece ended in "\r": a "\n" opening the next belongs to that line end.
    bool m_afterCarriageReturn = false;
};

} // namespace tulvo
