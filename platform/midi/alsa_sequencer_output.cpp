/*
 * Opens an ALSA sequencer client for output, looks for the first port of another client that
 * reports a synthesizer type and takes writes and subscriptions, and connects a new read port of
 * its own to it. Each note call then builds one event on channel index 0 and sends it straight to
 * the subscribers of that port, skipping any queue. The destructor calls Reset before closing the
 * handle, so an all-notes-off goes out and pending output is drained first.
 */
#include "platform/midi/alsa_sequencer_output.h"

#include <alsa/asoundlib.h>

namespace sonarch {
namespace {

constexpr unsigned char kChannel = 0;  // MIDI channel 1
constexpr unsigned int kAllNotesOff = 123;

// A synthesizer we may write to: the sequencer's own kinds of synth port.
bool IsWritableSynth(const snd_seq_port_info_t* info) {
  const unsigned int type = snd_seq_port_info_get_type(info);
  const unsigned int caps = snd_seq_port_info_get_capability(info);
  // Both kinds of write are required, because snd_seq_connect_to subscribes the port rather than
  // writing to it directly.
  constexpr unsigned int kWrite = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  return (type & (SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER)) != 0 &&
         (caps & kWrite) == kWrite;
}

// The address of the first synthesizer port, or client -1.
snd_seq_addr_t FindFirstSynth(snd_seq_t* seq) {
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // Client -1 places the query before the first client; each query call moves the info to the next
  // client, and a negative result ends the walk.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    // Our own client is skipped so the keyer never connects to itself.
    if (id == snd_seq_client_id(seq)) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      // The first match in client order, then port order, wins.
      if (IsWritableSynth(port)) return *snd_seq_port_info_get_addr(port);
    }
  }
  // The all-ones client number means "none found"; OpenFirstSynth tests for the same cast.
  return {static_cast<unsigned char>(-1), 0};
}

// The source port must be set because subscribers are found through it; direct delivery sends the
// event at once instead of scheduling it.
void SendDirect(snd_seq_t* seq, int port, snd_seq_event_t& event) {
  snd_seq_ev_set_source(&event, static_cast<unsigned char>(port));
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_event_output_direct(seq, &event);
}

}  // namespace

std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::OpenFirstSynth() {
  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) return nullptr;
  snd_seq_set_client_name(seq, "Veltrane Sonarch keyer");
  const snd_seq_addr_t synth = FindFirstSynth(seq);
  const int port = snd_seq_create_simple_port(
      seq, "Morse keyer", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  // Any of the three failures closes the whole sequencer handle, so no half-made output is
  // returned.
  if (synth.client == static_cast<unsigned char>(-1) || port < 0 ||
      snd_seq_connect_to(seq, port, synth.client, synth.port) < 0) {
    snd_seq_close(seq);
    return nullptr;
  }
  // Only this class can construct a Key, so this is the one place an output can be made.
  return std::make_unique<AlsaSequencerOutput>(Key{}, seq, port);
}

AlsaSequencerOutput::~AlsaSequencerOutput() {
  Reset();
  snd_seq_close(seq_);
}

void AlsaSequencerOutput::ProgramChange(uint8_t program) {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_pgmchange(&event, kChannel, program);
  SendDirect(seq_, port_, event);
}

void AlsaSequencerOutput::NoteOn(uint8_t note, uint8_t velocity) {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_noteon(&event, kChannel, note, velocity);
  SendDirect(seq_, port_, event);
}

void AlsaSequencerOutput::NoteOff(uint8_t note, uint8_t velocity) {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_noteoff(&event, kChannel, note, velocity);
  SendDirect(seq_, port_, event);
}

void AlsaSequencerOutput::Reset() {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_controller(&event, kChannel, kAllNotesOff, 0);
  SendDirect(seq_, port_, event);
  // Pushes out anything still buffered, so the all-notes-off reaches the synth before the
  // destructor closes the handle.
  snd_seq_drain_output(seq_);
}

}  // namespace sonarch
