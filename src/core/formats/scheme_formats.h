// Terminal colour-scheme formats other than the Windows Terminal theme JSON.
// One reader per format, each a pure function from a file's bytes to the
// schemes it holds (twenty colours and a name) or the reason it refuses the
// file; and one table of formats that the import step walks. Nothing beyond
// the import step ever sees these formats: it turns each scheme into a
// Windows Terminal theme of the pool.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "core/theme/theme_colors.h"

struct ForeignScheme {
    std::wstring name;  // the scheme's own name, or the file name without its extension
    TermColors colors;
};

// Either schemes or a refusal (German, naming the line or key where the
// file failed). A file holding several schemes may import some of them: the
// ones it had to leave out are named in `skipped`.
struct FormatReadResult {
    std::vector<ForeignScheme> schemes;
    std::wstring refusal;
    std::vector<std::wstring> skipped;
};

using FormatReader = FormatReadResult (*)(const std::string& bytes, const std::wstring& fileStem);

struct SchemeFormat {
    const wchar_t* name;        // shown in log lines and in "<name> (<format>)"
    const wchar_t* extensions;  // ";"-separated, lower case with the dot; L"" for any name
    // Content check for formats that share an extension or have none; null:
    // the extension alone decides.
    bool (*recognise)(const std::string& bytes);
    FormatReader read;
};

// Walked in order: the first row whose extension matches and whose content
// check (if any) accepts the bytes reads the file.
const std::vector<SchemeFormat>& GetSchemeFormats();
// The row for a file, or null when no format claims it.
const SchemeFormat* FindSchemeFormat(const std::wstring& fileName, const std::string& bytes);

FormatReadResult ReadItermColors(const std::string& bytes, const std::wstring& fileStem);
FormatReadResult ReadBase16Yaml(const std::string& bytes, const std::wstring& fileStem);
FormatReadResult ReadAlacrittyToml(const std::string& bytes, const std::wstring& fileStem);
FormatReadResult ReadWezTermToml(const std::string& bytes, const std::wstring& fileStem);
FormatReadResult ReadKittyConf(const std::string& bytes, const std::wstring& fileStem);
FormatReadResult ReadGhostty(const std::string& bytes, const std::wstring& fileStem);
// A single scheme or a settings file (or fragment) with a "schemes" array,
// "//" and "/* */" comments and trailing commas allowed.
FormatReadResult ReadTerminalSettingsJson(const std::string& bytes, const std::wstring& fileStem);

bool LooksLikeWezTerm(const std::string& bytes);
bool LooksLikeBase24(const std::string& bytes);
bool LooksLikeGhostty(const std::string& bytes);
// A settings file or fragment: a JSON object with a "schemes" array, and
// without the colours a scheme cannot do without (IsRequiredSchemeColor) at
// its top level, which would make it a theme of its own; or a text with a
// "schemes" key that does not parse (for the reader to refuse).
bool HasSchemesArray(const std::string& bytes);

// --- shared by the readers ----------------------------------------------------

// One row of a format's key table: the format's own key and the theme key
// (Windows Terminal JSON name, as in the field table) it gives. A format key
// may feed several theme keys (base16: base00 is background and black).
struct FormatKeyRow {
    const char* formatKey;
    const wchar_t* themeKey;
};

// Colours found in a file, by the format's own key.
using FoundColors = std::map<std::string, COLORREF>;

// The background, the foreground and the eight normal colours: the theme
// keys without which a file is no scheme (the others have stand-ins).
bool IsRequiredSchemeColor(const wchar_t* themeKey);

// The twenty colours from what a file held: keys it lacks take their
// stand-in (cursor and selection: the foreground; a bright colour: its normal
// one). False, with the reason naming the format's key, when the background,
// the foreground or one of the eight normal colours is missing.
bool CompleteScheme(const FoundColors& found, const std::vector<FormatKeyRow>& rows, TermColors& out,
                    std::wstring& refusal);

// Colour texts. Each returns false for anything else, the whole text must be
// the colour (the caller trims blanks and quotes).
//   "#rrggbb" (also "0xrrggbb" with allowHex0x, bare "rrggbb" with allowBare)
//   and "#rgb" (doubled digits, or the X11 rule with x11Short: "#fff" is #f0f0f0)
struct ColorSyntax {
    bool allowHex0x = false;
    bool allowBare = false;
    bool x11Short = false;
    bool allowRgbFunction = false;  // rgb(r, g, b) / rgba(...), numbers 0..255 or percentages
};
bool ParseSchemeColor(const std::string& text, const ColorSyntax& syntax, COLORREF& out);

// Display P3 (the sRGB transfer curve on P3 primaries, D65) to sRGB, each
// component 0..1 in and out, clamped.
void DisplayP3ToSrgb(double& r, double& g, double& b);

// "Zeile N" for the byte offset in the text.
std::wstring LineOf(const std::string& bytes, size_t offset);
std::wstring Utf8ToWideText(const std::string& s);
std::string TrimBlanks(const std::string& s);
