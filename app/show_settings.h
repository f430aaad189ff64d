#ifndef PARAINDENT_APP_SHOW_SETTINGS_H_
#define PARAINDENT_APP_SHOW_SETTINGS_H_

#include <string>

#include "app/find_settings.h"

/// What --show-settings prints for the input `input`: the settings as a
/// settings file would give them, each with where its value came from.
std::string SettingsReport(const std::string& input, const InputSettings& settings);

#endif  // PARAINDENT_APP_SHOW_SETTINGS_H_
