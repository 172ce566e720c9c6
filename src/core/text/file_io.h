// Whole files, read and written one way everywhere: a read takes the file
// whole or says why not, a write never leaves the file half-written (a
// temporary file in the same folder, moved over the old one), and whether
// something stands at a path is asked here.
#pragma once
#include <windows.h>
#include <string>

// --- what stands at a path ---------------------------------------------------

enum class PathKind {
    Missing,  // nothing there (nor its folder)
    File,
    Folder,
    Unknown,  // the look-up failed for another reason (access denied, ...)
};
// error (when given): the system's error when the answer is Missing or Unknown.
PathKind ProbePath(const std::wstring& path, DWORD* error = nullptr);
// A file (not a folder) stands at path.
bool IsExistingFile(const std::wstring& path);
// Something (a file or a folder) stands at path: the name is taken.
bool IsPathTaken(const std::wstring& path);
// Whether a file (not a folder) stands at path, in `exists`; false when that
// cannot be told (the look-up failed for another reason than a missing file).
bool ProbeFileExists(const std::wstring& path, bool& exists);
// Whether an existing file can be written now: opened for writing while
// others may hold it for reading too (a file another program holds without
// sharing the write, or marked read-only, cannot). A missing file counts as
// writable (the write creates it). False with the system's error code in
// `error` (ERROR_ACCESS_DENIED for a read-only file).
bool ProbeFileWritable(const std::wstring& path, DWORD& error);

// --- reading ------------------------------------------------------------------

// Who may have the file open while it is read. BesideWriters reads a file
// another program is writing (as the profile service does); ReadersOnly
// refuses it (a file still being copied is not taken half).
enum class ReadSharing { BesideWriters, ReadersOnly };

constexpr size_t kMaxWholeFileBytes = size_t{1} << 30;

struct WholeFile {
    bool ok = false;       // read whole
    bool missing = false;  // no such file: not a failure of the file
    DWORD error = 0;       // the system's error when !ok
    std::string bytes;
};
// A file larger than maxBytes is not read (error ERROR_FILE_TOO_LARGE).
WholeFile ReadWholeFile(const std::wstring& path, ReadSharing sharing = ReadSharing::BesideWriters,
                        size_t maxBytes = kMaxWholeFileBytes);

// --- writing ------------------------------------------------------------------

// The step of a whole-file write that failed.
enum class FileWriteStep {
    None,
    Temporary,  // the temporary file could not be made
    Write,      // its bytes could not be written (disk full, ...)
    Move,       // it could not be moved over the target (held open, ...)
};
struct FileWriteResult {
    FileWriteStep failed = FileWriteStep::None;
    DWORD error = 0;  // the system's error of the failed step
    bool ok() const { return failed == FileWriteStep::None; }
};

// The temporary file is the target's path with this suffix; with an empty
// suffix, a fresh "hue*.tmp" name of the target's folder.
constexpr const wchar_t* kWriteTempSuffix = L".hueport-tmp";

// The file holds exactly these bytes afterwards, or (on failure) what it held
// before: they are written and flushed into a temporary file beside it,
// which is then moved over it. A replaced file keeps its creation time (the
// host lists themes by it). Nothing is left behind on failure.
FileWriteResult ReplaceWholeFile(const std::wstring& path, const std::string& bytes,
                                 const wchar_t* tempSuffix = kWriteTempSuffix);
// The same for a file that must not exist yet: a file that appears at the
// path meanwhile wins, and the write fails (at the move).
FileWriteResult WriteNewWholeFile(const std::wstring& path, const std::string& bytes,
                                  const wchar_t* tempSuffix = kWriteTempSuffix);
