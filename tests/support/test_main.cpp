// The main of every test binary: GoogleTest's, with each test framed by a fresh program
// state, so that no test can forget to start from one.
#include <gtest/gtest.h>

#include "support/fresh_state.h"

namespace {

class FreshProgramState : public ::testing::EmptyTestEventListener {
  // Before the fixture is made, and after it is gone: nothing a test leaves behind (a
  // screen over its own definitions, files on a file system of its own) outlives it.
  void OnTestStart(const ::testing::TestInfo&) override { zentory::testing::fresh_program_state(); }
  void OnTestEnd(const ::testing::TestInfo&) override { zentory::testing::fresh_program_state(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramState);
  return RUN_ALL_TESTS();
}
