/*
 * Exercises the GRF loading screens, which are the chooser TF_ImpressaoGRF7, the sender
 * TF_ImpressaoGRF7_Enviar and the port picker TF_PortaImpressao7, against a database built from
 * the GRF package fixture. Each test runs from the fixture's folder, so PORT.INI is read and
 * written there. GrfLoader installs an exception handler that collects failures in falhas, a
 * default printer that appends each job and "END" to impressora.txt, and a modal hook that runs
 * the callback stored in respostas under the shown form's object name; that lets each test script
 * the nested modal forms it opens. Helpers tick packages or files in the screens' queries, press
 * buttons inside ui::Guard, and read back the memo, item status and audit rows. ControlPointGrf
 * adds the control point fixtures.
 */
#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"
#include "tracepoint/labels/U_ImpressaoGRF7.h"
#include "tracepoint/labels/U_ImpressaoGRF7_Enviar.h"
#include "tracepoint/labels/U_PortaImpressao7.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Shared with ControlPointGrf, which loads it after the station and label fixtures.
const char* const fixture = "tests/tracepoint/labels/fixtures/grf_packages.sql";

// The bytes each package file holds as stored; the tests compare what reaches a port against these
// byte for byte.
const QByteArray logo = "~DGR:LOGO.GRF,00004,002,F00F0FF0";
const QByteArray arquivoMarca = "~DGR:MARCA.GRF,00002,001,A5A5\n^FXmarca \xC3\xA7\xC3\xA3o";
const QByteArray sif = "~DGR:SIF.GRF,00002,001,3C3C";

// The library on a database of its own, run in a folder of the test's own so
// that ".\PORT.INI" lands there; the default printer appends each job and "END".
class GrfLoader : public ::testing::Test {
protected:
    // The fixture list is a parameter so ControlPointGrf can load more scripts ahead of the GRF
    // one.
    explicit GrfLoader(const QStringList& fixtures = {fixture}) : lib(fixtures) {
        anteriorDiretorio = QDir::currentPath();
        // The previous folder is saved first and restored in the destructor, so later tests do not
        // run inside this temporary folder.
        QDir::setCurrent(lib.dir.path());
        // ESTACAO7 is the station that the audit rows record.
        setStationEnvironment({[] { return QStringLiteral("ESTACAO7"); }, [] { return QStringLiteral("PC07"); }});
        // The printer command is written before connecting, so the library starts with it in
        // place.
        impressora();
        lib.connect("1");
        // The previous handler is kept and put back in the destructor; failures routed through the
        // handler land in falhas, where tests can assert there were none.
        anteriorTratador = ui::SetExceptionHandler([this](const std::exception& e) { falhas << core::exceptionText(e); });
        dialogos.onModal = [this](ui::Form& f) {
            // A form without an entry in respostas gets no scripted action, and its modal loop
            // returns at once.
            if (auto it = respostas.find(f.objectName()); it != respostas.end()) it->second(f);
        };
    }
    ~GrfLoader() override {
        ui::SetExceptionHandler(anteriorTratador);
        // FinalizaBiblioteca runs only while Global_Library is set.
        if (Global_Library) FinalizaBiblioteca();
        resetStationEnvironment();
        QDir::setCurrent(anteriorDiretorio);
    }

    void impressora(const QString& comando = {}) {
        const QString jobs = lib.dir.file("impressora.txt");
        // An empty command selects the default appending printer; tests that need a failing
        // printer pass their own shell command.
        lib.writeStationSettings("[Printing]\nDefaultPrinterCommand=" +
                                 (comando.isEmpty() ? "sh -c 'cat >> \"" + jobs + "\"; echo END >> \"" + jobs + "\"'"
                                                    : comando) +
                                 "\n");
    }

    QByteArray conteudo(const QString& caminho) const {
        QFile f(caminho);
        // "<sem arquivo>" marks a file that was never written.
        if (!f.open(QIODevice::ReadOnly)) return "<sem arquivo>";
        return f.readAll();
    }
    void gravaPortIni(const QByteArray& bytes) const { lib.dir.write("PORT.INI", bytes); }

    QStringList linhas(const QString& sql) const {
        data::Query q(Global_Library->DBXConnection);
        q.SQL.SetText(sql);
        q.Open();
        QStringList todas;
        for (; !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.FieldCount(); ++i) campos << q.Fields(i).AsString();
            // Each row's fields are joined with '|', so whole rows compare as single strings such
            // as "1|302|...".
            todas << campos.join('|');
        }
        return todas;
    }

    // The chooser shown (not modally) for the layouts given under key 99.
    std::unique_ptr<TF_ImpressaoGRF7> escolha(std::initializer_list<double> layouts) {
        // Key 99 is cleared first, so layouts left from an earlier call do not add up; the chooser
        // reads its layouts from the rows under key 99.
        LimpaClausulaIn(99);
        for (double l : layouts) InsereClausulaIn(99, core::Variant(l));
        auto form = std::make_unique<TF_ImpressaoGRF7>(LibraryApplication());
        form->Show();
        // A failure raised during Show lands in falhas through the handler, and this turns it into
        // a test failure.
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
        return form;
    }

    static QStringList marcados(data::Query& q, const char* chave) {
        QStringList ids;
        // The current record is restored afterwards, so counting the ticks does not move the
        // grid's current row.
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("SELECIONADO").AsInteger() == 1) ids << q.FieldByName(chave).AsString();
        q.SetRecNo(atual);
        return ids;
    }
    static void marca(data::Query& q, const char* chave, const QStringList& ids) {
        // Every row is rewritten, with 1 for the listed ids and 0 for the rest, so earlier ticks
        // never survive; the cursor ends past the last row.
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName("SELECIONADO").SetAsInteger(ids.contains(q.FieldByName(chave).AsString()) ? 1 : 0);
            q.Post();
        }
    }

    // "&Arquivos" of the chooser with the given packages ticked; the sender,
    // when it opens, gets `noEnvio`. Returns whether the handler ran to its end.
    bool arquivos(TF_ImpressaoGRF7& form, const QStringList& pacotes, std::function<void(TF_ImpressaoGRF7_Enviar&)> noEnvio) {
        marca(form.Q_Grf, "ID_PACOTE_GRF", pacotes);
        // Registered before the click because the sender is opened modally inside btnConfirmar's
        // handler; each call replaces the previous callback.
        respostas["F_ImpressaoGRF7_Enviar"] = [this, noEnvio](ui::Form& f) {
            auto& enviar = static_cast<TF_ImpressaoGRF7_Enviar&>(f);
            EXPECT_EQ(F_ImpressaoGRF7_Enviar, &enviar);
            if (noEnvio) noEnvio(enviar);
        };
        return ui::Guard([&] { form.btnConfirmar->Click(); });
    }
    // The Guard absorbs the sender's refusals, so a test can go on and inspect the memo
    // afterwards.
    static void envia(TF_ImpressaoGRF7_Enviar& enviar) { ui::Guard([&] { enviar.btnConfirmar->Click(); }); }
    static QStringList memo(TF_ImpressaoGRF7_Enviar& enviar) {
        // SkipEmptyParts keeps a trailing line end from adding an empty entry.
        return enviar.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    static QStringList itens(data::Query& q) {
        QStringList todos;
        for (q.First(); !q.Eof(); q.Next())
            todos << q.FieldByName("ID_ARQUIVOS_GRF").AsString() + "|" + q.FieldByName("SELECIONADO").AsString() + "|" +
                         q.FieldByName("STATUS").AsString().trimmed();
        return todos;
    }
    QStringList textos() const {
        QStringList t;
        for (const auto& m : dialogos.messages) t << m.text;
        return t;
    }

    testsupport::LibraryFixture lib;
    ui::ScriptedDialogs dialogos;
    std::map<QString, std::function<void(ui::Form&)>> respostas;
    QStringList falhas;

private:
    QString anteriorDiretorio;
    ui::ExceptionHandler anteriorTratador;
};

TEST_F(GrfLoader, PortFileGivesTheFirstLineFromItsEighthCharacterTrimmed) {
    // With no PORT.INI there is no port at all; once any file exists there is always a value,
    // though it may be empty.
    EXPECT_FALSE(LePortaImpressao().has_value());
    struct Case {
        QByteArray arquivo;
        QString porta;
    };
    // Only the first line counts, read from its eighth character and trimmed, so a shorter line
    // gives "", and the first seven characters are never checked.
    const Case cases[] = {
        {"[PORTA] LPT1", "LPT1"},
        {"[PORTA]   LPT2  ", "LPT2"},
        {"[PORTA]", ""},
        {"[PORT", ""},
        {"", ""},
        {"[PORTA] COM1\r\n[PORTA] LPT3", "COM1"},
        {"[PORTA] \\\\srv\\impress\xE3o", "\\\\srv\\impress\u00E3o"},  // ANSI code page
        {"XXXXXXXTSPRN", "TSPRN"},
    };
    for (const Case& c : cases) {
        gravaPortIni(c.arquivo);
        ASSERT_TRUE(LePortaImpressao().has_value()) << c.arquivo.constData();
        EXPECT_EQ(*LePortaImpressao(), c.porta) << c.arquivo.constData();
    }
}

TEST_F(GrfLoader, PortPickerStoresThePortAsTypedWithoutLineEnd) {
    auto picker = std::make_unique<TF_PortaImpressao7>(LibraryApplication());
    EXPECT_EQ(picker->Caption(), QString::fromUtf8("Porta Impressão"));
    QStringList lista;
    for (int i = 0; i < picker->ComboBox1->count(); ++i) lista << picker->ComboBox1->itemText(i);
    // Ten fixed choices are offered, but the combo is editable, so any text can be stored.
    EXPECT_EQ(lista, (QStringList{"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"}));
    EXPECT_TRUE(picker->ComboBox1->isEditable());

    // no file: the combo starts empty, and OK refuses it with the file untouched
    picker->Show();
    EXPECT_EQ(picker->ComboBox1->currentText(), "");
    // An empty choice shows an error and then aborts, before PORT.INI is written.
    EXPECT_THROW(picker->B_OK->Click(), core::Abort);
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8("A porta de impressão não foi selecionada!")});
    EXPECT_EQ(dialogos.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_FALSE(QFile::exists(lib.dir.file("PORT.INI")));

    picker->ComboBox1->setEditText("  LPT2 ");
    picker->B_OK->Click();
    // The port is stored untrimmed after "[PORTA] "; the blanks are dropped only on reading.
    EXPECT_EQ(conteudo(lib.dir.file("PORT.INI")), "[PORTA]   LPT2 ");
    // PORT.INI is written readable and writable by its owner only.
    EXPECT_EQ(testsupport::modeOf(lib.dir.file("PORT.INI")), 0600);
    EXPECT_EQ(*LePortaImpressao(), "LPT2");

    // a longer file before is replaced, not overwritten in part
    gravaPortIni("[PORTA] \\\\servidor\\zebra-da-expedicao");
    auto outro = std::make_unique<TF_PortaImpressao7>(LibraryApplication());
    outro->Show();
    EXPECT_EQ(outro->ComboBox1->currentText(), "\\\\servidor\\zebra-da-expedicao");
    outro->ComboBox1->setEditText(QString::fromUtf8("Impressão"));
    outro->B_OK->Click();
    // The shorter text replaces the whole file and is written in the ANSI code page, as the single
    // byte after "Impress" shows.
    EXPECT_EQ(conteudo(lib.dir.file("PORT.INI")), "[PORTA] Impress\xE3o");
}

TEST_F(GrfLoader, PortButtonOpensThePickerModallyAndFreesIt) {
    auto form = escolha({31});
    QString visto;
    respostas["F_PortaImpressao7"] = [&](ui::Form& f) {
        // The global points at the picker only while it is shown modally; once the click returns
        // it is null and the picker is no longer a child of the chooser.
        EXPECT_EQ(F_PortaImpressao7, &f);
        visto = f.findChild<QComboBox*>("ComboBox1")->currentText();
        f.findChild<QComboBox*>("ComboBox1")->setEditText("TSPRN");
        ui::Guard([&] { static_cast<TF_PortaImpressao7&>(f).B_OK->Click(); });
    };
    gravaPortIni("[PORTA] LPT1");
    form->btnPorta->Click();
    EXPECT_EQ(visto, "LPT1");
    EXPECT_EQ(F_PortaImpressao7, nullptr);
    EXPECT_EQ(conteudo(lib.dir.file("PORT.INI")), "[PORTA] TSPRN");
    EXPECT_TRUE(form->findChildren<TF_PortaImpressao7*>().isEmpty());
}

TEST_F(GrfLoader, ShowTicksThePackagesOfTheLayoutsUnderKey99) {
    struct Case {
        std::initializer_list<double> layouts;
        QStringList marcados;
    };
    // a link to a package that is gone does not stop the ones after it
    const Case cases[] = {{{31}, {"3", "7"}}, {{32}, {"3", "7"}}, {{31, 32}, {"3", "7"}}, {{33}, {}}, {{}, {}}};
    for (const Case& c : cases) {
        auto form = escolha(c.layouts);
        EXPECT_EQ(marcados(form->Q_Grf, "ID_PACOTE_GRF"), c.marcados);
        // All nine packages are always listed, whichever layouts are given, with the first one
        // current.
        EXPECT_EQ(form->Q_Grf.RecordCount(), 9);
        EXPECT_EQ(form->Q_Grf.RecNo(), 1);
        EXPECT_TRUE(form->btnConfirmar->isEnabled());
        EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    }

    auto form = escolha({31, 32, 33});
    EXPECT_EQ(form->Caption(), QString::fromUtf8("Impressão Etiquetas GRF"));
    // Three layout ids means three rows under key 99, which stay until Sair clears them.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99"), QStringList{"3"});
    QStringList layouts;
    for (auto& q = form->Q_Layout; !q.Eof(); q.Next())
        layouts << q.FieldByName("ID_LAYOUT_EXP").AsString() + " " + q.FieldByName("DESCRICAO").AsString();
    EXPECT_EQ(layouts, (QStringList{QString::fromUtf8("31 Identificação"), "32 Couro", "33 Sem pacotes"}));
    // the grids show what the queries hold: a tick per ticked package
    QAbstractItemModel* pacotes = form->grdPacotes->model();
    ASSERT_EQ(pacotes->rowCount(), 9);
    EXPECT_EQ(pacotes->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(pacotes->index(3, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(pacotes->index(6, 2).data().toString(), QString::fromUtf8("SELOS DE INSPEÇÃO"));
    EXPECT_EQ(pacotes->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Código Pacote"));
    // The layout grid lists exactly the three layouts given under key 99.
    EXPECT_EQ(form->grdLayouts->model()->rowCount(), 3);
    // the tool bar: Arquivos, Porta, Sair
    EXPECT_EQ(form->btnConfirmar->x(), 1);
    EXPECT_EQ(form->btnPorta->x(), form->btnConfirmar->x() + form->btnConfirmar->width());
    EXPECT_EQ(form->B_Sair->x(), form->btnPorta->x() + form->btnPorta->width());

    // ticks stay in memory: nothing reaches the packages' table
    EXPECT_TRUE(pacotes->setData(pacotes->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(marcados(form->Q_Grf, "ID_PACOTE_GRF"), (QStringList{"1", "3", "7"}));
    EXPECT_EQ(pacotes->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    lib.runSql("DELETE FROM ZELTA_PCP.ARQUIVOS_GRF");
    lib.runSql("DELETE FROM ZELTA_PCP.PACOTE_GRF");
    auto vazio = escolha({31});
    // With no packages left, btnConfirmar starts disabled.
    EXPECT_FALSE(vazio->btnConfirmar->isEnabled());
}

TEST_F(GrfLoader, SelectAllNoneAndInvertWalkEveryPackage) {
    auto form = escolha({31});
    // Invert flips every row and leaves the cursor on the last one, so the grid's zero-based row 8
    // follows record 9.
    form->b_InverterSelecao->Click();
    EXPECT_EQ(marcados(form->Q_Grf, "ID_PACOTE_GRF"), (QStringList{"1", "2", "4", "5", "6", "8", "9"}));
    EXPECT_EQ(form->Q_Grf.RecNo(), 9);
    EXPECT_EQ(form->grdPacotes->currentIndex().row(), 8);
    form->b_SelecionarTodos->Click();
    EXPECT_EQ(marcados(form->Q_Grf, "ID_PACOTE_GRF").size(), 9);
    form->b_DesmarcarTodos->Click();
    EXPECT_TRUE(marcados(form->Q_Grf, "ID_PACOTE_GRF").isEmpty());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ZELTA_PCP.PACOTE_GRF"), QStringList{"9"});
}

TEST_F(GrfLoader, SairClearsKey99) {
    auto form = escolha({31});
    // A row under another key shows that Sair deletes only key 99.
    InsereClausulaIn(1, core::Variant(3.0));
    form->B_Sair->Click();
    EXPECT_TRUE(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99").isEmpty());
    EXPECT_EQ(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1"), QStringList{"3"});
    EXPECT_EQ(form->Sair1->ShortCut(), QKeyCombination(Qt::Key_Escape));
}

TEST_F(GrfLoader, FilesNeedAStoredPortAndAPackageWithFiles) {
    auto form = escolha({31});
    // A leftover row under key 1 shows that even the refusal for a missing port clears key 1.
    InsereClausulaIn(1, core::Variant(42.0));
    // Without PORT.INI the handler shows an error and does not finish, so arquivos returns false.
    EXPECT_FALSE(arquivos(*form, {"3"}, {}));
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8("A porta de impressão não foi selecionada!")});
    EXPECT_EQ(dialogos.messages.back().icon, ui::MsgIcon::Error);
    EXPECT_TRUE(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1").isEmpty());

    // blanks alone are no port either
    gravaPortIni("[PORTA]    ");
    EXPECT_FALSE(arquivos(*form, {"3"}, {}));
    EXPECT_EQ(dialogos.messages.size(), 2u);

    gravaPortIni("[PORTA] LPT1");
    // Package 5 has no files: a warning is shown, the sender never opens, but key 1 already holds
    // the ticked package.
    EXPECT_FALSE(arquivos(*form, {"5"}, {}));
    EXPECT_EQ(textos().last(), QString::fromUtf8("É Necessário selecionar ao menos um pacote com arquivo!"));
    EXPECT_EQ(dialogos.messages.back().icon, ui::MsgIcon::Warning);
    EXPECT_EQ(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1"), QStringList{"5"});
    EXPECT_TRUE(dialogos.modalForms.empty());

    // the chosen packages' files, all ticked, with a blank status
    EXPECT_TRUE(arquivos(*form, {"3", "5", "7"}, [&](TF_ImpressaoGRF7_Enviar& enviar) {
        EXPECT_EQ(enviar.sPorta, "LPT1");
        EXPECT_EQ(enviar.Caption(), "Selecionar Arquivos");
        QAbstractItemModel* grade = enviar.grdGRFItem->model();
        ASSERT_EQ(grade->rowCount(), 3);
        EXPECT_EQ(grade->index(1, 1).data().toString(), "MARCA.GRF");
        EXPECT_EQ(grade->index(2, 3).data().toString(), QString::fromUtf8("SELOS DE INSPEÇÃO"));
        // A file not yet sent carries a status of 254 blanks.
        EXPECT_EQ(grade->index(2, 4).data().toString(), QString(254, ' '));
        // nothing ticked: nothing sent
        marca(form->Q_GrfItem, "ID_ARQUIVOS_GRF", {});
        envia(enviar);
    }));
    // Key 1 keeps the ticked packages after the sender closes.
    EXPECT_EQ(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"),
              (QStringList{"3", "5", "7"}));
    EXPECT_EQ(textos().last(), QString::fromUtf8("É Necessário selecionar ao menos um arquivo!"));
    // The sender's global is cleared and the form freed, and with nothing ticked no audit row is
    // written.
    EXPECT_EQ(F_ImpressaoGRF7_Enviar, nullptr);
    EXPECT_TRUE(form->findChildren<TF_ImpressaoGRF7_Enviar*>().isEmpty());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO"), QStringList{"0"});
}

TEST_F(GrfLoader, FilePortGetsTheFileExactlyAsStoredAndTheSendIsAudited) {
    const QString porta = lib.dir.file("zebra.prn");
    // A file path as the port means the bytes land in a file the test can read.
    gravaPortIni(("[PORTA] " + porta).toUtf8());
    auto form = escolha({31});
    QStringList linhasMemo;
    EXPECT_TRUE(arquivos(*form, {"3"}, [&](TF_ImpressaoGRF7_Enviar& enviar) {
        // Only MARCA.GRF is ticked, so LOGO.GRF stays unsent with its status blank.
        marca(form->Q_GrfItem, "ID_ARQUIVOS_GRF", {"302"});
        envia(enviar);
        linhasMemo = memo(enviar);
    }));
    EXPECT_EQ(conteudo(porta), arquivoMarca);
    EXPECT_EQ(linhasMemo, QStringList{"SUCESSO: Arquivo MARCA.GRF OK!"});
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8("Procedimento de Envio concluído!")});
    EXPECT_EQ(dialogos.messages.back().icon, ui::MsgIcon::Information);
    // A sent file is unticked and marked as sent; the file that was never ticked keeps its blank
    // status.
    EXPECT_EQ(itens(form->Q_GrfItem), (QStringList{"301|0|", "302|0|Enviado com sucesso!"}));
    // One audit row per sent file records the package, the file, the user, the station ESTACAO7
    // and the port exactly as stored.
    EXPECT_EQ(linhas("SELECT ID_ARQUIVOS_GRF_IMPRESSAO, ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, "
                     "USUARIO_IMPRESSAO, ESTACAO_TRABALHO, PORTA_IMPRESSAO FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO"),
              QStringList{"1|302|LOGOTIPOS|MARCA.GRF|ZELTA|ESTACAO7|" + porta});
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO WHERE DATA_IMPRESSAO IS NOT NULL"),
              QStringList{"1"});
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
}

TEST_F(GrfLoader, PrnIsTheDefaultPrinterOneJobPerFileAndAFailedFileIsTriedAgain) {
    // the job of MARCA.GRF fails; the others reach the printer
    const QString jobs = lib.dir.file("impressora.txt");
    // The shell reads the whole job with an "x" appended so that $( ) keeps trailing line ends,
    // exits with 3 for any job holding MARCA, and otherwise appends the job without the "x", then
    // "END".
    impressora("sh -c 'c=$(cat; echo x); case \"$c\" in *MARCA*) exit 3;; esac; printf %s \"${c%x}\" >> \"" + jobs +
               "\"; echo END >> \"" + jobs + "\"'");
    // PRN sends each file as its own job to the default printer.
    gravaPortIni("[PORTA] PRN");
    auto form = escolha({31});
    QStringList primeiro, segundo;
    EXPECT_TRUE(arquivos(*form, {"3", "7"}, [&](TF_ImpressaoGRF7_Enviar& enviar) {
        envia(enviar);
        primeiro = memo(enviar);
        // The second press sends only the items still ticked, which after the first press is the
        // failed one.
        envia(enviar);
        segundo = memo(enviar);
    }));
    // MARCA.GRF failed on both presses, so only two jobs reach the printer.
    EXPECT_EQ(conteudo(jobs), logo + "END\n" + sif + "END\n");
    ASSERT_EQ(primeiro.size(), 3);
    EXPECT_EQ(primeiro[0], "SUCESSO: Arquivo LOGO.GRF OK!");
    EXPECT_TRUE(primeiro[1].startsWith("FALHA: ")) << primeiro[1].toStdString();
    EXPECT_TRUE(primeiro[1].endsWith(". Arquivo MARCA.GRF")) << primeiro[1].toStdString();
    EXPECT_EQ(primeiro[2], "SUCESSO: Arquivo SIF.GRF OK!");
    // the second press sends only what failed
    ASSERT_EQ(segundo.size(), 1);
    EXPECT_TRUE(segundo[0].endsWith(". Arquivo MARCA.GRF"));
    // A failed file stays ticked with status "Falhou", while the sent files are unticked.
    EXPECT_EQ(itens(form->Q_GrfItem), (QStringList{"301|0|Enviado com sucesso!", "302|1|Falhou", "701|0|Enviado com sucesso!"}));
    // Audit rows are written only for the files that were sent.
    EXPECT_EQ(linhas("SELECT ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, PORTA_IMPRESSAO FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO "
                     "ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO"),
              (QStringList{"301|LOGOTIPOS|PRN", QString::fromUtf8("701|SELOS DE INSPEÇÃO|PRN")}));
    const QString comFalhas = QString::fromUtf8("Procedimento de Envio concluído com falhas, verifique e tente novamente!");
    // Each press ends with one summary warning, since each press had a failure.
    EXPECT_EQ(textos(), (QStringList{comFalhas, comFalhas}));
    EXPECT_EQ(dialogos.messages.back().icon, ui::MsgIcon::Warning);
}

TEST_F(GrfLoader, GenericIsRefusedForEveryFileAndAPortThatWillNotOpenIsAccessDenied) {
    // GENERIC is refused once per file with an error message, and each refusal aborts that file,
    // which the memo reports with the Abort text.
    gravaPortIni("[PORTA] GENERIC");
    auto form = escolha({31});
    QStringList linhasMemo;
    EXPECT_TRUE(arquivos(*form, {"3", "7"}, [&](TF_ImpressaoGRF7_Enviar& enviar) {
        envia(enviar);
        linhasMemo = memo(enviar);
    }));
    const QString invalida = QString::fromUtf8("Porta inválida! (GENERIC)");
    EXPECT_EQ(textos(), (QStringList{invalida, invalida, invalida,
                                     QString::fromUtf8("Procedimento de Envio concluído com falhas, verifique e tente novamente!")}));
    EXPECT_EQ(dialogos.messages[0].icon, ui::MsgIcon::Error);
    const QString abortada = core::exceptionText(core::Abort());
    EXPECT_EQ(linhasMemo, (QStringList{"FALHA: " + abortada + ". Arquivo LOGO.GRF", "FALHA: " + abortada + ". Arquivo MARCA.GRF",
                                       "FALHA: " + abortada + ". Arquivo SIF.GRF"}));
    EXPECT_EQ(itens(form->Q_GrfItem), (QStringList{"301|1|Falhou", "302|1|Falhou", "701|1|Falhou"}));

    // A port in a folder that does not exist cannot be opened, and the memo reports it as "Acesso
    // Negado".
    gravaPortIni(("[PORTA] " + lib.dir.file("sem/pasta/zebra.prn")).toUtf8());
    EXPECT_TRUE(arquivos(*form, {"7"}, [&](TF_ImpressaoGRF7_Enviar& enviar) {
        envia(enviar);
        linhasMemo = memo(enviar);
    }));
    EXPECT_EQ(linhasMemo, QStringList{"FALHA: Acesso Negado. Arquivo SIF.GRF"});
    // The item query now lists only package 7's file.
    EXPECT_EQ(itens(form->Q_GrfItem), QStringList{"701|1|Falhou"});
    // Neither run sent anything, so no audit row exists.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO"), QStringList{"0"});
}

TEST_F(GrfLoader, AFailedAuditLeavesTheSentFileUntickedButFailed) {
    const QString porta = lib.dir.file("zebra.prn");
    gravaPortIni(("[PORTA] " + porta).toUtf8());
    // Without the audit table the file is still written, but recording it fails afterwards.
    lib.runSql("DROP TABLE ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO");
    auto form = escolha({31});
    QStringList linhasMemo;
    EXPECT_TRUE(arquivos(*form, {"7"}, [&](TF_ImpressaoGRF7_Enviar& enviar) {
        envia(enviar);
        linhasMemo = memo(enviar);
    }));
    EXPECT_EQ(conteudo(porta), sif);
    ASSERT_EQ(linhasMemo.size(), 2);
    EXPECT_EQ(linhasMemo[0], "SUCESSO: Arquivo SIF.GRF OK!");
    EXPECT_TRUE(linhasMemo[1].startsWith("FALHA: ") && linhasMemo[1].endsWith(". Arquivo SIF.GRF"))
        << linhasMemo[1].toStdString();
    // The file was sent, so it is unticked, but the failed audit leaves its status "Falhou".
    EXPECT_EQ(itens(form->Q_GrfItem), QStringList{"701|0|Falhou"});
}

// The control point's "Carregar GRF" opens the chooser on its identification layout.
class ControlPointGrf : public GrfLoader {
protected:
    ControlPointGrf()
        : GrfLoader({"tests/tracepoint/controlpoint/fixtures/station.sql",
                     "tests/tracepoint/controlpoint/fixtures/labels.sql", fixture}) {
        // Links layout 1 to package 5, so the chooser the control point opens ticks package 5
        // alone.
        lib.runSql("INSERT INTO ZELTA_VEN.LAYOUT_EXP_GRF (ID_LAYOUT_EXP, ID_PACOTE_GRF) VALUES (1, 5)");
    }
};

TEST_F(ControlPointGrf, ButtonShowsTheChooserModallyAndFreesIt) {
    auto tela = std::make_unique<TF_PontoControleRastreabilidade1>(LibraryApplication());
    tela->Show();
    auto* botao = tela->findChild<ui::SpeedButton*>("B_CarregarGRF");
    ASSERT_NE(botao, nullptr);

    QStringList vistos;
    respostas["F_ImpressaoGRF7"] = [&](ui::Form& f) {
        auto& escolha = static_cast<TF_ImpressaoGRF7&>(f);
        EXPECT_EQ(F_ImpressaoGRF7, &escolha);
        // Opened from the control point the chooser is modal, unlike the chooser built by escolha.
        EXPECT_TRUE(escolha.Modal());
        vistos = marcados(escolha.Q_Grf, "ID_PACOTE_GRF");
        // Sair also clears key 99, as the check after the click shows.
        escolha.B_Sair->Click();
    };
    botao->Click();
    EXPECT_EQ(vistos, QStringList{"5"});
    EXPECT_EQ(F_ImpressaoGRF7, nullptr);
    EXPECT_TRUE(tela->findChildren<TF_ImpressaoGRF7*>().isEmpty());
    EXPECT_TRUE(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99").isEmpty());

    // a failure inside the chooser still clears the global and frees it
    respostas["F_ImpressaoGRF7"] = [&](ui::Form&) { throw core::Exception("falhou"); };
    // The exception leaves Click to the caller rather than reaching the handler, yet the global is
    // cleared and the chooser freed.
    EXPECT_THROW(botao->Click(), core::Exception);
    EXPECT_EQ(F_ImpressaoGRF7, nullptr);
    EXPECT_TRUE(tela->findChildren<TF_ImpressaoGRF7*>().isEmpty());
    // Sair never ran this time, so layout 1 is still under key 99.
    EXPECT_EQ(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99"), QStringList{"1"});
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
}

}  // namespace
