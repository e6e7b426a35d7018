// farcoreleft against the host's own figures, with and without resource limits.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/headless/headless.h"

namespace {

uint64_t proc_kb(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
  ADD_FAILURE() << key << " not in " << file;
  return 0;
}

// Sets a soft limit for the test's length, then puts the old one back.
class SoftLimit {
 public:
  SoftLimit(int resource, rlim_t value) : resource_(resource) {
    getrlimit(resource_, &saved_);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = value;
    ok_ = setrlimit(resource_, &lowered) == 0;
  }
  ~SoftLimit() { setrlimit(resource_, &saved_); }
  bool ok() const { return ok_; }

 private:
  int resource_;
  struct rlimit saved_;
  bool ok_;
};

constexpr uint64_t kMiB = 1024 * 1024;

TEST(FarCoreLeft, WithoutLimitsIsTheHostsAvailableMemoryCappedAt32Bits) {
  headless_reset();  // no scripted figure: the host's own
  struct rlimit as, data;
  getrlimit(RLIMIT_AS, &as);
  getrlimit(RLIMIT_DATA, &data);
  if (as.rlim_cur != RLIM_INFINITY || data.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "limits already set";

  uint64_t available = proc_kb("/proc/meminfo", "MemAvailable");
  uint64_t figure = farcoreleft();
  if (available > 4294967295u + 256 * kMiB) {
    EXPECT_EQ(figure, 4294967295u);
  } else {
    // The host's figure moves a little between the two reads, and near 4 GiB the cap may
    // already hold.
    const uint64_t expected = available < 4294967295u ? available : 4294967295u;
    EXPECT_NEAR(static_cast<double>(figure), static_cast<double>(expected), 64.0 * kMiB);
  }
}

// Each limit leaves its own room: the limit less what the process uses of it already.
TEST(FarCoreLeft, LimitsLowerTheFigureToTheRoomTheyLeave) {
  headless_reset();
  struct Case {
    int resource;
    const char* use;
    uint64_t room;
  };
  const Case cases[] = {
      {RLIMIT_AS, "VmSize", 16 * kMiB},
      {RLIMIT_DATA, "VmData", 12 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use);
    uint64_t used = proc_kb("/proc/self/status", c.use);
    uint64_t figure;
    {
      SoftLimit limit(c.resource, used + c.room);
      ASSERT_TRUE(limit.ok());
      figure = farcoreleft();
    }
    EXPECT_LE(figure, c.room);
    EXPECT_GE(figure, c.room - 2 * kMiB);
  }
}

TEST(FarCoreLeft, AProcessAlreadyOverItsLimitHasNothingLeft) {
  headless_reset();
  uint64_t used = proc_kb("/proc/self/status", "VmData");
  uint32_t figure;
  {
    SoftLimit limit(RLIMIT_DATA, used / 2);
    ASSERT_TRUE(limit.ok());
    figure = farcoreleft();
  }
  EXPECT_EQ(figure, 0u);
}

// A figure the backend reports wins over the host's, limits or not.
TEST(FarCoreLeft, TheBackendsFigureComesFirst) {
  headless_reset();
  uint64_t used = proc_kb("/proc/self/status", "VmData");
  for (uint32_t scripted : {0u, 40000u, 4294967295u}) {
    headless_set_free_memory(scripted);
    SoftLimit limit(RLIMIT_DATA, used + kMiB);
    EXPECT_EQ(farcoreleft(), scripted);
  }
  headless_reset();
}

}  // namespace
