#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rs {

/// What readWholeFile() found.
struct FileRead {
    enum class Outcome {
        Read,      // the whole file was read
        Missing,   // nothing by that name
        NotAFile,  // a FIFO, a device, a folder or a socket: refused unread
        TooLarge,  // more than the bytes allowed
        Failed,    // the system refused the open or the read: `reason` says why
    };
    Outcome outcome = Outcome::Missing;
    /// One short phrase for a log line: "not a regular file", "too large" or the system's own.
    std::string reason;
    /// The size the file told when it was opened: past the bytes allowed when it was refused
    /// for it unread, within them when it grew past them as it was read.
    std::uint64_t toldSize = 0;
};

struct FileText : FileRead {
    /// The whole file when `outcome` is Read, else empty.
    std::string text;
};

/// Reads the regular file at `path` (through symbolic links) whole, up to `maxBytes`. It never
/// blocks: a FIFO or a device in the file's place is refused without being read.
FileText readWholeFile(const std::string& path, std::size_t maxBytes);
/// The same into bytes: `out` holds the whole file when it was read, else nothing.
FileRead readWholeFile(const std::string& path, std::size_t maxBytes,
                       std::vector<std::uint8_t>& out);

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
