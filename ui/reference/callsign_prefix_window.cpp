#include "ui/reference/callsign_prefix_window.h"

#include <QHBoxLayout>

#include "ui/common/control_tip.h"

namespace sonarch {
namespace {

const BrowseSpec& Spec() {
  static const BrowseSpec spec{
      .procedure = CallsignPrefixWindow::kProcedure,
      .title = "Browse Callsign Prefixes",
      .table = "CALLPRE",
      .tabs = {{"By Prefix", {"KeyPrefix", "STOPPREFIX"}, 3},
               {"By Country/Allocation", {"KeyAllocation", "ALLOCATION"}, 80}},
      .columns = {{"From", "STARTPREFIX", 3},
                  {"To", "STOPPREFIX", 3},
                  {"Allocation", "ALLOCATION", 80}},
      .locateButton = "&Search",
      .form = {.title = "Update the CALLPRE File",
               .tab = "Information",
               .fields = {{"Start Prefix:", "STARTPREFIX", 3},
                          {"End Prefix:", "STOPPREFIX", 3},
                          {"Allocation:", "ALLOCATION", 80}},
               .viewing = "View Record",
               .adding = "Adding a Callsign Prefix Item",
               .changing = "Changing a Callsign Prefix Item"},
      .helpKeyword = "~Browse Callsign Prefixes"};
  return spec;
}

}  // namespace

CallsignPrefixWindow::CallsignPrefixWindow(UiContext& context, QWidget* parent)
    : BrowseWindow(context, Spec(), parent), callSign_(new QLineEdit), country_(new QLabel) {
  callSign_->setObjectName("LOOKUP");
  callSign_->setMaxLength(15);
  SetTip(*callSign_, tr("Type a call sign to see the country it belongs to"));
  country_->setObjectName("LOOKUPCOUNTRY");
  SetTip(*country_, tr("Country or organisation of the call sign"));
  country_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(tr("Call sign &lookup:"));
  label->setBuddy(callSign_);
  row->addWidget(label);
  row->addWidget(callSign_);
  row->addWidget(country_, 1);
  extraArea().addLayout(row);
  connect(callSign_, &QLineEdit::textChanged, this, &CallsignPrefixWindow::LookUp);
}

void CallsignPrefixWindow::LookUp(const QString& callSign) {
  if (callSign_->text() != callSign) callSign_->setText(callSign);
  if (callSign.trimmed().isEmpty()) {
    country_->clear();
    return;
  }
  const auto country = lookup_.Country(callSign.trimmed().toStdString());
  country_->setText(country ? QString::fromStdString(*country) : tr("(no allocated series)"));
}

void CallsignPrefixWindow::RowsChanged() {
  std::vector<PrefixRange> ranges;
  for (size_t i = 0; i < browser().RowCount(); ++i) {
    const Record& row = browser().Row(i);
    ranges.push_back({row.Text("STARTPREFIX"), row.Text("STOPPREFIX"), row.Text("ALLOCATION"),
                      row.Integer("USERRECORD") == 1});
  }
  lookup_ = CallsignLookup(std::move(ranges));
  LookUp(callSign_->text());
}

}  // namespace sonarch
