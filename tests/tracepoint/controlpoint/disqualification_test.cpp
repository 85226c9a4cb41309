/*
 * These tests drive the slaughter screen's disqualification logic through ControlPointProbe,
 * against a database seeded from disqualification.sql. They cover which checks a lot's destination
 * counts, how age, chronology, sex, received sex and breed set each anomaly item's flag, and how
 * fields are painted from those flags. The fixture connects, builds the screen and gives each
 * check its motive. lote() then fills the lot and destination and reloads check settings and
 * permit counts, and animal() marks an ear tag as read with its DIA data. Most tests therefore
 * call lote() or loteUE() before animal() and before the evaluation they assert on.
 */
#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/exception.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Probe = ControlPointProbe;
using core::Variant;

// A shared Null value. It is the default for the optional destination settings in lote() and the
// "no value" entry in the case tables.
const Variant nulo = Variant::Null();

// The colours a field shows: red with white text when a counting check
// failed, the button face with blue text otherwise.
enum class Cor { Vermelha, Neutra };

// Reads the panel's Window and WindowText roles. The red-on-white pair returns Vermelha at once.
// Any other pair is expected to be the neutral one and still returns Neutra, so a stray colour
// shows up as a failure naming the widget rather than as a third value.
Cor corDoPainel(const QWidget* w) {
    const QPalette& p = w->palette();
    if (p.color(QPalette::Window) == QColor(Qt::red) && p.color(QPalette::WindowText) == QColor(Qt::white))
        return Cor::Vermelha;
    EXPECT_EQ(p.color(QPalette::Window), QColor(240, 240, 240)) << w->objectName().toStdString();
    EXPECT_EQ(p.color(QPalette::WindowText), QColor(Qt::blue)) << w->objectName().toStdString();
    return Cor::Neutra;
}

// The same classification for an editing control, read from the Base and Text roles, because an
// editor paints its background there rather than in Window.
Cor corDoControle(const QWidget* w) {
    const QPalette& p = w->palette();
    if (p.color(QPalette::Base) == QColor(Qt::red) && p.color(QPalette::Text) == QColor(Qt::white))
        return Cor::Vermelha;
    EXPECT_EQ(p.color(QPalette::Base), QColor(240, 240, 240)) << w->objectName().toStdString();
    EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::blue)) << w->objectName().toStdString();
    return Cor::Neutra;
}

// Panel and control must agree.
Cor corDoCampo(const QWidget* painel, const QWidget* controle) {
    // The panel's colour is taken as the answer and the control is checked against it, so a field
    // where only one of the two was painted fails on the control's name.
    const Cor c = corDoPainel(painel);
    EXPECT_EQ(corDoControle(controle), c) << controle->objectName().toStdString();
    return c;
}

// Turns a case's expected flag into a Cor so it can be compared with corDoCampo directly.
Cor cor(bool vermelha) { return vermelha ? Cor::Vermelha : Cor::Neutra; }

// Collects a combo's displayed texts in row order. Tests compare the whole list, so both the count
// and the order of lookup rows matter.
QStringList itens(const QComboBox* lookup) {
    QStringList t;
    for (int i = 0; i < lookup->count(); ++i) t << lookup->itemText(i);
    return t;
}

// Every test starts from a connected database and a freshly built screen whose checks already
// carry their motives. The fixture opens no station and no temporary directory.
class Disqualification : public ControlPointFixture {
protected:
    Disqualification()
        : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/disqualification.sql"},
                              {.estacao = false, .tmpdir = false}) {
        conecta();
        tela = std::make_unique<Tela>(LibraryApplication());
        // the checks' motives, as the parameters give them at show
        A().DIA.siglaMotivo = "B#D.I.A.";
        // Sex, age and breed each get their own motive. The received-sex check gets one distinct
        // from the DIA sex motive, so the two sex items can be told apart.
        A().sexo.siglaMotivo = "S#D.I.A.";
        A().idade.siglaMotivo = "I#D.I.A.";
        A().raca.siglaMotivo = "R#D.I.A.";
        A().sexoRecebimento.siglaMotivo = "S#RECEB";
    }
    // These accessors reach through the probe into the screen's parameters and slaughter record.
    // A() is the record's anomaly set, so a write through any of them changes the state the
    // evaluations read.
    TParametros& P() { return Probe::Parametros(*tela); }
    TRegistroAbate& R() { return Probe::RegistroAbate(*tela); }
    TAnomalia& A() { return R().anomalias; }

    // The lot as lot choice leaves it: its destination, the motives it counts
    // and its permits' head counts.
    void lote(double idLote, const char* sigla, const Variant& exigencia = nulo, const Variant& mesMaximo = nulo,
              const Variant& motivoCronologia = nulo) {
        // Only the record is written here. Nothing is recalculated until the two loads below run.
        R().idLoteAbate = idLote;
        R().destino.siglaDestinoAbate = QString::fromUtf8(sigla);
        R().destino.exigenciaCronologia = exigencia;
        R().destino.mesMaximoCronologia = mesMaximo;
        R().destino.motivoDesclassCronologia = motivoCronologia;
        // The destination must be set before this load, because the check settings depend on it
        // (see DestinationDecidesWhichChecksCount). The permit counts are then reloaded for the
        // new lot.
        Probe::CarregaValidacaoAnomalias(*tela);
        Probe::CarregaFaixasGta(*tela);
    }
    // Lot 100 to UE, with requirement 1, maximum month 30 and motive CRON30. Per the first test
    // this destination counts every check and switches the form to DIA.
    void loteUE() { lote(100, "UE", 1, 30, "CRON30"); }

    // An accepted ear tag with what its DIA says.
    void animal(const Variant& idDia, const Variant& sexo, const Variant& meses, const Variant& classe,
                const Variant& raca) {
        // Marks an ear tag as accepted. With this false the typed age code is not read at all (see
        // TypedAgeCodeReadsItsClass).
        Probe::operacaoTela(*tela).leuBrinco = true;
        R().DIA.idDIA = idDia;
        R().DIA.sexo.value = sexo;
        R().DIA.idade.meses = meses;
        R().DIA.idade.idFaixa = classe;
        R().DIA.Raca.idRaca = raca;
        // The record's age months are set equal to the DIA's, so an evaluation sees the same
        // figure whichever of the two it reads.
        R().idade.meses = meses;
    }

    // Returns the numbers stored under key 10 of CLAUSULA_IN, in ascending order. That key is
    // where CarregaGenerosDaIdade leaves the genres an age class admits.
    QStringList chave10() const {
        return linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 10 ORDER BY NUMERO");
    }
};

// Fields of each case: lot id, destination, chronology motive, the six expected validar flags and
// the classification form. UE counts every check and gives form DIA. Destinations that do not
// count the DIA check give GTA. A Null lot or an empty destination leaves every check off and the
// form at ANTES.
TEST_F(Disqualification, DestinationDecidesWhichChecksCount) {
    struct Caso {
        Variant lote;
        const char* sigla;
        Variant motivoCronologia;
        bool dia, sexo, recebimento, idade, raca, cronologia;
        const char* forma;
    };
    const Caso casos[] = {
        {100.0, "UE", "CRON30", true, true, true, true, true, true, "DIA"},
        {100.0, "MI", nulo, false, false, false, false, false, false, "GTA"},
        // counts the sex only; its chronology motive is kept but not counted
        {100.0, "CN", "CRONX", false, true, false, false, false, false, "GTA"},
        // an inactive motive never counts
        {100.0, "VE", "VELHO", false, false, false, false, false, false, "GTA"},
        // without a lot or a destination nothing counts and the form stays
        {nulo, "UE", "CRON30", false, false, false, false, false, false, "ANTES"},
        {100.0, "", "CRON30", false, false, false, false, false, false, "ANTES"},
    };
    for (const Caso& c : casos) {
        const std::string id = std::string(c.sigla) + " lot " + c.lote.toString().toStdString();
        // Every item is forced true before each load. A false afterwards therefore proves the load
        // cleared it, rather than carrying over a previous case's value.
        for (TAnomaliaItem* i : {&A().DIA, &A().sexo, &A().sexoRecebimento, &A().idade, &A().raca, &A().cronologia})
            i->validar = true;
        // validarPreAbate starts false and the form starts at ANTES, so the assertions show what
        // the load itself writes. validarPreAbate ends true in every case, even those without a
        // lot.
        A().validarPreAbate = false;
        A().formaClassificacao = "ANTES";
        R().idLoteAbate = c.lote;
        R().destino.siglaDestinoAbate = QString::fromUtf8(c.sigla);
        R().destino.motivoDesclassCronologia = c.motivoCronologia;
        Probe::CarregaValidacaoAnomalias(*tela);
        EXPECT_TRUE(A().validarPreAbate) << id;
        EXPECT_EQ(A().DIA.validar, c.dia) << id;
        EXPECT_EQ(A().sexo.validar, c.sexo) << id;
        EXPECT_EQ(A().sexoRecebimento.validar, c.recebimento) << id;
        EXPECT_EQ(A().idade.validar, c.idade) << id;
        EXPECT_EQ(A().raca.validar, c.raca) << id;
        EXPECT_EQ(A().cronologia.validar, c.cronologia) << id;
        EXPECT_EQ(A().formaClassificacao, c.forma) << id;
    }
}

TEST_F(Disqualification, PermitCountsOfTheLotCountEachPermitOnceAndEmptyAsZero) {
    lote(100, "CN");
    // permit 501 feeds two corrals of the lot; the other lot's permit stays out
    EXPECT_EQ(R().Gta.qtdMacho, 10);
    EXPECT_EQ(R().Gta.qtdFemea, 5);
    EXPECT_EQ(R().Gta.qtdDIAGTA, 3);

    // 77 is planted so that the zeros below prove lot 200, which has no permits, resets the counts
    // instead of keeping the old values.
    R().Gta.qtdMacho = 77;
    lote(200, "MI");
    EXPECT_EQ(R().Gta.qtdMacho, 0);
    EXPECT_EQ(R().Gta.qtdFemea, 0);
    EXPECT_EQ(R().Gta.qtdDIAGTA, 0);
}

// Mode 2 compares the typed age code with the DIA's class. With the tolerance setting off, the
// test is class identity. With it on or Null, the DIA's months must fall inside the typed class's
// range widened by tolerancia_mes. Every other mode, Null included, simply flips the flag.
TEST_F(Disqualification, AgeAgainstTheDiaByClassOrByToleranceWindow) {
    struct Caso {
        Variant modo, usaTolerancia, tolerancia;
        const char* codigo;
        Variant meses, classeDia;
        bool antes, depois;
    };
    // Case fields, in order: mode, tolerance switch, tolerance months, typed code, months, DIA
    // class, flag before, expected flag. Worked trace: with the setting Null, tolerance 2 and code
    // 2 (13 to 24 months), 26 months gives 26 <= 24 + 2, so the animal is kept; 27 exceeds the
    // bound, so it is disqualified.
    const Caso casos[] = {
        // exact class
        {2, 0, 0, "2", 20, 2, false, false},
        {2, 0, 0, "3", 20, 2, false, true},
        {2, 0, 0, "3", 20, nulo, true, false},  // no DIA class: never by age
        {2, 0, 0, "9", 20, 2, false, true},     // a code without a class differs
        // class 13 to 24 months with 2 months either side, bounds inclusive
        {2, 1, 2, "2", 11, 2, true, false},
        {2, 1, 2, "2", 26, 2, true, false},
        {2, 1, 2, "2", 10, 2, false, true},
        {2, 1, 2, "2", 27, 2, false, true},
        {2, 1, 2, "2", 27, nulo, true, false},
        {2, 1, 2, "9", 20, 2, false, true},  // no class: outside
        // no tolerance months
        {2, 1, nulo, "2", 12, 2, false, true},
        {2, 1, nulo, "2", 13, 2, true, false},
        {2, 1, nulo, "2", 24, 2, true, false},
        {2, 1, nulo, "2", 25, 2, false, true},
        // a missing tolerance setting takes the tolerance path
        {2, nulo, 2, "2", 26, 3, true, false},
        {2, nulo, 2, "2", 27, 3, false, true},
        // any other mode: each evaluation flips the flag
        {1, 0, 0, "2", 20, 2, false, true},
        {1, 0, 0, "2", 20, 2, true, false},
        {nulo, 0, 0, "3", 20, 2, false, true},
    };
    loteUE();
    for (const Caso& c : casos) {
        const std::string id = std::string("mode ") + c.modo.toString().toStdString() + " tolerance " +
                               c.usaTolerancia.toString().toStdString() + "/" +
                               c.tolerancia.toString().toStdString() + " code " + c.codigo + " months " +
                               c.meses.toString().toStdString() + " DIA class " +
                               c.classeDia.toString().toStdString();
        P().modoDesclassificacaoRastreab = c.modo;
        P().utiliza_tolerancia_descl_idade = c.usaTolerancia;
        P().tolerancia_mes = c.tolerancia;
        animal(1, "M", c.meses, c.classeDia, nulo);
        // The flag is preset to the case's "before" value, which tells a toggling mode apart from
        // one that recomputes the flag.
        A().idade.desclassificado = c.antes;
        tela->edtIdade->setText(QString::fromLatin1(c.codigo));
        Probe::AvaliaDesclassificacaoIdade(*tela);
        EXPECT_EQ(A().idade.desclassificado, c.depois) << id;
        // The age panel and editor must show red exactly when the flag ends true. The destination
        // here counts the age check, so the flag alone decides the colour.
        EXPECT_EQ(corDoCampo(tela->pnlEdtIdade, tela->edtIdade), cor(c.depois)) << id;
    }
}

TEST_F(Disqualification, TypedAgeCodeReadsItsClass) {
    loteUE();
    animal(1, "M", 30, 3, nulo);
    // The spaces around the code do not stop it from being read as code 3. Class 3 spans 25 to 36
    // months.
    tela->edtIdade->setText(" 3 ");
    Probe::AtualizaIdadePorCodigo(*tela);
    EXPECT_EQ(R().idade.codigoFaixa.toString(), "3");
    EXPECT_EQ(R().idade.idFaixa.toInt(), 3);
    EXPECT_EQ(R().idade.faixaInicial.toInt(), 25);
    EXPECT_EQ(R().idade.faixaFinal.toInt(), 36);

    // Code 9 matches no class, so the class id and both bounds come back Null.
    tela->edtIdade->setText("9");
    Probe::AtualizaIdadePorCodigo(*tela);
    EXPECT_TRUE(R().idade.idFaixa.isNull());
    EXPECT_TRUE(R().idade.faixaInicial.isNull());
    EXPECT_TRUE(R().idade.faixaFinal.isNull());
    tela->edtIdade->clear();
    Probe::AtualizaIdadePorCodigo(*tela);
    EXPECT_TRUE(R().idade.codigoFaixa.isNull());

    // nothing is read before an ear tag is accepted
    Probe::operacaoTela(*tela).leuBrinco = false;
    tela->edtIdade->setText("3");
    // Mode 1 would flip the flag if any evaluation ran, so a false flag afterwards shows that
    // nothing was evaluated without an accepted ear tag.
    P().modoDesclassificacaoRastreab = 1;
    A().idade.desclassificado = false;
    Probe::AvaliaDesclassificacaoIdade(*tela);
    EXPECT_TRUE(R().idade.codigoFaixa.isNull());
    EXPECT_FALSE(A().idade.desclassificado);
    semFalhas();
}

// Chronology fires only at the control point named in ponto_desclass_cronologia, and only when the
// destination requires it and has a motive. It then compares the typed class's starting month with
// the maximum month. With a maximum of 30, class 5 (from 30 months) fires and class 3 (from 25)
// does not, so the maximum month itself already fires.
TEST_F(Disqualification, ChronologyFiresFromTheDestinationsMaximumMonth) {
    struct Caso {
        const char* ponto;
        const char* destino;
        Variant exigencia, motivo;
        const char* codigo;
        bool dispara;       // the item is set and carries the motive
        bool intocado;      // the item is left as it was
        bool campoVermelho;
    };
    const Caso casos[] = {
        {"CAL", "UE", 1, "CRON30", "3", false, false, false},  // class from 25 months
        {"CAL", "UE", 1, "CRON30", "5", true, false, true},    // from 30
        {"CAL", "UE", 1, "CRON30", "4", true, false, true},    // from 37
        {"CAL", "UE", 1, "CRON30", "9", false, false, false},  // no class
        // the destination does not count its chronology motive: set, but not red
        {"CAL", "CN", 1, "CRONX", "4", true, false, false},
        // another control point, no requirement, no motive: left alone
        {"CUR", "UE", 1, "CRON30", "4", false, true, true},
        {"CAL", "UE", 0, "CRON30", "4", false, true, true},
        {"CAL", "UE", 1, nulo, "4", false, true, false},
    };
    for (const Caso& c : casos) {
        const std::string id = std::string(c.ponto) + " " + c.destino + " code " + c.codigo + " requirement " +
                               c.exigencia.toString().toStdString() + " motive " +
                               c.motivo.toString().toStdString();
        // Each case reloads the lot with a maximum month of 30 and its own destination,
        // requirement and motive.
        lote(100, c.destino, c.exigencia, 30, c.motivo);
        P().ponto_desclass_cronologia = QString::fromLatin1(c.ponto);
        P().modoDesclassificacaoRastreab = 2;
        // Tolerance is off and the DIA has no class, so the age check itself never fires and the
        // age flag stays false in every case.
        P().utiliza_tolerancia_descl_idade = 0;
        // the typed class is the DIA's, so only the chronology can paint the field
        animal(1, "M", 40, nulo, nulo);
        tela->edtIdade->setText(QString::fromLatin1(c.codigo));
        // The chronology item is preset to true with motive ANTES. Untouched cases then keep both
        // values, and the others show the evaluation writing false and an empty motive when it
        // does not fire.
        A().cronologia.desclassificado = true;
        A().cronologia.siglaMotivo = "ANTES";
        Probe::AvaliaDesclassificacaoIdade(*tela);
        if (c.intocado) {
            EXPECT_TRUE(A().cronologia.desclassificado) << id;
            EXPECT_EQ(A().cronologia.siglaMotivo, "ANTES") << id;
        } else {
            EXPECT_EQ(A().cronologia.desclassificado, c.dispara) << id;
            EXPECT_EQ(A().cronologia.siglaMotivo, c.dispara ? c.motivo.toString() : QString()) << id;
        }
        EXPECT_FALSE(A().idade.desclassificado) << id;
        // An untouched item can still paint red, since painting reads the preset flag while the UE
        // destination counts chronology. With a Null motive the field stays neutral, so chronology
        // is not counted there.
        EXPECT_EQ(corDoCampo(tela->pnlEdtIdade, tela->edtIdade), cor(c.campoVermelho)) << id;
    }
}

// Under the GTA form, the sex check compares the heads of the typed sex declared on the lot's
// permits with those already slaughtered, and this happens in every mode. For example, 10 males
// are declared and 10 slaughtered, so this male is the eleventh and exceeds the permits. Declaring
// one more male on permit 502 lifts the total to 11, and the animal fits.
TEST_F(Disqualification, SexUnderGtaFormComparesThePermitsWithTheSlaughtered) {
    struct Caso {
        double lote;
        Variant modo;
        const char* sexo;
        const char* extra;  // SQL run before the lot is loaded
        bool esperado;
    };
    const Caso casos[] = {
        // 10 males declared, 10 slaughtered: this one is the eleventh
        {100, 2, "M", nullptr, true},
        {100, 1, "M", nullptr, true},  // automatic in every mode
        {100, 2, "M", "UPDATE ZELTA_PEC.GTA SET FAIXA5_M = 1 WHERE ID_GTA = 502", false},
        {100, 2, "F", nullptr, false},  // 5 declared, 2 slaughtered
        {100, 2, "", nullptr, false},
        // a lot with no permits and no animals yet: the first male exceeds zero
        {200, 2, "M", nullptr, true},
    };
    for (const Caso& c : casos) {
        const std::string id = std::string("lot ") + std::to_string(int(c.lote)) + " sex '" + c.sexo + "'" +
                               (c.extra ? " (11 males declared)" : "");
        // The extra SQL runs before lote(), because the permit counts are read when the lot is
        // loaded.
        if (c.extra) sql(QString::fromLatin1(c.extra));
        // the lot's destination does not count the DIA check, so the form is "GTA"
        lote(c.lote, "CN");
        ASSERT_EQ(A().formaClassificacao, "GTA");
        P().modoDesclassificacaoRastreab = c.modo;
        animal(1, "M", 20, 2, nulo);
        // The flag is preset to the opposite of the expected value, so every case proves the
        // evaluation wrote it.
        A().sexo.desclassificado = !c.esperado;
        tela->edtSexo->setText(QString::fromLatin1(c.sexo));
        Probe::AvaliaDesclassificacaoSexo(*tela);
        EXPECT_EQ(A().sexo.desclassificado, c.esperado) << id;
        EXPECT_EQ(corDoCampo(tela->pnlEdtSexo, tela->edtSexo), cor(c.esperado)) << id;
        // Restores permit 502 so later cases see the seeded counts again.
        if (c.extra) sql("UPDATE ZELTA_PEC.GTA SET FAIXA5_M = NULL WHERE ID_GTA = 502");
    }
    // Called directly with the text IDADE, the check reports no excess.
    EXPECT_FALSE(Probe::SexoExcedeGta(*tela, "IDADE"));
}

// Mode 2 sets the flag when the typed sex differs from the DIA's and clears it when they match or
// the DIA has no sex. Every other mode flips whatever flag it finds.
TEST_F(Disqualification, SexUnderDiaFormComparesOrToggles) {
    struct Caso {
        Variant modo;
        const char* sexo;
        Variant sexoDia;
        bool antes, depois;
    };
    const Caso casos[] = {
        {2, "M", "M", true, false},
        {2, "F", "M", false, true},
        {2, "F", nulo, true, false},
        // toggle mode: a DIA animal read with its DIA's sex starts flipped to
        // True by the ear tag's own evaluation, one without a DIA (set True by
        // the ear tag) to False; F5 flips it again
        {1, "M", "M", false, true},
        {1, "M", "M", true, false},
        {nulo, "F", "M", false, true},
    };
    loteUE();
    ASSERT_EQ(A().formaClassificacao, "DIA");
    for (const Caso& c : casos) {
        const std::string id = std::string("mode ") + c.modo.toString().toStdString() + " sex " + c.sexo +
                               " DIA " + c.sexoDia.toString().toStdString() + (c.antes ? " from True" : " from False");
        P().modoDesclassificacaoRastreab = c.modo;
        animal(1, c.sexoDia, 20, 2, nulo);
        A().sexo.desclassificado = c.antes;
        // The received-sex flag is cleared, so the painted colour reflects only the DIA sex check.
        A().sexoRecebimento.desclassificado = false;
        tela->edtSexo->setText(QString::fromLatin1(c.sexo));
        Probe::AvaliaDesclassificacaoSexo(*tela);
        // The typed sex is copied into the record whatever the mode.
        EXPECT_EQ(R().sexo.value.toString(), c.sexo) << id;
        EXPECT_EQ(A().sexo.desclassificado, c.depois) << id;
        EXPECT_EQ(corDoCampo(tela->pnlEdtSexo, tela->edtSexo), cor(c.depois)) << id;
    }
}

// For an animal without a DIA, the received head count of the typed sex is compared with those
// already slaughtered in the lot. The flag is set when the slaughtered count has reached the
// received one, and a Null count acts as zero. Example: 2 females slaughtered against 3 received
// keeps the animal, while against 2 received it is disqualified.
TEST_F(Disqualification, ReceivedSexOnlyForAnimalsWithoutDia) {
    struct Caso {
        double lote;
        const char* sexo;
        Variant machosRecebidos, femeasRecebidas;
        Variant idDia;
        bool antes, depois;
    };
    const Caso casos[] = {
        // lot 100 slaughtered 10 males and 2 females
        {100, "M", 10, 5, nulo, false, true},
        {100, "M", 11, 5, nulo, true, false},
        {100, "F", 10, 3, nulo, true, false},
        {100, "F", 10, 2, nulo, false, true},
        // nothing slaughtered yet: the first one compares against zero
        {200, "F", 0, 0, nulo, false, true},
        {200, "F", 0, 1, nulo, true, false},
        {200, "F", nulo, nulo, nulo, false, true},
        // another sex, or an animal with a DIA: left as it was
        {100, "X", 0, 0, nulo, false, false},
        {100, "M", 0, 0, 1, false, false},
        {100, "M", 99, 99, 1, true, true},
    };
    for (const Caso& c : casos) {
        const std::string id = std::string("lot ") + std::to_string(int(c.lote)) + " sex " + c.sexo +
                               " received " + c.machosRecebidos.toString().toStdString() + "M/" +
                               c.femeasRecebidas.toString().toStdString() + "F" +
                               (c.idDia.isNull() ? "" : " with DIA");
        lote(c.lote, "UE", 1, 30, "CRON30");
        P().modoDesclassificacaoRastreab = 2;
        R().qtdeMachoRecebimento = c.machosRecebidos;
        R().qtdeFemeaRecebimento = c.femeasRecebidas;
        // The DIA's sex equals the typed one, so the DIA sex check stays false and the field's
        // colour comes from the received check alone.
        animal(c.idDia, c.sexo, 20, 2, nulo);
        A().sexoRecebimento.desclassificado = c.antes;
        tela->edtSexo->setText(QString::fromLatin1(c.sexo));
        Probe::AvaliaDesclassificacaoSexo(*tela);
        EXPECT_EQ(A().sexoRecebimento.desclassificado, c.depois) << id;
        EXPECT_FALSE(A().sexo.desclassificado) << id;
        EXPECT_EQ(corDoCampo(tela->pnlEdtSexo, tela->edtSexo), cor(c.depois)) << id;
    }
}

TEST_F(Disqualification, BreedAgainstTheDiaOrToggledAndItsSlaughterLine) {
    tela->CDS_Raca.Open();
    // The breed list is ordered by description, not by id, since breed 1 is NELORE.
    ASSERT_EQ(itens(tela->dblkRaca), (QStringList{"ANGUS", "GIR", "NELORE"}));
    struct Caso {
        Variant modo, escolhida, racaDia;
        bool antes, depois;
        int linha;
    };
    const Caso casos[] = {
        {2, 1, 1, true, false, 8},
        {2, 2, 1, false, true, 7},     // no line of its own: the default line
        {2, 2, nulo, true, false, 7},  // no DIA breed: never by breed
        {2, nulo, 1, false, true, 7},  // nothing chosen differs from the DIA's
        {2, 3, 1, false, true, 7},     // a line that does not exist: the default
        {1, 1, 1, false, true, 8},
        {1, 1, 1, true, false, 8},
    };
    loteUE();
    for (const Caso& c : casos) {
        const std::string id = "mode " + c.modo.toString().toStdString() + " breed " +
                               c.escolhida.toString().toStdString() + " DIA " + c.racaDia.toString().toStdString();
        P().modoDesclassificacaoRastreab = c.modo;
        animal(1, "M", 20, 2, c.racaDia);
        A().raca.desclassificado = c.antes;
        // Sets the lookup's key directly, Null included. The record's breed must then mirror that
        // key exactly.
        Probe::DefineChaveLookup(tela->dblkRaca, c.escolhida);
        Probe::AvaliaDesclassificacaoRaca(*tela);
        EXPECT_TRUE(R().raca.idRaca.equals(c.escolhida)) << id;
        EXPECT_EQ(A().raca.desclassificado, c.depois) << id;
        EXPECT_EQ(corDoCampo(tela->pnlEdtRaca, tela->dblkRaca), cor(c.depois)) << id;
        EXPECT_EQ(R().idLinhaAbate.toInt(), c.linha) << id;
    }
    // The last case chose breed 1, so its description is left in the record.
    EXPECT_EQ(R().raca.descricao.toString(), "NELORE");

    // toggling twice brings the flag back
    P().modoDesclassificacaoRastreab = 1;
    A().raca.desclassificado = false;
    Probe::AvaliaDesclassificacaoRaca(*tela);
    Probe::AvaliaDesclassificacaoRaca(*tela);
    EXPECT_FALSE(A().raca.desclassificado);

    // no default line: the line is left as it was
    sql("UPDATE ZELTA_PEC.LINHA_ABATE SET PADRAO = 0");
    R().idLinhaAbate = 55;
    R().raca.idRaca = 2;
    Probe::CarregaLinhaAbate(*tela);
    EXPECT_EQ(R().idLinhaAbate.toInt(), 55);
    R().raca.idRaca = 1;
    Probe::CarregaLinhaAbate(*tela);
    EXPECT_EQ(R().idLinhaAbate.toInt(), 8);
}

// CarregaGenerosDaIdade writes the genres a class admits under key 10. CarregaGeneros then lists
// their species, narrowed by the typed sex. The lot's setting decides whether genre 200's NOVILHA
// is listed, and a Null setting behaves like 0.
TEST_F(Disqualification, GenresOfTheAgeClassSexAndLot) {
    struct Caso {
        Variant classe;
        const char* sexo;
        Variant abateNaoNegociado;
        QStringList esperados;
    };
    const Caso casos[] = {
        // class 3 admits genre 100 and the class-free 300; inactive and sexless species stay out
        {3, "", 0, {"BOI", "TOURO", "VACA"}},
        {3, "F", 0, {"VACA"}},
        {3, "M", 0, {"BOI", "TOURO"}},
        // class 2 admits 200, whose heifer the order did not buy
        {2, "", 0, {"TOURO"}},
        {2, "", 1, {"NOVILHA", "TOURO"}},
        {2, "", nulo, {"TOURO"}},
        // no class: only the class-free genre
        {nulo, "", 0, {"TOURO"}},
    };
    P().informa_genero_primeiro_ponto = 1;
    // Only the lot id is set, with no reload, which is enough for the genre queries here.
    R().idLoteAbate = 100;
    for (const Caso& c : casos) {
        const std::string id = "class " + c.classe.toString().toStdString() + " sex '" + c.sexo + "' any genre " +
                               c.abateNaoNegociado.toString().toStdString();
        sql("UPDATE ZELTA_PEC.PARAMETROS SET ABATE_GENERO_NAO_NEGOCIADO = " +
            (c.abateNaoNegociado.isNull() ? QString("NULL") : c.abateNaoNegociado.toString()));
        // Key 10 is emptied first so each case sees only what its own class added.
        LimpaClausulaIn(10);
        Probe::CarregaGenerosDaIdade(*tela, c.classe, 0);
        tela->edtSexo->setText(QString::fromLatin1(c.sexo));
        Probe::CarregaGeneros(*tela);
        EXPECT_EQ(itens(tela->DBLkGenero), c.esperados) << id;
    }
    // a species filter keeps that species' genre only
    LimpaClausulaIn(10);
    Probe::CarregaGenerosDaIdade(*tela, 0, 4);
    EXPECT_EQ(chave10(), QStringList({"300"}));
    LimpaClausulaIn(10);
    // With 0 for both class and species, all three genres land under key 10.
    Probe::CarregaGenerosDaIdade(*tela, 0, 0);
    EXPECT_EQ(chave10(), QStringList({"100", "200", "300"}));
}

// The test begins with class 3 and no sex, which lists BOI, TOURO and VACA, and picks VACA. Typing
// F keeps VACA listed, so the choice survives. Typing M drops VACA, so the record's species is
// cleared while the lookup keeps its key but shows no row.
TEST_F(Disqualification, ReloadedGenreListClearsAChosenSpeciesNoLongerInIt) {
    P().informa_genero_primeiro_ponto = 1;
    loteUE();
    animal(1, "M", 30, 3, nulo);
    tela->edtIdade->setText("3");
    tela->edtSexo->clear();
    Probe::AtualizaIdadePorCodigo(*tela);
    EXPECT_EQ(chave10(), QStringList({"100", "300"}));
    ASSERT_EQ(itens(tela->DBLkGenero), (QStringList{"BOI", "TOURO", "VACA"}));

    Probe::DefineChaveLookup(tela->DBLkGenero, 2);
    Probe::LeGeneroSelecionado(*tela);
    EXPECT_EQ(R().especie.idEspecieGado.toInt(), 2);
    EXPECT_EQ(R().especie.descricao.toString(), "VACA");

    tela->edtSexo->setText("F");
    Probe::CarregaGeneros(*tela);
    EXPECT_EQ(R().especie.idEspecieGado.toInt(), 2) << "still listed";
    tela->edtSexo->setText("M");
    Probe::CarregaGeneros(*tela);
    EXPECT_TRUE(R().especie.idEspecieGado.isNull());
    EXPECT_EQ(Probe::ChaveLookup(tela->DBLkGenero).toInt(), 2) << "the lookup keeps its key";
    EXPECT_EQ(tela->DBLkGenero->currentIndex(), -1) << "but shows no text";

    // without the genre parameter nothing is loaded and the choice reads Null
    P().informa_genero_primeiro_ponto = 0;
    // The dataset is closed first, so its staying inactive proves CarregaGeneros did not open it
    // without the parameter.
    Probe::CDS_Genero(*tela).Close();
    Probe::CarregaGeneros(*tela);
    EXPECT_FALSE(Probe::CDS_Genero(*tela).Active());
    // 4 is planted so that the Null afterwards proves LeGeneroSelecionado wrote it.
    R().especie.idEspecieGado = 4;
    Probe::LeGeneroSelecionado(*tela);
    EXPECT_TRUE(R().especie.idEspecieGado.isNull());
    EXPECT_TRUE(R().especie.descricao.isNull());
}

// Leaving the genre lookup checks the genre against the age class: a genre
// the class does not admit, or no genre row at all, drops the age silently.
TEST_F(Disqualification, LeavingTheGenreDropsAnAgeItDoesNotAdmit) {
    struct Caso {
        const char* nome;
        Variant genero;  // the lookup's key; Null takes the list's current row
        bool listaVazia;
        bool mantemIdade;
    };
    const Caso casos[] = {
        {"BOI, of a genre tied to class 3", 1, false, true},
        {"TOURO, of a genre tied to no class", 4, false, true},
        {"no key: the current row, BOI", nulo, false, true},
        {"NOVILHA, of a genre tied to class 2", 3, false, false},
        {"no genre row", nulo, true, false},
    };
    P().informa_genero_primeiro_ponto = 1;
    loteUE();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        animal(1, "M", 30, 3, nulo);
        tela->edtSexo->clear();
        tela->edtIdade->setText("3");
        // The months label is filled in, so its clearing is visible when the age is dropped.
        tela->lblDescricaoIdadeMeses->setText("30");
        Probe::AtualizaIdadePorCodigo(*tela);
        ASSERT_EQ(R().idade.idFaixa.toInt(), 3);
        if (c.listaVazia) {
            // Emptying key 10 and reloading leaves the genre dataset with no rows at all.
            LimpaClausulaIn(10);
            Probe::CarregaGeneros(*tela);
            ASSERT_TRUE(Probe::CDS_Genero(*tela).IsEmpty());
        }
        Probe::DefineChaveLookup(tela->DBLkGenero, c.genero);
        // Fires the lookup's exit handler as leaving the field would.
        ui::events(tela->DBLkGenero).OnExit();
        EXPECT_EQ(tela->edtIdade->text(), c.mantemIdade ? "3" : "");
        EXPECT_EQ(tela->lblDescricaoIdadeMeses->text(), c.mantemIdade ? "30" : "");
        EXPECT_EQ(R().idade.idFaixa.isNull(), !c.mantemIdade);
        EXPECT_EQ(R().idade.codigoFaixa.isNull(), !c.mantemIdade);
    }
}

// With informar_veiculo_ponto1 set, lot 100 lists two stamps, one row each, keyed by their lowest
// receipt. With the parameter off, neither the load nor the read acts: the old list stays and the
// receipt reads Null. Lot 200 has no stamps.
TEST_F(Disqualification, StampsOfTheLotOneReceiptPerStamp) {
    P().informar_veiculo_ponto1 = 1;
    Probe::CarregaCarimbos(*tela, 100);
    ASSERT_EQ(itens(tela->dblkCarimbo), (QStringList{"CAR-A", "CAR-B"}));
    Probe::DefineChaveLookup(tela->dblkCarimbo, 1);
    EXPECT_EQ(tela->dblkCarimbo->currentText(), "CAR-A") << "the lowest receipt of the stamp";
    Probe::LeCarimboSelecionado(*tela);
    EXPECT_EQ(R().id_recebimento_gado.toInt(), 1);
    tela->dblkCarimbo->setCurrentIndex(1);  // the operator picks the other stamp
    Probe::LeCarimboSelecionado(*tela);
    EXPECT_EQ(R().id_recebimento_gado.toInt(), 2);

    P().informar_veiculo_ponto1 = 0;
    Probe::CarregaCarimbos(*tela, 200);
    EXPECT_EQ(itens(tela->dblkCarimbo).size(), 2) << "not reloaded";
    Probe::LeCarimboSelecionado(*tela);
    EXPECT_TRUE(R().id_recebimento_gado.isNull());

    P().informar_veiculo_ponto1 = 1;
    Probe::CarregaCarimbos(*tela, 200);
    EXPECT_TRUE(itens(tela->dblkCarimbo).isEmpty());
}

TEST_F(Disqualification, TypingAndQualityCopiedOnlyWhenTheClassificationIsKept) {
    ASSERT_EQ(itens(tela->DBLkTipificacao), (QStringList{"MAGRA"}));
    ASSERT_EQ(itens(tela->DBLkQualidade), (QStringList{"PRIMEIRA", "SEGUNDA"}));
    Probe::DefineChaveLookup(tela->DBLkTipificacao, 1);
    Probe::DefineChaveLookup(tela->DBLkQualidade, 2);
    for (const Variant& mantem : {Variant(1), Variant(0), nulo}) {
        const std::string id = "keep " + mantem.toString().toStdString();
        P().NaoAlteraClassifPontoAnt = mantem;
        // 9 is planted in both ids, so each outcome, copied or cleared, is a visible write.
        R().Tipificacao.idTipificacao = 9;
        R().Qualidade.idQualidade = 9;
        Probe::AtualizaTipificacao(*tela);
        Probe::AtualizaQualidade(*tela);
        // Only a parameter of 1 copies the lookups. Both 0 and Null clear the ids and descriptions
        // to Null.
        if (core::isOne(mantem)) {
            EXPECT_EQ(R().Tipificacao.idTipificacao.toInt(), 1) << id;
            EXPECT_EQ(R().Tipificacao.descricao.toString(), "MAGRA") << id;
            EXPECT_EQ(R().Qualidade.idQualidade.toInt(), 2) << id;
            EXPECT_EQ(R().Qualidade.descricao.toString(), "SEGUNDA") << id;
        } else {
            EXPECT_TRUE(R().Tipificacao.idTipificacao.isNull()) << id;
            EXPECT_TRUE(R().Tipificacao.descricao.isNull()) << id;
            EXPECT_TRUE(R().Qualidade.idQualidade.isNull()) << id;
            EXPECT_TRUE(R().Qualidade.descricao.isNull()) << id;
        }
    }
    // leaving the lookups copies them whatever the parameter
    Probe::LeTipificacaoSelecionada(*tela);
    Probe::LeQualidadeSelecionada(*tela);
    EXPECT_EQ(R().Tipificacao.idTipificacao.toInt(), 1);
    EXPECT_EQ(R().Qualidade.idQualidade.toInt(), 2);
}

TEST_F(Disqualification, ManualMotivesFlagAndUntick) {
    // The two motive rows are added as checkable, ticked items of the lookup's model.
    auto* motivos = static_cast<QStandardItemModel*>(tela->dblkDesclassificacao->model());
    for (const char* sigla : {"CONT", "ABSC"}) {
        auto* item = new QStandardItem(QString::fromLatin1(sigla));
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
        motivos->appendRow(item);
    }
    // Ticked rows alone do not paint the field. It turns red only after
    // MarcaDesclassificacaoCanaleta sets desclassificadoCanaleta.
    Probe::PintaAnomalias(*tela);
    EXPECT_EQ(corDoCampo(tela->pnlEdtDesclassificacao, tela->dblkDesclassificacao), Cor::Neutra);
    Probe::MarcaDesclassificacaoCanaleta(*tela);
    EXPECT_TRUE(A().desclassificadoCanaleta);
    EXPECT_EQ(corDoCampo(tela->pnlEdtDesclassificacao, tela->dblkDesclassificacao), Cor::Vermelha);
    // Every row is expected unticked afterwards, whatever its earlier state.
    Probe::DesmarcaMotivos(*tela);
    for (int i = 0; i < motivos->rowCount(); ++i) EXPECT_EQ(motivos->item(i)->checkState(), Qt::Unchecked);
}

// Each case flags a single item. Only its field group may turn red, and only when the item both
// counts and failed. The received-sex item shares the sex field, and chronology shares the age
// field.
TEST_F(Disqualification, PaintingNeedsBothTheDestinationAndTheFailedCheck) {
    struct Caso {
        TAnomaliaItem TAnomalia::*item;
        bool validar, desclassificado;
        int grupo;  // 0 ear tag, 1 sex, 2 age, 3 breed
    };
    const Caso casos[] = {
        {&TAnomalia::DIA, true, true, 0},           {&TAnomalia::DIA, false, true, 0},
        {&TAnomalia::DIA, true, false, 0},          {&TAnomalia::sexo, true, true, 1},
        {&TAnomalia::sexoRecebimento, true, true, 1}, {&TAnomalia::sexoRecebimento, false, true, 1},
        {&TAnomalia::idade, true, true, 2},         {&TAnomalia::cronologia, true, true, 2},
        {&TAnomalia::cronologia, false, true, 2},   {&TAnomalia::raca, true, true, 3},
        {&TAnomalia::raca, true, false, 3},
    };
    const std::pair<QWidget*, QWidget*> grupos[] = {{tela->pnlEdtBrinco, tela->edtBrinco},
                                                    {tela->pnlEdtSexo, tela->edtSexo},
                                                    {tela->pnlEdtIdade, tela->edtIdade},
                                                    {tela->pnlEdtRaca, tela->dblkRaca}};
    for (const Caso& c : casos) {
        // Every item is reset before each case, so only the case's item can paint.
        A() = TAnomalia{};
        (A().*c.item).validar = c.validar;
        (A().*c.item).desclassificado = c.desclassificado;
        Probe::PintaAnomalias(*tela);
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(corDoCampo(grupos[g].first, grupos[g].second),
                      cor(g == c.grupo && c.validar && c.desclassificado))
                << "group " << c.grupo << " validar " << c.validar << " desclassificado " << c.desclassificado
                << ", field " << g;
    }
}

TEST_F(Disqualification, YesNoLookupsOfTheConfirmation) {
    // A weighing classification exists only for the pair 1, 1. Swapping either value finds none.
    EXPECT_TRUE(Probe::ExisteClassificacaoPesagem(*tela, 1, 1));
    EXPECT_FALSE(Probe::ExisteClassificacaoPesagem(*tela, 1, 2));
    EXPECT_FALSE(Probe::ExisteClassificacaoPesagem(*tela, 2, 1));

    struct Caso {
        int especie;
        const char* sexo;
        bool esperado;
    };
    // Species 1 admits M but not F, species 99 admits F, and species 6 admits neither M nor an
    // empty sex.
    const Caso casos[] = {{1, "M", true}, {1, "F", false}, {99, "F", true}, {6, "M", false}, {6, "", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(Probe::SexoConfereGenero(*tela, c.especie, QString::fromLatin1(c.sexo)), c.esperado)
            << c.especie << " " << c.sexo;

    // Age code 3 is registered, while code 9 and an empty code are not.
    EXPECT_TRUE(Probe::IdadeCadastrada(*tela, "3"));
    EXPECT_FALSE(Probe::IdadeCadastrada(*tela, "9"));
    EXPECT_FALSE(Probe::IdadeCadastrada(*tela, ""));
}

TEST_F(Disqualification, LookupKeepsAKeyThatIsNotInItsList) {
    tela->CDS_Raca.Open();
    // The lookup keeps key 42 although no row has it yet, and shows no row while that is so.
    Probe::DefineChaveLookup(tela->dblkRaca, 42);
    EXPECT_EQ(Probe::ChaveLookup(tela->dblkRaca).toInt(), 42);
    EXPECT_EQ(tela->dblkRaca->currentIndex(), -1);
    sql("INSERT INTO ZELTA_PEC.RACA (ID_RACA, CODIGO_RACA, DESCRICAO) VALUES (42, 42, 'BRAHMAN')");
    tela->CDS_Raca.Close();
    // After reopening, the dataset holds the new row, and the kept key now selects it.
    tela->CDS_Raca.Open();
    EXPECT_EQ(tela->dblkRaca->currentText(), "BRAHMAN") << "shown once the list has it";
    // A Null key reads back as Null rather than as a stale id.
    Probe::DefineChaveLookup(tela->dblkRaca, nulo);
    EXPECT_TRUE(Probe::ChaveLookup(tela->dblkRaca).isNull());
}

}  // namespace
