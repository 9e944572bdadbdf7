// The program the Windows installer put in place, under Wine in the
// installer's own prefix (its tests' fixture: tests/windows/installer.sh),
// started from another folder as the Start menu's shortcut starts it: it
// finds its pictures beside itself, shows its frame exactly and ends with 0
// on Esc (the suite of tests/support/program_suites.h).
#include "program_suites.h"

namespace {

INSTANTIATE_TEST_SUITE_P(WindowsInstaller, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::windows_installed, start_with::nothing, ""}), search_case_name);

}  // namespace
