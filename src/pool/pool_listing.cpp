#include "pool/pool_listing.h"

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include "core/text/file_failures.h"
#include "core/text/file_io.h"
#include "core/text/folder_search.h"
#include "core/text/text_files.h"
#include "core/plugin/theme_pairs.h"
#include "core/text/text_rules.h"
#include "core/plugin/theme_pool.h"
#include "pool/theme_icons.h"

namespace {

// The whole search result first, then the work: renaming files while the
// search is still open could let it report a renamed file a second time.
// Every file of the pool (theme files and, for the import, files of other
// formats).
std::vector<FolderEntry> SearchPool(const std::wstring& poolDir) {
    DWORD error = 0;
    std::vector<FolderEntry> found = SearchFolder(poolDir, L"*", &error);
    // A pool that is not there yet is made by the caller; one that cannot
    // be searched lists nothing (or not all), and that is said.
    if (error != 0 && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        NoteFileFailure(found.empty() ? L"Theme-Ordner nicht lesbar - Liste leer"
                                      : L"Theme-Ordner nicht ganz lesbar - Liste unvollstaendig",
                        poolDir, error);
    }
    std::vector<FolderEntry> files;
    for (FolderEntry& entry : found) {
        if (!entry.IsFolder()) files.push_back(std::move(entry));
    }
    return files;
}

// What a search for "*.json" finds: the extension in any letter case.
bool IsThemeFileName(const std::wstring& fileName) { return EndsWithIgnoringCase(fileName, L".json"); }



// Names in the active folder, upper-cased, with their sizes: one search
// instead of two existence checks per theme, which under Wine cost more than
// reading the theme file itself. A name missed here only means more work: the
// steps that create files check again for themselves.
class FolderNames {
public:
    explicit FolderNames(const std::wstring& dir) {
        for (const FolderEntry& entry : SearchFolder(dir, L"*"))
            names_[FoldCase(entry.name)] = Found{entry.size, entry.lastWriteTime, entry.IsFolder()};
    }
    bool Has(const std::wstring& name) const { return names_.count(FoldCase(name)) != 0; }
    enum class Match { kMissing, kSame, kOther };
    // A file of that size and last write time, one of another size or time,
    // or none; a folder of that name counts as the same (it is left alone).
    Match FileMatch(const std::wstring& name, ULONGLONG size, const FILETIME& time) const {
        const auto it = names_.find(FoldCase(name));
        if (it == names_.end()) return Match::kMissing;
        const Found& f = it->second;
        if (f.isFolder) return Match::kSame;
        const bool same = f.size == size && f.lastWriteTime.dwLowDateTime == time.dwLowDateTime &&
                          f.lastWriteTime.dwHighDateTime == time.dwHighDateTime;
        return same ? Match::kSame : Match::kOther;
    }

private:
    struct Found {
        ULONGLONG size;
        FILETIME lastWriteTime;
        bool isFolder;
    };
    std::map<std::wstring, Found> names_;
};

// What listings learned of each theme file while the plug-in stays loaded
// (the host keeps it loaded): its dark or light class, keyed by what the
// directory search reports anyway. A theme file whose size and last write
// time are unchanged is not opened again; one edited (the viewer writes a new
// file and moves it into place), replaced, renamed or removed no longer
// matches and is read again. One pool per plug-in, so the cache holds the
// last pool listed and only the files that listing saw.
struct KnownThemeFile {
    ULONGLONG size = 0;
    FILETIME lastWriteTime{};
    bool isDark = false;
    // A light/dark pair, whose icon shows its members' colours.
    bool isPair = false;
    ThemePairMembers pair;
};

struct KnownPool {
    std::wstring poolKey;  // upper-cased pool folder
    std::map<std::wstring, KnownThemeFile> files;  // by upper-cased file name
};

SRWLOCK g_knownPoolLock = SRWLOCK_INIT;
KnownPool g_knownPool;

bool SameFileTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Dark or light from the theme file's own background, without loading the
// theme: what a listing needs for themes it has seen before. A file without
// a background may be a pair: its members are noted.
KnownThemeFile ReadKnownThemeFile(const std::wstring& themePath) {
    KnownThemeFile file;
    const std::wstring text = ReadJsonFileAsUtf8(themePath);
    COLORREF bg = RGB(0x80, 0x80, 0x80);
    std::wstring value;
    if (ExtractJsonStringValue(text, L"background", value)) {
        COLORREF parsed;
        if (ParseHexColorStrict(value, parsed)) bg = parsed;
    } else {
        file.isPair = ParseThemePair(text, file.pair);
    }
    file.isDark = ClassifyIsDark(bg);
    return file;
}


// A theme the listing has to prepare: its settings file made, its icon drawn.
struct NewThemeWork {
    size_t entryIndex = 0;
    bool isNew = false;
    bool iconMissing = false;
    bool iconBroken = false;
    bool pairIconLeft = false;  // may be a light/dark pair: its icon waits for the others
    FILETIME themeTime{};       // the theme file's last write time, which its icon carries
};

void PrepareNewTheme(const std::wstring& pluginDir, NewThemeWork& item, ThemeListEntry& entry,
                     std::unique_ptr<IconCanvas>& canvas) {
    const std::wstring& displayName = entry.displayName;
    // A theme file held open by another program (or still being copied) is
    // not drawn from fallback colours: it stays new and iconless, and the
    // listing after it can be read prepares it.
    std::wstring text;
    const std::wstring themePath = GetThemeFilePath(pluginDir, displayName);
    if (themePath.empty() || !TryReadFileAsUtf8(themePath, text)) {
        item.iconMissing = false;
        std::vector<InvalidEntry> ignored;
        entry.isDark = ClassifyIsDark(ParseTermColors(std::wstring(), ignored).background);
        return;
    }
    // The search has told what exists: under Wine every look-up of a missing
    // name searches the whole folder (1,200 files for 600 themes), so the new
    // files are simply created, failing safely should one have appeared
    // meanwhile.
    bool freshSettings = false;
    if (item.isNew) {
        const std::wstring iniPath = GetActiveIniPath(pluginDir, displayName);
        freshSettings = !iniPath.empty() && CreateActiveIni(iniPath);
    }
    const LoadedTheme theme = LoadThemeWithSettings(pluginDir, displayName, freshSettings, &text);
    entry.isDark = theme.isDark;
    if (!item.iconMissing) return;
    // A light/dark pair's icon shows both members. Only a file without any
    // of the twenty colours can be one (the others are not read again to
    // find out); it is drawn after the rest, whose settings files its
    // members may be.
    if (theme.invalidEntries.size() >= GetTermColorFields().size()) {
        item.pairIconLeft = true;
        return;
    }
    if (!canvas) canvas.reset(new IconCanvas());
    WriteThumbnailIcon(*canvas, pluginDir, displayName, theme.colors,
                       item.iconBroken ? IconWrite::kReplace : IconWrite::kNewOnly, &item.themeTime);
}

// New themes are independent of each other: a first listing of a large pool
// spreads them over the processors (drawing the icons is most of the work;
// each thread has its own drawing canvas). The entries stay in the order of
// the search.
void PrepareNewThemes(const std::wstring& pluginDir, std::vector<NewThemeWork>& work,
                      std::vector<ThemeListEntry>& list) {
    const size_t kThemesPerThread = 32;  // below that a thread costs more than it saves
    size_t threads = std::thread::hardware_concurrency();
    if (threads > 4) threads = 4;
    if (threads > work.size() / kThemesPerThread) threads = work.size() / kThemesPerThread;
    if (threads < 1) threads = 1;

    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        std::unique_ptr<IconCanvas> canvas;  // made when the first icon is drawn
        for (size_t i = next++; i < work.size(); i = next++) {
            try {
                PrepareNewTheme(pluginDir, work[i], list[work[i].entryIndex], canvas);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (...) {
            break;  // no thread: this one does all the work
        }
    }
    run();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);

    std::unique_ptr<IconCanvas> canvas;
    for (const NewThemeWork& item : work) {
        if (!item.pairIconLeft) continue;
        const ThemeListEntry& entry = list[item.entryIndex];
        if (!canvas) canvas.reset(new IconCanvas());
        const IconWrite mode = item.iconBroken ? IconWrite::kReplace : IconWrite::kNewOnly;
        if (!DrawThemePairIcon(*canvas, pluginDir, entry.displayName, mode, &item.themeTime)) {
            const LoadedTheme theme = LoadThemeWithSettings(pluginDir, entry.displayName, false);
            WriteThumbnailIcon(*canvas, pluginDir, entry.displayName, theme.colors, mode, &item.themeTime);
        }
    }
}

}  // namespace

std::vector<ThemeListEntry> ListAvailableThemes(const std::wstring& pluginDir, ImportLogFn importLog) {
    std::vector<ThemeListEntry> list;
    const std::wstring poolDir = GetThemesPoolDir(pluginDir);
    CreateDirectoryW(poolDir.c_str(), nullptr);
    std::vector<FolderEntry> found = SearchPool(poolDir);
    const std::wstring activeDir = GetActiveDir(pluginDir);
    const FolderNames active(activeDir);

    // Schemes in other formats become themes first, so this listing shows
    // them; the import works on what these searches found.
    std::set<std::wstring> notThemes;  // upper-cased file names
    {
        PoolSearchResult forImport;
        for (const FolderEntry& hit : found) forImport.files.push_back(PoolFile{hit.name, hit.size});
        forImport.activeHas = [&active](const std::wstring& name) { return active.Has(name); };
        const ImportCounts imported = ImportForeignSchemes(poolDir, forImport, importLog);
        for (const std::wstring& name : imported.notThemes) notThemes.insert(FoldCase(name));
        // A theme written, an original moved away or a file renamed: the
        // pool is searched again.
        if (imported.filesImported > 0 || imported.themesWritten > 0 || imported.filesRenamed > 0)
            found = SearchPool(poolDir);
    }
    std::vector<FolderEntry> hits;
    for (FolderEntry& hit : found) {
        if (IsThemeFileName(hit.name) && !notThemes.count(FoldCase(hit.name))) hits.push_back(std::move(hit));
    }
    bool activeDirReady = false;

    KnownPool known;
    known.poolKey = FoldCase(poolDir);
    AcquireSRWLockExclusive(&g_knownPoolLock);
    if (g_knownPool.poolKey == known.poolKey) known.files.swap(g_knownPool.files);
    ReleaseSRWLockExclusive(&g_knownPoolLock);
    std::map<std::wstring, KnownThemeFile> seen;

    // Pairs whose icon is there, with their place in the list and file time.
    struct ListedPair {
        size_t entryIndex;
        FILETIME fileTime;
        ThemePairMembers members;
    };
    std::vector<ListedPair> pairs;

    std::vector<NewThemeWork> work;
    for (const FolderEntry& hit : hits) {
        std::wstring displayName = DisplayNameFromFileName(hit.name);
        // "." or ".." would mean a folder to the host, not an entry; the
        // reset entry's name is the system's own (a theme of that name is
        // renamed by the import step, and left out until it is).
        if (!IsPlainFileName(displayName) || IsResetEntryName(displayName)) continue;

        const std::wstring shortName = ShortenedThemeName(displayName);
        if (!shortName.empty() && !IsResetEntryName(shortName)) {
            const std::wstring shortPath = GetThemeFilePath(pluginDir, shortName);
            if (!IsPathTaken(shortPath) &&
                MoveFileExW((poolDir + L"\\" + hit.name).c_str(), shortPath.c_str(), 0)) {
                displayName = shortName;
            }
        }

        NewThemeWork item;
        item.isNew = !active.Has(displayName + L".active.ini");
        // An icon is written whole or not at all; one of another size than
        // every icon has is what an interrupted write could leave, and is
        // drawn again.
        // An icon also carries its theme file's last write time: one with
        // another time was drawn from another version of the file (edited,
        // replaced, or a theme that had this name before) and is drawn again.
        const std::wstring iconName = displayName + L".ico";
        item.themeTime = hit.lastWriteTime;
        const FolderNames::Match icon = active.FileMatch(iconName, kIconFileSize, hit.lastWriteTime);
        item.iconBroken = icon == FolderNames::Match::kOther;
        item.iconMissing = icon != FolderNames::Match::kSame;

        ThemeListEntry entry;
        entry.displayName = displayName;
        entry.creationTime = hit.creationTime;
        if (item.isNew || item.iconMissing) {
            if (item.isNew && !activeDirReady) {
                CreateDirectoryW(activeDir.c_str(), nullptr);
                activeDirReady = true;
            }
            item.entryIndex = list.size();
        } else {
            // A renamed file keeps its size and time; the name is the key.
            const std::wstring key = FoldCase(displayName + L".json");
            const auto it = known.files.find(key);
            KnownThemeFile file;
            if (it != known.files.end() && it->second.size == hit.size &&
                SameFileTime(it->second.lastWriteTime, hit.lastWriteTime)) {
                file = it->second;
            } else {
                file = ReadKnownThemeFile(GetThemeFilePath(pluginDir, displayName));
                file.size = hit.size;
                file.lastWriteTime = hit.lastWriteTime;
            }
            entry.isDark = file.isDark;
            if (file.isPair) pairs.push_back(ListedPair{list.size(), hit.lastWriteTime, file.pair});
            seen[key] = std::move(file);
        }
        list.push_back(entry);
        if (item.isNew || item.iconMissing) work.push_back(item);
    }
    // A pair's icon shows its members' colours: it is drawn again with a
    // member's icon (a member's file edited, by hand or by a save from the
    // viewer's pair window, or replaced), though the pair's own file stays.
    if (!pairs.empty()) {
        std::set<std::wstring> redrawn;  // folded display names
        for (const NewThemeWork& item : work) {
            if (item.iconMissing) redrawn.insert(FoldCase(list[item.entryIndex].displayName));
        }
        for (const ListedPair& p : pairs) {
            if (!redrawn.count(FoldCase(p.members.light)) && !redrawn.count(FoldCase(p.members.dark))) continue;
            NewThemeWork item;
            item.entryIndex = p.entryIndex;
            item.iconMissing = true;
            item.iconBroken = true;
            item.themeTime = p.fileTime;
            work.push_back(item);
        }
    }
    PrepareNewThemes(pluginDir, work, list);

    known.files.swap(seen);
    AcquireSRWLockExclusive(&g_knownPoolLock);
    g_knownPool = std::move(known);
    ReleaseSRWLockExclusive(&g_knownPoolLock);
    return list;
}
