#include "hueport/details_dialog.h"

#include <cwchar>
#include <memory>

#include "core/ini_helpers.h"
#include "core/plugin_paths.h"
#include "core/host_colors.h"
#include "core/theme_pairs.h"
#include "core/theme_pool.h"
#include "dashboard/draw_kit.h"

namespace {

// Layout of the page (client pixels).
constexpr int kMargin = 20;
constexpr int kGap = 9;
constexpr int kCardHeight = 43;
constexpr int kColumns = 2;
constexpr int kCardCount = 20;
constexpr int kRowPitch = kCardHeight + kGap;  // 52
constexpr int kColorsTitleTop = 77;
constexpr int kSectionTitleToContent = 30;
constexpr int kGridToSettingsTitle = 11;
constexpr int kSettingsLineHeight = 25;
constexpr int kWarningLineHeight = 24;
constexpr int kCardRows = (kCardCount + kColumns - 1) / kColumns;
// The bottom of the settings line: 77 + 30 + 10 * 52 + 11 + 30 + 25 = 693.
constexpr int kSettingsLineBottom = kColorsTitleTop + kSectionTitleToContent + kCardRows * kRowPitch +
                                    kGridToSettingsTitle + kSectionTitleToContent + kSettingsLineHeight;
static_assert(kSettingsLineBottom == 693, "page layout");

constexpr COLORREF kSettingsText = RGB(0xD3, 0xDE, 0xEF);
constexpr COLORREF kWarningText = RGB(0xF4, 0xB6, 0x47);

// What ShowThemeDetailsDialogFrom hands to WM_INITDIALOG.
struct DialogStart {
    std::wstring displayName;
    std::wstring pluginDir;
    std::wstring pluginIniPath;
};

bool IsUiField(const wchar_t* jsonKey) {
    const std::wstring key = jsonKey;
    return key == L"background" || key == L"foreground" || key == L"cursorColor" || key == L"selectionBackground";
}

// The theme's own values that were replaced by a fallback. The loader's
// contrast note (the brightness steps left unused) names no colour value and
// is not counted as one: it gets its own sentence.
size_t ReplacedColorCount(const LoadedTheme& loaded) {
    size_t count = 0;
    for (const InvalidEntry& entry : loaded.invalidEntries) {
        for (const TermColorField& field : GetTermColorFields()) {
            if (entry.key == field.jsonKey) {
                ++count;
                break;
            }
        }
    }
    return count;
}

bool HasContrastNote(const LoadedTheme& loaded) {
    for (const InvalidEntry& entry : loaded.invalidEntries) {
        if (entry.key == kContrastNoteKey) return true;
    }
    return false;
}

ThemeDetailsView* ViewOf(HWND hDlg) {
    return reinterpret_cast<ThemeDetailsView*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
}

// Window size for the fixed client area, with the window's own styles.
SIZE ComputeWindowSize(HWND hDlg, const ThemeDetailsView* view) {
    const bool warningLine = view && !DescribeThemeDetails(*view).warning.empty();
    RECT rect{0, 0, kDetailsClientWidth, ThemeDetailsClientHeight(warningLine)};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(hDlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hDlg, GWL_EXSTYLE)));
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void PaintDoubleBuffered(HWND hDlg) {
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(hDlg, &ps);
    const ThemeDetailsView* view = ViewOf(hDlg);
    RECT client;
    GetClientRect(hDlg, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memoryDc, bitmap);
    if (view) {
        try {
            PaintThemeDetails(hDlg, memoryDc, *view);
        } catch (...) {
            // Out of memory while composing texts: show what was drawn.
        }
    }
    BitBlt(windowDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    EndPaint(hDlg, &ps);
}

}  // namespace

int ThemeDetailsClientHeight(bool hasWarningLine) {
    return kSettingsLineBottom + (hasWarningLine ? kWarningLineHeight : 0) + kMargin;
}

RECT ThemeDetailsCardRect(int clientWidth, size_t index) {
    const int cardWidth = (clientWidth - 2 * kMargin - kGap) / kColumns;
    const int row = static_cast<int>(index) / kColumns;
    const int col = static_cast<int>(index) % kColumns;
    const int left = kMargin + col * (cardWidth + kGap);
    const int top = kColorsTitleTop + kSectionTitleToContent + row * kRowPitch;
    return RECT{left, top, left + cardWidth, top + kCardHeight};
}

ThemeDetailsTexts DescribeThemeDetails(const ThemeDetailsView& view) {
    ThemeDetailsTexts texts;
    texts.title = view.displayName;

    // The kind comes from the theme as stored, the lightness from the
    // background as shown (after its brightness step).
    wchar_t subtitle[160];
    std::swprintf(subtitle, 160, L"%ls Theme  \u2022  Background Lightness %.1f%%",
                  view.loaded.isDark ? L"Dark" : L"Light", 100.0 * RgbToHsl(view.loaded.colors.background).l);
    texts.subtitle = view.pairLine.empty() ? std::wstring(subtitle) : view.pairLine + L"  \u2022  " + subtitle;

    // The steps as stored, also outside the range the colours use.
    wchar_t settings[256];
    std::swprintf(settings, 256, L"Font Brightness  %d     Background Brightness  %d     Color Filters  %ls",
                  view.fontStep, view.bgStep, view.autoColorFilters ? L"automatic" : L"manual");
    texts.settings = settings;

    const size_t replaced = ReplacedColorCount(view.loaded);
    if (replaced > 0) {
        texts.warning = std::to_wstring(replaced) + L" incomplete or invalid color value(s) were replaced.";
    }
    if (HasContrastNote(view.loaded)) {
        if (!texts.warning.empty()) texts.warning += L"  ";
        texts.warning += L"Too little contrast between background and text: brightness steps not applied.";
    }
    return texts;
}

ThemeDetailsView BuildThemeDetailsView(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                       const std::wstring& displayName) {
    ThemeDetailsView view;
    view.displayName = displayName;
    // A pair shows its member as the host shows it now.
    std::wstring shownName = displayName;
    const ThemePairCheck pair = CheckThemePair(pluginDir, displayName);
    if (pair.ok) {
        const bool hostDark = HostShowsDarkColors(GetWincmdIniPath());
        shownName = ShownPairMember(pair.members, hostDark);
        view.pairLine = L"Pair: light " + pair.members.light + L", dark " + pair.members.dark + L"  \u2022  showing " +
                        shownName + (hostDark ? L" (dark mode)" : L" (light mode)");
    }
    view.loaded = LoadTheme(pluginDir, shownName, L"", L"deu");
    // Empty for a name that cannot stand as a file name: such a theme has no
    // settings file, and its steps read as 0.
    const std::wstring activeIni = GetActiveIniPath(pluginDir, shownName);
    if (!activeIni.empty()) {
        view.fontStep = ReadProfileInt(activeIni, L"Kolorix", L"FontBrightness", 0);
        view.bgStep = ReadProfileInt(activeIni, L"Kolorix", L"BackgroundBrightness", 0);
    }
    // The user edits this file by hand while the host runs.
    FlushProfileCache(pluginIniPath);
    view.autoColorFilters = ReadProfileInt(pluginIniPath, L"Kolorix", L"AutoColorFilters", 1) != 0;
    return view;
}

void PaintThemeDetails(HWND hDlg, HDC dc, const ThemeDetailsView& view) {
    RECT client;
    GetClientRect(hDlg, &client);
    const int width = client.right;

    FillPage(dc, client);

    const PageFonts fonts = CreatePageFonts(dc, 18);
    const UINT lineFormat = DT_SINGLELINE | DT_VCENTER;

    const ThemeDetailsTexts texts = DescribeThemeDetails(view);
    DrawLabel(dc, fonts.title, kTitleText, texts.title, RECT{kMargin, 13, width - kMargin, 43}, lineFormat);
    DrawLabel(dc, fonts.small, kMutedText, texts.subtitle, RECT{kMargin, 42, width - kMargin, 65}, lineFormat);

    int y = kColorsTitleTop;
    DrawSectionTitle(dc, fonts.section, L"COLORS", kMargin, y, width - kMargin);
    y += kSectionTitleToContent;

    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const TermColorField& field = fields[i];
        DrawColorCard(dc, fonts.regular, fonts.small, ThemeDetailsCardRect(width, i), FormatColorFieldName(field.jsonKey),
                      view.loaded.colors.*field.member, view.loaded.colors.background, !IsUiField(field.jsonKey), false,
                      nullptr);
    }

    y += static_cast<int>((fields.size() + 1) / kColumns) * kRowPitch + kGridToSettingsTitle;
    DrawSectionTitle(dc, fonts.section, L"ACTIVE SETTINGS", kMargin, y, width - kMargin);
    y += kSectionTitleToContent;

    DrawLabel(dc, fonts.regular, kSettingsText, texts.settings,
              RECT{kMargin, y, width - kMargin, y + kSettingsLineHeight}, lineFormat);
    if (!texts.warning.empty()) {
        DrawLabel(dc, fonts.small, kWarningText, texts.warning,
                  RECT{kMargin, y + kSettingsLineHeight, width - kMargin, y + kSettingsLineHeight + kWarningLineHeight},
                  lineFormat);
    }

    DeletePageFonts(fonts);
}

INT_PTR CALLBACK ThemeDetailsDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* start = reinterpret_cast<const DialogStart*>(lParam);
        // No exception may unwind through the dialog manager's frames; a
        // dialog whose model cannot be built reports -1 like one that could
        // not be created.
        try {
            auto view = std::make_unique<ThemeDetailsView>(
                BuildThemeDetailsView(start->pluginDir, start->pluginIniPath, start->displayName));
            SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.release()));
        } catch (...) {
            EndDialog(hDlg, -1);
            return TRUE;
        }
        EnableImmersiveDarkTitleBar(hDlg);
        const SIZE size = ComputeWindowSize(hDlg, ViewOf(hDlg));
        SetWindowPos(hDlg, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        return TRUE;
    }
    case WM_GETMINMAXINFO: {
        // Minimum and maximum are both the computed size: the sizing frame
        // of the template cannot change the window.
        const SIZE size = ComputeWindowSize(hDlg, ViewOf(hDlg));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{size.cx, size.cy};
        info->ptMaxTrackSize = POINT{size.cx, size.cy};
        return TRUE;
    }
    case WM_SIZE:
        InvalidateRect(hDlg, nullptr, FALSE);
        return TRUE;
    case WM_ERASEBKGND:
        // WM_PAINT covers every pixel; erasing first would flicker.
        return TRUE;
    case WM_PAINT:
        PaintDoubleBuffered(hDlg);
        return TRUE;
    case WM_CLOSE:
        EndDialog(hDlg, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        delete ViewOf(hDlg);
        SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR ShowThemeDetailsDialogFrom(HINSTANCE module, const std::wstring& pluginDir,
                                   const std::wstring& pluginIniPath, HWND parent,
                                   const std::wstring& displayName) {
    const DialogStart start{displayName, pluginDir, pluginIniPath};
    return DialogBoxParamW(module, MAKEINTRESOURCEW(kThemeDetailsDialogId), parent, ThemeDetailsDialogProc,
                           reinterpret_cast<LPARAM>(&start));
}

INT_PTR ShowThemeDetailsDialog(HWND parent, const std::wstring& displayName) {
    // Resources come from this plug-in's module, never from the host's.
    return ShowThemeDetailsDialogFrom(GetOwnModuleHandle(), GetPluginDir(), GetPluginIniPath(), parent,
                                      displayName);
}
