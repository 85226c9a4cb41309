/*
 * Runs the entry screen for the DIAs of the permit edited by the detail screen. Its fields bind
 * the detail's ds_Dia, so every row written here is a row of the detail's Q_Dia. Numbers come from
 * the keyboard or from a reader on a serial port, whose packets are cut at CR LF and each saved as
 * a new row. Saves and closes run inside gravando, a nesting counter. A reading that arrives while
 * the counter is above zero is queued in pendentes_ and replayed once it is back to zero and the
 * event loop turns.
 */
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"

#include "platform/core/exception.h"
#include "platform/data/field.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_led.h"
#include "platform/serial/com_port.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_Form5.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Database name shared by the breed lookup and the duplicate search.
const char* const kDatabase = "Data_Base";

// The function keys of the fields, by their virtual-key codes.
enum Tecla { F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117 };

// Hints of the reader's light: the port's open and close handlers switch between them, and a
// failed open falls back to the second.
const char* const kLeitorAtivado = "Leitor Ativado";
const char* const kLeitorDesativado = "Leitor Desativado";

// Places a caption at x, y and sizes it to its text, so positions are the only layout.
QLabel* rotulo(const char* caption, QWidget* parent, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Binds a data-aware control to one field of source and sets its geometry; it returns the control
// so that creation, binding and assignment fit on one line.
template <class Control>
Control* campo(Control* c, data::DataSource* source, const char* field, int x, int y, int w, int h) {
    c->SetDataSource(source);
    c->SetDataField(field);
    c->setGeometry(x, y, w, h);
    return c;
}

// A value the screen sets: every control on the field shows it (a control's own
// write does not show back into it).
void atribui(ui::FieldLink& link, const core::Variant& value) {
    // Without an open record there is no field to take the value, and throwing stops the save or
    // reading instead of writing nowhere.
    data::Field* field = link.Field();
    if (!field) throw core::Exception("Campo " + link.DataField() + " sem registro aberto.");
    // Edit puts the dataset into edit first, so SetValue lands in the row being posted.
    link.Edit();
    field->SetValue(value);
}

}  // namespace

TF_LotesRastreadosD7DetalheDia::TF_LotesRastreadosD7DetalheDia(TF_LotesRastreadosD7Detalhe* detalhe)
    : TF_DetailGrid5(detalhe) {
    setObjectName("F_LotesRastreadosD7DetalheDia");
    SetCaption("Lotes Rastreados Detalhe - D.I.A.");
    resize(470, 320);

    // The setup button and the light sit on the toolbar; the packet reader and the light both
    // follow ComPort, so opening or closing the port drives them.
    b_porta = BotaoModelo(ToolBar1, "b_porta", "&Configurar", "Configurar a porta do leitor");
    ComPort = new serial::ComPort(this, "ComPort");
    ComDataPacket1 = new serial::ComDataPacket(this, "ComDataPacket1");
    ComDataPacket1->SetComPort(ComPort);
    ComLed1 = new serial::ComLed(ToolBar1, "ComLed1");
    ComLed1->setToolTip(kLeitorDesativado);
    ComLed1->resize(20, 26);
    ComLed1->SetComPort(ComPort);
    ToolBar1->Add(ComLed1);

    // Starting settings are COM1, 9600 baud, seven data bits, no parity and one stop bit; the
    // setup dialog of b_portaClick can change them.
    serial::PortSettings porta;
    porta.port = "COM1";
    porta.baudRate = serial::BaudRate::br9600;
    porta.dataBits = serial::DataBits::Seven;
    porta.parity = serial::Parity::None;
    porta.stopBits = serial::StopBits::One;
    porta.flowControl = serial::FlowControl::None;  // the port holds DTR and RTS low
    ComPort->SetSettings(porta);

    Q_Raca.SetDatabaseName(kDatabase);
    Q_Raca.SQL = {"SELECT /*PRG# 7388*/ r.*", "FROM zelta_pec.raca r"};
    Q_Pesquisa.SetDatabaseName(kDatabase);

    // Every field edits the detail screen's DIA dataset, not one of this screen's.
    data::DataSource* ds = &detalhe->ds_Dia;
    rotulo("GTA", this, 16, 52);
    DBText1 = campo(new ui::DBText("DBText1", this), ds, "NUMERO_GTA", 16, 68, 200, 21);
    // each caption names the field under it
    QLabel* legenda = rotulo("Documento de Identificação Animal (F2)", this, 16, 96);
    DBEdit3 = campo(new ui::DBEdit("DBEdit3", this), ds, "NUMERO_DIA", 16, 112, 200, 21);
    ui::NameByCaption(DBEdit3, legenda);
    dbRgSexo = campo(new ui::DBRadioGroup("dbRgSexo", "Sexo (F3)", this), ds, "SEXO", 16, 140, 200, 60);
    dbRgSexo->SetItems({"Macho", QString::fromUtf8("Fêmea")}, {"M", "F"});
    dbRgSexo->SetColumns(2);
    legenda = rotulo("Data de Nascimento (F4)", this, 16, 208);
    dbDataNascimento = campo(new ui::DBDateEdit("dbDataNascimento", this), ds, "DATA_NASCIMENTO", 16, 224, 110, 21);
    ui::NameByCaption(dbDataNascimento, legenda);
    legenda = rotulo("Idade Meses (F6)", this, 240, 208);
    dbIdadeMeses = campo(new ui::DBSpinEdit("dbIdadeMeses", this), ds, "IDADE_MESES", 240, 224, 80, 21);
    ui::NameByCaption(dbIdadeMeses, legenda);
    legenda = rotulo("Raça (F5)", this, 16, 254);
    dbLkpRaca = campo(new ui::DBLookupComboBox("dbLkpRaca", this), ds, "ID_RACA", 16, 270, 300, 22);
    ui::NameByCaption(dbLkpRaca, legenda);
    dbLkpRaca->SetListSource(&ds_Raca, "ID_RACA", "DESCRICAO");
    FirstTabField = DBEdit3;

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    // Runs inside the save after the write; a deletion has no number to confirm, so only other
    // commits check it.
    OnCommit = [detalhe](bool exclusao) {
        if (!exclusao) detalhe->Q_DiaConfereNumeroGravado();
    };
    MensagemAlteradoPorOutro = QString::fromUtf8(TF_LotesRastreadosD7Detalhe::kDIAAlterado);
    // After another user's change, the DIA's id is kept and Q_Dia is reopened. The same row goes
    // back into edit, or the screen closes when the row is gone.
    LeRegistroNovamente = [this, detalhe] {
        const core::Variant id = MainTable->FieldByName("ID_DIA").Value();
        detalhe->ReabreDia();
        if (MainTable->Locate("ID_DIA", id))
            Altera();
        else
            Close();
    };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
    B_Novo->OnClick = [this] { B_NovoClick(); };
    // The save runs inside gravando, so a reading that arrives while one of the save's question
    // boxes is open is queued instead of rewriting the row.
    B_Grava->OnClick = [this] { gravando([this] { B_GravaClick(); }); };
    b_porta->OnClick = [this] { b_portaClick(); };
    ui::events(DBEdit3).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { DBEdit3KeyDown(key, shift); };
    ui::events(dbDataNascimento).OnExit = [this] { dbDataNascimentoExit(); };
    ui::events(dbLkpRaca).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { dbLkpRacaKeyDown(key, shift); };
    dbLkpRaca->OnCloseUp = [this] { dbLkpRacaCloseUp(); };
    ComPort->OnBeforeOpen = [this] { ComPortBeforeOpen(); };
    ComPort->OnAfterOpen = [this] { ComPortAfterOpen(); };
    ComPort->OnAfterClose = [this] { ComPortAfterClose(); };
    ComDataPacket1->OnPacket = [this](const QString& s) { ComDataPacket1Packet(s); };
}

// ---------------------------------------------------------------------------
// Show and close

void TF_LotesRastreadosD7DetalheDia::FormShow() {
    // Q_Raca is reopened on each show, so the breed list picks up breeds added since the last one.
    TF_DetailGrid5::FormShow();
    focaSePuder(DBEdit3);
    reabrePorta();
    Q_Raca.Close();
    Q_Raca.Open();
}

// Without a reader the screen still works from the keyboard; only the light's hint tells.
void TF_LotesRastreadosD7DetalheDia::reabrePorta() {
    // Closing before Open lets a later show reopen a port that was left connected.
    try {
        if (ComPort->Connected()) ComPort->Close();
        ComPort->Open();
    } catch (const std::exception&) {
        ComLed1->setToolTip(kLeitorDesativado);
    }
}

// The port closes only when the screen does: a Cancel to the pending-change
// question keeps the screen, and its reader, as they were.
void TF_LotesRastreadosD7DetalheDia::FormClose(ui::CloseAction& Action) {
    // The base close may ask about pending changes and save, so it counts as a save for readings
    // too.
    gravando([&] { TF_DetailGrid5::FormClose(Action); });
    // None means the user kept the screen, so the queued readings and the port stay.
    if (Action == ui::CloseAction::None) return;
    // Queued readings are dropped rather than saved into a closed screen.
    pendentes_.clear();
    ComPort->Close();
}

// ---------------------------------------------------------------------------
// The port

void TF_LotesRastreadosD7DetalheDia::b_portaClick() {
    try {
        // The port is closed before the setup dialog, and the new settings are applied on the Open
        // that follows; a failure leaves the port closed.
        if (ComPort->Connected()) ComPort->Close();
        ComPort->ShowSetupDialog();
        ComPort->Open();
    } catch (const std::exception&) {  // the light shows whether the reader is back
    }
}

void TF_LotesRastreadosD7DetalheDia::ComPortBeforeOpen() {
    // Each packet ends at CR LF, so one reading is one line from the reader.
    ComDataPacket1->SetStopString("\r\n");
}

void TF_LotesRastreadosD7DetalheDia::ComPortAfterOpen() {
    // Both buffers are emptied so that bytes received before the open cannot form a false first
    // reading.
    ComPort->ClearBuffer(true, true);
    ComLed1->setToolTip(kLeitorAtivado);
}

void TF_LotesRastreadosD7DetalheDia::ComPortAfterClose() {
    ComLed1->setToolTip(kLeitorDesativado);
}

// ---------------------------------------------------------------------------
// Readings

// The port never runs this inside itself, but a save started from the
// keyboard may be waiting on a question box: a reading then waits for it, or
// it would rewrite the row being posted.
void TF_LotesRastreadosD7DetalheDia::ComDataPacket1Packet(const QString& Str) {
    ui::Guard([&] {
        // Spaces around the number are dropped, and a reading that is blank after trimming is
        // ignored.
        const QString numero = Str.trimmed();
        if (numero.isEmpty()) return;
        // A save is in progress, so the number waits in pendentes_ in arrival order.
        if (gravando_ > 0) {
            pendentes_ << numero;
            return;
        }
        gravando([&] { GravaLeituraDIA(numero); });
    });
}

void TF_LotesRastreadosD7DetalheDia::leiturasPendentes() {
    // Stops as soon as the screen hides, or as soon as a reading starts a save that is still
    // nested. Each reading has its own Guard, so one that fails does not drop the others.
    while (!pendentes_.isEmpty() && gravando_ == 0 && isVisible()) {
        const QString numero = pendentes_.takeFirst();
        ui::Guard([&] { gravando([&] { GravaLeituraDIA(numero); }); });
    }
}

// gravando_ counts nested saves; they nest when a save opens a question box and the event loop
// runs other handlers.
void TF_LotesRastreadosD7DetalheDia::gravando(const std::function<void()>& passo) {
    ++gravando_;
    const auto fim = qScopeGuard([this] {
        // Only the outermost exit with readings queued schedules the replay, and the zero-delay
        // timer runs it after the current handler has returned, not inside it.
        if (--gravando_ > 0 || pendentes_.isEmpty()) return;
        QTimer::singleShot(0, this, [this] { leiturasPendentes(); });
    });
    passo();
}

void TF_LotesRastreadosD7DetalheDia::GravaLeituraDIA(const QString& numero) {
    // a reading saves and starts a row as "&Novo" does, so it takes the same rights
    if (!ui::IsEnabled(B_Novo)) return;  // a look without the right to save
    // The right to save is not enough: without insert rights a reading is an error, which the
    // caller's Guard shows.
    if (NO_Insert) throw core::Exception("Usuário sem permissão para incluir registros.");

    // The number goes into the row first, so the search below uses the text that the row would
    // store.
    atribui(DBEdit3->Link, core::Variant(numero));
    Q_Pesquisa.Close();
    // SqlMesmoDIA builds the match on the DIA number, and a row found in any permit refuses the
    // reading.
    Q_Pesquisa.SQL = {"SELECT /*PRG# 7388*/ 1 FROM ZELTA_PEC.DIA WHERE " +
                      lotesrastreados::SqlMesmoDIA("NUMERO_DIA", ":DIA")};
    Q_Pesquisa.ParamByName("DIA").SetAsString(DBEdit3->text());
    Q_Pesquisa.Open();
    const bool existe = !Q_Pesquisa.IsEmpty();
    Q_Pesquisa.Close();
    if (existe) {
        MessageDlg(QString::fromUtf8("Já existe este Documento de Identificação Animal !"), ui::MsgIcon::Warning,
                   ui::MsgButtons::Ok);
        // The number is cleared so that the refused reading is not saved by a later Grava.
        atribui(DBEdit3->Link, core::Variant::Null());
        focaSePuder(DBEdit3);
        return;
    }
    // Saves the row that carries the reading, then appends a blank one for the next reading,
    // opening the table first if the save left it closed.
    Grava();
    if (!MainTable->Active()) MainTable->Open();
    MainTable->Append();
}

// ---------------------------------------------------------------------------
// Keys and fields

void TF_LotesRastreadosD7DetalheDia::focaSePuder(QWidget* control) {
    if (ui::CanFocus(control)) SetFocus(control);
}

void TF_LotesRastreadosD7DetalheDia::marcaMachoSeVazio() {
    // Sex defaults to male only when it is empty, so a chosen female stays.
    if (dbRgSexo->Link.Field() && dbRgSexo->Link.Field()->AsString().isEmpty())
        atribui(dbRgSexo->Link, core::Variant(QStringLiteral("M")));
}

void TF_LotesRastreadosD7DetalheDia::FormKeyDown(int& Key, Qt::KeyboardModifiers) {
    switch (Key) {
    case F2: focaSePuder(DBEdit3); break;
    case F3:
        if (!ui::CanFocus(dbRgSexo)) break;
        // F3 sets the same default as Enter on the number, before the focus moves to the group.
        marcaMachoSeVazio();
        SetFocus(dbRgSexo->TabStop());
        SelectNext(dbRgSexo->TabStop(), true);
        break;
    case F4: focaSePuder(dbDataNascimento); break;
    case F5: focaSePuder(dbLkpRaca); break;
    case F6: focaSePuder(dbIdadeMeses); break;
    default: return;
    }
    // A handled key is cleared so the focused control does not act on it too; other keys return
    // untouched.
    Key = 0;
}

// The form's Enter rule then moves on to the sex.
void TF_LotesRastreadosD7DetalheDia::DBEdit3KeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == ui::VK_RETURN && ui::CanFocus(dbRgSexo)) marcaMachoSeVazio();
}

void TF_LotesRastreadosD7DetalheDia::dbDataNascimentoExit() {
    const data::Field* nascimento = dbDataNascimento->Link.Field();
    // Both fields must be bound to a record, or nothing is set.
    if (!nascimento || !dbIdadeMeses->Link.Field()) return;
    // With no birth date the age becomes zero; otherwise it is the months from the birth date to
    // the server's date, not the workstation's.
    atribui(dbIdadeMeses->Link, nascimento->IsNull() ? core::Variant(std::int64_t(0))
                                                  : MesesEntreDatas(DataServidor(), nascimento->AsDateTime()));
}

void TF_LotesRastreadosD7DetalheDia::dbLkpRacaCloseUp() {
    CompletaNumeroDIA();
}

// Enter is taken here: the focus stays on the number of the new row.
void TF_LotesRastreadosD7DetalheDia::dbLkpRacaKeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key != ui::VK_RETURN) return;
    Key = 0;
    CompletaNumeroDIA();
}

void TF_LotesRastreadosD7DetalheDia::CompletaNumeroDIA() {
    // a look without the right to save changes nothing, whatever the breed does
    if (!ui::IsEnabled(B_Novo)) return;
    // A 15-character number gets a leading zero and becomes 16 characters, as 123456789012345
    // becomes 0123456789012345; numbers of other lengths are kept.
    if (const data::Field* numero = DBEdit3->Link.Field(); numero && numero->AsString().size() == 15)
        atribui(DBEdit3->Link, core::Variant("0" + numero->AsString()));
    // Then the row is saved and a new one started, exactly as the button does.
    B_Novo->Click();
}

void TF_LotesRastreadosD7DetalheDia::B_NovoClick() {
    // The base save and append count as a save for readings, and the focus then returns to the
    // number for the next DIA.
    gravando([this] { TF_DetailGrid5::B_NovoClick(); });
    focaSePuder(DBEdit3);
}
