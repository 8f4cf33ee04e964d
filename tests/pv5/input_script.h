// A fixture for tests that drive the headless platform through its input
// script: the platform opened headless on a FIFO that the test writes lines
// to, as a test driving the server would, and closed again after.
#ifndef PV5_TEST_INPUT_SCRIPT_H
#define PV5_TEST_INPUT_SCRIPT_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "common/tempdir.h"
#include "platform/platform.h"

class InputScript : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = dir_.file("input");
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    plat_options o{};
    o.backend = PLAT_HEADLESS;
    o.input_path = fifo_.c_str();
    char err[256];
    ASSERT_EQ(plat_open(&o, err, sizeof err), 0) << err;
    writer_ = open(fifo_.c_str(), O_WRONLY);
    ASSERT_GE(writer_, 0);
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
    plat_close();
  }
  void Write(const std::string &s) {
    ASSERT_EQ(write(writer_, s.data(), s.size()), ssize_t(s.size()));
  }
  // The next event, within ten seconds.
  plat_event Next() {
    plat_event ev{};
    EXPECT_EQ(plat_receive_next_event(&ev, 10000), 0);
    return ev;
  }
  TempDir dir_;
  std::string fifo_;
  int writer_ = -1;
};

#endif  // PV5_TEST_INPUT_SCRIPT_H
