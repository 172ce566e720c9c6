// Profile (INI) file helpers. This module owns the section buffer format of
// the private-profile service (entries "key=value", each NUL-terminated, the
// list ended by one more NUL) and the cache flush; nothing else in the
// project builds or parses such buffers.
#pragma once
#include <string>
#include <vector>

// raw cut at its first ";" and trimmed of blanks (spaces and tabs).
std::wstring TrimIniInlineComment(const std::wstring& raw);

// Every read below sets unreadable (when given) to whether it could not read
// the file at all (held locked, access denied), as opposed to finding no
// such file, section or key. A section that feeds a rewrite is checked this
// way before anything is written.

// Drops the profile service's cached copy of the file, so the next read sees
// what another process wrote.
void FlushProfileCache(const std::wstring& path);

// Reads a section whole, whatever its size: the buffer grows until the result
// no longer (maybe) fills it. Entries in file order; empty for a missing file,
// a missing section or an empty section.
std::vector<std::wstring> ReadProfileSection(const std::wstring& path, const std::wstring& section,
                                             bool* unreadable = nullptr);

// Reads a section into a buffer of exactly bufferChars characters, cut there
// like the platform's own read. Only for callers that probe presence.
std::vector<std::wstring> ReadProfileSectionLimited(const std::wstring& path, const std::wstring& section,
                                                    size_t bufferChars, bool* unreadable = nullptr);

// The names of every section of the file, in file order.
std::vector<std::wstring> ReadProfileSectionNames(const std::wstring& path, bool* unreadable = nullptr);

// Double-NUL list <-> entries. Parsing stops at the first empty entry.
std::vector<std::wstring> ParseSectionBuffer(const wchar_t* buffer, size_t charsStored);
std::wstring BuildSectionBuffer(const std::vector<std::wstring>& entries);

// NOTE: named apart from the platform's WriteProfileString/WriteProfileSection
// macros (those write win.ini and would silently win): use ReplaceProfileSection
// and WriteProfileValue.
// Replaces the whole section with exactly these entries (an empty list leaves
// a bare header). False when the platform reports failure.
bool ReplaceProfileSection(const std::wstring& path, const std::wstring& section,
                         const std::vector<std::wstring>& entries);
// Removes the section with its header.
bool DeleteProfileSection(const std::wstring& path, const std::wstring& section);

// Single values. ReadProfileString reads into a buffer of bufferChars
// characters (the value is cut to bufferChars - 1).
std::wstring ReadProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue = L"", size_t bufferChars = 260,
                               bool* unreadable = nullptr);
int ReadProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int defaultValue, bool* unreadable = nullptr);
bool WriteProfileValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);
bool DeleteProfileKey(const std::wstring& path, const std::wstring& section, const std::wstring& key);

// Splits "key=value" at the first "="; an entry without "=" has no value.
struct ProfileEntry {
    std::wstring key;
    std::wstring value;
    bool hasEquals = false;
};
ProfileEntry SplitProfileEntry(const std::wstring& entry);

// One key's value among a section's entries (as ReadProfileSection gives
// them), taken the way the profile service gives a single key: the first
// entry whose key matches (letter case and blanks around it aside), one pair
// of outer quotes stripped when the whole value fits, cut to bufferChars - 1
// characters. A line without "=" and an empty value read like a missing key
// (empty). One read of a section then serves every key of it: each call of
// the profile service costs a file open, a whole file's parse when the file
// changed lately.
std::wstring ProfileStringIn(const std::vector<std::wstring>& entries, const std::wstring& key,
                             size_t bufferChars = 260);
// The same for a whole number, as the profile service reads one: blanks
// first, a sign, "0x" (hex), "0o" (octal) or "0b" (binary), then the digits
// up to the first that is none, in 32 bits; defaultValue for an empty value.
int ProfileIntIn(const std::vector<std::wstring>& entries, const std::wstring& key, int defaultValue);

// Creates the file as UTF-16 LE with only the byte-order mark when it does
// not exist, so later profile writes keep characters outside the ANSI code
// page. Existing files are left alone. False when it could not be created.
bool EnsureUnicodeProfileFile(const std::wstring& path);
// Creates a new UTF-16 LE profile file holding one section with these
// entries, byte for byte what EnsureUnicodeProfileFile and a section write
// would leave. False (and nothing left behind) when the file exists already
// or could not be written whole.
bool CreateUnicodeProfileFile(const std::wstring& path, const std::wstring& section,
                              const std::vector<std::wstring>& entries);

// --- encodings ------------------------------------------------------------
// A profile write keeps every character only in a file that is UTF-16 (it
// starts with a byte-order mark); a file without one is read and written in
// the ANSI code page, where a mask like "*.φωτό" comes back as "*.f?t?".

// The file starts with the UTF-16 LE byte-order mark.
bool StartsWithUtf16Bom(const std::wstring& path);
// Whether every entry survives a write into a file in the ANSI code page.
bool FitsAnsiCodePage(const std::vector<std::wstring>& entries);
// The same text, now as UTF-16 LE with byte-order mark: the bytes read in
// the ANSI code page, as the profile service reads them, so no value
// changes. Written beside it and moved over it, never left half-written.
// A file that starts with any byte-order mark is left alone. False (with
// the system's error as last error) when it could not be read or replaced.
bool ConvertAnsiProfileFileToUnicode(const std::wstring& path);
// Makes the file able to hold these entries before they are written: when
// one lies outside the ANSI code page, a file without a byte-order mark is
// converted (ConvertAnsiProfileFileToUnicode) and a missing one created as
// UTF-16. False when that failed: then nothing may be written, or the
// entries would be changed on the way. converted (when given): the file was
// converted or created just now.
bool PrepareProfileFileFor(const std::wstring& path, const std::vector<std::wstring>& entries,
                           bool* converted = nullptr);
