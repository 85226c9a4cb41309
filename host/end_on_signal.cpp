/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop: the handler writes one byte to a
 * pipe, and a QSocketNotifier on its read end runs signalled, which drains the pipe and calls the
 * end callback. The pipe ends and the earlier handlers are file-level state, which is why only one
 * instance may exist at a time.
 */
#include "host/end_on_signal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// File-level because onSignal receives no object.
int pipeEnds[2] = {-1, -1};
struct sigaction before[std::size(kSignals)];

void onSignal(int) {
    // errno is kept because write may change it under the code that the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    // a full pipe already holds an end to run
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

// A signal ignored when the host started (nohup) stays ignored.
void takeSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &before[i]);
        if (before[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
    }
}

void giveSignalsBack() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &before[i], nullptr);
}

}  // namespace

EndOnSignal::EndOnSignal(std::function<void()> end) : end_(std::move(end)) {
    // Non-blocking, so the handler never waits on a full pipe; if the pipe fails, notifier_ stays
    // null, no signal is taken and the destructor does nothing.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("zelta-host: no orderly end on signals");
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndOnSignal::signalled);
    takeSignals();
}

EndOnSignal::~EndOnSignal() {
    if (!notifier_) return;
    giveSignalsBack();
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void EndOnSignal::signalled() {
    char bytes[16];
    // Reading until empty makes several signals that came before the read produce one call, and
    // stops the notifier from firing again for them.
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    end_();
}
