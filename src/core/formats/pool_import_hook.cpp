/*
 * Holds the import function pointer, null until something sets it.
 */
#include "core/formats/pool_import_hook.h"

PoolImportFn g_poolImport = nullptr;
