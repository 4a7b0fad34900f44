/*
 * Tests the COM start-up calls, the DirectMusic loader and the performance, from a MIDI file on
 * disk to the samples a device pulls. The common fixture starts COM, installs a host and makes a
 * loader, and its helpers load a segment and open a performance with Init and then AddPort. Most
 * timing tests step the clock by rendering an exact number of frames; others use a host that pulls
 * on its own thread, or no device at all, and have to wait in real time.
 */
#include "platform/dmusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dmusic/fluid_synth.h"
#include "support/dmusic_test_host.h"
#include "support/game_path_fixture.h"
#include "support/midi_builder.h"

namespace {

// The caller owns the returned reference and must release it. On failure the test is marked failed
// and the result is whatever the call left in object, which starts as null.
template <class Interface>
Interface* Create(const CLSID& clsid, const IID& iid) {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC, iid, &object), S_OK);
  return static_cast<Interface*>(object);
}

// Start-ups are counted: the second CoInitialize returns S_FALSE and needs its own CoUninitialize.
// After one of them COM still runs, so the wrong interface gives E_NOINTERFACE. The final S_OK
// shows that the surplus CoUninitialize did not push the count below zero.
TEST(ComRuntimeTest, ObjectsAreMadeOnlyWhileComIsStarted) {
  // Starts non-null, so the check below proves that a failed call clears it.
  void* object = &object;
  EXPECT_TRUE(
      FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader, &object)));
  EXPECT_EQ(object, nullptr);

  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance2, &object),
            E_NOINTERFACE);
  EXPECT_TRUE(
      FAILED(CoCreateInstance(IID_IDirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader, &object)));
  auto* loader = Create<IDirectMusicLoader>(CLSID_DirectMusicLoader, IID_IDirectMusicLoader);
  ASSERT_NE(loader, nullptr);
  loader->Release();
  CoUninitialize();
  CoUninitialize();  // one too many does no harm
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

class DirectMusicTest : public GameDirTest {
 protected:
  // COM has to be started before the loader is created, and TearDown undoes the steps in reverse.
  // The null test there matters because GoogleTest runs TearDown even when an ASSERT ended SetUp
  // early.
  void SetUp() override {
    GameDirTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    SetCurrentHost(&host_);
    loader_ = Create<IDirectMusicLoader>(CLSID_DirectMusicLoader, IID_IDirectMusicLoader);
  }
  void TearDown() override {
    if (loader_) loader_->Release();
    SetCurrentHost(nullptr);
    CoUninitialize();
    GameDirTest::TearDown();
  }

  HRESULT Load(const wchar_t* name, IDirectMusicSegment2** segment) {
    DMUS_OBJECTDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
    desc.guidClass = CLSID_DirectMusicSegment;
    // Copies at most one character less than the field holds. As desc is zeroed, the name stays
    // terminated even when it is cut.
    std::wcsncpy(desc.wszFileName, name, DMUS_MAX_FILENAME - 1);
    *segment = nullptr;
    return loader_->GetObject(&desc, IID_IDirectMusicSegment2, reinterpret_cast<void**>(segment));
  }

  // Init must come before AddPort, which fails otherwise. The caller releases the performance.
  IDirectMusicPerformance2* StartPerformance() {
    auto* performance = Create<IDirectMusicPerformance2>(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance2);
    EXPECT_EQ(performance->Init(nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(performance->AddPort(nullptr), S_OK);
    return performance;
  }

  MusicTestHost host_;
  IDirectMusicLoader* loader_ = nullptr;
};

TEST_F(DirectMusicTest, LoaderResolvesWindowsNamesInsideTheGameDirectory) {
  WriteFile("Midi/M_Op.mid", ContinuousBar());
  // The header announces six bytes of data but only four follow, so the file opens and then fails
  // to parse.
  WriteFile("Midi/bad.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1});
  WriteFile("outside.mid", ContinuousBar());
  WriteFile("Midi/\xEC\x98\xA4\xEB\xA5\x98.mid", ContinuousBar());  // 오류.mid, named in UTF-8 on disk
  struct Case {
    const wchar_t* name;
    HRESULT result;
  };
  // Names match without regard to case and with either slash. Parent steps are fine while the
  // result stays in the game directory: one ".." from midi reaches outside.mid at its root, a
  // second leaves it and fails like a missing file, as do an absolute path and a directory.
  const Case cases[] = {
      {L"midi\\m_op.mid", S_OK},
      {L"MIDI\\M_OP.MID", S_OK},
      {L"midi/m_op.mid", S_OK},
      {L"midi\\\uC624\uB958.mid", S_OK},
      {L"midi\\missing.mid", DMUS_E_LOADER_FAILEDOPEN},
      {L"midi\\..\\outside.mid", S_OK},
      {L"midi\\..\\..\\outside.mid", DMUS_E_LOADER_FAILEDOPEN},
      {L"/etc/hostname", DMUS_E_LOADER_FAILEDOPEN},
      {L"midi", DMUS_E_LOADER_FAILEDOPEN},
      {L"midi\\bad.mid", DMUS_E_INVALIDFILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    IDirectMusicSegment2* segment = nullptr;
    EXPECT_EQ(Load(c.name, &segment), c.result);
    EXPECT_EQ(segment != nullptr, c.result == S_OK);
    if (segment) segment->Release();
  }
}

TEST_F(DirectMusicTest, SearchDirectoryMustLieInsideTheGameDirectory) {
  WriteFile("music/midi/song.mid", ContinuousBar());
  // These are absolute paths. After the last call, the relative name midi\song.mid is found under
  // music, which shows that the search starts from the new directory.
  const std::wstring inside = (Root() / "music").wstring();
  const std::wstring outside = Root().parent_path().wstring();
  const std::wstring missing = (Root() / "nothing").wstring();
  EXPECT_EQ(loader_->SetSearchDirectory(GUID_DirectMusicAllTypes, outside.c_str(), FALSE), DMUS_E_LOADER_BADPATH);
  EXPECT_EQ(loader_->SetSearchDirectory(GUID_DirectMusicAllTypes, missing.c_str(), FALSE), DMUS_E_LOADER_BADPATH);
  ASSERT_EQ(loader_->SetSearchDirectory(GUID_DirectMusicAllTypes, inside.c_str(), FALSE), S_OK);
  IDirectMusicSegment2* segment = nullptr;
  ASSERT_EQ(Load(L"midi\\song.mid", &segment), S_OK);
  segment->Release();
}

TEST_F(DirectMusicTest, GetObjectChecksItsDescription) {
  WriteFile("midi/song.mid", ContinuousBar());
  DMUS_OBJECTDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
  desc.guidClass = CLSID_DirectMusicSegment;
  std::wcscpy(desc.wszFileName, L"midi\\song.mid");
  void* out = nullptr;
  // The description is valid but a segment cannot be had as a loader. The next two cases keep a
  // valid interface and break the name: one no longer flags it as given, the other fills the whole
  // field and leaves no terminator.
  EXPECT_EQ(loader_->GetObject(&desc, IID_IDirectMusicLoader, &out), E_NOINTERFACE);
  DMUS_OBJECTDESC noName = desc;
  noName.dwValidData = DMUS_OBJ_CLASS;
  EXPECT_EQ(loader_->GetObject(&noName, IID_IDirectMusicSegment2, &out), E_INVALIDARG);
  DMUS_OBJECTDESC unterminated = desc;
  std::wmemset(unterminated.wszFileName, L'a', DMUS_MAX_FILENAME);
  EXPECT_EQ(loader_->GetObject(&unterminated, IID_IDirectMusicSegment2, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(loader_->GetObject(&desc, IID_IDirectMusicSegment2, &out), S_OK);
  static_cast<IDirectMusicSegment2*>(out)->Release();
}

TEST_F(DirectMusicTest, SegmentPlaysForItsLengthTimesItsPassesOnTheSampleClock) {
  WriteFile("midi/song.mid", ContinuousBar());
  IDirectMusicSegment2* segment = nullptr;
  ASSERT_EQ(Load(L"midi\\song.mid", &segment), S_OK);
  IDirectMusicPerformance2* performance = StartPerformance();
  ASSERT_NE(host_.Audio(), nullptr);
  EXPECT_EQ(performance->IsPlaying(nullptr, nullptr), E_POINTER);
  // Two repeats mean three passes in all, so the bar of four quarters ends after 3 * length
  // frames. One frame short it still plays, and the next frame ends it, with no tolerance because
  // time here is counted in rendered samples.
  EXPECT_EQ(segment->SetRepeats(2), S_OK);
  IDirectMusicSegmentState* state = nullptr;
  ASSERT_EQ(performance->PlaySegment(segment, 0, 0, &state), S_OK);
  const int length = static_cast<int>(4 * kFramesPerQuarter);
  host_.Render(3 * length - 1);
  EXPECT_EQ(performance->IsPlaying(segment, state), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_OK);
  host_.Render(1);
  EXPECT_EQ(performance->IsPlaying(segment, state), S_FALSE);

  IDirectMusicSegmentState* again = nullptr;
  ASSERT_EQ(performance->PlaySegment(segment, 0, 0, &again), S_OK);
  // A state stands for one playing, not for the segment: the old state stays finished although the
  // same segment sounds again.
  EXPECT_EQ(performance->IsPlaying(nullptr, again), S_OK);
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_FALSE);  // an earlier playing
  EXPECT_EQ(performance->Stop(nullptr, nullptr, 0, 0), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, again), S_FALSE);

  state->Release();
  again->Release();
  segment->Release();  // the performance keeps nothing of it alive
  EXPECT_EQ(performance->CloseDown(), S_OK);
  EXPECT_EQ(host_.Audio(), nullptr);
  performance->Release();
}

// A device that pulls on a thread of its own, as a real one does, and keeps
// what it pulled.
class RealTimeTestHost : public MusicTestHost {
 public:
  // The thread has to be joined here, before the members go: destroying a std::thread that is
  // still joinable ends the program.
  ~RealTimeTestHost() override { CloseAudio(); }
  bool OpenAudio(AudioSource* source, std::string* error) override {
    if (!MusicTestHost::OpenAudio(source, error)) return false;
    // Set before the thread starts, or its loop could find false and end at once.
    running_ = true;
    puller_ = std::thread([this, source] {
      // 735 stereo frames are a sixtieth of a second at 44100 Hz. With a pause of only about 1 ms
      // between pulls, audio can be drawn faster than it would play.
      std::vector<float> block(2 * 735);
      while (running_) {
        // Rendering happens outside the lock, so Pulled() waits just for the append.
        source->RenderAudio(block.data(), 735);
        {
          std::lock_guard lock(mutex_);
          pulled_.insert(pulled_.end(), block.begin(), block.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    return true;
  }
  void CloseAudio() override {
    // The order matters: the thread uses the source until it is joined, so the base class may
    // close only afterwards. A second call finds nothing to join, which lets the destructor call
    // this again.
    running_ = false;
    if (puller_.joinable()) puller_.join();
    MusicTestHost::CloseAudio();
  }
  bool PullsAudioInRealTime() const override { return true; }

  // Returns a copy, since the puller may grow the vector as soon as the lock is released.
  std::vector<float> Pulled() {
    std::lock_guard lock(mutex_);
    return pulled_;
  }

 private:
  std::atomic<bool> running_{false};
  std::thread puller_;
  std::mutex mutex_;
  std::vector<float> pulled_;
};

// A song loaded and a performance started over a device that pulls in
// real time.
class RealDeviceTest : public DirectMusicTest {
 protected:
  void SetUp() override {
    DirectMusicTest::SetUp();
    // Skipping leaves segment and performance null while TearDown still runs, hence its null
    // tests.
    if (SharedSynthesizer() == nullptr) GTEST_SKIP() << "no SoundFont on this machine";
    SetCurrentHost(&host);
    WriteFile("midi/song.mid", ContinuousBar());
    ASSERT_EQ(Load(L"midi\\song.mid", &segment), S_OK);
    performance = StartPerformance();
  }
  void TearDown() override {
    // The performance goes first, while the host it opened its device on is still the current one.
    if (performance != nullptr) performance->Release();
    if (segment != nullptr) segment->Release();
    SetCurrentHost(&host_);
    DirectMusicTest::TearDown();
  }

  RealTimeTestHost host;
  IDirectMusicSegment2* segment = nullptr;
  IDirectMusicPerformance2* performance = nullptr;
};

// Closing the performance while a song sounds lets the device play the
// song's fade before it goes: the last thing pulled is silence, reached
// without a step much larger than the song's own.
TEST_F(RealDeviceTest, ClosingDownLetsARealDevicePlayTheFade) {
  // The loop that follows waits for 2 * 44100 / 4 = 22050 samples, a quarter of a second in
  // stereo, so the song is sounding when it is closed.
  ASSERT_EQ(performance->PlaySegment(segment, 0, 0, nullptr), S_OK);
  while (host.Pulled().size() < 2 * 44100 / 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(performance->CloseDown(), S_OK);
  const std::vector<float> pulled = host.Pulled();
  ASSERT_GT(*std::max_element(pulled.begin(), pulled.end()), 0.01f) << "the song sounded";
  EXPECT_EQ(pulled.back(), 0.0f);
  // The fade: the last 10 ms before the silence.
  const size_t silence = static_cast<size_t>(
      std::find_if(pulled.rbegin(), pulled.rend(), [](float sample) { return sample != 0.0f; }).base() -
      pulled.begin());
  // 2 * 441 samples are 10 ms in stereo. The min keeps the unsigned subtraction from wrapping when
  // less than that was pulled.
  const size_t fade = silence - std::min<size_t>(silence, 2 * 441);
  float ownStep = 0, fadeStep = 0;
  // Channels alternate, so i - 2 is the previous sample of the same channel. A cut without a fade
  // would show as one large step in the last part.
  for (size_t i = 2; i < pulled.size(); ++i) {
    float& largest = i < fade ? ownStep : fadeStep;
    largest = std::max(largest, std::fabs(pulled[i] - pulled[i - 2]));
  }
  // The fade's steps are the song's, scaled down; but the song's own steps
  // grow by a tenth or so from one moment to the next while the organ
  // swells, by how much depending on the SoundFont.
  EXPECT_LE(fadeStep, 1.25f * ownStep);
}

// A real device pulls silence while nothing plays, which is not rendered
// once it is silence: a song started after it sounds, and its stop still
// fades to silence.
TEST_F(RealDeviceTest, OnARealDeviceASongAfterSilenceSoundsAndFadesWhenStopped) {
  // Polls until the device has pulled at least this many samples since it was opened, then returns
  // a copy of them.
  const auto awaitPulled = [this](size_t samples) {
    while (host.Pulled().size() < samples) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return host.Pulled();
  };
  const std::vector<float> before = awaitPulled(2 * 44100 / 10);
  EXPECT_EQ(*std::max_element(before.begin(), before.end()), 0.0f);

  ASSERT_EQ(performance->PlaySegment(segment, 0, 0, nullptr), S_OK);
  // Marks where the silence pulled earlier ends, so that the loudness check looks at later samples
  // alone.
  const size_t started = host.Pulled().size();
  const std::vector<float> playing = awaitPulled(started + 2 * 44100 / 4);
  EXPECT_GT(*std::max_element(playing.begin() + static_cast<ptrdiff_t>(started), playing.end()), 0.01f);

  EXPECT_EQ(performance->Stop(nullptr, nullptr, 0, 0), S_OK);
  const size_t stopped = host.Pulled().size();
  const std::vector<float> after = awaitPulled(stopped + 2 * 44100 / 2);
  EXPECT_EQ(after.back(), 0.0f) << "faded to silence";
  EXPECT_EQ(performance->CloseDown(), S_OK);
}

TEST_F(DirectMusicTest, WithoutADeviceTheSongFollowsTheWallClock) {
  // Set before the performance starts, so no device opens; Init and AddPort must succeed all the
  // same. Nothing pulls samples then, and the song's end has to come from elapsed time: 400 ms of
  // sleep leaves a margin over its 250 ms.
  host_.failAudio = true;
  TrackBuilder track;
  track.NoteOn(0, 0, 60).NoteOff(kDivision / 2, 0, 60).End();  // a quarter of a second
  WriteFile("midi/short.mid", MidiFile(0, kDivision, {track}));
  IDirectMusicSegment2* segment = nullptr;
  ASSERT_EQ(Load(L"midi\\short.mid", &segment), S_OK);
  IDirectMusicPerformance2* performance = StartPerformance();
  ASSERT_EQ(performance->PlaySegment(segment, 0, 0, nullptr), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
  performance->CloseDown();
  performance->Release();
  segment->Release();
}

TEST_F(DirectMusicTest, PerformanceRefusesCallsOutOfOrder) {
  // Made directly rather than with StartPerformance, because the calls before Init are what is
  // tested here. The same AddPort that first fails with DMUS_E_NOT_INIT succeeds after Init, so an
  // early call does not spoil the object.
  auto* performance = Create<IDirectMusicPerformance2>(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance2);
  WriteFile("midi/song.mid", ContinuousBar());
  IDirectMusicSegment2* segment = nullptr;
  ASSERT_EQ(Load(L"midi\\song.mid", &segment), S_OK);
  EXPECT_EQ(performance->AddPort(nullptr), DMUS_E_NOT_INIT);
  EXPECT_EQ(performance->PlaySegment(segment, 0, 0, nullptr), DMUS_E_NOT_INIT);
  EXPECT_EQ(performance->Init(nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(performance->Init(nullptr, nullptr, nullptr), DMUS_E_ALREADY_INITED);
  EXPECT_EQ(performance->AddPort(nullptr), S_OK);
  EXPECT_EQ(performance->PlaySegment(nullptr, 0, 0, nullptr), E_POINTER);
  EXPECT_EQ(segment->SetParam(GUID_DirectMusicAllTypes, 0xFFFFFFFF, 0, 0, performance), DMUS_E_TYPE_UNSUPPORTED);
  segment->Release();
  performance->Release();  // closes down by itself
  EXPECT_EQ(host_.Audio(), nullptr);
}

}  // namespace
