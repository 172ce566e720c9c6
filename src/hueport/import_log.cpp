// The scheme import (in the core, shared with the viewer) writes its lines
// into this plug-in's debug log; the viewer leaves the sink empty.
#include "core/formats/scheme_import.h"
#include "hueport/debug_log.h"

namespace {

void ImportLogLine(const std::wstring& line) { DebugLogW(L"", line); }

// Set when the module loads, before the host can call any export.
[[maybe_unused]] const bool g_importLogSet = (g_importLog = ImportLogLine, true);

}  // namespace
