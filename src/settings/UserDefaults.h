#pragma once

// The program's typed key-value store of user preferences, kept in one JSON file.
//
// A value is a Boolean, a 64-bit integer, a double, a text or data; the kinds stay apart in memory
// and in the file. Beside the user's values there is a registration domain of defaults that is never
// written to the file: a read gives the user's value, else the registered one. The typed reads
// convert between kinds the way platform preference stores do (see the accessors), so callers that
// need to tell a stored text "7" from the integer 7 look at `objectForKey`.
//
// Every setter changes the value in memory at once, and the file is written (atomically, mode 0600,
// in a folder made 0700) whole with the latest values: at once on the calling thread, or, once the
// store writes in the background (writeInBackground), on a serial queue of the background executor,
// where changes made before a queued write starts are written together in that one write. Inside a
// `Batch` nothing is written until the outermost batch ends. A write that fails is logged (the file's
// name and the reason, never a value) and tried again at the next change or flush. A file that cannot be read
// or parsed is never overwritten: before the first write it is moved aside to "<name>.unreadable". So is a
// file larger than `kMaxFileBytes` or nested deeper than `kMaxNestingDepth`, and a symbolic link that leads
// out of the file's folder or to nothing: the link itself is moved aside, and nothing is ever written
// through it. Entries of the file that this version does not understand are written back as the text
// they were.
//
// Meant for the main thread; a lock inside makes occasional use from other threads safe. Reads never
// wait for the file to be written.

#include "core/Lifetime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace tulvo {

class BackgroundExecutor;
class SerialQueue;

class UserDefaults {
public:
    using Value = std::variant<bool, std::int64_t, double, QString, QByteArray>;
    using Dictionary = std::map<QString, Value>;

    // A settings file beyond either limit is treated as unreadable.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    // Levels of arrays and objects, the file's own object being the first.
    static constexpr int kMaxNestingDepth = 64;

    // A store over the file at `filePath`, read now. A missing file is an empty store.
    explicit UserDefaults(QString filePath);
    ~UserDefaults();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The file of the user's own store, which the application opens once at start-up:
    // "settings.json" in the product's folder of $XDG_CONFIG_HOME.
    static QString standardFilePath();

    QString filePath() const;

    // From now on the file is written on a serial queue over `executor` (which must outlive that use)
    // instead of on the calling thread; with none, at once again. What is pending is written first.
    void writeInBackground(BackgroundExecutor* executor);
    // Writes what is pending now, on the calling thread, after a background write under way ends.
    void flush();

    // Adds (or replaces) registered defaults. Never written to the file.
    void registerDefaults(const Dictionary& values);

    // The user's value, else the registered one, else nothing.
    std::optional<Value> objectForKey(const QString& key) const;
    // Booleans as they are; numbers are true when not zero; a text is true when it reads "yes" or
    // "true" (any case) or begins with a non-zero integer; data and a missing key are false.
    bool boolForKey(const QString& key) const;
    // Integers as they are; Booleans 0 or 1; doubles truncated toward zero (clamped, NaN 0); a text by
    // its leading integer (0 when it has none, clamped when too large); data and a missing key 0.
    std::int64_t integerForKey(const QString& key) const;
    // Doubles as they are; integers and Booleans converted; a text by its leading decimal number (0
    // when it has none); data and a missing key 0.
    double doubleForKey(const QString& key) const;
    // Texts as they are; numbers as their text (Booleans "1" and "0"); data and a missing key nothing.
    std::optional<QString> stringForKey(const QString& key) const;
    // Data only.
    std::optional<QByteArray> dataForKey(const QString& key) const;

    // The user's own value only, ignoring registered defaults.
    std::optional<Value> persistentObjectForKey(const QString& key) const;
    // The keys of the user's own values, sorted.
    QStringList persistentKeys() const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, std::int64_t value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setObject(const QString& key, const Value& value);
    void removeObject(const QString& key);

    // Collects the writes of its lifetime into one write of the file. Batches nest; the outermost
    // one writes, and only when something changed.
    class Batch {
    public:
        explicit Batch(UserDefaults& defaults);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefaults& m_defaults;
    };

    // The conversions of the typed reads, for one value.
    static bool boolValue(const Value& value);
    static std::int64_t integerValue(const Value& value);
    static double doubleValue(const Value& value);
    static std::optional<QString> stringValue(const Value& value);

private:
    std::optional<Value> objectLocked(const QString& key) const;
    void set(const QString& key, std::optional<Value> value);
    // Starts the write of a change made outside any batch: queued, or done at once.
    void changed();
    void load();
    // Writes the latest values if something changed since the last write.
    void writePending();
    bool moveUnreadableFileAsideLocked();
    static void ensureFolder(const QString& folder);

    // Held for a whole write, from taking the values to the file's commit, so that writes reach the
    // file in the order their values were taken; taken before `m_lock`, never after it.
    std::mutex m_fileLock;
    mutable std::mutex m_lock;
    QString m_filePath;
    Dictionary m_values;
    Dictionary m_registered;
    // Entries of the file in a form this version does not know: their JSON text as it was in the
    // file, written back untouched.
    std::map<QString, QByteArray> m_unknownEntries;
    bool m_fileUnreadable = false;
    int m_batchDepth = 0;
    bool m_dirty = false;
    // A queued write has not taken the values yet: a change needs no other.
    bool m_writeQueued = false;
    // Under m_fileLock.
    bool m_saveFailureLogged = false;
    // Destroyed first: its destructor runs the writes still queued while the values are there.
    std::unique_ptr<SerialQueue> m_writer;
    // The queued writes run only while the store is there (the destructor drains them first).
    Lifetime m_lifetime;
};

} // namespace tulvo
