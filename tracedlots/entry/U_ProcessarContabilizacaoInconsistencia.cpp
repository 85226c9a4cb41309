/*
 * Lists the accounting inconsistencies stored in zelta_fis.inconsistencia_contabilizacao in a
 * read-only grid and prints them as a report. The constructor sets the query's statement, binds
 * the grid's six columns through DS_Inconsistencia, adds the footer label and the print button,
 * then builds the report and works out the company and period texts. The caller opens
 * Q_Inconsistencia and calls Mostra for the row count. The report reads the same query when it is
 * printed, and its BeforePrint copies the company and period into the header labels.
 */
#include "tracedlots/entry/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/core/format.h"
#include "platform/data/field.h"
#include "platform/report/printing.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/db_grid.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {
// clang-format off
const char* const columns[][2] = {{"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
                                  {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"}};
// clang-format on
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    SetCaption("Inconsistências Contábeis");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);
    Q_Inconsistencia.SetDatabaseName("Data_Base");
    // The statement is only set here and is not opened. Rows come ordered by date, then by
    // species.
    Q_Inconsistencia.SQL = {"select i.*, substr(i.descricao_erro, 1, 250) descricao",
                            "from zelta_fis.inconsistencia_contabilizacao i", "order by i.data, i.especie"};
    cxGrid1 = new ui::DBGrid("cxGrid1", this);
    // col[1] is the field and col[0] the title, which is read as UTF-8 because of the accented
    // titles.
    for (const auto& col : columns) cxGrid1->AddColumn(col[1], QString::fromUtf8(col[0]));
    cxGrid1->SetReadOnly(true);
    DS_Inconsistencia.SetDataSet(&Q_Inconsistencia);
    cxGrid1->SetDataSource(&DS_Inconsistencia);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->setGeometry(0, 37, 885, 500);
    Rodape = new QLabel(this);
    Rodape->setObjectName("Rodape");
    Rodape->setGeometry(4, 540, 300, 18);

    // A white spacer, 8 by 26, placed before the print button in the inherited toolbar.
    QFrame* divisor = ui::ColourPanel("Panel_Separator_2", Qt::white, ToolBar1);
    divisor->resize(8, 26);
    ToolBar1->Add(divisor);
    B_Imprime = new ui::SpeedButton("B_Imprime", "&Imprime", ToolBar1);
    EstiloBotao(B_Imprime);
    B_Imprime->setToolTip("Imprimir o relatório");
    ToolBar1->Add(B_Imprime);
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
    MontaRelatorio();
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio() {
    using report::BandKind;
    using report::ItemKind;
    Relatorio.Title = "Relação Inconsistências Contabilização";
    const double margem = report::mm(6.35);
    Relatorio.Margins = QMarginsF(margem, margem, margem, margem);
    Relatorio.DataSet = &Q_Inconsistencia;
    // This is read after the margins are set. The full-width items and the last column are sized
    // from it.
    const double largura = Relatorio.BandWidth();
    struct Coluna {
        const char* titulo;
        const char* campo;
        double esquerda, largura;
    };
    // clang-format off
    const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 0, 60},  {"Data", "DATA", 64, 72},
                              {"Chave", "CHAVE", 140, 110},          {"Espécie", "ESPECIE", 254, 60},
                              {"Documento", "DOCUMENTO", 318, 84},   {"Descrição", "DESCRICAO_ERRO", 406, largura - 406}};
    // clang-format on

    report::Band& cabecalho = Relatorio.AddBand("ppHeaderBand1", BandKind::PageHeader, 88);
    report::Item& titulo =
        cabecalho.AddLabel("ppLabel1", "Relação Inconsistências Contabilização", 0, 0, largura, 24);
    titulo.Font = QFont("Arial", 14);
    titulo.Font.setBold(true);
    titulo.Alignment = Qt::AlignHCenter;
    cabecalho.AddLabel("ppLabel2", "Empresa:", 0, 30, 60, 16).Font.setBold(true);
    // These labels are kept as pointers so that RelatorioBeforePrint can fill them when the report
    // prints.
    pplbEmpresa = &cabecalho.AddLabel("pplbEmpresa", "", 62, 30, largura - 62, 16);
    cabecalho.AddLabel("ppLabel3", "Período:", 0, 48, 60, 16).Font.setBold(true);
    pplbPeriodo = &cabecalho.AddLabel("pplbPeriodo", "", 62, 48, largura - 62, 16);
    // The column titles sit at y 68, the same left and width as their data below, and the rule
    // under them sits at 86 of the 88-unit band.
    for (const Coluna& c : colunas)
        cabecalho.AddLabel(QString("ppTitulo") + c.campo, QString::fromUtf8(c.titulo), c.esquerda, 68, c.largura, 16)
            .Font.setBold(true);
    cabecalho.Add("ppLine1", ItemKind::Line, 0, 86, largura, 1);

    report::Band& detalhe = Relatorio.AddBand("ppDetailBand1", BandKind::Detail, 17);
    for (const Coluna& c : colunas) {
        report::Item& dado = detalhe.AddData(QString("ppDB") + c.campo, c.campo, c.esquerda, 1, c.largura, 15);
        if (QString(c.campo) == "DESCRICAO_ERRO") {
            dado.Kind = ItemKind::Memo;  // the whole text, however long
            dado.Stretch = true;
        }
    }

    report::Band& rodape = Relatorio.AddBand("ppFooterBand1", BandKind::PageFooter, 22);
    rodape.Add("ppLine2", ItemKind::Line, 0, 0, largura, 1);
    rodape.AddLabel("ppLabel4", "Zelta - Sistemas Corporativos - RB", 0, 4, 260, 16);
    rodape.AddLabel("ppLabel5", "Emissão:", 420, 4, 56, 16);
    rodape.Add("ppSystemVariable1", ItemKind::SystemText, 478, 4, 80, 16).System = report::SystemValue::Date;
    // The page label and number are placed from the right edge, so they follow the band width.
    rodape.AddLabel("ppLabel6", "Pag.:", largura - 90, 4, 36, 16);
    report::Item& pagina = rodape.Add("ppSystemVariable2", ItemKind::SystemText, largura - 50, 4, 50, 16);
    pagina.System = report::SystemValue::PageNumber;
    pagina.Alignment = Qt::AlignRight;

    Relatorio.BeforePrint = [this] { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // Generation reads Q_Inconsistencia, the same query and rows the grid shows.
    report::Print(Relatorio.Generate());
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    // The company's name comes from the current company. The period uses the server's date as both
    // ends, written as "<date> a <date>".
    sEmpresaContabil = NomeEmpresa(GetEmpresaAtual().toDouble());
    const QString hoje = core::dateToStr(DataServidor());
    sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::Mostra() {
    // The ",0" in the format groups thousands, so 1234 rows show as "Total:" followed by 1234 with
    // a thousands separator.
    Rodape->setText(core::formatFloat("Total:,0", Q_Inconsistencia.RecordCount()));
}
