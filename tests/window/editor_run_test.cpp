// A whole run of the real program in a real window: typed commands, real clicks, the drawing
// on screen and in "desenho.txt", and the exit status.
#include "editor_window.h"

using EditorRun = EditorWindow;

TEST_F(EditorRun, DrawsChangesColourRemovesAndSaves) {
    write_file(dir.file("desenho.txt"), "C 1 1 1 1\nL 9 9 9 9 9\n"); // replaced whole
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(insert('L', 40, 50, 240, 250, 15));
    ASSERT_TRUE(say("C\n12\n", colour_chosen(12) + PROMPT));
    ASSERT_TRUE(insert('R', 400, 300, 300, 200, 12)); // picked right to left, kept so
    ASSERT_TRUE(say("C\n200\n", colour_chosen(200) + PROMPT));
    ASSERT_TRUE(insert('C', 500, 120, 530, 160, 200)); // radius 50
    ASSERT_TRUE(say("R\n", HINT));
    ASSERT_TRUE(pick(40, 50, "Removido: L 40,50,240,250,15\n" + PROMPT));
    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));

    // The window stays through the final pause; a removed line stays on screen.
    const std::uint32_t lightred = rgb_of(12), red200 = rgb_of(200), white = rgb_of(15);
    expect_pixels({
        {40, 50, white, "line: first end"},
        {140, 150, white, "line: middle"},
        {240, 250, white, "line: second end"},
        {300, 200, lightred, "rectangle: top-left"},
        {400, 300, lightred, "rectangle: bottom-right"},
        {350, 200, lightred, "rectangle: top edge"},
        {300, 250, lightred, "rectangle: left edge"},
        {350, 250, 0, "rectangle: inside"},
        {550, 120, red200, "circle: right"},
        {450, 120, red200, "circle: left"},
        {500, 70, red200, "circle: top"},
        {500, 170, red200, "circle: bottom"},
        {500, 120, 0, "circle: centre"},
    });
    screenshot();

    app->close_input(); // the final pause returns at the end of input
    EXPECT_EQ(app->wait_exit(5000), 1);
    const std::string pick_hint = TYPE_PROMPT + HINT;
    EXPECT_EQ(app->out(), START + PROMPT + pick_hint + echo(1, 40, 50) + echo(2, 240, 250) +
                              inserted('L', 40, 50, 240, 250, 15) + PROMPT + COLOUR_PROMPT +
                              colour_chosen(12) + PROMPT + pick_hint + echo(1, 400, 300) +
                              echo(2, 300, 200) + inserted('R', 400, 300, 300, 200, 12) + PROMPT +
                              COLOUR_PROMPT + colour_chosen(200) + PROMPT + pick_hint +
                              echo(1, 500, 120) + echo(2, 530, 160) +
                              inserted('C', 500, 120, 530, 160, 200) + PROMPT + REMOVE + HINT +
                              echo(1, 40, 50) + "Removido: L 40,50,240,250,15\n" + PROMPT +
                              CONFIRM + SAVING + PAUSE);
    EXPECT_EQ(app->err(), "");
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "R 400 300 300 200 12\nC 500 120 50 200\n");
}
