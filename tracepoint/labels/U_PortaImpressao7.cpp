/*
 * Stores the printer port in PORT.INI and provides the small window for choosing it.
 * LePortaImpressao and GravaPortaImpressao are the only readers and writers of that file shown
 * here, and both raise through falhaArquivo when the file cannot be used. The window offers an
 * editable list of common port names. It shows the saved port on each show, and OK saves the text
 * typed or picked and then closes.
 */
#include "tracepoint/labels/U_PortaImpressao7.h"

#include "platform/core/codepage.h"
#include "platform/core/format.h"
#include "platform/core/owner_only.h"
#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tool_bar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QRegularExpression>

TF_PortaImpressao7* F_PortaImpressao7 = nullptr;

const char* const ArquivoPortaImpressao = "PORT.INI";

namespace {

// Raises with the action, the file name and Qt's error text, in the form "Cannot open file
// PORT.INI: <reason>".
[[noreturn]] void falhaArquivo(const QFile& arquivo, const char* acao) {
    throw core::Exception(QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(acao), arquivo.fileName(),
                                                         arquivo.errorString()));
}

}  // namespace

std::optional<QString> LePortaImpressao() {
    QFile arquivo(QString::fromLatin1(ArquivoPortaImpressao));
    if (!arquivo.exists()) return std::nullopt;
    if (!arquivo.open(QIODevice::ReadOnly)) falhaArquivo(arquivo, "Cannot open file");
    const QByteArray conteudo = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError) falhaArquivo(arquivo, "Cannot read file");
    QString linha = core::fromAnsi(conteudo);
    // Either CR or LF ends the first line; everything after it is ignored.
    const qsizetype fimLinha = linha.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (fimLinha >= 0) linha.truncate(fimLinha);
    // Drops the first seven characters, the "[PORTA]" tag, and trims what follows: "[PORTA]
    // LPT1\r\n" gives "LPT1". A file of seven characters or fewer yields an empty port, which the
    // chooser rejects.
    return core::trim(linha.mid(7));
}

void GravaPortaImpressao(const QString& porta) {
    QFile arquivo(QString::fromLatin1(ArquivoPortaImpressao));
    // The old file is deleted first, and the new one is created with owner-only permissions.
    if (arquivo.exists() && !arquivo.remove()) falhaArquivo(arquivo, "Cannot delete file");
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate, core::kOwnerOnly)) falhaArquivo(arquivo, "Cannot create file");
    const QByteArray linha = core::toAnsi(QStringLiteral("[PORTA] ") + porta);
    // A short write or a failed flush raises just like a failed open.
    if (arquivo.write(linha) != linha.size() || !arquivo.flush()) falhaArquivo(arquivo, "Cannot write file");
}

TF_PortaImpressao7::TF_PortaImpressao7(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_PortaImpressao7"));
    SetCaption(QString::fromUtf8("Porta Impressão"));
    resize(260, 130);

    B_OK = new ui::SpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), ToolBar1);
    B_OK->setFont(B_Sair->font());
    B_OK->setPalette(B_Sair->palette());
    B_OK->setGeometry(Panel_Separator_1->x() + Panel_Separator_1->width(), 0, 65, B_Sair->height());
    B_OK->OnClick = [this] { B_OKClick(); };

    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 44, 244, 60);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"});
    // Starts with no item chosen, so the text stays empty unless FormShow finds a saved port.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setGeometry(12, 22, 220, 24);

    OnShow = [this] { FormShow(); };
}

void TF_PortaImpressao7::FormShow() {
    // Only an existing file changes the text; otherwise it stays empty.
    if (const std::optional<QString> porta = LePortaImpressao()) ComboBox1->setEditText(*porta);
}

void TF_PortaImpressao7::B_OKClick() {
    // Includes text typed in the box. Only an empty text is rejected: a name made only of blanks
    // is saved, and the chooser then reads it back as empty.
    const QString porta = ComboBox1->currentText();
    if (porta.isEmpty()) {
        ui::dialogs().MessageBox(QString::fromUtf8("A porta de impressão não foi selecionada!"),
                                 QCoreApplication::applicationName(), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        throw core::Abort();
    }
    GravaPortaImpressao(porta);
    Close();
}
