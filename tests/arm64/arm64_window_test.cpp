// The arm64 build under the user-mode emulator, in a real window on a
// private X server (the suites of tests/support/program_suites.h).
#include "program_suites.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Arm64, Window, testing::Values(window_case{build::arm64, 24}, window_case{build::arm64, 16}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Arm64, OddPicture, testing::ValuesIn(odd_pictures(build::arm64)), odd_picture_name);

}  // namespace
