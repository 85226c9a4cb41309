/*
 * Sends slaughter-line data to a remote traceability service over HTTP and writes a database log
 * row for each attempt. Each public *METODO sets FIntegracao and builds a JSON body or query
 * string from dataset rows using the mapping lists. It then gets a token, and a Chama* wrapper
 * sets FServico from FRecursos and sends through ExecutaServico or ExecutaServicoREST, which put
 * the reply body in MSGRetorno for GravaLog and callers to read. FVerbo, FServico, FIntegracao,
 * MSGRetorno and the collected secrets in FSegredos are shared across these calls, so each send
 * depends on what the step before it set. SetSQLConexao must come first, because it creates
 * FRecursos and gives GravaLog its connection.
 */
#include "tracepoint/traceservice/UMetodosECOTRACE.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/traceservice/DataSetParaJSON.h"
#include "tracepoint/traceservice/UFMXAutenticacao.h"
#include "tracepoint/traceservice/UFMXRecursosAPI.h"
#include "tracepoint/traceservice/UMapeamentoDadosParaJSON.h"
#include "tracepoint/traceservice/JSONTexto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <cmath>
#include <optional>

namespace {

// Name under which both the credentials (TFMXAutenticacao) and the resource addresses
// (TFMXRecursosAPI) are looked up.
const QString kNomeAPI = QStringLiteral("ECOTRACE");
// The members that hold a secret by their place: the credential of a token
// request, the token of its reply.
const QStringList kMembrosSecretos = {QStringLiteral("password"), QStringLiteral("token")};
// The "sent" text logged when the correlation JSON could not be built, so no real payload exists
// to log.
const QString kGeracaoJSON = QString::fromUtf8("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");

// A member "as text": a string without its quotes, a number as its digits,
// true/false, an object or array as its JSON text; null as nothing.
QString textoJSON(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? "true" : "false";
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers below 9e15, the range a double holds exactly, print as plain digits:
        // 1234567.0 gives "1234567" rather than the default "1.23457e+06". Any other value keeps
        // 15 significant digits, so 0.1 gives "0.1".
        if (std::floor(d) == d && std::fabs(d) < 9e15) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

// Qt's reader lets a raw control character through inside a string; JSON
// does not, and a failure text holding a line break is no JSON for the log.
bool controleEmTexto(const QString& texto) {
    // Tracks whether the scan is inside a string. A backslash skips the character after it, so in
    // "a\"b" the escaped quote does not end the string. Outside strings, line breaks are ordinary
    // whitespace and are allowed.
    bool emTexto = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // The skipped character may be a quote or a control character; as part of an escape it
        // changes nothing.
        if (emTexto && c == '\\') ++i;
        else if (c == '"') emTexto = !emTexto;
        else if (emTexto && c.unicode() < 0x20) return true;
    }
    return false;
}

std::optional<QJsonObject> objetoJSON(const QString& texto) {
    // Returns nothing for a raw control character in a string, a parse error, or valid JSON whose
    // top level is not an object, such as "[1]".
    if (controleEmTexto(texto)) return std::nullopt;
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// The message of a failure to reach or talk to the service, as the operator
// has always seen it: every socket failure reads the same.
QString textoDoErro(const std::exception& e) {
    const QString mensagem = core::exceptionText(e);
    // The match is a case-insensitive substring test, so any message containing "socket error" is
    // replaced.
    if (mensagem.contains("SOCKET ERROR", Qt::CaseInsensitive))
        return QString::fromUtf8("Socket Error - Servidor não Localizado");
    return mensagem;
}

// The error text of a reply with an error status: its error, message or code
// member, else the whole body.
QString erroDoCorpo(const QString& corpo) {
    if (const auto obj = objetoJSON(corpo)) {
        // The first member found wins, in this order: {"message":"x","error":"y"} yields "y".
        // Values are read as text, so {"code":404} yields "404".
        for (const char* membro : {"error", "message", "code"})
            if (obj->contains(membro)) return textoJSON(obj->value(membro));
    }
    return corpo;
}

// Anything outside 2xx counts as an error here, including 1xx and 3xx. ExecutaServicoREST and the
// token request for the sequence lookup are stricter and accept only 200.
bool statusDeErro(int status) { return status < 200 || status >= 300; }

// The service answers in a few hundred characters: of a longer reply the log
// keeps the beginning and says how long it was, so a row (and the statement
// log, which holds its values too) stays small.
constexpr qsizetype kRetornoNoLog = 4000;

QString retornoParaLog(const QString& texto) {
    if (texto.size() <= kRetornoNoLog) return texto;
    // If the cut would land just after the first half of a surrogate pair, it moves back one unit
    // so the pair stays whole. Example: 5000 units with a high surrogate at index 3999 keep 3999
    // units, then "… (5000 caracteres)". The count is in UTF-16 units.
    const qsizetype corte = texto[kRetornoNoLog - 1].isHighSurrogate() ? kRetornoNoLog - 1 : kRetornoNoLog;
    return texto.left(corte) + QString::fromUtf8("… (%1 caracteres)").arg(texto.size());
}

QString juntaURL(QString base, QString recurso) {
    while (base.endsWith('/')) base.chop(1);
    while (recurso.startsWith('/')) recurso.remove(0, 1);
    return recurso.isEmpty() ? base : base + "/" + recurso;
}

// A token travels in a request header: a control character would end the
// header and start one of the sender's choosing.
bool tokenValido(const QString& token) {
    // Rejects C0 control characters and DEL. Non-ASCII characters pass.
    for (const QChar c : token)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

// A value inside a query string: separators and blanks in the data must not
// change what the request asks for. Letters, digits and "-._~" pass as they are.
QString valorDaURL(const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor)); }

// The scale payload carries its blanks, punctuation and accented letters as
// plain characters. Only escapes that stand for such characters are decoded:
// control characters, quotes and backslashes stay escaped, and an escaped
// backslash in the data is never taken for the start of an escape.
QString DecodificaEscapes(const QString& json) {
    QString out;
    out.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        // Ordinary characters, and a backslash that is the last character, are copied unchanged.
        if (json[i] != '\\' || i + 1 >= json.size()) {
            out += json[i];
            continue;
        }
        if (json[i + 1] == 'u' && i + 6 <= json.size()) {
            bool ok = false;
            const uint code = json.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok && code >= 0x20 && code != '"' && code != '\\') {
                // The two halves of a surrogate pair are each at least 0x20, so each is decoded on
                // its own and together they form the character.
                out += QChar(static_cast<char16_t>(code));
                i += 5;
                continue;
            }
        }
        // Every other escape, such as \n, \" or \\, is copied as two characters, and the index
        // moves past the second. So an escaped backslash followed by "u00e9" copies the "\\" and
        // then "u00e9" as plain text, never as an escape.
        out += json[i];
        out += json[++i];
    }
    return out;
}

// A member of the barcode record "as text"; a missing member raises.
QString textoDoMembro(const TJSONValue& objeto, const QString& chave) {
    const TJSONValue* valor = objeto.find(chave);
    // Unlike textoJSON, a missing member raises, and a null member becomes the literal text "null"
    // instead of nothing.
    if (!valor) throw core::Exception(QString::fromUtf8("Membro %1 não encontrado no JSON").arg(chave));
    switch (valor->kind()) {
    case TJSONValue::Kind::Null:
        return "null";
    case TJSONValue::Kind::Boolean:
        return valor->asBoolean() ? "true" : "false";
    case TJSONValue::Kind::Integer:
        return QString::number(valor->asInteger());
    case TJSONValue::Kind::Float:
        return JSONFloatText(valor->asFloat());
    case TJSONValue::Kind::String:
        return valor->asString();
    default:
        // Any other kind, such as an object or an array, is written out by toString.
        return valor->toString();
    }
}

}  // namespace

// Both arguments are ignored.
TFMXEcoTrace::TFMXEcoTrace(const QString&, int) {}

TFMXEcoTrace::~TFMXEcoTrace() = default;

void TFMXEcoTrace::SetSQLConexao(data::Connection* AConexao) {
    // Setting the same connection again keeps the existing FRecursos along with whatever it has
    // recorded.
    if (AConexao == FSQLConexao) return;
    FSQLConexao = AConexao;
    // A new connection gets a new resource object. A null connection drops it, so Recursos() then
    // raises and GravaLog writes no row.
    FRecursos = AConexao ? std::make_unique<TFMXRecursosAPI>(AConexao, kNomeAPI, IdApiIntegracao) : nullptr;
}

void TFMXEcoTrace::GuardaSegredo(const QString& ASegredo) {
    // shorter texts would mask ordinary words of the replies
    if (ASegredo.size() >= 4 && !FSegredos.contains(ASegredo)) FSegredos.append(ASegredo);
}

QString TFMXEcoTrace::OcultaSegredos(QString ATexto) const {
    // a JSON reply stays JSON, and gives no secret away that it holds escaped
    ATexto = JSONMaskSecrets(ATexto, kMembrosSecretos, FSegredos);
    // After the JSON masking, a plain case-sensitive replace catches each occurrence of a secret
    // anywhere else, for example inside an exception message.
    for (const QString& segredo : FSegredos) ATexto.replace(segredo, "***");
    return ATexto;
}

QString TFMXEcoTrace::OcultaMembrosSecretos(const QString& AEnvio) {
    // Only the password and token members are masked, by their place; secret values collected in
    // FSegredos are not looked for here.
    return JSONMaskSecrets(AEnvio, kMembrosSecretos);
}

// Always throws, and masks the message first. Callers end on it, so a method whose last line is a
// Falha call returns only through its success branch.
void TFMXEcoTrace::Falha(const QString& AMensagem) const { throw core::Exception(OcultaSegredos(AMensagem)); }

net::Response TFMXEcoTrace::Envia(const QByteArray& AVerbo, const QString& AURL, const QList<net::Header>& ACabecalhos,
                                  const QByteArray& ACorpo) {
    net::Request pedido;
    pedido.method = AVerbo;
    pedido.url = AURL;
    pedido.headers = ACabecalhos;
    pedido.body = ACorpo;
    // An error status comes back in the response for the caller to check; failures to reach the
    // service surface as exceptions from FHttp.send.
    return FHttp.send(pedido);
}

QString TFMXEcoTrace::MontaJSONErro(const QString& AErro, const TJSONValue& ASucesso) {
    // through the writer: an error that echoes the request carries quotes and line breaks
    TJSONValue erro = TJSONValue::Object();
    erro.put("msg", AErro);
    // The success value can be text, as the correlation path passes "false"; GravaLog reads it as
    // text either way, so a boolean false and the string "false" log the same.
    erro.put("success", ASucesso);
    return erro.toString();
}

void TFMXEcoTrace::GravaLog(const QString& AEnvio, const QString& ARetorno) {
    // A blank reply or a missing connection writes no row.
    if (ARetorno.trimmed().isEmpty() || !FSQLConexao) return;
    QString identificador = Identificador;
    QString situacao;
    try {
        data::Query q(*FSQLConexao);
        q.SQL = {"begin ",
                 "  zelta_mat.pkg_integracao_log.inserir_log_ecotrace(",
                 "    id_integracao_recurso => :id_integracao_recurso, ",
                 "    datahora              => :datahora, ",
                 "    identificador         => :identificador, ",
                 "    chave                 => :chave, ",
                 "    situacao              => :situacao, ",
                 "    json_envio            => :json_envio, ",
                 "    json_retorno          => :json_retorno, ",
                 "    mensagem_retorno      => :mensagem_retorno); ",
                 "end;"};
        // The resource id comes from the last integration FRecursos recorded, or 0 without
        // FRecursos. The "chave" column receives the same value.
        const int recurso = FRecursos ? FRecursos->ULTIMOIDINTEGRACAO : 0;
        // Secrets are masked before parsing, so every column built from the reply holds the masked
        // text.
        const QString retorno = OcultaSegredos(ARetorno);

        QString jsonRetorno, mensagem, sucesso;
        // A JSON-object reply is logged whole in json_retorno, and its msg member, if present,
        // becomes the message. A reply that is not a JSON object leaves json_retorno empty and is
        // logged as the message.
        if (const auto obj = objetoJSON(retorno)) {
            jsonRetorno = retorno;
            mensagem = obj->contains("msg") ? textoJSON(obj->value("msg")) : retorno;
            sucesso = textoJSON(obj->value("success"));
            // A missing success member reads as empty and is taken as "false".
            if (sucesso.isEmpty()) sucesso = "false";
        } else {
            mensagem = retorno;
            sucesso = "false";
        }
        // Only the text "false" counts as failure: {"success":0} gives "0" and is logged as
        // executed.
        const bool falhou = sucesso == "false";
        situacao = falhou ? QString::fromUtf8("Falha na Execução") : QStringLiteral("Executada");

        if (FIntegracao == TIntegracao::tiCodigoDeBarra) {
            // For barcode requests the labels set by MontaQueryCodigoBarras are joined into the
            // identifier, for example "Sequência: 12 Banda: 1 Lote: 7". A successful reply is
            // replaced by a fixed message.
            identificador = SeqCodBarras + BandaCodBarras + LoteCodBarras;
            if (!falhou) mensagem = QString::fromUtf8("Código Solicitado com Sucesso");
        }

        q.ParamByName("id_integracao_recurso").SetAsInteger(recurso);
        q.ParamByName("datahora").SetAsString(core::formatDateTime("dd/mm/yyyy  hh:nn:ss", core::now()));
        q.ParamByName("identificador").SetAsString(identificador);
        q.ParamByName("chave").SetAsInteger(recurso);
        q.ParamByName("situacao").SetAsString(situacao);
        // The sent text is masked by member name only, while the reply was also masked by the
        // collected secret values.
        q.ParamByName("json_envio").SetAsString(OcultaMembrosSecretos(AEnvio));
        q.ParamByName("json_retorno").SetAsString(retornoParaLog(jsonRetorno));
        q.ParamByName("mensagem_retorno").SetAsString(retornoParaLog(mensagem));
        q.ExecSQL();
    } catch (const std::exception& e) {
        // logging never stops the operation, but a missing row is told where the station's failures are
        AnotaNotificacao(QString::fromUtf8("Falha ao gravar o log de integração ECOTRACE (") + identificador + " - " +
                         situacao + "): " + OcultaSegredos(core::exceptionText(e)));
    }
}

QString TFMXEcoTrace::TokenDaResposta(const QString& AResposta) {
    const auto obj = objetoJSON(AResposta);
    // A reply that is not an object, or has no token member, raises. The token is read as text, so
    // a numeric token becomes its digits.
    if (!obj || !obj->contains("token")) Falha(QString::fromUtf8("Autenticação falhou: resposta sem token"));
    const QString token = textoJSON(obj->value("token"));
    if (!tokenValido(token)) Falha(QString::fromUtf8("Autenticação falhou: token inválido"));
    // Once stored as a secret, the token is masked in every later log row and exception message.
    GuardaSegredo(token);
    return token;
}

// Makes a single attempt and raises on every failure. FVerbo is left as POST, which later sends
// through ExecutaServico reuse unless a caller changes it afterwards.
QString TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO() {
    QString token;
    const QList<net::Header> cabecalhos = {{"Cache-Control", "no-cache"}, {"Content-Type", "application/json"}};
    const TFMXAutenticacao autenticacao(FSQLConexao, CodigoEmpresaAutenticacao, kNomeAPI, 0);
    GuardaSegredo(autenticacao.SENHA);
    TJSONValue corpo = TJSONValue::Object();
    corpo.put("cnpj", autenticacao.CNPJ);
    corpo.put("email", autenticacao.EMAIL);
    corpo.put("password", autenticacao.SENHA);

    FVerbo = "POST";
    net::Response resposta;
    try {
        // The URL is plain concatenation of BASEURL and the path, without juntaURL.
        resposta = Envia(FVerbo, autenticacao.BASEURL + "/Ecotrace/Autenticacao", cabecalhos, corpo.toString().toUtf8());
    } catch (const std::exception& e) {
        Falha(QString::fromUtf8("Autenticação falhou: ") + textoDoErro(e));
    }
    const QString texto = QString::fromUtf8(resposta.body);
    // On an error status the message comes from error, then message, then the whole body. Each
    // Falha throws, so the next check runs only when the member before it is absent.
    if (statusDeErro(resposta.status)) {
        const auto obj = objetoJSON(texto);
        if (obj && obj->contains("error")) Falha(textoJSON(obj->value("error")));
        if (obj && obj->contains("message")) Falha(textoJSON(obj->value("message")));
        Falha(QString::fromUtf8("Autenticação falhou: ") + texto);
    }
    // A success status with an empty body returns an empty token without raising.
    if (!texto.isEmpty()) token = TokenDaResposta(texto);
    return token;
}

// Retrying variant. It makes up to three attempts, logs each failure through GravaLog and swallows
// it. After three failures it returns an empty string, which CancelaPesoMortoEcotraceMETODO
// checks.
QString TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
    const QList<net::Header> cabecalhos = {{"Cache-Control", "no-cache"}, {"Content-Type", "application/json"}};
    const TFMXAutenticacao autenticacao(FSQLConexao, CodigoEmpresaAutenticacao, kNomeAPI, 0);
    GuardaSegredo(autenticacao.SENHA);
    TJSONValue corpo = TJSONValue::Object();
    corpo.put("cnpj", autenticacao.CNPJ);
    corpo.put("email", autenticacao.EMAIL);
    corpo.put("password", autenticacao.SENHA);

    FVerbo = "POST";
    QString texto;
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        try {
            const net::Response resposta =
                Envia(FVerbo, autenticacao.BASEURL + "/Ecotrace/Autenticacao", cabecalhos, corpo.toString().toUtf8());
            // An error status is turned into an exception so it is logged through the same catch
            // as a transport failure.
            if (statusDeErro(resposta.status)) throw core::Exception(erroDoCorpo(QString::fromUtf8(resposta.body)));
            texto = QString::fromUtf8(resposta.body);
            break;
        } catch (const std::exception& e) {
            GravaLog(QString::fromUtf8("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "),
                     MontaJSONErro(textoDoErro(e)));
        }
    }
    // The token is parsed after the loop, so a successful reply without a token still raises.
    return texto.isEmpty() ? QString() : TokenDaResposta(texto);
}

QString TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA() {
    // Unlike the other two token requests, credentials are read with IdApiIntegracao, no cnpj is
    // sent, and transport exceptions are not caught here, so they reach the caller's retry loop.
    const TFMXAutenticacao autenticacao(FSQLConexao, CodigoEmpresaAutenticacao, kNomeAPI, IdApiIntegracao);
    GuardaSegredo(autenticacao.SENHA);
    TJSONValue corpo = TJSONValue::Object();
    corpo.put("email", autenticacao.EMAIL);
    corpo.put("password", autenticacao.SENHA);

    const net::Response resposta = Envia("POST", juntaURL(autenticacao.BASEURL, "/auth/get-token"),
                                         {{"Content-Type", "application/json"}}, corpo.toString().toUtf8());
    const QString texto = QString::fromUtf8(resposta.body);
    // Only status 200 gives a token; every other status ends in Falha.
    if (resposta.status == 200) return TokenDaResposta(texto);
    if (texto.isEmpty())
        Falha(QString::fromUtf8("Autenticação falhou. Código: %1 Mensagem:  Erro desconhecido").arg(resposta.status));
    const auto obj = objetoJSON(texto);
    // An object reply without a message member leaves nothing after "Mensagem: ".
    Falha(QString::fromUtf8("Autenticação falhou. Código: %1 Mensagem: ").arg(resposta.status) +
          (obj ? textoJSON(obj->value("message")) : texto));
}

bool TFMXEcoTrace::ExecutaServico(TTipoToken ATipo, const QString& AToken, const QString& APayload) {
    QList<net::Header> cabecalhos = {{"Cache-Control", "no-cache"}, {"Content-type", "application/json"}};
    // Token placement depends on ATipo: the x-access-token header, or an Authorization Bearer
    // header.
    if (ATipo == TTipoToken::ttXAccessToken)
        cabecalhos.append(net::Header("x-access-token", AToken.toUtf8()));
    else
        cabecalhos.append(net::Header("Authorization", "Bearer " + AToken.toUtf8()));

    QString endereco = FServico;
    QByteArray corpo;
    // For GET the payload is appended as the query string, so it must already be encoded;
    // MontaQueryCodigoBarras encodes its values. FServico is used here as the complete address.
    if (FVerbo == "GET")
        endereco += "?" + APayload;
    else
        corpo = APayload.toUtf8();

    QString erro;
    try {
        const net::Response resposta = Envia(FVerbo, endereco, cabecalhos, corpo);
        // On success the body goes to MSGRetorno; on failure MSGRetorno keeps its previous value.
        if (!statusDeErro(resposta.status)) {
            MSGRetorno = QString::fromUtf8(resposta.body);
            return true;
        }
        erro = erroDoCorpo(QString::fromUtf8(resposta.body));
    } catch (const std::exception& e) {
        erro = textoDoErro(e);
    }
    // Closing a slaughter scale puts an operator message before the service's error text,
    // separated by a carriage return.
    if (FIntegracao == TIntegracao::tiEscalaAbate)
        Falha(QString::fromUtf8("Não foi possível fechar a Escala de Abate porque houve falha na comunicação! "
                                "Por favor, contacte o Setor de TI!") +
              "\r" + erro);
    Falha(erro);
}

bool TFMXEcoTrace::ExecutaServicoREST(TTipoToken ATipo, const QByteArray& AVerbo, const QString& AToken,
                                      const QString& APayload) {
    // The base URL is read from the credentials on every call and joined with FServico, so
    // FServico here is a path rather than a full address.
    const TFMXAutenticacao autenticacao(FSQLConexao, CodigoEmpresaAutenticacao, kNomeAPI, IdApiIntegracao);
    QList<net::Header> cabecalhos;
    if (ATipo == TTipoToken::ttXAccessToken)
        cabecalhos.append(net::Header("x-access-token", AToken.toUtf8()));
    else
        cabecalhos.append(net::Header("Authorization", "Bearer " + AToken.toUtf8()));

    QString recurso = FServico;
    QByteArray corpo;
    if (AVerbo == "GET") {
        recurso += "?" + APayload;
    } else {
        corpo = APayload.toUtf8();
        // Content-Type is sent only with a body.
        cabecalhos.append(net::Header("Content-Type", "application/json"));
    }
    const net::Response resposta = Envia(AVerbo, juntaURL(autenticacao.BASEURL, recurso), cabecalhos, corpo);
    const QString texto = QString::fromUtf8(resposta.body);
    // Only 200 counts as success; transport exceptions pass through to the caller.
    if (resposta.status == 200) {
        MSGRetorno = texto;
        return true;
    }
    const QString inicio = QString::fromUtf8("O Serviço (%1) falhou. Código: %2 Mensagem: ").arg(FServico).arg(resposta.status);
    if (texto.isEmpty()) Falha(inicio + "Erro desconhecido");
    const auto obj = objetoJSON(texto);
    Falha(inicio + (obj ? textoJSON(obj->value("message")) : texto));
}

void TFMXEcoTrace::ChamaRecursoHTTP(TIntegracao AIntegracao, QString (TFMXRecursosAPI::*ARecurso)(),
                                    const QString& AToken, const QString& APayload) {
    FIntegracao = AIntegracao;
    // FServico is whatever the chosen FRecursos getter returns, so each Chama* sets the endpoint
    // just before sending. ExecutaServico's result is dropped, because a failure arrives as an
    // exception.
    FServico = (FRecursos.get()->*ARecurso)();
    ExecutaServico(TTipoToken::ttXAccessToken, AToken, APayload);
}

void TFMXEcoTrace::ChamaCorrelacionamento(const QString& AToken, const QString& APayload) {
    try {
        ChamaRecursoHTTP(TIntegracao::tiCorrelacionamento, &TFMXRecursosAPI::EnviaCorrelacionamentoAbate, AToken,
                         APayload);
    } catch (const std::exception& e) {
        // Rethrows any exception type as a core::Exception carrying the same text.
        throw core::Exception(core::exceptionText(e));
    }
}

void TFMXEcoTrace::ChamaClassificacaoAbate(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiClassificacaoAbate, &TFMXRecursosAPI::EnviaClassificacaoAbate, AToken, APayload);
}

void TFMXEcoTrace::ChamaSolicitaCodigoBarras(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiCodigoDeBarra, &TFMXRecursosAPI::SolicitaCodigoBarras, AToken, APayload);
}

void TFMXEcoTrace::ChamaAtualizaPesoResgate(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiPesoResgate, &TFMXRecursosAPI::AtualizaPesoResgate, AToken, APayload);
}

void TFMXEcoTrace::ChamaEscalaAbate(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiEscalaAbate, &TFMXRecursosAPI::EscalaAbate, AToken, APayload);
}

void TFMXEcoTrace::ChamaCancelaPeso(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiCancelaPeso, &TFMXRecursosAPI::CancelaPeso, AToken, APayload);
}

void TFMXEcoTrace::ChamaCancelaPesoMorto(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiCancelaPesoMorto, &TFMXRecursosAPI::CancelaPesoMorto, AToken, APayload);
}

void TFMXEcoTrace::ChamaAtualizaPeso(const QString& AToken, const QString& APayload) {
    ChamaRecursoHTTP(TIntegracao::tiAtualizaPeso, &TFMXRecursosAPI::AtualizaPeso, AToken, APayload);
}

void TFMXEcoTrace::ChamaConsultaSequencial(const QString& AToken, const QString& APayload) {
    FIntegracao = TIntegracao::tiConsultaSequencialIA;
    FServico = FRecursos->ConsultaSequencialIA();
    // This lookup always uses the REST path with GET and a Bearer token.
    ExecutaServicoREST(TTipoToken::ttBearer, "GET", AToken, APayload);
}

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(data::Query* ADataSet) {
    QString json, envioFalha;
    try {
        if (!FRecursos) throw core::Exception(QString::fromUtf8("Conexão do serviço de rastreabilidade não informada"));
        // Called inside the try, so a missing or failing resource lookup is logged and returns
        // false before any JSON is built.
        FRecursos->EnviaCorrelacionamentoAbate();
        FVerbo = "POST";
        json = DataSetParaJSON(ADataSet, MapCorrelacionamento);
        if (json.isEmpty()) {
            GravaLog(kGeracaoJSON, QString::fromUtf8("{\"msg\":\"Não foi possível gerar o JSON em "
                                                     "EnviaCorrelacionamentoAbateMETODO.\",\"success\":\"false\"}"));
            return false;
        }
        // Failed attempts log this reserialised form of the JSON, while a success logs the JSON as
        // built. Invalid JSON raises here and is logged as a build failure.
        envioFalha = ParseJSON(json).toString();
    } catch (const std::exception& e) {
        GravaLog(kGeracaoJSON, MontaJSONErro(core::exceptionText(e), "false"));
        return false;
    }

    // Each attempt fetches a fresh token. Attempts 1 and 2 are logged and retried; the third is
    // logged and then rethrown with its masked text, where EnviaEmTentativas would return false.
    for (int tentativa = 1;; ++tentativa) {
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO();
            ChamaCorrelacionamento(token, json);
            GravaLog(json, MSGRetorno);
            return true;
        } catch (const std::exception& e) {
            const QString erro = OcultaSegredos(core::exceptionText(e));
            GravaLog(envioFalha, MontaJSONErro(erro));
            if (tentativa == 3) throw core::Exception(erro);
        }
    }
}

// ---------------------------------------------------------------------------
// The service's other operations

TFMXRecursosAPI& TFMXEcoTrace::Recursos() const {
    if (!FRecursos) throw core::Exception(QString::fromUtf8("Conexão do serviço de rastreabilidade não informada"));
    return *FRecursos;
}

bool TFMXEcoTrace::EnviaEmTentativas(TChamaRecurso AChama, const QString& APayload, TPedeToken APedeToken) {
    // Up to three attempts, each with a fresh token from APedeToken. Every attempt writes one log
    // row: the reply on success, or the masked error. Returns false once all three fail.
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        try {
            const QString token = (this->*APedeToken)();
            (this->*AChama)(token, APayload);
            GravaLog(APayload, MSGRetorno);
            return true;
        } catch (const std::exception& e) {
            GravaLog(APayload, MontaJSONErro(OcultaSegredos(core::exceptionText(e))));
        }
    }
    return false;
}

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(data::Query* ADataSet, data::Query* ANotaFiscalDS) {
    FIntegracao = TIntegracao::tiEscalaAbate;
    // The connection is checked before the dataset, so a missing connection raises first.
    Recursos().EscalaAbate();
    if (!ADataSet) throw core::Exception(QString::fromUtf8("Escala de abate não informada"));
    ADataSet->First();
    QString escala;
    for (; !ADataSet->Eof(); ADataSet->Next()) {
        // The invoice array is built anew for every scale row from ANotaFiscalDS.
        const QString notas = DataSetParaJSONArray(ANotaFiscalDS, MapNotaFiscal);
        if (!escala.isEmpty()) escala += ",";
        // Row objects are joined with commas: two rows become "[{...},{...}]" on the line below.
        escala += DataSetParaJSON(ADataSet, MapEscalaAbate, true, notas);
    }
    if (escala.isEmpty()) {
        GravaLog(QString::fromUtf8("Problema com a geração do JSON em EscalaAbateEcotraceMETODO"),
                 QString::fromUtf8("{\"msg\":\"Não foi possível gerar o JSON em EscalaAbateEcotraceMETODO.\","
                                   "\"success\":false}"));
        return false;
    }
    // Escapes are decoded after joining, so accented letters and punctuation go out as plain
    // characters.
    const QString payload = "[" + DecodificaEscapes(escala.trimmed()) + "]";
    return EnviaEmTentativas(&TFMXEcoTrace::ChamaEscalaAbate, payload);
}

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(data::Query* ADataSet) {
    FIntegracao = TIntegracao::tiClassificacaoAbate;
    Recursos().EnviaClassificacaoAbate();
    FVerbo = "POST";
    // A null dataset returns false after FIntegracao and the resource are already set.
    if (!ADataSet) return false;
    bool enviou = false;
    // Each row is sent on its own with its own three attempts, and the method returns true if any
    // row succeeded.
    while (!ADataSet->Eof()) {
        QString json;
        try {
            json = DataSetParaJSON(ADataSet, MapClassificacaoAbate);
        } catch (...) {
            ADataSet->Next();  // the caller may go on from the next record
            throw;
        }
        if (EnviaEmTentativas(&TFMXEcoTrace::ChamaClassificacaoAbate, json)) enviou = true;
        ADataSet->Next();
    }
    return enviou;
}

QString TFMXEcoTrace::MontaQueryCodigoBarras(const TJSONValue& AObjeto) {
    // Called once per attempt. It also sets the three labels GravaLog joins into the identifier;
    // the labels hold raw values while the query holds encoded ones, so lote "A/1" is sent as
    // "A%2F1".
    Recursos().SolicitaCodigoBarras();
    const QString data = textoDoMembro(AObjeto, "in_dt_abate");
    const QString sequencia = textoDoMembro(AObjeto, "in_nr_sequencial");
    const QString lote = textoDoMembro(AObjeto, "in_nr_lote_abate");
    const QString lado = textoDoMembro(AObjeto, "in_nr_lado");
    SeqCodBarras = QString::fromUtf8("Sequência: ") + sequencia;
    LoteCodBarras = " Lote: " + lote;
    BandaCodBarras = " Banda: " + lado;
    return "in_dt_abate=" + valorDaURL(data) + "&in_nr_sequencial=" + valorDaURL(sequencia) +
           "&in_nr_lote_abate=" + valorDaURL(lote) + "&in_nr_lado=" + valorDaURL(lado);
}

// Takes no action with the reply or the id.
void TFMXEcoTrace::GravaCarcacaPesagem(const QString&, int) {}

bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(data::Query* ADataSet) {
    FIntegracao = TIntegracao::tiCodigoDeBarra;
    if (!ADataSet) throw core::Exception(QString::fromUtf8("Carcaças do código de barras não informadas"));
    bool respondeu = false;
    ADataSet->First();
    try {
        // A failure outside the inner try, such as in RegistroParaJSON, ends the remaining rows
        // through the outer catch. respondeu then keeps whatever earlier rows set.
        for (; !ADataSet->Eof(); ADataSet->Next()) {
            const TJSONValue registro = RegistroParaJSON(*ADataSet, MapCodigoBarras);
            for (int tentativa = 1; tentativa <= 3; ++tentativa) {
                QString retorno;
                try {
                    const QString token = AutenticacaoExceptionEcoTraceMETODO();
                    // Set after authenticating, because the token request leaves FVerbo as POST.
                    FVerbo = "GET";
                    const QString query = MontaQueryCodigoBarras(registro);
                    ChamaSolicitaCodigoBarras(token, query);
                    retorno = MSGRetorno;
                    GravaCarcacaPesagem(retorno, int(ADataSet->FieldByName("ID_CARCACA_PESAGEM").AsInteger()));
                    GravaLog(query, retorno);
                    respondeu = true;
                    break;
                } catch (const std::exception& e) {
                    // the reply, when the service had answered and storing it failed
                    const QString envio =
                        retorno.isEmpty() ? MontaQueryCodigoBarras(registro) : OcultaSegredos(retorno);
                    GravaLog(envio, MontaJSONErro(OcultaSegredos(core::exceptionText(e))));
                }
            }
        }
    } catch (const std::exception& e) {
        GravaLog(QString::fromUtf8("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". "),
                 MontaJSONErro(OcultaSegredos(core::exceptionText(e))));
    }
    return respondeu;
}

bool TFMXEcoTrace::EnviaPesoAtual(data::Query* ADataSet, const TMapeamento& AMapeamento, TChamaRecurso AChama) {
    const QString json = DataSetParaJSON(ADataSet, AMapeamento);
    // Either mapping yielding empty JSON writes the fixed log row and returns false, and nothing
    // is sent.
    if (json.isEmpty()) {
        // both weight updates have always logged under this one name
        GravaLog(QString::fromUtf8("Problema com a geração do JSON em AtualizaPesoResgateMETODO"),
                 QString::fromUtf8("{\"msg\":\"Não foi possível gerar o JSON em AtualizaPesoResgateMETODO.\","
                                   "\"success\":false}"));
        return false;
    }
    return EnviaEmTentativas(AChama, json);
}

bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(data::Query* ADataSet) {
    FIntegracao = TIntegracao::tiPesoResgate;
    Recursos().AtualizaPesoResgate();
    return EnviaPesoAtual(ADataSet, MapAtualizaPesoResgate, &TFMXEcoTrace::ChamaAtualizaPesoResgate);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(data::Query* ADataSet) {
    FIntegracao = TIntegracao::tiAtualizaPeso;
    Recursos().AtualizaPeso();
    return EnviaPesoAtual(ADataSet, MapAtualizaPeso, &TFMXEcoTrace::ChamaAtualizaPeso);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(data::Query* ADataSet) {
    FIntegracao = TIntegracao::tiCancelaPeso;
    Recursos().CancelaPeso();
    FVerbo = "POST";
    if (!ADataSet) throw core::Exception(QString::fromUtf8("Pesagem a cancelar não informada"));
    // Only the last row is sent.
    ADataSet->Last();
    const QString json = DataSetParaJSON(ADataSet, MapCancelaPeso);
    return EnviaEmTentativas(&TFMXEcoTrace::ChamaCancelaPeso, json);
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
    FIntegracao = TIntegracao::tiCancelaPesoMorto;
    Recursos().CancelaPesoMorto();
    FVerbo = "POST";
    // Uses the retrying token request, which logs its own failures and gives back an empty token
    // after three of them.
    const QString token = AutenticacaoEcoTraceMETODO();
    if (token.isEmpty()) {
        // MSGRetorno holds the last reply of any earlier send; if it is blank, GravaLog writes no
        // row.
        GravaLog(QString::fromUtf8("Problema com a geração do Token"), MSGRetorno);
        return false;
    }
    // Sends an empty payload with one attempt; a failure propagates instead of returning false.
    ChamaCancelaPesoMorto(token, QString());
    return true;
}

bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(core::TDateTime ADataAbate, const QString& ASequencia, int ABanda,
                                               QString& ARetorno) {
    FIntegracao = TIntegracao::tiConsultaSequencialIA;
    Recursos().ConsultaSequencialIA();
    // Cleared first, so a false return always leaves ARetorno empty.
    ARetorno.clear();
    // The sequence is percent-encoded and the band written as a number, for example
    // "sequenceNr=0042&sideNr=2&slaughterDt=" followed by the slaughter date.
    const QString query = "sequenceNr=" + valorDaURL(ASequencia) + "&sideNr=" + QString::number(ABanda) +
                          "&slaughterDt=" + core::formatDateTime("yyyy-mm-dd", ADataAbate);
    if (!EnviaEmTentativas(&TFMXEcoTrace::ChamaConsultaSequencial, query,
                           &TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA))
        return false;
    ARetorno = MSGRetorno;
    return true;
}
