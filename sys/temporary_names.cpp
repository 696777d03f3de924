// The save's clean-up on an early end. Every signal reaches the main thread, which runs the save
// (the kit's threads take none), so blocking them there around a step keeps the handlers out of
// it; an end from another thread goes through quick_exit and waits on the step's lock.
#include "drawing_file/limpeza_salvamento.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

#include "console/sinais.h"

namespace {

char nome_pendente[PATH_MAX + 32];
volatile std::sig_atomic_t pendente = 0;
std::mutex trava; // held through a step; taken for good by the early end
sigset_t mascara_anterior;

t_tratadores tratadores; // the ending signals' actions while a save runs

// The process ends right after: the lock is never given back, so no step begins again.
void no_fim_antecipado() {
    trava.lock(); // NOLINT(bugprone-unused-return-value): held until the process is gone
    if (pendente) unlink(nome_pendente);
    pendente = 0;
}

void no_sinal(int sinal) {
    if (pendente) unlink(nome_pendente);
    pendente = 0;
    std::signal(sinal, SIG_DFL);
    std::raise(sinal); // delivered with the default action once this handler returns
}

} // namespace

void salvamento_inicia() {
    static const bool registrado = at_quick_exit(no_fim_antecipado) == 0;
    (void)registrado;
    para_cada_sinal_que_termina(
        [](int sinal) { substitui_se_padrao(tratadores, sinal, no_sinal); });
}

void salvamento_termina() {
    restaura_tratadores(tratadores);
}

void trecho_inicia() {
    sigset_t todos;
    sigfillset(&todos);
    pthread_sigmask(SIG_BLOCK, &todos, &mascara_anterior);
    trava.lock();
}

void trecho_termina() {
    trava.unlock();
    pthread_sigmask(SIG_SETMASK, &mascara_anterior, nullptr);
}

void anota_temporario(const char* nome) {
    const std::size_t n = std::strlen(nome);
    if (n >= sizeof nome_pendente) return;
    std::memcpy(nome_pendente, nome, n + 1);
    pendente = 1;
}

void esquece_temporario() {
    pendente = 0;
}
