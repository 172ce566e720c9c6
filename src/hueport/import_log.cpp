// Hueport's listings import scheme files of other terminals (see
// core/formats/scheme_import.h), with their lines in this plug-in's log.
#include "core/formats/pool_import_hook.h"
#include "core/formats/scheme_import.h"
#include "hueport/debug_log.h"

namespace {

void ImportLogLine(const std::wstring& line) { DebugLogW(L"", line); }

bool ImportIntoPool(const std::wstring& poolDir, const PoolSearchResult& found) {
    const ImportCounts counts = ImportForeignSchemes(poolDir, found, ImportLogLine);
    return counts.filesImported > 0 || counts.themesWritten > 0;
}

// Set when the module loads, before the host can call any export.
[[maybe_unused]] const bool g_poolImportSet = (g_poolImport = ImportIntoPool, true);

}  // namespace
