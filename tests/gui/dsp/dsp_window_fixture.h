/*
 * Builds the world a DSP window test runs in. It holds a temporary data folder with loaded
 * settings, a test engine harness configured from those settings, and a window registry whose
 * MainFrame slot holds a FrameStandIn. It also creates a presets table with two named presets plus
 * the defaults. Members are built in declaration order and each uses earlier ones, so context must
 * stay last. Any failed setup step aborts the process.
 */
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/data_test_support.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "data/startup/settings_store.h"
#include "settings/engine_settings_keys.h"
#include "settings/preset_book.h"
#include "support/engine_harness.h"
#include "ui/common/numbered_event.h"
#include "ui/common/ui_context.h"
#include "ui/common/window_events.h"
#include "ui/common/window_slots.h"

namespace sonarch {

// The main frame's side of the DSP window: it starts the engine on kEventDspOpened
// and stops it on kEventDspClosed, and keeps every numbered event it receives.
class FrameStandIn final : public QWidget {
 public:
  explicit FrameStandIn(AudioEngine& engine) : engine_(engine) { resize(900, 500); }
  std::vector<int> received;

  [[nodiscard]] bool Received(int number) const {
    return std::find(received.begin(), received.end(), number) != received.end();
  }

 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != NumberedEvent::Type()) return;
    const int number = static_cast<NumberedEvent*>(event)->number();
    received.push_back(number);
    // engineStarted keeps the result of InitEngine, so a test can tell whether the engine came up
    // when the DSP window opened.
    if (number == kEventDspOpened) engineStarted = engine_.InitEngine();
    if (number == kEventDspClosed) engine_.ShutdownEngine();
  }

 public:
  bool engineStarted = false;

 private:
  AudioEngine& engine_;
};

// A data folder with its settings and presets file, an engine on a stepped
// virtual card with a simulated mixer, and the frame stand-in.
struct DspWindowWorld {
  DspWindowWorld() {
    // Prepare, registration and Load run in this order; if any of them fails, the process aborts.
    if (!settings.Prepare() || !RegisterPreservedSettings(settings) || !settings.Load())
      std::abort();
    {
      auto locked = harness.engine.Edit();
      // The engine's parameters are filled from the loaded settings while its edit lock is held.
      LoadEngineSettings(settings, locked);
    }
    frame.show();
    registry.Register(Client::MainFrame, &frame);
    DataTable table(CatalogueTable("PRE"), messages);
    table.SetFileName((folder.path() / "Default Presets.rap").string());
    if (!table.Create().ok()) std::abort();
    AddPreset(table, "SSB Voice", 0, [](PresetRecord& p) {
      p.agc = 1;
      p.highPass = 1;
      p.highFreq = 300;
    });
    AddPreset(table, "Quiet", 1, [](PresetRecord& p) {
      p.highPass = 1;
      p.highFreq = 300;
      p.lms = 1;
      p.lmsLen = 30;
      p.lmsDelay = 7;
    });
    // The defaults are ensured after the two user presets have been inserted.
    if (!EnsureDefaultPresets(table).ok()) std::abort();
  }

  template <typename Fill>
  static void AddPreset(DataTable& table, const char* name, uint8_t userRecord, Fill fill) {
    PresetRecord preset;
    preset.preset = name;
    preset.userRecord = userRecord;
    fill(preset);
    // Prime runs before ToRecord fills the table's buffer, and Insert then stores that buffer; a
    // failed insert aborts.
    table.Prime();
    preset.ToRecord(table.Buffer());
    if (!table.Insert().ok()) std::abort();
  }

  UiContext Context() { return {harness.engine, registry, messages, settings, folder.path()}; }

  TempFolder folder;
  RecordingSink sink;
  ErrorCatalogue messages{sink};
  SettingsStore settings{folder.path() / "SETTINGS.INI", "Preserved", messages};
  test_support::EngineHarness harness;
  WindowRegistry registry{harness.clients};
  FrameStandIn frame{harness.engine};
  // Declared last because Context() reads harness, registry, messages, settings and folder, which
  // must already be built.
  UiContext context = Context();
};

}  // namespace sonarch
