// The client watch: the end of the watched process becomes one CLNT event in
// the application loop and in the nested loop, through a pidfd or, without
// one, through the periodic check.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

class ClientWatch : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    plat_options o{};
    o.backend = PLAT_HEADLESS;
    char err[256];
    ASSERT_EQ(plat_open(&o, err, sizeof err), 0) << err;
  }
  void TearDown() override { plat_close(); }
};

pid_t sleeper() {
  pid_t p = fork();
  if (p == 0) {
    for (;;) pause();
  }
  return p;
}

int32_t gone_events;
int32_t count_gone(const plat_event *ev, void *) {
  if (ev->cls != kPlatClassClient || ev->kind != kPlatClientGone) return kPlatNotHandled;
  gone_events++;
  plat_quit_app_loop();
  return kPlatHandled;
}

// A live client gives no event; its end gives exactly one, also while it is
// an unreaped zombie, and the application loop waits for it without spinning.
TEST_P(ClientWatch, EndBecomesOneEvent) {
  pid_t c = sleeper();
  ASSERT_GT(c, 0);
  ASSERT_EQ(plat_watch_client(c, GetParam()), 0);
  plat_event ev;
  EXPECT_EQ(plat_receive_next_event(&ev, 300), 1);  // alive: nothing
  ASSERT_EQ(kill(c, SIGKILL), 0);                   // a zombie until reaped below
  ASSERT_EQ(plat_receive_next_event(&ev, 10000), 0);
  EXPECT_EQ(ev.cls, kPlatClassClient);
  EXPECT_EQ(ev.kind, kPlatClientGone);
  EXPECT_EQ(ev.win, nullptr);
  EXPECT_EQ(plat_receive_next_event(&ev, 300), 1);  // once
  int st;
  EXPECT_EQ(waitpid(c, &st, 0), c);

  // The application loop: the event reaches the application handler.
  c = sleeper();
  ASSERT_EQ(plat_watch_client(c, GetParam()), 0);
  gone_events = 0;
  plat_set_app_handler(count_gone, nullptr);
  ASSERT_EQ(kill(c, SIGKILL), 0);
  plat_run_app_loop();
  EXPECT_EQ(gone_events, 1);
  EXPECT_EQ(waitpid(c, &st, 0), c);
}

// A client already gone (reaped) when the watch starts is reported at once.
TEST_P(ClientWatch, GoneBeforeTheWatch) {
  pid_t c = sleeper();
  kill(c, SIGKILL);
  int st;
  ASSERT_EQ(waitpid(c, &st, 0), c);
  ASSERT_EQ(plat_watch_client(c, GetParam()), 0);
  plat_event ev;
  ASSERT_EQ(plat_receive_next_event(&ev, 10000), 0);
  EXPECT_EQ(ev.cls, kPlatClassClient);
  EXPECT_EQ(plat_watch_client(0, GetParam()), -1);
}

INSTANTIATE_TEST_SUITE_P(PidfdAndPeriodic, ClientWatch, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) {
                           return std::string(i.param ? "Pidfd" : "Periodic");
                         });

TEST(ProcessAlive, ZombiesHaveEnded) {
  EXPECT_TRUE(plat_process_alive(getpid()));
  pid_t c = sleeper();
  EXPECT_TRUE(plat_process_alive(c));
  kill(c, SIGKILL);
  // A zombie until reaped: ended all the same.
  for (int i = 0; i < 1000 && plat_process_alive(c); i++) usleep(1000);
  EXPECT_FALSE(plat_process_alive(c));
  int st;
  waitpid(c, &st, 0);
  EXPECT_FALSE(plat_process_alive(c));
  EXPECT_FALSE(plat_process_alive(0));
}

}  // namespace
