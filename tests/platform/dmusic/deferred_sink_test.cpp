/*
 * Tests a MIDI sink that accepts calls while the real sink is still being made, then hands them
 * on. The fixture's factory blocks on a promise, so a test decides when loading ends, and a
 * logging sink shows what arrived and in which order. Between them the tests cover calls made
 * before, during and after that moment, and a factory that yields no sink.
 */
#include "platform/dmusic/deferred_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using testing::Each;
using testing::ElementsAre;

// Writes down every call in order.
class LogSink : public MidiSink {
 public:
  void PrepareFor(const std::shared_ptr<const MidiSong>& song) override {
    log.push_back("prepare " + std::to_string(song->events.size()));
  }
  // Logs data1 alone, so a note-on and a note-off for key 60 both read "send 60".
  void Send(const MidiEvent& event) override { log.push_back("send " + std::to_string(event.data1)); }
  void AllSoundsOff() override { log.push_back("off"); }
  void Reset() override { log.push_back("reset"); }
  void Render(float* stereo, int frames) override {
    std::fill(stereo, stereo + 2 * frames, 0.5f);
    log.push_back("render");
  }
  bool Fading() const override { return fading; }
  void DropFade() override {
    fading = false;
    log.push_back("drop fade");
  }

  std::vector<std::string> log;
  // True from the start, so a true answer from the deferred sink can only come from this one.
  bool fading = true;
};

// The sink is made only when the test says so.
class DeferredSinkTest : public testing::Test {
 protected:
  MidiSink* Make() {
    // Holds the factory until the test calls set_value. A promise gives out its future once, so
    // this can run once per test.
    made_.get_future().wait();
    return &inner_;
  }

  LogSink inner_;
  std::promise<void> made_;
};

TEST_F(DeferredSinkTest, WhatWasSentWhileLoadingArrivesInOrderBeforeTheFirstRender) {
  DeferredSink sink([this] { return Make(); });
  sink.PrepareFor(std::make_shared<MidiSong>());
  sink.Reset();
  sink.Send(MidiEvent{0, 0xC0, 7, 0});
  sink.AllSoundsOff();
  sink.Send(MidiEvent{0, 0x90, 60, 100});
  EXPECT_TRUE(inner_.log.empty());
  made_.set_value();
  float stereo[8];
  sink.Render(stereo, 4);
  sink.Send(MidiEvent{0, 0x80, 60, 0});
  EXPECT_THAT(inner_.log, ElementsAre("prepare 0", "reset", "send 7", "off", "send 60", "render", "send 60"));
  EXPECT_THAT(stereo, Each(0.5f));
}

// The performance waits for a stopped song's fade through the sink, and
// drops it when closing: both must reach the synthesizer once it is made.
TEST_F(DeferredSinkTest, TheFadeIsTheMadeSinksOwn) {
  DeferredSink sink([this] { return Make(); });
  EXPECT_FALSE(sink.Fading()) << "nothing has sounded yet";
  // Not held for later: the log ends with a single "drop fade", from the call made after the sink
  // is ready.
  sink.DropFade();
  made_.set_value();
  sink.AwaitReady();
  EXPECT_TRUE(sink.Fading());
  sink.DropFade();
  EXPECT_FALSE(sink.Fading());
  EXPECT_THAT(inner_.log, ElementsAre("drop fade"));
}

TEST(DeferredSinkSilenceTest, WithoutASinkItRendersSilence) {
  DeferredSink sink([]() -> MidiSink* { return nullptr; });
  sink.Send(MidiEvent{0, 0x90, 60, 100});
  // Filled with ones so that the zeros prove Render wrote the whole buffer.
  float stereo[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  sink.Render(stereo, 4);
  EXPECT_THAT(stereo, Each(0.0f));
}

}  // namespace
