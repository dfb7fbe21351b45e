/*
 * Runs small start procedures on a scripted keyboard and judges them by exit code, by the log that
 * step() fills, and by the screen frames kept. Keys are queued before the run starts, since a read
 * that finds the script empty ends the program at once. Control passes from the start procedure to
 * a registered end procedure, or to a new start procedure through restart_at; termination handlers
 * run at the end. Procedures capture nothing, so what they share with a test lives in the step
 * log, in statics or in namespace-level counters, which have to be reset before use.
 */
#include "platform/run/run_control.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "platform/run/termination.h"
#include "run_fixture.h"

namespace zentory::runtime::testing {
namespace {

using terminal::kEnter;
using terminal::kEsc;
using ::testing::ElementsAre;

// PC colour numbers; as an attribute, white on blue is 1 * 16 + 15 = 0x1F.
constexpr int kWhite = 15, kBlue = 1;

// ---- The end of the program and the end procedure. ----

class EndOfProgramTest : public RunTest {};

void end_procedure() {
  step("end");
}

TEST_F(EndOfProgramTest, StartProcedureReturningEndsWithCodeZero) {
  EXPECT_EQ(run([] { step("start"); }), kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("start"));
}

TEST_F(EndOfProgramTest, RegisteredEndProcedureRunsOnceAsTheNewStartProcedure) {
  EXPECT_EQ(run([] {
              set_end_procedure(end_procedure);
              step("start");
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("start", "end"));
}

// The log must hold "end" alone: STOP does not return after Esc, so the step behind it is not
// reached.
TEST_F(EndOfProgramTest, QuitInTheStopPromptRunsTheEndProcedureInsteadOfContinuing) {
  keys_.key(kEsc);
  EXPECT_EQ(run([] {
              set_end_procedure(end_procedure);
              STOP("going");
              step("after the stop");
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("end"));
}

TEST_F(EndOfProgramTest, QuitWithoutEndProcedureEndsWithCodeZero) {
  keys_.key(kEsc);
  EXPECT_EQ(run([] {
              STOP();
              step("after the stop");
            }),
            kExitNormal);
  EXPECT_TRUE(steps().empty());
}

// One Esc is queued, for the one STOP expected. Were the end procedure run a second time, its STOP
// would find no key and the exit code would be kExitScriptEnded.
TEST_F(EndOfProgramTest, SecondEndInsideTheEndProcedureDoesNotRunItAgain) {
  keys_.key(kEsc);
  EXPECT_EQ(run([] {
              set_end_procedure([] {
                step("closing");
                STOP("inside the closing screens");
                step("after the stop");
              });
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("closing"));
}

TEST_F(EndOfProgramTest, EndProcedureRegisteredAgainRunsAgain) {
  EXPECT_EQ(run([] {
              set_end_procedure([] {
                step("closing");
                // The step just logged makes the size 1, so end_procedure is registered. A
                // mistaken second pass would find at least 2 and register nothing, so the test
                // cannot loop.
                if (steps().size() < 2) set_end_procedure(end_procedure);
              });
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("closing", "end"));
}

TEST_F(EndOfProgramTest, FatalErrorWithoutEndProcedureEndsWith255) {
  keys_.key('x');  // the report's key
  EXPECT_EQ(run([] { fatal_error("ERROR IN OPEN", 2, "FILE NOT FOUND"); }), kExitFatal);
}

// The end procedure's normal return decides the exit code: the same error that gives kExitFatal
// with none registered gives kExitNormal here.
TEST_F(EndOfProgramTest, FatalErrorWithEndProcedureRunsItAndEndsWithZero) {
  keys_.key('x');
  EXPECT_EQ(run([] {
              set_end_procedure(end_procedure);
              fatal_error("ERROR IN OPEN", 2, "FILE NOT FOUND");
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("end"));
}

// The registration is used up once the end procedure starts, so a fatal error inside it finds
// nothing more to run and its own code stands.
TEST_F(EndOfProgramTest, FatalErrorInsideTheEndProcedureEndsWith255) {
  keys_.key('x');
  EXPECT_EQ(run([] { set_end_procedure([] { fatal_error("ERROR IN PUT", 5, "ACCESS DENIED"); }); }),
            kExitFatal);
}

TEST_F(EndOfProgramTest, FatalReportShowsOperationCodeAndText) {
  keys_.key('x');
  run([] { fatal_error("ERROR IN OPEN", 2, "FILE NOT FOUND"); });
  const auto* report = frame_showing("ERROR IN OPEN");
  ASSERT_NE(report, nullptr);
  // The row is fixed but the column is not: the text is searched for anywhere in row 13, and the
  // version label in row 10.
  EXPECT_NE(report->text(13).find("Error 2: FILE NOT FOUND"), std::string::npos);
  EXPECT_NE(report->text(10).find(std::string(version_label())), std::string::npos);
}

TEST_F(EndOfProgramTest, UncaughtFailureIsReportedAsFatalError) {
  keys_.key('x');
  EXPECT_EQ(run([] { throw std::runtime_error("broken invariant"); }), kExitFatal);
  EXPECT_NE(frame_showing("broken invariant"), nullptr);
}

TEST_F(EndOfProgramTest, OutOfMemoryIsReportedInWords) {
  keys_.key('x');
  EXPECT_EQ(run([] { throw std::bad_alloc(); }), kExitFatal);
  EXPECT_NE(frame_showing("Not enough memory"), nullptr);
  // The exception's own what() text and the heading for internal errors must both stay off the
  // screen; the user gets the plain sentence instead.
  EXPECT_EQ(frame_showing("bad_alloc"), nullptr);
  EXPECT_EQ(frame_showing("INTERNAL ERROR"), nullptr);
}

// No key is queued, so read_key() itself ends the run. The empty log shows that neither the rest
// of the start procedure nor the registered end procedure ran.
TEST_F(EndOfProgramTest, ScriptRunningOutEndsAtOnceWithoutTheEndProcedure) {
  EXPECT_EQ(run([] {
              set_end_procedure(end_procedure);
              backend().read_key();
              step("after the key");
            }),
            kExitScriptEnded);
  EXPECT_TRUE(steps().empty());
}

TEST_F(EndOfProgramTest, ScriptRunningOutInTheStopPromptEndsAtOnce) {
  EXPECT_EQ(run([] {
              set_end_procedure(end_procedure);
              STOP("waiting");
            }),
            kExitScriptEnded);
  EXPECT_TRUE(steps().empty());
}

// ---- Restart. ----

class RestartTest : public RunTest {};

// Notes whether it was destroyed by the stack unwinding, as an abandoned screen is.
struct AbandonedScreen {
  // A count above zero means an exception is passing through the scope, which is how restart_at is
  // expected to leave it; an ordinary return would log "closed".
  ~AbandonedScreen() { step(std::uncaught_exceptions() > 0 ? "dropped" : "closed"); }
};

// Logs the settings as the new start procedure sees them, the colour in decimal: 0x1F appears as
// "31".
void restarted() {
  step("restarted");
  step(help_file());
  const auto colours = colour_override();
  step(colours ? std::to_string(*colours) : "no override");
}

// "dropped" comes before "restarted", so the old stack is unwound before the new start procedure
// is called. The second restart_at shows that a restarted procedure can restart in turn.
TEST_F(RestartTest, AbandonsActiveProceduresAndCallsTheNewStartProcedure) {
  EXPECT_EQ(run([] {
              AbandonedScreen screen;
              restart_at([] {
                step("restarted");
                restart_at([] { step("again"); });
              });
              step("after the restart");
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("dropped", "restarted", "again"));
}

TEST_F(RestartTest, KeepsHelpFileNameColourOverrideAndEndProcedure) {
  EXPECT_EQ(run([] {
              set_help_file("OTHER.HLP");
              set_colour_override(kWhite, kBlue);
              set_end_procedure(end_procedure);
              restart_at(restarted);
            }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("restarted", "OTHER.HLP", std::to_string(0x1F), "end"));
}

// The shape of the real program: the working cycle registers the closing chain, whose
// "continue" restarts the working cycle.
int cycles = 0;
// Declared ahead because the two procedures name each other.
void closing_chain();
void working_cycle() {
  ++cycles;
  step("cycle");
  set_end_procedure(closing_chain);
}
void closing_chain() {
  step("closing");
  // The first closing sees cycles at 1 and restarts; the second sees 2 and returns, which ends the
  // program.
  if (cycles < 2) restart_at(working_cycle);
}

TEST_F(RestartTest, RestartFromTheEndProcedureBeginsANewCycle) {
  // The counter outlives a run. Left at 2 by an earlier pass, it would reach 3 in the first cycle,
  // and closing_chain would return without restarting.
  cycles = 0;
  EXPECT_EQ(run(working_cycle), kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("cycle", "closing", "cycle", "closing"));
}

// ---- Run state. ----

class RunStateTest : public RunTest {};

TEST_F(RunStateTest, ColourOverrideIsAPcAttribute) {
  // The attribute holds the foreground in bits 0-3, the background in bits 4-6 and blinking in bit
  // 7. For 16 + 14 on 4 that is 0x0E + 0x40 + 0x80 = 0xCE; for 12 on 10 the background keeps 10 &
  // 7 = 2, giving 0x2C.
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  };
  static constexpr Case kCases[] = {
      {7, 0, 0x07},        // light grey on black
      {15, 1, 0x1F},       // white on blue
      {0, 7, 0x70},        // black on light grey
      {16 + 14, 4, 0xCE},  // blinking yellow on red
      {12, 8 + 2, 0x2C},   // a background of 8..15 loses its intensity bit
  };
  // Static so that the lambda can fill it without a capture, and therefore cleared first in case
  // the test is repeated in one process.
  static std::vector<std::optional<std::uint8_t>> seen;
  seen.clear();
  run([] {
    for (const auto& c : kCases) {
      set_colour_override(c.foreground, c.background);
      seen.push_back(colour_override());
    }
    drop_colour_override();
    seen.push_back(colour_override());
  });
  // Five cases and the reading after the drop make 6. This has to be an ASSERT, because the loop
  // below indexes seen and a run cut short would leave it too small.
  ASSERT_EQ(seen.size(), std::size(kCases) + 1);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_EQ(seen[i], kCases[i].attribute) << "case " << i;
  }
  EXPECT_FALSE(seen.back().has_value());
}

TEST_F(RunStateTest, EachRunStartsAfresh) {
  run([] {
    set_colour_override(kWhite, kBlue);
    set_help_file("OTHER");
    // Registers from inside the end procedure, so the first run goes through two end procedures
    // and finishes with "end" in the log.
    set_end_procedure([] { set_end_procedure(end_procedure); });
  });
  // Removes the first run's "end"; one showing up after this would mean that the second run had
  // inherited an end procedure.
  steps().clear();
  terminal::ScriptedBackend second;
  EXPECT_EQ(run_program(second,
                        [] {
                          step(colour_override() ? "override" : "no override");
                          step(help_file());
                        }),
            kExitNormal);
  EXPECT_THAT(steps(), ElementsAre("no override", "ZENTORY.HLP"));
  EXPECT_FALSE(program_running());
}

TEST_F(RunStateTest, HelpFileNameIsCutTo78Characters) {
  static std::string kept;
  run([] {
    set_help_file(std::string(100, 'H'));
    kept = help_file();
  });
  EXPECT_EQ(kept, std::string(78, 'H'));
}

// ---- Termination handlers (closing the data files). ----

class TerminationTest : public RunTest {};

// Handlers stay registered until the next test starts from a fresh program state; these
// count how often they ran.
int files_closed = 0, second_closed = 0;
void closing_files() {
  ++files_closed;
}
void failing_close() {
  throw std::runtime_error("close failed");
}
void second_file() {
  ++second_closed;
}

// The handlers stay registered through all five runs, while the counter is zeroed before each.
// Exactly 1 therefore rules out both a missed call and a double one from the repeated
// registration.
TEST_F(TerminationTest, HandlersRunOnceAtEveryEndOfTheProgram) {
  on_termination(closing_files);
  on_termination(closing_files);  // kept once
  struct Case {
    Procedure start;
    int script_keys;
  };
  const Case cases[] = {
      {[] {}, 0},                                               // the start procedure returns
      {[] { STOP(); }, 1},                                      // quit (Esc below)
      {[] { fatal_error("ERROR IN CLOSE", 5, "DENIED"); }, 1},  // fatal error
      {[] { backend().read_key(); }, 0},                        // the script runs out
      {[] { set_end_procedure([] {}); }, 0},                    // after the end procedure
  };
  for (const auto& c : cases) {
    files_closed = 0;
    terminal::ScriptedBackend keys;
    // Esc serves both cases that need a key: it quits the stop prompt and dismisses the fatal
    // report. With 0 keys, read_key() runs out at once.
    for (int i = 0; i < c.script_keys; ++i) keys.key(kEsc);
    run_program(keys, c.start);
    // c refers to an element of the array, so the pointer difference is the index of the case.
    EXPECT_EQ(files_closed, 1) << "case " << (&c - cases);
  }
}

TEST_F(TerminationTest, AFailingHandlerDoesNotStopTheOthers) {
  on_termination(failing_close);
  on_termination(second_file);
  second_closed = 0;
  // The handler's exception must not change the outcome either: the run still reports a normal
  // end.
  EXPECT_EQ(run([] {}), kExitNormal);
  EXPECT_EQ(second_closed, 1);
}

}  // namespace
}  // namespace zentory::runtime::testing
