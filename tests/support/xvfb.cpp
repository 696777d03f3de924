// Starting and stopping Xvfb through the shared process runner.
#include "tests/support/xvfb.h"

#include <stdexcept>

#include "tests/support/process.h"

Xvfb::Xvfb(int width, int height, int depth) {
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // -displayfd 1: the display number comes on standard output once the server takes clients.
    server_ =
        std::make_unique<Child>("Xvfb", "/", std::vector<std::string>{},
                                std::vector<std::string>{"-displayfd", "1", "-screen", "0", screen,
                                                         "-nolisten", "tcp", "-noreset", "-wr"},
                                Streams::pipes_stderr_dropped);
    server_->close_input();
    if (!server_->wait_output("\n", 10000))
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    const std::string number = server_->out().substr(0, server_->out().find('\n'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb gave no display number: " + number);
    name_ = number;
    name_.insert(name_.begin(), ':'); // (":" + string trips a false -Wrestrict in g++ 12)
}

Xvfb::~Xvfb() {
    stop();
}

void Xvfb::stop() {
    server_->terminate(3000); // once it has ended, again is nothing
}
