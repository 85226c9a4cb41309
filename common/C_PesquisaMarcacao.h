#pragma once

// The tick column of the search dialogs that return several rows: its tool
// buttons, the walks that tick every row, and the values the ticks choose.
// Ticks live in the rows read only and are never written. One source, compiled
// into both libraries.

#include <QString>
#include <QStringList>

class QWidget;

namespace data {
class Query;
}  // namespace data

namespace ui {
class SpeedButton;
}  // namespace ui

enum class Marcacao { Todos, Nenhum, Inverter };

// A flat button with the glyph of its walk (two boxes ticked, clear, or one of
// each) and its hint, at (x, y) on the panel.
ui::SpeedButton* BotaoMarcacao(const QString& name, Marcacao marcacao, const QString& hint, QWidget* panel, int x,
                               int y);

// Ticks, clears or inverts field `campo` (1 ticked, 0 clear) of every row in the
// grid's order, then goes back to the row the user was on.
void MarcaTodos(data::Query& query, const QString& campo, Marcacao marcacao);

// The values as text of field `resultado` (from 0) of the rows whose `campo` is
// 1, in order; when just one row is there, its value, ticked or not.
QStringList ValoresMarcados(data::Query& query, const QString& campo, int resultado);
