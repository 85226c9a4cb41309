// The DIA entry screen on the demo plant, with its barcode reader on a
// pseudo-terminal that the station maps COM1 to.

#include "support/pseudo_terminal.h"
#include "tests/tracedlots/lots/gta_fixture.h"
#include "tests/tracedlots/harness/other_station.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/station.h"
#include "platform/data/field.h"
#include "platform/serial/com_led.h"
#include "platform/serial/com_port.h"
#include "platform/serial/setup_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QAbstractItemView>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::PseudoTerminal;

constexpr int kGta = 1;  // the demo permit 1 of today's receipt 201, with six DIAs
// This warning text is compared both with shown messages and with errors collected by the fixture.
const char* const kJaExiste = "Já existe este Documento de Identificação Animal !";

// One stored DIA as armazenado reads it: the birth date as DD/MM/YYYY text, the age in months and
// the breed id as integers.
struct Dia {
    QString numero, sexo, nascimento;
    long long idade = 0, raca = 0;
};

struct DiaEntry : GtaFixture {
    // COM1 is mapped to the pseudo-terminal before the entry screen is created. The permit's DIAs
    // are reopened after MainTable is set, and the entry screen is created last as a child of the
    // detail screen.
    DiaEntry() {
        mapeiaCom1(leitor.slavePath());
        abre(1, hoje(), kGta);
        tela->MainTable = &lista->MainTable;  // as the permit editor's show leaves it
        tela->ReabreDia();
        entrada = new TF_LotesRastreadosD7DetalheDia(tela);
    }
    // The setup runner is replaced by one test. Resetting it here keeps that replacement from
    // reaching later tests.
    ~DiaEntry() override { serial::SetupDialog::setRunner({}); }

    data::Query& qDia() { return tela->Q_Dia; }

    // The host session's station settings with COM1 on that device.
    void mapeiaCom1(const QString& device) {
        QFile f(host.dir.file("station.ini"));
        // The original station.ini is read only on the first call and kept in estacao. Each call
        // rewrites the file from that copy plus one [Devices] section, so remapping replaces the
        // mapping instead of appending a second one.
        if (estacao.isEmpty()) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            estacao = f.readAll();
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(estacao + ("[Devices]\nCOM1=" + device + "\n").toUtf8());
        f.close();
        // The settings are reloaded so the port picks up the new COM1 device.
        core::StationSettings::reload();
    }

    // A birth date that many months before the server's day, as typed.
    static QString haMeses(int meses) {
        // The date is the server's day minus the months by QDate::addMonths, which clamps the day
        // to the length of the target month, formatted as the date field shows it.
        return core::fromTDateTime(DataServidor()).date().addMonths(-meses).toString("dd/MM/yyyy");
    }

    // The stored DIA of that number, or none.
    std::optional<Dia> armazenado(const QString& numero) {
        const auto r = host.engine().execute(
            "SELECT NUMERO_DIA, SEXO, TO_CHAR(DATA_NASCIMENTO, 'DD/MM/YYYY'), IDADE_MESES, ID_RACA "
            "FROM ZELTA_PEC.DIA WHERE NUMERO_DIA = :n",
            {{"n", numero}});
        // With no row for the number, the result is nullopt; otherwise only the first row is used.
        if (r.rows.empty()) return std::nullopt;
        const auto& c = r.rows[0];
        return Dia{c[0].toString(), c[1].toString(), c[2].toString(), c[3].toInt(), c[4].toInt()};
    }
    // This counts the DIAs of permit 1, the same permit as kGta.
    int diasDoGta() { return conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 1"); }

    // qWaitFor keeps processing events until the condition holds, or until 3000 ms pass and it
    // returns false. Readings from the pseudo-terminal arrive asynchronously, so the tests wait on
    // this instead of checking at once.
    bool espera(const std::function<bool()>& condicao) { return QTest::qWaitFor(condicao, 3000); }
    static void digita(QWidget* campo, const QString& texto) {
        // In a line edit the text is selected first, so Delete clears all of it. Other widgets get
        // only the Delete key before the new text.
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, texto);
    }
    // The key goes to the focused control, or to the screen when nothing has focus.
    void tecla(Qt::Key k) { QTest::keyClick(entrada->ActiveControl() ? entrada->ActiveControl() : entrada, k); }
    // The rest of the step: leave with the row on screen discarded.
    void sai() {
        // The mrNo is appended, so answers queued earlier are still used before it.
        dialogs.answers.push_back(ui::mrNo);
        entrada->B_Sair->Click();
    }
    void preencheAnimal(const char* sexo, const QString& nascimento, int idade, int raca) {
        // Sex M clicks dbRgSexo0 and anything else clicks dbRgSexo1. raca counts from 1 while the
        // combo index counts from 0. activated is emitted by hand because setCurrentIndex alone
        // does not emit it.
        entrada->findChild<QRadioButton*>(QString("dbRgSexo%1").arg(QString(sexo) == "M" ? 0 : 1))->click();
        entrada->SetFocus(entrada->dbDataNascimento);
        digita(entrada->dbDataNascimento, nascimento);
        entrada->SetFocus(entrada->dbIdadeMeses);
        entrada->dbIdadeMeses->setValue(idade);
        entrada->SetFocus(entrada->dbLkpRaca);
        entrada->dbLkpRaca->setCurrentIndex(raca - 1);
        emit entrada->dbLkpRaca->activated(raca - 1);
    }

    // An animal whose typed age (99) does not match its birth date, with its
    // number typed last: saving it asks the age question.
    void animalDeIdadeErrada(const QString& numero) {
        // A birth date 30 months back with a typed age of 99 is the mismatch that makes saving ask
        // the age question.
        preencheAnimal("M", haMeses(30), 99, 1);
        entrada->SetFocus(entrada->DBEdit3);
        digita(entrada->DBEdit3, numero);
    }

    PseudoTerminal leitor;
    TF_LotesRastreadosD7DetalheDia* entrada = nullptr;  // owned by the detail screen
    QByteArray estacao;
};

TEST_F(DiaEntry, ReadingsAreSavedAtOnceAndEachStartsTheNextAnimal) {
    const int antes = diasDoGta();
    dialogs.steps.push_back([&](ui::Form&) {
        // On show, the port is expected to be open and the LED lit, with the focus on the number
        // field.
        EXPECT_TRUE(entrada->ComPort->Connected());
        EXPECT_TRUE(entrada->ComLed1->Lit());
        EXPECT_EQ(entrada->ComLed1->toolTip(), "Leitor Ativado");
        EXPECT_EQ(entrada->ActiveControl(), entrada->DBEdit3);
        EXPECT_EQ(entrada->ComPort->Settings().dataBits, serial::DataBits::Seven);
        preencheAnimal("F", haMeses(30), 30, 2);

        ASSERT_TRUE(leitor.sendRead("   \r\n", *entrada->ComPort));  // blanks: nothing
        // A line of blanks stores nothing and keeps the row in Insert.
        EXPECT_EQ(diasDoGta(), antes);
        EXPECT_EQ(qDia().State(), data::DataSetState::Insert);

        leitor.send(" 105520000100009 \r\n");
        // The padded reading is stored trimmed to its 15 characters.
        ASSERT_TRUE(espera([&] { return armazenado("105520000100009").has_value(); }));
        const Dia lido = *armazenado("105520000100009");
        EXPECT_EQ(lido.sexo, "F");
        EXPECT_EQ(lido.nascimento, haMeses(30));
        EXPECT_EQ(lido.idade, 30);
        EXPECT_EQ(lido.raca, 2);
        EXPECT_FALSE(armazenado("0105520000100009")) << "a reading is stored as read";

        // the next animal is on screen with the previous one's values
        EXPECT_EQ(qDia().State(), data::DataSetState::Insert);
        EXPECT_EQ(entrada->DBEdit3->text(), "");
        EXPECT_EQ(entrada->dbRgSexo->Value(), "F");
        EXPECT_EQ(entrada->dbDataNascimento->text(), haMeses(30));
        EXPECT_EQ(entrada->dbIdadeMeses->value(), 30);
        EXPECT_EQ(entrada->dbLkpRaca->currentText(), "ANGUS");
        EXPECT_EQ(entrada->DBText1->text(), lista->MainTable.FieldByName("NUMERO_GTA").AsString());

        // two readings in one burst: two animals
        leitor.send("1055200001000101\r\n1055200001000102\r\n");
        ASSERT_TRUE(espera([&] { return armazenado("1055200001000102").has_value(); }));
        EXPECT_TRUE(armazenado("1055200001000101"));
        // One single reading plus the two of the burst gives three new DIAs.
        EXPECT_EQ(diasDoGta(), antes + 3);
        sai();
    });
    // NovoRegistro shows the screen modally and runs the queued step. After it returns, the port
    // is closed.
    entrada->NovoRegistro(qDia());
    EXPECT_FALSE(entrada->isVisible());
    EXPECT_FALSE(entrada->ComPort->Connected());
    EXPECT_EQ(entrada->ComLed1->toolTip(), "Leitor Desativado");
    EXPECT_EQ(diasDoGta(), antes + 3) << "the last, empty row was discarded";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A refused reading saves nothing and starts no row.
TEST_F(DiaEntry, RefusedReadings) {
    // DIA 1055200001000055 is moved to permit 2, so reading it here meets a number stored under
    // another permit.
    host.engine().execute("UPDATE ZELTA_PEC.DIA SET ID_GTA = 2 WHERE NUMERO_DIA = '1055200001000055'");
    struct Case {
        const char* nome;
        const char* leitura;
        const char* mensagem;
        const char* campo;  // what the number field holds afterwards
    };
    const Case cases[] = {
        {"stored under another permit: emptied", "1055200001000055", kJaExiste, ""},
        {"13 characters: the row's rule refuses the save", "1055200001000",
         "O D.I.A. deve ter um tamanho de 14, 15 ou 16 caracteres ! ", "1055200001000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        const int antes = diasDoGta();
        dialogs.messages.clear();
        dialogs.steps.push_back([&](ui::Form&) {
            preencheAnimal("M", haMeses(30), 30, 1);
            entrada->SetFocus(entrada->dbIdadeMeses);
            leitor.send(QByteArray(c.leitura) + "\r\n");
            // The warning arrives after the reading, so the test waits for it instead of checking
            // at once.
            ASSERT_TRUE(espera([&] { return !dialogs.messages.empty(); }));
            EXPECT_EQ(dialogs.messages[0].text, c.mensagem);
            EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Warning);
            // A duplicate empties the number field, while the 13-character number stays in it for
            // correction.
            EXPECT_EQ(entrada->DBEdit3->text(), c.campo);
            EXPECT_EQ(qDia().FieldByName("NUMERO_DIA").AsString(), c.campo);
            EXPECT_EQ(qDia().State(), data::DataSetState::Insert);
            EXPECT_EQ(qDia().FieldByName("SEXO").AsString(), "M") << "the same row, not a new one";
            EXPECT_EQ(diasDoGta(), antes);
            sai();
        });
        entrada->NovoRegistro(qDia());
        EXPECT_EQ(diasDoGta(), antes);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaEntry, InAlterAReadingRenumbersTheDiaAndStartsANewOne) {
    // Alter mode starts on an existing DIA, whose ID_DIA is kept to find the row after the
    // renumbering.
    ASSERT_TRUE(qDia().Locate("NUMERO_DIA", "1055200001000033"));
    const double id = qDia().FieldByName("ID_DIA").AsFloat();
    const int antes = diasDoGta();
    dialogs.steps.push_back([&](ui::Form&) {
        EXPECT_EQ(entrada->DBEdit3->text(), "1055200001000033");
        leitor.send("1055200001000333\r\n");
        // Insert state marks that the renumbered row was saved and a new row started.
        ASSERT_TRUE(espera([&] { return qDia().State() == data::DataSetState::Insert; }));
        sai();
    });
    entrada->AlteraRegistro(qDia());
    const auto r = host.engine().execute("SELECT NUMERO_DIA, SEXO, IDADE_MESES FROM ZELTA_PEC.DIA WHERE ID_DIA = :id",
                                         {{"id", id}});
    EXPECT_EQ(r.rows[0][0].toString(), "1055200001000333");
    EXPECT_EQ(r.rows[0][1].toString(), "M") << "the rest of the row as it was";
    // SEX and age keep their stored values; the reading changed only the number.
    EXPECT_EQ(r.rows[0][2].toInt(), 26);
    // The count is unchanged: the DIA was renumbered, not added, and the row started afterwards is
    // discarded by sai.
    EXPECT_EQ(diasDoGta(), antes);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The breed ends the row: a 15-character number gains its leading '0' there,
// and only there.
TEST_F(DiaEntry, TheBreedSavesTheRowAndCompletesAFifteenCharacterNumber) {
    struct Case {
        const char* nome;
        const char* digitado;
        std::function<void(DiaEntry&)> termina;
        const char* armazenado;
        bool novaLinha;
    };
    // A 15-character number ending at the breed, by Enter or by a list choice, gains a leading
    // '0'. A 16-character number is stored as typed. &Grava stores 15 characters unchanged and
    // starts no new row on screen.
    const Case cases[] = {
        {"Enter in the breed", "105520000100077",
         [](DiaEntry& t) {
             t.entrada->SetFocus(t.entrada->dbLkpRaca);
             t.tecla(Qt::Key_Return);
         },
         "0105520000100077", true},
        {"a choice in the breed list", "105520000100078",
         [](DiaEntry& t) {
             t.entrada->SetFocus(t.entrada->dbLkpRaca);
             t.entrada->dbLkpRaca->showPopup();
             QAbstractItemView* lista = t.entrada->dbLkpRaca->view();
             // Index 3 is the fourth breed, which is why the stored raca is checked as 4 below.
             lista->setCurrentIndex(lista->model()->index(3, 0));
             QTest::keyClick(lista, Qt::Key_Return);
             QTest::qWait(20);  // the list reports its close after the choice
         },
         "0105520000100078", true},
        {"a 16-character number through the breed", "1055200001000790",
         [](DiaEntry& t) {
             t.entrada->SetFocus(t.entrada->dbLkpRaca);
             t.tecla(Qt::Key_Return);
         },
         "1055200001000790", true},
        {"&Grava", "105520000100080", [](DiaEntry& t) { t.entrada->B_Grava->click(); }, "105520000100080", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        bool novaLinha = false;
        dialogs.steps.push_back([&](ui::Form&) {
            preencheAnimal("M", haMeses(30), 30, 1);
            entrada->SetFocus(entrada->DBEdit3);
            digita(entrada->DBEdit3, c.digitado);
            c.termina(*this);
            // All five conditions must hold together to count as a new row.
            novaLinha = entrada->isVisible() && qDia().State() == data::DataSetState::Insert &&
                        entrada->ActiveControl() == entrada->DBEdit3 && entrada->DBEdit3->text().isEmpty() &&
                        entrada->ComPort->Connected();
            // The step leaves only if the screen is still up after the ending, so NovoRegistro
            // returns in every case.
            if (entrada->isVisible()) sai();
        });
        entrada->NovoRegistro(qDia());
        EXPECT_TRUE(armazenado(c.armazenado)) << c.armazenado;
        EXPECT_EQ(novaLinha, c.novaLinha) << "a new row on screen, the focus on its number, the reader open";
    }
    // The list choice at index 3 is stored as breed 4, the same one-based numbering preencheAnimal
    // uses.
    EXPECT_TRUE(armazenado("0105520000100078") && armazenado("0105520000100078")->raca == 4);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaEntry, FunctionKeysEnterAndTheBirthDate) {
    dialogs.steps.push_back([&](ui::Form&) {
        ASSERT_EQ(entrada->ActiveControl(), entrada->DBEdit3);
        // Enter with the sex empty: "M", and on to the sex
        EXPECT_TRUE(qDia().FieldByName("SEXO").IsNull());
        tecla(Qt::Key_Return);
        EXPECT_EQ(qDia().FieldByName("SEXO").AsString(), "M");
        // Enter on the number with the sex empty writes "M" and moves to the first sex button.
        EXPECT_EQ(entrada->ActiveControl(), entrada->findChild<QRadioButton*>("dbRgSexo0"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(entrada->ActiveControl(), entrada->dbDataNascimento) << "the sex group is one stop";

        struct Tecla { Qt::Key tecla; QWidget* destino; };
        // F2 goes to the number, F4 to the birth date, F5 to the breed and F6 to the age.
        for (const Tecla& t : {Tecla{Qt::Key_F2, entrada->DBEdit3}, Tecla{Qt::Key_F4, entrada->dbDataNascimento},
                               Tecla{Qt::Key_F5, entrada->dbLkpRaca}, Tecla{Qt::Key_F6, entrada->dbIdadeMeses}}) {
            tecla(t.tecla);
            EXPECT_EQ(entrada->ActiveControl(), t.destino) << t.tecla;
        }

        // F3 keeps a sex already chosen and moves past the group
        entrada->findChild<QRadioButton*>("dbRgSexo1")->click();
        tecla(Qt::Key_F3);
        EXPECT_EQ(qDia().FieldByName("SEXO").AsString(), "F");
        EXPECT_EQ(entrada->ActiveControl(), entrada->dbDataNascimento);

        // leaving the birth date: whole months to the server's day, or 0 without a date
        struct Nascimento { QString data; int meses; };
        // 30 and 7 months back give 30 and 7; an empty date gives 0.
        for (const Nascimento& n : {Nascimento{haMeses(30), 30}, Nascimento{haMeses(7), 7}, Nascimento{"", 0}}) {
            // The age is set to 3 first, so each check shows the value recomputed on leaving the
            // date.
            entrada->dbIdadeMeses->setValue(3);
            tecla(Qt::Key_F4);
            digita(entrada->dbDataNascimento, n.data);
            tecla(Qt::Key_F6);
            EXPECT_EQ(qDia().FieldByName("IDADE_MESES").AsInteger(), n.meses) << n.data.toStdString();
            EXPECT_EQ(entrada->dbIdadeMeses->value(), n.meses) << n.data.toStdString();
        }

        // a hidden target takes no focus
        ui::SetVisible(entrada->dbLkpRaca, false);
        tecla(Qt::Key_F5);
        // The previous F6 left the focus on the age; with the breed hidden, F5 leaves it there.
        EXPECT_EQ(entrada->ActiveControl(), entrada->dbIdadeMeses);
        ui::SetVisible(entrada->dbLkpRaca, true);
        sai();
    });
    entrada->NovoRegistro(qDia());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The birth date as a clerk types it, straight after F4 and without first
// clearing the field, reaches the stored DIA with its age.
TEST_F(DiaEntry, ATypedBirthDateReachesTheStoredDiaWithItsAge) {
    const QString nascimento = haMeses(30);
    dialogs.steps.push_back([&](ui::Form&) {
        ASSERT_EQ(entrada->ActiveControl(), entrada->DBEdit3);
        // The number is typed into the untouched field, with no clearing first.
        QTest::keyClicks(entrada->DBEdit3, "1055200001000201");
        tecla(Qt::Key_Return);  // the sex, "M"
        tecla(Qt::Key_F4);
        ASSERT_EQ(entrada->ActiveControl(), entrada->dbDataNascimento);
        // The date is typed as digits only, and the field is expected to show it with its slashes.
        QTest::keyClicks(entrada->dbDataNascimento, QString(nascimento).remove('/'));
        EXPECT_EQ(entrada->dbDataNascimento->text(), nascimento);
        tecla(Qt::Key_F6);
        EXPECT_EQ(entrada->dbIdadeMeses->value(), 30);
        tecla(Qt::Key_F5);
        entrada->dbLkpRaca->setCurrentIndex(0);
        emit entrada->dbLkpRaca->activated(0);
        // The typed row is saved by the button; sai then discards the new empty row.
        entrada->B_Grava->click();
        sai();
    });
    entrada->NovoRegistro(qDia());
    const std::optional<Dia> dia = armazenado("1055200001000201");
    ASSERT_TRUE(dia);
    EXPECT_EQ(dia->sexo, "M");
    EXPECT_EQ(dia->nascimento, nascimento);
    EXPECT_EQ(dia->idade, 30);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaEntry, WithoutAReaderTheKeyboardStillSaves) {
    // COM1 is mapped to a file that does not exist, so no reader can be opened.
    mapeiaCom1(host.dir.file("no-such-tty"));
    dialogs.steps.push_back([&](ui::Form&) {
        EXPECT_FALSE(entrada->ComPort->Connected());
        EXPECT_FALSE(entrada->ComLed1->Lit());
        EXPECT_EQ(entrada->ComLed1->toolTip(), "Leitor Desativado");
        preencheAnimal("F", haMeses(30), 30, 3);
        entrada->SetFocus(entrada->DBEdit3);
        digita(entrada->DBEdit3, "1055200001000200");
        entrada->B_Grava->click();
    });
    entrada->NovoRegistro(qDia());
    // The missing reader shows no message, and the typed DIA is still stored.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(armazenado("1055200001000200"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A reader plugged in after the screen opened is taken as soon as it appears,
// without "&Configurar"; closing the screen ends the wait for it.
TEST_F(DiaEntry, AReaderPluggedInAfterTheScreenOpenedIsTaken) {
    // The device path does not exist yet when the screen opens.
    const QString dispositivo = host.dir.file("ttyUSB0");
    mapeiaCom1(dispositivo);
    dialogs.steps.push_back([&](ui::Form&) {
        EXPECT_FALSE(entrada->ComPort->Connected());
        EXPECT_EQ(entrada->ComLed1->toolTip(), "Leitor Desativado");
        preencheAnimal("M", haMeses(30), 30, 1);
        QSignalSpy perdido(entrada->ComPort, &serial::ComPort::lostChanged);
        // Creating the device makes the port report lostChanged; the wait allows up to 10 seconds
        // for it.
        testsupport::PluggableReader usb(dispositivo);
        ASSERT_TRUE(perdido.wait(10000));
        EXPECT_TRUE(entrada->ComPort->Connected());
        EXPECT_TRUE(entrada->ComLed1->Lit());
        EXPECT_EQ(entrada->ComLed1->toolTip(), "Leitor Ativado");
        usb.device().send("1055200001000700\r\n");
        EXPECT_TRUE(espera([&] { return armazenado("1055200001000700").has_value(); }));
        sai();
    });
    entrada->NovoRegistro(qDia());
    EXPECT_FALSE(entrada->ComPort->Connected());
    // After the close the port is neither connected nor still lost, so the wait for the device
    // ended with the screen.
    EXPECT_FALSE(entrada->ComPort->Lost());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// "&Novo" shows the screen again: the breeds are read anew and the reader
// reopened, which drops a half-received packet.
TEST_F(DiaEntry, NovoReopensTheBreedsAndTheReader) {
    dialogs.steps.push_back([&](ui::Form&) {
        // The fixture has four breeds; the insert adds a fifth, which appears only once the screen
        // is shown again.
        EXPECT_EQ(entrada->dbLkpRaca->count(), 4);
        host.engine().execute("INSERT INTO ZELTA_PEC.RACA (ID_RACA, CODIGO_RACA, DESCRICAO) VALUES (5, 5, 'GIR')");
        // "99999" has no line end, so it stays as a half-received packet in the port.
        ASSERT_TRUE(leitor.sendRead("99999", *entrada->ComPort));
        preencheAnimal("M", haMeses(30), 30, 1);
        entrada->SetFocus(entrada->DBEdit3);
        digita(entrada->DBEdit3, "1055200001000600");
        entrada->B_Novo->click();
        EXPECT_TRUE(armazenado("1055200001000600"));
        EXPECT_EQ(entrada->dbLkpRaca->count(), 5);
        EXPECT_EQ(entrada->ActiveControl(), entrada->DBEdit3);
        leitor.send("1055200001000601\r\n");
        EXPECT_TRUE(espera([&] { return armazenado("1055200001000601").has_value(); }));
        sai();
    });
    entrada->NovoRegistro(qDia());
    // The half packet was dropped on reopening, so it never prefixed the next reading.
    EXPECT_FALSE(armazenado("999991055200001000601"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Cancel to the pending-change question keeps the screen and its reader.
TEST_F(DiaEntry, ACancelledCloseKeepsTheReaderOpen) {
    dialogs.steps.push_back([&](ui::Form&) {
        preencheAnimal("M", haMeses(30), 30, 1);
        // Cancel answers the pending-change question, so the screen stays up for the second step.
        dialogs.answers = {ui::mrCancel};
        entrada->B_Sair->Click();
    });
    bool aberta = false;
    dialogs.steps.push_back([&](ui::Form&) {
        EXPECT_EQ(dialogs.messages.back().text, "Dados alterados. Deseja gravar o registro?");
        // After the cancel, the screen must still be shown with its reader open and the LED
        // reading active.
        aberta = entrada->isVisible() && entrada->ComPort->Connected() && entrada->ComLed1->toolTip() == "Leitor Ativado";
        leitor.send("1055200001000300\r\n");
        EXPECT_TRUE(espera([&] { return armazenado("1055200001000300").has_value(); }));
        sai();
    });
    entrada->NovoRegistro(qDia());
    EXPECT_TRUE(aberta);
    EXPECT_FALSE(entrada->ComPort->Connected());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaEntry, PortSetUpLastsAsLongAsTheScreenAndItsFailuresAreSilent) {
    // The runner stands in for the setup dialog: it sets 19200 baud and accepts.
    serial::SetupDialog::setRunner([](serial::SetupDialog& d) {
        d.cbBaudRate->setCurrentText("19200");
        return true;
    });
    dialogs.steps.push_back([&](ui::Form&) {
        entrada->b_porta->Click();
        EXPECT_EQ(entrada->ComPort->Settings().speed(), 19200);
        EXPECT_TRUE(entrada->ComPort->Connected());
        // a port the station does not have: the reader stays off, without a word
        serial::SetupDialog::setRunner([](serial::SetupDialog& d) {
            d.cbPort->setCurrentText("COM8");
            return true;
        });
        // COM1 is remapped to the pseudo-terminal, so only the COM8 choice keeps the reader off.
        mapeiaCom1(leitor.slavePath());
        entrada->b_porta->Click();
        EXPECT_FALSE(entrada->ComPort->Connected());
        EXPECT_EQ(entrada->ComLed1->toolTip(), "Leitor Desativado");
        sai();
    });
    entrada->NovoRegistro(qDia());
    // The port failure adds no message, leaving at most the close question.
    EXPECT_TRUE(dialogs.messages.size() <= 1u);  // only the question at the close
    dialogs.steps.push_back([&](ui::Form&) {
        // The second show keeps 19200, which the screen holds for its whole life.
        EXPECT_EQ(entrada->ComPort->Settings().speed(), 19200) << "kept for the screen's life";
        sai();
    });
    entrada->NovoRegistro(qDia());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A question box of a save started at the keyboard (the age that does not
// match the birth date) runs its own loop: a reading that arrives meanwhile
// waits for the save, then starts its animal.
TEST_F(DiaEntry, AReadingDuringAKeyboardSaveWaitsForIt) {
    struct Pergunta : ui::ScriptedDialogs {
        std::function<void()> durante;
        int MessageBox(const QString& text, const QString& caption, ui::MsgIcon icon, ui::MsgButtons buttons) override {
            // std::exchange clears durante before calling it, so it runs at the first message box
            // only, before that box is answered.
            if (durante) std::exchange(durante, nullptr)();
            return ScriptedDialogs::MessageBox(text, caption, icon, buttons);
        }
    };
    Pergunta perguntas;
    // The steps already queued on the fixture's dialogs move to this object along with the one
    // added below.
    perguntas.steps = std::move(dialogs.steps);
    perguntas.steps.push_back([&](ui::Form&) {
        // Age 99 against a birth date 30 months back makes the save ask the age question.
        preencheAnimal("M", haMeses(30), 99, 1);
        entrada->SetFocus(entrada->DBEdit3);
        digita(entrada->DBEdit3, "1055200001000400");
        perguntas.answers = {ui::mrYes};
        perguntas.durante = [&] {
            // the reading arrives while the box is up
            EXPECT_TRUE(leitor.sendRead("1055200001000401\r\n", *entrada->ComPort));
        };
        entrada->SetFocus(entrada->dbLkpRaca);
        // Enter in the breed saves the row, and the age question comes up with the reading sent
        // during it.
        tecla(Qt::Key_Return);
        EXPECT_TRUE(espera([&] { return armazenado("1055200001000401").has_value(); }));
        ASSERT_FALSE(perguntas.messages.empty());
        EXPECT_EQ(perguntas.messages[0].caption, ".:: Advertência ::.") << "the age question";
        perguntas.answers = {ui::mrNo};
        entrada->B_Sair->Click();
    });
    entrada->NovoRegistro(qDia());
    ASSERT_TRUE(armazenado("1055200001000400")) << "the typed number was not overwritten";
    // The reading's animal took the carried-over age of 99, so it went to the new row after the
    // save.
    EXPECT_EQ(armazenado("1055200001000401")->idade, 99) << "the reading took the next row";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// While the age question of a save waits for the user, the slaughter line
// confirms an animal at once: the save asks before it takes the write lock.
TEST_F(DiaEntry, AnotherStationConfirmsWhileTheAgeQuestionWaits) {
    // The slaughter records are counted before the test, so the check at the end measures only
    // what the other station added.
    const int abates = conta("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE");
    testsupport::OutraEstacaoNaPergunta perguntas(host.databasePath());
    perguntas.steps = std::move(dialogs.steps);
    perguntas.steps.push_back([&](ui::Form&) {
        animalDeIdadeErrada("1055200001000400");
        perguntas.messages.clear();
        perguntas.confirmacoes.clear();
        perguntas.answers = {ui::mrYes};
        entrada->SetFocus(entrada->dbLkpRaca);
        tecla(Qt::Key_Return);  // the breed path saves
        ASSERT_EQ(perguntas.messages.size(), 1u);
        EXPECT_EQ(perguntas.messages[0].caption, ".:: Advertência ::.") << "the age question";
        // An empty text means the other station's write, with a busy timeout of 0, committed while
        // the question was up.
        EXPECT_EQ(perguntas.confirmacoes, QStringList({""})) << "the other station confirmed at once";
        perguntas.answers = {ui::mrNo};
        entrada->B_Sair->Click();
    });
    entrada->NovoRegistro(qDia());
    ASSERT_TRUE(armazenado("1055200001000400"));
    EXPECT_EQ(armazenado("1055200001000400")->idade, 99) << "Yes kept the typed age";
    // Each successful confirmation adds one slaughter record.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE"), abates + int(perguntas.confirmacoes.size()));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The duplicate check of a new DIA runs before its questions: another station
// that stores the same number while the age question waits makes the save
// refuse it inside the write lock, so the number is never stored twice.
TEST_F(DiaEntry, ANumberStoredByAnotherStationDuringTheQuestionIsRefused) {
    testsupport::OutraEstacaoNaPergunta perguntas(host.databasePath());
    perguntas.steps = std::move(dialogs.steps);
    perguntas.steps.push_back([&](ui::Form&) {
        animalDeIdadeErrada("1055200001000400");
        perguntas.confirmacoes.clear();
        perguntas.answers = {ui::mrYes};
        // The other station stores the same number under permit 7 while the age question waits.
        perguntas.escrita =
            "INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, DESCLASSIFICADO) VALUES (9400, '1055200001000400', "
            "7, 0)";
        erros.clear();
        ui::Guard([&] { entrada->B_Grava->Click(); });  // as the button's own click runs it
        EXPECT_EQ(perguntas.confirmacoes, QStringList({""})) << "the other station stored it at once";
        // The duplicate is caught after the question and reaches the error handler with the
        // duplicate warning.
        EXPECT_EQ(erros, QStringList({kJaExiste}));
        EXPECT_EQ(qDia().State(), data::DataSetState::Edit) << "the row waits for a correction";
        perguntas.answers = {ui::mrNo};
        entrada->B_Sair->Click();
    });
    entrada->NovoRegistro(qDia());
    // Only one row has the number, and it belongs to permit 7, the other station's insert.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE NUMERO_DIA = '1055200001000400'"), 1);
    EXPECT_EQ(valor("SELECT ID_GTA FROM ZELTA_PEC.DIA WHERE NUMERO_DIA = '1055200001000400'", {}), "7");
}

// A reading saves and starts a row, as "&Novo" does: it takes the same rights.
TEST_F(DiaEntry, ReadingsTakeTheRightsOfNovo) {
    struct Case {
        const char* nome;
        int noInsert, noUpdate;
        QStringList erros;
    };
    const Case cases[] = {
        {"a look without the update right: ignored", 0, 1, {}},
        {"no insert right: refused before anything changes", 1, 0, {"Usuário sem permissão para incluir registros."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // The user row is replaced on each pass, so each case runs with exactly its own rights.
        host.engine().execute("DELETE FROM SUBST.USUARIO WHERE USUARIO = 'ZELTA'");
        host.engine().execute("INSERT INTO SUBST.USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('ZELTA', :i, :u, 0)",
                              {{"i", c.noInsert}, {"u", c.noUpdate}});
        ASSERT_TRUE(qDia().Locate("NUMERO_DIA", "1055200001000022"));
        erros.clear();
        dialogs.steps.push_back([&](ui::Form&) {
            ASSERT_TRUE(leitor.sendRead("1055200001000500\r\n", *entrada->ComPort));
            // In alter mode the reading leaves the shown number unchanged in both cases.
            EXPECT_EQ(entrada->DBEdit3->text(), "1055200001000022");
            // Without the update right, Enter in the breed saves nothing either.
            if (c.noUpdate) {  // nor does the breed save
                entrada->SetFocus(entrada->dbLkpRaca);
                tecla(Qt::Key_Return);
            }
            dialogs.answers = {ui::mrNo};
            entrada->B_Sair->Click();
        });
        entrada->AlteraRegistro(qDia());
        // DIA 022 is still stored and 500 never is. Only the missing insert right produces an
        // error.
        EXPECT_TRUE(armazenado("1055200001000022"));
        EXPECT_FALSE(armazenado("1055200001000500"));
        EXPECT_EQ(erros, c.erros);
    }
}

}  // namespace
