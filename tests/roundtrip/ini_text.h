// Reading profile files the way a person reads them: straight from the bytes
// (never through the profile service, whose cache could show an old state),
// as sections of comment lines and entries. Blank lines and the blanks
// around "=" are not kept: the platform itself does not keep them when it
// rewrites a file, and the host reads past them.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "testhost.h"

namespace rt {

struct IniItem {
    bool comment = false;  // a ";" line, whole in key
    bool hasEquals = false;
    std::wstring key;
    std::wstring value;
    bool operator==(const IniItem& o) const {
        return comment == o.comment && hasEquals == o.hasEquals && key == o.key && value == o.value;
    }
};

struct IniSection {
    std::wstring name;
    std::vector<IniItem> items;
    // Entries only (no comments), in order.
    std::vector<IniItem> Entries() const {
        std::vector<IniItem> out;
        for (const IniItem& i : items) {
            if (!i.comment) out.push_back(i);
        }
        return out;
    }
};

inline bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

struct IniDoc {
    std::vector<IniSection> sections;
    const IniSection* Find(const std::wstring& name) const {
        for (const IniSection& s : sections) {
            if (SameText(s.name, name)) return &s;
        }
        return nullptr;
    }
    // The first value of a key, as the host reads it.
    bool Value(const std::wstring& section, const std::wstring& key, std::wstring& out) const {
        const IniSection* s = Find(section);
        if (!s) return false;
        for (const IniItem& i : s->items) {
            if (!i.comment && i.hasEquals && SameText(i.key, key)) {
                out = i.value;
                return true;
            }
        }
        return false;
    }
};

inline std::wstring TrimBlanks(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
    return s.substr(b, e - b);
}

// UTF-16 LE with byte-order mark, else the ANSI code page.
inline std::wstring DecodeIniBytes(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::wstring w((bytes.size() - 2) / 2, L'\0');
        if (!w.empty()) memcpy(&w[0], bytes.data() + 2, w.size() * 2);
        return w;
    }
    if (bytes.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
    return w;
}

inline IniDoc ParseIni(const std::wstring& text) {
    IniDoc doc;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = TrimBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        if (end < text.size() && text[end] == L'\r' && pos < text.size() && text[pos] == L'\n') ++pos;
        if (line.empty()) {
            if (end >= text.size()) break;
            continue;
        }
        if (line[0] == L'[') {
            const size_t close = line.find(L']');
            doc.sections.push_back({TrimBlanks(line.substr(1, close == std::wstring::npos ? std::wstring::npos
                                                                                           : close - 1)),
                                    {}});
        } else if (!doc.sections.empty()) {
            IniItem item;
            if (line[0] == L';') {
                item.comment = true;
                item.key = line;
            } else {
                const size_t eq = line.find(L'=');
                if (eq == std::wstring::npos) {
                    item.key = line;
                } else {
                    item.hasEquals = true;
                    item.key = TrimBlanks(line.substr(0, eq));
                    item.value = TrimBlanks(line.substr(eq + 1));
                }
            }
            doc.sections.back().items.push_back(item);
        }
        if (end >= text.size()) break;
    }
    return doc;
}

inline IniDoc ReadIni(const std::wstring& path) { return ParseIni(DecodeIniBytes(testhost::ReadBytes(path))); }

// Text as the host writes it: CR LF, ANSI or UTF-16 LE with byte-order mark.
inline bool WriteIniText(const std::wstring& path, const std::wstring& text, bool unicode) {
    std::wstring crlf;
    for (wchar_t c : text) {
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    std::string bytes;
    if (unicode) {
        bytes = "\xFF\xFE";
        bytes.append(reinterpret_cast<const char*>(crlf.data()), crlf.size() * 2);
    } else if (!crlf.empty()) {
        const int n = WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0,
                                          nullptr, nullptr);
        bytes.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), &bytes[0], n, nullptr, nullptr);
    }
    return testhost::WriteBytes(path, bytes);
}

inline std::wstring Describe(const IniItem& i) {
    if (i.comment) return i.key;
    return i.hasEquals ? i.key + L"=" + i.value : i.key;
}

}  // namespace rt
