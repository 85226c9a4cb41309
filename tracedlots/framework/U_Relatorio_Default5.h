#pragma once

#include "platform/report/report.h"

// The base page of the library's reports: A4 portrait, 10 mm margins, the
// company's logo and the title at the top, the issue date and the page number
// at the foot.
class TF_Relatorio_Default5 : public report::Report {
public:
    TF_Relatorio_Default5();

    report::Band* QRBand2;  // page header
    report::Item* QRImage1;
    report::Item* QRLabel1;
    report::Item* QRShape2;
    report::Band* QRBand4;  // page footer
    report::Item* ShapeRodape;
    report::Item* QRLabel4;
    report::Item* QRLabel5;
    report::Item* QRSysData1;
    report::Item* QRLabel6;
    report::Item* QRSysData2;

    void QuickRepBeforePrint();
    void QRBand2BeforePrint();
    // The report's own preview: maximized, the whole page in view.
    void Preview();

private:
    void CarregaLogotipo();
};
