#pragma once

// The one mapping between X11 selection targets and the type identifiers the history stores.
// Pure logic: the clipboard layer asks it which targets to read, turns the bytes it fetched into
// items with it, and asks it which targets to offer for a write.

#include "platform/GeneralPasteboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tulvo::MimeTypeTable {

// The desktop's convention for a concealed copy: this target with the data "secret".
inline const QString passwordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

// How the bytes of a target become the data of its type.
enum class TargetDecoding {
    verbatim,         // the bytes as they are
    latin1Text,       // ISO-8859-1 text, converted to UTF-8
    html,             // HTML; UTF-16 with a byte-order mark is converted to UTF-8
    uriList,          // text/uri-list: one item per URI
    gnomeCopiedFiles, // "copy" or "cut", then one URI per line: one item per URI
};

// One target that may be read, and the type its data becomes.
struct TargetRead {
    QString target;
    QString uti;
    TargetDecoding decoding = TargetDecoding::verbatim;
    // Where the owner listed the target; the types of an item keep the owner's order.
    qsizetype position = 0;

    bool operator==(const TargetRead&) const = default;
};

// One type, offered under several targets: the first candidate that delivers data is the only one
// read.
struct ReadChoice {
    std::vector<TargetRead> candidates;

    bool operator==(const ReadChoice&) const = default;
};

struct ReadPlan {
    // The first do-not-record marker offered: the copy is marked and none of its data is read.
    std::optional<QString> marker;
    // The password-manager hint is offered: read it first, and when it conceals the copy read
    // nothing else.
    bool readsPasswordHint = false;
    // The types to read, in the owner's order of their first offered target.
    std::vector<ReadChoice> choices;

    bool operator==(const ReadPlan&) const = default;
};

// What to read of a clipboard whose owner offers these targets (in the owner's order).
ReadPlan planRead(const QStringList& offeredTargets);

// Every target name a read looks for, and the ones owners commonly offer beside them: known before
// the first copy, the first read asks the display nothing about names.
QStringList targetsKnownInAdvance();

// Whether the password-manager hint's data marks the copy as concealed.
bool hintConceals(const QByteArray& hintData);

struct FetchedTarget {
    TargetRead read;
    QByteArray data;
};

// The items of a copy from the targets that delivered data. Each URI of a URI list becomes its
// own item ("public.file-url" for file URIs, "public.url" for others); the first item also holds
// every other type. Types appear in the owner's order.
std::vector<GeneralPasteboard::Item> assembleItems(const std::vector<FetchedTarget>& fetched);

// One target offered by a write: its name, the type name of its property, and its data.
struct TargetData {
    QString target;
    QString type;
    QByteArray data;

    bool operator==(const TargetData&) const = default;
};

// The targets that offer these items, each target once (the first item holding a type wins; file
// and other URLs of all items are gathered into one URI list). Types without a target are left out.
// URLs without any plain text beside them are offered as text too (local files as their paths),
// after the URI list, so text fields can paste them.
std::vector<TargetData> targetsForWrite(const std::vector<GeneralPasteboard::Item>& items);

} // namespace tulvo::MimeTypeTable
