// The viewer plug-in's exports: what the host calls to offer a file, to show
// the next one in the same window and to close the window.
#include <windows.h>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/text/text_files.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "core/text/text_rules.h"
#include "dashboard/draw_kit.h"
#include "dashboard/pair_notice.h"
#include "huelens/lister_state.h"
#include "huelens/viewer_log.h"
#include "sdk/listplugin.h"

extern "C" {
void HUE_STDCALL ListGetDetectString(char* DetectString, int maxlen);
HWND HUE_STDCALL ListLoadW(HWND ParentWin, WCHAR* FileToLoad, int ShowFlags);
HWND HUE_STDCALL ListLoad(HWND ParentWin, char* FileToLoad, int ShowFlags);
int HUE_STDCALL ListLoadNextW(HWND ParentWin, HWND PluginWin, WCHAR* FileToLoad, int ShowFlags);
int HUE_STDCALL ListLoadNext(HWND ParentWin, HWND PluginWin, char* FileToLoad, int ShowFlags);
void HUE_STDCALL ListCloseWindow(HWND ListWin);
}

// On x86 the host calls with stdcall: a mismatch would not link wrongly but
// corrupt the host's stack, so it must not compile.
static_assert(std::is_same_v<decltype(&ListGetDetectString), ListGetDetectStringFn>);
static_assert(std::is_same_v<decltype(&ListLoadW), ListLoadWFn>);
static_assert(std::is_same_v<decltype(&ListLoad), ListLoadFn>);
static_assert(std::is_same_v<decltype(&ListLoadNextW), ListLoadNextWFn>);
static_assert(std::is_same_v<decltype(&ListLoadNext), ListLoadNextFn>);
static_assert(std::is_same_v<decltype(&ListCloseWindow), ListCloseWindowFn>);

const wchar_t WINDOW_CLASS_NAME[] = L"HuelensWindowClass";

namespace {

// The host offers the plug-in only files with this extension.
constexpr char kDetectString[] = "EXT=\"HPJSON\"";

// Set once registration was attempted; the class stays registered.
bool registered = false;

bool IsHueportFile(const std::wstring& filePath) {
    const size_t dot = filePath.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    return SameTextIgnoringCase(filePath.substr(dot + 1), L"hpjson");
}

void SetShownColors(ListerState* state, const std::wstring& content) {
    std::vector<InvalidEntry> invalid;
    const TermColors colors = ParseTermColors(content, invalid);
    state->invalidEntries = std::move(invalid);
    state->colors = colors;
    state->fileColors = colors;
    state->changedRows = 0;
    state->overwriteAllowed = 0;
    state->notice.clear();
    state->dirty = false;
    state->justSaved = false;
}

// Every viewer window of the process (the host's thread owns them all).
std::vector<HWND> g_viewers;

// The text of a pair member's theme file in the pool; empty when unreadable.
std::wstring ReadMemberTheme(const ThemePairMembers& pair, bool dark) {
    const std::wstring path = GetThemeFilePath(GetPluginDir(), ShownPairMember(pair, dark));
    return path.empty() ? std::wstring() : ReadFileAsUtf8(path);
}

bool LoadFileIntoState(ListerState* state, const std::wstring& filePath) {
    std::wstring content = ReadFileAsUtf8(filePath);
    if (content.empty()) {
        DebugLog("%s: (Pfad im naechsten Log)", kLogCopyUnreadable);
        return false;
    }
    // A pair's copy holds only the member names: the dashboard shows the
    // light member's theme file from the pool. Checked before touching the
    // state, so a refusal leaves it as it was.
    const ThemePairCheck pair =
        CheckThemePairText(GetPluginDir(), ResolveThemeNameFromTempPath(filePath), content);
    if (pair.isPair) {
        if (!pair.ok) {
            // The log is ANSI like the viewer's other lines.
            const std::wstring logText = PairFaultLogText(ResolveThemeNameFromTempPath(filePath), pair.fault);
            const int size = WideCharToMultiByte(CP_ACP, 0, logText.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string problem(size > 0 ? static_cast<size_t>(size) : 1, '\0');
            if (size > 0) WideCharToMultiByte(CP_ACP, 0, logText.c_str(), -1, &problem[0], size, nullptr, nullptr);
            DebugLog("LoadFileIntoState: %s", problem.c_str());
            // The window shows that it is a pair and what is wrong with it,
            // and nothing that could be edited or saved.
            std::wstring why = DescribeBrokenPair(pair.fault);
            if (why.empty()) why = L"Light/dark pair: a member cannot be shown.";
            state->filePath = filePath;
            state->isPair = true;
            state->pair = pair.members;
            state->showingDark = false;
            SetShownColors(state, std::wstring());
            state->invalidEntries.clear();
            state->brokenPair = why;
            ReadPreviewInputs(*state);
            return true;
        }
        content = ReadMemberTheme(pair.members, false);
        if (content.empty()) {
            DebugLog("LoadFileIntoState: Theme-Datei des hellen Paar-Mitglieds leer oder nicht lesbar.");
            return false;
        }
    }
    state->filePath = filePath;
    state->isPair = pair.isPair;
    state->pair = pair.members;
    state->showingDark = false;
    state->brokenPair.clear();
    SetShownColors(state, content);
    if (!pair.isPair) {
        // The copy shows the theme; what its file in the pool holds now is
        // what a later save must not overwrite unseen.
        const std::wstring poolFile = GetThemeFilePath(GetPluginDir(), ResolveThemeNameFromTempPath(filePath));
        const std::wstring poolText = poolFile.empty() ? std::wstring() : ReadFileAsUtf8(poolFile);
        if (!poolText.empty()) {
            std::vector<InvalidEntry> ignored;
            state->fileColors = ParseTermColors(poolText, ignored);
        }
    }
    ReadPreviewInputs(*state);
    return true;
}

void EnsureWindowClassRegistered(HINSTANCE hInstance) {
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = 0;
    wc.lpfnWndProc = ListerWindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // the window paints all of itself
    wc.lpszClassName = WINDOW_CLASS_NAME;
    RegisterClassExW(&wc);
    registered = true;
}

// The host's ANSI texts, through the system code page.
std::wstring AnsiToWide(const char* text) {
    if (!text) return std::wstring();
    const int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (chars <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), chars);
    wide.resize(static_cast<size_t>(chars) - 1);
    return wide;
}

HWND LoadViewer(HWND parentWin, const std::wstring& fileToLoad) {
    InitDebugLogging();
    DebugLog("=== ListLoadW ===");
    if (!IsHueportFile(fileToLoad)) {
        DebugLog("Dateiname enthaelt kein 'windows-terminal' - ueberspringe, TC probiert das naechste Plugin.");
        return nullptr;
    }
    auto state = std::make_unique<ListerState>();
    if (!LoadFileIntoState(state.get(), fileToLoad)) {
        DebugLog("LoadFileIntoState fehlgeschlagen.");
        return nullptr;
    }
    state->minRatio = ReadMinimumContrast(PluginIniPathIn(GetPluginDir()));
    const HMODULE module = GetOwnModuleHandle();
    EnsureWindowClassRegistered(module);
    RECT parentClient{};
    GetClientRect(parentWin, &parentClient);
    HWND window = CreateWindowExW(0, WINDOW_CLASS_NAME, L"", WS_CHILD | WS_VISIBLE, 0, 0, parentClient.right,
                                  parentClient.bottom, parentWin, nullptr, module, nullptr);
    if (!window) {
        DebugLog("%s%lu", kLogWindowNotMade, GetLastError());
        return nullptr;
    }
    // The DPI of the monitor the window is on; later changes arrive as
    // messages.
    state->dpi = WindowDpi(window);
    ListerState* shown = state.release();
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shown));
    RegisterViewer(window);
    // The page may be higher than the host's window: the scroll bar.
    RelayoutPage(window, shown);
    EnableImmersiveDarkTitleBar(window);
    DebugLog("Erfolgreich geladen.");
    return window;
}

// Colours picked but not saved are about to go (the host loads another file
// into the window, or closes it): ask, as editors do. True when the caller
// may go on: saved, or the user chose not to. False (only where the call can
// be refused) on Cancel, or when the save failed: the colours stay.
bool AskToSaveUnsavedColors(HWND viewer, bool canRefuse) {
    ListerState* state = StateOf(viewer);
    if (!state || !state->dirty) return true;
    const std::wstring theme = ShownThemeName(*state);
    const HWND owner = GetAncestor(viewer, GA_ROOT);
    // Colours another window saved since: a window about to lose its colours
    // has no second Ctrl+S, so the one question names them, and its "Yes"
    // overwrites them.
    const ColorRowSet conflict = PickedRowsSavedElsewhere(*state);
    std::wstring question = L"Save the changes to " + theme + L"?";
    if (conflict != 0) {
        question += L"\n" + ColorRowNames(conflict) +
                    L" was saved from another window since: saving overwrites it with the color picked here.";
    }
    const int answer = MessageBoxW(owner, question.c_str(), L"Huelens",
                                   (canRefuse ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    // The box runs its own message loop: the window may be gone meanwhile.
    if (!IsWindow(viewer) || StateOf(viewer) != state) return true;
    if (answer == IDCANCEL || answer == 0) {
        DebugLog("Ungespeicherte Farben: Abbrechen - naechste Datei nicht geladen.");
        return !canRefuse;
    }
    if (answer == IDNO) {
        DebugLog("Ungespeicherte Farben verworfen.");
        return true;
    }
    // Only what the question named: a colour saved elsewhere while the box
    // was open is refused and reported below.
    state->overwriteAllowed |= conflict;
    if (SaveToRealThemeFile(*state)) {
        TellOtherViewersOfSave(viewer);
        return true;
    }
    // The reason the status line would show.
    const std::wstring failed = L"The changes to " + theme + L" could not be saved." +
                                (state->notice.empty() ? L"" : L"\n" + state->notice) +
                                (canRefuse ? L"\nThey stay in the viewer." : L"");
    MessageBoxW(owner, failed.c_str(), L"Huelens", MB_OK | MB_ICONWARNING);
    return !canRefuse;
}

// The same for text typed into the extension editor.
bool AskToSaveEditorText(HWND viewer, bool canRefuse) {
    ListerState* state = StateOf(viewer);
    if (!state || !state->editingExtensions || !ExtensionEditsModified(state)) return true;
    const std::wstring title = ExtensionEditorTitle(*state);
    const HWND owner = GetAncestor(viewer, GA_ROOT);
    const std::wstring question = L"Save the file extensions you typed (" + title + L")?";
    const int answer = MessageBoxW(owner, question.c_str(), L"Huelens",
                                   (canRefuse ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (!IsWindow(viewer) || StateOf(viewer) != state) return true;
    if (answer == IDCANCEL || answer == 0) return !canRefuse;
    if (answer == IDNO) {
        DebugLog("Getippte Endungs-Kategorien verworfen.");
        return true;
    }
    if (SaveExtensionEditValues(state)) return true;
    const std::wstring failed = L"The file extensions could not be saved: the settings file could not be written." +
                                std::wstring(canRefuse ? L"\nThey stay in the editor." : L"");
    MessageBoxW(owner, failed.c_str(), L"Huelens", MB_OK | MB_ICONWARNING);
    if (canRefuse && IsWindow(viewer) && StateOf(viewer) == state) {
        state->extensionSaveFailed = true;
        RelayoutPage(viewer, state);
    }
    return !canRefuse;
}

int LoadNext(HWND pluginWin, const std::wstring& fileToLoad) {
    DebugLog("=== ListLoadNextW ===");
    if (!IsHueportFile(fileToLoad)) {
        DebugLog(
            "Naechste Datei passt nicht - LISTPLUGIN_ERROR, TC versucht ListLoad erneut (auch mit anderen Plugins).");
        return LISTPLUGIN_ERROR;
    }
    // A question box takes the keyboard and gives it to the host's window
    // when it closes: the viewer takes it back where it had it.
    const HWND focus = GetFocus();
    const bool hadFocus = focus && (focus == pluginWin || IsChild(pluginWin, focus));
    const bool asked = !AskToSaveEditorText(pluginWin, true) || !AskToSaveUnsavedColors(pluginWin, true);
    ListerState* state = IsWindow(pluginWin) ? StateOf(pluginWin) : nullptr;
    if (state && hadFocus && GetFocus() != focus) SetFocus(IsWindow(focus) ? focus : pluginWin);
    if (asked) {
        // A refused or failed save leaves its reason in the status line.
        if (state) RelayoutPage(pluginWin, state);
        return LISTPLUGIN_ERROR;
    }
    if (!state || !LoadFileIntoState(state, fileToLoad)) return LISTPLUGIN_ERROR;
    // An open editor shows the new theme's lists (its title names it), so a
    // save from it writes what the user sees for the theme that is shown; a
    // broken pair has none to edit.
    if (state->editingExtensions) {
        if (state->brokenPair.empty()) {
            ReloadExtensionEditor(pluginWin, state);
        } else {
            ExitExtensionEditMode(pluginWin, state, false);
        }
    }
    // Another file starts at its first card, its top in view: the mark
    // left on a card of the old file would point at a colour not chosen.
    if (!state->editingExtensions) {
        state->focusIndex = 0;
        state->scroll.y = 0;
    }
    RelayoutPage(pluginWin, state);  // the warning line comes or goes
    InvalidateRect(pluginWin, nullptr, FALSE);
    return LISTPLUGIN_OK;
}

}  // namespace

bool SwitchPairMember(ListerState& state) {
    if (!state.isPair || !state.brokenPair.empty()) return false;
    const wchar_t* other = state.showingDark ? L"light" : L"dark";
    if (state.dirty) {
        DebugLog("Paar-Mitglied nicht gewechselt: ungespeicherte Farben (erst Ctrl+S).");
        state.notice = L"Unsaved changes - press Ctrl+S to save them before showing the " + std::wstring(other) +
                       L" member";
        return false;
    }
    const std::wstring content = ReadMemberTheme(state.pair, !state.showingDark);
    if (content.empty()) {
        DebugLog("Paar-Mitglied nicht gewechselt: Theme-Datei leer oder nicht lesbar.");
        state.notice = L"Could not show the " + std::wstring(other) + L" member: its theme file is empty or cannot be read";
        return false;
    }
    state.showingDark = !state.showingDark;
    SetShownColors(&state, content);
    // Another member: its lists and steps, the host's other mode.
    ReadPreviewInputs(state);
    DebugLog(state.showingDark ? "Paar: dunkles Mitglied angezeigt." : "Paar: helles Mitglied angezeigt.");
    return true;
}

void RegisterViewer(HWND hwnd) { g_viewers.push_back(hwnd); }

void UnregisterViewer(HWND hwnd) {
    for (size_t i = 0; i < g_viewers.size(); ++i) {
        if (g_viewers[i] == hwnd) g_viewers.erase(g_viewers.begin() + static_cast<std::ptrdiff_t>(i--));
    }
}

void TellOtherViewersOfSave(HWND saver) {
    const ListerState* saving = StateOf(saver);
    if (!saving) return;
    const std::wstring savedFile = GetThemeFilePath(GetPluginDir(), ShownThemeName(*saving));
    if (savedFile.empty()) return;
    const std::vector<HWND> viewers = g_viewers;  // a repaint cannot change it, but stay safe
    for (HWND other : viewers) {
        ListerState* state = other != saver && IsWindow(other) ? StateOf(other) : nullptr;
        if (!state || !state->brokenPair.empty()) continue;
        const std::wstring file = GetThemeFilePath(GetPluginDir(), ShownThemeName(*state));
        if (!SameTextIgnoringCase(file, savedFile)) continue;
        AdoptSavedThemeFile(*state);
        RelayoutPage(other, state);
        InvalidateRect(other, nullptr, FALSE);
    }
}

ListerState* StateOf(HWND hwnd) { return reinterpret_cast<ListerState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

extern "C" void HUE_STDCALL ListGetDetectString(char* DetectString, int maxlen) {
    if (!DetectString || maxlen <= 0) return;
    // A bounded copy: zeros after the text, then always terminated.
    std::strncpy(DetectString, kDetectString, static_cast<size_t>(maxlen));
    DetectString[maxlen - 1] = '\0';
}

extern "C" HWND HUE_STDCALL ListLoadW(HWND ParentWin, WCHAR* FileToLoad, int /*ShowFlags*/) {
    try {
        return LoadViewer(ParentWin, FileToLoad ? std::wstring(FileToLoad) : std::wstring());
    } catch (...) {
        DebugLog("ListLoadW: unerwarteter Fehler.");
        return nullptr;
    }
}

extern "C" HWND HUE_STDCALL ListLoad(HWND ParentWin, char* FileToLoad, int ShowFlags) {
    try {
        std::wstring wide = AnsiToWide(FileToLoad);
        return ListLoadW(ParentWin, wide.data(), ShowFlags);
    } catch (...) {
        return nullptr;
    }
}

extern "C" int HUE_STDCALL ListLoadNextW(HWND /*ParentWin*/, HWND PluginWin, WCHAR* FileToLoad, int /*ShowFlags*/) {
    try {
        return LoadNext(PluginWin, FileToLoad ? std::wstring(FileToLoad) : std::wstring());
    } catch (...) {
        DebugLog("ListLoadNextW: unerwarteter Fehler.");
        return LISTPLUGIN_ERROR;
    }
}

extern "C" int HUE_STDCALL ListLoadNext(HWND ParentWin, HWND PluginWin, char* FileToLoad, int ShowFlags) {
    try {
        std::wstring wide = AnsiToWide(FileToLoad);
        return ListLoadNextW(ParentWin, PluginWin, wide.data(), ShowFlags);
    } catch (...) {
        return LISTPLUGIN_ERROR;
    }
}

extern "C" void HUE_STDCALL ListCloseWindow(HWND ListWin) {
    try {
        DebugLog("=== ListCloseWindow ===");
        // Closing cannot be refused: Yes or No.
        AskToSaveEditorText(ListWin, false);
        AskToSaveUnsavedColors(ListWin, false);
        // The window procedure frees the state on WM_DESTROY.
        DestroyWindow(ListWin);
    } catch (...) {
    }
}
