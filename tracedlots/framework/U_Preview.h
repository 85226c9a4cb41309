#pragma once

#include "platform/ui/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class TNumEdit;
namespace report {
class Report;
class Viewer;
}  // namespace report
namespace ui {
class MenuItem;
class SpeedButton;
class ToolBar;
}  // namespace ui

// The preview of a report: its pages generated when the page field first takes
// the focus, the pages and the zoom chosen from the tool bar or with the page
// field's keys, and printing through the print dialog.
class TF_Preview : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* owner = nullptr);

    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    QGroupBox* GroupBoxPaginacao;
    ui::SpeedButton* SpeedButton3;
    ui::SpeedButton* SpeedButton4;
    TNumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* SpeedButton6;
    QGroupBox* GroupBoxZoom;
    QComboBox* AdrockComboBox1;
    report::Viewer* ppViewer1;
    QLabel* L_Status;
    ui::MenuItem* Imprime1;
    ui::MenuItem* Irparapgina1;
    ui::MenuItem* Zoom1;
    ui::MenuItem* Sair1;

    bool Executed = false;
    // The zoom entry chosen at show: the report base's own preview fits the page.
    QString ZoomInicial = "Largura da Página";

    // Shows the report in the window, modally.
    void Execute(report::Report& Report);

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

private:
    void Gera();
    void CriaBarra();
    report::Report* report_ = nullptr;
};

