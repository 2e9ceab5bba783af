#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace rs {

/// Settings kept in a human-readable file of "KEY=123" lines (and "#" comments).
///
/// Loading: a missing file means defaults. A file that cannot be read or has no good line is
/// never deleted: it is renamed aside (see keptAsidePath()), a warning names both paths and
/// the store starts from defaults. A file with good and bad lines keeps the good values; a
/// copy of it is kept aside and one warning names the first bad line.
///
/// flush() is crash-safe (writeWholeFile()): the values go to a new temporary file of the
/// store's own in the file's folder, which is fsynced, renamed over the old file, and then the
/// folder itself is fsynced. When the file is a symbolic link, the file it leads to is replaced
/// that way, in its own folder, and the link stays. On slow flash the two syncs take longer than a
/// frame; writeInBackground() moves them off the caller's thread. A save never writes a file that
/// loading would refuse: past kMaxFileBytes, keys this program never asked for are left out.
/// Saves that keep failing log one warning, and one line once saving works again.
class FileSettings : public Settings {
public:
    /// The file's name inside the data folder.
    static constexpr const char* kFileName = "settings.txt";
    /// Larger files are treated as corrupt rather than read.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    /// Loads `path` at once (see above).
    explicit FileSettings(std::string path);
    /// Waits for the background writer, if there is one, to save what it was handed.
    ~FileSettings() override;
    FileSettings(const FileSettings&) = delete;
    FileSettings& operator=(const FileSettings&) = delete;
    /// A store at `folder`/settings.txt.
    static std::unique_ptr<FileSettings> inFolder(const std::string& folder);

    int getInt(std::string_view key, int fallback = 0) const override;
    /// Keys must be non-empty and free of '=', '#', whitespace and control characters; others
    /// are refused with a warning (they could not be read back).
    void setInt(std::string_view key, int value) override;
    bool flush() override;

    /// From now on flush() hands the values to a writer thread of the store's own and returns
    /// at once. The writer saves them the same crash-safe way; handed several times before it
    /// gets to them, it saves the newest (never an older set after a newer one). A failed save
    /// is reported (warning, false) by the next flush() or waitForWrites().
    void writeInBackground();
    /// Blocks until everything handed to the writer is saved; false (logged) when a save
    /// failed. Without a writer: true.
    bool waitForWrites();

    const std::string& path() const { return m_path; }
    /// Where an unreadable or corrupt file was moved at load; empty when none was.
    const std::string& keptAsidePath() const { return m_keptAside; }
    static bool isValidKey(std::string_view key);

    /// Parses the file's text into `out`, skipping bad lines. False when there was one, with a
    /// short reason naming the first.
    static bool parse(std::string_view text, std::map<std::string, int, std::less<>>& out,
                      std::string& reason);
    /// The file text for `values`.
    static std::string serialize(const std::map<std::string, int, std::less<>>& values);

private:
    struct Writer;
    void load();
    std::string asideName() const;
    void keepAside(const std::string& why);
    void keepCopyAside(const std::string& text, const std::string& why);
    /// Logs a change between failing and working saves; returns `ok`.
    bool report(bool ok, const std::string& failure);
    /// Leaves out keys nobody asked for until `text` fits; false when it still does not.
    bool fitText(std::string& text);
    /// Writes `text` crash-safely over `path`. False with the warning to log in `failure`.
    static bool save(const std::string& path, const std::string& text, std::string& failure);

    std::string m_path;
    std::string m_keptAside;
    std::map<std::string, int, std::less<>> m_values;
    /// Keys read or written by this program: never left out to make the file fit.
    mutable std::set<std::string, std::less<>> m_used;
    bool m_failing = false;
    /// The old file could not be moved aside: saving would overwrite it, so saving is refused.
    bool m_protectOldFile = false;
    std::unique_ptr<Writer> m_writer;
};

}  // namespace rs
