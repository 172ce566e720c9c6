// What the host hands over when it initialises the plug-in, kept for the
// file hand-off's progress reports, and the start-up sequence.
#pragma once
#include "sdk/fsplugin.h"

// The plug-in number the host assigned; handed back with every progress report.
extern int g_pluginNr;
// The host's progress callbacks; each set by the initialisation export of its
// kind (FsInitW / FsInit), null otherwise.
extern tProgressProcW g_progressProcW;
extern tProgressProc g_progressProcAnsi;

// The start-up: diagnostics around the once-per-process core start-up. Always 0.
int FsInitCommon(int PluginNr);

extern "C" int HUE_STDCALL FsInitW(int PluginNr, tProgressProcW pProgressProcW, tLogProcW pLogProcW,
                                   tRequestProcW pRequestProcW);
extern "C" int HUE_STDCALL FsInit(int PluginNr, tProgressProc pProgressProc, tLogProc pLogProc,
                                  tRequestProc pRequestProc);
