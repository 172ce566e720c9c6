#include "core/theme/ext_categories.h"
#include <set>
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"


namespace {

const wchar_t kSectionName[] = L"ExtensionCategories";

struct CategoryInfo {
    ExtCategory category;
    const wchar_t* keyName;
    COLORREF TermColors::*color;
    // What the category holds, as the viewer tells the user what a colour
    // is used for.
    const wchar_t* description;
};

// Every fact about a category, in numeric order (row i holds category i).
const CategoryInfo kCategories[] = {
    {ExtCategory::Folders, L"Folders", &TermColors::white, L"Folders, generic files"},
    {ExtCategory::BackupVersionMarkers, L"BackupVersionMarkers", &TermColors::black, L"Backup & version markers"},
    {ExtCategory::AudioClean, L"AudioClean", &TermColors::cyan, L"Audio: mp3, wav, flac, ogg"},
    {ExtCategory::AudioBackupMarked, L"AudioBackupMarked", &TermColors::brightCyan, L"Audio: backup/version copies"},
    {ExtCategory::SystemBinaries, L"SystemBinaries", &TermColors::brightBlack, L"Programs: exe, dll, sys, bat"},
    {ExtCategory::ConfigLogsProject, L"ConfigLogsProject", &TermColors::brightWhite, L"Config & logs: ini, log, reg"},
    {ExtCategory::VideoClean, L"VideoClean", &TermColors::red, L"Video: mp4, avi, mkv, mov"},
    {ExtCategory::VideoBackupMarked, L"VideoBackupMarked", &TermColors::brightRed, L"Video: backup/version copies"},
    {ExtCategory::Assets3DShaders, L"Assets3DShaders", &TermColors::blue, L"3D & shaders: obj, blend, fx"},
    {ExtCategory::FontsResources, L"FontsResources", &TermColors::brightBlue, L"Fonts & resources: ttf, ai"},
    {ExtCategory::SourceCode, L"SourceCode", &TermColors::green, L"Source code: cpp, py, html"},
    {ExtCategory::TextDocuments, L"TextDocuments", &TermColors::brightGreen, L"Text & documents: txt, doc"},
    {ExtCategory::PhotosClean, L"PhotosClean", &TermColors::purple, L"Images: jpg, png, gif, bmp"},
    {ExtCategory::ImagesBackupMarked, L"ImagesBackupMarked", &TermColors::brightPurple, L"Images: backup/version copies"},
    {ExtCategory::ArchivesCommon, L"ArchivesCommon", &TermColors::yellow, L"Archives: zip, rar, 7z"},
    {ExtCategory::ArchivesLegacy, L"ArchivesLegacy", &TermColors::brightYellow, L"Archives: tar, gz, ace, arj"},
};
constexpr int kCategoryCount = static_cast<int>(sizeof(kCategories) / sizeof(kCategories[0]));

const CategoryInfo* FindCategory(ExtCategory cat) {
    const int index = static_cast<int>(cat);
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return &kCategories[index];
}

struct PatternRow {
    const wchar_t* pattern;
    ExtCategory category;
};

// The host's colour filters, one per row, in the order the host tries them.
// "??" is written "?\?" so that no compiler reads a trigraph into it.
const PatternRow kPatternRows[] = {
        {L"*+*.;*up.;*#.;", ExtCategory::BackupVersionMarkers},
        {L"*~*.", ExtCategory::BackupVersionMarkers},
        {L"*`*.;*^*.;", ExtCategory::BackupVersionMarkers},
        {L"*--.;*=.;*.*=;", ExtCategory::BackupVersionMarkers},
        {L"*-.;*.*-;", ExtCategory::BackupVersionMarkers},
        {L"*=.mp3;*=.ogg;*=.flac;*=.wav;*.d;*.internal;", ExtCategory::AudioBackupMarked},
        {L"*--.mp3;*--.ogg;*--.flac;*--.wav;cmakelists.txt;*.cmake;", ExtCategory::AudioBackupMarked},
        {L"cmake*.txt;cmake.;CMakeFiles.;*.make;*.*cache;", ExtCategory::ConfigLogsProject},
        {L"*-.mp3;*-.ogg;*-.flac;*-.wav;*.pdb;dist*.;network*.;", ExtCategory::AudioBackupMarked},
        {L"*`.mp3;*`.ogg;*`.flac;*`.wav;*.part;css;*.kll;", ExtCategory::AudioBackupMarked},
        {L"*^.mp3;*^.ogg;*^.flac;*^.wav;tpl;", ExtCategory::AudioBackupMarked},
        {L"*~.mp3;*~.ogg;*~.flac;*~.wav;", ExtCategory::AudioBackupMarked},
        {L"*+.mp3;*+.ogg;*+.flac;*+.wav;*.ino;*.vcproj;*.vcxproj;", ExtCategory::AudioBackupMarked},
        {L"*#.mp3;*#.ogg;*#.flac;*#.wav;", ExtCategory::AudioBackupMarked},
        {L"*`*.jpg;images;", ExtCategory::ImagesBackupMarked},
        {L"*~*.jpg;", ExtCategory::ImagesBackupMarked},
        {L"*+*.jpg;", ExtCategory::ImagesBackupMarked},
        {L"*+*.avi;*+*.mpg;*+*.mpeg;*+*.wmv;*+*.mp4;*+*.flv;*+*.mkv;*+*.webm;", ExtCategory::VideoBackupMarked},
        {L"*~*.avi;*~*.mpg;*~*.mpeg;*~*.wmv;*~*.mp4;*~*.flv;*~*.mkv;*~*.webm;", ExtCategory::VideoBackupMarked},
        {L"*`*.avi;*`*.mpg;*`*.mpeg;*`*.wmv;*`*.mp4;*`*.flv;*`*.mkv;*`*.webm;vid*.;", ExtCategory::VideoBackupMarked},
        {L"*.iso;*.nrg;*.img;*.bin;", ExtCategory::SystemBinaries},
        {L"*.ttf;*`.pdf;*.dae;", ExtCategory::FontsResources},
        {L"*.pdf;b;depend*.;proj*.;*.bullet;objects*.;", ExtCategory::Assets3DShaders},
        {L"*.fx;*.psh;*.vsh;*.hlsl;*.cg;*.glsl;*.shd;*.shader;*.frag;*.vert;", ExtCategory::Assets3DShaders},
        {L"*.program;media;data;shade*.;effect*.;", ExtCategory::Assets3DShaders},
        {L"*.in;*.rb;*.sta;boost*.;addons.;", ExtCategory::SourceCode},
        {L"*.hlp;*.chm;*.chi;*.chq;*.chw;gui*.;run*.;", ExtCategory::TextDocuments},
        {L"*.sql;*.ppt;*.pps;*rock*.;", ExtCategory::TextDocuments},
        {L"*.cnt;*.diz;*.dm2;hud*.;ardu*.;", ExtCategory::TextDocuments},
        {L"*.dsp;*.dsw;*.bpr;*.stw;*.cbp;*.workspace;*.desktop;*.eep;", ExtCategory::ConfigLogsProject},
        {L"*.bak;*.tmp;Test*.;*.vspscc;*.vssscc;*.dmp;*.map;*.sym;tmp;*.bash;", ExtCategory::ConfigLogsProject},
        {L"*.old;*.default;st*.;list*.;font*.;makefile*;*.mk;*st.;", ExtCategory::ConfigLogsProject},
        {L"*.sln;sdk*.;*.dev;*v.lnk;VisualC*.;", ExtCategory::SourceCode},
        {L"*.url;adr*.;*.rdp;descript.ion;", ExtCategory::TextDocuments},
        {L"*.csproj;*.sldprt;tools;home.;cyg*.;", ExtCategory::SourceCode},
        {L"*.obj;*.class;*.fpt;obj;*.o;*.elf;*.less;", ExtCategory::SourceCode},
        {L"*.h;include;*.cuh;*.hpp;*Designer.cs;inc;", ExtCategory::SourceCode},
        {L"*.cpp;*.c;source;src;*.cu;*.c++;*.cc;src*.lnk;*.ino;*goth*.;", ExtCategory::SourceCode},
        {L"*.asp;*.aspx;*.ascx;*.php;htdocs.;wp-content;", ExtCategory::SourceCode},
        {L"*.cs;*.java;*.vbs;vc*.;*.py;", ExtCategory::SourceCode},
        {L"*.lib;lib;Properties;lib*.;*.ld;", ExtCategory::SystemBinaries},
        {L"*.rm;*.asf;*.wmv;*.mov;*.mp4;*.rmvb;*.flv;cache.;*.3gp;*.webm;", ExtCategory::VideoClean},
        {L"*.mkv;*.ts;*.vob;*.a;*.la;", ExtCategory::VideoClean},
        {L"*.avi;*.mpg;*.mpeg;*.mpe;", ExtCategory::VideoClean},
        {L"*.user;*.suo;*.idb;*.exp;*.aps;*.sbr;cvs.;*.linkinfo;thumbs.db;.svn;.hg*;.git*;*.filters;*.opensdf;", ExtCategory::ConfigLogsProject},
        {L"*.ncb;*.pch;*.ilk;*.sdf;ipch.;", ExtCategory::SourceCode},
        {L"*.rc;*.resx;*.inl;*.resources;*.blend?;*blk*.;*black*.;", ExtCategory::FontsResources},
        {L"*.ico;*.cur;*.ani;*.xcf;", ExtCategory::PhotosClean},
        {L"*.x;*.mesh;*.x_t;model*.;", ExtCategory::Assets3DShaders},
        {L"*.max;*.3ds;*.scn;*.blend;", ExtCategory::Assets3DShaders},
        {L"*.dds;texture*.;", ExtCategory::PhotosClean},
        {L"*.bmp;*.pcx;*.tga;*.rgb;*power*.;", ExtCategory::PhotosClean},
        {L"*.gif;*.tif;*.psd;*.svg;*.pdn;anim*.;", ExtCategory::PhotosClean},
        {L"*.png;*.scntoc;preview*.;admin.;", ExtCategory::PhotosClean},
        {L"*.jpg;*.jpeg;*.jpe;sample*.;example*.;scre*.;scr;*demo*.;", ExtCategory::PhotosClean},
        {L"*.flac;*.ape;*.wv;*.sound;", ExtCategory::AudioClean},
        {L"*.m3u*;*.cue;*.plc;*.pls;*.diff;", ExtCategory::AudioClean},
        {L"*.wav;wav;common;sound*.;", ExtCategory::AudioClean},
        {L"*.mod;*.it;*.xm;*.stm;*.s3m;*script*;_*.;bullet*.;*.lst;*.lss;", ExtCategory::SourceCode},
        {L"*.mp3;skin*.;theme*.;sky*.;mantis.;", ExtCategory::AudioClean},
        {L"*.ogg;*.mpc;sdl*.;sfml*.;tee*.;", ExtCategory::AudioClean},
        {L"*.wma", ExtCategory::AudioClean},
        {L"*.htm;*.html;*.shtml;*.mht;", ExtCategory::SourceCode},
        {L"*.js;*.css;", ExtCategory::SourceCode},
        {L"*.set;*.sav;*.settings;set*.;conf*.;*.conf;layout*.;", ExtCategory::ConfigLogsProject},
        {L"*.xml;*.layout;", ExtCategory::SourceCode},
        {L"*.xsd;*.xdr;user*.;usr.;", ExtCategory::SourceCode},
        {L"*.vssettings;*.m;*.cfg;*.out;*.config;*.scheme;*.tlh;*.def;*.idl;", ExtCategory::SourceCode},
        {L"*.dll;Program*;Microsoft*.;util*.;*.hex;", ExtCategory::SystemBinaries},
        {L"*.exe;*.com;bin*.;plugins;system*.;run*.;*x.lnk;", ExtCategory::SystemBinaries},
        {L"*.bat;*.cmd;edit*.;*.sh;", ExtCategory::SystemBinaries},
        {L"*.lnk;*.cpl;*.rdp;", ExtCategory::SystemBinaries},
        {L"*.dir;*.fnt;*.cf;*.cp;track*.;*.mat;", ExtCategory::SourceCode},
        {L"*.material;*.clr;*.msi;*.theme;material*.;*.mtl;*.srt;*met*.;", ExtCategory::PhotosClean},
        {L"*.rar;*.7z;pack*.;", ExtCategory::ArchivesCommon},
        {L"*.zip;*.cab;*.pak;Redist*.;", ExtCategory::ArchivesCommon},
        {L"*.ace;*.tar;*.gz;*.tgz;*.arj;*.bz2;*.err;", ExtCategory::ArchivesLegacy},
        {L"*.reg;*.ini;*.dat;*.lng;*.bar;*.raw;*.msc;driv*.;*.rgs;", ExtCategory::ConfigLogsProject},
        {L"*.log;*.trk;", ExtCategory::ConfigLogsProject},
        {L"*.sys;*.drv;*.vxd;*.ocx;*.tlb;*.acm;windows*.;", ExtCategory::SystemBinaries},
        {L"*.overlay;*manifest;*.dpr;*.asm;release*.;RelWithDebInfo*.;", ExtCategory::ConfigLogsProject},
        {L"*.txt;*.nfo;*.md;*.wiki;*.markdown;*.md;", ExtCategory::TextDocuments},
        {L"*.rtf;*.doc;*.odt;doc*;*.nsi;pages;wiki.;", ExtCategory::TextDocuments},
        {L"*.inf;*.isu;*.uninstall;overlay*.;*-.pdf;", ExtCategory::ConfigLogsProject},
        {L"*.fon;*.xls;*.font;*.ods;", ExtCategory::TextDocuments},
        {L"*.pas;*.pif;", ExtCategory::SourceCode},
        {L"*.dep;*.res;*.dcu;*.dfm;*.dof;*.dcr;debug*.;", ExtCategory::SourceCode},
        {L"Vlc*.;", ExtCategory::VideoClean},
        {L"*.dcp;*.bpl;*.inc;*.~bpl;", ExtCategory::SourceCode},
        {L"*.dpk;*.bpk;*.fig;", ExtCategory::SystemBinaries},
        {L"*.ai;", ExtCategory::FontsResources},
        {L"?\?-*.;?\?\?-*.;?\?\?\?-*.;", ExtCategory::BackupVersionMarkers},
        {L"*.;", ExtCategory::Folders},
        {L"?-*.;", ExtCategory::BackupVersionMarkers},
        {L">Directories", ExtCategory::Folders},
};

}  // namespace

const wchar_t* ExtCategoryToKeyName(ExtCategory cat) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? info->keyName : L"";
}

const std::vector<ExtCategory>& GetAllExtCategories() {
    // Function-local statics are built once, also when two threads get here
    // first at the same time.
    static const std::vector<ExtCategory> all = [] {
        std::vector<ExtCategory> v;
        for (const CategoryInfo& info : kCategories) v.push_back(info.category);
        return v;
    }();
    return all;
}

COLORREF TermColors::*ExtCategoryColorMember(ExtCategory cat) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? info->color : &TermColors::white;
}

const wchar_t* ExtCategoryDescription(ExtCategory cat) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? info->description : L"";
}

COLORREF ResolveExtCategoryColor(ExtCategory cat, const TermColors& colors) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? colors.*(info->color) : colors.white;
}

const std::vector<ExtPattern>& GetExtPatternTable() {
    static const std::vector<ExtPattern> table = [] {
        std::vector<ExtPattern> v;
        for (const PatternRow& row : kPatternRows) v.push_back(ExtPattern{row.pattern, row.category});
        return v;
    }();
    return table;
}

namespace {

// The characters that make a token a mask of the host's syntax rather than a
// bare extension: wildcards, the dot of a name, ">" of the attribute masks,
// "|" of the exclusions, and the quote that marks a name taken as it stands.
const wchar_t kMaskCharacters[] = L"*?.>|\"";

bool IsBareExtension(const std::wstring& token) {
    return !token.empty() && token.find_first_of(kMaskCharacters) == std::wstring::npos;
}

bool IsQuoted(const std::wstring& token) {
    return token.size() >= 2 && token.front() == L'"' && token.back() == L'"';
}

// Masks of one ";"-separated text as they stand, blanks around them dropped.
std::vector<std::wstring> SplitMasks(const std::wstring& text) {
    std::vector<std::wstring> masks;
    size_t start = 0;
    while (true) {
        const size_t sep = text.find(L';', start);
        std::wstring mask =
            TrimWs(std::wstring_view(text).substr(start, sep == std::wstring::npos ? std::wstring::npos : sep - start),
                   kBlanks);
        if (!mask.empty()) masks.push_back(std::move(mask));
        if (sep == std::wstring::npos) break;
        start = sep + 1;
    }
    return masks;
}

}  // namespace

std::wstring ValidateAndNormalizeExtensionToken(const std::wstring& rawToken) {
    const std::wstring token = TrimWs(rawToken, kBlanks);
    if (token.empty()) return std::wstring();
    if (IsQuoted(token)) return token.substr(1, token.size() - 2);
    if (IsBareExtension(token)) return L"*." + token;
    return token;
}

std::wstring ExtensionTokenText(const std::wstring& mask) {
    if (mask.empty()) return mask;
    // Quoted wherever the token rule would read the mask as another one: a
    // name without a dot would become an extension, a mask in quotes would
    // lose them, blanks at its ends would be trimmed.
    const bool quote = IsBareExtension(mask) || IsQuoted(mask) || TrimWs(mask, kBlanks).size() != mask.size();
    return quote ? L"\"" + mask + L"\"" : mask;
}

std::wstring ExtensionListText(const std::vector<std::wstring>& masks) {
    std::wstring text;
    for (size_t i = 0; i < masks.size(); ++i) {
        if (i > 0) text += L';';
        text += ExtensionTokenText(masks[i]);
    }
    return text;
}

std::vector<std::wstring> SplitAndValidateExtensionList(const std::wstring& raw) {
    std::vector<std::wstring> result;
    std::set<std::wstring> seen;
    size_t start = 0;
    while (true) {
        const size_t sep = raw.find(L';', start);
        const std::wstring piece = raw.substr(start, sep == std::wstring::npos ? std::wstring::npos : sep - start);
        std::wstring token = ValidateAndNormalizeExtensionToken(piece);
        if (!token.empty() && seen.insert(token).second) result.push_back(std::move(token));
        if (sep == std::wstring::npos) break;
        start = sep + 1;
    }
    return result;
}

ExtCategoryOverrides ParseExtensionCategoryEntries(const std::vector<std::wstring>& entries) {
    // Later entries with the same key win; keys are compared exactly, so
    // "audioclean" is not a key name.
    std::map<std::wstring, std::wstring> valueByKey;
    for (const std::wstring& entry : entries) {
        ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        valueByKey[e.key] = e.value;
    }
    ExtCategoryOverrides result;
    for (ExtCategory cat : GetAllExtCategories()) {
        auto it = valueByKey.find(ExtCategoryToKeyName(cat));
        if (it != valueByKey.end()) result[cat] = SplitAndValidateExtensionList(it->second);
    }
    return result;
}

std::vector<std::wstring> BuildExtensionCategoryEntries(const ExtCategoryOverrides& overrides) {
    // Only the categories given: a key left out keeps the built-in list,
    // while an empty value would mean no filter at all.
    std::vector<std::wstring> entries;
    for (const auto& [cat, masks] : overrides) {
        const wchar_t* key = ExtCategoryToKeyName(cat);
        if (*key) entries.push_back(std::wstring(key) + L'=' + ExtensionListText(masks));
    }
    return entries;
}

ExtCategoryOverrides LoadExtensionCategoryOverrides(const std::wstring& activeIniPath, bool* unreadable) {
    // The viewer or the user may have edited the file since it was last read.
    FlushProfileCache(activeIniPath);
    return ReadExtensionCategoryOverrides(activeIniPath, unreadable);
}

ExtCategoryOverrides ReadExtensionCategoryOverrides(const std::wstring& activeIniPath, bool* unreadable) {
    // Read whole: a read cut at a fixed buffer would shorten the last entry
    // into a different, wrong mask list.
    return ParseExtensionCategoryEntries(ReadProfileSection(activeIniPath, kSectionName, unreadable));
}

bool SaveExtensionCategoryOverrides(const std::wstring& activeIniPath, const ExtCategoryOverrides& overrides) {
    // A file created by a profile write is ANSI and would lose masks outside
    // the code page; the per-theme file is ours, so make it Unicode first.
    EnsureUnicodeProfileFile(activeIniPath);
    return ReplaceProfileSection(activeIniPath, kSectionName, BuildExtensionCategoryEntries(overrides));
}

std::vector<std::wstring> GetDefaultExtensionsForCategory(ExtCategory cat) {
    std::vector<std::wstring> tokens;
    for (const ExtPattern& row : GetExtPatternTable()) {
        if (row.category != cat) continue;
        for (std::wstring& mask : SplitMasks(row.pattern)) tokens.push_back(std::move(mask));
    }
    return tokens;
}

std::wstring BuildExtensionOverrideDiagnostic(const ExtCategoryOverrides& overrides,
                                              const std::wstring& activeIniPath) {
    if (overrides.empty())
        return L"kein [ExtensionCategories]-Abschnitt gefunden (oder komplett leer) in " + activeIniPath;
    std::wstring text = std::to_wstring(overrides.size()) + L" Kategorie(n) ueberschrieben: ";
    for (const auto& [cat, tokens] : overrides) {
        text += ExtCategoryToKeyName(cat);
        text += L"=[";
        text += JoinTokens(tokens, L";", false);
        text += L"] ";
    }
    return text;
}

