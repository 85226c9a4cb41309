#include "tracepoint/frame/U_Rotinas7.h"

#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"
#include "platform/ui/dialogs.h"
#include "tracepoint/frame/U_Global_Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Advertencia(const QString& texto) {
    ui::dialogs().MessageBox(texto, ".:: Advertência ::.", ui::MsgIcon::Warning, ui::MsgButtons::Ok);
}

// The device the name stands for on this station, on a line of its own: "COM1"
// alone does not tell which device of this machine was tried.
QString MensagemPorta(const QString& porta) {
    return "Porta de Comunicação parametrizada \"" + porta + "\" não existe ou está indisponível.\n" + porta +
           " corresponde ao dispositivo " + serial::ComPort::DevicePath(porta) + " nesta estação.";
}

serial::ComPort* comoPortaSerial(QObject* componente) { return dynamic_cast<serial::ComPort*>(componente); }

// The reader settings of one reader, as the row gives them.
struct ConfiguracaoLeitor {
    QString porta;
    int bitsSegundos;
    int bitsDados;
    double bitsParada;
    TParidadePeriferico paridade;
    TControleFluxo controleFluxo;
};

void AplicaConfiguracao(serial::ComPort& porta, const ConfiguracaoLeitor& c) {
    serial::PortSettings s = porta.Settings();
    s.port = c.porta;
    // clang-format off
    switch (c.bitsSegundos) {
    case 2400: case 4800: case 9600: case 14400: case 19200: case 38400:
        s.baudRate = *serial::baudRateFor(c.bitsSegundos);
        break;
    default: break;  // any other speed leaves the port's own
    }
    // clang-format on
    if (c.bitsDados >= 5 && c.bitsDados <= 8) s.dataBits = static_cast<serial::DataBits>(c.bitsDados);
    s.stopBits = c.bitsParada == 1.0   ? serial::StopBits::One
                 : c.bitsParada == 1.5 ? serial::StopBits::OnePointFive
                                       : serial::StopBits::Two;
    switch (c.paridade) {
    case ppNenhum: s.parity = serial::Parity::None; break;
    case ppPar: s.parity = serial::Parity::Even; break;
    case ppImpar: s.parity = serial::Parity::Odd; break;
    case ppMarca: s.parity = serial::Parity::Mark; break;
    case ppEspaco: s.parity = serial::Parity::Space; break;
    }
    switch (c.controleFluxo) {
    case cfNenhum: s.flowControl = serial::FlowControl::None; break;
    case cfHardware: s.flowControl = serial::FlowControl::Hardware; break;
    case cfSoftware: s.flowControl = serial::FlowControl::Software; break;
    }
    porta.SetPort(s.port);
    porta.SetSettings(s);
}

// Steps shared by both readers: the temporary folder, the port closed (its
// settings stored), the component checked, and for a station without a row
// the settings of the ini file. Empty when the component is not a serial port.
struct Preparacao {
    serial::ComPort* porta = nullptr;
    QString nomePorta;
};

Preparacao PreparaLeitor(QObject* componente, const TParametrizacaoPeriferico& p, const QString& portaDoRegistro) {
    std::optional<QString> pasta;
    try {
        pasta = DiretorioTemporario();
    } catch (const core::Exception& e) {
        // a folder we must not use: say so, and go on without the ini file
        Advertencia(e.message());
    }
    FechaPorta(componente);

    Preparacao r;
    r.porta = comoPortaSerial(componente);
    if (!r.porta) {
        Advertencia("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!");
        return r;
    }
    r.nomePorta = portaDoRegistro;
    if (!p.Parametrizado) {
        if (pasta) r.porta->LoadSettings(*pasta + "PORT.INI");
        r.nomePorta = r.porta->Settings().port;
    }
    return r;
}

QString Maiusculas(const QString& texto) { return texto.toUpper(); }

}  // namespace

TParidadePeriferico ParidadeDoTexto(const QString& texto) {
    const QString t = Maiusculas(texto);
    if (t == "NENHUM") return ppNenhum;
    if (t == "PAR") return ppPar;
    if (t == QString::fromUtf8("ÍMPAR")) return ppImpar;
    if (t == "MARCA") return ppMarca;
    return ppEspaco;
}

TControleFluxo ControleFluxoDoTexto(const QString& texto) {
    const QString t = Maiusculas(texto);
    if (t == "HARDWARE") return cfHardware;
    if (t == "SOFTWARE") return cfSoftware;
    return cfNenhum;
}

TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao) {
    TParametrizacaoPeriferico r;
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"select /*RotinasBalanca*/ p.* ",
             "  from zelta_pcp.parametro_balanca p ",
             " where p.estacao = :nomeEstacao ",
             "   and p.codigo_empresa = :codigoEmpresa "};
    q.ParamByName("nomeEstacao").SetAsString(nomeEstacao);
    q.ParamByName("codigoEmpresa").SetAsInteger(codigoEmpresa);
    q.Open();
    if (q.IsEmpty()) return r;

    auto texto = [&](const char* coluna) { return q.FieldByName(coluna).AsString(); };
    auto inteiro = [&](const char* coluna) { return static_cast<int>(q.FieldByName(coluna).AsInteger()); };
    auto real = [&](const char* coluna) { return q.FieldByName(coluna).AsFloat(); };

    r.Parametrizado = true;
    r.ArmazenaBuffer = inteiro("ARMAZENA_BUFFER") == 1;
    r.Balanca = Maiusculas(texto("BALANCA"));
    r.PortaComunicacao = Maiusculas(texto("PORTA"));
    r.TempoEspera = inteiro("SLEEP");
    r.CaracterEstab = texto("CARACTER_ESTAB").left(1);
    r.CaracterOsc = texto("CARACTER_ZERADA").left(1);
    r.MascaraStringPeso = texto("MASCARA_STRING_PESO");
    r.UtilizaEstabilizacaoBalanca = inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    r.TamanhoString = inteiro("TAMANHO_STRING");
    r.NumeroDecimais = inteiro("NUMERO_DECIMAIS");
    r.CaracterInicio = inteiro("INICIO_STRING");
    r.CaracterFim = inteiro("FIM_STRING");
    r.PosicoesInicioPeso = inteiro("POSICOES_PESO");
    r.PosicoesInicioEstab = inteiro("POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = inteiro("QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = inteiro("VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = inteiro("BITS_SEGUNDOS");
    r.BitsDados = inteiro("BITS_DADOS");
    r.BitsParada = real("BITS_PARADA");
    r.Paridade = ParidadeDoTexto(texto("Paridade"));
    r.ControleFluxo = ControleFluxoDoTexto(texto("Controle_Fluxo"));
    r.PortaComunicacaoLeitor = Maiusculas(texto("PORTA_LEITOR"));
    r.TipoLeitor = texto("TIPO_LEITOR");
    r.StringInicioLeitor = texto("STRING_INICIO_LEITOR");
    r.StringFimLeitor = texto("STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = inteiro("BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = inteiro("BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = real("BITS_PARADA_LEITOR");
    r.ParidadeLeitor = ParidadeDoTexto(texto("Paridade_Leitor"));
    r.ControleFluxoLeitor = ControleFluxoDoTexto(texto("Controle_Fluxo_Leitor"));
    r.EnviarFeedBackLeitorSerial = inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    r.AtivaLeitor2 = inteiro("ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = Maiusculas(texto("PORTA_LEITOR_2"));
    r.TipoLeitor2 = texto("TIPO_LEITOR_2");
    r.StringInicioLeitor2 = texto("STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = texto("STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = inteiro("BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = inteiro("BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = real("BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = ParidadeDoTexto(texto("Paridade_Leitor_2"));
    r.ControleFluxoLeitor2 = ControleFluxoDoTexto(texto("Controle_Fluxo_Leitor_2"));
    r.EnviarFeedBackLeitorSerial2 = inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
    r.PortaComunicacaoLeitorPH = Maiusculas(texto("PORTA_LEITOR_PH"));
    r.TipoLeitorPH = texto("TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = inteiro("BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = inteiro("BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = real("BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = ParidadeDoTexto(texto("Paridade_Leitor_PH"));
    r.ControleFluxoLeitorPH = ControleFluxoDoTexto(texto("Controle_Fluxo_Leitor_PH"));
    r.TerminalPossuiLeitorPH = inteiro("UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = texto("STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = texto("STRING_FIM_LEITOR_PH");
    r.TamanhoMedicaoPH = inteiro("TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = inteiro("POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
    r.UsaSpoolImpressaoEtiqueta = inteiro("USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    r.TerminalSemPortaSerial = inteiro("TERMINAL_SEM_PORTA_SERIAL");
    r.terminalDIF = inteiro("TERMINAL_DIF");
    return r;
}

bool ConfiguraLeitor(QObject* componente, serial::ComDataPacket* pacote, const TParametrizacaoPeriferico& p) {
    const Preparacao prep = PreparaLeitor(componente, p, p.PortaComunicacaoLeitor);
    if (!prep.porta) return false;
    // A reader not plugged in yet is still set up after the message: its port
    // waits for the device and takes it when it appears (see ComPort::Open).
    if (!PortaSerialExiste(prep.nomePorta)) Advertencia(MensagemPorta(prep.nomePorta));
    if (p.Parametrizado)
        AplicaConfiguracao(*prep.porta, {p.PortaComunicacaoLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor,
                                         p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor});
    try {
        pacote->SetComPort(prep.porta);
        pacote->SetStartString(p.StringInicioLeitor);
        pacote->SetStopString(p.StringFimLeitor);
        prep.porta->Open();
        prep.porta->ClearBuffer(true, true);
        return true;
    } catch (...) {
        return false;
    }
}

bool ConfiguraLeitor2(QObject* componente, serial::ComDataPacket* pacote, const TParametrizacaoPeriferico& p) {
    const Preparacao prep = PreparaLeitor(componente, p, p.PortaComunicacaoLeitor2);
    if (!prep.porta) return false;
    if (p.Parametrizado)
        AplicaConfiguracao(*prep.porta, {p.PortaComunicacaoLeitor2, p.BitsSegundosLeitor2, p.BitsDadosLeitor2,
                                         p.BitsParadaLeitor2, p.ParidadeLeitor2, p.ControleFluxoLeitor2});
    try {
        pacote->SetComPort(prep.porta);
        if (!p.StringInicioLeitor2.isEmpty()) pacote->SetStartString(p.StringInicioLeitor2);
        if (!p.StringFimLeitor2.isEmpty()) pacote->SetStopString(p.StringFimLeitor2);
        prep.porta->Open();
        prep.porta->ClearBuffer(true, true);
        return true;
    } catch (...) {
        Advertencia(MensagemPorta(prep.nomePorta));
        return false;
    }
}

void GravaConfiguracaoPorta(QObject* componente, const QString& pasta, const QString& arquivo) {
    serial::ComPort* porta = comoPortaSerial(componente);
    if (!porta) return;
    try {
        const QString destino = pasta.trimmed().isEmpty() ? DiretorioTemporario() : pasta;
        porta->StoreSettings(destino + arquivo);
    } catch (...) {
        // a reader that closes must not fail over its settings file
    }
}

void FechaPorta(QObject* componente) {
    serial::ComPort* porta = comoPortaSerial(componente);
    if (!porta) return;
    if (!porta->Connected()) {
        porta->Close();  // a reader whose device went away stops waiting for it
        return;
    }
    GravaConfiguracaoPorta(porta, {}, "PORT.INI");
    porta->ClearBuffer(true, true);
    porta->Close();
}

bool PortaSerialExiste(const QString& porta) { return serial::portAvailable(porta); }

namespace {

// Creates the missing folders of a path, each owner-only; failures are left to
// the check that follows and to whoever writes there.
void CriaPastas(const QString& pasta) {
    QString caminho;
    for (const QString& parte : QDir::cleanPath(pasta).split('/', Qt::SkipEmptyParts)) {
        caminho += "/" + parte;
        ::mkdir(QFile::encodeName(caminho).constData(), 0700);
    }
}

// The temporary folder sits in a place other users can write to: a folder
// that someone else made, or a link they planted, is refused rather than used.
void ExigePastaPropria(const QString& pasta) {
    struct stat st {};
    const QByteArray nome = QFile::encodeName(QDir::cleanPath(pasta));
    if (::lstat(nome.constData(), &st) != 0) return;
    auto recusa = [&](const QString& motivo) {
        throw core::Exception(QString("A pasta temporária %1 não pode ser usada: %2.").arg(pasta, motivo));
    };
    if (S_ISLNK(st.st_mode)) recusa("é um link simbólico");
    if (!S_ISDIR(st.st_mode)) recusa("não é uma pasta");
    if (st.st_uid != ::geteuid()) recusa("pertence a outro usuário");
    if (st.st_mode & 077) ::chmod(nome.constData(), 0700);
}

// Only its owner writes in it: no other account can have made our folder there.
bool PastaSoDoUsuario(const QString& pasta) {
    struct stat st {};
    return ::stat(QFile::encodeName(pasta).constData(), &st) == 0 && st.st_uid == ::geteuid() &&
           (st.st_mode & 022) == 0;
}

}  // namespace

QString DiretorioTemporario() {
    QString raiz = qEnvironmentVariable("TMPDIR");
    if (raiz.isEmpty()) raiz = "/tmp";
    QString pasta;
    if (!QFileInfo(raiz).isDir())
        // no temporary folder on this machine: one of the user's own
        pasta = QDir::cleanPath(QDir::homePath()) + "/.cache/zelta/TEMP/ZELTA/";
    else if (PastaSoDoUsuario(raiz))
        pasta = QDir::cleanPath(raiz) + "/Bravolde/";
    else
        // a folder every account writes in (/tmp): the name carries the user,
        // or whoever ran the station first would own everyone's folder
        pasta = QString("%1/Bravolde-%2/").arg(QDir::cleanPath(raiz)).arg(::geteuid());
    CriaPastas(pasta);
    ExigePastaPropria(pasta);
    return pasta;
}
