// The ARM packages' programs under the user-mode emulator in a real window
// on a private X server, and each package installed on this machine with
// dpkg (its tests' fixture) started from elsewhere: the suites of
// tests/support/program_suites.h.
#include "program_suites.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Arm64, Window, testing::Values(window_case{build::arm64, 24}, window_case{build::arm64, 16}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Arm64, OddPicture, testing::ValuesIn(odd_pictures(build::arm64)), odd_picture_name);
INSTANTIATE_TEST_SUITE_P(Arm64Package, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::arm64_package, start_with::nothing, ""}), search_case_name);

INSTANTIATE_TEST_SUITE_P(Armhf, Window, testing::Values(window_case{build::armhf, 24}, window_case{build::armhf, 16}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Armhf, OddPicture, testing::ValuesIn(odd_pictures(build::armhf)), odd_picture_name);
INSTANTIATE_TEST_SUITE_P(ArmhfPackage, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::armhf_package, start_with::nothing, ""}), search_case_name);

}  // namespace
