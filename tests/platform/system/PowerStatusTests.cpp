// The first power source's state, read from a fake power-supply folder: the
// table of supplies against what PowerStatus makes of them, and the order.

#include "platform/system/PowerStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "port/host/PowerSources.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::PowerStatus;

// One supply: its folder name and attribute files.
struct Supply {
  // Decides which supply is used when there are several, because the first by name wins.
  std::string name;
  // Maps an attribute file's name to its text, without the line break that With adds. An attribute
  // left out means that its file doesn't exist.
  std::map<std::string, std::string> files;
};

class PowerStatusTest : public test::TempRootsTest {
 protected:
  // The folder is a process-wide setting, so it has to point at this test's own temporary root
  // before any state is read.
  void SetUp() override { host::SetPowerSupplyFolder(Folder()); }
  void TearDown() override { host::SetPowerSupplyFolder(""); }

  std::string Folder() const { return roots.Root() + "/sys/class/power_supply"; }

  // Replaces the folder with these supplies and reads the state.
  PowerStatus With(const std::vector<Supply>& supplies) {
    // Clears everything first, so that a battery from an earlier call can't be picked up by the
    // next one.
    const std::string folder = Folder();
    std::filesystem::remove_all(folder);
    // Made even for an empty list, so "no supply" means an empty folder, not a missing one.
    EXPECT_TRUE(test::MakeTestFolder(folder));
    for (const Supply& supply : supplies)
      for (const auto& [file, text] : supply.files)
        EXPECT_TRUE(test::WriteFileAt(folder + "/" + supply.name + "/" + file, text + "\n"));
    return PowerStatus::Current();
  }
};

// The smallest value, so an unknown time sorts before each known one, as the Order test expects.
constexpr int64_t kUnknown = INT64_MIN;
// Expected for a battery that is present but not discharging.
constexpr int64_t kUnlimited = INT64_MAX;

TEST_F(PowerStatusTest, WhatTheSuppliesTell) {
  struct Case {
    const char* what;
    std::vector<Supply> supplies;
    bool present;
    bool onBattery;
    // In milliseconds, while the attribute file holds seconds: 5400 becomes 5400000.
    int64_t timeToEmpty;
    // 255 stands for a percentage that can't be told.
    int percent;
  };
  // Without a capacity file the percentage comes from the counters: 45000 of 60000 is 75, 61000 of
  // 60000 is held at 100, and 1000 of 8000 is 12.5, rounded to 13. A full charge of 0 gives 255
  // rather than a division. The time is the charge over the current, 45000 / 15000 = 3 hours, or
  // 10800000 ms; energy over power works the same way. A supply marked as not present is ignored
  // whatever else it says, and a UPS counts as a battery.
  const std::vector<Case> cases = {
      {"no supply", {}, false, false, kUnknown, 255},
      {"mains only", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, false, false, kUnknown, 255},
      {"discharging, its own estimate",
       {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "75"}, {"time_to_empty_now", "5400"}}}},
       true, true, 5400000, 75},
      {"charging", {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "50"}}}}, true, false, kUnlimited, 50},
      {"full", {{"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}}}, true, false, kUnlimited, 100},
      {"removed", {{"BAT0", {{"type", "Battery"}, {"present", "0"}, {"status", "Discharging"}, {"capacity", "80"}}}},
       false, false, kUnknown, 255},
      {"still calculating", {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "60"}}}},
       true, true, kUnknown, 60},
      {"charge counters: 45 of 60",
       {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "45000"}, {"charge_full", "60000"},
                  {"current_now", "15000"}}}},
       true, true, 180 * 60000, 75},
      {"energy counters, 3 hours left",
       {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", "30000000"},
                  {"energy_full", "40000000"}, {"power_now", "10000000"}}}},
       true, true, 180 * 60000, 75},
      {"more than full", {{"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"charge_now", "61000"}, {"charge_full", "60000"}}}},
       true, false, kUnlimited, 100},
      {"a full charge of 0", {{"BAT0", {{"type", "Battery"}, {"status", "Unknown"}, {"energy_now", "10"}, {"energy_full", "0"}}}},
       true, false, kUnlimited, 255},
      {"no capacity at all", {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}}, true, false, kUnlimited, 255},
      {"12.5 rounds up", {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"charge_now", "1000"}, {"charge_full", "8000"}}}},
       true, false, kUnlimited, 13},
      {"the first by name",
       {{"BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "10"}}},
        {"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "90"}}}},
       true, false, kUnlimited, 90},
      {"a UPS", {{"ups", {{"type", "UPS"}, {"status", "Discharging"}, {"capacity", "40"}, {"time_to_empty_now", "600"}}}},
       true, true, 10 * 60000, 40},
  };
  for (const Case& c : cases) {
    const PowerStatus status = With(c.supplies);
    EXPECT_EQ(status.IsPresent(), c.present) << c.what;
    EXPECT_EQ(status.IsOnBattery(), c.onBattery) << c.what;
    EXPECT_EQ(status.GetTimeToEmpty(), c.timeToEmpty) << c.what;
    EXPECT_EQ(status.GetBatteryPercent(), c.percent) << c.what;
  }
}

TEST_F(PowerStatusTest, TheStatusKeepsTheStateItWasReadWith) {
  const PowerStatus before = With({{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "20"}}}});
  const PowerStatus copy = before;
  // Empties the folder after both objects were made. Values read lazily would now be lost.
  With({});
  EXPECT_EQ(before.GetBatteryPercent(), 20);
  EXPECT_EQ(copy.GetBatteryPercent(), 20);
  EXPECT_FALSE(PowerStatus().IsPresent());
}

TEST_F(PowerStatusTest, Order) {
  // Builds the same single supply with varying values. An empty secondsLeft leaves the time file
  // out, which makes the time unknown.
  auto battery = [this](const std::string& status, int capacity, const std::string& secondsLeft) {
    Supply supply{"BAT0", {{"type", "Battery"}, {"status", status}, {"capacity", std::to_string(capacity)}}};
    if (!secondsLeft.empty()) supply.files["time_to_empty_now"] = secondsLeft;
    return With({supply});
  };
  const PowerStatus none = With({});
  const PowerStatus mains60 = battery("Charging", 60, "");
  const PowerStatus battery40 = battery("Discharging", 40, "3600");
  const PowerStatus battery60 = battery("Discharging", 60, "3600");
  const PowerStatus battery60Short = battery("Discharging", 60, "1800");
  const PowerStatus battery60Unknown = battery("Discharging", 60, "");

  struct Case {
    const char* what;
    PowerStatus a, b;
    // -1 means that a sorts before b.
    int expected;
  };
  // The criteria apply in turn: present before absent, on battery before not, lower percentage,
  // then shorter time. At 60 percent each, the discharging battery precedes the charging one, so
  // the second criterion decides before the percentage is looked at. The "same" row reads a second
  // object from equal files, so equality is by value.
  const std::vector<Case> cases = {
      {"present before absent", mains60, none, -1},
      {"absent after present", none, mains60, 1},
      {"both absent", none, PowerStatus(), 0},
      {"on battery first", battery60, mains60, -1},
      {"the smaller percent first", battery40, battery60, -1},
      {"the same", battery60, battery("Discharging", 60, "3600"), 0},
      {"an unknown time first", battery60Unknown, battery60, -1},
      {"then the known one", battery60, battery60Unknown, 1},
      {"the shorter time first", battery60Short, battery60, -1},
  };
  for (const Case& c : cases) {
    // The operators must agree with Compare in each case, or sorting and equality tests would
    // contradict each other.
    EXPECT_EQ(c.a.Compare(c.b), c.expected) << c.what;
    EXPECT_EQ(c.a < c.b, c.expected < 0) << c.what;
    EXPECT_EQ(c.a > c.b, c.expected > 0) << c.what;
    EXPECT_EQ(c.a == c.b, c.expected == 0) << c.what;
  }
}

}  // namespace
