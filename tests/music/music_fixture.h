// A scratch game directory holding the six songs, a test host made
// current, and helpers that measure rendered sound.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "music/music_player.h"
#include "platform/dmusic.h"
#include "support/dmusic_test_host.h"
#include "support/game_path_fixture.h"
#include "support/midi_builder.h"

inline const wchar_t* const kSongFiles[6] = {L"midi\\m_op.mid",     L"midi\\m_menu.mid", L"midi\\m_room.mid",
                                             L"midi\\m_normal.mid", L"midi\\m_ba.mid",   L"midi\\m_ed.mid"};
inline const char* const kSongPaths[6] = {"midi/m_op.mid",     "midi/m_menu.mid", "midi/m_room.mid",
                                          "midi/m_normal.mid", "midi/m_ba.mid",   "midi/m_ed.mid"};

// One short woodblock hit at the start of a two-bar song, silence after it.
inline Bytes PingSong() {
  TrackBuilder track;
  track.Program(0, 0, 115).NoteOn(0, 0, 76, 127).NoteOff(kDivision / 8, 0, 76).End(8 * kDivision - kDivision / 8);
  return MidiFile(0, kDivision, {track});
}

inline float Peak(const std::vector<float>& samples, size_t fromFrame = 0, size_t toFrame = SIZE_MAX) {
  float peak = 0.0f;
  for (size_t i = 2 * fromFrame; i < std::min(samples.size(), 2 * toFrame); ++i) {
    peak = std::max(peak, std::fabs(samples[i]));
  }
  return peak;
}

// The longest run of frames whose both channels stay under threshold.
inline size_t LongestQuietRun(const std::vector<float>& samples, size_t fromFrame, size_t toFrame, float threshold) {
  size_t longest = 0;
  size_t run = 0;
  for (size_t frame = fromFrame; frame < toFrame && 2 * frame + 1 < samples.size(); ++frame) {
    const bool quiet = std::fabs(samples[2 * frame]) < threshold && std::fabs(samples[2 * frame + 1]) < threshold;
    run = quiet ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

class MusicPlayerTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    SetCurrentHost(&host_);
    MessageBoxLog().clear();
    for (int song = 0; song < 6; ++song) WriteFile(kSongPaths[song], song == 2 ? PingSong() : ContinuousBar());
  }
  void TearDown() override {
    player_.Release();
    SetCurrentHost(nullptr);
    GameDirTest::TearDown();
  }

  // As the controller loads them: in order, up to the first failure.
  int LoadSongs() {
    for (unsigned song = 0; song < 6; ++song) {
      if (!player_.Load(kSongFiles[song], song)) return static_cast<int>(song);
    }
    return 6;
  }

  HRESULT IsPlaying() {
    if (player_.performance == nullptr || player_.segments == nullptr) return S_FALSE;
    return player_.performance->IsPlaying(player_.segments[player_.currentSlot], player_.segmentState);
  }

  MusicTestHost host_;
  MusicPlayer player_{nullptr};
};
