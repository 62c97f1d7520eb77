// The environment every test program runs in, however it is started (ctest, a shell, another
// folder): no real display or sound device, and the game's test mode, which keeps every address
// a test can reach on this machine. A value already set is kept.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TILES_TEST", "1", 0);
  }
};

const TestEnvironment kTestEnvironment;

}  // namespace
