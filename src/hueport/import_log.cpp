// Hueport's listings import scheme files of other terminals (see
// core/formats/scheme_import.h), with their lines in this plug-in's log.
#include "core/formats/pool_import_hook.h"
#include "core/formats/scheme_import.h"
#include "hueport/debug_log.h"
#include <utility>

namespace {

void ImportLogLine(const std::wstring& line) { DebugLogW(L"", line); }

PoolImportResult ImportIntoPool(const std::wstring& poolDir, const PoolSearchResult& found) {
    ImportCounts counts = ImportForeignSchemes(poolDir, found, ImportLogLine);
    PoolImportResult result;
    result.changed = counts.filesImported > 0 || counts.themesWritten > 0 || counts.filesRenamed > 0;
    result.notThemes = std::move(counts.notThemes);
    return result;
}

// Set when the module loads, before the host can call any export.
[[maybe_unused]] const bool g_poolImportSet = (g_poolImport = ImportIntoPool, true);

}  // namespace
