/*
 * Opens and closes the one output in use, and keeps the buffers of destroyed sounds until
 * FlushLonely finds them inactive or Close drops them.
 */
#include "sound/mixer_device.h"

#include "sound/output/open_audio_output.h"

MixerDevice::~MixerDevice() {
  if (_output) Close();
}

bool MixerDevice::Open() {
  // A failed reopen therefore leaves the device closed, not on its earlier output.
  if (_output) Close();
  std::shared_ptr<AudioOutput> output = OpenAudioOutput();
  if (!output) return false;
  _output = std::move(output);
  return true;
}

void MixerDevice::Close() {
  ++_generation;
  _lonely = nullptr;
  if (_output) _output->Release();
  _output = nullptr;
}

void MixerDevice::AddLonely(std::shared_ptr<TBuf> bufs) {
  if (!bufs) return;
  TBuf* last = bufs.get();
  while (last->_succ) last = last->_succ.get();
  last->_succ = std::move(_lonely);
  _lonely = std::move(bufs);
}

void MixerDevice::FlushLonely() {
  // `link` is the pointer that holds the current buffer, so the head and later entries are
  // unlinked the same way.
  std::shared_ptr<TBuf>* link = &_lonely;
  while (*link) {
    TBuf& buf = **link;
    if (buf.Active()) {
      link = &buf._succ;
    } else {
      buf.Release();
      *link = std::move(buf._succ);
    }
  }
}
