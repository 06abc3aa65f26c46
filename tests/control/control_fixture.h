// Shared set-up of the in-process screen tests: scripted devices, a fake
// platform and a filled catalogue on a cleared console.
#pragma once

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "fake_platform.h"
#include "screen/conio.h"
#include "screen/kit.h"
#include "scripted_devices.h"

namespace tavelin::testing {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_devices(&dev);
    set_platform(&os);
    doldur();
    dev.set_time(9, 5, 7);
    dev.date = {1998, 25, 12};
    renk(0, 7);
    clrscr();
  }
  void TearDown() override {
    set_devices(nullptr);
    set_platform(nullptr);
  }
  // A fresh start for the next row of a table of cases.
  void Reset() {
    dev = ScriptedDevices{};
    os = FakePlatform{};
    SetUp();
  }
  const Console& c() const { return console(); }
  int beeps() const { return static_cast<int>(dev.tones.size()); }

  ScriptedDevices dev;
  FakePlatform os;
};

}  // namespace tavelin::testing
