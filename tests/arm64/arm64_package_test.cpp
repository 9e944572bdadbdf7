// The arm64 package, installed on this machine with dpkg (this program's
// fixture), started from elsewhere (tests/support/program_suites.h).
#include "program_suites.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Arm64Package, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::arm64_package, start_with::nothing, ""}), search_case_name);

}  // namespace
