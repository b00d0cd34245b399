// SPDX-License-Identifier: ISC
// Tests the host-facing logic that needs no X server: the feature walk, port event reception, the
// extension data, the descriptor's one index, the write queue's compaction and the frame key.
#include "fake_host.hpp"
#include "host/features.hpp"
#include "host/instance.hpp"
#include "host/ports.hpp"
#include "host/write_queue.hpp"
#include "pacing/cycle_pacing.hpp"
#include "pacing/frame_key.hpp"

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <memory>

using namespace kelvorande;

TEST(Features, ParentIsTheLastEntryWithData)
{
  auto parent_of = [](test::Features& f) { return find_parent(f.get()); };
  EXPECT_EQ(find_parent(nullptr), 0u);
  test::Features none;
  EXPECT_EQ(parent_of(none), 0u);
  test::Features other;
  // Data under another URI must not be taken for a parent.
  other.add("urn:other", reinterpret_cast<void*>(5));
  EXPECT_EQ(parent_of(other), 0u);
  test::Features two;
  two.parent(0x111).parent(0x222);
  EXPECT_EQ(parent_of(two), 0x222u);
  test::Features later_null;
  // A later parent entry without data does not cancel the earlier one.
  later_null.parent(0x111).add(LV2_UI__parent, nullptr);
  EXPECT_EQ(parent_of(later_null), 0x111u);
  test::Features null_uri;
  // An entry whose URI is null is passed over; it neither stops the walk nor crashes it.
  null_uri.add(nullptr, reinterpret_cast<void*>(7)).parent(0x333);
  EXPECT_EQ(parent_of(null_uri), 0x333u);
}

namespace {
struct PortEvents : ::testing::Test {
  UiInstance ui{};
  void       SetUp() override { set_parameter_defaults(ui); }
  void       send(uint32_t port, uint32_t size, uint32_t format, const void* buf, void* h = nullptr)
  {
    // A null handle stands for the fixture's own instance here, so a test of a null handle has to
    // call ui_port_event directly.
    ui_port_event(h != nullptr ? h : &ui, port, size, format, buf);
  }
  // The order here is the order of the values in every expected vector below. Port 14 is left out,
  // as it has no field.
  static constexpr uint32_t PORTS[] = { 6, 7, 8, 9, 10, 11, 12, 13, 15 };
  std::vector<float>        ports()
  {
    std::vector<float> v;
    for (uint32_t p : PORTS) {
      v.push_back(*port_field(ui, p));
    }
    return v;
  }
};
} // namespace

// The meter ports (11 to 13 and 15) also note when their latest event came.
TEST_F(PortEvents, EachPortReachesItsOwnFieldOnly)
{
  // Ports 6 to 10 hold the parameters, starting with the threshold of -24 dB. The 1 belongs to
  // port 13, the gain, where it means no reduction.
  const std::vector<float> defaults = { -24, 15, 10, 200, 0, 0, 0, 1, 0 };
  EXPECT_EQ(ports(), defaults);
  for (size_t i = 0; i < std::size(PORTS); ++i) {
    // Restores the defaults on each pass, so that exactly one value can differ from them.
    SetUp();
    ui.port_meters_ns   = 0;
    // The value names its port, 113 for port 13, so an event that lands in the wrong field shows
    // up.
    const float value   = 100.0f + static_cast<float>(PORTS[i]);
    // Read before the event is sent, so a stamp taken while handling it cannot be smaller.
    const auto  earlier = monotonic_ns();
    send(PORTS[i], 4, 0, &value);
    std::vector<float> expected = defaults;
    expected[i]                 = value;
    EXPECT_EQ(ports(), expected) << "port " << PORTS[i];
    if (PORTS[i] >= 11) {
      EXPECT_GE(ui.port_meters_ns, earlier) << "port " << PORTS[i];
    } else {
      EXPECT_EQ(ui.port_meters_ns, 0) << "port " << PORTS[i];
    }
  }
}

TEST_F(PortEvents, MalformedEventsChangeNothing)
{
  const double wide  = 3.0;
  const float  value = 3.0f;
  // In turn: a size that is not one float, no buffer, two ports without a field, and no instance.
  send(6, 8, 0, &wide);
  send(6, 4, 0, nullptr);
  send(5, 4, 0, &value);
  send(14, 4, 0, &value);
  ui_port_event(nullptr, 6, 4, 0, &value);
  EXPECT_EQ(ports(), (std::vector<float>{ -24, 15, 10, 200, 0, 0, 0, 1, 0 }));
  EXPECT_EQ(ui.port_meters_ns, 0);
}

TEST_F(PortEvents, StoredBitForBitWhateverTheFormat)
{
  const float plus_ten = 10.0f;
  // Format 1 is taken like format 0, and 10 dB is kept although the threshold's knob ends at 0:
  // values are limited where they are drawn, not where they are received.
  send(6, 4, 1, &plus_ten);
  EXPECT_EQ(ui.threshold_db, 10.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  send(13, 4, 0, &nan);
  EXPECT_TRUE(std::isnan(ui.port_meters.gain));
}

TEST(ExtensionData, OnlyTheIdleInterface)
{
  test::UiModule module;
  ASSERT_NE(module.idle, nullptr);
  EXPECT_NE(module.idle->idle, nullptr);
  EXPECT_EQ(module.descriptor->extension_data(nullptr), nullptr);
  // The literals join into the right URI with one letter more, which a comparison of prefixes
  // alone would accept.
  EXPECT_EQ(module.descriptor->extension_data(LV2_UI__idleInterface "x"), nullptr);
  EXPECT_EQ(module.descriptor->extension_data(LV2_UI__showInterface), nullptr);
  EXPECT_EQ(module.descriptor->extension_data(LV2_UI__resize), nullptr);
  EXPECT_STREQ(module.descriptor->URI, "urn:kelvorande-lv2:ui");
}

TEST(Descriptor, OnlyIndexZero)
{
  test::UiModule module;
  using Entry = const LV2UI_Descriptor* (*)(uint32_t);
  auto entry  = reinterpret_cast<Entry>(dlsym(module.library, "lv2ui_descriptor"));
  // Hosts count the index up until they get null, so index 1 must end the list.
  EXPECT_EQ(entry(0), module.descriptor);
  EXPECT_EQ(entry(1), nullptr);
}

TEST(WriteQueue, KeepsOrderAndCompactsToTheNewestOfEachPort)
{
  WriteQueue q{};
  // The ports take turns as 6, 7, 8 and each value is its own index, so a value tells when it was
  // pushed.
  for (int i = 0; i < WriteQueue::CAPACITY; ++i) {
    q.push(static_cast<uint32_t>(6 + i % 3), static_cast<float>(i));
  }
  ASSERT_EQ(q.count, WriteQueue::CAPACITY);
  // The first entry is still there: filling the queue to the brim does not compact it yet.
  EXPECT_EQ(q.items[0].value, 0.0f);
  q.push(10, -1.0f); // full: compacted first, then appended
  ASSERT_EQ(q.count, 4);
  // The newest entries are 253 for port 7, 254 for port 8 and 255 for port 6. They stay in the
  // order of those last pushes, not in port order.
  const int last = WriteQueue::CAPACITY - 1; // 255 -> port 6
  EXPECT_EQ(q.items[0].port, 7u);
  EXPECT_EQ(q.items[0].value, static_cast<float>(last - 2));
  EXPECT_EQ(q.items[1].port, 8u);
  EXPECT_EQ(q.items[2].port, 6u);
  EXPECT_EQ(q.items[2].value, static_cast<float>(last));
  EXPECT_EQ(q.items[3].port, 10u);
}

// A frame is skipped only when its key equals the last presented one's, so every value the frame
// is drawn from must change the key, and a history that is not still must give none.
TEST(FrameKey, ChangesWithEverythingTheFrameShows)
{
  auto base = std::make_unique<UiState>();
  set_parameter_defaults(*base);
  // A ring full of equal samples looks the same however far it scrolls; that is the still history
  // for which frame_key gives a key.
  for (int i = 0; i < HISTORY_LEN; ++i) {
    history_push(*base, 0.5f, 3.0f, 0.1f, 0.2f);
  }
  FrameKey before{}, again{};
  ASSERT_TRUE(frame_key(*base, &before));
  ASSERT_TRUE(frame_key(*base, &again));
  EXPECT_TRUE(same_frame(before, again));

  // Each case changes one value in a fresh copy of the base, so a key that stays equal points to
  // that value alone.
  for (uint32_t port = PORT_THRESHOLD; port <= PORT_KEYPASS; ++port) {
    auto ui = std::make_unique<UiState>(*base);
    *port_field(*ui, port) += 0.125f;
    FrameKey k{};
    ASSERT_TRUE(frame_key(*ui, &k));
    EXPECT_FALSE(same_frame(before, k)) << "port " << port;
  }
  // The bars show the meter step's values, not the meter ports' latest events.
  for (float UiState::* bar : { &UiState::key_level, &UiState::out_level, &UiState::gain }) {
    auto ui = std::make_unique<UiState>(*base);
    (*ui).*bar += 0.125f;
    FrameKey k{};
    ASSERT_TRUE(frame_key(*ui, &k));
    EXPECT_FALSE(same_frame(before, k)) << "a bar";
  }
  {
    auto ui       = std::make_unique<UiState>(*base);
    ui->drag_mode = DRAG_THRESHOLD;
    FrameKey k{};
    ASSERT_TRUE(frame_key(*ui, &k));
    EXPECT_FALSE(same_frame(before, k)) << "drag";
  }
  {
    auto ui = std::make_unique<UiState>(*base);
    // One differing sample would move across the graph from frame to frame, so there is no key
    // until the ring is uniform again.
    history_push(*ui, 0.5f, 3.0f, 0.1f, 0.25f);
    FrameKey k{};
    EXPECT_FALSE(frame_key(*ui, &k)) << "a new sample";
    // Starts at 1 because the push above was the first; together they replace the whole ring.
    for (int i = 1; i < HISTORY_LEN; ++i) {
      history_push(*ui, 0.5f, 3.0f, 0.1f, 0.25f);
    }
    ASSERT_TRUE(frame_key(*ui, &k));
    EXPECT_FALSE(same_frame(before, k)) << "still again, on another sample";
  }
  {
    auto ui = std::make_unique<UiState>(*base);
    for (int i = 0; i < HISTORY_LEN; ++i) {
      history_push(*ui, 0.5f, 3.0f, 0.1f, 0.2f); // hist_pos goes round: the graph stays
    }
    FrameKey k{};
    // The samples are the same and only the write position has moved, so the key must not depend
    // on that position.
    ASSERT_TRUE(frame_key(*ui, &k));
    EXPECT_TRUE(same_frame(before, k));
  }
}
