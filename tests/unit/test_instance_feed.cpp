// SPDX-License-Identifier: ISC
// Tests how the UI reaches its own effect instance's meters: the lookup through the host's
// instance-access and data-access features falls back to the file for every missing or null
// piece, and a meter step with the instance at hand takes its snapshot from it, never the file.
#include "fake_host.hpp"
#include "host/instance_access.hpp"
#include "host/ports.hpp"
#include "instance_meters.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "state/history.hpp"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace kelvorande;

namespace {

// A stand-in for the effect: its one instance, the interface it offers and how often it is asked.
int           effect_instance;
int           lookups;
MeterSnapshot instance_meters{ 0.5f, 0.25f, 0.1f, 0.4f };
bool          instance_has_meters = true;

int read_meters(void* instance, MeterSnapshot* out)
{
  if (instance != &effect_instance || !instance_has_meters) {
    return 0;
  }
  *out = instance_meters;
  return 1;
}

const InstanceMetersInterface offered{ read_meters };
const InstanceMetersInterface without_function{ nullptr };

const void* offers_meters(const char* uri)
{
  ++lookups;
  return std::strcmp(uri, INSTANCE_METERS_URI) == 0 ? &offered : nullptr;
}
const void* offers_nothing(const char*)
{
  return nullptr;
}
const void* offers_no_function(const char*)
{
  return &without_function;
}

LV2_Extension_Data_Feature access_with_meters{ offers_meters };
LV2_Extension_Data_Feature access_to_nothing{ offers_nothing };
LV2_Extension_Data_Feature access_without_function{ offers_no_function };
LV2_Extension_Data_Feature access_null{ nullptr };

} // namespace

TEST(InstanceFeed, FoundOnlyWithBothFeaturesAndTheInterface)
{
  const auto instance = [](void* data) { return LV2_Feature{ LV2_INSTANCE_ACCESS_URI, data }; };
  const auto data     = [](void* d) { return LV2_Feature{ LV2_DATA_ACCESS_URI, d }; };
  struct Row {
    const char*              what;
    std::vector<LV2_Feature> features;
    bool                     found;
  };
  const Row rows[] = {
    { "both", { instance(&effect_instance), data(&access_with_meters) }, true },
    { "both, data-access first, after an entry with a null URI",
      { { nullptr, &effect_instance }, data(&access_with_meters), instance(&effect_instance) },
      true },
    { "a later null instance-access keeps the earlier one",
      { instance(&effect_instance), data(&access_with_meters), instance(nullptr) },
      true },
    { "none", {}, false },
    { "instance-access only", { instance(&effect_instance) }, false },
    { "data-access only", { data(&access_with_meters) }, false },
    { "instance-access data null", { instance(nullptr), data(&access_with_meters) }, false },
    { "data-access data null", { instance(&effect_instance), data(nullptr) }, false },
    { "data_access null", { instance(&effect_instance), data(&access_null) }, false },
    { "the effect offers no interface",
      { instance(&effect_instance), data(&access_to_nothing) },
      false },
    { "the interface has no function",
      { instance(&effect_instance), data(&access_without_function) },
      false },
  };
  EXPECT_EQ(find_instance_feed(nullptr).read, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test::Features features;
    for (const LV2_Feature& f : r.features) {
      features.add(f.URI, f.data);
    }
    lookups                 = 0;
    const InstanceFeed feed = find_instance_feed(features.get());
    if (r.found) {
      EXPECT_EQ(lookups, 1);
      EXPECT_EQ(feed.read, &read_meters);
      EXPECT_EQ(feed.instance, &effect_instance);
    } else {
      EXPECT_EQ(feed.read, nullptr);
    }
  }
}

// The file holds another instance's meters; the step shows its own instance's, and when that has
// processed no block yet the step records silence rather than show the file.
TEST(InstanceFeed, MeterStepReadsTheOwnInstanceInsteadOfTheFile)
{
  char      path[] = "/tmp/kelvorande-feed-XXXXXX";
  const int fd     = mkstemp(path);
  ASSERT_GE(fd, 0);
  const MeterSnapshot other{ 0.9f, 0.9f, 0.9f, 0.9f };
  ASSERT_EQ(write(fd, &other, sizeof other), static_cast<ssize_t>(sizeof other));
  close(fd);

  auto ui = std::make_unique<UiState>();
  set_parameter_defaults(*ui);
  ui->meter_feed      = { read_meters, &effect_instance };
  instance_has_meters = false;
  meter_step(*ui, monotonic_ns(), path);
  EXPECT_EQ(ui->hist_count, 1);
  EXPECT_EQ(ui->key_level, 0.0f);
  EXPECT_EQ(ui->gain, 1.0f);
  EXPECT_EQ(ui->hist[SERIES_KEY][0], 0.0f);

  instance_has_meters = true;
  meter_step(*ui, monotonic_ns(), path);
  EXPECT_EQ(ui->hist_count, 2);
  EXPECT_EQ(ui->key_level, 0.5f);
  EXPECT_EQ(ui->out_level, 0.25f);
  EXPECT_EQ(ui->gain, 0.1f);
  EXPECT_EQ(ui->source_level, 0.4f);
  EXPECT_EQ(ui->hist[SERIES_KEY][1], 0.5f);
  EXPECT_FLOAT_EQ(ui->hist[SERIES_GR][1], 20.0f);
  EXPECT_EQ(ui->hist[SERIES_SOURCE][1], 0.4f);
  EXPECT_EQ(ui->hist[SERIES_OUT][1], 0.25f);

  ui->meter_feed = {}; // without it: the file, as before
  meter_step(*ui, monotonic_ns(), path);
  EXPECT_EQ(ui->key_level, 0.9f);
  std::remove(path);
}
