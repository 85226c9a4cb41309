/*
 * Drives the control-point screen TF_PontoControleRastreabilidade1 as an operator would, pressing
 * keys on a form shown over the fixture's station database and scripted dialogs, and checks the
 * state, the armed field, messages, panel colours, enabling and form height. Tests open the screen
 * with abre, then loteEscolhido and brincoLido put it where a chosen lot and a read ear tag leave
 * it. Probe reaches the screen's operation, parameters and slaughter record to set or read them
 * directly. Table tests reset the screen and empty ZELTA_PEC.PARAMETROS before each row, so each
 * row's parameters are in place before its own show.
 */
#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;

// silver is the background of a panel that is not highlighted, and destaque the background of a
// highlighted one.
constexpr QColor silver(192, 192, 192);
constexpr QColor destaque(247, 234, 164);

class StateMachine : public ControlPointFixture {
protected:
    // Every test starts with station.sql loaded and the connection open, before any screen is
    // shown.
    StateMachine() : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/station.sql"}) { conecta(); }

    Tela& abre() { return mostra(); }

    // A lot chosen with room for more heads, as the lot choice leaves it.
    void loteEscolhido() {
        escolheLoteComCabecas(100.0, 20.0, 3.0);
        registro().sequenciaLote = 1.0;
    }
    // Marks the ear tag as read directly in the screen's operation, without a reader line.
    void brincoLido() { Probe::operacaoTela(*tela).leuBrinco = true; }

    // A key as the operator presses it: to the field that has the focus, else the form.
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // keyClick sends a press and a release, so a key handled on press and on release is
        // exercised both ways.
        QTest::keyClick(alvo(), key, mods);
    }

    template <class T = QWidget>
    T* controle(const char* nome) const {
        // A missing control records a non-fatal failure naming it, so the test goes on and reports
        // every missing name.
        T* w = tela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    QString texto(const char* nome) const { return controle<QLabel>(nome)->text(); }
    // Window is the panel's background role and WindowText its caption colour.
    QColor fundo(const char* nome) const { return controle(nome)->palette().color(QPalette::Window); }
    QColor fonte(const char* nome) const { return controle(nome)->palette().color(QPalette::WindowText); }
    // The field that has the focus; the confirm button may take it when no field can.
    QString armado() const {
        QWidget* w = tela->ActiveControl();
        // Returns an empty string when nothing has the focus or a button has it, so "" in the
        // tables means no field is armed.
        return w && !qobject_cast<QAbstractButton*>(w) ? w->objectName() : QString();
    }
};

TEST_F(StateMachine, ShowLeavesTheScreenAwaitingTheLot) {
    // Right after show the screen waits for the lot: the form previews keys, the lot labels read
    // "?", the lot panel is highlighted, and both the confirm button and the ear-tag panel are
    // disabled.
    abre();
    EXPECT_EQ(estado(), atalhoLote);
    EXPECT_EQ(armado(), "");
    EXPECT_TRUE(Probe::KeyPreview(*tela));
    EXPECT_EQ(texto("lblDescricaoLote"), "?");
    EXPECT_EQ(texto("lblDescricaoQtd"), "?");
    EXPECT_EQ(fundo("pnlAtalhoLote"), destaque);
    EXPECT_EQ(fundo("pnlAtalhoBrinco"), silver);
    EXPECT_FALSE(ui::IsEnabled(controle("btnConfirma")));
    EXPECT_FALSE(ui::IsEnabled(controle("pnlEdtBrinco")));
    semFalhas();
}

// One row per activation: the screen before, the key, and what the operator sees after.
TEST_F(StateMachine, FunctionKeysMoveTheScreen) {
    // lote and brinco say what is done before the key; colunas and valores are the parameter
    // columns and values inserted before show; the rest is what the operator sees after the key.
    struct Caso {
        const char* nome;
        bool lote;
        bool brinco;
        const char* colunas;  // parameters of the company, "" for none
        const char* valores;
        Qt::Key key;
        int estado;
        const char* armado;
        const char* mensagem;
        const char* destacado;
    };
    // F5 before the ear tag still moves to the sex state, while F6 and F7 stay on the ear tag. For
    // F4 the parameters decide: with none the label is printed at the second point, 'E' prints at
    // confirmation, and 'C' arms edtCracha only once the ear tag is read.
    const Caso casos[] = {
        {"ear tag before a lot", false, false, "", "", Qt::Key_F2, atalhoLote, "",
         "Selecione o Lote para informar o Brinco!", "pnlAtalhoLote"},
        {"ear tag with a lot", true, false, "", "", Qt::Key_F2, atalhoBrinco, "edtBrinco", "", "pnlAtalhoBrinco"},
        {"age before the ear tag", true, false, "", "", Qt::Key_F6, atalhoBrinco, "",
         "É necessário LER O BRINCO antes !", "pnlAtalhoBrinco"},
        {"breed before the ear tag", true, false, "", "", Qt::Key_F7, atalhoBrinco, "",
         "É necessário LER O BRINCO antes !", "pnlAtalhoBrinco"},
        {"sex before the ear tag stays on sex", true, false, "", "", Qt::Key_F5, atalhoSexo, "",
         "É necessário LER O BRINCO antes !", "pnlAtalhoSexo"},
        {"sex", true, true, "", "", Qt::Key_F5, atalhoSexo, "edtSexo", "", "pnlAtalhoSexo"},
        {"age", true, true, "", "", Qt::Key_F6, atalhoIdade, "edtIdade", "", "pnlAtalhoIdade"},
        {"breed", true, true, "", "", Qt::Key_F7, atalhoRaca, "dblkRaca", "", "pnlAtalhoRaca"},
        {"label printed at the second point", true, true, "", "", Qt::Key_F4, atalhoCracha, "",
         "A Etiqueta será impressa no 2º PONTO!", "pnlAtalhoCracha"},
        {"label printed at confirmation", true, true, ", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE",
         ", 1, 'E'", Qt::Key_F4, atalhoCracha, "", "A Etiqueta será impressa ao CONFIRMAR com F12!", "pnlAtalhoCracha"},
        {"badge read here", true, true, ", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE", ", 1, 'C'",
         Qt::Key_F4, atalhoCracha, "edtCracha", "", "pnlAtalhoCracha"},
        {"badge before the ear tag", true, false, ", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE",
         ", 1, 'C'", Qt::Key_F4, atalhoBrinco, "", "É necessário LER O BRINCO antes!", "pnlAtalhoBrinco"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Destroying the last row's screen before the parameters change means each row's show
        // reads only its own parameters.
        tela.reset();
        lib.runSql("DELETE FROM ZELTA_PEC.PARAMETROS");
        if (*c.colunas) parametros(c.colunas, c.valores);
        abre();
        if (c.lote) loteEscolhido();
        if (c.brinco) brincoLido();
        tecla(c.key);
        EXPECT_EQ(estado(), c.estado);
        EXPECT_EQ(armado(), c.armado);
        EXPECT_EQ(texto("lblMensagem"), c.mensagem);
        EXPECT_EQ(fonte("lblMensagem"), QColor(Qt::white));
        EXPECT_EQ(fundo(c.destacado), destaque);
        // a field armed takes the keys itself; otherwise the form sees them first
        EXPECT_EQ(Probe::KeyPreview(*tela), QString(c.armado).isEmpty());
        if (*c.armado) {
            // An armed field's enclosing panel must be enabled, or the field could hold the focus
            // yet take no input.
            EXPECT_TRUE(ui::IsEnabled(tela->ActiveControl()->parentWidget()));
        }
        EXPECT_TRUE(dialogos.modalForms.empty()) << "no dialog, no lot search";
    }
    semFalhas();
}

// A function key pressed in a field acts once: F3 in the breed lookup opens
// the lot search once, not again when the key goes on to the form.
TEST_F(StateMachine, FunctionKeyInAFieldActsOnce) {
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";  // a serial reader: the search arms no field
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F7);
    ASSERT_EQ(armado(), "dblkRaca");
    // Exactly one search form proves the form did not handle F3 again after the lookup field had
    // used it.
    tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.modalForms, (std::vector<QString>{"F_PontoControlePesquisaLote"}));
    semFalhas();
}

TEST_F(StateMachine, BadgeAtTheSecondPointIsANotice) {
    // Only the 'C' method is set, with no badge reading point, so F4 shows a single notice dialog
    // and moves on to the sex instead of arming the badge field.
    parametros(", METODO_IDENTIFICA_ANIMAL_ABATE", ", 'C'");
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F4);
    ASSERT_EQ(dialogos.modalForms.size(), 1u);
    EXPECT_EQ(estado(), atalhoSexo) << "the ear tag was read: on to the sex";
    EXPECT_EQ(armado(), "");
}

TEST_F(StateMachine, SexFlipsAtEachActivation) {
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F5);
    EXPECT_EQ(controle<QLineEdit>("edtSexo")->text(), "F");
    // With the focus cleared, calling AcionaAtalho with atalhoSexo runs a second activation
    // without a key; it flips F to M and writes M into the slaughter record.
    tela->ActiveControl()->clearFocus();
    Probe::operacaoTela(*tela).atalhoAcionado = atalhoSexo;
    Probe::AcionaAtalho(*tela);
    EXPECT_EQ(controle<QLineEdit>("edtSexo")->text(), "M");
    EXPECT_EQ(Probe::RegistroAbate(*tela).sexo.value.toString(), "M");
}

TEST_F(StateMachine, EnterInAFieldLeavesIt) {
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F6);
    ASSERT_EQ(armado(), "edtIdade");
    // Enter leaves the age field: the state becomes atalhoSaiCampo, the field's panel is disabled,
    // the form previews keys again and the confirm button becomes usable.
    tecla(Qt::Key_Return);
    EXPECT_EQ(estado(), atalhoSaiCampo);
    EXPECT_FALSE(ui::IsEnabled(controle("pnlEdtIdade")));
    EXPECT_TRUE(Probe::KeyPreview(*tela));
    EXPECT_TRUE(ui::IsEnabled(controle("btnConfirma")));
    EXPECT_EQ(fundo("pnlAtalhoConfirma"), destaque) << "the button is enabled";
}

TEST_F(StateMachine, SexFieldTakesOnlyMOrF) {
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F5);
    auto* sexo = controle<QLineEdit>("edtSexo");
    // M is taken, X is ignored and F replaces M rather than adding to it, so the field holds one
    // letter and the record follows it.
    tecla(Qt::Key_M);
    EXPECT_EQ(sexo->text(), "M");
    tecla(Qt::Key_X);
    EXPECT_EQ(sexo->text(), "M");
    tecla(Qt::Key_F);
    EXPECT_EQ(sexo->text(), "F");
    EXPECT_EQ(Probe::RegistroAbate(*tela).sexo.value.toString(), "F");
}

TEST_F(StateMachine, AgeFieldDropsLetters) {
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F6);
    // The letter A is dropped and the digit 2 kept, so only digits reach the age.
    tecla(Qt::Key_A);
    tecla(Qt::Key_2);
    EXPECT_EQ(controle<QLineEdit>("edtIdade")->text(), "2");
}

TEST_F(StateMachine, GenreNeedsATypedAgeFirst) {
    // With the genre parameter set, F9 before an age is typed moves to the age state and shows the
    // notice in the technical label at 15 points, with no field armed.
    parametros(", INFORMA_GENERO_PRIMEIRO_PONTO", ", 1");
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F9);
    EXPECT_EQ(estado(), atalhoIdade);
    EXPECT_EQ(texto("lblMensagemTecnica"), "É necessário informar a Idade antes !");
    EXPECT_EQ(controle<QLabel>("lblMensagemTecnica")->font().pointSize(), 15);
    EXPECT_EQ(armado(), "");
}

TEST_F(StateMachine, HiddenPanelStopsRightAfterDisablingTheFields) {
    abre();
    loteEscolhido();
    brincoLido();
    // The confirm button is enabled first, so the later check proves F1 removed its highlight
    // along with the others.
    Probe::AtualizaBotaoConfirma(*tela);
    ASSERT_TRUE(ui::IsEnabled(controle("btnConfirma")));
    tecla(Qt::Key_F1);
    EXPECT_EQ(estado(), atalhoTipificacao);
    EXPECT_EQ(armado(), "");
    for (const char* atalho : {"pnlAtalhoConfirma", "pnlAtalhoSexo", "pnlAtalhoLote", "pnlAtalhoTipificacao"})
        EXPECT_EQ(fundo(atalho), silver) << atalho << ": no highlight after the early stop";
}

// The button and the complete-animal highlight use different rules.
TEST_F(StateMachine, ConfirmButtonRule) {
    // Each row gives parameters, what was read and the heads slaughtered; habilitado is the button
    // and completo the complete-animal highlight on the sex panel.
    struct Caso {
        const char* nome;
        const char* colunas;
        const char* valores;
        bool brinco, cracha, rfidRecusado;
        double abatidas;
        bool habilitado, completo;
    };
    // From the rows: 20 of 20 heads blocks both, a refused RFID tag with no second reader blocks
    // only the button, the 'C' method needs the badge for both, and the 'E' method enables the
    // button but never marks the animal complete.
    const Caso casos[] = {
        {"complete animal", "", "", true, false, false, 3, true, true},
        {"no ear tag", "", "", false, false, false, 3, false, false},
        {"lot closed", "", "", true, false, false, 20, false, false},
        {"refused RFID tag, no second reader", "", "", true, false, true, 3, false, true},
        {"badge method without badge", ", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE", ", 1, 'C'",
         true, false, false, 3, false, false},
        {"badge method with badge", ", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE", ", 1, 'C'",
         true, true, false, 3, true, true},
        {"label method: enabled, never complete", ", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE",
         ", 1, 'E'", true, false, false, 3, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela.reset();
        lib.runSql("DELETE FROM ZELTA_PEC.PARAMETROS");
        if (*c.colunas) parametros(c.colunas, c.valores);
        abre();
        loteEscolhido();
        Probe::RegistroAbate(*tela).quantidadeCbAbatidaLote = c.abatidas;
        TOperacao& op = Probe::operacaoTela(*tela);
        op.leuBrinco = c.brinco;
        op.leuCracha = c.cracha;
        op.erroLeituraRFID = c.rfidRecusado;
        // The screen is put in the state of having just left a field before the confirm button is
        // updated.
        op.atalhoAcionado = atalhoSaiCampo;
        Probe::AtualizaBotaoConfirma(*tela);
        EXPECT_EQ(ui::IsEnabled(controle("btnConfirma")), c.habilitado);
        EXPECT_EQ(fundo("pnlAtalhoSexo") == destaque, c.completo);
        // The confirm panel is highlighted when either the button is enabled or the animal is
        // complete.
        EXPECT_EQ(fundo("pnlAtalhoConfirma") == destaque, c.habilitado || c.completo);
    }
}

TEST_F(StateMachine, SlaughterDateTypedWithCtrlShiftD) {
    abre();
    auto* data = controle<QDateEdit>("edtDataAbate");
    // The scripted answer goes to the input box that Ctrl+Shift+D opens, which is checked for its
    // caption and prompt.
    dialogos.inputs = {"20/03/2024"};
    tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogos.inputBoxes.size(), 1u);
    EXPECT_EQ(dialogos.inputBoxes[0].caption, "Alteração Data Abate");
    EXPECT_EQ(dialogos.inputBoxes[0].prompt, "Data Abate:");
    EXPECT_EQ(data->date(), QDate(2024, 3, 20));

    dialogos.inputs = {"31/02/2020"};
    tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    // 31/02/2020 is no date, so the field returns to 15/03/2024, the date the fixture's server
    // gives.
    EXPECT_EQ(data->date(), QDate(2024, 3, 15)) << "not a date: the server's date again";

    dialogos.inputs = {"  "};
    // A date set just before the blank answer shows that the blank leaves the field untouched
    // rather than resetting it.
    data->setDate(QDate(2024, 3, 21));
    tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(data->date(), QDate(2024, 3, 21)) << "an empty answer changes nothing";
}

TEST_F(StateMachine, EnterWithoutASequenceClosesTheReprintPanel) {
    abre();
    QWidget* painel = controle("PanelSequenciaAbate");
    ui::SetVisible(painel, true);
    // Enter with no sequence typed hides the reprint panel that was made visible.
    tecla(Qt::Key_Return);
    EXPECT_FALSE(ui::IsVisible(painel));
}

// A key queued while the machine runs is handled inside it, before it returns.
TEST_F(StateMachine, QueuedKeyRunsInsideTheActivation) {
    abre();
    loteEscolhido();
    brincoLido();
    auto* sexo = controle<QLineEdit>("edtSexo");
    // F6 arrives while F5 flips the sex, before the machine lets messages run
    auto ligacao = std::make_shared<QMetaObject::Connection>();
    *ligacao = QObject::connect(sexo, &QLineEdit::textChanged, [sexo, ligacao] {
        QObject::disconnect(*ligacao);
        QCoreApplication::postEvent(sexo, new QKeyEvent(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier));
    });
    tecla(Qt::Key_F5);
    // Because keyClick has returned with the state already at age, the posted F6 was handled
    // during the F5 activation.
    EXPECT_EQ(estado(), atalhoIdade) << "F6 reached the sex field during the F5 activation";
    EXPECT_EQ(armado(), "edtIdade");
    EXPECT_EQ(sexo->text(), "F");
    semFalhas();
}

// The station's classification parameter decides the typing and quality panel
// and the form's height at every activation, not only at show.
TEST_F(StateMachine, EveryActivationAppliesTheClassificationHeight) {
    abre();
    // 664 is the form's height at show with the station's default parameters.
    ASSERT_EQ(tela->height(), 664);
    struct Caso {
        const char* nome;
        core::Variant parametro;  // NaoAlteraClassifPontoAnt
        int altura;
        bool painel;
    };
    const Caso casos[] = {
        {"classified here", 1, 742, true},
        {"kept from the point before", 0, 664, false},
        {"not informed", core::Variant::Null(), 664, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The parameter changes after show and the next F5 applies it: 1 gives 742 with the panel
        // shown, while 0 or null gives 664 with it hidden.
        Probe::Parametros(*tela).NaoAlteraClassifPontoAnt = c.parametro;
        tecla(Qt::Key_F5);
        EXPECT_EQ(tela->height(), c.altura);
        EXPECT_EQ(ui::IsVisible(controle("pnlTipificacaoQualidade")), c.painel);
    }
}

// A lookup's keys: a letter extends its search and the list follows it, an
// arrow starts the search again, Enter leaves the field with the row taken.
TEST_F(StateMachine, LookupFollowsTheTypedSearch) {
    // With ANGUS (2) and BRAHMAN (3), B finds BRAHMAN; BRN and BRNA find nothing and the row stays
    // on 3; after Down a fresh A finds ANGUS, and Enter leaves the field with id 2 and ANGUS in
    // the record.
    sql("INSERT INTO ZELTA_PEC.RACA (ID_RACA, CODIGO_RACA, DESCRICAO) VALUES (2, 2, 'ANGUS')");
    sql("INSERT INTO ZELTA_PEC.RACA (ID_RACA, CODIGO_RACA, DESCRICAO) VALUES (3, 3, 'BRAHMAN')");
    abre();
    loteEscolhido();
    brincoLido();
    tecla(Qt::Key_F7);
    ASSERT_EQ(armado(), "dblkRaca");
    auto* raca = controle<QComboBox>("dblkRaca");
    tecla(Qt::Key_B);
    EXPECT_EQ(Probe::ChaveLookup(raca).toInt(), 3);
    tecla(Qt::Key_R);
    tecla(Qt::Key_N);
    EXPECT_EQ(Probe::ChaveLookup(raca).toInt(), 3) << "BRN finds no breed: the list stays";
    tecla(Qt::Key_A);
    EXPECT_EQ(Probe::ChaveLookup(raca).toInt(), 3) << "the search goes on from BRN";
    tecla(Qt::Key_Down);
    tecla(Qt::Key_A);
    EXPECT_EQ(Probe::ChaveLookup(raca).toInt(), 2) << "after an arrow the search starts again";
    tecla(Qt::Key_Return);
    EXPECT_EQ(estado(), atalhoSaiCampo);
    EXPECT_EQ(Probe::RegistroAbate(*tela).raca.idRaca.toInt(), 2);
    EXPECT_EQ(Probe::RegistroAbate(*tela).raca.descricao.toString(), "ANGUS");
    semFalhas();
}

// A panel paints its own background and caption only: the editor inside it
// keeps the platform's editor colours.
TEST_F(StateMachine, PanelsLeaveTheirEditorsColoursAlone) {
    abre();
    QWidget* data = controle("edtDataAbate");
    // The editor's Base, Text, Button and ButtonText colours, active and disabled, must match the
    // application palette for that widget, so the enclosing panel's colouring has not reached
    // them.
    const QPalette plataforma = QApplication::palette(data);
    for (auto grupo : {QPalette::Active, QPalette::Disabled})
        for (auto papel : {QPalette::Base, QPalette::Text, QPalette::Button, QPalette::ButtonText})
            EXPECT_EQ(data->palette().color(grupo, papel), plataforma.color(grupo, papel)) << grupo << " " << papel;
}

}  // namespace
