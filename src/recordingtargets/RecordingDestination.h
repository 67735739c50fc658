#pragma once

// Where finished recordings go and what they are called, and recording durations as people read
// them. Recordings share the save folder of screenshots (the same settings, the same default:
// the product's folder inside the Pictures folder), which CaptureSaveFolder looks after.
//
// A recording never replaces a file: its name is unique only to the second, so the file is made
// with createFreeFile(), which takes the next numbered name ("… 2.mp4") when one is taken.
//
// The name functions are pure and any thread may call them; what reads or writes the settings runs
// on the main thread, like the settings service.

#include "capture/CaptureSaveFolder.h"
#include "recordingtypes/RecordingError.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <expected>
#include <utility>

namespace tulvo {

class BuildTarget;
class SettingsService;

class RecordingDestination {
public:
    // The settings keys of the save folder, shared with screenshots.
    static constexpr char kSaveFolderBookmarkKey[] = "capture.saveFolderBookmark";
    static constexpr char kSaveFolderKey[] = "capture.saveFolder";
    // Numbered names tried after the plain one before a new file gives up: " 2" up to this.
    static constexpr int kMaxNumberedNames = 999;

    // Over the save folder of captures (CaptureSaveFolder::captures in the application).
    explicit RecordingDestination(CaptureSaveFolder folder) : m_folder(std::move(folder)) {}

    const CaptureSaveFolder& folder() const { return m_folder; }

    // Runs `body` with the save folder opened (the default folder, created, when the chosen one is
    // unusable) and ends the access afterwards, also when the body throws; see
    // CaptureSaveFolder::withFolder.
    template <typename Body> auto withSaveFolder(SettingsService& settings, Body&& body) const
    {
        return m_folder.withFolder(settings, std::forward<Body>(body));
    }
    // The folder recordings go to now, without opening or creating it: the chosen one when its
    // bookmark resolves, else the default.
    QUrl configuredSaveFolder(SettingsService& settings) const { return m_folder.configuredURL(settings); }
    // The default folder, created with its missing parents.
    std::expected<QUrl, CaptureFolderError> defaultFolder() const { return m_folder.createdDefaultURL(); }
    // The default folder, not created.
    QUrl defaultMoviesFolder() const { return m_folder.defaultURL(); }
    bool hasCustomSaveFolder(SettingsService& settings) const { return m_folder.hasCustomFolder(settings); }
    // Chooses the folder; false (logged) when it cannot be bookmarked, and the previous choice stays.
    bool setSaveFolder(const QUrl& folder, SettingsService& settings) const
    {
        return m_folder.setFolder(folder, settings);
    }
    // Forgets the choice (both keys): the default folder applies again.
    void resetSaveFolder(SettingsService& settings) const { m_folder.reset(settings); }

    // "<Product> Recording yyyy-MM-dd at HH.mm.ss.<ext>", the moment in `timeZone` on a 24-hour clock
    // with the same digits for every locale, e.g. "Tulvo Recording 2025-03-03 at 14.05.09.mp4".
    static QString fileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone);
    static QString fileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone,
                            const BuildTarget& target);
    // The same with " Audio " in place of " Recording ".
    static QString audioFileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone);
    static QString audioFileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone,
                                 const BuildTarget& target);

    // "m:ss" of `seconds` rounded to the whole second (halves up); minutes are not wrapped into hours
    // ("62:05"); negative and non-finite values read as 0.
    static QString durationString(double seconds);

    // Makes a new, empty file in `folder` named `fileName`, else the first free numbered name
    // (numberedFileName() of RecordingFiles.h), without
    // ever opening or replacing what is there (a file, a folder, a link); the new file's path. The
    // caller then fills it (or renames a finished file of the same folder over it) and deletes it when
    // the recording cannot be delivered. An error when `fileName` is not a plain file name, when every
    // name up to kMaxNumberedNames is taken, or when the folder refuses the file (the system's reason).
    static std::expected<QString, RecordingError> createFreeFile(const QString& folder,
                                                                 const QString& fileName);

private:
    CaptureSaveFolder m_folder;
};

} // namespace tulvo
