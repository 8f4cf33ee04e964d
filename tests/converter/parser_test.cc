// Command-line tokens: joining the arguments into the command string and
// splitting it again.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/capture.h"
#include "converter.h"

namespace {

// One parser call's results; each token is kept with its full stored width, so the blanks after a
// word are compared too.
struct parsed {
  int count;
  std::vector<std::string> tokens;
  std::vector<int> lengths;
  std::string out;  // what went to standard output
};

// Builds a null-terminated argv with "pixmill" as its name and passes it to zargs before parser
// runs; count starts at -1, so a count of 0 in a test comes from parser itself.
parsed parse(std::vector<std::string> args) {
  std::vector<char *> argv{const_cast<char *>("pixmill")};
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  int argc = int(argv.size()) - 1;
  zargs(argc, argv.data());

  OutputCapture out;
  char tokens[15][ptoklen];
  int lengths[15], count = -1;
  parser(tokens, lengths, count, 15);
  parsed p{count, {}, {}, out.finish()};
  // count may exceed the 15 slots, as in TokensBeyondTheStoreAreCountedNotStored, so copying stops
  // at whichever is smaller.
  for (int i = 0; i < count && i < 15; i++) {
    p.tokens.emplace_back(tokens[i], ptoklen);
    p.lengths.push_back(lengths[i]);
  }
  return p;
}

// The expected form of a stored token: the word followed by blanks up to 32 characters.
std::string tok(const std::string &word) { return word + std::string(32 - word.size(), ' '); }

const char kwarn[] = " warning:  command string too long.\n";

TEST(Parser, SevenArguments) {
  parsed p = parse({"a.bin", "out.img", "512", "512", "g", "0.5", "n"});
  EXPECT_EQ(p.count, 7);
  EXPECT_EQ(p.tokens[2], tok("512"));
  EXPECT_EQ(p.lengths[2], 3);
  EXPECT_EQ(p.tokens[6], tok("n"));
  EXPECT_EQ(p.out, "");
}

TEST(Parser, BlanksInsideAndEmptyArguments) {
  parsed p = parse({"512 512", "", "  x  "});
  EXPECT_EQ(p.count, 3);
  EXPECT_EQ(p.tokens[0], tok("512"));
  EXPECT_EQ(p.tokens[1], tok("512"));
  EXPECT_EQ(p.tokens[2], tok("x"));
  EXPECT_EQ(parse({}).count, 0);
  EXPECT_EQ(parse({"   "}).count, 0);
  EXPECT_EQ(parse({""}).count, 0);
}

TEST(Parser, LongWordsAreCutButKeepTheirLength) {
  std::string forty(40, 'w');
  parsed p = parse({forty, "b"});
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.tokens[0], std::string(32, 'w'));
  EXPECT_EQ(p.lengths[0], 40);
}

// The limit falls on the joined string: 100 characters, a blank and 96 more make 197 and pass
// silently, while one more makes 198 and warns, though both words are still kept.
TEST(Parser, CommandStringTooLong) {
  parsed p = parse({std::string(199, 'a'), "never seen"});
  EXPECT_EQ(p.out, kwarn);
  EXPECT_EQ(p.count, 1);
  EXPECT_EQ(p.lengths[0], 199);

  p = parse({std::string(250, 'a')});
  EXPECT_EQ(p.out, kwarn);
  EXPECT_EQ(p.count, 0);  // the word reaches position 200

  p = parse({std::string(100, 'a'), std::string(97, 'b')});  // ends at 198
  EXPECT_EQ(p.out, kwarn);
  EXPECT_EQ(p.count, 2);

  p = parse({std::string(100, 'a'), std::string(96, 'b')});
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.count, 2);
}

TEST(Parser, TokensBeyondTheStoreAreCountedNotStored) {
  std::vector<std::string> many(20, "t");
  parsed p = parse(many);
  EXPECT_EQ(p.count, 20);
  EXPECT_EQ(p.tokens.size(), 15u);
}

}  // namespace
