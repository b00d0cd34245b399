-- SPDX-License-Identifier: ISC
-- Makes the session of the Ardour end-to-end test with Ardour's headless Lua tool, no dialog:
-- two stereo buses with the ducker on each, "Keyed" with a side-chain input fed by the Dummy
-- backend's generator on the capture ports, "Plain" with none (Ardour then feeds its key inputs
-- silence). Prints one line "ids BUS ROUTE-ID PROCESSOR-ID" per bus for the plug-in windows'
-- entries in the session file, and "saved" once the session is saved and closed. Reads
-- KELVORANDE_SESSION_DIR (a directory that does not exist yet); the session is called "e2e".

local dir = assert(os.getenv("KELVORANDE_SESSION_DIR"), "KELVORANDE_SESSION_DIR is not set")
local uri = "urn:kelvorande-lv2:ducker"

-- The engine as the test's Ardour start-up runs it: a sine on every capture port.
local backend = assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
backend:set_device_name("Sine Wave")
backend:set_sample_rate(48000)
backend:set_buffer_size(256)
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")

local session = assert(create_session(dir, "e2e", 48000), "create_session failed")

local function bus_with_ducker(name)
  local routes = session:new_audio_route(2, 2, nil, 1, name, ARDOUR.PresentationInfo.Flag.AudioBus,
    ARDOUR.PresentationInfo.max_order)
  assert(routes:size() == 1, "no bus " .. name)
  local route = routes:front()
  local ducker = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
  assert(not ducker:isnil(), "Ardour does not find " .. uri)
  assert(route:add_processor_by_index(ducker, 0, nil, true) == 0, "cannot add the ducker to " .. name)
  return route, ducker
end

local keyed, keyed_ducker = bus_with_ducker("Keyed")
assert(keyed:add_sidechain(keyed_ducker), "cannot add a side-chain input")
local key_io = keyed_ducker:to_insert():sidechain_input()
assert(key_io:n_ports():n_audio() == 2, "the side-chain input is not stereo")
for i = 0, 1 do
  assert(key_io:audio(i):connect("system:capture_" .. (i + 1)) == 0, "cannot connect the key input")
end

local plain, plain_ducker = bus_with_ducker("Plain")

for _, bus in ipairs({ { "Keyed", keyed, keyed_ducker }, { "Plain", plain, plain_ducker } }) do
  print(string.format("ids %s %s %s", bus[1], bus[2]:to_stateful():id():to_s(),
    bus[3]:to_stateful():id():to_s()))
end

assert(session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
close_session()
-- Out at once: what the tool does while it exits may abort it, which would lose buffered lines.
print("saved")
io.stdout:flush()
