/*
 * Lays out the default report page. A page-header band holds the logo picture, a right-aligned
 * title and a rule; a page-footer band holds a rule, a fixed text, the issue date and the page
 * number. The report's and the header band's before-print hooks both load the logo, and Preview
 * shows the report in a TF_Preview set to the whole page.
 */
#include "tracedlots/framework/U_Relatorio_Default5.h"

#include "tracedlots/framework/U_Preview.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QImage>

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    Title = "Visualização";
    // The rules' length and the title's right edge follow the band width read here.
    const double largura = BandWidth();

    QRBand2 = &AddBand("QRBand2", report::BandKind::PageHeader, 56);
    // no logo of its own: a company without one prints none
    QRImage1 = &QRBand2->Add("QRImage1", report::ItemKind::Image, 0, 0, 145, 47);
    // The title is 420 wide and starts 420 before the band width, so its right edge meets the
    // band's.
    QRLabel1 = &QRBand2->AddLabel("QRLabel1", "Título do Relatório", largura - 420, 14, 420, 24);
    QRLabel1->Font = QFont("Arial", 14);
    QRLabel1->Alignment = Qt::AlignRight;
    QRShape2 = &QRBand2->Add("QRShape2", report::ItemKind::Line, 0, 50, largura, 2);

    QRBand4 = &AddBand("QRBand4", report::BandKind::PageFooter, 22);
    ShapeRodape = &QRBand4->Add("ShapeRodape", report::ItemKind::Line, 0, 0, largura, 2);
    QRLabel4 = &QRBand4->AddLabel("QRLabel4", " ZELTA - Sistemas Corporativos", 0, 5, 250, 16);
    QRLabel5 = &QRBand4->AddLabel("QRLabel5", "Emissão:", 400, 5, 56, 16);
    QRSysData1 = &QRBand4->Add("QRSysData1", report::ItemKind::SystemText, 458, 5, 128, 16);
    QRSysData1->System = report::SystemValue::DateTime;
    QRLabel6 = &QRBand4->AddLabel("QRLabel6", "Página:", 608, 5, 50, 16);
    QRSysData2 = &QRBand4->Add("QRSysData2", report::ItemKind::SystemText, 658, 5, 58, 16);
    QRSysData2->System = report::SystemValue::PageNumber;
    QRSysData2->Alignment = Qt::AlignRight;

    BeforePrint = [this] { QuickRepBeforePrint(); };
    QRBand2->BeforePrint = [this] { QRBand2BeforePrint(); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint() {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::CarregaLogotipo() {
    // Tag marks the logo as tried, so only the first of the two hooks' calls reads it; a disabled
    // picture is never loaded.
    if (!QRImage1->Enabled || QRImage1->Tag != 0) return;
    QRImage1->Tag = 1;
    // a logo that cannot be read leaves the picture as it was, without a word
    if (std::unique_ptr<QImage> logo = LogotipoEmpresa()) QRImage1->Picture = logo->copy();
}

void TF_Relatorio_Default5::Preview() {
    TF_Preview preview;
    // Overrides the window's page-width default.
    preview.ZoomInicial = "Página Inteira";
    preview.Execute(*this);
}
