// Console reads that a signal interrupts go on; a read that really fails ends the input.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "console/token_reader.h"

namespace {

// An input that hands out its chunks one read at a time; an empty chunk is a failed read with
// the given errno.
struct Script {
    std::vector<std::string> chunks;
    int error;
    std::size_t next = 0, at = 0; // the chunk being read, and how far
};

ssize_t scripted_read(void* cookie, char* buf, size_t size) {
    auto* s = static_cast<Script*>(cookie);
    if (s->next == s->chunks.size()) return 0;
    const std::string& chunk = s->chunks[s->next];
    if (chunk.empty()) {
        ++s->next;
        errno = s->error;
        return -1;
    }
    const std::size_t n = std::min(size, chunk.size() - s->at);
    std::copy_n(chunk.data() + s->at, n, buf);
    s->at += n;
    if (s->at == chunk.size()) {
        ++s->next;
        s->at = 0;
    }
    return static_cast<ssize_t>(n);
}

std::FILE* open_script(Script* s) {
    cookie_io_functions_t io{};
    io.read = scripted_read;
    std::FILE* f = fopencookie(s, "r", io);
    setvbuf(f, nullptr, _IONBF, 0); // each byte is one read, so a failure falls mid-token
    return f;
}

// Every token read until the end, "<end>" for that.
std::vector<std::string> tokens(Script script) {
    std::FILE* f = open_script(&script);
    std::vector<std::string> got;
    char buf[16];
    while (le_token(f, buf, sizeof buf) != LEITURA_FIM)
        got.emplace_back(buf);
    got.emplace_back("<end>");
    std::fclose(f);
    return got;
}

TEST(ConsoleRead, AnInterruptedReadIsTakenUpAgain) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens({{"", "I L\n"}, EINTR}), (V{"I", "L", "<end>"})) << "before a token";
    EXPECT_EQ(tokens({{"I", "", "n", "", "", "s\n", "", "F"}, EINTR}), (V{"Ins", "F", "<end>"}))
        << "within and after tokens";
}

TEST(ConsoleRead, AFailedReadEndsTheInput) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens({{"C 4 ", "", "F S\n"}, EIO}), (V{"C", "4", "<end>"}));
    Script script{{"", "12"}, EIO};
    std::FILE* f = open_script(&script);
    int value = 0;
    EXPECT_EQ(le_inteiro(f, &value), LEITURA_FIM);
    std::fclose(f);
}

TEST(ConsoleRead, NumbersAndLinesGetPastAnInterruption) {
    Script script{{"-", "", "42", "", " rest", "", " of the line\nnext\n"}, EINTR};
    std::FILE* f = open_script(&script);
    int value = 0;
    EXPECT_EQ(le_inteiro(f, &value), 1);
    EXPECT_EQ(value, -42);
    EXPECT_TRUE(descarta_linha(f));
    char buf[8];
    EXPECT_EQ(le_token(f, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "next");
    std::fclose(f);
}

} // namespace
