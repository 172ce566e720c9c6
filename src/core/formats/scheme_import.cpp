#include "core/formats/scheme_import.h"
#include "core/text/file_io.h"
#include "core/text/text_rules.h"

#include <cstdio>
#include <set>
#include "core/theme/theme_colors.h"
#include "core/plugin/theme_pool.h"

namespace {

const wchar_t kImportedFolder[] = L"imported";
const wchar_t kTempSuffix[] = L".import-tmp";

// Files the pool holds for other reasons: never taken for a scheme, so they
// are not read at every listing and never logged as refused.
const wchar_t* const kNotSchemes[] = {L".bak-huelens", L".import-tmp", L".ini", L".ico", L".png",
                                      L".txt",         L".md",         L".log", L".tmp"};

std::wstring ExtensionOf(const std::wstring& fileName) {
    const size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? std::wstring() : fileName.substr(dot);
}

std::wstring StemOf(const std::wstring& fileName) {
    const size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

void Log(ImportLogFn log, const std::wstring& line) {
    if (log) log(L"Import: " + line);
}

using FoundFile = PoolFile;

bool SameColors(const TermColors& a, const TermColors& b) {
    for (const TermColorField& f : GetTermColorFields()) {
        if (a.*f.member != b.*f.member) return false;
    }
    return true;
}

enum class Placed { Written, Existing, Failed };

// <name>.json, a new file written whole or not at all (one that appeared
// meanwhile wins); when a theme of that name has other colours,
// "<name> (<format>).json", then "<name> (<format>) 2.json" and so on.
// The reset entry's name "! Reset" is taken as well: such a scheme starts at
// "! Reset (<format>)".
// writeError: the system's error when the theme could not be written.
Placed PlaceTheme(const std::wstring& poolDir, const ForeignScheme& scheme, const wchar_t* format,
                  std::wstring& placedAs, DWORD& writeError) {
    const std::wstring base = MakePlainThemeName(scheme.name);
    const std::string text = ThemeJsonText(scheme);
    for (int n = IsResetEntryName(base) ? 1 : 0; n < 100; ++n) {
        std::wstring name = base;
        if (n >= 1) name += std::wstring(L" (") + format + L")";
        if (n >= 2) name += L" " + std::to_wstring(n);
        const std::wstring path = poolDir + L"\\" + name + L".json";
        placedAs = name;
        if (IsPathTaken(path)) {
            std::vector<InvalidEntry> ignored;
            if (SameColors(ParseTermColors(ReadJsonFileAsUtf8(path), ignored), scheme.colors))
                return Placed::Existing;
            continue;
        }
        const FileWriteResult written = WriteNewWholeFile(path, text, kTempSuffix);
        writeError = written.error;
        return written.ok() ? Placed::Written : Placed::Failed;
    }
    return Placed::Failed;
}

// Into imported\, under its own name or, when that is taken, "<stem> (2)<ext>".
bool MoveOriginal(const std::wstring& poolDir, const std::wstring& fileName, std::wstring& movedTo) {
    const std::wstring folder = poolDir + L"\\" + kImportedFolder;
    CreateDirectoryW(folder.c_str(), nullptr);
    const size_t dot = fileName.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::wstring ext = stem.size() == fileName.size() ? std::wstring() : fileName.substr(dot);
    for (int n = 1; n < 1000; ++n) {
        movedTo = n == 1 ? fileName : stem + L" (" + std::to_wstring(n) + L")" + ext;
        const std::wstring target = folder + L"\\" + movedTo;
        if (IsPathTaken(target)) continue;
        return MoveFileExW((poolDir + L"\\" + fileName).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    return false;
}

std::string ToUtf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::string JsonEscaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// A theme file of the user named like the reset entry: the entry name is
// the system's own, so the theme moves to "! Reset (Theme)" (then
// "... 2", ...), with its settings file when the new name has none. Until
// the move succeeds the listing leaves the file out.
void RenameResetNamedTheme(const std::wstring& poolDir, const std::wstring& fileName, ImportLogFn log,
                           ImportCounts& counts) {
    counts.notThemes.push_back(fileName);
    for (int n = 1; n < 100; ++n) {
        const std::wstring name =
            std::wstring(GetResetEntryName()) + L" (Theme)" + (n > 1 ? L" " + std::to_wstring(n) : std::wstring());
        const std::wstring target = poolDir + L"\\" + name + L".json";
        if (IsPathTaken(target)) continue;
        if (!MoveFileExW((poolDir + L"\\" + fileName).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            Log(log, L"'" + fileName + L"' nicht umbenannt (Fehler " + std::to_wstring(GetLastError()) + L"): '" +
                         GetResetEntryName() + L"' ist der Name des Eintrags zum Zuruecksetzen");
            return;
        }
        const std::wstring active = poolDir + L"\\active\\";
        const std::wstring oldIni = active + StemOf(fileName) + L".active.ini";
        const std::wstring newIni = active + name + L".active.ini";
        if (IsPathTaken(oldIni) && !IsPathTaken(newIni)) MoveFileExW(oldIni.c_str(), newIni.c_str(), 0);
        ++counts.filesRenamed;
        Log(log, L"'" + fileName + L"' umbenannt in '" + name + L".json': '" + GetResetEntryName() +
                     L"' ist der Name des Eintrags zum Zuruecksetzen");
        return;
    }
}

// What happened to one file, for its log line.
void ImportOne(const std::wstring& poolDir, const FoundFile& file, const SchemeFormat& format,
               const std::string& bytes, ImportLogFn log, ImportCounts& counts) {
    // A scheme list left in the pool is no theme, whatever becomes of it.
    const bool json = SameTextIgnoringCase(ExtensionOf(file.name), L".json");
    // Ghostty's files are named after their scheme, dots included
    // ("Hopscotch.256"): the whole name is the name.
    const bool namedWhole = std::wstring(format.extensions) == L"*";
    const FormatReadResult read = format.read(bytes, namedWhole ? file.name : StemOf(file.name));
    if (!read.refusal.empty() || read.schemes.empty()) {
        ++counts.filesRefused;
        if (json) counts.notThemes.push_back(file.name);
        Log(log, L"'" + file.name + L"' abgelehnt (" + format.name + L"): " +
                     (read.refusal.empty() ? std::wstring(L"kein Schema") : read.refusal));
        return;
    }
    std::wstring done;
    bool allPlaced = true;
    for (const ForeignScheme& scheme : read.schemes) {
        std::wstring placedAs;
        DWORD writeError = 0;
        const Placed placed = PlaceTheme(poolDir, scheme, format.name, placedAs, writeError);
        if (IsResetEntryName(MakePlainThemeName(scheme.name)) && placed != Placed::Failed) {
            Log(log, L"'" + file.name + L"': Schema '" + scheme.name + L"' heisst '" + placedAs + L"': '" +
                         GetResetEntryName() + L"' ist der Name des Eintrags zum Zuruecksetzen");
        }
        switch (placed) {
        case Placed::Written:
            ++counts.themesWritten;
            done += L" '" + placedAs + L"'";
            break;
        case Placed::Existing:
            ++counts.themesExisting;
            done += L" '" + placedAs + L"' (schon vorhanden)";
            break;
        case Placed::Failed:
            allPlaced = false;
            done += L" '" + placedAs + L"' (Fehler " + std::to_wstring(writeError) + L", nicht geschrieben)";
            break;
        }
    }
    for (const std::wstring& skipped : read.skipped) Log(log, L"'" + file.name + L"': ausgelassen: " + skipped);
    if (!allPlaced) {
        // Left in place: the next listing tries again, and finds the schemes
        // that did go in as already there.
        ++counts.filesRefused;
        if (json) counts.notThemes.push_back(file.name);
        Log(log, L"'" + file.name + L"' (" + format.name + L") unvollstaendig:" + done);
        return;
    }
    std::wstring movedTo;
    if (MoveOriginal(poolDir, file.name, movedTo)) {
        ++counts.filesImported;
        Log(log, L"'" + file.name + L"' (" + format.name + L") ->" + done + L"; Original in " + kImportedFolder +
                     L"\\" + movedTo);
    } else {
        // Tried again at the next listing, which finds its themes in place.
        const DWORD error = GetLastError();
        if (json) counts.notThemes.push_back(file.name);
        Log(log, L"'" + file.name + L"' (" + format.name + L") ->" + done + L"; Original nicht verschoben (Fehler " +
                     std::to_wstring(error) + L")");
    }
}

}  // namespace

std::wstring MakePlainThemeName(const std::wstring& name) {
    std::wstring out;
    for (const wchar_t c : name) {
        const bool bad = c < 0x20 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos;
        out += bad ? L'_' : c;
    }
    while (!out.empty() && (out.back() == L'.' || out.back() == L' ')) out.pop_back();
    while (!out.empty() && out.front() == L' ') out.erase(0, 1);
    // Room for " (<format>) 99.json" and the pool's path within MAX_PATH.
    if (out.size() > 120) out.resize(120);
    if (out.empty() || out == L"." || out == L"..") return L"Import";
    const size_t deviceEnd = DeviceNameEnd(out);
    if (deviceEnd != std::wstring::npos) out.insert(deviceEnd, L"_");
    return out;
}

std::string ThemeJsonText(const ForeignScheme& scheme) {
    std::string text = "{\n  \"name\": \"" + JsonEscaped(ToUtf8(scheme.name)) + "\"";
    for (const TermColorField& f : GetTermColorFields()) {
        const COLORREF c = scheme.colors.*f.member;
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
        text += ",\n  \"" + ToUtf8(f.jsonKey) + "\": \"" + hex + "\"";
    }
    return text + "\n}\n";
}

ImportCounts ImportForeignSchemes(const std::wstring& poolDir, const PoolSearchResult& found, ImportLogFn log) {
    ImportCounts counts;
    for (const FoundFile& file : found.files) {
        try {
            const std::wstring ext = ExtensionOf(file.name);
            bool notScheme = false;
            for (const wchar_t* n : kNotSchemes) notScheme = notScheme || SameTextIgnoringCase(ext, n);
            if (notScheme) continue;
            const bool json = SameTextIgnoringCase(ext, L".json");
            if (json && IsResetEntryName(StemOf(file.name))) {
                RenameResetNamedTheme(poolDir, file.name, log, counts);
                continue;
            }
            if (json) {
                // A theme seen before is never read for this: only a new file
                // can be a settings file that has not been imported yet.
                if (found.activeHas(StemOf(file.name) + L".active.ini")) continue;
            }
            if (file.size > kMaxForeignFileBytes) {
                if (json) continue;  // an ordinary theme's business
                ++counts.filesRefused;
                Log(log, L"'" + file.name + L"' uebersprungen: groesser als " +
                             std::to_wstring(kMaxForeignFileBytes / 1024) + L" KB (" + std::to_wstring(file.size) +
                             L" Bytes)");
                continue;
            }
            // A file another program holds open for writing is refused, not
            // waited for (it may still be being copied).
            const WholeFile read = ReadWholeFile(poolDir + L"\\" + file.name, ReadSharing::ReadersOnly,
                                                 kMaxForeignFileBytes);
            if (!read.ok) {
                if (json) continue;
                ++counts.filesRefused;
                Log(log, L"'" + file.name + L"' nicht lesbar (Fehler " + std::to_wstring(read.error) + L")");
                continue;
            }
            const std::string& bytes = read.bytes;
            if (json && !HasSchemesArray(bytes)) continue;  // a theme like any other
            const SchemeFormat* format = FindSchemeFormat(file.name, bytes);
            if (!format) {
                // Extensionless files are Ghostty's; others with an extension
                // of their own are not ours to judge.
                if (ext.empty()) {
                    ++counts.filesRefused;
                    Log(log, L"'" + file.name + L"' abgelehnt: kein bekanntes Schema-Format");
                }
                continue;
            }
            ImportOne(poolDir, file, *format, bytes, log, counts);
        } catch (...) {
            ++counts.filesRefused;
            if (SameTextIgnoringCase(ExtensionOf(file.name), L".json")) counts.notThemes.push_back(file.name);
            Log(log, L"'" + file.name + L"' abgelehnt: interner Fehler");
        }
    }
    return counts;
}
