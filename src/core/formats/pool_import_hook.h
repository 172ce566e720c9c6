// The pool listing's one call into the scheme import. Kept apart from the
// import itself: the viewer links the pool code (for its paths) but never
// lists, and so carries none of the format readers.
#pragma once
#include <string>

// Set by the plug-in that lists the pool (Hueport) when it loads; empty, the
// listing imports nothing.
using PoolImportFn = void (*)(const std::wstring& poolDir);
extern PoolImportFn g_poolImport;
