// zelta-host: the stand-in host application. It loads a plug-in library and
// calls its exports in the host's order: connection text, company, show the
// screen; LibExit before it unloads the library.

#include "host/end_on_signal.h"
#include "host/host_options.h"
#include "host/plugin.h"
#include "hostdb/hostdb.h"
#include "platform/core/program_folder.h"
#include "platform/data/engine.h"
#include "platform/data/user_advice.h"
#include "tools/fakeservice/fake_trace_service.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace {

using DBSyncXEFn = void (*)(void*, void*, const char*);
using SetEmpresaFn = void (*)(double);
using ShowScreenFn = void (*)(void*, std::uintptr_t);
using LibExitFn = void (*)();

// Needs a QApplication; every caller here runs only after main has built one.
void showFailure(const QString& text) {
    QMessageBox::critical(nullptr, "ZELTA", text);
}

// The host shows what leaves an export and goes on, as the host does.
bool callExport(const char* what, const std::function<void()>& call) {
    // Returns true only when the call returns normally; the callers use the result for DBSync and
    // DBSyncXE as whether the connection is made.
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelta-host: %s: %s\n", what, e.what());
        showFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        std::fprintf(stderr, "zelta-host: %s: unknown failure\n", what);
        showFailure("Falha desconhecida");
    }
    return false;
}

// A run that cannot start says why on stderr for a terminal and in a box for a
// desktop launcher, where stderr reaches no one.
int failedStart(const char* why) {
    // Returns 1 so that main can hand the exit code straight on.
    std::fprintf(stderr, "zelta-host: %s\n", why);
    showFailure(QString::fromUtf8(why));
    return 1;
}

// A box needs a display; from a terminal or a script without one, stderr must do.
bool displayAtHand() {
    // A platform other than xcb or wayland counts as a display: QT_QPA_PLATFORM=offscreen gives
    // true with no DISPLAY. When it is unset or names xcb, DISPLAY or WAYLAND_DISPLAY must be
    // non-empty.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.contains("xcb") && !platform.contains("wayland")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Declared here because scheduleEnd's timers use it; it is defined after libraryScreen.
void takeScreenshot(const QString& file);

// The host's own window ends the run when it is closed.
struct CloseWatcher : QObject {
    // Returns false so the close still happens. With quit-on-last-window turned off in main, this
    // is what ends the loop when the host's own window closes.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) QCoreApplication::quit();
        return false;
    }
};

// The label and the layout are owned by window; watcher is a member so it lives as long as the
// window it filters.
struct HostWindow {
    QWidget window;
    CloseWatcher watcher;
    explicit HostWindow(const HostOptions& options) {
        window.setWindowTitle("ZELTA");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("ZELTA - " + options.database));
        window.installEventFilter(&watcher);
    }
    // Relies on the constructor having set the layout; the layout hands the button to the window.
    void addButton(QPushButton* button) { window.layout()->addWidget(button); }
};

// The run ends as when the operator closes the screens: each closes, the loops end, then LibExit.
void endRun(QApplication& app, bool& quitRequested) {
    // Set before anything closes, so a runUntilClosed still waiting for a modal screen to return
    // skips exec: a quit() made before exec starts does not stop a later exec.
    quitRequested = true;
    // Closing each visible top-level widget ends the local loops of modal screens, so their export
    // calls return.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    app.quit();
}

// --quit-after ends the run, the picture first so that it shows what the run came to;
// without it the picture is taken 0.8 s in. Set before a screen shows, since a modal one
// keeps the call until it closes.
void scheduleEnd(QApplication& app, const HostOptions& options, bool& quitRequested) {
    // Zero counts, and ends the run as soon as the loop runs. The lambda keeps references to
    // options and quitRequested, which live in main for the whole run.
    if (options.quitAfterMs >= 0) {
        QTimer::singleShot(options.quitAfterMs, [&app, &options, &quitRequested] {
            if (!options.screenshot.isEmpty()) takeScreenshot(options.screenshot);
            endRun(app, quitRequested);
        });
    } else if (!options.screenshot.isEmpty()) {
        QTimer::singleShot(800, [&options] { takeScreenshot(options.screenshot); });
    }
}

// The host's loop until its window closes (or the run ends), then LibExit; 1 when the connection failed.
int runUntilClosed(QApplication& app, const bool& quitRequested, LibExitFn libExit, bool connected) {
    // LibExit is called on every path that reaches here, connected or not, and before the plug-in
    // is unloaded by its caller.
    if (!quitRequested) app.exec();
    callExport("LibExit", [&] { libExit(); });
    return connected ? 0 : 1;
}

// --library, else the plug-in installed with this program (bin/../lib), else the build tree's.
QString pluginPath(const HostOptions& options, const QString& fileName, const QString& buildFolder) {
    // underProgramFolder returns empty when no installed plug-in is found, which selects the build
    // folder, e.g. ZELTA_TRACEDLOTS_DIR + "/libtracedlots.so".
    if (!options.libraryPath.isEmpty()) return options.libraryPath;
    const QString installed = core::underProgramFolder(QStringLiteral(ZELTA_INSTALLED_LIBRARY_DIR "/") + fileName);
    return installed.isEmpty() ? buildFolder + '/' + fileName : installed;
}

QString userPassword() {
    // Empty when ZELTA_USER_PASSWORD is unset.
    return QString::fromLocal8Bit(qgetenv("ZELTA_USER_PASSWORD"));
}

// tracedlots: the host's own connection, its session rows, DBSync with the
// handle, the host's window until it is closed, then LibExit.
int runTracedlots(QApplication& app, const HostOptions& options, const bool& quitRequested) {
    const QString path = pluginPath(options, "libtracedlots.so", QStringLiteral(ZELTA_TRACEDLOTS_DIR));
    HostWindow host(options);
    try {
        // Opened before the plug-in loads; if it fails, the catch below words the failure through
        // connectAdvice.
        const auto session = openHostSession(options, userPassword());
        // Declared after session, so it is destroyed first: the library is unloaded before the
        // host's connection closes.
        Plugin plugin(path);
        auto dbSync = plugin.function<void (*)(void*, void*, void*)>("DBSync");
        auto libExit = plugin.function<LibExitFn>("LibExit");
        // Written before DBSync hands the connection over, so the rows are there when the library
        // takes it.
        writeSessionParameters(*session, sessionParameters(options));
        // The host's engine goes in the second argument; the first and third are null.
        const bool connected = callExport("DBSync", [&] { dbSync(nullptr, session.get(), nullptr); });
        // find rather than function: a library without this screen still connects and shows the
        // host's window.
        auto showScreen = reinterpret_cast<ShowScreenFn>(plugin.find("Ex_F_LotesRastreadosD7"));
        if (!showScreen) std::fprintf(stderr, "zelta-host: the library has no traced-lots screen yet\n");
        host.window.show();
        const std::uintptr_t flag = options.modal ? 1 : 0;
        // The screen opens only when DBSync returned without an exception.
        if (connected && showScreen) callExport("Ex_F_LotesRastreadosD7", [&] { showScreen(nullptr, flag); });
        return runUntilClosed(app, quitRequested, libExit, connected);
    } catch (const std::exception& e) {
        // the host's own session: told as a library tells its connection
        const QString advice = data::connectAdvice(QString::fromUtf8(e.what()));
        return failedStart(advice.isEmpty() ? e.what() : advice.toUtf8().constData());
    }
}

// For demonstrations: the traceability service's double answers beside the
// host, so a confirmation goes the whole way. Null when it cannot listen.
std::unique_ptr<fakeservice::FakeTraceService> startFakeService(const HostOptions& options) {
    std::unique_ptr<fakeservice::FakeTraceService> service;
    try {
        // Only the constructor failing yields null, and main then exits with 1.
        service = std::make_unique<fakeservice::FakeTraceService>(options.fakeServicePort);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelta-host: fake traceability service: %s\n", e.what());
        return nullptr;
    }
    std::fprintf(stderr, "zelta-host: fake traceability service at %s\n", qPrintable(service->baseUrl()));
    try {
        // Failing to repoint the rows is only reported; the service keeps running with the rows as
        // they were.
        if (pointLocalServiceAt(options, userPassword(), service->baseUrl()) > 0)
            std::fprintf(stderr, "zelta-host: the database's service rows now point at %s\n",
                         qPrintable(service->baseUrl()));
        else
            std::fprintf(stderr, "zelta-host: no service row of the database points at 127.0.0.1; left as they are\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelta-host: the service rows were left as they are: %s\n", e.what());
    }
    return service;
}

// tracepoint: the connection text, the company, the screen (again from the
// host window's button), then LibExit.
int runTracepoint(QApplication& app, const HostOptions& options, const bool& quitRequested) {
    const QString path = pluginPath(options, "libtracepoint.so", QStringLiteral(ZELTA_LIBRARY_DIR));
    HostWindow host(options);
    // Created before the plug-in loads, so the window has its button even if a later step fails.
    auto* openButton = new QPushButton("Ponto de Controle da Rastreabilidade");
    host.addButton(openButton);
    try {
        Plugin plugin(path);
        // DBSyncXE, SetEmpresa and LibExit are required: function throws into the catch below when
        // one is missing, while the screen is only looked up.
        auto dbSync = plugin.function<DBSyncXEFn>("DBSyncXE");
        auto setEmpresa = plugin.function<SetEmpresaFn>("SetEmpresa");
        auto showScreen = reinterpret_cast<ShowScreenFn>(plugin.find("Ex_F_PontoControleRastreabilidade1"));
        auto libExit = plugin.function<LibExitFn>("LibExit");

        // Throws the line-break refusal, which the catch below shows as a failed start.
        const QByteArray text = connectionText(options, userPassword());
        const bool connected = callExport("DBSyncXE", [&] { dbSync(nullptr, nullptr, text.constData()); });
        if (connected) {
            bool ok = false;
            // A company that is not a number, e.g. "A1", skips SetEmpresa without a message; "1"
            // becomes 1.0.
            const double company = options.company.toDouble(&ok);
            if (ok) callExport("SetEmpresa", [&] { setEmpresa(company); });
        }
        const std::uintptr_t flag = options.modal ? 1 : 0;
        // Used both for the first showing and for each click on the host's button.
        auto show = [&] {
            if (!showScreen) {
                std::fprintf(stderr, "zelta-host: the library has no control-point screen yet\n");
                return;
            }
            callExport("Ex_F_PontoControleRastreabilidade1", [&] { showScreen(nullptr, flag); });
        };
        QObject::connect(openButton, &QPushButton::clicked, show);
        host.window.show();
        // When the connection failed the screen is not opened, but the window and its button stay
        // up.
        if (connected) show();
        return runUntilClosed(app, quitRequested, libExit, connected);
    } catch (const std::exception& e) {
        return failedStart(e.what());
    }
}

// Printed for --help and after any error in the command line.
const char* const kUsage =
    "usage: zelta-host tracepoint --db FILE [--user NAME] [--company N] [--modal]\n"
    "                  [--screenshot PNG] [--quit-after MS] [--library PATH]\n"
    "                  [--fake-service PORT]\n"
    "       zelta-host tracedlots --db FILE [--user NAME] [--company N] [--language N] [--modal]\n"
    "                  [--screenshot PNG] [--quit-after MS] [--library PATH]\n"
    "       zelta-host --help\n"
    "\n"
    "  --db FILE            the substitute database; make one with: hostdb create FILE --seed demo\n"
    "  --user NAME          the database user (ZELTA); the password is taken from ZELTA_USER_PASSWORD\n"
    "  --company N          the company the session starts in (1)\n"
    "  --modal              show the library's screen modally\n"
    "  --screenshot PNG     save a picture of the library's screen when the run ends (--quit-after),\n"
    "                       else 0.8 s after the start\n"
    "  --quit-after MS      end the run after MS milliseconds\n"
    "  --library PATH       the plug-in to load (the one installed with this program in ../lib,\n"
    "                       else the one built beside it)\n"
    "  --fake-service PORT  answer as the traceability service on 127.0.0.1:PORT; the database's\n"
    "                       service rows that point at 127.0.0.1 are pointed at PORT\n"
    "  --language N         tracedlots: 1 Portuguese, 2 Spanish, 3 English\n"
    "\n"
    "Station settings: the INI file named by ZELTA_STATION_INI, else\n"
    "$XDG_CONFIG_HOME/zelta/station.ini (~/.config/zelta/station.ini); a regular file readable by\n"
    "its owner only (chmod 600), each section and each key written once:\n"
    "  [Devices]   COM1=/dev/ttyUSB0, LPT1=/dev/usb/lp0: Windows port names to device paths\n"
    "              (a name not listed: COMn is /dev/ttyS<n-1>, LPTn is /dev/usb/lp<n-1>)\n"
    "  [Printing]  DefaultPrinterCommand=lp -o raw: receives a TSPRN job on its standard input\n"
    "  [Security]  RolePasswordFile=FILE: the role password, an owner-only file made by\n"
    "              hostdb create beside the database (ZELTA_ROLE_PASSWORD wins when set)\n"
    "  [Log]       StatementLog=FILE: every statement is appended to it, secrets masked (off)\n"
    "The station's name is ClientName from the environment, unless that is empty, \"Console\" or\n"
    "shorter than 4 characters once its blanks are trimmed: then this computer's host name (its first\n"
    "15 characters). Its letters a-z are upper-cased, other characters kept. Its rows in the database\n"
    "are found by that name: a station named \"L1\" or \"PC1\" is found by the host name.\n"
    "\n"
    "Readers: the station's peripheral row in the database gives a reader its port and the start\n"
    "and stop strings that frame its packets (STRING_INICIO_LEITOR, STRING_FIM_LEITOR): a packet is\n"
    "what lies between a start string and the next stop string, bytes before a start string are\n"
    "dropped; with only a stop string a packet runs up to it; with only a start string, up to the\n"
    "next start string; with neither, each burst the device sends is one packet. A station without\n"
    "a row takes the port's settings from PORT.INI in the temporary folder: Bravolde/ in $TMPDIR\n"
    "when only the user writes there, else Bravolde-<uid>/ (in /tmp when TMPDIR is unset), so each\n"
    "account of the station keeps its own.\n"
    "What each screen's reader sends: the control point's reader (COM1 in the demo plant) ends each\n"
    "reading with \"#\": an ear tag or a command (900000# confirms, F2# arms the ear tag, Gn# gives\n"
    "the genre n). On the demo plant 1055200001000033# and 1055200001000044# (steers) and\n"
    "1055200001000055# (a heifer) read \"Brinco OK\"; then G1# (G3# for the heifer), F10, Down and\n"
    "Enter at the keyboard for the receiving stamp, and 900000# confirms. 1055200001000011# is refused\n"
    "(\"Brinco já foi lido\": slaughtered already), 982000123456789# is unknown (\"D.I.A. Não\n"
    "Localizado!\"). The DIA entry's reader (COM1, 9600 baud, 7 data bits) ends each DIA number\n"
    "with CR LF.\n"
    "A pseudo-terminal stands in for a reader: map the port to a path ([Devices] COM1=/tmp/COM1;\n"
    "scripts/demo.sh maps COM1 to COM4 into its demo folder), start\n"
    "  socat -d -d pty,raw,echo=0,link=/tmp/COM1 STDIO\n"
    "before or after the screen opens, and type the readings there (pty,raw,echo=0,crlf,... sends\n"
    "Enter as CR LF, for the DIA entry). A reader whose device is missing when the screen opens, or\n"
    "goes away while open, is named on the control point's tool bar, and its port opens by itself as\n"
    "soon as the device is there.\n";

// Any argument in any position counts, and it is checked before parsing so that help needs no
// display.
bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// the library's screen: the host's own window is no dialog
QWidget* libraryScreen() {
    // The first visible top-level dialog; the host's window is a plain QWidget, so it is never
    // picked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w)) return w;
    return nullptr;
}

void takeScreenshot(const QString& file) {
    QWidget* screen = libraryScreen();
    // A missing screen and a failed save give the same message.
    if (!screen || !screen->grab().save(file)) std::fprintf(stderr, "zelta-host: no screen to take a picture of\n");
}

}  // namespace

// Exit codes: 0 for help, 2 for a wrong command line, 1 for a run that could not start or whose
// connection failed.
int main(int argc, char** argv) {
    // help needs no display
    if (asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // the command line and the database are checked before the display is needed
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto options = parseHostOptions(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "zelta-host: %s\n%s", qPrintable(error), kUsage);
        return 2;
    }
    // The database file is checked only when no line break was refused, and its failure text takes
    // the same path as the refusal.
    std::string refused = lineBreakRefusal(*options, userPassword()).toStdString();
    try {
        if (refused.empty()) hostdb::checkDatabaseFile(options->database);
    } catch (const std::exception& e) {
        refused = e.what();
    }
    // QApplication is never built without a display, so such a refusal goes to stderr only.
    if (!refused.empty() && !displayAtHand()) {
        std::fprintf(stderr, "zelta-host: %s\n", refused.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // Closing the library's screen alone must not end the run; only the host window's close or
    // endRun does.
    app.setQuitOnLastWindowClosed(false);
    bool quitRequested = false;
    // On a signal, the run ends the way endRun ends it, so LibExit still runs.
    const EndOnSignal endOnSignal([&app, &quitRequested] { endRun(app, quitRequested); });
    if (!refused.empty()) {
        // Armed before the box, so --quit-after also closes a refusal box in scripted runs.
        scheduleEnd(app, *options, quitRequested);
        return failedStart(refused.c_str());
    }
    std::unique_ptr<fakeservice::FakeTraceService> fakeService;
    // Only tracepoint starts the double; fakeService lives until main returns, after the run and
    // LibExit.
    if (options->library == "tracepoint" && options->fakeServicePort > 0) {
        fakeService = startFakeService(*options);
        if (!fakeService) return 1;
    }
    // Set before either run starts, because a modal screen holds the export call until it closes.
    scheduleEnd(app, *options, quitRequested);
    return options->library == "tracedlots" ? runTracedlots(app, *options, quitRequested)
                                            : runTracepoint(app, *options, quitRequested);
}
