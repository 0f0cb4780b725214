/*
 * Presents an ALSA card's simple mixer as the lines that MapAlsaElements builds. Open loads the
 * mixer, keeps every active element in order and describes each one as plain data for the mapper;
 * the layout's bindings then index that same elements vector, so the two must stay in step.
 * Getters first handle pending mixer events so changes made by other programs show, then read
 * through the SideCalls table for the binding's side, and setters write through the same table.
 * Volumes are scaled between the card's raw range and 0..kFullVolume. Per line, the last raw "on"
 * step of a gain-type boost is remembered so switching it off and on again returns to that step.
 */
#include "platform/mixer/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdlib>

namespace sonarch {
namespace {

// Boost elements that are gain steps rather than switches are set near this
// gain when switched on and no earlier "on" step is known.
constexpr long kBoostCentibels = 2000;

// Deleter that makes MixerHandle close the mixer, so a State dropped on any failing path of Open
// still closes it.
struct MixerCloser {
  void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

// The playback or capture half of ALSA's simple-element calls.
struct SideCalls {
  // Each field points to one side's ALSA call, so the code reading and writing a line picks a
  // table once and stays the same for playback and capture. The has* calls return nonzero for yes;
  // the others return ALSA's negative code on failure.
  int (*hasVolume)(snd_mixer_elem_t*);
  int (*hasSwitch)(snd_mixer_elem_t*);
  int (*hasChannel)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t);
  int (*range)(snd_mixer_elem_t*, long*, long*);
  int (*getVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long*);
  int (*setVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long);
  int (*setVolumeAll)(snd_mixer_elem_t*, long);
  int (*setDbAll)(snd_mixer_elem_t*, long, int);
  int (*getSwitch)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int*);
  int (*setSwitchAll)(snd_mixer_elem_t*, int);
};

// A common control serves both directions, so it counts as playback here; kCapture tests only
// dedicated capture controls.
int HasPlaybackVolume(snd_mixer_elem_t* e) {
  return snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_common_volume(e);
}
int HasPlaybackSwitch(snd_mixer_elem_t* e) {
  return snd_mixer_selem_has_playback_switch(e) || snd_mixer_selem_has_common_switch(e);
}

// The entries are positional and must follow the field order of SideCalls.
constexpr SideCalls kPlayback{HasPlaybackVolume,
                              HasPlaybackSwitch,
                              snd_mixer_selem_has_playback_channel,
                              snd_mixer_selem_get_playback_volume_range,
                              snd_mixer_selem_get_playback_volume,
                              snd_mixer_selem_set_playback_volume,
                              snd_mixer_selem_set_playback_volume_all,
                              snd_mixer_selem_set_playback_dB_all,
                              snd_mixer_selem_get_playback_switch,
                              snd_mixer_selem_set_playback_switch_all};
constexpr SideCalls kCapture{
    snd_mixer_selem_has_capture_volume,     snd_mixer_selem_has_capture_switch,
    snd_mixer_selem_has_capture_channel,    snd_mixer_selem_get_capture_volume_range,
    snd_mixer_selem_get_capture_volume,     snd_mixer_selem_set_capture_volume,
    snd_mixer_selem_set_capture_volume_all, snd_mixer_selem_set_capture_dB_all,
    snd_mixer_selem_get_capture_switch,     snd_mixer_selem_set_capture_switch_all};

const SideCalls& Calls(ElementSide side) {
  // Every side other than kPlayback maps to the capture calls.
  return side == ElementSide::kPlayback ? kPlayback : kCapture;
}

// A boost element's controls sit on whichever side the driver put them.
const SideCalls& BoostCalls(snd_mixer_elem_t* element, bool& isSwitch) {
  // A switch on either side wins over a volume, and a playback switch wins over a capture one: an
  // element with a capture switch and a playback volume is handled as a capture switch.
  isSwitch = kPlayback.hasSwitch(element) || kCapture.hasSwitch(element);
  if (isSwitch) return kPlayback.hasSwitch(element) ? kPlayback : kCapture;
  // With no switch at all, the playback side is used if it has a volume, else the capture side.
  return kPlayback.hasVolume(element) ? kPlayback : kCapture;
}

AlsaElementInfo Describe(snd_mixer_elem_t* element) {
  AlsaElementInfo info;
  info.name = snd_mixer_selem_get_name(element);
  info.index = snd_mixer_selem_get_index(element);
  info.playbackVolume = snd_mixer_selem_has_playback_volume(element) != 0;
  info.playbackSwitch = snd_mixer_selem_has_playback_switch(element) != 0;
  info.captureVolume = snd_mixer_selem_has_capture_volume(element) != 0;
  info.captureSwitch = snd_mixer_selem_has_capture_switch(element) != 0;
  info.commonVolume = snd_mixer_selem_has_common_volume(element) != 0;
  info.commonSwitch = snd_mixer_selem_has_common_switch(element) != 0;
  // Only enumerated elements get items; captureEnum records whether the enumeration belongs to
  // capture.
  if (snd_mixer_selem_is_enumerated(element)) {
    info.captureEnum = snd_mixer_selem_is_enum_capture(element) != 0;
    const int items = snd_mixer_selem_get_enum_items(element);
    for (int i = 0; i < items; ++i) {
      // Each item name is read into a 64-byte buffer. A failed read stops the list, so the stored
      // items keep ALSA's item numbering with nothing skipped in between.
      char name[64] = {};
      if (snd_mixer_selem_get_enum_item_name(element, static_cast<unsigned>(i), sizeof name, name) <
          0) {
        break;
      }
      info.enumItems.emplace_back(name);
    }
  }
  return info;
}

}  // namespace

struct AlsaMixer::State {
  MixerHandle mixer;
  std::vector<snd_mixer_elem_t*> elements;
  AlsaMixerLayout layout;
  // Sized to the number of lines in Open, so it can be indexed by any line that passes Element's
  // bound check.
  std::vector<long> boostOnRaw;  // per line: the last "on" step seen, -1 when none

  // Picks up changes other programs made since the last call.
  void Refresh() { snd_mixer_handle_events(mixer.get()); }

  // Null for a line past the end and for a line bound to no element, such as a Speakers line
  // without a speaker element or a selector entry with no control of its own.
  snd_mixer_elem_t* Element(size_t line) const {
    if (line >= layout.bindings.size()) return nullptr;
    const int element = layout.bindings[line].element;
    return element < 0 ? nullptr : elements[static_cast<size_t>(element)];
  }

  snd_mixer_elem_t* BoostElement(size_t line) const {
    if (line >= layout.bindings.size()) return nullptr;
    const int element = layout.bindings[line].boostElement;
    return element < 0 ? nullptr : elements[static_cast<size_t>(element)];
  }
};

std::vector<AlsaCard> ListAlsaCards(size_t limit) {
  std::vector<AlsaCard> cards;
  // Starting at -1 makes snd_card_next return the first card; it sets -1 after the last card,
  // which ends the loop.
  int number = -1;
  while (cards.size() < limit && snd_card_next(&number) == 0 && number >= 0) {
    AlsaCard card;
    // The card number stands in as the id until the driver's id is read below; it stays if the
    // control cannot be opened.
    card.id = std::to_string(number);
    char* name = nullptr;
    if (snd_card_get_name(number, &name) == 0 && name != nullptr) {
      card.name = name;
      // snd_card_get_name allocates the string with malloc, so it is freed once copied.
      std::free(name);
    } else {
      card.name = "Card " + std::to_string(number);
    }
    snd_ctl_t* control = nullptr;
    const std::string hw = "hw:" + std::to_string(number);
    if (snd_ctl_open(&control, hw.c_str(), 0) == 0) {
      snd_ctl_card_info_t* info = nullptr;
      if (snd_ctl_card_info_malloc(&info) == 0) {
        if (snd_ctl_card_info(control, info) == 0) card.id = snd_ctl_card_info_get_id(info);
        snd_ctl_card_info_free(info);
      }
      snd_ctl_close(control);
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

AlsaMixer::AlsaMixer(std::unique_ptr<State> state) : state_(std::move(state)) {}
AlsaMixer::~AlsaMixer() = default;

std::unique_ptr<AlsaMixer> AlsaMixer::Open(const std::string& control, int& code) {
  snd_mixer_t* raw = nullptr;
  // Every failure leaves ALSA's negative code in `code`; success sets it to 0 at the end.
  code = snd_mixer_open(&raw, 0);
  if (code < 0) return nullptr;
  auto state = std::make_unique<State>();
  // The handle goes into State at once, so the early return below still closes the mixer.
  state->mixer.reset(raw);
  // Attach, register the simple-element class, load: the first negative code stops the chain and
  // is kept in `code`.
  if ((code = snd_mixer_attach(raw, control.c_str())) < 0 ||
      (code = snd_mixer_selem_register(raw, nullptr, nullptr)) < 0 ||
      (code = snd_mixer_load(raw)) < 0) {
    return nullptr;
  }
  std::vector<AlsaElementInfo> infos;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(raw); e != nullptr; e = snd_mixer_elem_next(e)) {
    // Inactive elements are skipped, so layout indices count only active elements, not ALSA's full
    // element list.
    if (!snd_mixer_selem_is_active(e)) continue;
    state->elements.push_back(e);
    infos.push_back(Describe(e));
  }
  state->layout = MapAlsaElements(infos);
  // -1 for every line: no "on" step has been seen yet.
  state->boostOnRaw.assign(state->layout.lines.size(), -1);
  code = 0;
  // The constructor is private, so make_unique cannot be used here.
  return std::unique_ptr<AlsaMixer>(new AlsaMixer(std::move(state)));
}

const std::vector<MixerLine>& AlsaMixer::Lines() const {
  return state_->layout.lines;
}

std::optional<ChannelVolume> AlsaMixer::Volume(size_t line) {
  snd_mixer_elem_t* element = state_->Element(line);
  // Element has already checked the line against bindings, which run parallel to lines, so
  // indexing lines is in range.
  if (element == nullptr || !state_->layout.lines[line].hasVolume) return std::nullopt;
  state_->Refresh();
  const SideCalls& calls = Calls(state_->layout.bindings[line].side);
  long min = 0;
  long max = 0;
  long left = 0;
  if (calls.range(element, &min, &max) < 0 ||
      calls.getVolume(element, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0) {
    return std::nullopt;
  }
  // A mono element, or a failed right read, reports the left value on both sides.
  long right = left;
  if (calls.hasChannel(element, SND_MIXER_SCHN_FRONT_RIGHT) &&
      calls.getVolume(element, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0) {
    right = left;
  }
  // With a raw range of 0..31, a raw 31 reports kFullVolume and a raw 0 reports 0.
  return ChannelVolume{RawToVolume(left, min, max), RawToVolume(right, min, max)};
}

int AlsaMixer::SetVolume(size_t line, ChannelVolume volume) {
  snd_mixer_elem_t* element = state_->Element(line);
  if (element == nullptr || !state_->layout.lines[line].hasVolume) return -ENOENT;
  const SideCalls& calls = Calls(state_->layout.bindings[line].side);
  long min = 0;
  long max = 0;
  // The range is read again on every write rather than cached in the layout.
  if (const int code = calls.range(element, &min, &max); code < 0) return code;
  if (const int code =
          calls.setVolume(element, SND_MIXER_SCHN_FRONT_LEFT, VolumeToRaw(volume.left, min, max));
      code < 0) {
    return code;
  }
  // A mono element is finished after the left channel.
  if (!calls.hasChannel(element, SND_MIXER_SCHN_FRONT_RIGHT)) return 0;
  return calls.setVolume(element, SND_MIXER_SCHN_FRONT_RIGHT, VolumeToRaw(volume.right, min, max));
}

std::optional<bool> AlsaMixer::Mute(size_t line) {
  snd_mixer_elem_t* element = state_->Element(line);
  if (element == nullptr || !state_->layout.lines[line].hasMute) return std::nullopt;
  state_->Refresh();
  int on = 0;
  // hasMute is set only from playback or common switches, so the playback call is used; a switch
  // that is on means sounding, so mute is its opposite.
  if (kPlayback.getSwitch(element, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) return std::nullopt;
  return on == 0;
}

int AlsaMixer::SetMute(size_t line, bool mute) {
  snd_mixer_elem_t* element = state_->Element(line);
  if (element == nullptr || !state_->layout.lines[line].hasMute) return -ENOENT;
  // Every channel of the element follows the same switch.
  return kPlayback.setSwitchAll(element, mute ? 0 : 1);
}

std::optional<bool> AlsaMixer::Boost(size_t line) {
  snd_mixer_elem_t* element = state_->BoostElement(line);
  if (element == nullptr) return std::nullopt;
  state_->Refresh();
  bool isSwitch = false;
  // The side and kind of control are worked out again on each call.
  const SideCalls& calls = BoostCalls(element, isSwitch);
  if (isSwitch) {
    int on = 0;
    if (calls.getSwitch(element, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) return std::nullopt;
    return on != 0;
  }
  long min = 0;
  long max = 0;
  long raw = 0;
  if (calls.range(element, &min, &max) < 0 ||
      calls.getVolume(element, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0) {
    return std::nullopt;
  }
  // Each nonzero step seen is remembered for SetBoost: on a range of 0..3 a raw 2 stores 2 and
  // reports on.
  if (raw > min) state_->boostOnRaw[line] = raw;
  return raw > min;
}

int AlsaMixer::SetBoost(size_t line, bool on) {
  snd_mixer_elem_t* element = state_->BoostElement(line);
  if (element == nullptr) return -ENOENT;
  bool isSwitch = false;
  const SideCalls& calls = BoostCalls(element, isSwitch);
  if (isSwitch) return calls.setSwitchAll(element, on ? 1 : 0);
  long min = 0;
  long max = 0;
  if (const int code = calls.range(element, &min, &max); code < 0) return code;
  // Off is the lowest step.
  if (!on) return calls.setVolumeAll(element, min);
  // Switching on again restores the step the card had; otherwise about
  // +20 dB, the classic boost, rounded down.
  if (state_->boostOnRaw[line] > min) return calls.setVolumeAll(element, state_->boostOnRaw[line]);
  long raw = min;
  // dB values are in hundredths, so 2000 asks for 20 dB, and direction -1 takes the nearest step
  // at or below it. The result counts only if the read-back step is above min; a card without dB
  // data, or one whose 20 dB rounds down to min, falls through to the top step.
  if (calls.setDbAll(element, kBoostCentibels, -1) == 0 &&
      calls.getVolume(element, SND_MIXER_SCHN_FRONT_LEFT, &raw) == 0 && raw > min) {
    return 0;
  }
  return calls.setVolumeAll(element, max);
}

const std::vector<std::string>& AlsaMixer::RecordingChoices() const {
  return state_->layout.recordingChoices;
}

int AlsaMixer::ReadRecordingSelection(std::vector<bool>& selection) {
  const AlsaMixerLayout& layout = state_->layout;
  state_->Refresh();
  // One flag per choice; all start false.
  selection.assign(layout.recordingChoices.size(), false);
  if (layout.sourceEnum >= 0) {
    unsigned item = 0;
    snd_mixer_elem_t* element = state_->elements[static_cast<size_t>(layout.sourceEnum)];
    if (const int code = snd_mixer_selem_get_enum_item(element, SND_MIXER_SCHN_FRONT_LEFT, &item);
        code < 0) {
      return code;
    }
    // An item index past the choice list leaves every flag false.
    if (item < selection.size()) selection[item] = true;
    return 0;
  }
  // Without an enumeration, choiceElements runs parallel to recordingChoices, one capture switch
  // per choice.
  for (size_t i = 0; i < layout.choiceElements.size(); ++i) {
    int on = 0;
    snd_mixer_elem_t* element = state_->elements[static_cast<size_t>(layout.choiceElements[i])];
    if (const int code = kCapture.getSwitch(element, SND_MIXER_SCHN_FRONT_LEFT, &on); code < 0) {
      return code;
    }
    selection[i] = on != 0;
  }
  return 0;
}

int AlsaMixer::SetRecordingSelection(const std::vector<bool>& selection) {
  const AlsaMixerLayout& layout = state_->layout;
  // The selection must have one flag per choice.
  if (selection.size() != layout.recordingChoices.size()) return -EINVAL;
  if (layout.sourceEnum >= 0) {
    // An enumeration selects exactly one entry: the first one flagged.
    snd_mixer_elem_t* element = state_->elements[static_cast<size_t>(layout.sourceEnum)];
    for (size_t i = 0; i < selection.size(); ++i) {
      if (!selection[i]) continue;
      const auto item = static_cast<unsigned>(i);
      if (const int code = snd_mixer_selem_set_enum_item(element, SND_MIXER_SCHN_FRONT_LEFT, item);
          code < 0) {
        return code;
      }
      // A stereo selector takes the same entry on its right channel; a mono
      // one has none and refuses, which is fine.
      static_cast<void>(snd_mixer_selem_set_enum_item(element, SND_MIXER_SCHN_FRONT_RIGHT, item));
      return 0;
    }
    // A selection with no flag set leaves the enumeration as it was.
    return 0;
  }
  // Switches are set in order and the loop stops at the first failure, leaving the earlier
  // elements already changed.
  for (size_t i = 0; i < layout.choiceElements.size(); ++i) {
    snd_mixer_elem_t* element = state_->elements[static_cast<size_t>(layout.choiceElements[i])];
    if (const int code = kCapture.setSwitchAll(element, selection[i] ? 1 : 0); code < 0) {
      return code;
    }
  }
  return 0;
}

}  // namespace sonarch
