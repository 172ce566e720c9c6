// Process-wide counters for leak checks.
#pragma once
#include <windows.h>

namespace testhost {

// GetGuiResources(GR_GDIOBJECTS) where the platform implements it. Wine only
// stubs that call; there the process's entries of Wine's GDI handle table
// (reachable through the PEB, as on Windows) are counted instead.
DWORD GdiObjectCount();

// Bytes of the process's heap blocks in use: exact where private bytes move
// in pages and regions, so it shows a leak of a few bytes per round.
size_t HeapBytesInUse();

}  // namespace testhost
