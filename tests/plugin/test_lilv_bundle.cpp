// SPDX-License-Identifier: ISC
// Tests the installed bundle through lilv, as a host reads it: the versions in the manifest, the
// UI's description reached from the effect alone, the inline display's description, the control
// ports' ranges and defaults against what the effect and the UI do, and each factory preset,
// restored by lilv and run through the effect, ducking as its values say.
#include "private_shm.hpp"

#include "ducker_settings.hpp"
#include "host/ports.hpp"
#include "input/drag.hpp"
#include "parameters.hpp"
#include "render/canvas.hpp"
#include "render/knob.hpp"
#include "state/ui_state.hpp"
#include "strip_display_abi.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <lilv/lilv.h>
#include <limits>
#include <lv2/atom/atom.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* EFFECT_URI = "urn:kelvorande-lv2:ducker";
constexpr const char* UI_URI     = "urn:kelvorande-lv2:ui";
constexpr const char* LV2_CORE   = "http://lv2plug.in/ns/lv2core#";

// The URID map a host hands to lilv's state functions.
class UridMap {
public:
  LV2_URID_Map* get() { return &map_; }
  LV2_URID      id(const std::string& uri)
  {
    const auto at = std::find(uris_.begin(), uris_.end(), uri);
    if (at != uris_.end()) {
      return static_cast<LV2_URID>(at - uris_.begin()) + 1;
    }
    uris_.push_back(uri);
    return static_cast<LV2_URID>(uris_.size());
  }

private:
  static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
  {
    return static_cast<UridMap*>(handle)->id(uri);
  }

  std::vector<std::string> uris_;
  LV2_URID_Map             map_{ this, &UridMap::map };
};

class InstalledBundle : public ::testing::Test {
protected:
  void SetUp() override
  {
    world_         = lilv_world_new();
    LilvNode* path = lilv_new_string(world_, KELVORANDE_INSTALLED_LV2_PATH);
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world_);
    effect_uri_ = uri(EFFECT_URI);
    ui_uri_     = uri(UI_URI);
    plugin_     = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), effect_uri_);
    ASSERT_NE(plugin_, nullptr) << EFFECT_URI << " not in " << KELVORANDE_INSTALLED_LV2_PATH;
  }
  void TearDown() override
  {
    for (LilvNode* n : nodes_) {
      lilv_node_free(n);
    }
    lilv_world_free(world_);
  }

  // A URI node that lives as long as the test.
  const LilvNode* uri(const std::string& text)
  {
    nodes_.push_back(lilv_new_uri(world_, text.c_str()));
    return nodes_.back();
  }
  const LilvNode* core(const char* name) { return uri(std::string(LV2_CORE) + name); }

  // The integer value of `subject`'s `predicate`, or -1.
  int integer(const LilvNode* subject, const LilvNode* predicate)
  {
    LilvNode* value  = lilv_world_get(world_, subject, predicate, nullptr);
    const int result = value != nullptr && lilv_node_is_int(value) ? lilv_node_as_int(value) : -1;
    lilv_node_free(value);
    return result;
  }

  LilvWorld*             world_  = nullptr;
  const LilvPlugin*      plugin_ = nullptr;
  const LilvNode*        effect_uri_{};
  const LilvNode*        ui_uri_{};
  std::vector<LilvNode*> nodes_;
};

} // namespace

// Both the effect and the UI carry the project's version.
TEST_F(InstalledBundle, ManifestCarriesTheProjectsVersion)
{
  for (const LilvNode* subject : { effect_uri_, ui_uri_ }) {
    SCOPED_TRACE(lilv_node_as_uri(subject));
    EXPECT_EQ(integer(subject, core("minorVersion")), KELVORANDE_VERSION_MINOR);
    EXPECT_EQ(integer(subject, core("microVersion")), KELVORANDE_VERSION_MICRO);
  }
}

// Hosts with mixer strips look for the inline display in the effect's data before they ask the
// effect for it; its one feature is optional, so every other host loads the effect as before.
TEST_F(InstalledBundle, DescribesTheStripDisplayWithItsFeatureOptional)
{
  using namespace kelvorande::ducker;
  EXPECT_TRUE(lilv_plugin_has_extension_data(plugin_, uri(STRIP_DISPLAY_INTERFACE_URI)));
  LilvNodes* optional = lilv_plugin_get_optional_features(plugin_);
  EXPECT_TRUE(lilv_nodes_contains(optional, uri(STRIP_DISPLAY_QUEUE_DRAW_URI)));
  lilv_nodes_free(optional);
  LilvNodes* required = lilv_plugin_get_required_features(plugin_);
  EXPECT_EQ(lilv_nodes_size(required), 0u);
  lilv_nodes_free(required);
}

// A host that reads the effect's data but never the UI's own file still sees the UI's features
// and its port notifications, one for each of the four meter outputs and the block counter.
TEST_F(InstalledBundle, UiDescriptionReachesAHostThatReadsOnlyTheEffect)
{
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin_), kelvorande::PORT_COUNT); // loads the effect's data
  EXPECT_TRUE(lilv_world_ask(world_, ui_uri_, core("optionalFeature"), uri(LV2_UI__parent)));
  EXPECT_TRUE(lilv_world_ask(world_, ui_uri_, core("extensionData"), uri(LV2_UI__idleInterface)));
  LilvNodes* notifications =
    lilv_world_find_nodes(world_, ui_uri_, uri(LV2_UI__portNotification), nullptr);
  std::vector<std::string> symbols;
  LILV_FOREACH(nodes, it, notifications)
  {
    LilvNode* symbol =
      lilv_world_get(world_, lilv_nodes_get(notifications, it), uri(LV2_CORE__symbol), nullptr);
    symbols.emplace_back(symbol != nullptr ? lilv_node_as_string(symbol) : "");
    lilv_node_free(symbol);
  }
  lilv_nodes_free(notifications);
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ(symbols, (std::vector<std::string>{ "blocks", "gain", "key_level", "out_level",
                                                "source_level" }));
}

// Ports come after the ones before them, so sessions and presets stored with an older version
// keep their meaning: every index keeps its symbol.
TEST_F(InstalledBundle, EveryPortKeepsItsIndex)
{
  const char* const symbols[] = { "source_l",     "source_r",  "key_l",     "key_r",  "out_l",
                                  "out_r",        "threshold", "amount",    "attack", "release",
                                  "keypass",      "key_level", "out_level", "gain",   "enabled",
                                  "source_level", "blocks" };
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin_), std::size(symbols));
  static_assert(std::size(symbols) == kelvorande::PORT_COUNT);
  for (uint32_t i = 0; i < std::size(symbols); ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
    ASSERT_NE(port, nullptr) << i;
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)), symbols[i]) << i;
  }
  // The ports added after the first release are outputs that a host need not connect; the
  // block counter is no control for a host to show.
  for (uint32_t i : { kelvorande::PORT_SOURCE_LEVEL, kelvorande::PORT_BLOCKS }) {
    SCOPED_TRACE(symbols[i]);
    const LilvPort* added = lilv_plugin_get_port_by_index(plugin_, i);
    EXPECT_TRUE(lilv_port_is_a(plugin_, added, core("OutputPort")));
    EXPECT_TRUE(lilv_port_has_property(plugin_, added, core("connectionOptional")));
  }
  const LilvPort* blocks = lilv_plugin_get_port_by_index(plugin_, kelvorande::PORT_BLOCKS);
  EXPECT_TRUE(lilv_port_has_property(plugin_, blocks, uri(LV2_PORT_PROPS__notOnGUI)));
}

// The Turtle description, the effect and the UI agree on every control port's range and
// default: what a host shows, what the effect clamps to, and where the UI starts and stops.
TEST_F(InstalledBundle, ControlPortsAgreeWithTheEffectAndTheUi)
{
  using kelvorande::Parameter;
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin_), kelvorande::PORT_COUNT);
  const LilvNode* control   = core("ControlPort");
  uint32_t        described = 0;
  for (uint32_t i = 0; i < kelvorande::PORT_COUNT; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
    ASSERT_NE(port, nullptr);
    if (!lilv_port_is_a(plugin_, port, control)) {
      EXPECT_LT(i, kelvorande::PORT_THRESHOLD) << "only the audio ports have no parameter row";
      continue;
    }
    SCOPED_TRACE(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)));
    ++described;
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin_, port, &def, &min, &max);
    ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
    const Parameter& row = kelvorande::parameter(i);
    EXPECT_EQ(row.port, i);
    EXPECT_EQ(lilv_node_as_float(min), row.min);
    EXPECT_EQ(lilv_node_as_float(max), row.max);
    EXPECT_EQ(lilv_node_as_float(def), row.def);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
  }
  EXPECT_EQ(described, static_cast<uint32_t>(kelvorande::PARAMETER_COUNT));

  // The effect: an unconnected port gives the default, anything beyond the range its end.
  namespace fx                    = kelvorande::ducker;
  constexpr float          inf    = std::numeric_limits<float>::infinity();
  const float              low[]  = { -inf, -inf, -inf, -inf, -inf };
  const float              high[] = { inf, inf, inf, inf, inf };
  const fx::DuckerSettings unset =
    fx::settings_from_ports(nullptr, nullptr, nullptr, nullptr, nullptr);
  const fx::DuckerSettings lowest =
    fx::settings_from_ports(&low[0], &low[1], &low[2], &low[3], &low[4]);
  const fx::DuckerSettings highest =
    fx::settings_from_ports(&high[0], &high[1], &high[2], &high[3], &high[4]);
  const float fx_defaults[] = { unset.threshold_db, unset.amount_db, unset.attack_ms,
                                unset.release_ms };
  const float fx_lows[]     = { lowest.threshold_db, lowest.amount_db, lowest.attack_ms,
                                lowest.release_ms };
  const float fx_highs[]    = { highest.threshold_db, highest.amount_db, highest.attack_ms,
                                highest.release_ms };
  for (int k = 0; k < kelvorande::KNOB_COUNT; ++k) {
    const Parameter& row = kelvorande::parameter(kelvorande::KNOB_PORTS[k]);
    SCOPED_TRACE(row.port);
    EXPECT_EQ(fx_defaults[k], row.def);
    EXPECT_EQ(fx_lows[k], row.min);
    EXPECT_EQ(fx_highs[k], row.max);
  }
  EXPECT_EQ(unset.keypass, kelvorande::parameter(kelvorande::PORT_KEYPASS).def > 0.5f);
  EXPECT_EQ(fx::enabled_from_port(nullptr),
            kelvorande::parameter(kelvorande::PORT_ENABLED).def > 0.5f);

  // The UI: its fields start at the defaults, a knob's sweep and a drag's clamp end where the
  // range does.
  auto ui = std::make_unique<kelvorande::UiState>();
  kelvorande::set_parameter_defaults(*ui);
  for (uint32_t p = kelvorande::PORT_THRESHOLD; p <= kelvorande::PORT_GAIN; ++p) {
    SCOPED_TRACE(p);
    const float* field = kelvorande::port_field(*ui, p);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(*field, kelvorande::parameter(p).def);
  }
  for (int k = 0; k < kelvorande::KNOB_COUNT; ++k) {
    const Parameter& row = kelvorande::parameter(kelvorande::KNOB_PORTS[k]);
    SCOPED_TRACE(row.port);
    EXPECT_EQ(kelvorande::knob_position(k, row.min), 0.0f);
    EXPECT_EQ(kelvorande::knob_position(k, row.max), 1.0f);
    EXPECT_EQ(kelvorande::knob_drag_value(k, row.def, 0, 100000), row.min);
    EXPECT_EQ(kelvorande::knob_drag_value(k, row.def, 0, -100000), row.max);
    // 150 units of travel cover the whole range.
    EXPECT_FLOAT_EQ(kelvorande::knob_drag_value(k, row.min, 150, 0), row.max);
  }
}

namespace {

constexpr double   RATE  = 48000.0;
constexpr uint32_t BLOCK = 256;

struct PresetValues {
  UridMap*                     urids;
  std::map<std::string, float> values;
  std::vector<std::string>     wrong_type;
};

void take_value(const char* symbol, void* user_data, const void* value, uint32_t size,
                uint32_t type)
{
  auto& preset = *static_cast<PresetValues*>(user_data);
  if (type == preset.urids->id(LV2_ATOM__Float) && size == sizeof(float)) {
    preset.values[symbol] = *static_cast<const float*>(value);
  } else if (type == preset.urids->id(LV2_ATOM__Double) && size == sizeof(double)) {
    preset.values[symbol] = static_cast<float>(*static_cast<const double*>(value));
  } else {
    preset.wrong_type.emplace_back(symbol);
  }
}

// The effect, instantiated by lilv with the preset's settings on its control inputs and every
// other port on a buffer; the bypass stays unconnected, at its default.
class PresetRun {
public:
  PresetRun(const LilvPlugin* plugin, LilvWorld* world, const std::map<std::string, float>& values)
    : plugin_(plugin)
    , world_(world)
    , instance_(lilv_plugin_instantiate(plugin, RATE, nullptr))
  {
    if (instance_ == nullptr) {
      return;
    }
    for (const auto& [symbol, value] : values) {
      const uint32_t p = index(symbol);
      if (p >= 6 && p < 14) {
        control_[p] = value;
      }
    }
    for (uint32_t p = 0; p < 6; ++p) {
      lilv_instance_connect_port(instance_, p, audio_[p]);
    }
    for (uint32_t p = 6; p < 14; ++p) {
      lilv_instance_connect_port(instance_, p, &control_[p]);
    }
    lilv_instance_activate(instance_);
  }
  ~PresetRun()
  {
    if (instance_ != nullptr) {
      lilv_instance_deactivate(instance_);
      lilv_instance_free(instance_);
    }
  }
  PresetRun(const PresetRun&)            = delete;
  PresetRun& operator=(const PresetRun&) = delete;

  bool ok() const { return instance_ != nullptr; }

  uint32_t index(const std::string& symbol)
  {
    LilvNode*       sym  = lilv_new_string(world_, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, sym);
    lilv_node_free(sym);
    return port != nullptr ? lilv_port_get_index(plugin_, port) : UINT32_MAX;
  }

  // Runs `seconds` with a DC key of `key` on the right key channel and a unity source on the
  // left; appends the applied gain (left output) and the key's share (right output) per sample.
  void run(double seconds, float key)
  {
    const auto frames = static_cast<size_t>(seconds * RATE);
    for (size_t done = 0; done < frames; done += BLOCK) {
      std::fill(std::begin(audio_[0]), std::end(audio_[0]), 1.0f);
      std::fill(std::begin(audio_[1]), std::end(audio_[1]), 0.0f);
      std::fill(std::begin(audio_[2]), std::end(audio_[2]), 0.0f);
      std::fill(std::begin(audio_[3]), std::end(audio_[3]), key);
      lilv_instance_run(instance_, BLOCK);
      gain.insert(gain.end(), audio_[4], audio_[4] + BLOCK);
      key_share.insert(key_share.end(), audio_[5], audio_[5] + BLOCK);
    }
  }

  std::vector<float> gain, key_share;

private:
  const LilvPlugin* plugin_;
  LilvWorld*        world_;
  LilvInstance*     instance_;
  float             audio_[6][BLOCK]{};
  float             control_[14]{};
};

double db(double linear)
{
  return 20.0 * std::log10(linear);
}

// Samples from `from` until the gain has gone 63 % of the way from `start` to `target`.
double samples_to_one_tau(const std::vector<float>& g, size_t from, double start, double target)
{
  const double mark = target + (start - target) * std::exp(-1.0);
  for (size_t i = from; i < g.size(); ++i) {
    if (target < start ? g[i] <= mark : g[i] >= mark) {
      return static_cast<double>(i - from) + 1.0;
    }
  }
  return -1.0;
}

} // namespace

// Every preset sets all five settings, and the effect then does what they say: a key 3 dB under
// the threshold leaves the source alone, one 6 dB over it ducks by the amount with the attack
// time, the gain comes back with the release time once the key's hold is over, and the key is in
// the output exactly when KeyPass is on.
TEST_F(InstalledBundle, EachPresetDucksAsItsValuesSay)
{
  REQUIRE_PRIVATE_SHM(); // the effect publishes its meters in the shared file
  UridMap    urids;
  LilvNodes* presets = lilv_plugin_get_related(plugin_, uri(LV2_PRESETS__Preset));
  EXPECT_EQ(lilv_nodes_size(presets), 4u);
  LILV_FOREACH(nodes, it, presets)
  {
    const LilvNode* preset = lilv_nodes_get(presets, it);
    lilv_world_load_resource(world_, preset);
    LilvState* state = lilv_state_new_from_world(world_, urids.get(), preset);
    ASSERT_NE(state, nullptr) << lilv_node_as_uri(preset);
    SCOPED_TRACE(lilv_state_get_label(state) != nullptr ? lilv_state_get_label(state) : "no label");
    EXPECT_TRUE(lilv_node_equals(lilv_state_get_plugin_uri(state), effect_uri_));
    PresetValues restored{ &urids, {}, {} };
    lilv_state_emit_port_values(state, take_value, &restored);
    lilv_state_free(state);
    lilv_world_unload_resource(world_, preset);

    EXPECT_TRUE(restored.wrong_type.empty()) << restored.wrong_type.front();
    std::vector<std::string> symbols;
    for (const auto& [symbol, value] : restored.values) {
      symbols.push_back(symbol);
    }
    ASSERT_EQ(symbols,
              (std::vector<std::string>{ "amount", "attack", "keypass", "release", "threshold" }));
    const float threshold = restored.values["threshold"], amount = restored.values["amount"];
    const float attack = restored.values["attack"], release = restored.values["release"];
    const bool  keypass = restored.values["keypass"] > 0.5f;
    // Within the ports' ranges, and ducking audibly.
    EXPECT_TRUE(threshold >= -72 && threshold <= 0) << threshold;
    EXPECT_TRUE(amount >= 3 && amount <= 48) << amount;
    EXPECT_TRUE(attack >= 0.5f && attack <= 200) << attack;
    EXPECT_TRUE(release >= 10 && release <= 2000) << release;

    PresetRun fx(plugin_, world_, restored.values);
    ASSERT_TRUE(fx.ok());
    ASSERT_EQ(fx.index("amount"), 7u);
    const float under = static_cast<float>(std::pow(10.0, (threshold - 3.0) / 20.0));
    const float over  = static_cast<float>(std::pow(10.0, (threshold + 6.0) / 20.0));
    fx.run(0.2, under);
    const size_t onset = fx.gain.size();
    fx.run(0.1 + 10 * attack / 1000.0, over);
    const size_t off = fx.gain.size();
    fx.run(0.2 + 10 * release / 1000.0, 0.0f);

    EXPECT_TRUE(std::all_of(fx.gain.begin(), fx.gain.begin() + static_cast<long>(onset),
                            [](float g) { return g == 1.0f; }));
    const double ducked = std::pow(10.0, -amount / 20.0);
    EXPECT_NEAR(db(fx.gain[off - 1]), -amount, 0.01);
    const double tolerance = 1.5 + attack / 1000.0 * RATE * 0.01;
    EXPECT_NEAR(samples_to_one_tau(fx.gain, onset, 1.0, ducked), attack / 1000.0 * RATE, tolerance);
    EXPECT_EQ(fx.key_share[off - 1], keypass ? over : 0.0f);

    // The key's hold keeps the gain down for 50 to 100 ms; then it recovers in the release time.
    size_t rise = off;
    while (rise < fx.gain.size() && fx.gain[rise] <= fx.gain[off - 1]) {
      ++rise;
    }
    EXPECT_GE(static_cast<double>(rise - off) / RATE, 0.049);
    EXPECT_LE(static_cast<double>(rise - off) / RATE, 0.101);
    EXPECT_NEAR(samples_to_one_tau(fx.gain, rise, ducked, 1.0), release / 1000.0 * RATE,
                1.5 + release / 1000.0 * RATE * 0.01);
    EXPECT_NEAR(db(fx.gain.back()), 0.0, 0.01);
  }
  lilv_nodes_free(presets);
}
