#pragma once

#include <QLabel>
#include <QLineEdit>

#include "data/reference/callsign_lookup.h"
#include "ui/common/browse_window.h"

namespace sonarch {

// The call-sign prefix browser, with a lookup entry below the list: a call
// sign typed there shows the country or organisation of its series, from
// the rows of the list including the operator's own.
class CallsignPrefixWindow final : public BrowseWindow {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "BrowseCallsigns";

  CallsignPrefixWindow(UiContext& context, QWidget* parent);

  void LookUp(const QString& callSign);

 protected:
  void RowsChanged() override;

 private:
  CallsignLookup lookup_{{}};
  QLineEdit* callSign_;
  QLabel* country_;
};

}  // namespace sonarch
