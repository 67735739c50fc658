#include "pinfile/PinnedFileOpening.h"

#include "files/FinderReveal.h"
#include "pin/PinnedContentPayloadResolver.h"
#include "platform/FileWorkspace.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeType>

#include <array>

namespace tulvo {

namespace {

// Content types that a desktop's default handler runs (directly or through a loader such as Wine).
constexpr std::array kProgramTypes{u"application/x-desktop",
                                   u"application/x-executable",
                                   u"application/x-sharedlib",
                                   u"application/x-pie-executable",
                                   u"application/x-ms-dos-executable",
                                   u"application/x-msdownload",
                                   u"application/vnd.microsoft.portable-executable"};

} // namespace

bool PinnedFileOpening::startsAProgram(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(u"desktop", Qt::CaseInsensitive) == 0) return true;
    if (info.isDir()) return false;
    if (info.isFile() && info.isExecutable()) return true;
    const QMimeType type = PinnedDocumentPayloadResolver::contentType(path);
    for (const char16_t* program : kProgramTypes)
        if (type.inherits(QString::fromUtf16(program))) return true;
    return false;
}

PinnedFileOpening::Outcome PinnedFileOpening::open(const SecurityScopedFileAccess& access,
                                                   const QString& path, FileWorkspace& workspace)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return Outcome::refused;
    const bool program = access.withAccess({path}, [&](const auto&) { return startsAProgram(path); });
    if (program) {
        FinderReveal::select(access, path, workspace);
        return Outcome::revealed;
    }
    return FinderReveal::open(access, path, workspace) ? Outcome::opened : Outcome::refused;
}

} // namespace tulvo
