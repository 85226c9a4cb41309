// zelta-host: the stand-in host application. It loads a plug-in library and
// calls its exports in the host's order: connection text, company, show the
// screen; LibExit before it unloads the library.

#include "host/host_options.h"
#include "host/plugin.h"
#include "platform/data/sqlite/engine.h"
#include "tests/support/fake_trace_service.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {

using DBSyncXEFn = void (*)(void*, void*, const char*);
using SetEmpresaFn = void (*)(double);
using ShowScreenFn = void (*)(void*, std::uintptr_t);
using LibExitFn = void (*)();

// The host shows what leaves an export and goes on, as the host does.
bool callExport(const char* what, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        std::fprintf(stderr, "zelta-host: %s: %s\n", what, e.what());
        QMessageBox::critical(nullptr, "ZELTA", text);
    } catch (...) {
        std::fprintf(stderr, "zelta-host: %s: unknown failure\n", what);
        QMessageBox::critical(nullptr, "ZELTA", "Falha desconhecida");
    }
    return false;
}

QWidget* libraryScreen(QWidget* hostWindow);
void takeScreenshot(QWidget* hostWindow, const QString& file);

// tracedlots: the host's own connection, its session rows, DBSync with the
// handle, the host's window until it is closed, then LibExit.
int runTracedlots(QApplication& app, const HostOptions& options, const bool& quitRequested, bool& pictured) {
    const QString path = options.libraryPath.isEmpty() ? QStringLiteral(ZELTA_TRACEDLOTS_DIR "/libtracedlots.so")
                                                       : options.libraryPath;
    QWidget hostWindow;
    hostWindow.setWindowTitle("ZELTA");
    auto* layout = new QVBoxLayout(&hostWindow);
    layout->addWidget(new QLabel("ZELTA - " + options.database));
    try {
        const auto session = openHostSession(options, QString::fromLocal8Bit(qgetenv("ZELTA_USER_PASSWORD")));
        Plugin plugin(path);
        auto dbSync = plugin.function<void (*)(void*, void*, void*)>("DBSync");
        auto libExit = plugin.function<LibExitFn>("LibExit");
        writeSessionParameters(*session, sessionParameters(options));
        const bool synced = callExport("DBSync", [&] { dbSync(nullptr, session.get(), nullptr); });
        auto showScreen = reinterpret_cast<ShowScreenFn>(plugin.find("Ex_F_LotesRastreadosD7"));
        if (!showScreen) std::fprintf(stderr, "zelta-host: the library has no traced-lots screen yet\n");
        struct CloseWatcher : QObject {
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Close) QCoreApplication::quit();
                return false;
            }
        } watcher;
        hostWindow.installEventFilter(&watcher);
        hostWindow.show();
        const std::uintptr_t flag = options.modal ? 1 : 0;
        if (synced && showScreen) callExport("Ex_F_LotesRastreadosD7", [&] { showScreen(nullptr, flag); });
        // counted from the show: loading and the hand-over may already run the message loop
        if (!options.screenshot.isEmpty())
            QTimer::singleShot(800, [&] {
                if (!pictured) takeScreenshot(&hostWindow, options.screenshot);
                pictured = true;
            });
        if (!quitRequested) app.exec();
        callExport("LibExit", [&] { libExit(); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelta-host: %s\n", e.what());
        return 1;
    }
    return 0;
}

QWidget* libraryScreen(QWidget* hostWindow) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != hostWindow && w->isVisible() && qobject_cast<QDialog*>(w)) return w;
    return nullptr;
}

void takeScreenshot(QWidget* hostWindow, const QString& file) {
    QWidget* screen = libraryScreen(hostWindow);
    if (!screen || !screen->grab().save(file)) std::fprintf(stderr, "zelta-host: no screen to take a picture of\n");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QString error;
    const auto options = parseHostOptions(app.arguments().mid(1), &error);
    if (!options) {
        std::fprintf(stderr, "zelta-host: %s\n", qPrintable(error));
        std::fprintf(stderr, "usage: zelta-host tracepoint --db FILE [--user NAME] [--company N] [--modal]\n"
                             "                  [--screenshot PNG] [--quit-after MS] [--library PATH]\n"
                             "                  [--fake-service PORT]\n"
                             "       zelta-host tracedlots --db FILE [--user NAME] [--company N] [--language N] [--modal]\n"
                             "                  [--screenshot PNG] [--quit-after MS] [--library PATH]\n"
                             "The user's password is taken from ZELTA_USER_PASSWORD.\n");
        return 2;
    }
    if (options->library == "tracedlots") {
        bool quitRequested = false;
        bool pictured = options->screenshot.isEmpty();
        if (options->quitAfterMs >= 0) {
            QTimer::singleShot(options->quitAfterMs, [&] {
                // a slow start must not cost the picture asked for
                if (!pictured) takeScreenshot(nullptr, options->screenshot);
                pictured = true;
                quitRequested = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) w->close();
                app.quit();
            });
        }
        return runTracedlots(app, *options, quitRequested, pictured);
    }
    const QString path = options->libraryPath.isEmpty()
                             ? QStringLiteral(ZELTA_LIBRARY_DIR "/libtracepoint.so")
                             : options->libraryPath;

    // For demonstrations: the traceability service's test double answers
    // beside the host, so a confirmation goes the whole way.
    std::unique_ptr<testsupport::FakeTraceService> fakeService;
    if (options->fakeServicePort > 0) {
        try {
            fakeService = std::make_unique<testsupport::FakeTraceService>(options->fakeServicePort);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zelta-host: fake traceability service: %s\n", e.what());
            return 1;
        }
        std::fprintf(stderr, "zelta-host: fake traceability service at %s\n", qPrintable(fakeService->baseUrl()));
    }

    QWidget hostWindow;
    hostWindow.setWindowTitle("ZELTA");
    auto* layout = new QVBoxLayout(&hostWindow);
    layout->addWidget(new QLabel("ZELTA - " + options->database));
    auto* openButton = new QPushButton("Ponto de Controle da Rastreabilidade");
    layout->addWidget(openButton);

    bool quitRequested = false;
    if (options->quitAfterMs >= 0) {
        QTimer::singleShot(options->quitAfterMs, [&] {
            quitRequested = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
            app.quit();
        });
    }
    if (!options->screenshot.isEmpty())
        QTimer::singleShot(800, [&] { takeScreenshot(&hostWindow, options->screenshot); });

    try {
        Plugin plugin(path);
        auto dbSync = plugin.function<DBSyncXEFn>("DBSyncXE");
        auto setEmpresa = plugin.function<SetEmpresaFn>("SetEmpresa");
        auto showScreen = reinterpret_cast<ShowScreenFn>(plugin.find("Ex_F_PontoControleRastreabilidade1"));
        auto libExit = plugin.function<LibExitFn>("LibExit");

        const QByteArray text = connectionText(*options, QString::fromLocal8Bit(qgetenv("ZELTA_USER_PASSWORD")));
        const bool connected = callExport("DBSyncXE", [&] { dbSync(nullptr, nullptr, text.constData()); });
        if (connected) {
            bool ok = false;
            const double company = options->company.toDouble(&ok);
            if (ok) callExport("SetEmpresa", [&] { setEmpresa(company); });
        }
        const std::uintptr_t flag = options->modal ? 1 : 0;
        auto show = [&] {
            if (!showScreen) {
                std::fprintf(stderr, "zelta-host: the library has no control-point screen yet\n");
                return;
            }
            callExport("Ex_F_PontoControleRastreabilidade1", [&] { showScreen(nullptr, flag); });
        };
        QObject::connect(openButton, &QPushButton::clicked, show);
        // the host's own window ends the run when it is closed
        struct CloseWatcher : QObject {
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Close) QCoreApplication::quit();
                return false;
            }
        } watcher;
        hostWindow.installEventFilter(&watcher);
        hostWindow.show();
        if (connected) show();

        if (!quitRequested) app.exec();
        callExport("LibExit", [&] { libExit(); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelta-host: %s\n", e.what());
        return 1;
    }
    return 0;
}
