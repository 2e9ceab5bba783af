#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rs {

/// What readWholeFile() found.
struct FileText {
    enum class Outcome {
        Read,      // `text` holds the whole file
        Missing,   // nothing by that name
        NotAFile,  // a FIFO, a device, a folder or a socket: refused unread
        TooLarge,  // more than the bytes allowed
        Failed,    // the system refused the open or the read: `reason` says why
    };
    Outcome outcome = Outcome::Missing;
    std::string text;
    /// One short phrase for a log line: "not a regular file", "too large" or the system's own.
    std::string reason;
};

/// Reads the regular file at `path` (through symbolic links) whole, up to `maxBytes`. It never
/// blocks: a FIFO or a device in the file's place is refused without being read.
FileText readWholeFile(const std::string& path, std::size_t maxBytes);

/// What writeWholeFile() did.
struct FileWrite {
    enum class Outcome {
        Written,          // the file holds the text, and so will it after a crash
        Failed,           // the old file is as it was: `reason` says why ("rename: ...")
        FolderNotSynced,  // the file holds the text, but a crash may yet bring back the old one
    };
    Outcome outcome = Outcome::Failed;
    std::string reason;
    bool written() const { return outcome == Outcome::Written; }
};

/// Replaces the file at `path` with `text`, whole or not at all, also across a crash: the text
/// goes to a new temporary file of its own beside the file ("<file>.tmp-<pid>-<n>", made with
/// O_EXCL and O_NOFOLLOW, so that nothing planted at such a name is ever written through), is
/// fsynced, renamed over the file, and the folder is fsynced. When `path` is a symbolic link,
/// the file it leads to is replaced that way, in its own folder, and the link stays. Only a
/// regular file (or none) is replaced: a FIFO or a device at the end of the links is refused.
/// A first write gets the usual mode; a later one keeps the mode of the file it replaces.
FileWrite writeWholeFile(const std::string& path, std::string_view text);

/// Makes the new file `path` holding `text`, fsynced, readable by its owner alone. It never
/// opens a file that exists nor goes through a link. False (errno set) when it cannot, and
/// then nothing is left by that name.
bool createWholeFile(const std::string& path, std::string_view text);

/// fsyncs the folder that holds `path`, so that a rename or a new name in it survives a crash.
bool syncFolderOf(const std::string& path);

/// Removes the temporary files that writes of `path` killed part way left beside the file it
/// leads to. Only names of that form are touched (and "<file>.tmp", which older versions of
/// the settings store used); a link is removed, never followed; and a file of a write still
/// running in another process is left to it.
void removeStaleTemporaries(const std::string& path);

}  // namespace rs
