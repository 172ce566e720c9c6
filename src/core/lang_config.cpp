/*
 * Turns text files into wide strings and serves translated texts from one section of an INI-like
 * language file. LoadLanguageSection reads the whole file through ReadFileAsUtf8, has
 * DecodeUtf8Text settle the encoding, and fills a table whose values have gone through
 * UnescapeValue. KolorixTr then looks keys up in that table. No state is kept here between calls,
 * so each load with a non-empty path reads the file again.
 */
#include "core/lang_config.h"

#include "core/file_io.h"
#include "core/text_rules.h"

#include <windows.h>

#include <cwctype>

std::wstring ReadFileAsUtf8(const std::wstring& path, bool* unreadable) {
    std::wstring text;
    TryReadFileAsUtf8(path, text, unreadable);
    return text;
}

// The return value is false for a missing file too; only unreadable tells that case from a locked
// one. out is overwritten even on failure.
bool TryReadFileAsUtf8(const std::wstring& path, std::wstring& out, bool* unreadable) {
    // A file that is not there is no failure; one that is there and cannot
    // be read (held locked, access denied) is.
    const WholeFile file = ReadWholeFile(path);
    if (unreadable) *unreadable = !file.ok && !file.missing;
    out = DecodeUtf8Text(file.bytes);
    return file.ok;
}

std::wstring DecodeUtf8Text(const std::string& bytes) {
    // A file saved as "Unicode" (UTF-16 with its byte-order mark) reads too:
    // the viewer keeps such a theme in that encoding when it saves it.
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
        const bool le = byteAt(0) == 0xFF;
        std::wstring text;
        // Stops before an odd last byte: FF FE 41 00 42 gives "A". Surrogate pairs pass through as
        // two units.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<wchar_t>(le ? byteAt(i) | (byteAt(i + 1) << 8) : byteAt(i + 1) | (byteAt(i) << 8));
        }
        return text;
    }
    size_t start = 0;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        start = 3;
    const int count = static_cast<int>(bytes.size() - start);
    if (count <= 0) return {};
    // Without MB_ERR_INVALID_CHARS: malformed sequences become U+FFFD.
    const int chars = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, count, nullptr, 0);
    if (chars <= 0) return {};
    std::wstring text(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, count, text.data(), chars);
    return text;
}

std::wstring UnescapeValue(const std::wstring& raw) {
    std::wstring out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // Both characters of an escape are consumed together, so two backslashes followed by "n"
        // give a backslash and "n", not a line break. Any other backslash, including a final one,
        // stays as it is.
        if (raw[i] == L'\\' && i + 1 < raw.size()) {
            if (raw[i + 1] == L'n') {
                out += L"\r\n";
                ++i;
                continue;
            }
            if (raw[i + 1] == L'\\') {
                out += L'\\';
                ++i;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

LangStrings LoadLanguageSection(const std::wstring& path, const std::wstring& sectionWanted) {
    LangStrings table;
    if (path.empty()) return table;
    const std::wstring text = ReadFileAsUtf8(path);
    if (text.empty()) return table;
    bool inWanted = false;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lf = text.find(L'\n', pos);
        std::wstring line = text.substr(pos, lf == std::wstring::npos ? std::wstring::npos : lf - pos);
        pos = (lf == std::wstring::npos) ? text.size() : lf + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const std::wstring trimmed = TrimWs(line);
        if (trimmed.empty() || trimmed[0] == L';') continue;
        if (trimmed.size() >= 2 && trimmed.front() == L'[' && trimmed.back() == L']') {
            inWanted = SameTextIgnoringCase(trimmed.substr(1, trimmed.size() - 2), sectionWanted);
            continue;
        }
        if (!inWanted) continue;
        // The first "=" splits the line, so a value may itself contain "=".
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring key = TrimWs(line.substr(0, eq));
        if (key.empty()) continue;
        size_t v = eq + 1;
        while (v < line.size() && (line[v] == L' ' || line[v] == L'\t')) ++v;
        // Taken from the untrimmed line, so trailing blanks survive: "Key = a=b " stores "a=b ". A
        // repeated key keeps its last value, even when the section itself appears twice.
        table[key] = UnescapeValue(line.substr(v));
    }
    return table;
}

const wchar_t* KolorixTr(const LangStrings& lang, const wchar_t* key, const wchar_t* fallbackDeutsch) {
    const auto it = lang.find(key);
    // An entry left empty counts as untranslated.
    if (it == lang.end() || it->second.empty()) return fallbackDeutsch;
    // The pointer belongs to the table entry, so lang must outlive its use and that entry must
    // stay unchanged.
    return it->second.c_str();
}
