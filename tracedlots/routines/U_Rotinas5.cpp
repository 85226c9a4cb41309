/*
 * Each database routine here builds a DbQuery of its own, sets its SQL, binds its parameters and
 * then reads the first row or executes the statement. The scratch IN-list and server-value
 * routines only hand such a query to the rotinas:: routine of the same name. AlternaBlocosSQL
 * rewrites a query's SQL text through SubstituiTexto. HabilitaControles walks a widget tree and
 * lets efeitoDe sort each child. ExecutaEAguarda starts a process and polls it until it ends or
 * its time runs out.
 */
#include "tracedlots/routines/U_Rotinas5.h"

#include "common/RotinasBanco.h"
#include "platform/core/exception.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, passed unchanged to posix_spawn so the child sees the host's variables.
extern char** environ;

namespace {

// Null and "" both give an empty string, so RegistroAlterado treats them as equal and
// BuscaValorCampo binds a Null key as "".
QString textOf(const core::Variant& v) { return v.isNullOrEmpty() ? QString() : v.toString(); }

// A function-local static, empty until setPastaExecutavel stores a folder in it.
QString& pastaExecutavelDeTeste() {
    static QString folder;
    return folder;
}

}  // namespace

QString LeParametrosSessao() {
    DbQuery q;
    q.SQL = {"select * from zelta.zelta_session where name like '*BDE*%' order by n_value"};
    q.Open();
    QString linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas += q.FieldByName("NAME").AsString().remove("*BDE*") + "=" + q.FieldByName("C_VALUE").AsString() + "\n";
    q.Close();
    // The rows are deleted only after all of them were read, so a second call returns "" unless
    // new rows were added in between.
    q.SQL = {"delete zelta.zelta_session where name like '*BDE*%'"};
    q.ExecSQL();
    return linhas;
}

QString NomeEmpresa(double empresa) {
    if (empresa <= 0) return "<Todas>";
    DbQuery q;
    q.SQL = {"select RAZAO_SOCIAL NOME from ZELTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"};
    q.ParamByName("empresa").SetAsFloat(empresa);
    q.Open();
    if (q.IsEmpty()) return {};
    return rotinas::upperAsciiOnly(q.FieldByName("NOME").AsString());
}

std::unique_ptr<QImage> LogotipoEmpresa() {
    try {
        DbQuery q;
        q.SQL = {"SELECT LOGOTIPO FROM ZELTA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = ZELTA.PKG_ZELTA.GET_EMPRESA"};
        q.Open();
        if (q.IsEmpty()) return nullptr;
        const core::Variant logo = q.FieldByName("LOGOTIPO").Value();
        if (logo.isNullOrEmpty()) return nullptr;
        auto image = std::make_unique<QImage>();
        // The blob comes back as a string and goes to Latin-1 bytes, one byte per character;
        // loadFromData detects the format from those bytes, and bytes it cannot decode give
        // nullptr.
        if (!image->loadFromData(logo.toString().toLatin1())) return nullptr;
        return image;
    } catch (...) {
        // no logo is shown then; the caller goes on without one
        return nullptr;
    }
}

QString UsuarioBanco() {
    DbQuery q;
    q.SQL = {"select user \"USER\" from dual"};
    q.Open();
    return q.FieldByName("USER").AsString();
}

core::Variant BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                              const core::Variant& valorChave, const QString& condicao) {
    // Only names are checked; condicao is appended as it stands, inside parentheses, so an OR in
    // it cannot widen the key match.
    rotinas::requireIdentifier(tabela);
    rotinas::requireIdentifier(campo);
    rotinas::requireIdentifier(campoChave);
    DbQuery q;
    q.SQL = {"SELECT " + campo + " FROM " + tabela + " WHERE " + campoChave + " = :1"};
    if (!condicao.isEmpty()) q.SQL.Add("AND (" + condicao + ")");
    q.ParamByName("1").SetAsString(textOf(valorChave));
    q.Open();
    if (q.IsEmpty()) return core::Variant::Null();
    // Fields(0) is the one column asked for, in the database's own kind.
    return q.Fields(0).Value();
}

const QString& TParamsRegistro::ParamByName(const QString& name) const {
    // A linear scan where the first match wins, so of two columns with the same name only the
    // first is ever returned.
    for (const auto& item : items_)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) return item.second;
    throw core::Exception("Parâmetro '" + name + "' não encontrado");
}

std::unique_ptr<TParamsRegistro> BuscaRegistro(const QString& tabelas, const QString& campos, const QString& campoChave,
                                               const core::Variant& valorChave, const QString& condicao) {
    // Only the key column is checked: tabelas and campos may hold joins, aliases and expressions,
    // which an identifier check would refuse.
    rotinas::requireIdentifier(campoChave);
    DbQuery q;
    q.SQL = {"SELECT " + campos + " FROM " + tabelas + " WHERE " + campoChave + " = :1"};
    if (!condicao.isEmpty()) q.SQL.Add("AND (" + condicao + ")");
    // Unlike BuscaValorCampo, the key is bound with the Variant's own kind, not as text.
    q.ParamByName("1").SetValue(valorChave);
    q.Open();
    if (q.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParamsRegistro>();
    for (int i = 0; i < q.FieldCount(); ++i) registro->add(q.Fields(i).FieldName(), q.Fields(i).AsString());
    return registro;
}

// A connection set on the query wins over its database name; a plain DbQuery has none, so it
// resolves "Data_Base" through Database::find.
data::CustomConnection& BancoDe(data::Query& query) {
    if (query.Connection()) return *query.Connection();
    if (data::Database* db = data::Database::find(query.DatabaseName())) return *db;
    throw core::Exception("Banco de dados não encontrado: " + query.DatabaseName());
}

// Each of the five wrappers below gives a fresh DbQuery to the rotinas:: routine of the same name.
core::Variant GetEmpresaAtual() {
    DbQuery q;
    return rotinas::GetEmpresaAtual(q);
}

double ProximoValorSequence(const QString& sequence) {
    DbQuery q;
    return rotinas::ProximoValorSequence(q, sequence);
}

core::TDateTime DataServidor() {
    DbQuery q;
    return rotinas::DataServidor(q);
}

void LimpaClausulaIn(int chave) {
    DbQuery q;
    rotinas::LimpaClausulaIn(q, chave);
}

void InsereClausulaIn(int chave, const core::Variant& valor) {
    DbQuery q;
    rotinas::InsereClausulaIn(q, chave, valor);
}

void PreencheClausulaIn(int chave, const std::vector<core::Variant>& valores) {
    DbQuery q;
    // a write takes its turn at the database: one turn for the whole list, not one per value
    data::runInTransaction(BancoDe(q), [&] {
        // The key is cleared first, so afterwards it holds only these values; an empty list leaves
        // it with none.
        rotinas::LimpaClausulaIn(q, chave);
        for (const core::Variant& valor : valores) rotinas::InsereClausulaIn(q, chave, valor);
    });
}

QString SubstituiTexto(const QString& texto, const QString& busca, const QString& troca) {
    // Without this check an empty busca would match at the same position forever.
    if (busca.isEmpty()) return texto;
    QString result;
    qsizetype from = 0;
    // from jumps past each match: "aaa" with busca "aa" and troca "b" gives "b", then finds
    // nothing from index 2, and ends as "ba".
    for (qsizetype at; (at = texto.indexOf(busca, from, Qt::CaseSensitive)) >= 0; from = at + busca.size())
        result += texto.mid(from, at - from) + troca;
    return result + texto.mid(from);
}

void AlternaBlocosSQL(data::Query& query, const QStringList& blocos, bool habilitar) {
    QString s = query.SQL.Text();
    for (const QString& n : blocos) {
        const QString enabledStart = "/*" + n + "(I)*/", enabledEnd = "/*" + n + "(F)*/";
        const QString disabledStart = "/*" + n + "(R)", disabledEnd = n + "(R)*/";
        const QString& inicio = habilitar ? disabledStart : enabledStart;
        const QString& fim = habilitar ? disabledEnd : enabledEnd;
        const QString& novoInicio = habilitar ? enabledStart : disabledStart;
        const QString& novoFim = habilitar ? enabledEnd : disabledEnd;
        // Each pass rewrites the first block still holding inicio, and the rewritten block holds
        // it no more. A start marker with no end after it stops the work for that name.
        for (;;) {
            const qsizetype a = s.indexOf(inicio);
            if (a < 0) break;
            // the end after the start: a disabled start marker is itself no end marker
            const qsizetype b = s.indexOf(fim, a + inicio.size());
            if (b < 0) break;
            QString bloco = s.mid(a, b + fim.size() - a);
            bloco = SubstituiTexto(bloco, inicio, novoInicio);
            bloco = SubstituiTexto(bloco, fim, novoFim);
            bloco = habilitar ? SubstituiTexto(bloco, "::", ":") : SubstituiTexto(bloco, ":", "::");
            s = s.left(a) + bloco + s.mid(b + fim.size());
        }
    }
    query.Close();  // a new text, as setting the SQL does
    query.SQL.SetText(s);
}

namespace {
// Nenhum means "no effect of its own": HabilitaControles descends into such a widget instead.
enum class Efeito { SomenteLeitura, Habilitado, Nenhum };

// The first matching row of the class table; a line edit of a class derived
// from the plain one (the numeric edit, masked edits) is "any other edit".
Efeito efeitoDe(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // The metaObject comparison matches the exact class, so a subclass falls through to
        // Habilitado unless it is a DBEdit.
        const bool plain = edit->metaObject() == &QLineEdit::staticMetaObject || qobject_cast<ui::DBEdit*>(w);
        return plain ? Efeito::SomenteLeitura : Efeito::Habilitado;
    }
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return Efeito::Habilitado;
    if (qobject_cast<ui::Button*>(w) || qobject_cast<ui::SpeedButton*>(w) || qobject_cast<QCheckBox*>(w) ||
        qobject_cast<QRadioButton*>(w) || qobject_cast<ui::DBRadioGroup*>(w))
        return Efeito::Habilitado;
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w))
        return Efeito::Habilitado;
    return Efeito::Nenhum;
}
}  // namespace

void HabilitaControles(QWidget* container, bool habilitar) {
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const Efeito efeito = efeitoDe(child);
        // a composite control's inner edits and buttons are its own business, not the form's
        if (efeito == Efeito::Nenhum && !qobject_cast<QTabBar*>(child)) HabilitaControles(child, habilitar);
        if (efeito == Efeito::SomenteLeitura) static_cast<QLineEdit*>(child)->setReadOnly(!habilitar);
        if (efeito == Efeito::Habilitado) ui::SetEnabled(child, habilitar);
    }
}

bool RegistroAlterado(const data::Query* query) {
    // A null or closed query, and an empty one not in insert, count as unchanged.
    if (!query || !query->Active()) return false;
    if (query->IsEmpty() && query->State() != data::DataSetState::Insert) return false;
    const data::DataSetState state = query->State();
    // an edit that set no field, of a row with no change in the cache, holds its values as read
    if (state == data::DataSetState::Edit && !query->Modified() &&
        query->CurrentUpdateStatus() == data::UpdateStatus::Unmodified)
        return false;
    for (int i = 0; i < query->FieldCount(); ++i) {
        const data::Field& f = query->Fields(i);
        // Values are compared as text, so a field going from Null to "" counts as unchanged; a
        // query in browse state matches neither test and returns false.
        if (state == data::DataSetState::Edit && textOf(f.Value()) != textOf(f.OldValue())) return true;
        // In insert, any field that is not Null counts, whoever set it.
        if (state == data::DataSetState::Insert && !f.IsNull()) return true;
    }
    return false;
}

core::Variant IIF(const core::Variant& condicao, const core::Variant& verdadeiro, const core::Variant& falso) {
    // Both values were already computed by the caller; only the choice happens here.
    return condicao.toBool() ? verdadeiro : falso;
}

core::Variant MesesEntreDatas(core::TDateTime dataBase, core::TDateTime dataNascimento) {
    try {
        DbQuery q;
        // TRUNC drops the part of a month: a birth date two and a half months before the reference
        // date gives 2, and a birth date after it gives a negative count.
        q.SQL = {"SELECT TRUNC(months_between(:DATABASE, :DATA_NASCIMENTO)) MESES FROM DUAL"};
        q.ParamByName("DATABASE").SetAsDate(dataBase);
        q.ParamByName("DATA_NASCIMENTO").SetAsDate(dataNascimento);
        q.DeclareField("MESES", data::FieldType::Float);
        q.Open();
        return core::Variant(q.FieldByName("MESES").AsFloat());
    } catch (...) {
        // an age the server could not tell is stored as none rather than a wrong one
        return core::Variant::Null();
    }
}

QString PastaExecutavel() {
    const QString& folder = pastaExecutavelDeTeste();
    // An empty override falls back to the running executable's folder.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setPastaExecutavel(const QString& folder) { pastaExecutavelDeTeste() = folder; }

std::optional<int> ExecutaEAguarda(const QString& programa, const QStringList& argumentos, int limiteMs) {
    const QByteArray program = programa.toLocal8Bit();
    // argv[0] is the program text itself, as a shell would pass it.
    std::vector<QByteArray> args{program};
    for (const QString& a : argumentos) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // argv is built only once args is complete and args is not touched again, so the pointers stay
    // valid through the spawn.
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    // With group 0, the child leads a new group whose id equals its pid; that is what lets
    // kill(-pid) reach the child and whatever it starts.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_init(&actions);
    // the host's open files and sockets stay the host's
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn does no PATH search: a bare name is looked up in the working directory.
    const int rc = posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return std::nullopt;

    // The steady clock keeps the deadline from moving when the wall clock is changed; a limit of 0
    // or less kills the program at the first poll that finds it still running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs; the loop checks every 20 ms, and an interrupted
        // wait is simply retried.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            // The blocking wait reaps the killed child, so no zombie is left behind.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // a program that crashed ended badly, as a shell tells it
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    // a program that could not be executed ends at once with 127
    if (WEXITSTATUS(status) == 127) return std::nullopt;
    // A program that itself exits with 127 also gives none, through the check above.
    return WEXITSTATUS(status);
}
