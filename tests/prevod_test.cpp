/*
 * Runs prevod in memory with an old prefix and a local number as two operands, and checks the text
 * and JSON layouts, the exit status, usage errors and help. RunWith puts the program's name in
 * front of the arguments and returns the status with both outputs. Two helpers are also tested
 * directly: PrintableText, which makes text fit for a terminal, and FdSource, on a real file that
 * shrinks while mapped. The last part gives Run a sink that fails at its first write, to see that
 * the modes report it instead of throwing.
 */
#include "cli/prevod.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fd_stream.h"
#include "tests/prevod_run.h"

namespace prevod {
namespace {

using Outcome = testing_support::Result;
using testing_support::RunWith;

TEST(PrevodTest, JsonGivesTheFiveTextsOfTheStartValues) {
  const Outcome outcome = RunWith({"--json", "--", "0814", "0925"});
  EXPECT_EQ(outcome.Status, kExitKnownPrefix);
  EXPECT_EQ(outcome.Err, "");
  // The whole line is compared, so the order of the members counts, and so do the accented letters
  // written as themselves. 0925 is outside the lengthening bands of 0814 and comes back unchanged.
  EXPECT_EQ(
      outcome.Out,
      R"({"OldUtoLine":"Staré UTO: 0814 - Zlaté Moravce","NewUtoLine":"Nové UTO: 037 - Nitra",)"
      R"("NewPrefix":"037","NewLocalNumber":"0925","InfoLine":"Miestne volania: Nitra, Zlaté Moravce"})"
      "\n");
}

TEST(PrevodTest, TextLayoutHasOneLinePerText) {
  const Outcome outcome = RunWith({"0814", "20001"});
  EXPECT_EQ(outcome.Status, kExitKnownPrefix);
  // The text layout starts with what is to be dialled, the new prefix and number, whereas the JSON
  // starts with the old exchange.
  EXPECT_EQ(outcome.Out,
            "Nová predvoľba: 037\n"
            "Nové číslo: 6320001\n"
            "Staré UTO: 0814 - Zlaté Moravce\n"
            "Nové UTO: 037 - Nitra\n"
            "Miestne volania: Nitra, Zlaté Moravce\n");
}

TEST(PrevodTest, ExitStatusFollowsThePrefixClass) {
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string InfoLine;
  };
  // A prefix that is already new and a mobile one count as known: the status sets apart just those
  // that do not exist. Two empty operands are still two operands, so they get an answer and not
  // the stream mode. The last case has its option after the operands.
  const Case cases[] = {
      {{"--json", "07", "1234567"}, kExitKnownPrefix, "Miestne volania: len v ramci Bratislavy"},
      {{"--json", "048", "1"}, kExitKnownPrefix, "Zadané číslo je už prečíslované"},
      {{"--json", "0905", "1"},
       kExitKnownPrefix,
       "Predvolby mobilnych operatorov sa samozrejme nemenia"},
      {{"--json", "9999", "1"},
       kExitUnknownPrefix,
       "Takato predvolba v SR neexistuje, vložte prosim spravnu predvolbu"},
      {{"--json", "", ""},
       kExitUnknownPrefix,
       "Takato predvolba v SR neexistuje, vložte prosim spravnu predvolbu"},
      {{"0814", "1", "--json"}, kExitKnownPrefix, "Miestne volania: Nitra, Zlaté Moravce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[1]);
    const Outcome outcome = RunWith(c.Args);
    EXPECT_EQ(outcome.Status, c.Status);
    const auto json = nlohmann::json::parse(outcome.Out);
    EXPECT_EQ(json.at("InfoLine"), c.InfoLine);
    // The five members are there for an unknown prefix too, so a reader of the JSON need not test
    // for them.
    EXPECT_EQ(json.size(), 5u);
  }
}

TEST(PrevodTest, DoubleDashLetsALocalNumberStartWithAMinus) {
  const Outcome outcome = RunWith({"--json", "--", "0814", "-20001"});
  EXPECT_EQ(outcome.Status, kExitKnownPrefix);
  // The minus stays part of the local number, which is therefore not lengthened: 20001 alone would
  // have become 6320001.
  EXPECT_EQ(nlohmann::json::parse(outcome.Out).at("NewLocalNumber"), "-20001");

  // A negative number needs no "--": it cannot be an option.
  EXPECT_EQ(RunWith({"--json", "0814", "-20001"}).Out, outcome.Out);

  // The first --json chooses the format; the second, after "--", is an operand and is looked up as
  // a prefix, which does not exist.
  const Outcome dashPrefix = RunWith({"--json", "--", "--json", "1"});
  EXPECT_EQ(dashPrefix.Status, kExitUnknownPrefix);
  EXPECT_EQ(nlohmann::json::parse(dashPrefix.Out).at("NewPrefix"), "");
}

TEST(PrevodTest, UsageErrorsGoToStandardErrorWithStatusTwo) {
  // "-x" fails where "-20001" passes, because a minus before a digit cannot begin an option. An
  // --input without its file and two output forms together are refused as well.
  const std::vector<std::vector<std::string>> cases = {
      // Three operands, a misspelt option, options the mode does not take
      // (no operand and one operand are the stream and the whole number).
      {"0814", "1", "2"},      {"--jsn", "0814", "1"},        {"0814", "-x"},
      {"--e164", "0814", "1"}, {"--input", "f", "0814", "1"}, {"--e164", "--json", "0814 1"},
      {"--table", "0814"},     {"--table", "--e164"},         {"--input"},
      {"--input", "f", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome outcome = RunWith(args);
    EXPECT_EQ(outcome.Status, kExitUsage);
    // Nothing may be written before the arguments are judged, so a caller never takes part of an
    // output for a result.
    EXPECT_EQ(outcome.Out, "");
    EXPECT_NE(outcome.Err.find("Usage"), std::string::npos);
  }
}

TEST(PrevodTest, HelpGoesToStandardOutputWithStatusZero) {
  for (const char* flag : {"--help", "-h"}) {
    const Outcome outcome = RunWith({flag});
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_NE(outcome.Out.find("--json"), std::string::npos);
    EXPECT_EQ(outcome.Err, "");
  }
}

TEST(PrevodTest, JsonEscapesWhatTheLocalNumberBrings) {
  struct Case {
    std::string LocalNumber;
    std::string Escaped;  // as it must appear in the JSON text
  };
  // The unknown prefix 9 leaves the local number as it is, so its bytes reach the JSON writer.
  // Controls are escaped, a byte that is not UTF-8 becomes U+FFFD, and the valid pair C3 A1 stays
  // as it is.
  const Case cases[] = {
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\n\t\x01\x1f", R"("\n\t\u0001\u001f")"},
      {"\xFF"
       "1",
       "\"\xEF\xBF\xBD"
       "1\""},
      {"\xC3\xA1", "\"\xC3\xA1\""},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWith({"--json", "--", "9", c.LocalNumber});
    EXPECT_NE(outcome.Out.find("\"NewLocalNumber\":" + c.Escaped), std::string::npos)
        << outcome.Out;
    EXPECT_TRUE(nlohmann::json::accept(outcome.Out));
  }
}

TEST(PrintableTextTest, ReplacesControlsAndBrokenUtf8) {
  struct Case {
    std::string Text;
    std::string Expected;
  };
  const std::string r = "\xEF\xBF\xBD";
  // Broken UTF-8 gives one replacement for each byte, so F4 90 80 80, above U+10FFFF, gives four.
  // C2 9B is a well-formed control character and gives one for its two bytes. The zero byte needs
  // the explicit length 3, as the literal would otherwise end at it.
  const Case cases[] = {
      {"0925", "0925"},
      {"Šaľa – ok", "Šaľa – ok"},
      {"\x1b[2J", r + "[2J"},
      {"a\rb\x7f", "a" + r + "b" + r},
      {"\xC2\x9B"
       "1",
       r + "1"},                    // C1 control CSI
      {"\xC3", r},                  // truncated sequence
      {"\xC0\xAF", r + r},          // overlong
      {"\xED\xA0\x80", r + r + r},  // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {std::string("a\0b", 3), "a" + r + "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableText(c.Text), c.Expected) << ::testing::PrintToString(c.Text);
  }
  // The text layout never passes a terminal escape through.
  const Outcome outcome = RunWith({"--", "0814", "\x1b]0;x\x07"});
  EXPECT_EQ(outcome.Out.find('\x1b'), std::string::npos);
}

// A file mapped to be read in place and cut shorter under it: reading its
// lost pages gives zeros, not a crash, and CheckInPlace fails the input; what
// is still there checks out.
TEST(FdSourceTest, AMappedFileCutShorterFailsTheInputInsteadOfCrashing) {
  // mkstemp writes the name it chose over the X's, so the path has to be an array that can be
  // changed.
  char path[] = "/tmp/prevod-mapped-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Three pages, because a file cut to one must lose whole pages: the rest of a file's last page
  // reads as zeros anyway, while touching a mapped page beyond the end raises SIGBUS.
  const std::string bytes(3 * page, '7');
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Writing left the offset at the end; the source is to get the descriptor as if newly opened.
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  {
    // The inner block ends the source, and with it the use of the mapping, before the descriptor
    // is closed.
    FdSource source(fd, path);
    source.MapRegularFile();
    const std::string_view view = source.InPlace();
    ASSERT_EQ(view.size(), bytes.size());
    EXPECT_EQ(view[2 * page], '7');
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(page)), 0);
    EXPECT_EQ(view[2 * page + 1], '\0');  // the page is gone: zeros
    // The file now has exactly one page. A check up to its end passes, and one byte more fails,
    // which is how a caller learns that the zeros it read were not data.
    EXPECT_NO_THROW(source.CheckInPlace(page));
    EXPECT_THROW(source.CheckInPlace(page + 1), FileError);
  }
  close(fd);
  unlink(path);
}

}  // namespace
}  // namespace prevod

namespace prevod {
namespace {

// Standard output on a full disk.
class FullSink : public batch::Sink {
 public:
  // The name and ENOSPC together make the message expected below, "standard output: No space left
  // on device".
  void Write(std::string_view /*bytes*/) override { throw FileError("standard output", ENOSPC); }
};

// Every mode tells a failed output with the file and the system's reason and
// exits 2: none ends the program with an exception.
TEST(PrevodTest, AFailedOutputIsToldInEveryMode) {
  // One command for each way of producing output, the help included. They differ in when they
  // first write, so the error can come up at different depths of Run.
  const std::vector<std::vector<std::string>> commands = {{"0814", "20001"},
                                                          {"0814 20001"},
                                                          {"--table"},
                                                          {"--json", "--table"},
                                                          {"-"},
                                                          {"--vcard", "-"},
                                                          {"--csv", "-", "--column", "1"},
                                                          {"--help"}};
  for (const std::vector<std::string>& command : commands) {
    std::vector<const char*> argv = {"prevod"};
    for (const std::string& arg : command) argv.push_back(arg.c_str());
    // A vCard file needs a card.
    batch::StringSource in(command.front() == "--vcard" ? "BEGIN:VCARD\nTEL:0814 20001\nEND:VCARD\n"
                                                        : "0814 20001\n");
    FullSink out;
    std::ostringstream err;
    // An exception that left Run would end the test here, so a returned status already shows that
    // the failure was caught inside.
    const int status = prevod::Run(static_cast<int>(argv.size()), argv.data(),
                                   Streams{.In = in, .Out = out, .Err = err});
    EXPECT_EQ(status, kExitFailure) << command.front();
    EXPECT_NE(err.str().find("prevod: standard output: No space left on device\n"),
              std::string::npos)
        << command.front() << ": " << err.str();
  }
}

}  // namespace
}  // namespace prevod
