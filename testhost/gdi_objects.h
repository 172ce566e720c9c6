// The process's count of live GDI objects, for leak checks.
#pragma once
#include <windows.h>

namespace testhost {

// GetGuiResources(GR_GDIOBJECTS) where the platform implements it. Wine only
// stubs that call; there the process's entries of Wine's GDI handle table
// (reachable through the PEB, as on Windows) are counted instead.
DWORD GdiObjectCount();

}  // namespace testhost
