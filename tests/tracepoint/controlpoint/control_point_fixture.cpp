/*
 * Sets up and tears down each control point test: the library on its database, the station, the
 * fixed clock, TMPDIR and the exception handler. It also reaches into the screen's state and runs
 * queries on the library's connection. The constructor changes process-wide settings, and the
 * destructor puts them back after first destroying the screen, so no routine of the screen runs
 * against restored settings. Every exception the guard reports is collected as text in falhas, and
 * the show helpers check that list.
 */
#include "tests/tracepoint/controlpoint/control_point_fixture.h"
#include "support/control_point_probe.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QDateTime>
#include <QLabel>

// The member initialisers build lib from the SQL files first, so lib.dir already exists when
// TMPDIR is pointed at it.
ControlPointFixture::ControlPointFixture(const QStringList& arquivos, Ambiente ambiente)
    : lib(arquivos), ambiente_(ambiente) {
    if (ambiente_.tmpdir) {
        // The previous value is kept so the destructor can put it back.
        anteriorTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", lib.dir.path().toUtf8());
    }
    if (ambiente_.estacao) {
        setStationEnvironment({[] { return QStringLiteral("ESTACAO1"); }, [] { return QStringLiteral("PC01"); }});
        // the clock runs mid-morning: the lots are stored at midnight of the day
        core::setClock([] { return core::toTDateTime(QDateTime(QDate(2024, 3, 15), QTime(8, 30))); });
        // The database gets the same instant as the clock, so dates the screen reads from SQL
        // match dates it computes locally.
        lib.runSql("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-03-15 08:30:00')");
    }
    // Every exception the guard reports is stored as text instead of being shown. The previous
    // handler is kept so the destructor can reinstate it.
    anteriorTratador = ui::SetExceptionHandler([this](const std::exception& e) { falhas << core::exceptionText(e); });
}

ControlPointFixture::~ControlPointFixture() {
    // The screen goes first, while the collecting handler, the library and the fixed clock are all
    // still in place for whatever its destruction runs.
    tela.reset();
    ui::SetExceptionHandler(anteriorTratador);
    // FinalizaBiblioteca runs only when the library is still up.
    if (Global_Library) FinalizaBiblioteca();
    if (ambiente_.estacao) {
        core::resetClock();
        resetStationEnvironment();
    }
    if (ambiente_.tmpdir) qputenv("TMPDIR", anteriorTmp);
}

std::unique_ptr<ControlPointFixture::Tela> ControlPointFixture::novaTela() const {
    // The new screen is not stored in tela, and the caller owns it.
    auto t = std::make_unique<Tela>(LibraryApplication());
    t->Show();
    return t;
}

ControlPointFixture::Tela& ControlPointFixture::mostra() {
    tela = novaTela();
    return *tela;
}

ControlPointFixture::Tela& ControlPointFixture::abre() {
    mostra();
    // falhas is never cleared, so this checks every failure since construction, not just those of
    // this show.
    semFalhas();
    return *tela;
}

// When nothing has the focus, keys are sent to the form itself.
QWidget* ControlPointFixture::alvo() const { return tela->ActiveControl() ? tela->ActiveControl() : tela.get(); }

TRegistroAbate& ControlPointFixture::registro() const {
    return ControlPointProbe::RegistroAbate(*tela);
}
TOperacao& ControlPointFixture::operacao() const {
    return ControlPointProbe::operacaoTela(*tela);
}
TParametros& ControlPointFixture::parametros() const {
    return ControlPointProbe::Parametros(*tela);
}
std::int32_t& ControlPointFixture::estado() const {
    // This is a reference into the screen's operation, so a test that writes through it changes
    // the screen's field state directly.
    return operacao().atalhoAcionado;
}
QString ControlPointFixture::mensagem() const {
    return tela->lblMensagem->text();
}
QColor ControlPointFixture::corMensagem() const {
    return tela->lblMensagem->palette().color(QPalette::WindowText);
}

void ControlPointFixture::escolheLoteComCabecas(double lote, const core::Variant& cabecas,
                                                const core::Variant& abatidas) const {
    TRegistroAbate& r = registro();
    r.idLoteAbate = lote;
    r.quantidadeCbLote = cabecas;
    r.quantidadeCbAbatidaLote = abatidas;
    // The flag is what marks the lot as chosen. Setting the fields alone would leave the screen
    // still waiting for a lot.
    operacao().selecionouLoteAbate = true;
}

void ControlPointFixture::parametros(const QString& colunas, const QString& valores) const {
    // The lists are spliced in as given. For example, ", X, Y" and ", 1, 'A'" produce INSERT ...
    // (CODIGO_EMPRESA, X, Y) VALUES (1, 1, 'A').
    sql("INSERT INTO ZELTA_PEC.PARAMETROS (CODIGO_EMPRESA" + colunas + ") VALUES (1" + valores + ")");
}

core::Variant ControlPointFixture::valor(const QString& select) const {
    data::Query q(Global_Library->DBXConnection);
    q.SQL.SetText(select);
    q.Open();
    // Only the first column of the first row is read. An empty result gives Null rather than an
    // error.
    return q.IsEmpty() ? core::Variant::Null() : q.Fields(0).Value();
}

QStringList ControlPointFixture::linhas(const QString& select) const {
    data::Query q(Global_Library->DBXConnection);
    q.SQL.SetText(select);
    q.Open();
    QStringList r;
    for (; !q.Eof(); q.Next()) {
        QStringList valores;
        // Every field is read as a string, so Null and numeric values come out in the dataset's
        // text form.
        for (int i = 0; i < q.FieldCount(); ++i) valores << q.Fields(i).AsString();
        r << valores.join(' ');
    }
    return r;
}
