#pragma once

#include "Program.h"
#include "SettingsStore.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"

// The main window wired as the program wires it, on the settings of a folder of its own,
// with scripted prompts and without Clean URL.
struct WiredWindow {
    TempConfigHome config;
    ScriptedPrompts prompts;
    RegistrySettings settings;
    Program program { settings, { &prompts, false, {} } };
    frmMain &window = program.window();
    EventLogWindow &log = program.log();
    OptionsWindow &options = program.options();
    DownloadController &controller = program.controller();
};
