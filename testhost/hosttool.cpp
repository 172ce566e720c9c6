// hosttool: play the host for the file-system plug-in from the command line.
// It loads the built Hueport from a plug-in folder of your choice (copying it
// there), gives it a host configuration folder, a main window and a restart
// program (the recorder), calls one export the way the host would, and prints
// what the plug-in did: its answer, the messages its main window received,
// restarts, the window title, the files it changed and its new log lines.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "capture.h"
#include "category_tables.h"
#include "core/text/ini_helpers.h"
#include "core/apply/panel_preview.h"
#include "core/plugin/theme_pairs.h"
#include "dashboard/dpi.h"
#include "dashboard/draw_kit.h"
#include "dashboard/panel_preview_draw.h"
#include "host_env.h"
#include "host_window.h"
#include "showcase.h"
#include "viewer_host.h"
#include "sdk/fsplugin.h"
#include "testhost.h"

using namespace testhost;

namespace {

// The whole text is the printf format itself, so a literal percent sign in it has to be doubled,
// as in "100 %%". It goes to standard output, while the messages about a wrong option go to
// standard error.
void Usage() {
    std::printf(
        "usage: hosttool <command> <plugin folder> [arguments] [options]\n"
        "\n"
        "commands:\n"
        "  list <folder>                        list the plug-in's virtual folder (and each entry's icon)\n"
        "  open <folder> <entry>                open an entry: select a theme, or \"! Reset\"\n"
        "  properties <folder> <entry>          show the theme details window (close it to go on)\n"
        "  get <folder> <entry> <local name>    hand a copy of the entry to the viewer (FsGetFile)\n"
        "  view <folder> <file.hpjson>          show a handed-off copy in the viewer plug-in (Huelens)\n"
        "  icons <folder> <picture>             list the folder and draw every entry's icon, at each\n"
        "                                       size, onto one contact sheet (.png or .bmp)\n"
        "  colors <folder>                      print the colour sections the host would read now\n"
        "  preview <folder> <entry> <picture>   draw the panel preview of a theme or pair, as the details\n"
        "                                       window shows it, into a picture (.png or .bmp)\n"
        "  categories                           print the README's tables of what each file-type\n"
        "                                       category colours (Markdown, UTF-8)\n"
        "\n"
        "The plug-in folder holds (or receives) the plug-in and its themes\\ folder.\n"
        "\n"
        "options:\n"
        "  --host <folder>     the host's configuration folder (default: <plugin folder>-host);\n"
        "                      a sample wincmd.ini is written there when it has none\n"
        "  --ansi              call the ANSI exports (FsInit, FsExecuteFile, FsGetFile ...)\n"
        "  --overwrite         get: replace an existing copy\n"
        "  --picture <file>    properties, view: save a picture of the window (.png or .bmp) and close it\n"
        "  --dpi <n>           run at n DPI (96 = 100 %%, 144 = 150 %%, 192 = 200 %%): sets the screen\n"
        "                      resolution LogPixels in the registry for this one run and restores it\n"
        "                      afterwards (Wine reads it at each program start; Windows only at sign-in)\n"
        "  --size <w>x<h>      view: the viewer window's client size (default 760x680, scaled to the DPI)\n"
        "  --editor            view: switch to the extension editor first, by keyboard (Shift+Tab, Enter)\n"
        "  --dark-member       view: a light/dark pair's dark member, by keyboard (Shift+Tab, Up, Enter)\n"
        "  --title <text>      the main window's title before the call (default: \"Two-Panel Host 1.0 - Demo\"\n"
        "                      followed by the host's title text)\n");
}

// The result is a temporary that lives until the end of the full expression: U8(x).c_str() can go
// straight into a printf call, but the pointer must not be kept for a later statement.
std::string U8(const std::wstring& w) { return WideToUtf8(w); }

// Makes a path absolute against the current directory; the path need not exist. On success the
// call returns the length without the terminator, and when the buffer is too small, the size it
// would need. So a result of 0 or of 520 and more means buf holds nothing usable, and the path
// comes back as it was given.
std::wstring FullPath(const std::wstring& p) {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(p.c_str(), MAX_PATH * 2, buf, nullptr);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(buf, n) : p;
}

// Drops trailing slashes but stops at three characters, so that a drive root such as "C:\" keeps
// its own. wmain builds the default host folder by appending to this result: "C:\plug\" becomes
// "C:\plug" and then "C:\plug-host", where an unstripped path would give a folder inside the
// plug-in folder.
std::wstring StripSlash(std::wstring p) {
    while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    return p;
}

// For the printed report only. A code without a case here gives "?", and wmain prints the number
// beside it.
const char* ExecResultName(int r) {
    switch (r) {
    case FS_EXEC_OK: return "FS_EXEC_OK";
    case FS_EXEC_ERROR: return "FS_EXEC_ERROR";
    case FS_EXEC_YOURSELF: return "FS_EXEC_YOURSELF";
    default: return "?";
    }
}

const char* FileResultName(int r) {
    switch (r) {
    case FS_FILE_OK: return "FS_FILE_OK";
    case FS_FILE_EXISTS: return "FS_FILE_EXISTS";
    case FS_FILE_NOTFOUND: return "FS_FILE_NOTFOUND";
    case FS_FILE_READERROR: return "FS_FILE_READERROR";
    default: return "?";
    }
}

// --- properties --picture: capture the dialog once it shows, then close it
std::wstring g_picturePath;
// Stays false when no dialog appeared before the plug-in's call returned, so wmain then reports
// the picture as not saved.
bool g_pictureSaved = false;
// Handed from FindDialog to CaptureAndClose, and null again once the picture has been taken.
HWND g_dialog = nullptr;
// Picks the first visible window of the system's dialog class among the windows it is shown.
// Returning FALSE ends the enumeration. A class name longer than the buffer arrives cut to 15
// characters, which still cannot equal the six of "#32770".
BOOL CALLBACK FindDialog(HWND hwnd, LPARAM) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
        g_dialog = hwnd;
        return FALSE;
    }
    return TRUE;
}
// Timer callback that works while FsExecuteFile has not returned yet: the dialog's modal loop runs
// on this same thread and dispatches the timer message. A tick that comes before the dialog is
// visible does nothing, and the next one looks again.
void CALLBACK CaptureAndClose(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_dialog) EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
    if (!g_dialog || !IsWindow(g_dialog)) return;
    // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN includes the controls, so
    // the picture does not catch a half-drawn dialog.
    RedrawWindow(g_dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    g_pictureSaved = SaveWindowPicture(g_dialog, g_picturePath);
    // Posted rather than sent: this callback returns first, and the dialog then closes from its
    // own message loop, which lets the plug-in's call come back to wmain.
    PostMessageW(g_dialog, WM_CLOSE, 0, 0);
    g_dialog = nullptr;
    g_picturePath.clear();
}

// The command line as typed. An empty string means the option was not given; dpi and size stay
// text here and are turned into numbers and checked where they are used, in wmain and
// ShowInViewer.
struct Options {
    std::wstring command;
    std::vector<std::wstring> args;
    std::wstring hostFolder;
    std::wstring picture;
    std::wstring title;
    std::wstring dpi;
    std::wstring size;
    bool ansi = false;
    bool overwrite = false;
    bool editor = false;
    bool darkMember = false;
};

// Sorts the words in one pass: options may stand anywhere, the first other word is the command and
// the rest are its arguments in order. False makes wmain print the usage and end with 2.
bool ParseArgs(int argc, wchar_t** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--ansi") {
            o.ansi = true;
        } else if (a == L"--editor") {
            o.editor = true;
        } else if (a == L"--dark-member") {
            o.darkMember = true;
        } else if (a == L"--overwrite") {
            o.overwrite = true;
        } else if ((a == L"--host" || a == L"--picture" || a == L"--title") && i + 1 < argc) {
            (a == L"--host" ? o.hostFolder : a == L"--picture" ? o.picture : o.title) = argv[++i];
        } else if ((a == L"--dpi" || a == L"--size") && i + 1 < argc) {
            (a == L"--dpi" ? o.dpi : o.size) = argv[++i];
        } else if (a.rfind(L"--", 0) == 0) {
            // An option that needs a value but stands last also ends up here: "--dpi" with nothing
            // after it fails the i + 1 < argc test of its own branch and then matches the "--"
            // prefix.
            std::fprintf(stderr, "unknown option %s\n", U8(a).c_str());
            return false;
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.args.push_back(a);
        }
    }
    // The count includes the plug-in folder and has to match exactly: get takes 3, the folder, the
    // entry and the local name. wmain indexes o.args without further checks and relies on this
    // table, so a command that reads one more argument needs its number raised here.
    static const struct {
        const wchar_t* command;
        size_t args;
    } kCommands[] = {{L"list", 1}, {L"open", 2}, {L"properties", 2}, {L"get", 3},
                     {L"view", 2}, {L"icons", 2}, {L"colors", 1}, {L"preview", 3},
                     {L"categories", 0}};
    for (const auto& c : kCommands) {
        if (o.command == c.command) return o.args.size() == c.args;
    }
    // Reached for an unknown command and also when only options were given, since o.command is
    // then empty.
    return false;
}

// The length of -1 makes both calls count the terminator: "ab" gives n = 3, a string of three
// characters, and the resize at the end cuts it back to 2. If the conversion fails, the single
// zero character left in the string makes the result empty.
std::string Ansi(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(std::strlen(s.c_str()));
    return s;
}

void PrintChanges(const char* label, const FileTree& before, const FileTree& after) {
    const std::vector<std::wstring> diff = DiffTrees(before, after);
    std::printf("files changed in %s: %s\n", label, diff.empty() ? "none" : "");
    for (const auto& d : diff) std::printf("  %s\n", U8(d).c_str());
}

// Takes the tree by value, so the erasing works on a copy. wmain uses it to leave out the log
// files, which it reports separately; the same names must be left out before and after the call,
// or a log would show up as a changed file.
FileTree WithoutFiles(FileTree t, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* n : names) t.erase(n);
    return t;
}

// colors: the colour sections the host would read now, and the backups.
int ShowColors(const HostEnvironment& env) {
    PrintColorSection(env.wincmdIni(), L"Colors");
    PrintColorSection(env.wincmdIni(), L"ColorsDark");
    FlushProfileCache(env.wincmdIni());
    std::printf("DarkMode=%s\n", U8(ReadProfileString(env.wincmdIni(), L"Configuration", L"DarkMode")).c_str());
    return 0;
}

// icons: lists the folder (which draws missing icons) and puts every entry's
// icon file on one sheet.
int DrawIconSheet(const LoadedPlugin& plugin, const std::wstring& pluginDir, const std::wstring& picture) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    // An array and not a literal, because the export takes a pointer to writable characters.
    WCHAR path[] = L"\\";
    HANDLE h = plugin.get<FsFindFirstWFn>("FsFindFirstW")(path, &fd);
    // wmain takes 0 as "no icons found" and says that no sheet was saved.
    if (h == INVALID_HANDLE_VALUE) return 0;
    // The first call already delivered an entry, so it is stored before the next one is asked for.
    do {
        names.push_back(fd.cFileName);
    } while (plugin.get<FsFindNextWFn>("FsFindNextW")(h, &fd));
    plugin.get<FsFindCloseFn>("FsFindClose")(h);
    return SaveIconSheet(pluginDir + L"\\themes\\active", names, picture);
}

// --dpi: the screen resolution is the registry's LogPixels, read when a
// program starts. The tool sets it, runs itself once more without --dpi,
// and puts the old value back.
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

std::wstring QuoteArg(const std::wstring& a) {
    // An empty argument needs the quotes as well: without them it would vanish from the command
    // line and the words after it would move up by one.
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring q = L"\"";
    for (wchar_t c : a) q += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    return q + L"\"";
}

// Saves the old value, sets the new one, runs the child to its end and then restores. The result
// is the child's exit code, or 1 when the key cannot be opened or the child cannot be started.
int RunAtDpi(int argc, wchar_t** argv, DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot open HKCU\\%s\n", U8(kDesktopKey).c_str());
        return 1;
    }
    DWORD old = 0, type = 0, size = sizeof(old);
    // Decides how the value is put back at the end: written again when there was one, or deleted
    // so that none is left behind.
    const bool hadOld = RegQueryValueExW(key, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) ==
                            ERROR_SUCCESS && type == REG_DWORD;
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi));

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program's own path has to come first, as the child's argv[0]; the loop then adds the
    // arguments from index 1 on.
    std::wstring line = QuoteArg(self);
    for (int i = 1; i < argc; ++i) {
        // Skips the option and its value. If they stayed, the child would find --dpi set too and
        // start yet another copy of itself, without end.
        if (std::wstring(argv[i]) == L"--dpi") {
            ++i;
            continue;
        }
        line += L" " + QuoteArg(argv[i]);
    }
    // Whole-number percentage of 96 DPI: 144 * 100 / 96 = 150, 120 * 100 / 96 = 125.
    std::printf("screen resolution: %lu DPI (%lu %%)\n", static_cast<unsigned long>(dpi),
                static_cast<unsigned long>(dpi * 100 / 96));
    // The child writes to the same output. Text still waiting in this process's buffer would
    // otherwise appear after the child's when the output goes to a file or pipe.
    std::fflush(stdout);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Remains the result when the child cannot be started.
    DWORD code = 1;
    // CreateProcessW may write into the command line, hence the pointer into a writable string.
    // Handle inheritance is on, so the child's output ends up where this program's does.
    if (CreateProcessW(self, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        // No time limit, because the child may be showing a window that the user has to close.
        // Until it ends, the changed resolution stays in the registry.
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        std::fprintf(stderr, "could not run %s again\n", U8(self).c_str());
    }
    // Runs whether or not the child could be started, as the new value was written before the
    // attempt.
    if (hadOld) {
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof(old));
    } else {
        RegDeleteValueW(key, L"LogPixels");
    }
    RegCloseKey(key);
    return static_cast<int>(code);
}

// A host that declares itself DPI-aware shows its plug-ins' windows
// unscaled, at the monitor's own resolution: the tool plays such a host.
// (Looked up at run time: the functions are missing on older systems.)
void DeclareDpiAware() {
    // This only looks up a module that is already loaded and takes no reference, so there is
    // nothing to free.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using ContextFn = BOOL(WINAPI*)(HANDLE);
    using AwareFn = BOOL(WINAPI*)();
    auto context = reinterpret_cast<ContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (context && context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
    // Reached when the newer function is missing or refuses the context. This older one makes the
    // process aware of the system's DPI only, not of each monitor's.
    auto aware = reinterpret_cast<AwareFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (aware) aware();
}

// Right only after DeclareDpiAware: to a process that is not DPI-aware Windows reports 96 whatever
// the real scale is. 96 is also the answer when there is no screen to ask.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// preview: the panel preview's section as the details window draws it (the
// same model, layout and drawing), on the page's colour, at the screen's
// DPI, as wide as the details window's page. It reads what the window
// reads (a theme not listed yet gets its settings file, as any load does).
int SavePreviewPicture(const std::wstring& pluginDir, const std::wstring& wincmdIni, const std::wstring& entry,
                       const std::wstring& picturePath) {
    const std::vector<PanelPreview> previews = PreviewPoolTheme(pluginDir, wincmdIni, entry);
    if (previews.empty()) {
        std::printf("no preview: %s cannot be read or applied\n", U8(entry).c_str());
        return 1;
    }
    std::vector<std::wstring> captions;
    const ThemePairCheck pair = CheckThemePair(pluginDir, entry);
    // Captions are made only when the pair check succeeds and there are two previews to carry
    // them, light first and dark second. Otherwise the list stays empty.
    if (pair.ok && previews.size() == 2) {
        captions = {PanelPreviewCaption(pair.members.light, false), PanelPreviewCaption(pair.members.dark, true)};
    }
    const int dpi = ScreenDpi();
    const int margin = ScaleForDpi(20, dpi);
    const int width = ScaleForDpi(760, dpi);
    // The layout comes before the bitmap because its bottom edge decides the picture's height; the
    // width is fixed beforehand.
    const PreviewSectionLayout section =
        LayoutPreviewSection(previews, captions, std::wstring(), margin, margin, width - margin, dpi);
    Picture shot;
    shot.width = width;
    shot.height = section.bottom + margin;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = shot.width;
    // A negative height makes the bitmap top-down: the first row in memory is the top row of the
    // picture, and the pixels can be copied in order.
    bi.bmiHeader.biHeight = -shot.height;
    bi.bmiHeader.biPlanes = 1;
    // With four bytes per pixel the rows have no padding, so width times height pixels lie in one
    // unbroken run. The copy below depends on that.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Either of the two may have been made without the other, so each is released on its own.
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        std::printf("picture NOT saved: no bitmap\n");
        return 1;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillPage(dc, RECT{0, 0, shot.width, shot.height});
    const PageFonts fonts = CreatePageFontsForDpi(18, dpi);
    DrawPreviewSection(dc, fonts, section, previews, dpi);
    DeletePageFonts(fonts);
    // GDI may still hold drawing calls in a batch. They must be finished before the bitmap's
    // memory is read directly.
    GdiFlush();
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    // The copy has to be made while the bitmap exists, since bits points into memory that goes
    // away with DeleteObject.
    shot.pixels.assign(px, px + static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
    // Keeps the three colour bytes and clears the fourth, which GDI does not fill in a dependable
    // way.
    for (uint32_t& p : shot.pixels) p &= 0x00FFFFFF;
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back in
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    const bool saved = SavePicture(shot, FullPath(picturePath));
    std::printf("picture %s: %s\n", saved ? "saved" : "NOT saved", U8(FullPath(picturePath)).c_str());
    return saved ? 0 : 1;
}

// view: the viewer plug-in in a viewer window of the host, as when the user
// presses F3 on a theme entry (after the hand-off copy, see get).
int ShowInViewer(const std::wstring& pluginDir, const std::wstring& file, const std::wstring& picture,
                 const std::wstring& sizeOption, bool editor, bool darkMember) {
    LoadedPlugin viewer(L"Huelens", pluginDir);
    // The exports are looked up only when the library loaded, so the complete() test below reports
    // a failed load and a missing export in the same way.
    const ListerExports api = viewer.ok() ? GetListerExports(viewer) : ListerExports{};
    if (!api.complete()) {
        std::fprintf(stderr, "could not copy and load %s into %s\n", U8(BuiltPluginPath(L"Huelens")).c_str(),
                     U8(pluginDir).c_str());
        return 1;
    }
    char detect[256] = {};
    api.detectString(detect, sizeof detect);
    std::printf("detect string: %s\n", detect);
    // A DPI-aware host sizes its viewer window for the screen.
    int width = MulDiv(760, ScreenDpi(), 96);
    int height = MulDiv(680, ScreenDpi(), 96);
    // The numbers overwrite the scaled defaults directly and are taken as pixels: 400x300 stays
    // 400x300 at 144 DPI, where the default becomes 1140x1020. "400" alone fills only one number,
    // so the result is 1 and the option is rejected.
    if (!sizeOption.empty() && std::swscanf(sizeOption.c_str(), L"%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "--size wants <width>x<height>, e.g. 400x300\n");
        return 2;
    }
    ViewerParent parent(width, height);
    if (!parent.get()) {
        std::printf("no display: the viewer needs a window to live in\n");
        return 1;
    }
    // A copy, because the load function takes a pointer to writable characters and file is printed
    // afterwards.
    std::wstring name = file;
    HWND window = api.loadW(parent.get(), &name[0], 0);
    std::printf("ListLoadW(\"%s\") = %s\n", U8(file).c_str(), window ? "a viewer window" : "NULL (not shown)");
    if (!window) return 1;
    UpdateWindow(window);
    // Lets the viewer handle what is waiting in this thread's queue before keys are sent to it or
    // a picture is taken.
    PumpMessages();
    if (darkMember) {
        // From the first card back to "Edit file extensions »", up to the
        // member link, and over.
        SetFocus(window);
        PressKey(window, VK_TAB, false, true);
        PressKey(window, VK_UP);
        PressKey(window, VK_RETURN);
        UpdateWindow(window);
        PumpMessages();
    }
    // With both options given, the change to the dark member has already been handled by the time
    // the editor is opened.
    if (editor) {
        // From the first card back to "Edit file extensions »", and in.
        SetFocus(window);
        PressKey(window, VK_TAB, false, true);
        PressKey(window, VK_RETURN);
        UpdateWindow(window);
        PumpMessages();
    }
    if (!picture.empty()) {
        const bool saved = SaveWindowPicture(window, FullPath(picture), true);
        std::printf("picture %s: %s\n", saved ? "saved" : "NOT saved", U8(FullPath(picture)).c_str());
    } else {
        std::printf("close the viewer window to go on\n");
        while (IsWindow(parent.get())) {
            // Waits for input instead of spinning, but at most 200 ms, so the test for a closed
            // window is repeated even when no message arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
            PumpMessages();
        }
    }
    // Needed on the picture path, where the window is still open. After the interactive loop the
    // parent is gone and its child window normally with it.
    if (IsWindow(window)) api.closeWindow(window);
    return 0;
}

}  // namespace

// Takes a record of folders, log and restarts, makes the plug-in's call and prints what differs.
// It returns 2 for a wrong command line and 1 when something needed could not be set up. A plug-in
// call that answers with an error code is only printed, and the result is still 0.
int wmain(int argc, wchar_t** argv) {
    Options o;
    if (argc < 2 || !ParseArgs(argc, argv, o)) {
        Usage();
        return 2;
    }
    // Handled before any folder or file is touched: the child started by RunAtDpi does all of that
    // itself.
    if (!o.dpi.empty()) {
        // Text that is not a number becomes 0 and is caught by the range test.
        const int dpi = _wtoi(o.dpi.c_str());
        if (dpi < 48 || dpi > 480) {
            std::fprintf(stderr, "--dpi wants a resolution between 48 and 480\n");
            return 2;
        }
        return RunAtDpi(argc, argv, static_cast<DWORD>(dpi));
    }
    // This has to come before o.args[0] is read below, because categories is the one command
    // without arguments.
    if (o.command == L"categories") {
        const std::string text = WideToUtf8(CategoryTablesMarkdown());
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // Has to happen before the first window is made and before ScreenDpi is asked, as Windows
    // fixes a process's awareness early.
    DeclareDpiAware();
    const std::wstring pluginDir = StripSlash(FullPath(o.args[0]));
    const std::wstring hostFolder = StripSlash(FullPath(o.hostFolder.empty() ? pluginDir + L"-host" : o.hostFolder));

    // The result is ignored because the folder usually exists already. Only the last level of the
    // path is created, not missing parents.
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    HostEnvironment env(hostFolder);
    // An existing configuration is kept, so what one run changes is there for the next.
    if (!FileExists(env.wincmdIni())) {
        WriteAnsiIni(env.wincmdIni(), SampleWincmdIni());
        std::printf("wrote a sample host configuration: %s\n", U8(env.wincmdIni()).c_str());
    }
    if (o.command == L"colors") return ShowColors(env);
    std::printf("plug-in folder: %s\nhost folder:    %s\n", U8(pluginDir).c_str(), U8(hostFolder).c_str());

    // view and preview return here, before Hueport is loaded and before the main window and the
    // snapshots are made.
    if (o.command == L"view") return ShowInViewer(pluginDir, FullPath(o.args[1]), o.picture, o.size, o.editor, o.darkMember);
    if (o.command == L"preview") return SavePreviewPicture(pluginDir, env.wincmdIni(), o.args[1], o.args[2]);

    LoadedPlugin plugin(L"Hueport", pluginDir);
    if (!plugin.ok()) {
        std::fprintf(stderr, "could not copy and load %s into %s\n", U8(BuiltPluginPath(L"Hueport")).c_str(),
                     U8(pluginDir).c_str());
        return 1;
    }

    // The host shows its title text (TitleExtraText) after its own title.
    std::wstring title = o.title;
    if (title.empty()) {
        FlushProfileCache(env.wincmdIni());
        const std::wstring extra = ReadProfileString(env.wincmdIni(), L"Configuration", L"TitleExtraText");
        title = L"Two-Panel Host 1.0 - Demo" + (extra.empty() ? std::wstring() : L" " + extra);
    }
    // Made with the default HostThread::Caller, so this thread owns it: a command the plug-in
    // sends is recorded during the call, while a posted one waits until messages are pumped, at
    // the latest in the Sync below.
    HostMainWindow window(title);
    if (!window.ok()) std::printf("note: no display, so no main window: the plug-in gets a null window handle\n");

    const std::wstring logPath = pluginDir + L"\\Hueport_debug.log";
    // The log's size in bytes serves as the mark from which everything is new; the restart count
    // below does the same for the list of restarts.
    const size_t logBefore = ReadBytes(logPath).size();
    const size_t restartsBefore = env.Restarts().size();
    // Everything before the last backslash: "C:\out\a.hpjson" gives "C:\out". Empty for the other
    // commands, which turns off the comparison of the local folder.
    const std::wstring localDir = o.command == L"get" ? FullPath(o.args[2]).substr(0, FullPath(o.args[2]).rfind(L'\\')) : L"";
    // Taken after the plug-in was copied in and the sample configuration written, so neither is
    // reported as a change made by the plug-in.
    const FileTree pluginBefore = WithoutFiles(SnapshotTree(pluginDir), {L"Hueport_debug.log"});
    const FileTree hostBefore = WithoutFiles(SnapshotTree(hostFolder), {L"restarts.log"});
    // The local folder is any folder the caller names (often the temp
    // folder, with much below it); the plug-in writes only into the folder
    // itself, so only its own files are compared.
    const FileTree localBefore = localDir.empty() ? FileTree() : SnapshotTree(localDir, false);
    RecordedProgress().clear();

    if (o.ansi) {
        // Initialisation comes before the other exports are called. The 1 is this plug-in's
        // number, and the progress lines of get print the number the plug-in passes back.
        plugin.get<FsInitFn>("FsInit")(1, RecordProgressAnsi, nullptr, nullptr);
    } else {
        plugin.get<FsInitWFn>("FsInitW")(1, RecordProgressW, nullptr, nullptr);
    }

    std::printf("\n");
    const std::wstring remote = o.args.size() > 1 ? L"\\" + o.args[1] : L"\\";
    if (o.command == L"list") {
        WIN32_FIND_DATAW fd;
        WCHAR path[] = L"\\";
        // Listing uses the wide exports even with --ansi; that option affects initialisation,
        // open, properties and get.
        HANDLE h = plugin.get<FsFindFirstWFn>("FsFindFirstW")(path, &fd);
        auto next = plugin.get<FsFindNextWFn>("FsFindNextW");
        auto iconW = plugin.get<FsExtractCustomIconWFn>("FsExtractCustomIconW");
        if (h == INVALID_HANDLE_VALUE) {
            std::printf("FsFindFirstW: INVALID_HANDLE_VALUE\n");
        } else {
            do {
                SYSTEMTIME st{};
                FileTimeToSystemTime(&fd.ftCreationTime, &st);
                std::wstring name = L"\\" + std::wstring(fd.cFileName);
                HICON icon = nullptr;
                const int r = iconW(&name[0], 0, &icon);
                if (icon) DestroyIcon(icon);
                std::printf("  %04u-%02u-%02u  %-12s  %s\n", st.wYear, st.wMonth, st.wDay,
                            r == FS_ICON_EXTRACTED_DESTROY ? "icon" : "default icon", U8(fd.cFileName).c_str());
            } while (next(h, &fd));
            plugin.get<FsFindCloseFn>("FsFindClose")(h);
        }
    } else if (o.command == L"icons") {
        const int n = DrawIconSheet(plugin, pluginDir, FullPath(o.args[1]));
        if (n == 0) std::printf("no icons found: contact sheet NOT saved\n");
        else std::printf("contact sheet of %d icons saved: %s\n", n, U8(FullPath(o.args[1])).c_str());
    } else if (o.command == L"open" || o.command == L"properties") {
        const bool capture = o.command == L"properties" && !o.picture.empty();
        // Must be set before the timer starts, because the callback reads it during the plug-in's
        // call.
        if (capture) g_picturePath = FullPath(o.picture);
        // Without a window the system chooses the timer's number, which KillTimer needs later. The
        // message goes to this thread's queue.
        const UINT_PTR timer = capture ? SetTimer(nullptr, 0, 200, CaptureAndClose) : 0;
        int r;
        if (o.ansi) {
            std::string a = Ansi(remote);
            std::string v = Ansi(o.command);
            r = plugin.get<FsExecuteFileFn>("FsExecuteFile")(window.hwnd(), &a[0], &v[0]);
        } else {
            // Copies, because the export takes writable buffers; remote keeps the name that was
            // asked for and is printed below.
            std::wstring r2 = remote;
            std::wstring v = o.command;
            r = plugin.get<FsExecuteFileWFn>("FsExecuteFileW")(window.hwnd(), &r2[0], &v[0]);
        }
        // Stopped before messages are pumped again further down, which could otherwise run the
        // callback once more.
        if (timer) KillTimer(nullptr, timer);
        std::printf("FsExecuteFile%s(\"%s\", \"%s\") = %d (%s)\n", o.ansi ? "" : "W", U8(remote).c_str(),
                    U8(o.command).c_str(), r, ExecResultName(r));
        if (capture) {
            std::printf("picture %s: %s\n", g_pictureSaved ? "saved" : "NOT saved", U8(FullPath(o.picture)).c_str());
        }
    } else {  // get
        const int flags = o.overwrite ? FS_COPYFLAGS_OVERWRITE : 0;
        const std::wstring local = FullPath(o.args[2]);
        int r;
        std::wstring after;
        if (o.ansi) {
            std::string a = Ansi(remote);
            char buf[MAX_PATH] = {};
            // Copies at most 259 characters into a zeroed buffer of 260, so a terminator is left
            // even when the name is cut. The plug-in may change the name in this buffer, which is
            // why it is read back into after.
            std::strncpy(buf, Ansi(local).c_str(), MAX_PATH - 1);
            r = plugin.get<FsGetFileFn>("FsGetFile")(&a[0], buf, flags, nullptr);
            after = AnsiToWide(buf);
        } else {
            std::wstring r2 = remote;
            WCHAR buf[MAX_PATH] = {};
            // wstring::copy writes no terminator; the zeroed buffer and the limit of MAX_PATH - 1
            // provide it.
            local.copy(buf, MAX_PATH - 1);
            r = plugin.get<FsGetFileWFn>("FsGetFileW")(&r2[0], buf, flags, nullptr);
            after = buf;
        }
        std::printf("FsGetFile%s(\"%s\", \"%s\", %d) = %d (%s)\n", o.ansi ? "" : "W", U8(remote).c_str(),
                    U8(local).c_str(), flags, r, FileResultName(r));
        std::printf("local name afterwards: %s\n", U8(after).c_str());
        for (const ProgressCall& p : RecordedProgress()) {
            std::printf("progress (%s callback): plug-in %d, %d%%, \"%s\" -> \"%s\"\n", p.wide ? "wide" : "ANSI",
                        p.pluginNr, p.percent, U8(p.source).c_str(), U8(p.target).c_str());
        }
        // The hand-off's log lines wait for the next call that writes the log.
        WIN32_FIND_DATAW fd;
        WCHAR path[] = L"\\";
        HANDLE h = plugin.get<FsFindFirstWFn>("FsFindFirstW")(path, &fd);
        if (h != INVALID_HANDLE_VALUE) plugin.get<FsFindCloseFn>("FsFindClose")(h);
    }

    // What reached the host.
    std::printf("\n");
    // Lets commands that the plug-in posted be handled before the log and the restarts are read.
    if (window.ok()) window.Sync();
    const std::string logAll = ReadBytes(logPath);
    // With 900 bytes before and 1000 now, the last 100 are new. A log that is now shorter, say 300
    // bytes, must have been started afresh, so all of it counts as new.
    const std::string newLog = logAll.size() >= logBefore ? logAll.substr(logBefore) : logAll;
    // The text must match the plug-in's own log line word for word. If that wording changes, the
    // wait is skipped and a restart that is recorded late can be missing from the report.
    if (newLog.find("Neustart: neue TC-Instanz gestartet") != std::string::npos) {
        env.WaitForRestarts(restartsBefore + 1, 5000);
    }
    const std::vector<HostCommand> commands = window.ok() ? window.Commands() : std::vector<HostCommand>();
    std::printf("main window messages: %s\n", commands.empty() ? "none" : "");
    for (const HostCommand& c : commands) {
        std::printf("  1075 wParam=%llu (%s) lParam=%lld  %s\n", static_cast<unsigned long long>(c.wParam),
                    U8(HostCommandName(c.wParam)).c_str(), static_cast<long long>(c.lParam),
                    c.sent ? "sent (the plug-in waited)" : "posted");
    }
    const std::vector<std::wstring> restarts = env.Restarts();
    std::printf("restarts: %s\n", restarts.size() > restartsBefore ? "" : "none");
    // Entries up to restartsBefore come from earlier runs, so printing begins just after them.
    for (size_t i = restartsBefore; i < restarts.size(); ++i) std::printf("  %s\n", U8(restarts[i]).c_str());
    if (window.ok()) {
        const std::wstring titleAfter = window.Title();
        std::printf("window title: \"%s\"%s\n", U8(titleAfter).c_str(), titleAfter == title ? " (unchanged)" : "");
        if (titleAfter != title) std::printf("       before: \"%s\"\n", U8(title).c_str());
    }
    PrintChanges("the plug-in folder", pluginBefore, WithoutFiles(SnapshotTree(pluginDir), {L"Hueport_debug.log"}));
    PrintChanges("the host folder", hostBefore, WithoutFiles(SnapshotTree(hostFolder), {L"restarts.log"}));
    if (!localDir.empty()) PrintChanges("the local folder", localBefore, SnapshotTree(localDir, false));
    std::printf("new log lines (%s):\n%s", U8(logPath).c_str(), U8(AnsiToWide(newLog)).c_str());
    return 0;
}
