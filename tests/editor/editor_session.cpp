// The scripted console is a file on stdin; a helper thread plays the mouse, clicking only once
// a pick waits for its press, so each press lands in the pick it is meant for.
#include "editor_session.h"

#include "editor/command_loop.h"
#include "kit/graphics.h"
#include "kit/headless.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

const std::string PROMPT = "Qual operacao deseha realizar (I,C,R,F): ";
const std::string CONFIRM = "Confirma Fim (S/N)? ";
const std::string COLOUR = "Cor - Selecione a nova cor das primitivas: ";
const std::string TYPE = "Inserir - Qual tipo de primitiva (L, R, C): ";
const std::string HINT = "Use o mouse para selecionar os pontos...\n";
const std::string FULL = ">> Limite de primitivas atingido!\n";
const std::string REMOVE = "Remover\n";

std::string point1(int x, int y) {
    return "Selecionando ponto1:  X= " + std::to_string(x) + " Y= " + std::to_string(y) + "\n";
}
std::string point2(int x, int y) {
    return "Selecionando ponto2:  X= " + std::to_string(x) + " Y= " + std::to_string(y) + "\n";
}
std::string picks2(Point a, Point b) {
    return HINT + point1(a.x, a.y) + point2(b.x, b.y);
}

namespace {

void play_mouse(const std::vector<Point>& picks, const std::atomic<bool>& done,
                std::vector<std::string>& faults) {
    std::size_t next = 0;
    auto last_click = std::chrono::steady_clock::now();
    while (!done) {
        // The console is a file, so the loop can only be stuck in a pick: a test that
        // misjudges one fails with a message instead of hanging.
        bool stuck = std::chrono::steady_clock::now() - last_click > std::chrono::seconds(5);
        if (!headless_await_pick(20) && !stuck) continue;
        if (stuck) faults.push_back("no pick seen waiting for 5 s");
        if (next < picks.size()) {
            headless_click(picks[next].x, picks[next].y);
            ++next;
        } else {
            // Keep the loop going so that the test reports the fault instead of hanging.
            faults.push_back("the loop asked for a pick the script does not have");
            headless_click(0, 0);
        }
        last_click = std::chrono::steady_clock::now();
    }
    if (next < picks.size())
        faults.push_back("the loop took only " + std::to_string(next) + " of " +
                         std::to_string(picks.size()) + " scripted picks");
}

} // namespace

Session run_editor(const std::string& console, const std::vector<Point>& picks) {
    TempDir dir;
    write_file(dir.file("console.txt"), console);
    if (!std::freopen(dir.file("console.txt").c_str(), "r", stdin)) ADD_FAILURE() << "no stdin";
    headless_reset();

    Session s;
    std::atomic<bool> done{false};
    testing::internal::CaptureStdout();
    std::thread mouse(play_mouse, std::cref(picks), std::cref(done), std::ref(s.pick_faults));
    s.result = editor_desenho();
    done = true;
    mouse.join();
    s.out = testing::internal::GetCapturedStdout();
    std::freopen("/dev/null", "r", stdin);
    return s;
}
