// SPDX-License-Identifier: ISC
// Tests where the meter step takes its values and that no peak is lost on the way: the own
// instance first, else meter port events while the block counter moves (or, from a host that
// does not forward it, that came within 250 ms), else the file; an own instance that has
// processed no block for 250 ms, like a counter that stands still for as long, shows silence
// until blocks come again; and with the real effect, short key bursts reach the history and the
// KEY bar, in process and through ports that a host forwards at 25 Hz.
#include "fake_effect.hpp"
#include "host/instance_access.hpp"
#include "host/ports.hpp"
#include "meters/gain_reduction.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "pixels.hpp"
#include "private_shm.hpp"
#include "state/history.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

constexpr int64_t MS = 1'000'000;

// A stand-in for the own effect instance: one block waits until the next read takes it.
struct ScriptedInstance {
  bool          block = false;
  MeterSnapshot meters{};
};

int read_scripted(void* instance, MeterSnapshot* out)
{
  auto& fx = *static_cast<ScriptedInstance*>(instance);
  if (!fx.block) {
    return 0;
  }
  *out     = fx.meters;
  fx.block = false;
  return 1;
}

// A meter file of its own, removed at the end of the scope.
class TempMeterFile {
public:
  explicit TempMeterFile(const MeterSnapshot& snap)
  {
    const int fd = mkstemp(path_);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, &snap, sizeof snap), static_cast<ssize_t>(sizeof snap));
    close(fd);
  }
  ~TempMeterFile() { std::remove(path_); }
  const char* path() const { return path_; }

private:
  char path_[32] = "/tmp/kelvorande-meters-XXXXXX";
};

MeterSnapshot newest_sample(const UiState& ui)
{
  const int slot = history_slot(ui, ui.hist_count - 1);
  return { ui.hist[SERIES_KEY][slot], ui.hist[SERIES_OUT][slot], ui.hist[SERIES_GR][slot],
           ui.hist[SERIES_SOURCE][slot] };
}

// The bars' values and the newest history sample (its gain as a reduction) are `m`'s.
testing::AssertionResult shows(const UiState& ui, const MeterSnapshot& m)
{
  const MeterSnapshot s = newest_sample(ui);
  if (ui.hist_count > 0 && ui.key_level == m.key_level && ui.out_level == m.out_level &&
      ui.gain == m.gain && ui.source_level == m.source_level && s.key_level == m.key_level &&
      s.out_level == m.out_level && s.gain == gain_reduction_db(m.gain) &&
      s.source_level == m.source_level) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "shows key " << ui.key_level << " (history " << s.key_level << "), gain " << ui.gain
         << ", not key " << m.key_level << ", gain " << m.gain;
}

void send_meters(UiInstance& ui, const MeterSnapshot& m)
{
  const std::pair<uint32_t, float> events[] = { { PORT_KEY_LEVEL, m.key_level },
                                                { PORT_OUT_LEVEL, m.out_level },
                                                { PORT_GAIN, m.gain },
                                                { PORT_SOURCE_LEVEL, m.source_level } };
  for (const auto& [port, value] : events) {
    ui_port_event(&ui, port, sizeof value, 0, &value);
  }
}

} // namespace

TEST(MeterSources, OwnInstanceThenFreshPortEventsThenTheFile)
{
  const MeterSnapshot own{ 0.5f, 0.25f, 0.1f, 0.4f };
  const MeterSnapshot ports{ 0.6f, 0.3f, 0.2f, 0.35f };
  const MeterSnapshot file{ 0.9f, 0.8f, 0.7f, 0.6f };
  enum Source { OWN, PORTS, FILE_, NONE };
  struct Row {
    const char* what;
    bool        instance;
    int64_t     event_age_ns; // < 0: no port event ever
    bool        file;
    Source      shown;
  };
  const Row rows[] = {
    { "the own instance before everything", true, 0, true, OWN },
    { "ports just now", false, 0, true, PORTS },
    { "ports 250 ms ago", false, 250 * MS, true, PORTS },
    { "ports 251 ms ago: the file", false, 251 * MS, true, FILE_ },
    { "ports stamped after the step's clock", false, -1, true, PORTS },
    { "no port event: the file", false, INT64_MIN, true, FILE_ },
    { "ports without a file", false, 100 * MS, false, PORTS },
    { "stale ports, no file: nothing changes", false, 300 * MS, false, NONE },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto ui = std::make_unique<UiInstance>();
    set_parameter_defaults(*ui);
    ScriptedInstance fx{ true, own };
    if (row.instance) {
      ui->meter_feed = { read_scripted, &fx };
    }
    int64_t now = monotonic_ns();
    if (row.event_age_ns != INT64_MIN) {
      send_meters(*ui, ports);
      now = ui->port_meters_ns + row.event_age_ns;
    }
    TempMeterFile meter_file(file);
    meter_step(*ui, now, row.file ? meter_file.path() : "/nonexistent/meters");
    switch (row.shown) {
      case OWN:
        EXPECT_TRUE(shows(*ui, own));
        break;
      case PORTS:
        EXPECT_TRUE(shows(*ui, ports));
        break;
      case FILE_:
        EXPECT_TRUE(shows(*ui, file));
        break;
      case NONE:
        EXPECT_EQ(ui->hist_count, 0);
        EXPECT_EQ(ui->key_level, 0.0f) << "the bars keep their values";
        break;
    }
  }
}

// Blocks every cycle, then none for 300 ms: the last values stay while the instance may only be
// between two large blocks, then the bars and the history show silence from 250 ms on, until the
// next block.
TEST(MeterSources, AStoppedInstanceShowsSilenceUntilItsNextBlock)
{
  const MeterSnapshot live{ 0.8f, 0.1f, 0.18f, 0.5f };
  const MeterSnapshot again{ 0.7f, 0.2f, 0.25f, 0.4f };
  auto                ui = std::make_unique<UiInstance>();
  set_parameter_defaults(*ui);
  ScriptedInstance fx;
  ui->meter_feed  = { read_scripted, &fx };
  const int64_t t = 1000 * MS;
  meter_step(*ui, t, "/nonexistent/meters");
  EXPECT_TRUE(shows(*ui, SILENCE)) << "no block yet";
  for (int i = 1; i <= 10; ++i) {
    fx = { true, live };
    meter_step(*ui, t + i * 16 * MS, "/nonexistent/meters");
    ASSERT_TRUE(shows(*ui, live));
  }
  const int64_t last_block = t + 160 * MS;
  for (int64_t since = 16 * MS; since <= 300 * MS; since += 16 * MS) {
    meter_step(*ui, last_block + since, "/nonexistent/meters");
    ASSERT_TRUE(shows(*ui, since < INSTANCE_STOPPED_NS ? live : SILENCE))
      << since / MS << " ms after the last block";
  }
  fx = { true, again };
  meter_step(*ui, last_block + 316 * MS, "/nonexistent/meters");
  EXPECT_TRUE(shows(*ui, again));
  EXPECT_EQ(ui->hist_count, 1 + 10 + 300 / 16 + 1) << "one sample per step, stopped or not";
}

namespace {

// A host's forwarding at `t`: the four meter ports and, unless told otherwise, the block counter.
// The events are stamped with `t` instead of the clock, so that a test walks its own time.
void forward_at(UiInstance& ui, int64_t t, const MeterSnapshot& m)
{
  send_meters(ui, m);
  ui.port_meters_ns = t;
}

void count_at(UiInstance& ui, int64_t t, float blocks)
{
  block_counter_event(ui.port_blocks, blocks, t);
}

} // namespace

// A host that keeps sending the last meter values while the effect is off sends the block
// counter unchanged with them: the meters are live while the counter moved within 250 ms and
// silent after, whatever the meter ports do. A counter sent only once, at the UI's start, says
// nothing, and a host that sends no meter port leaves the file.
TEST(MeterSources, TheBlockCounterTellsLiveMeterEventsFromRepeatedOnes)
{
  const MeterSnapshot ports{ 0.6f, 0.3f, 0.2f, 0.35f };
  const MeterSnapshot file{ 0.9f, 0.8f, 0.7f, 0.6f };
  const float         nan = std::numeric_limits<float>::quiet_NaN();
  enum Source { PORTS, SILENT, FILE_ };
  struct Count {
    int64_t at_ms;
    float   value;
  };
  struct Row {
    const char*        what;
    std::vector<Count> counts;
    int64_t            meters_ms; // < 0: no meter port event
    int64_t            now_ms;
    Source             shown;
  };
  const Row rows[] = {
    { "moving", { { 0, 1 }, { 25, 2 } }, 25, 100, PORTS },
    { "moved 250 ms ago", { { 0, 1 }, { 25, 2 }, { 50, 2 } }, 270, 275, PORTS },
    { "still for 251 ms, meters repeated", { { 0, 1 }, { 25, 2 }, { 250, 2 } }, 276, 276, SILENT },
    { "forwarded, never moved: the UI opened on a stopped effect",
      { { 0, 5 }, { 25, 5 } },
      25,
      30,
      SILENT },
    { "moving, meters unchanged and so not sent again", { { 0, 1 }, { 990, 2 } }, 0, 1000, PORTS },
    { "wraps: a move", { { 0, 65535 }, { 25, 0 } }, 25, 30, PORTS },
    { "a NaN repeated stands still", { { 0, nan }, { 25, nan } }, 25, 30, SILENT },
    { "moving again after it stood still", { { 0, 1 }, { 25, 1 }, { 600, 2 } }, 600, 610, PORTS },
    { "sent once at the start: the meters as they come", { { 0, 5 } }, 100, 110, PORTS },
    { "sent once, meters stale: the file", { { 0, 5 } }, 0, 300, FILE_ },
    { "moving, no meter port ever: the file", { { 0, 1 }, { 25, 2 } }, -1, 30, FILE_ },
  };
  const int64_t t0 = 1000 * MS;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto ui = std::make_unique<UiInstance>();
    set_parameter_defaults(*ui);
    for (const Count& c : row.counts) {
      count_at(*ui, t0 + c.at_ms * MS, c.value);
    }
    if (row.meters_ms >= 0) {
      forward_at(*ui, t0 + row.meters_ms * MS, ports);
    }
    TempMeterFile meter_file(file);
    meter_step(*ui, t0 + row.now_ms * MS, meter_file.path());
    EXPECT_TRUE(shows(*ui, row.shown == PORTS ? ports : row.shown == SILENT ? SILENCE : file));
  }
}

// The counter's port events reach the counter and no other field; the first is where it stands,
// the second that differs a move.
TEST(MeterSources, BlockCounterEventsReachTheCounterAlone)
{
  auto ui = std::make_unique<UiInstance>();
  set_parameter_defaults(*ui);
  UiState&                                   state = *ui;
  std::array<unsigned char, sizeof(UiState)> before;
  std::memcpy(before.data(), &state, sizeof state);
  const float first = 7.0f, same = 7.0f, next = 8.0f;
  ui_port_event(ui.get(), PORT_BLOCKS, sizeof first, 0, &first);
  ui_port_event(ui.get(), PORT_BLOCKS, sizeof same, 0, &same);
  EXPECT_EQ(state.port_blocks.forwarded, 1);
  EXPECT_EQ(state.port_blocks.moved_ns, 0);
  const int64_t sent = monotonic_ns();
  ui_port_event(ui.get(), PORT_BLOCKS, sizeof next, 0, &next);
  EXPECT_GE(state.port_blocks.moved_ns, sent);
  std::memcpy(&state.port_blocks, before.data() + offsetof(UiState, port_blocks),
              sizeof state.port_blocks);
  EXPECT_EQ(std::memcmp(&state, before.data(), sizeof state), 0) << "nothing else changed";
}

namespace {

constexpr uint32_t BLOCK        = 256;  // at 48 kHz: 187.5 blocks a second
constexpr uint32_t STEP_FRAMES  = 800;  // the UI's 60 cycles a second
constexpr uint32_t BURST_EVERY  = 4800; // 100 ms
constexpr uint32_t BURST_FRAMES = 96;   // 2 ms
constexpr uint32_t BURST_OFFSET = 1234; // so bursts fall anywhere in the blocks
constexpr float    BURST_LEVEL  = 0.5f;

// The key of one block starting at `frame`: a 2 ms burst every 100 ms, silence between.
void fill_key(HostedEffect& fx, uint64_t frame)
{
  for (uint32_t i = 0; i < BLOCK; ++i) {
    const uint64_t in_period = (frame + i + BURST_EVERY - BURST_OFFSET) % BURST_EVERY;
    const float    key       = in_period < BURST_FRAMES ? BURST_LEVEL : 0.0f;
    fx.audio(PORT_KEY_L)[i]  = key;
    fx.audio(PORT_KEY_R)[i]  = key;
  }
}

} // namespace

// One second of 256-frame blocks with a 2 ms key burst every 100 ms. Every burst appears in the
// history (a sample between it and the next one at its level), whether the UI reads its own
// instance 60 times a second or gets the ports as a host forwards them, 25 times a second.
TEST(MeterSources, EveryShortKeyBurstReachesTheHistory)
{
  REQUIRE_PRIVATE_SHM(); // the effect writes the meter file
  EffectModule module;
  for (const bool in_process : { true, false }) {
    SCOPED_TRACE(in_process ? "in process, 60 reads a second" : "ports forwarded at 25 Hz");
    HostedEffect fx(module, 48000.0, BLOCK);
    fx.fill(PORT_SOURCE_L, 0.1f);
    auto ui = std::make_unique<UiInstance>();
    set_parameter_defaults(*ui);
    Features features;
    if (in_process) {
      ui->meter_feed = find_instance_feed(fx.add_access(features).get());
      ASSERT_NE(ui->meter_feed.read, nullptr);
    }
    std::vector<uint64_t> step_frames;
    uint64_t              frame = 0, next_step = STEP_FRAMES, next_forward = 0;
    while (frame < 48000) {
      fill_key(fx, frame);
      fx.run();
      frame += BLOCK;
      if (!in_process && frame >= next_forward) {
        send_meters(*ui, { fx.control(PORT_KEY_LEVEL), fx.control(PORT_OUT_LEVEL),
                           fx.control(PORT_GAIN), fx.control(PORT_SOURCE_LEVEL) });
        next_forward += 1920; // 40 ms
      }
      if (frame >= next_step) {
        meter_step(*ui, monotonic_ns(), "/nonexistent/meters");
        step_frames.push_back(frame);
        next_step += STEP_FRAMES;
      }
    }
    ASSERT_EQ(ui->hist_count, static_cast<int>(step_frames.size()));
    for (uint64_t burst = BURST_OFFSET; burst + BURST_EVERY < frame; burst += BURST_EVERY) {
      bool seen = false;
      for (size_t k = 0; k < step_frames.size(); ++k) {
        seen |= step_frames[k] > burst && step_frames[k] <= burst + BURST_EVERY &&
                ui->hist[SERIES_KEY][history_slot(*ui, static_cast<int>(k))] == BURST_LEVEL;
      }
      EXPECT_TRUE(seen) << "the burst at " << burst * 1000 / 48000 << " ms";
    }
  }
}

// A lone 2 ms burst, and the UI's next read three quiet blocks later: the KEY bar shows it.
TEST(MeterSources, ALoneShortBurstLightsTheKeyBar)
{
  REQUIRE_PRIVATE_SHM();
  EffectModule module;
  HostedEffect fx(module, 48000.0, BLOCK);
  OffscreenUi  off(1.0);
  Features     features;
  off.ui.meter_feed = find_instance_feed(fx.add_access(features).get());
  for (int i = 0; i < 5; ++i) {
    fx.run();
  }
  meter_step(off.ui, monotonic_ns());
  std::fill_n(fx.audio(PORT_KEY_L).begin() + 40, BURST_FRAMES, BURST_LEVEL);
  fx.run();
  fx.fill(PORT_KEY_L, 0.0f);
  for (int i = 0; i < 3; ++i) {
    fx.run();
  }
  meter_step(off.ui, monotonic_ns());
  const double mid = KEY_BAR_Y + BAR_H / 2.0;
  EXPECT_TRUE(pixel_is(off.at(PLOT_X + PLOT_W * BURST_LEVEL - 3.0, mid), COL_KEY));
  EXPECT_TRUE(pixel_is(off.at(PLOT_X + PLOT_W * BURST_LEVEL + 3.0, mid), COL_WELL));
}

// A host that runs the UI in another process and forwards every output port each 25 ms, also
// while the effect is switched off (Carla to its UI bridge): with the real effect ducking under
// a loud key, the UI goes silent within 0.5 s of the switch-off, however long the meters are
// repeated, and is live again within 0.5 s of the switch-on.
TEST(MeterSources, MetersStopAndGoWithTheEffectThatAHostSwitchesOffAndOn)
{
  REQUIRE_PRIVATE_SHM();
  EffectModule module;
  HostedEffect fx(module, 48000.0, BLOCK);
  fx.set_inputs(0.5f, 0.5f);
  auto ui = std::make_unique<UiInstance>();
  set_parameter_defaults(*ui);
  const auto forward = [&](int64_t t) {
    forward_at(*ui, t,
               { fx.control(PORT_KEY_LEVEL), fx.control(PORT_OUT_LEVEL), fx.control(PORT_GAIN),
                 fx.control(PORT_SOURCE_LEVEL) });
    count_at(*ui, t, fx.control(PORT_BLOCKS));
  };
  // Milliseconds of running or not, a block each 5.3 ms, a forward each 25 and a meter step each
  // 16; the time from a switch until the UI shows it.
  int64_t    now_ms = 0;
  const auto play   = [&](bool on, int64_t ms, bool silent_at_end) {
    const int64_t from     = now_ms;
    int64_t       shown_ms = -1;
    for (; now_ms < from + ms; ++now_ms) {
      if (on && now_ms * 48 / BLOCK != (now_ms + 1) * 48 / BLOCK) {
        fx.run();
      }
      if (now_ms % 25 == 0) {
        forward(now_ms * MS + 1);
      }
      if (now_ms % 16 == 0) {
        meter_step(*ui, now_ms * MS + 1, "/nonexistent/meters");
        const bool silent = shows(*ui, SILENCE);
        shown_ms = silent == silent_at_end ? (shown_ms < 0 ? now_ms - from : shown_ms) : -1;
      }
    }
    return shown_ms;
  };
  play(true, 1000, false);
  ASSERT_LT(fx.control(PORT_GAIN), 0.5f) << "the effect ducks";
  const int64_t off = play(false, 2000, true);
  EXPECT_GE(off, 0) << "silent at the end of 2 s off";
  EXPECT_LE(off, 500);
  const int64_t on = play(true, 1000, false);
  EXPECT_GE(on, 0) << "live at the end of 1 s on";
  EXPECT_LE(on, 500);
  EXPECT_TRUE(shows(*ui, fx.expected_meters()));
}
