/*
 * Builds a column listing on the default report page. The constructor reshapes the inherited
 * header and footer and adds a grey column-header band and a white detail band. CriaRelatorio then
 * adds one bold title and one data item per grid column, side by side.
 */
#include "tracedlots/framework/U_Listagem5.h"

#include "platform/data/query.h"

namespace {
// Numbers are right-aligned on every grid kind, texts and dates on every kind but DataGrid, and
// all other types are left-aligned.
bool alinhaDireita(data::FieldType tipo, report::GridKind grade) {
    using data::FieldType;
    switch (tipo) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::BCD:
        return true;
    // the grid views of the newer screens also right-align texts and dates
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::DateTime:
        return grade != report::GridKind::DataGrid;
    default:
        return false;
    }
}
}  // namespace

TF_Listagem5::TF_Listagem5() {
    QRBand2->Height = 66;
    QRLabel1->Top = 30;
    QRImage1->Height = 61;
    QRShape2->Enabled = false;
    ShapeRodape->Enabled = false;
    QRBand4->FrameTop = true;

    ColumnHeaderBand1 = &AddBand("ColumnHeaderBand1", report::BandKind::ColumnHeader, 20);
    ColumnHeaderBand1->Colour = QColor(192, 192, 192);
    DetailBand1 = &AddBand("DetailBand1", report::BandKind::Detail, 17);
    DetailBand1->Colour = Qt::white;
}

void TF_Listagem5::CriaRelatorio(const report::GridColumns& Grid) {
    DataSet = Grid.dataSet;
    if (!DataSet) return;
    int n = 0;
    for (const report::ColumnDescription& coluna : Grid.columns) {
        // Hidden columns are skipped only in the banded view; other grid kinds list every column.
        if (Grid.kind == report::GridKind::BandedView && !coluna.visible) continue;
        const data::Field* campo = DataSet->FindField(coluna.fieldName);
        // A column whose field the query lacks is still listed, aligned left.
        const Qt::Alignment alinhamento =
            campo && alinhaDireita(campo->DataType(), Grid.kind) ? Qt::AlignRight : Qt::AlignLeft;

        // The first column starts at 1 and each next one 10 past the header band's rightmost edge:
        // if the first ends at 101, the second starts at 111.
        const double esquerda = ColumnHeaderBand1->Items().empty() ? 1 : ColumnHeaderBand1->RightmostEdge() + 10;
        ++n;
        report::Item& titulo = ColumnHeaderBand1->AddLabel(QString("QRLabelColuna%1").arg(n), coluna.title, esquerda,
                                                           3, coluna.width, 15);
        titulo.Font.setBold(true);
        titulo.Alignment = alinhamento;
        report::Item& dado =
            DetailBand1->AddData(QString("QRDBText%1").arg(n), coluna.fieldName, esquerda, 1, coluna.width, 15);
        dado.Alignment = alinhamento;

        // The first column past the band width turns a portrait page to landscape, once, and
        // shifts the footer's date and page items right. The check below uses BandWidth after the
        // turn, so a column still past it is removed from both bands.
        if (dado.Right() > BandWidth() && PageOrientation == report::Orientation::Portrait) {
            PageOrientation = report::Orientation::Landscape;
            for (report::Item* item : {QRLabel5, QRSysData1, QRLabel6, QRSysData2}) item->Left += deslocamentoRodape;
        }
        if (dado.Right() > BandWidth()) {
            ColumnHeaderBand1->Remove(&titulo);
            DetailBand1->Remove(&dado);
        }
    }
}
