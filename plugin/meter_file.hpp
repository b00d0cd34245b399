// The effect's side of the meter snapshot file that the UI reads once per frame.
#pragma once

namespace kelvorande::ducker {

inline constexpr const char* METER_FILE_PATH = "/dev/shm/lv2-kelvorande-meters.dat";

// The file's whole content, as the UI reads it: four native-order floats.
struct MeterSnapshot {
  float key_level;
  float out_level;
  float gain;
  float source_level;
};
static_assert(sizeof(MeterSnapshot) == 16);

// A shared mapping of the file's first 16 bytes. Opened once, outside the audio thread; after
// that, publishing is four stores into memory. Without the file the effect simply has no meters
// outside the host. The file is never deleted: a UI or another instance may be using it.
class MeterFile {
public:
  MeterFile() = default;
  ~MeterFile();
  MeterFile(const MeterFile&)            = delete;
  MeterFile& operator=(const MeterFile&) = delete;

  // Creates the file if missing (mode 0644), never through a symbolic link, accepts only a
  // regular file, grows it to 16 bytes if shorter and maps it. False if any step fails.
  bool open(const char* path = METER_FILE_PATH) noexcept;
  void close() noexcept;
  bool is_open() const noexcept { return snapshot_ != nullptr; }

  // Audio thread: no system call, nothing but stores. Does nothing when not open.
  void publish(const MeterSnapshot& snapshot) noexcept;

private:
  MeterSnapshot* snapshot_ = nullptr;
};

} // namespace kelvorande::ducker
