// Text work of the viewer, kept free of files and windows: finding the theme
// name in a copy's path and rewriting colour values inside a theme's text.
#pragma once
#include <windows.h>
#include <string>

#include "core/theme_colors.h"

// The text after the last "\" or "/" (the whole path when there is neither).
std::wstring FileNamePart(const std::wstring& path);

// The theme name of a hand-off copy: its file name before the last ".".
// The result is only a name; callers turn it into a path through the pool
// helpers, which refuse anything that is not a plain file name.
std::wstring ResolveThemeNameFromTempPath(const std::wstring& tempPath);

// content with the value of key replaced by "#RRGGBB" of newColor. The value
// is located the way ExtractJsonStringValue reads it (the first quoted key,
// the next colon, the next quoted text), so the reader finds what was
// written. The text comes back unchanged unless that first occurrence really
// is a key holding a string: when it stands as some other value, or the
// value is a number, null or an object, the next quoted text belongs to
// another key, and writing there would change that key's value or name.
std::wstring ReplaceJsonColorValue(const std::wstring& content, const std::wstring& key, COLORREF newColor);

// rawContent with every colour key of the field table that it holds rewritten
// from colors; keys missing from the text stay missing.
std::wstring BuildSavedThemeText(const std::wstring& rawContent, const TermColors& colors);
