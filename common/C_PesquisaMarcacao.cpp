/*
 * Paints the tick-column tool buttons and walks a query's rows to set or collect the tick field.
 * BotaoMarcacao sizes a flat button at 26 by 24 and gives it the icon that glifo paints for its
 * walk. MarcaTodos and ValoresMarcados switch the query's controls off for the walk and back on
 * through a scope guard, so they come back on even when a read or a post throws.
 */
#include "common/C_PesquisaMarcacao.h"

#include "platform/data/query.h"
#include "platform/ui/button.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

namespace {

QIcon glifo(Marcacao marcacao) {
    QPixmap pixmap(20, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const auto box = [&p](int x, bool ticked) {
        p.setPen(QPen(QColor(0, 0, 128), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x + 0.5, 3.5, 9, 9));
        if (!ticked) return;
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(x + 2.5, 8), QPointF(x + 4.5, 10.5), QPointF(x + 8, 5)}));
    };
    box(1, marcacao != Marcacao::Nenhum);
    box(10, marcacao == Marcacao::Todos);
    return QIcon(pixmap);
}

}  // namespace

ui::SpeedButton* BotaoMarcacao(const QString& name, Marcacao marcacao, const QString& hint, QWidget* panel, int x,
                               int y) {
    auto* b = new ui::SpeedButton(name, {}, panel);
    b->setIcon(glifo(marcacao));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setGeometry(x, y, 26, 24);
    return b;
}

void MarcaTodos(data::Query& query, const QString& campo, Marcacao marcacao) {
    if (!query.Active() || query.IsEmpty()) return;
    const int atual = query.RecNo();
    query.DisableControls();
    const auto volta = qScopeGuard([&] {
        query.SetRecNo(atual);
        query.EnableControls();
    });
    data::Field& marca = query.FieldByName(campo);
    for (query.First(); !query.Eof(); query.Next()) {
        const bool marcado = marca.AsInteger() != 0;
        query.Edit();
        marca.SetAsInteger(marcacao == Marcacao::Todos || (marcacao == Marcacao::Inverter && !marcado) ? 1 : 0);
        query.Post();
    }
}

QStringList ValoresMarcados(data::Query& query, const QString& campo, int resultado) {
    QStringList lista;
    query.DisableControls();
    const auto libera = qScopeGuard([&] { query.EnableControls(); });
    query.First();
    // A lone row returns its value before the tick field is even looked up.
    if (query.RecordCount() == 1) return {query.Fields(resultado).AsString()};
    const data::Field& marca = query.FieldByName(campo);
    for (; !query.Eof(); query.Next())
        if (marca.AsInteger() == 1) lista << query.Fields(resultado).AsString();
    return lista;
}
