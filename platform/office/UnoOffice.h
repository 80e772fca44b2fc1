#pragma once
// The LibreOffice backend: one headless office per program run, started on first use with a private
// profile, driven from one worker thread that owns every UNO reference. Nothing here exposes UNO.
#include "OfficeBackend.h"

#include <QString>

#include <memory>

namespace ortelan {

struct LibreOfficeSettings {
    // The private profile; empty means "office-profile" under the user's data folder
    // (~/.local/share/ortelan), or the folder in ORTELAN_OFFICE_PROFILE when that is set.
    QString ProfileFolder;
    int ConnectTimeoutMs = 60000; // from starting soffice to a working connection
    int CallTimeoutMs = 120000;   // one office call; the watchdog then kills the office
};

// Takes effect at the next start of the office.
void ConfigureLibreOffice(const LibreOfficeSettings& settings);

// The process-wide session (created on first use, the office itself on the first document call).
[[nodiscard]] std::shared_ptr<OfficeBackend> LibreOfficeBackend();

// Starts the office now when it is not running (a benchmark or a splash screen may want that).
void StartLibreOffice();

// Stops the running office; the next document call starts a new one (new settings take effect then).
void StopLibreOffice();

// Stops the office and the worker. Runs by itself when the application object is destroyed or at exit.
void ShutdownLibreOffice();

// The pid of the running office (soffice.bin), 0 when none runs. For diagnostics and tests.
[[nodiscard]] long long LibreOfficePid();

} // namespace ortelan
