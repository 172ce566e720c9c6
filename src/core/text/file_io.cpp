/*
 * Probes, reads and writes whole files through the Win32 file calls. Both public writers run
 * through one helper and differ only in whether its final move may replace an existing target. The
 * existence checks share one attribute look-up that tells a missing path from one that could not
 * be examined. Failures come back as values carrying the system's error code, which has to be
 * fetched before any further call can overwrite it.
 */
#include "core/text/file_io.h"

namespace {

// An invalid name counts as not found too, since no file can stand under it.
bool IsNotFoundError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// The system's error of a failed call, never 0: a failure must not read as
// success in a report.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t sep = path.find_last_of(L"\\/");
    // A bare file name gives ".", so the temporary file lands in the current directory, where the
    // target is.
    return sep == std::wstring::npos ? L"." : path.substr(0, sep);
}

FileWriteResult Failed(FileWriteStep step, DWORD error) {
    FileWriteResult r;
    r.failed = step;
    r.error = error;
    return r;
}

FileWriteResult WriteThroughTemporary(const std::wstring& path, const std::string& bytes, const wchar_t* tempSuffix,
                                      bool replace) {
    std::wstring temp;
    DWORD disposition = CREATE_ALWAYS;
    if (tempSuffix && *tempSuffix) {
        temp = path + tempSuffix;
    } else {
        // The name is made unique by creating the file: opened again below.
        std::wstring name(MAX_PATH, L'\0');
        if (!GetTempFileNameW(FolderOf(path).c_str(), L"hue", 0, name.data()))
            return Failed(FileWriteStep::Temporary, LastErrorOr(ERROR_CANNOT_MAKE));
        // Going through c_str() ends the name at its terminator and drops the rest of the MAX_PATH
        // buffer.
        temp = name.c_str();
        disposition = TRUNCATE_EXISTING;
    }
    // Opened without sharing: a second writer using the same temporary name fails here instead of
    // mixing its bytes in.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = LastErrorOr(ERROR_CANNOT_MAKE);
        // GetTempFileNameW has already created this file, so it must go; with a fixed suffix,
        // whatever stands there may belong to another writer.
        if (disposition == TRUNCATE_EXISTING) DeleteFileW(temp.c_str());
        return Failed(FileWriteStep::Temporary, error);
    }
    DWORD written = 0;
    bool ok = true;
    // Empty content skips the loop and gives an empty file.
    for (size_t at = 0; ok && at < bytes.size(); at += written) {
        // WriteFile takes a 32-bit length, so at most 1 GiB goes out per call: 2.5 GiB is written
        // as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(bytes.size() - at > 0x40000000 ? 0x40000000 : bytes.size() - at);
        ok = WriteFile(h, bytes.data() + at, chunk, &written, nullptr) && written == chunk;
    }
    // Moved into place only once its bytes are on the disk: a crash right
    // after the move must not leave the target empty.
    ok = ok && FlushFileBuffers(h);
    // Taken before the calls below can change the last error; a short write may have set none,
    // hence the fallback.
    const DWORD writeError = ok ? 0 : LastErrorOr(ERROR_WRITE_FAULT);
    if (ok && replace) {
        // The old creation time can only be read while the target still stands; a failure here
        // does not stop the write.
        WIN32_FILE_ATTRIBUTE_DATA old{};
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &old))
            SetFileTime(h, &old.ftCreationTime, nullptr, nullptr);
    }
    // The handle shares nothing, so the file could be neither moved nor deleted while it is open.
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(temp.c_str());
        return Failed(FileWriteStep::Write, writeError);
    }
    // Without the replace flag a file that appeared at the target meanwhile
    // is never overwritten.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temp.c_str(), path.c_str(), flags)) {
        const DWORD error = LastErrorOr(ERROR_WRITE_FAULT);
        DeleteFileW(temp.c_str());
        return Failed(FileWriteStep::Move, error);
    }
    return FileWriteResult();
}

}  // namespace

PathKind ProbePath(const std::wstring& path, DWORD* error) {
    if (error) *error = 0;
    if (path.empty()) {
        if (error) *error = ERROR_INVALID_NAME;
        return PathKind::Missing;
    }
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
    const DWORD lookupError = GetLastError();
    if (error) *error = lookupError;
    return IsNotFoundError(lookupError) ? PathKind::Missing : PathKind::Unknown;
}

// An Unknown answer reads as false here; ProbeFileExists keeps the two apart.
bool IsExistingFile(const std::wstring& path) { return ProbePath(path) == PathKind::File; }

bool IsPathTaken(const std::wstring& path) {
    const PathKind kind = ProbePath(path);
    return kind == PathKind::File || kind == PathKind::Folder;
}

bool ProbeFileExists(const std::wstring& path, bool& exists) {
    const PathKind kind = ProbePath(path);
    // A folder gives false here with a true return: the look-up itself succeeded.
    exists = kind == PathKind::File;
    return kind != PathKind::Unknown;
}

bool ProbeFileWritable(const std::wstring& path, DWORD& error) {
    error = 0;
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return true;
    // Windows refuses to write a read-only file; checked here because not
    // every file system layer enforces the attribute on open.
    if (attrs & FILE_ATTRIBUTE_READONLY) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    // OPEN_EXISTING neither creates nor truncates, so the probe leaves the content alone. The
    // answer holds only for this moment, as the handle is closed at once.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    CloseHandle(h);
    return true;
}

WholeFile ReadWholeFile(const std::wstring& path, ReadSharing sharing, size_t maxBytes) {
    WholeFile file;
    // Leaving out write sharing makes the open fail while another program has the file open for
    // writing.
    const DWORD share = sharing == ReadSharing::ReadersOnly
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        file.error = LastErrorOr(ERROR_OPEN_FAILED);
        file.missing = IsNotFoundError(file.error);
        return file;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
        file.error = LastErrorOr(ERROR_READ_FAULT);
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        // Checked before the buffer is sized, so an oversized file costs no memory; exactly
        // maxBytes is still read.
        file.error = ERROR_FILE_TOO_LARGE;
    } else {
        file.bytes.resize(static_cast<size_t>(size.QuadPart));
        // The size as the file had it when opened; a file cut meanwhile
        // gives what it still holds.
        size_t at = 0;
        // Set before the loop, so an empty file counts as read.
        file.ok = true;
        while (at < file.bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(h, &file.bytes[at], static_cast<DWORD>(file.bytes.size() - at), &got, nullptr)) {
                file.ok = false;
                file.error = LastErrorOr(ERROR_READ_FAULT);
                break;
            }
            if (got == 0) break;
            at += got;
        }
        // A file of 100 bytes cut to 60 during the read ends with 60 bytes and ok still true.
        file.bytes.resize(at);
    }
    CloseHandle(h);
    // A read that broke off must not pass on its partial bytes.
    if (!file.ok) file.bytes.clear();
    return file;
}

FileWriteResult ReplaceWholeFile(const std::wstring& path, const std::string& bytes, const wchar_t* tempSuffix) {
    return WriteThroughTemporary(path, bytes, tempSuffix, true);
}

FileWriteResult WriteNewWholeFile(const std::wstring& path, const std::string& bytes, const wchar_t* tempSuffix) {
    return WriteThroughTemporary(path, bytes, tempSuffix, false);
}
