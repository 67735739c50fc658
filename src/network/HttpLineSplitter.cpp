#include "network/HttpLineSplitter.h"

namespace tulvo {

void HttpLineSplitter::feed(QByteArrayView piece, const HttpLineHandler& onLine)
{
    qsizetype start = 0;
    if (m_afterCarriageReturn && !piece.isEmpty()) {
        if (piece.front() == '\n') start = 1;
        m_afterCarriageReturn = false;
    }
    for (qsizetype index = start; index < piece.size(); ++index) {
        const char byte = piece[index];
        if (byte != '\n' && byte != '\r') continue;
        const QByteArrayView rest = piece.sliced(start, index - start);
        if (m_partial.isEmpty()) {
            onLine(rest);
        } else {
            m_partial += rest;
            onLine(m_partial);
            m_partial.clear();
        }
        if (byte == '\r') {
            if (index + 1 < piece.size()) {
                if (piece[index + 1] == '\n') ++index;
            } else {
                m_afterCarriageReturn = true;
            }
        }
        start = index + 1;
    }
    m_partial += piece.sliced(start);
}

void HttpLineSplitter::finish(const HttpLineHandler& onLine)
{
    if (!m_partial.isEmpty()) onLine(m_partial);
    m_partial.clear();
    m_afterCarriageReturn = false;
}

} // namespace tulvo
