#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/startup/error_catalogue.h"
#include "data/startup/settings_store.h"
#include "data/startup/status.h"
#include "ui/update/update_rules.h"

namespace sonarch {

// The settings of the update check in SETTINGS.INI: the day of the last
// weekly offer and the maker's three addresses. The addresses are
// placeholders until the maker publishes its update server: the reserved
// ".invalid" domain never resolves, so nothing leaves the machine.
inline constexpr SettingKey<int32_t> kWebUpdateCheckedSetting{"Web Update Checked", 0};
inline constexpr SettingKey<std::string> kUpdateDescriptionSetting{
    "UpdateDescriptionAddress", "https://updates.veltrane.invalid/sonarch/update.txt", 256};
inline constexpr SettingKey<std::string> kUpdateChangesSetting{
    "UpdateChangesAddress", "https://updates.veltrane.invalid/sonarch/changes.html", 256};
inline constexpr SettingKey<std::string> kUpdateDownloadSetting{
    "UpdateDownloadAddress", "https://updates.veltrane.invalid/sonarch/download.html", 256};
[[nodiscard]] Status RegisterUpdateSettings(SettingsStore& settings);

// Where the check looks and what it compares against.
struct UpdateSource {
  std::string description;  // the update description, fetched
  std::string changes;      // the page of changes, shown
  std::string download;     // the setup download page, shown
  std::string caFile;       // certificates to trust instead of the system's
  ProductIdentity product;
};
// This program as of today, with the addresses its settings name.
[[nodiscard]] UpdateSource UpdateSourceFrom(const SettingsStore& settings);

enum class UpdateMode : uint8_t { kInteractive, kAutomatic };

// Fetches the description under a progress window the operator can cancel,
// while the frame goes on painting. When a newer release is offered the
// page of changes opens in the browser, and OK in 1050 opens the download
// page there for the operator to fetch and install the setup; the program
// never downloads or runs one itself. Returns the message shown, 0 for none.
uint16_t RunUpdateCheck(ErrorCatalogue& messages, const UpdateSource& source, UpdateMode mode,
                        QWidget* parent);

// The system's network status; true too when it cannot tell, so the check
// is tried rather than never offered. Nothing is dialled.
[[nodiscard]] bool InternetConnected();

}  // namespace sonarch
