// Advisory locks of qnv5_fcntl between two tasks: who may take which lock through which
// descriptor, what the locks refuse to others, what F_GETLK reports, and that a close gives
// a descriptor's locks back.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "api_fixture.h"

namespace {

using namespace qnv5test;

class ApiLockTest : public ApiTest {
 protected:
  void SetUp() override { MakeCard(8192, "-F 12", {"mcopy " + HostFile("LOCK.TXT", "locked bytes") + " ::"}); }

  // Task B: a second task that runs one job at a time for the test task, always the same
  // task, so that the locks it takes are its own.
  void StartB() {
    b_ = Spawn("B", 5, [this] {
      for (;;) {
        NU_Suspend_Task(NU_Current_Task_Pointer());
        job_();
        done_ = true;
      }
    });
  }
  void AsB(std::function<void()> job) {
    job_ = std::move(job);
    done_ = false;
    NU_Resume_Task(b_);
    while (!done_) NU_Sleep(1);
  }

  NU_TASK* b_ = nullptr;
  std::function<void()> job_;
  volatile bool done_ = false;
};

struct flock Lock(short type) {
  struct flock l{};
  l.l_type = type;
  return l;
}

t_int32 SetLock(t_int32 fd, short type) {
  struct flock l = Lock(type);
  return qnv5_fcntl(fd, F_SETLK, &l) == 0 ? 0 : qnv5_get_errno();
}

TEST_F(ApiLockTest, TheLockMatrixBetweenTwoTasks) {
  Run([&] {
    Mount();
    StartB();
    const t_uint32 a_id = PTR_TO_U32(NU_Current_Task_Pointer());
    const t_int32 a1 = qnv5_open(u"/b/LOCK.TXT", O_RDWR);
    const t_int32 a2 = qnv5_open(u"/b/LOCK.TXT", O_RDWR);
    const t_int32 b = qnv5_open(u"/b/LOCK.TXT", O_RDWR);
    const t_int32 ro = qnv5_open(u"/b/LOCK.TXT", O_RDONLY);
    const t_int32 wo = qnv5_open(u"/b/LOCK.TXT", O_WRONLY);
    ASSERT_GE(wo, 0);
    char buf[4];
    auto read_errno = [&](t_int32 fd) { return qnv5_read(fd, buf, 4) >= 0 ? 0 : qnv5_get_errno(); };
    auto write_errno = [&](t_int32 fd) { return qnv5_write(fd, "x", 1) >= 0 ? 0 : qnv5_get_errno(); };
    auto b_does = [&](std::function<t_int32()> f) {
      t_int32 r = 0;
      AsB([&] { r = f(); });
      return r;
    };
    auto ask = [&](t_int32 fd, short type, bool as_b) {
      struct flock l = Lock(type);
      t_int32 r = 0;
      auto f = [&] { r = qnv5_fcntl(fd, F_GETLK, &l); };
      as_b ? AsB(f) : f();
      EXPECT_EQ(r, 0);
      return l;
    };

    // A write lock belongs to one task; read and write are A's alone.
    EXPECT_EQ(SetLock(ro, F_WRLCK), QNV5_EACCESS) << "not through a read-only descriptor";
    EXPECT_EQ(SetLock(a1, F_WRLCK), 0);
    EXPECT_EQ(b_does([&] { return SetLock(b, F_RDLCK); }), QNV5_EBUSY);
    EXPECT_EQ(b_does([&] { return SetLock(b, F_WRLCK); }), QNV5_EACCESS);
    EXPECT_EQ(b_does([&] { return read_errno(b); }), QNV5_EACCESS);
    EXPECT_EQ(b_does([&] { return write_errno(b); }), QNV5_EACCESS);
    EXPECT_EQ(read_errno(a2), 0) << "the locker reads through any descriptor";
    EXPECT_NE(write_errno(a2), QNV5_EACCESS) << "and may write (once the FAT core can)";
    struct flock seen = ask(b, F_WRLCK, true);
    EXPECT_EQ(seen.l_type, F_WRLCK);
    EXPECT_EQ(static_cast<t_uint32>(seen.l_pid), a_id) << "another task learns who holds it";
    seen = ask(b, F_RDLCK, true);
    EXPECT_EQ(seen.l_type, F_WRLCK);
    EXPECT_EQ(ask(a2, F_WRLCK, false).l_type, F_UNLCK) << "the holder itself sees no one in the way";
    EXPECT_EQ(b_does([&] { return SetLock(a1, F_UNLCK); }), QNV5_EACCESS) << "only the locker gives it back";
    EXPECT_EQ(SetLock(a1, F_UNLCK), 0);
    EXPECT_EQ(b_does([&] { return read_errno(b); }), 0);

    // Read locks are shared and counted; while one is held nobody writes.
    EXPECT_EQ(SetLock(wo, F_RDLCK), QNV5_EACCESS) << "not through a write-only descriptor";
    EXPECT_EQ(SetLock(a1, F_RDLCK), 0);
    EXPECT_EQ(b_does([&] { return SetLock(b, F_RDLCK); }), 0);
    EXPECT_EQ(SetLock(a2, F_WRLCK), QNV5_EACCESS) << "the file holds locks";
    EXPECT_EQ(write_errno(a2), QNV5_EACCESS);
    EXPECT_EQ(b_does([&] { return read_errno(b); }), 0);
    EXPECT_EQ(ask(a2, F_WRLCK, false).l_type, F_RDLCK);
    EXPECT_EQ(ask(a2, F_RDLCK, false).l_type, F_UNLCK);
    EXPECT_EQ(SetLock(a2, F_UNLCK), QNV5_EINVALID) << "a descriptor without a lock has none to give";
    EXPECT_EQ(SetLock(a1, F_UNLCK), 0);
    EXPECT_EQ(ask(a2, F_WRLCK, false).l_type, F_RDLCK) << "B's read lock is still there";
    EXPECT_EQ(b_does([&] { return SetLock(b, F_UNLCK); }), 0);
    EXPECT_EQ(ask(a2, F_WRLCK, false).l_type, F_UNLCK);

    // Odd requests.
    EXPECT_EQ(SetLock(a1, 8), QNV5_EPROG);
    struct flock l = Lock(F_UNLCK);
    EXPECT_EQ(qnv5_fcntl(a1, F_GETLK, &l), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_fcntl(a1, 0, &l), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_fcntl(a1, F_SETLK, nullptr), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_fcntl(48, F_SETLK, &l), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);

    // A close gives its descriptor's locks back.
    EXPECT_EQ(SetLock(a1, F_WRLCK), 0);
    EXPECT_EQ(qnv5_close(a1), 0);
    EXPECT_EQ(b_does([&] { return SetLock(b, F_WRLCK); }), 0);
    EXPECT_EQ(b_does([&] { return qnv5_close(b) == 0 ? 0 : qnv5_get_errno(); }), 0);
    EXPECT_EQ(SetLock(a2, F_WRLCK), 0) << "B's close released its lock";
    for (t_int32 fd : {a2, ro, wo}) EXPECT_EQ(qnv5_close(fd), 0);
  });
}

// Path calls of two tasks meeting on the file system's lock: the writer, of higher priority,
// waits for the lock, takes it as soon as the other task releases it (before that call has
// returned) and then waits for its device while holding it. Every call still finds its file,
// and every working buffer goes back (checked when the run ends).
TEST_F(ApiLockTest, PathCallsOfTwoTasksMeetingOnTheLockKeepTheirWorkingBuffers) {
  Run([&] {
    Mount();
    card_->pause_writes(1);
    volatile bool done = false;
    int writer_failures = 0;
    Spawn("W", 5, [&] {
      for (int i = 0; i < 40; ++i) {
        NU_Sleep(1);
        const t_int32 fd = qnv5_open(u"/b/W.TXT", O_RDWR | O_CREAT | O_TRUNC);
        if (fd < 0 || qnv5_write(fd, "abc", 3) != 3 || qnv5_fsync(fd) != 0 || qnv5_close(fd) != 0) ++writer_failures;
      }
      done = true;
    });
    int failures = 0;
    while (!done) {
      t_stat st{};
      if (qnv5_stat(u"/b/LOCK.TXT", &st) != 0 || st.st_size != 12) ++failures;
    }
    EXPECT_EQ(writer_failures, 0);
    EXPECT_EQ(failures, 0);
  });
}

}  // namespace
