/*
 * Maps file masks to colour categories and lets an ini section replace the masks of single
 * categories. Two constant tables feed the rest: one describes each category, the other lists the
 * mask rows in the order in which the first match wins. Overrides travel from ini entries through
 * a split and normalising step into lists per category, and back through a quoting step that
 * undoes it. A separate check walks the mask rows in order and reports masks that an earlier one
 * already covers, with a list of known cases that get a reason attached. The tables handed out by
 * reference are built on first use and kept from then on.
 */
#include "core/theme/ext_categories.h"
#include <set>
#include <unordered_map>
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"


namespace {

// Loading and saving both use this name. Changing it would leave the overrides already stored in
// users' files unread.
const wchar_t kSectionName[] = L"ExtensionCategories";

// One row of facts per category. The colour is held as a pointer to a member, not as a value, so
// the constant table works with whichever TermColors the caller has: colors.*(info->color) reads
// the field from that object.
struct CategoryInfo {
    ExtCategory category;
    // The key under which the category's masks stand in the ini section. It is matched exactly
    // when read back, so renaming one orphans the entries saved under the old name.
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
// Taken from the array itself, so it follows when a row is added. With the 16 rows above, the
// valid indices are 0 to 15.
constexpr int kCategoryCount = static_cast<int>(sizeof(kCategories) / sizeof(kCategories[0]));

// Uses the enum value directly as the array index instead of searching. That holds only while row
// i describes category i: a row inserted or moved out of order would hand back another category's
// facts without any error. A value outside the table, for example one cast from a bad number,
// gives nullptr, and each caller turns that into its own fallback.
const CategoryInfo* FindCategory(ExtCategory cat) {
    const int index = static_cast<int>(cat);
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return &kCategories[index];
}

// The literal form of a row: plain pointers that need no construction. GetExtPatternTable turns
// them into ExtPattern objects for everyone else.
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
        // The many more types that common colouring tools know, and the
        // everyday Windows types beside them. They come after every
        // long-standing row so that no file changes its colour: the host
        // takes the first filter that matches, and these masks match only
        // files that no earlier row colours (the table check holds it).
        // Within a category the masks go alphabetically; a category takes
        // another row where one would pass kMaxFilterValueLength.
        {L"*.3ga;*.aac;*.aif;*.aiff;*.alac;*.amr;*.au;*.caf;*.cda;*.dts;*.fcm;*.m4a;*.mid;*.midi;"
         L"*.mp4a;*.oga;*.opus;*.pcm;*.sid;*.wvc;",
         ExtCategory::AudioClean},
        {L"*.32x;*.82p;*.83p;*.8eu;*.8xe;*.8xp;*.a00;*.a52;*.a64;*.a78;*.adf;*.application;*.atr;"
         L"*.ax;*.cdi;*.dmg;*.dylib;*.efi;*.esd;*.fm2;*.fvd;*.gb;*.gba;*.gbc;*.gel;*.gg;*.ggl;"
         L"*.hta;*.ipk;*.j64;*.ko;*.mui;*.nds;*.nes;*.ova;*.ps1;*.pyd;*.qcow;*.rom;*.scr;*.sms;"
         L"*.so;*.sparseimage;*.st;*.toast;*.vbe;*.vcd;*.vdi;*.vfd;*.vhd;*.vhdx;*.vmdk;*.wim;"
         L"*.winmd;*.wsf;",
         ExtCategory::SystemBinaries},
        {L"*.accdb;*.accde;*.accdr;*.accdt;*.adml;*.admx;*.allow;*.am;*.appinstaller;*.aria2;*.asc;"
         L"*.aseprite-brushes;*.aseprite-keys;*.automount;*.aux;*.bash_login;*.bash_logout;"
         L"*.bash_profile;*.bashrc;*.bazel;*.bazelrc;*.bazelversion;*.bbl;*.bcf;*.bfe;*.bib;*.blg;"
         L"*.bst;*.bup;*.bzl;*.cap;*.car;*.cat;*.cfusertextencoding;*.clang-format;"
         L"*.containerignore;*.crdownload;*.ctags;*.data;*.db;*.deny;*.device;*.dhall;*.directory;"
         L"*.dockerignore;*.dox;*.ds_store;*.dtd;*.dump;*.editorconfig;*.enc;*.entitlements;*.epf;"
         L"*.error;*.etl;*.evtx;*.example;*.fdb_latexmk;*.fdignore;*.flake8;*.fls;*.fmp12;*.fp7;"
         L"*.gemspec;*.git;*.gitattributes;*.gitconfig;*.github;*.gitignore;*.gitmodules;*.gpg;"
         L"*.hgrc;*.hidden-color-scheme;",
         ExtCategory::ConfigLogsProject},
        {L"*.hidden-tmtheme;*.hin;*.hjson;*.idx;*.ignore;*.ilg;*.iml;*.ind;*.json;*.json5;*.jsonc;"
         L"*.jsonl;*.jsonnet;*.kdevelop;*.key;*.last-run;*.library-ms;*.libsonnet;*.localized;"
         L"*.localstorage;*.lock;*.lockfile;*.m4;*.mailmap;*.md5;*.mdb;*.mde;*.mdmp;*.mdump;"
         L"*.merged-ca-bundle;*.mf;*.mount;*.nc;*.ndjson;*.nib;*.nix;*.opam;*.orig;*.p12;*.p7s;"
         L"*.pacnew;*.path;*.pbxproj;*.pc;*.pcap;*.pcf;*.pem;*.pgn;*.pgp;*.pid;*.plist;*.pol;*.pro;"
         L"*.profile;*.properties;*.ps1xml;*.psf;*.rake;*.rdata;*.rgignore;*.rnc;*.rng;*.rproj;"
         L"*.rstheme;*.sample;*.sassc;*.scan;*.scons_opt;*.sconsign.dblite;*.search-ms;*.service;"
         L"*.sexp;*.sfv;*.sgml;*.sig;*.signature;*.skip;*.snapshot;*.socket;*.sqlite;*.stackdump;"
         L"*.state;*.stderr;",
         ExtCategory::ConfigLogsProject},
        {L"*.storyboard;*.strings;*.sublime-build;*.sublime-commands;*.sublime-keymap;"
         L"*.sublime-project;*.sublime-settings;*.sublime-snippet;*.sublime-workspace;*.swap;*.swn;"
         L"*.swo;*.swp;*.target;*.tfignore;*.tfstate;*.timer;*.timestamp;*.tml;*.tmtheme;*.toc;"
         L"*.toml;*.torrent;*.typelib;*.ui;*.un~;*.user-ca-bundle;*.viminfo;*.wsb;*.xcconfig;"
         L"*.xcsettings;*.xcuserstate;*.xcworkspacedata;*.xib;*.xmp;*.yaml;*.yml;*.zcompdump;"
         L"*.zlogin;*.zlogout;*.zprofile;*.zshenv;*.zwc;",
         ExtCategory::ConfigLogsProject},
        {L"*.3g2;*.ass;*.divx;*.f4v;*.gp3;*.gp4;*.h264;*.ifo;*.m2v;*.m4v;*.ogm;*.ogv;*.ssa;*.sub;"
         L"*.sup;*.swf;*.vtt;",
         ExtCategory::VideoClean},
        {L"*.3mf;*.alembic;*.amf;*.comp;*.dwg;*.fbx;*.gbr;*.hda;*.hip;*.iges;*.igs;*.ma;*.mb;*.otl;"
         L"*.pcb;*.ply;*.sch;*.spv;*.step;*.stl;*.stp;*.usd;*.usda;*.usdc;*.usdz;*.wgsl;*.wrl;"
         L"*.x3d;",
         ExtCategory::Assets3DShaders},
        {L"*.afm;*.otf;*.pfa;*.pfb;*.pfm;*.tfm;*.tfnt;*.ttc;*.woff;*.woff2;",
         ExtCategory::FontsResources},
        {L"*.adb;*.ads;*.agda;*.agdai;*.ahk;*.as;*.asa;*.astro;*.awk;*.bc;*.bsh;*.cabal;*.cgi;"
         L"*.cjs;*.cl;*.clj;*.cljc;*.cljs;*.cljw;*.coffee;*.cr;*.csx;*.ctp;*.cxx;*.dart;*.di;*.dot;"
         L"*.dyn_hi;*.dyn_o;*.ejs;*.el;*.elc;*.elm;*.eln;*.epp;*.erl;*.ex;*.exs;*.f;*.f03;*.f08;"
         L"*.f90;*.f95;*.feature;*.fish;*.for;*.fs;*.fsi;*.fsproj;*.fsx;*.ftn;*.fxml;*.gcode;*.go;"
         L"*.gradle;*.groovy;*.gs;*.gv;*.gvy;*.h++;*.ha;*.hack;*.hh;*.hi;*.hs;*.htc;*.http;*.hxx;"
         L"*.ii;*.ipp;*.ipynb;*.jhtm;*.jhtml;*.jl;*.jsm;*.jsp;*.jsx;*.kak;*.kt;*.kts;*.lagda;"
         L"*.lagda.rst;*.lagda.tex;*.lhs;*.lisp;*.ll;*.lo;*.lua;*.matlab;*.mhtml;*.mir;*.mjs;*.ml;"
         L"*.mli;*.mll;*.mly;*.mm;*.mn;*.mojo;*.moon;*.msql;*.mustache;*.mysql;*.nb;*.nim;*.nimble;"
         L"*.nims;*.nu;",
         ExtCategory::SourceCode},
        {L"*.odin;*.p;*.patch;*.pgsql;*.pl;*.plt;*.pm;*.pod;*.pp;*.prisma;*.props;*.prql;*.psd1;"
         L"*.psm1;*.pug;*.purs;*.pyc;*.pyo;*.r;*.raku;*.rdf;*.rego;*.rkt;*.rlib;*.rmeta;*.rs;*.rss;"
         L"*.ru;*.s;*.sass;*.sbt;*.sc;*.scad;*.scala;*.scm;*.scpt;*.scss;*.sed;*.slnx;*.svelte;"
         L"*.swift;*.sx;*.t;*.targets;*.tcc;*.tcl;*.td;*.terraform;*.tf;*.tfvars;*.tsx;*.twig;*.v;"
         L"*.vala;*.vapi;*.vb;*.vba;*.vbproj;*.vim;*.vue;*.xaml;*.xhtml;*.xsh;*.zig;*.zsh;",
         ExtCategory::SourceCode},
        {L"*.1;*.adoc;*.asciidoc;*.azw;*.azw3;*.cbr;*.cbz;*.csv;*.djvu;*.docm;*.docx;*.eml;*.epub;"
         L"*.etx;*.fb2;*.ics;*.info;*.ltx;*.mdown;*.mdx;*.mkd;*.mobi;*.msg;*.norg;*.numbers;*.odb;"
         L"*.odp;*.org;*.pages;*.pot;*.ppts;*.pptsm;*.pptx;*.pptxm;*.ps;*.rst;*.sty;*.sxi;*.sxw;"
         L"*.tex;*.textile;*.tsv;*.typ;*.urlview;*.vcard;*.vcf;*.webloc;*.xla;*.xlr;*.xlsm;*.xlsx;"
         L"*.xlsxm;*.xlt;*.xltm;*.xltx;",
         ExtCategory::TextDocuments},
        {L"*.3fr;*.ari;*.arw;*.ase;*.aseprite;*.avif;*.bay;*.braw;*.cdr;*.cr2;*.cr3;*.crw;*.dcs;"
         L"*.dicom;*.dng;*.drf;*.drw;*.dxf;*.eip;*.emf;*.eps;*.epsf;*.erf;*.exr;*.fff;*.flif;*.gpr;"
         L"*.heic;*.heif;*.icns;*.iiq;*.jxl;*.jxr;*.k25;*.kdc;*.kra;*.mdc;*.mef;*.mos;*.mrw;*.nef;"
         L"*.nrw;*.nth;*.obm;*.orf;*.pbm;*.pef;*.pgm;*.ppm;*.ptx;*.pxd;*.pxm;*.pxn;*.qoi;*.r3d;"
         L"*.raf;*.rw2;*.rwl;*.rwz;*.sr2;*.srf;*.srw;*.tiff;*.webp;*.wmf;*.x3f;*.xpm;",
         ExtCategory::PhotosClean},
        {L"*.apk;*.appx;*.appxbundle;*.aseprite-extension;*.bag;*.bsp;*.crx;*.deb;*.deskthemepack;"
         L"*.ear;*.ipa;*.jad;*.jar;*.msix;*.msixbundle;*.msp;*.mst;*.msu;*.nupkg;*.pk3;*.pkg;*.rpm;"
         L"*.s7z;*.sis;*.snupkg;*.themepack;*.vdf;*.vpk;*.vsix;*.war;*.xbps;*.xpi;*.zipx;",
         ExtCategory::ArchivesCommon},
        {L"*.br;*.bz;*.cpio;*.lrz;*.lz;*.lzma;*.lzo;*.paq8n;*.paq8o;*.sz;*.tbz;*.tbz2;*.warc;*.xz;"
         L"*.z;*.zoo;*.zpaq;*.zst;*.zstd;*.zz;",
         ExtCategory::ArchivesLegacy},
};

// Masks the long-standing rows repeat. Each stays: the rows are stored as
// they are in the host's files, the saved sets and the records, and a
// changed row would turn the user's filters of earlier applications into
// strangers. The check reports them with this reason.
struct KnownRepeat {
    // Counted from 1, like the row numbers CheckExtPatternRows reports. The number is a position,
    // so inserting or removing a pattern row further up shifts it and the entries below have to be
    // renumbered.
    size_t row;
    // Spelled as in the pattern row, because it is compared exactly with the reported mask. An
    // empty text stands for a problem of the whole row, which carries no mask.
    const wchar_t* mask;
    const wchar_t* reason;
};
// Each entry only explains a finding and does not suppress it. Row 94 needs two: one for its mask
// \"?-*.\", which \"*.\" in row 93 already covers, and one with an empty mask for the finding that
// follows from it, that the row as a whole never applies.
const KnownRepeat kKnownRepeats[] = {
    {38, L"*.ino", L"Zeile 13 faerbt sie zuerst; bleibt, damit Zeile 38 wie gespeichert bleibt"},
    {70, L"run*.", L"Zeile 27 faerbt sie zuerst; bleibt, damit Zeile 70 wie gespeichert bleibt"},
    {72, L"*.rdp", L"Zeile 34 faerbt sie zuerst; bleibt, damit Zeile 72 wie gespeichert bleibt"},
    {82, L"*.md", L"seit jeher zweimal in Zeile 82; bleibt, damit die Zeile wie gespeichert bleibt"},
    {84, L"*-.pdf", L"\"*.pdf\" in Zeile 23 faerbt sie zuerst; bleibt, damit Zeile 84 wie gespeichert bleibt"},
    {94, L"?-*.", L"\"*.\" in Zeile 93 faerbt jeden Namen ohne Endung zuerst; bleibt, damit Zeile 94 wie gespeichert bleibt"},
    {94, L"", L"ihre einzige Maske faerbt schon Zeile 93; bleibt, damit die Zeilen wie gespeichert bleiben"},
};

}  // namespace

// Returns an empty string, not null, for a value outside the table, so the result can be appended
// to text directly. BuildExtensionCategoryEntries relies on that empty string to leave such a
// category out.
const wchar_t* ExtCategoryToKeyName(ExtCategory cat) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? info->keyName : L"";
}

const std::vector<ExtCategory>& GetAllExtCategories() {
    // Function-local statics are built once, also when two threads get here
    // first at the same time.
    static const std::vector<ExtCategory> all = [] {
        std::vector<ExtCategory> v;
        // Filled from kCategories, so the vector is in numeric order and a new table row is picked
        // up by the parsing of overrides as well.
        for (const CategoryInfo& info : kCategories) v.push_back(info.category);
        return v;
    }();
    return all;
}

// Returns which field of TermColors belongs to the category, not a colour, so a caller can read or
// write that field in its own object. An unknown category falls back to white, the same field
// ResolveExtCategoryColor falls back to; the two should stay in step.
COLORREF TermColors::*ExtCategoryColorMember(ExtCategory cat) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? info->color : &TermColors::white;
}

const wchar_t* ExtCategoryDescription(ExtCategory cat) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? info->description : L"";
}

// The same lookup as ExtCategoryColorMember, but applied at once to the given colours, with white
// for a value outside the table.
COLORREF ResolveExtCategoryColor(ExtCategory cat, const TermColors& colors) {
    const CategoryInfo* info = FindCategory(cat);
    return info ? colors.*(info->color) : colors.white;
}

const std::vector<ExtPattern>& GetExtPatternTable() {
    static const std::vector<ExtPattern> table = [] {
        std::vector<ExtPattern> v;
        // Row order is kept. It decides which filter wins, and CheckExtPatternRows derives its row
        // numbers from the position in this vector.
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

// True for \"txt\", false for \"*.txt\", for \"makefile.\" with its dot and for an empty token.
// Both directions of the token conversion use this test, so reading and writing agree on which
// masks need quotes.
bool IsBareExtension(const std::wstring& token) {
    return !token.empty() && token.find_first_of(kMaskCharacters) == std::wstring::npos;
}

bool IsQuoted(const std::wstring& token) {
    // The length test keeps a lone quote character, which is both front and back, from passing as
    // a quoted name and makes the size() - 2 of the caller valid.
    return token.size() >= 2 && token.front() == L'"' && token.back() == L'"';
}

// Masks of one ";"-separated text as they stand, blanks around them dropped.
std::vector<std::wstring> SplitMasks(const std::wstring& text) {
    // Masks are kept exactly as written: no \"*.\" is put before a bare word and repeats stay in.
    // So \"css\" in a table row remains the plain name css, and the second \"*.md\" of row 82
    // reaches the table check.
    std::vector<std::wstring> masks;
    size_t start = 0;
    while (true) {
        const size_t sep = text.find(L';', start);
        std::wstring mask =
            TrimWs(std::wstring_view(text).substr(start, sep == std::wstring::npos ? std::wstring::npos : sep - start),
                   kBlanks);
        // Empty pieces are dropped, so the \";\" that ends most table rows does not produce an
        // empty mask. The code that looks at the first and last character of a mask depends on
        // this.
        if (!mask.empty()) masks.push_back(std::move(mask));
        if (sep == std::wstring::npos) break;
        start = sep + 1;
    }
    return masks;
}

}  // namespace

// Turns one token as a user types it into a mask. With blanks trimmed, \"txt\" becomes \"*.txt\",
// while \"*.c\" and \"makefile.\" stay as they are. A name in quotes loses the quotes and nothing
// else, so \"makefile\" in quotes means the file of that name and not an extension, and blanks
// inside the quotes survive. Blank input and an empty pair of quotes both give an empty string,
// which the list splitter drops.
std::wstring ValidateAndNormalizeExtensionToken(const std::wstring& rawToken) {
    const std::wstring token = TrimWs(rawToken, kBlanks);
    if (token.empty()) return std::wstring();
    if (IsQuoted(token)) return token.substr(1, token.size() - 2);
    if (IsBareExtension(token)) return L"*." + token;
    return token;
}

// The inverse of ValidateAndNormalizeExtensionToken: for masks the list splitter can produce,
// reading the returned text gives the same mask again. The plain name makefile is written in
// quotes, since without them it would come back as \"*.makefile\"; \"*.cpp\" needs none and is
// written as it stands.
std::wstring ExtensionTokenText(const std::wstring& mask) {
    if (mask.empty()) return mask;
    // Quoted wherever the token rule would read the mask as another one: a
    // name without a dot would become an extension, a mask in quotes would
    // lose them, blanks at its ends would be trimmed.
    const bool quote = IsBareExtension(mask) || IsQuoted(mask) || TrimWs(mask, kBlanks).size() != mask.size();
    return quote ? L"\"" + mask + L"\"" : mask;
}

// Writes the masks \"*.cpp\" and makefile as *.cpp;\"makefile\", with no separator at the end. An
// empty list gives an empty string, which in a saved entry means that the category has no filter.
std::wstring ExtensionListText(const std::vector<std::wstring>& masks) {
    std::wstring text;
    for (size_t i = 0; i < masks.size(); ++i) {
        if (i > 0) text += L';';
        text += ExtensionTokenText(masks[i]);
    }
    return text;
}

// Reads a user's list into masks, keeping the order in which they first appear. Splitting comes
// first and each piece is then normalised by itself, so blanks around the separators do no harm
// and empty pieces vanish.
std::vector<std::wstring> SplitAndValidateExtensionList(const std::wstring& raw) {
    std::vector<std::wstring> result;
    std::set<std::wstring> seen;
    size_t start = 0;
    while (true) {
        const size_t sep = raw.find(L';', start);
        const std::wstring piece = raw.substr(start, sep == std::wstring::npos ? std::wstring::npos : sep - start);
        std::wstring token = ValidateAndNormalizeExtensionToken(piece);
        // Repeats are judged after normalising, so \"txt;*.txt\" gives one mask. The comparison is
        // exact: \"*.TXT\" beside \"*.txt\" stays. The set takes its own copy of the token before
        // the token is moved into the result.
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
        // A line without \"=\" carries no value. Taking it as an empty one would switch off the
        // category's filter instead of leaving its built-in list in place.
        if (!e.hasEquals) continue;
        valueByKey[e.key] = e.value;
    }
    ExtCategoryOverrides result;
    // Goes by the known categories and looks each one up, so entries with a key that names no
    // category are ignored.
    for (ExtCategory cat : GetAllExtCategories()) {
        auto it = valueByKey.find(ExtCategoryToKeyName(cat));
        // Absent and empty are kept apart: a missing key adds nothing to the result, whereas
        // \"AudioClean=\" adds AudioClean with an empty mask list.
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
        // A category outside the table has an empty key name, and writing it would create an entry
        // that starts with \"=\". A category with an empty mask list is still written, as the key
        // followed by \"=\", so that the choice of no filter survives a reload.
        if (*key) entries.push_back(std::wstring(key) + L'=' + ExtensionListText(masks));
    }
    return entries;
}

// Drops the cached state of the file and then reads it. The flush has to come first, or the read
// could still answer from before an outside edit. ReadExtensionCategoryOverrides is the same read
// without the flush.
ExtCategoryOverrides LoadExtensionCategoryOverrides(const std::wstring& activeIniPath, bool* unreadable) {
    // The viewer or the user may have edited the file since it was last read.
    FlushProfileCache(activeIniPath);
    return ReadExtensionCategoryOverrides(activeIniPath, unreadable);
}

// Does not flush, so it suits a caller that has already done so or does not expect outside edits.
// The unreadable pointer is passed straight on to the section read, which reports through it; the
// returned map alone does not tell an unreadable file from one without overrides.
ExtCategoryOverrides ReadExtensionCategoryOverrides(const std::wstring& activeIniPath, bool* unreadable) {
    // Read whole: a read cut at a fixed buffer would shorten the last entry
    // into a different, wrong mask list.
    return ParseExtensionCategoryEntries(ReadProfileSection(activeIniPath, kSectionName, unreadable));
}

// Writes the whole section from the given overrides, so pass the full set and not just the changed
// category. The return value is that of the section write.
bool SaveExtensionCategoryOverrides(const std::wstring& activeIniPath, const ExtCategoryOverrides& overrides) {
    // A file created by a profile write is ANSI and would lose masks outside
    // the code page; the per-theme file is ours, so make it Unicode first.
    EnsureUnicodeProfileFile(activeIniPath);
    return ReplaceProfileSection(activeIniPath, kSectionName, BuildExtensionCategoryEntries(overrides));
}

// Collects the built-in masks of one category from all its rows, in table order. They are raw
// masks, not user tokens: a plain name such as css has no quotes here, so use ExtensionListText to
// turn the list into text that can be read back. Repeats within a category stay in, and a category
// without rows gives an empty list.
std::vector<std::wstring> GetDefaultExtensionsForCategory(ExtCategory cat) {
    std::vector<std::wstring> tokens;
    for (const ExtPattern& row : GetExtPatternTable()) {
        if (row.category != cat) continue;
        // The vector returned by SplitMasks lives until the loop ends, so its strings can be moved
        // out instead of copied.
        for (std::wstring& mask : SplitMasks(row.pattern)) tokens.push_back(std::move(mask));
    }
    return tokens;
}

// Builds a line for a log or a report, in German. One override of AudioClean with two masks reads
// \"1 Kategorie(n) ueberschrieben: AudioClean=[*.mp3;*.wav] \", including the blank at the end.
// The masks appear without the quotes of the saved form, so this text is for reading and not for
// parsing back.
std::wstring BuildExtensionOverrideDiagnostic(const ExtCategoryOverrides& overrides,
                                              const std::wstring& activeIniPath) {
    // An empty map can mean a missing section or one without a known key, which is why the message
    // names both. Only this branch mentions the path.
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


namespace {

// A mask ending in "." matches only names without extension.
bool EndsNoExtension(const std::wstring& mask) { return mask.size() > 1 && mask.back() == L'.'; }

// Whether earlier matches every name later matches; both folded.
bool MaskCovers(const std::wstring& earlier, const std::wstring& later) {
    // Settled before the special masks below, so two identical saved searches or attribute masks
    // still count as a repeat.
    if (earlier == later) return true;
    // The host reads "*.*" as every name, with or without a dot.
    if (earlier == L"*.*" || earlier == L"*") return true;
    // Saved searches and exclusions: only the same text.
    if (earlier.find_first_of(L">|\"") != std::wstring::npos || later.find_first_of(L">|\"") != std::wstring::npos)
        return false;
    const bool laterNoExtension = EndsNoExtension(later);
    // The final \".\" of a mask like \"vid*.\" only says that the name has no extension and is no
    // character of the name. It is cut off so that the rest can be matched as text.
    const size_t laterLength = later.size() - (laterNoExtension ? 1 : 0);
    if (EndsNoExtension(earlier)) {
        // Names without a dot only: a later mask that keeps to them.
        const bool laterDotless = laterNoExtension || later.find_first_of(L".*?") == std::wstring::npos;
        // The later mask is matched as if it were a name, with its wildcards as ordinary
        // characters that a \"*\" in the earlier mask can take in. For \"*.\" before \"?-*.\" the
        // final dots go and \"*\" is matched against \"?-*\", so the later mask is covered. A mask
        // such as \"doc*\" is not, since its star may also stand for a dot and an extension.
        return laterDotless && WildcardMatch(std::wstring_view(earlier).substr(0, earlier.size() - 1),
                                             std::wstring_view(later).substr(0, laterLength), true);
    }
    // The earlier mask is not limited to names without a dot here, so it is used whole.
    // \"makefile*\" covers a later \"makefile.\", because only \"makefile\" is left to match.
    return WildcardMatch(earlier, std::wstring_view(later).substr(0, laterLength), true);
}

// A quick test that rules out most pairs before MaskCovers: the first and
// the last character of earlier (before a final ".") must take those of
// later.
bool EndsCanMeet(const std::wstring& earlier, const std::wstring& later) {
    // A \"?\" stands for one character and so cannot take a \"*\" of the later mask, which may
    // stand for none or for many.
    auto takes = [](wchar_t e, wchar_t m) { return e == L'*' || e == m || (e == L'?' && m != L'*'); };
    // Index of the last character that counts: one further back when a final \".\" is skipped.
    // Neither mask may be empty, or the subtraction would wrap; SplitMasks ensures that by
    // dropping empty masks.
    const size_t earlierLast = earlier.size() - (EndsNoExtension(earlier) ? 2 : 1);
    const size_t laterLast = later.size() - (EndsNoExtension(later) ? 2 : 1);
    // For an earlier \"CMAKE*.TXT\" and a later \"*.ISO\" the C cannot take the star, so the pair
    // is dismissed after one comparison. A true result proves nothing yet and MaskCovers still has
    // to decide.
    return takes(earlier[0], later[0]) && takes(earlier[earlierLast], later[laterLast]);
}

bool HasWildcard(const std::wstring& text) { return text.find_first_of(L"*?") != std::wstring::npos; }

// "*.ext" with a plain extension: it covers exactly the masks that end in ".ext".
bool IsExtensionMask(const std::wstring& mask) {
    // The rest after \"*.\" may contain further dots, so \"*.lagda.rst\" qualifies, while
    // \"*.m3u*\" and \"*.\" do not. Such masks can be found by a lookup of their ending.
    return mask.size() > 2 && mask.compare(0, 2, L"*.") == 0 && !HasWildcard(mask.substr(2)) &&
           mask.back() != L'.';
}

}  // namespace

// Takes the masks in table order and looks for the first earlier mask that already covers each
// one, since that is the one that wins. Rows are reported from 1. For a row the length problem
// comes first, then those of its masks, then the one that no mask of it applies. \"*-.pdf\" in row
// 84 shows the path: its ending \".PDF\" leads to \"*.pdf\" of row 23, which has another category,
// so it is reported as ExtensionShared.
std::vector<ExtTableProblem> CheckExtPatternRows(const std::vector<ExtPattern>& rows) {
    // A mask already passed, in folded form, with its row counted from 1. Its index in seen is its
    // place in reading order, so a smaller index means a mask that is tried earlier.
    struct Seen {
        std::wstring mask;
        size_t row;
        ExtCategory category;
    };
    // Nearly every mask is "*.ext" or a plain name: those are found by
    // lookup, and only the few other wildcard masks are tried one by one.
    std::vector<Seen> seen;
    std::unordered_map<std::wstring, size_t> firstExact;      // folded mask -> index in seen
    std::unordered_map<std::wstring, size_t> firstExtension;  // ".ext" of "*.ext" -> index in seen
    // Indices of the masks that must be matched one by one. They are added in reading order and so
    // stay ascending, which the early break in the search below needs.
    std::vector<size_t> others;
    std::vector<ExtTableProblem> problems;
    for (size_t r = 0; r < rows.size(); ++r) {
        const ExtPattern& row = rows[r];
        ExtTableProblem rowProblem;
        rowProblem.row = r + 1;
        rowProblem.category = row.category;
        // An overlong row is reported, but its masks are still checked and still count as earlier
        // masks for the rows after it.
        if (row.pattern.size() > kMaxFilterValueLength) {
            rowProblem.kind = ExtTableProblemKind::RowTooLong;
            problems.push_back(rowProblem);
        }
        bool anyApplies = false;
        for (const std::wstring& mask : SplitMasks(row.pattern)) {
            const std::wstring folded = FoldCase(mask);
            // npos means that nothing was found and is also larger than any index, so consider can
            // keep the smallest index without a special first case.
            size_t first = std::wstring::npos;
            auto consider = [&first](size_t index) {
                if (index < first) first = index;
            };
            if (auto it = firstExact.find(folded); it != firstExact.end()) consider(it->second);
            // Each dot of the mask starts a possible ending. \"*.LAGDA.RST\" is looked up as
            // \".LAGDA.RST\" and then as \".RST\", because an earlier \"*.rst\" would cover it
            // too. The final \".\" of a mask for names without extension is left out: for
            // \"VID*.\" the only dot lies at tailEnd and the loop does not start.
            const size_t tailEnd = folded.size() - (EndsNoExtension(folded) ? 1 : 0);
            for (size_t dot = folded.find(L'.'); dot != std::wstring::npos && dot < tailEnd;
                 dot = folded.find(L'.', dot + 1)) {
                if (auto it = firstExtension.find(folded.substr(dot, tailEnd - dot)); it != firstExtension.end())
                    consider(it->second);
            }
            for (size_t index : others) {
                // The indices ascend, so nothing from here on can be earlier than the match
                // already found by lookup.
                if (index >= first) break;
                if (EndsCanMeet(seen[index].mask, folded) && MaskCovers(seen[index].mask, folded)) consider(index);
            }
            if (first == std::wstring::npos) {
                // One mask that nothing earlier covers is enough to keep the row from being
                // reported as one that never applies.
                anyApplies = true;
            } else {
                ExtTableProblem problem = rowProblem;
                // The category decides the kind. The second \"*.md\" in row 82 repeats a mask of
                // its own category, so the colour is the same either way. \"*.ino\" in row 38
                // belongs to SourceCode but row 13 gives those files the colour of
                // AudioBackupMarked, so the later category has no effect on them.
                problem.kind = seen[first].category == row.category ? ExtTableProblemKind::MaskRepeated
                                                                     : ExtTableProblemKind::ExtensionShared;
                // Kept in the spelling of the row, since the list of known repeats is compared
                // with it. The earlier mask comes from seen and is therefore in upper case.
                problem.mask = mask;
                problem.earlierRow = seen[first].row;
                problem.earlierCategory = seen[first].category;
                problem.earlierMask = seen[first].mask;
                problems.push_back(std::move(problem));
            }
            const size_t index = seen.size();
            seen.push_back(Seen{folded, r + 1, row.category});
            // emplace leaves an existing entry alone, so a repeated mask keeps pointing to its
            // first occurrence. Overwriting it would name a later row as the one that wins.
            firstExact.emplace(folded, index);
            if (IsExtensionMask(folded)) {
                // The key is the folded mask without its star, such as \".PDF\", the form in which
                // the dot loop above looks endings up.
                firstExtension.emplace(folded.substr(1), index);
            } else if (HasWildcard(folded) || EndsNoExtension(folded)) {
                // Masks with other wildcards, and those with a final \".\", can cover differently
                // written ones: \"home.\" also covers \"home\". A plain name like \"plugins\"
                // covers only itself, so its entry in firstExact is enough.
                others.push_back(index);
            }
        }
        // Also true for a row that contains no mask at all, since the loop above then never sets
        // anyApplies.
        if (!anyApplies) {
            rowProblem.kind = ExtTableProblemKind::RowNeverApplies;
            problems.push_back(rowProblem);
        }
    }
    return problems;
}

// Checks the built-in table once and keeps the result. Known repeats stay in the list and merely
// get their reason, so a caller can tell new problems by an empty knownReason.
const std::vector<ExtTableProblem>& GetExtPatternTableProblems() {
    static const std::vector<ExtTableProblem> problems = [] {
        std::vector<ExtTableProblem> found = CheckExtPatternRows(GetExtPatternTable());
        for (ExtTableProblem& problem : found) {
            for (const KnownRepeat& known : kKnownRepeats) {
                // Row and mask both have to agree. For a problem of the whole row the mask is
                // empty, so the entry for row 94 with the empty mask explains that the row never
                // applies and leaves the finding about \"?-*.\" to its own entry.
                if (known.row == problem.row && problem.mask == known.mask) problem.knownReason = known.reason;
            }
        }
        return found;
    }();
    return problems;
}

// Puts one problem into a German sentence. For \"*.ino\" it starts with: Endungs-Tabelle: Maske
// \"*.ino\" in Zeile 38 (SourceCode) faerbt nie, \"*.INO\" in Zeile 13 (AudioBackupMarked) trifft
// dieselben Dateien zuerst. The earlier mask shows in upper case because the check stores it
// folded.
std::wstring ExtTableProblemText(const ExtTableProblem& problem) {
    const std::wstring row = L"Zeile " + std::to_wstring(problem.row) + L" (" + ExtCategoryToKeyName(problem.category) + L")";
    const std::wstring earlier = L"\"" + problem.earlierMask + L"\" in Zeile " + std::to_wstring(problem.earlierRow) +
                                 L" (" + ExtCategoryToKeyName(problem.earlierCategory) + L")";
    std::wstring text = L"Endungs-Tabelle: ";
    // There is no default branch, so a new problem kind needs its own case here; without one the
    // text would consist of the prefix and any known reason.
    switch (problem.kind) {
        case ExtTableProblemKind::MaskRepeated:
            text += L"Maske \"" + problem.mask + L"\" in " + row + L" wiederholt " + earlier;
            break;
        case ExtTableProblemKind::ExtensionShared:
            text += L"Maske \"" + problem.mask + L"\" in " + row + L" faerbt nie, " + earlier +
                    L" trifft dieselben Dateien zuerst";
            break;
        case ExtTableProblemKind::RowNeverApplies:
            text += row + L" greift nie: jede ihrer Masken trifft schon eine fruehere";
            break;
        case ExtTableProblemKind::RowTooLong:
            text += row + L" ist laenger als " + std::to_wstring(kMaxFilterValueLength) + L" Zeichen";
            break;
    }
    if (!problem.knownReason.empty()) text += L" - bekannt: " + problem.knownReason;
    return text;
}
