// The token reader: whole tokens into small buffers, numbers as the console types them.
#include "console/token_reader.h"

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace {

// An in-memory input that closes itself.
struct Input {
    std::string text;
    std::FILE* f;
    explicit Input(std::string t) : text(std::move(t)) {
        f = fmemopen(text.data(), text.size(), "r");
    }
    ~Input() { std::fclose(f); }
};

TEST(TokenReader, TakesWholeTokensAndKeepsWhatFits) {
    Input e("  \t\r\nabcdefgh  xy\n");
    char buf[5] = "????";
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "abcd");
    // The rest of the long token never comes back as a token of its own.
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "xy");
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), LEITURA_FIM);
    EXPECT_STREQ(buf, "xy") << "the end of input leaves the buffer alone";
}

TEST(TokenReader, HugeTokenIsOneToken) {
    Input e(std::string(1 << 20, 'z') + " ok");
    char buf[30];
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 1 << 20);
    EXPECT_EQ(std::string(buf), std::string(29, 'z'));
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "ok");
}

struct NumberCase {
    const char* text;
    int result;
    int value;        // what the target holds afterwards (it starts at 777)
    const char* rest; // the next token afterwards, or "" for none
};

class Numbers : public testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, ReadAsTyped) {
    const NumberCase& c = GetParam();
    Input e(c.text);
    int value = 777;
    EXPECT_EQ(le_inteiro(e.f, &value), c.result);
    EXPECT_EQ(value, c.value);
    char buf[16] = "";
    long n = le_token(e.f, buf, sizeof buf);
    EXPECT_STREQ(n == LEITURA_FIM ? "" : buf, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    TokenReader, Numbers,
    testing::Values(NumberCase{"12abc", 1, 12, "abc"}, NumberCase{"  -40 x", 1, -40, "x"},
                    NumberCase{"+7", 1, 7, ""}, NumberCase{"007", 1, 7, ""},
                    NumberCase{"abc", 0, 777, "abc"}, NumberCase{"-x", 0, 777, "x"},
                    NumberCase{"$MAXPRIM 3", 0, 777, "$MAXPRIM"},
                    NumberCase{"", LEITURA_FIM, 777, ""}, NumberCase{" \n\t", LEITURA_FIM, 777, ""},
                    NumberCase{"-", LEITURA_FIM, 777, ""}, NumberCase{"2147483647", 1, INT_MAX, ""},
                    NumberCase{"-2147483648", 1, INT_MIN, ""},
                    NumberCase{"2147483648", 1, INT_MAX, ""},
                    NumberCase{"99999999999999999999999999 k", 1, INT_MAX, "k"},
                    NumberCase{"-99999999999999999999999999", 1, INT_MIN, ""},
                    NumberCase{"12\r\nS", 1, 12, "S"}),
    [](const auto& info) { return case_name(info.index, info.param.text); });

TEST(TokenReader, DiscardsTheRestOfALine) {
    Input e("S rest\nnext line\nlast");
    char buf[8];
    le_token(e.f, buf, sizeof buf);
    EXPECT_TRUE(descarta_linha(e.f));
    EXPECT_TRUE(descarta_linha(e.f)) << "a whole line";
    EXPECT_FALSE(descarta_linha(e.f)) << "the input ended before a line end";
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), LEITURA_FIM);
}

// Each prompt is on standard output before a read of standard input that waits, on a pipe too:
// also when the answers before it left bytes of their line to skip first. A prompt whose answer
// came ahead is written with the next one.
TEST(TokenReader, EachPromptIsOutBeforeAReadThatWaits) {
    Child dialogue(
        [] {
            char answer[8];
            for (const char* prompt : {"A? ", "B? ", "C? "}) {
                std::printf("%s", prompt);
                if (le_token(stdin, answer, sizeof answer) == LEITURA_FIM) return 1;
                std::printf("[%s]", answer);
            }
            std::printf("\n");
            return 0;
        },
        ".");
    ASSERT_TRUE(dialogue.wait_output("A? ", 5000)) << dialogue.out();
    ASSERT_TRUE(dialogue.write("1 2\n")); // B's answer with A's; C's read skips the line end
    ASSERT_TRUE(dialogue.wait_output("A? [1]B? [2]C? ", 5000)) << dialogue.out();
    ASSERT_TRUE(dialogue.write("3\n"));
    EXPECT_EQ(dialogue.wait_exit(5000), 0);
    EXPECT_EQ(dialogue.out(), "A? [1]B? [2]C? [3]\n");
}

} // namespace
