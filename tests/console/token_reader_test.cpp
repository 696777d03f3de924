// The token reader: whole tokens into small buffers, numbers as the console types them.
#include "console/token_reader.h"

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// An in-memory input that closes itself.
struct Entrada {
    std::string texto;
    std::FILE* f;
    // The stream reads texto's own bytes, not a copy, so texto must stay alive and unchanged while
    // f is open; the destructor closes f before the members go.
    explicit Entrada(std::string t) : texto(std::move(t)) {
        f = fmemopen(texto.data(), texto.size(), "r");
    }
    ~Entrada() { std::fclose(f); }
};

TEST(TokenReader, TakesWholeTokensAndKeepsWhatFits) {
    Entrada e("  \t\r\nabcdefgh  xy\n");
    char buf[5] = "????";
    // The result is the token's full length, 8, though only four characters and the terminator fit
    // in buf; a caller can tell a cut token by a result of sizeof buf or more.
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "abcd");
    // The rest of the long token never comes back as a token of its own.
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "xy");
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), LEITURA_FIM);
    EXPECT_STREQ(buf, "xy") << "the end of input leaves the buffer alone";
}

TEST(TokenReader, HugeTokenIsOneToken) {
    Entrada e(std::string(1 << 20, 'z') + " ok");
    char buf[30];
    // All 1048576 characters are counted and consumed while 29 and a terminator are kept, so the
    // next read starts at "ok".
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 1 << 20);
    EXPECT_EQ(std::string(buf), std::string(29, 'z'));
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "ok");
}

struct CasoNumero {
    const char* texto;
    // 1 for a number read, 0 when the next token does not start one, LEITURA_FIM when the input
    // ends first.
    int resultado;
    int valor;         // what valor holds afterwards (it starts at 777)
    const char* resto; // the next token afterwards, or "" for none
};

class Numbers : public testing::TestWithParam<CasoNumero> {};

TEST_P(Numbers, ReadAsTyped) {
    const CasoNumero& c = GetParam();
    Entrada e(c.texto);
    int valor = 777;
    EXPECT_EQ(le_inteiro(e.f, &valor), c.resultado);
    EXPECT_EQ(valor, c.valor);
    char buf[16] = "";
    long n = le_token(e.f, buf, sizeof buf);
    EXPECT_STREQ(n == LEITURA_FIM ? "" : buf, c.resto);
}

// Digits stop at the first other character, which stays unread: "12abc" leaves "abc". A sign
// without digits is consumed, so "-x" leaves "x". Values beyond int are clamped and still count as
// read: 2147483648 gives INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    TokenReader, Numbers,
    testing::Values(CasoNumero{"12abc", 1, 12, "abc"}, CasoNumero{"  -40 x", 1, -40, "x"},
                    CasoNumero{"+7", 1, 7, ""}, CasoNumero{"007", 1, 7, ""},
                    CasoNumero{"abc", 0, 777, "abc"}, CasoNumero{"-x", 0, 777, "x"},
                    CasoNumero{"$MAXPRIM 3", 0, 777, "$MAXPRIM"},
                    CasoNumero{"", LEITURA_FIM, 777, ""}, CasoNumero{" \n\t", LEITURA_FIM, 777, ""},
                    CasoNumero{"-", LEITURA_FIM, 777, ""}, CasoNumero{"2147483647", 1, INT_MAX, ""},
                    CasoNumero{"-2147483648", 1, INT_MIN, ""},
                    CasoNumero{"2147483648", 1, INT_MAX, ""},
                    CasoNumero{"99999999999999999999999999 k", 1, INT_MAX, "k"},
                    CasoNumero{"-99999999999999999999999999", 1, INT_MIN, ""},
                    CasoNumero{"12\r\nS", 1, 12, "S"}));

TEST(TokenReader, DiscardsTheRestOfALine) {
    Entrada e("S rest\nnext line\nlast");
    char buf[8];
    // Takes "S" alone, so the first discard has " rest" and its line end to drop.
    le_token(e.f, buf, sizeof buf);
    EXPECT_TRUE(descarta_linha(e.f));
    EXPECT_TRUE(descarta_linha(e.f)) << "a whole line";
    // "last" is consumed even though the result is false, so no token remains after it.
    EXPECT_FALSE(descarta_linha(e.f)) << "the input ended before a line end";
    EXPECT_EQ(le_token(e.f, buf, sizeof buf), LEITURA_FIM);
}

} // namespace
