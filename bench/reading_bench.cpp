// A reader packet written to a pseudo-terminal until its value stands in the
// control point's field (the serial port's read, the packet framing, the
// reading's interpretation and the field set), beside the floor: the same
// packet through a pseudo-terminal pair alone, written on one side and read on
// the other. Every reading is timed on its own; prints the medians, the 90th
// percentiles and the ratio of the medians.
//
//   reading_bench [READINGS]   (500 unless given)

#include "bench/control_point_station.h"
#include "support/pseudo_terminal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Probe = ControlPointProbe;
using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, p90 = 0;
};

Figures figures(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 9 / 10]};
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

// Reader one on COM3, a pseudo-terminal; the screen on lot 100 awaiting the
// ear tag. Each packet is an age command ("[I03]"), which fills the age field.
std::vector<double> throughScreen(int readings) {
    testsupport::PseudoTerminal leitor;
    bench::ControlPointStation s(
        {"tests/tracepoint/controlpoint/fixtures/station.sql", "tests/tracepoint/controlpoint/fixtures/reader_input.sql"},
        [&](testsupport::LibraryFixture& lib) {
            lib.writeStationSettings("[Devices]\nCOM3=" + leitor.slavePath() + "\n");
            lib.runSql("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'S', PORTA_LEITOR = 'COM3', "
                       "STRING_INICIO_LEITOR = '[', STRING_FIM_LEITOR = ']', BITS_SEGUNDOS_LEITOR = 9600, "
                       "BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1, TERMINAL_SEM_PORTA_SERIAL = 0");
        });
    if (!s.tela->ComPort->Connected()) fail("the reader's port did not open");
    TRegistroAbate& r = Probe::RegistroAbate(*s.tela);
    r.idLoteAbate = 100;
    r.quantidadeCbLote = 10;
    r.quantidadeCbAbatidaLote = 0;
    Probe::operacaoTela(*s.tela).selecionouLoteAbate = true;
    Probe::CarregaSiglasRastreabilidade(*s.tela, 100);
    Probe::operacaoTela(*s.tela).atalhoAcionado = atalhoBrinco;
    QCoreApplication::processEvents();

    std::vector<double> us;
    for (int i = 0; i < readings + 20; ++i) {
        const QString idade = QString::number(i % 9 + 1);
        const QByteArray pacote = "[I0" + idade.toLatin1() + "]";
        const auto inicio = Clock::now();
        leitor.send(pacote);
        QElapsedTimer limite;
        limite.start();
        while (s.tela->edtIdade->text() != idade) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (limite.elapsed() > 3000) fail("the reading never reached the age field");
        }
        const double t = std::chrono::duration<double, std::micro>(Clock::now() - inicio).count();
        if (i >= 20) us.push_back(t);  // the first ones warm up
    }
    if (!s.falhas.isEmpty()) fail(qPrintable(s.falhas.join('\n')));
    return us;
}

// The floor: the packet written on the master side and read whole on the
// slave side, opened raw as a serial port is.
std::vector<double> ptyAlone(int readings) {
    testsupport::PseudoTerminal par;
    const int fd = ::open(par.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) fail("cannot open the pseudo-terminal's slave");
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    std::vector<double> us;
    char buf[64];
    for (int i = 0; i < readings + 20; ++i) {
        const QByteArray pacote = "[I0" + QByteArray::number(i % 9 + 1) + "]";
        const auto inicio = Clock::now();
        par.send(pacote);
        qsizetype lidos = 0;
        while (lidos < pacote.size()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0) fail("the packet never reached the slave side");
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) lidos += n;
        }
        const double d = std::chrono::duration<double, std::micro>(Clock::now() - inicio).count();
        if (i >= 20) us.push_back(d);
    }
    ::close(fd);
    return us;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int readings = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    const Figures tela = figures(throughScreen(readings));
    const Figures pty = figures(ptyAlone(readings));
    std::printf("%d readings each\n", readings);
    std::printf("packet to the screen's field  median %8.1f us  90th percentile %8.1f us  (aim: median under 1000 us)\n",
                tela.median, tela.p90);
    std::printf("pseudo-terminal alone         median %8.1f us  90th percentile %8.1f us\n", pty.median, pty.p90);
    std::printf("ratio of the medians %.2f\n", tela.median / pty.median);
    return 0;
}
