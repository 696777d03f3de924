// The drawing file's lines are printf's bytes exactly, for any field value and in a large drawing.
#include "drawing_file/primitive_line.h"
#include "drawing_file/salva_prim.h"
#include "run/run_globals.h"
#include "tests/support/test_support.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the line must be, by the file's definition.
std::string printf_line(const t_primitivas& p) {
    char buf[128];
    int n = 0;
    if (p.tipo == 'L' || p.tipo == 'R')
        n = std::snprintf(buf, sizeof buf, "%c %d %d %d %d %d\n", p.tipo, p.x1, p.y1, p.x2, p.y2,
                          p.c);
    if (p.tipo == 'C')
        n = std::snprintf(buf, sizeof buf, "%c %d %d %d %d\n", p.tipo, p.x1, p.y1, p.r, p.c);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string formatted(const t_primitivas& p) {
    char buf[TAM_LINHA_MAX];
    return std::string(buf, formata_primitiva(buf, p));
}

TEST(DrawingFileLine, SameBytesAsPrintfForEveryKindOfValue) {
    const int values[] = {0,   1,   -1,  9,       10,         -10,     99,      100,
                          639, 479, 255, 1000000, -999999999, INT_MAX, INT_MIN, INT_MIN + 1};
    for (char kind : {'L', 'R', 'C'}) {
        for (int v : values) {
            // Each field in turn takes the value; the others vary too.
            const t_primitivas cases[] = {
                {kind, v, 1, 2, 3, 4, 5}, {kind, 7, v, 2, 3, 4, 5}, {kind, 7, 1, v, 3, 4, 5},
                {kind, 7, 1, 2, v, 4, 5}, {kind, 7, 1, 2, 3, v, 5}, {kind, 7, 1, 2, 3, 4, v},
                {kind, v, v, v, v, v, v},
            };
            for (const t_primitivas& p : cases)
                EXPECT_EQ(formatted(p), printf_line(p)) << kind << " with " << v;
        }
    }
}

TEST(DrawingFileLine, TheLongestLineFits) {
    const t_primitivas p{'L', INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, INT_MIN};
    EXPECT_EQ(formatted(p).size(), TAM_LINHA_MAX);
}

TEST(DrawingFileLine, RecordsWithoutALineGiveNothing) {
    for (char kind : {'X', '\0', 'l', 'c', 'r', 'Z'})
        EXPECT_EQ(formatted({kind, 1, 2, 3, 4, 5, 6}), "") << int(kind);
}

// A large drawing, most of its lines of the longest kind, so that the text fills the room kept
// for it: the file is its lines one after another.
TEST(DrawingFileLine, ALargeDrawingIsTheConcatenationOfItsLines) {
    std::vector<t_primitivas> table;
    std::string expected;
    for (int i = 0; i < 30000; ++i) {
        const char kind = "LRCLX"[i % 5];
        const int big = i % 3 == 0 ? INT_MIN + i : INT_MAX - i;
        const t_primitivas p{kind, big, -i, i, big, i % 7, i % 256};
        table.push_back(p);
        expected += printf_line(p);
    }
    TempDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    TP = table.data();
    MaxPrim = static_cast<int>(table.size());
    salva_prim(MaxPrim);
    TP = nullptr;
    std::filesystem::current_path(old);
    const std::string got = read_file(dir.file("desenho.txt"));
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

} // namespace
