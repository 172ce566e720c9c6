// iTerm2 ".itermcolors": a property list, as XML (read with the system's
// XmlLite) or in the binary form ("bplist00") that some tools save.
#include <initguid.h>  // the reader's interface id, defined here once

#include <windows.h>
#include <objidl.h>
#include <xmllite.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include "core/formats/scheme_formats.h"

namespace {

// --- the property-list tree, only as far as schemes need it ------------------

struct PlistNode {
    enum Kind { Dict, Array, String, Number, Other } kind = Other;
    std::string text;
    double number = 0;
    std::vector<std::pair<std::string, std::unique_ptr<PlistNode>>> members;  // Dict and Array

    const PlistNode* Member(const std::string& key) const {
        for (const auto& m : members) {
            if (m.first == key) return m.second.get();
        }
        return nullptr;
    }
};

// Nothing in a scheme is deeper than plist > dict > dict > value: anything
// much deeper is no scheme, and a limit keeps hostile files cheap.
constexpr int kMaxDepth = 16;

// A decimal number as property lists write it ("0.5", "1", "-2.5e-3"), read
// exactly (the nearest double, as every other reader of these files gets it)
// and without the C runtime's locale (a host that set one would read "0,5").
bool ParsePlistNumber(const std::string& raw, double& out) {
    std::string t = TrimBlanks(raw);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

// --- XML, through XmlLite ---------------------------------------------------

// The reader takes its input as a COM stream; this one reads from memory.
class MemoryStream final : public ISequentialStream {
public:
    MemoryStream(const std::string& bytes) : bytes_(bytes) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream)) {
            *out = static_cast<ISequentialStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }
    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* read) override {
        const size_t left = bytes_.size() - pos_;
        const size_t n = cb < left ? cb : left;
        if (n) std::memcpy(pv, bytes_.data() + pos_, n);
        pos_ += n;
        if (read) *read = static_cast<ULONG>(n);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
    LONG refs_ = 1;  // owned by the caller's stack frame
};

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// xmllite.dll is part of every Windows since Vista but has no import library
// in the cross toolchain: loaded from the system folder on first use, and
// kept (as the system keeps it) for the life of the process.
CreateXmlReaderFn XmlReaderFactory() {
    static CreateXmlReaderFn fn = [] () -> CreateXmlReaderFn {
        wchar_t dir[MAX_PATH];
        const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return nullptr;
        HMODULE m = LoadLibraryW((std::wstring(dir) + L"\\xmllite.dll").c_str());
        if (!m) return nullptr;
        return reinterpret_cast<CreateXmlReaderFn>(reinterpret_cast<void*>(GetProcAddress(m, "CreateXmlReader")));
    }();
    return fn;
}

struct OpenElement {
    std::wstring name;
    PlistNode* container = nullptr;  // dict or array opened by this element
    std::string text;                // collected text of a scalar element
};

void Attach(PlistNode* parent, std::string& pendingKey, std::unique_ptr<PlistNode> node) {
    if (!parent) return;
    if (parent->kind == PlistNode::Dict) {
        parent->members.emplace_back(pendingKey, std::move(node));
        pendingKey.clear();
    } else if (parent->kind == PlistNode::Array) {
        parent->members.emplace_back(std::string(), std::move(node));
    }
}

std::string WideToUtf8Text(const wchar_t* w, UINT len) {
    if (!w || len == 0) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), &s[0], n, nullptr, nullptr);
    return s;
}

bool ReadXmlPlist(const std::string& bytes, std::unique_ptr<PlistNode>& root, std::wstring& refusal) {
    const CreateXmlReaderFn create = XmlReaderFactory();
    if (!create) {
        refusal = L"xmllite.dll nicht verfuegbar";
        return false;
    }
    IXmlReader* reader = nullptr;
    if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr)) || !reader) {
        refusal = L"XML-Leser nicht verfuegbar";
        return false;
    }
    MemoryStream stream(bytes);
    // Property lists carry a DOCTYPE; it is parsed (never fetched: the reader
    // has no resolver) instead of refused.
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
    reader->SetProperty(XmlReaderProperty_MaxElementDepth, kMaxDepth);
    HRESULT hr = reader->SetInput(&stream);

    auto holder = std::make_unique<PlistNode>();  // stands for <plist>
    holder->kind = PlistNode::Array;
    std::vector<OpenElement> open;
    std::string pendingKey;
    XmlNodeType type;
    size_t nodes = 0;
    while (SUCCEEDED(hr) && (hr = reader->Read(&type)) == S_OK) {
        // Wine's reader answers a cut-off file with endless "None" nodes
        // instead of an error; a file of endless nodes is no scheme either
        // (schemes have a few hundred).
        if (type == XmlNodeType_None || ++nodes > 100000) {
            hr = E_FAIL;
            break;
        }
        if (type == XmlNodeType_Element) {
            const wchar_t* name = nullptr;
            UINT nameLen = 0;
            reader->GetLocalName(&name, &nameLen);
            const std::wstring tag(name ? name : L"", nameLen);
            const bool empty = reader->IsEmptyElement() != FALSE;
            if (open.size() >= static_cast<size_t>(kMaxDepth)) {
                hr = E_FAIL;
                break;
            }
            PlistNode* parent = holder.get();
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (it->container) {
                    parent = it->container;
                    break;
                }
            }
            OpenElement element;
            element.name = tag;
            if (tag == L"dict" || tag == L"array") {
                auto node = std::make_unique<PlistNode>();
                node->kind = tag == L"dict" ? PlistNode::Dict : PlistNode::Array;
                element.container = node.get();
                Attach(parent, pendingKey, std::move(node));
            } else if (tag != L"plist" && empty) {
                if (tag == L"key") {
                    pendingKey.clear();
                } else {
                    auto node = std::make_unique<PlistNode>();
                    node->kind = tag == L"string" ? PlistNode::String : PlistNode::Other;
                    Attach(parent, pendingKey, std::move(node));
                }
            }
            if (!empty) open.push_back(std::move(element));
        } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
            if (!open.empty() && !open.back().container) {
                const wchar_t* value = nullptr;
                UINT len = 0;
                reader->GetValue(&value, &len);
                open.back().text += WideToUtf8Text(value, len);
            }
        } else if (type == XmlNodeType_EndElement) {
            if (open.empty()) continue;
            OpenElement element = std::move(open.back());
            open.pop_back();
            if (element.container || element.name == L"plist") continue;
            PlistNode* parent = holder.get();
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (it->container) {
                    parent = it->container;
                    break;
                }
            }
            if (element.name == L"key") {
                pendingKey = element.text;
                continue;
            }
            auto node = std::make_unique<PlistNode>();
            node->text = element.text;
            if (element.name == L"real" || element.name == L"integer") {
                if (!ParsePlistNumber(element.text, node->number)) {
                    UINT line = 0;
                    reader->GetLineNumber(&line);
                    refusal = L"Zeile " + std::to_wstring(line) + L": keine Zahl: '" + Utf8ToWideText(element.text) + L"'";
                    reader->Release();
                    return false;
                }
                node->kind = PlistNode::Number;
            } else if (element.name == L"string") {
                node->kind = PlistNode::String;
            }
            Attach(parent, pendingKey, std::move(node));
        }
    }
    if (FAILED(hr)) {
        UINT line = 0;
        reader->GetLineNumber(&line);
        wchar_t code[16];
        std::swprintf(code, 16, L"%08lX", static_cast<unsigned long>(hr));
        refusal = L"XML-Fehler in Zeile " + std::to_wstring(line) + L" (0x" + code + L")";
        reader->Release();
        return false;
    }
    reader->Release();
    if (!open.empty()) {
        refusal = L"XML endet vorzeitig";
        return false;
    }
    if (holder->members.empty() || holder->members[0].second->kind != PlistNode::Dict) {
        refusal = L"kein <dict> im <plist>";
        return false;
    }
    root = std::move(holder->members[0].second);
    return true;
}

// --- the binary form ------------------------------------------------------

class BinaryPlist {
public:
    explicit BinaryPlist(const std::string& b) : b_(b) {}

    bool Read(std::unique_ptr<PlistNode>& root, std::wstring& refusal) {
        if (b_.size() < 8 + 32) return Fail(refusal, L"binaere Property-Liste zu kurz");
        const size_t t = b_.size() - 32;
        offsetSize_ = Byte(t + 6);
        refSize_ = Byte(t + 7);
        count_ = Uint(t + 8, 8);
        const uint64_t top = Uint(t + 16, 8);
        tableAt_ = Uint(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 || top >= count_ ||
            tableAt_ >= t || count_ > (t - tableAt_) / offsetSize_) {
            return Fail(refusal, L"binaere Property-Liste: Anhang ungueltig");
        }
        root = Object(top, 0);
        if (budgetSpent_) return Fail(refusal, L"binaere Property-Liste: zu viele Objekte");
        if (!root || root->kind != PlistNode::Dict) return Fail(refusal, L"binaere Property-Liste: kein Dictionary");
        return true;
    }

private:
    static bool Fail(std::wstring& refusal, const wchar_t* why) {
        refusal = why;
        return false;
    }
    unsigned Byte(uint64_t at) const { return at < b_.size() ? static_cast<unsigned char>(b_[at]) : 0; }
    uint64_t Uint(uint64_t at, unsigned n) const {
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) v = (v << 8) | Byte(at + i);
        return v;
    }
    bool Offset(uint64_t ref, uint64_t& at) const {
        if (ref >= count_) return false;
        at = Uint(tableAt_ + ref * offsetSize_, offsetSize_);
        return at < tableAt_;
    }
    // The count of a container or string: the low nibble, or an integer
    // object after the marker when it is 0xF.
    bool Count(uint64_t& at, unsigned marker, uint64_t& n) const {
        n = marker & 0x0F;
        ++at;
        if (n != 0x0F) return true;
        const unsigned m = Byte(at);
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
        const unsigned len = 1u << (m & 0x0F);
        n = Uint(at + 1, len);
        at += 1 + len;
        return true;
    }

    std::unique_ptr<PlistNode> Object(uint64_t ref, int depth) const {
        uint64_t at;
        // Objects are shared by reference: a small file can name one object
        // from many places at every level, which unfolded would never end.
        // A scheme unfolds to a few hundred objects.
        if (++visited_ > kMaxObjects) budgetSpent_ = true;
        if (budgetSpent_ || depth > kMaxDepth || !Offset(ref, at)) return nullptr;
        const unsigned marker = Byte(at);
        auto node = std::make_unique<PlistNode>();
        switch (marker >> 4) {
        case 0x1: {  // integer of 2^n bytes
            const unsigned len = 1u << (marker & 0x0F);
            if (len > 8 || at + 1 + len > tableAt_) return nullptr;
            node->kind = PlistNode::Number;
            node->number = static_cast<double>(static_cast<int64_t>(Uint(at + 1, len)));
            return node;
        }
        case 0x2: {  // real: float or double, big-endian
            const unsigned len = 1u << (marker & 0x0F);
            if (at + 1 + len > tableAt_) return nullptr;
            node->kind = PlistNode::Number;
            if (len == 4) {
                const uint32_t bits = static_cast<uint32_t>(Uint(at + 1, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                node->number = f;
            } else if (len == 8) {
                const uint64_t bits = Uint(at + 1, 8);
                std::memcpy(&node->number, &bits, 8);
            } else {
                return nullptr;
            }
            return node;
        }
        case 0x5:    // ASCII string
        case 0x6: {  // UTF-16 BE string
            uint64_t n;
            if (!Count(at, marker, n)) return nullptr;
            const uint64_t bytes = (marker >> 4) == 0x6 ? n * 2 : n;
            if (n > tableAt_ || at + bytes > tableAt_) return nullptr;
            node->kind = PlistNode::String;
            if ((marker >> 4) == 0x5) {
                node->text = b_.substr(static_cast<size_t>(at), static_cast<size_t>(n));
            } else {
                std::wstring w;
                for (uint64_t i = 0; i < n; ++i) w += static_cast<wchar_t>(Uint(at + 2 * i, 2));
                node->text = WideToUtf8Text(w.data(), static_cast<UINT>(w.size()));
            }
            return node;
        }
        case 0xA:    // array
        case 0xD: {  // dict: n key references, then n value references
            uint64_t n;
            if (!Count(at, marker, n)) return nullptr;
            const bool dict = (marker >> 4) == 0xD;
            const uint64_t refs = dict ? 2 * n : n;
            if (n > tableAt_ || at + refs * refSize_ > tableAt_) return nullptr;
            node->kind = dict ? PlistNode::Dict : PlistNode::Array;
            for (uint64_t i = 0; i < n; ++i) {
                std::string key;
                if (dict) {
                    std::unique_ptr<PlistNode> k = Object(Uint(at + i * refSize_, refSize_), depth + 1);
                    if (!k || k->kind != PlistNode::String) return nullptr;
                    key = k->text;
                }
                std::unique_ptr<PlistNode> v = Object(Uint(at + (dict ? n + i : i) * refSize_, refSize_), depth + 1);
                if (!v) return nullptr;
                node->members.emplace_back(key, std::move(v));
            }
            return node;
        }
        default:  // booleans, dates, data, uids: nothing a scheme needs
            return node;
        }
    }

    static constexpr size_t kMaxObjects = 100000;
    const std::string& b_;
    mutable size_t visited_ = 0;
    mutable bool budgetSpent_ = false;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    uint64_t count_ = 0;
    uint64_t tableAt_ = 0;
};

// --- from the tree to the scheme ---------------------------------------------

const std::vector<FormatKeyRow>& ItermRows() {
    static const std::vector<FormatKeyRow> rows = {
        {"Background Color", L"background"},     {"Foreground Color", L"foreground"},
        {"Cursor Color", L"cursorColor"},        {"Selection Color", L"selectionBackground"},
        {"Ansi 0 Color", L"black"},              {"Ansi 1 Color", L"red"},
        {"Ansi 2 Color", L"green"},              {"Ansi 3 Color", L"yellow"},
        {"Ansi 4 Color", L"blue"},               {"Ansi 5 Color", L"purple"},
        {"Ansi 6 Color", L"cyan"},               {"Ansi 7 Color", L"white"},
        {"Ansi 8 Color", L"brightBlack"},        {"Ansi 9 Color", L"brightRed"},
        {"Ansi 10 Color", L"brightGreen"},       {"Ansi 11 Color", L"brightYellow"},
        {"Ansi 12 Color", L"brightBlue"},        {"Ansi 13 Color", L"brightPurple"},
        {"Ansi 14 Color", L"brightCyan"},        {"Ansi 15 Color", L"brightWhite"},
    };
    return rows;
}

// Files made for both appearances carry each colour a second and third time
// under these suffixes; each set gives a theme of its own.
const char* const kModeSuffixes[] = {" (Dark)", " (Light)"};

// Ties go to the even value, as the tools that convert these files to other
// formats round: 0.3 * 255 (76.5) is 76. Not the C runtime's rounding mode,
// which the host may have changed.
int RoundHalfEven(double x) {
    const double f = std::floor(x);
    const double frac = x - f;
    int r = static_cast<int>(f);
    if (frac > 0.5 || (frac == 0.5 && (r % 2) != 0)) ++r;
    return r;
}

bool ComponentColor(const PlistNode& dict, const std::string& key, COLORREF& out, std::wstring& refusal) {
    double c[3];
    const char* const names[] = {"Red Component", "Green Component", "Blue Component"};
    for (int i = 0; i < 3; ++i) {
        const PlistNode* v = dict.Member(names[i]);
        if (!v || v->kind != PlistNode::Number) {
            refusal = L"'" + Utf8ToWideText(key) + L"': '" + Utf8ToWideText(names[i]) + L"' fehlt";
            return false;
        }
        c[i] = v->number < 0 ? 0 : (v->number > 1 ? 1 : v->number);
    }
    // "sRGB", "Calibrated" and no colour space at all are taken as sRGB.
    const PlistNode* space = dict.Member("Color Space");
    if (space && space->kind == PlistNode::String && space->text == "P3") DisplayP3ToSrgb(c[0], c[1], c[2]);
    out = RGB(RoundHalfEven(c[0] * 255), RoundHalfEven(c[1] * 255), RoundHalfEven(c[2] * 255));
    return true;
}

}  // namespace

FormatReadResult ReadItermColors(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    std::unique_ptr<PlistNode> root;
    const bool ok = bytes.compare(0, 8, "bplist00") == 0 ? BinaryPlist(bytes).Read(root, result.refusal)
                                                          : ReadXmlPlist(bytes, root, result.refusal);
    if (!ok) return result;

    FoundColors plain;
    FoundColors modes[2];
    bool hasMode = false;
    for (const auto& member : root->members) {
        const std::string& key = member.first;
        if (member.second->kind != PlistNode::Dict) continue;
        FoundColors* target = &plain;
        std::string base = key;
        for (int m = 0; m < 2; ++m) {
            const size_t n = std::strlen(kModeSuffixes[m]);
            if (key.size() > n && key.compare(key.size() - n, n, kModeSuffixes[m]) == 0) {
                target = &modes[m];
                base = key.substr(0, key.size() - n);
                hasMode = true;
            }
        }
        bool known = false;
        for (const FormatKeyRow& row : ItermRows()) known = known || base == row.formatKey;
        if (!known) continue;
        COLORREF c;
        if (!ComponentColor(*member.second, key, c, result.refusal)) return result;
        (*target)[base] = c;
    }

    // A file with both appearances may still carry the plain set (the one
    // older versions read): that is the scheme as such, the two others are
    // its appearances.
    ForeignScheme scheme;
    scheme.name = fileStem;
    if (!hasMode || !plain.empty()) {
        if (!CompleteScheme(plain, ItermRows(), scheme.colors, result.refusal)) return result;
        result.schemes.push_back(scheme);
    }
    if (hasMode) {
        const wchar_t* const labels[] = {L" (Dark)", L" (Light)"};
        for (int m = 0; m < 2; ++m) {
            FoundColors merged = modes[m];
            merged.insert(plain.begin(), plain.end());  // keys only the plain set has
            ForeignScheme mode;
            mode.name = fileStem + labels[m];
            if (!CompleteScheme(merged, ItermRows(), mode.colors, result.refusal)) {
                result.schemes.clear();
                return result;
            }
            result.schemes.push_back(mode);
        }
    }
    return result;
}
