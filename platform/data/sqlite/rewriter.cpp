#include "platform/data/sqlite/rewriter.h"

#include "platform/data/error.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/passes.h"

#include <QRegularExpression>
#include <optional>

namespace data::sqlite {

namespace {

// Splits at top-level semicolons; pieces without a significant token are dropped.
std::vector<Tokens> splitStatements(const Tokens& t) {
    std::vector<Tokens> out;
    Level level;
    size_t start = 0;
    auto flush = [&](size_t end) {
        Tokens piece = slice(t, start, end);
        if (nextSig(piece, 0) != npos) out.push_back(std::move(piece));
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (level.step(t[i]) && level.depth == 0 && t[i].isOp(";")) {
            flush(i);
            start = i + 1;
        }
    }
    // The text after the last ";" is flushed too; for "SELECT 1;" it holds no significant token
    // and is dropped, so only one piece remains.
    flush(t.size());
    return out;
}

// Reads a dotted name from i and leaves i on its last identifier, e.g. `a . b . c` gives "A.B.C".
// A dot that is not followed by an identifier ends the name before that dot.
QString pathText(const Tokens& t, size_t& i) {
    QString name = t[i].upper();
    for (;;) {
        const size_t dot = nextSig(t, i + 1);
        if (dot == npos || !t[dot].isOp(".")) return name;
        const size_t id = nextSig(t, dot + 1);
        if (id == npos || t[id].kind != Token::Ident) return name;
        name += "." + t[id].upper();
        i = id;
    }
}

// Runs every pass in passes::all order over a copy of the tokens and returns the joined text
// without outer blanks.
QString rewriteTokens(Tokens t) {
    passes::all(t);
    return join(t).trimmed();
}

// Quotes at most the six tokens from `at`, with blanks collapsed, so the message shows where the
// block stops being supported.
[[noreturn]] void plsqlRefused(const Tokens& t, size_t at) {
    throw DatabaseError(QStringLiteral("PL/SQL não suportado pelo substituto: %1")
                            .arg(join(t, at, at + 6).simplified()));
}

// Takes the token after SET's next word as the role, and an optional IDENTIFIED BY secret.
Step setRole(const Tokens& t, size_t set) {
    Step s;
    s.kind = Step::SetRole;
    const size_t role = nextSig(t, nextSig(t, set + 1) + 1);
    if (role == npos) throw DatabaseError("ORA-01937: missing or invalid role name");
    s.name = t[role].upper();
    const size_t identified = nextSig(t, role + 1);
    if (identified != npos && t[identified].is("IDENTIFIED")) {
        const size_t by = nextSig(t, identified + 1);
        if (by == npos || !t[by].is("BY")) throw DatabaseError("ORA-00924: missing BY keyword");
        // The secret is all the text after BY rather than one token. For example, `IDENTIFIED BY
        // "p;w";` drops the final ";" and the quotes, which gives p;w.
        QString secret = join(t, by + 1, t.size()).trimmed();
        if (secret.endsWith(';')) secret.chop(1);
        secret = secret.trimmed();
        if (secret.size() >= 2 && secret.startsWith('"') && secret.endsWith('"')) secret = secret.mid(1, secret.size() - 2);
        s.secret = secret;
    }
    return s;
}

// Reads the name after SEQUENCE, then scans the remaining words. START and INCREMENT are kept;
// MINVALUE, MAXVALUE and CACHE are parsed only so that their numbers are checked and skipped.
Step createSequence(const Tokens& t, size_t create) {
    Step s;
    s.kind = Step::CreateSequence;
    size_t i = nextSig(t, nextSig(t, create + 1) + 1);
    if (i == npos || t[i].kind != Token::Ident) throw DatabaseError("ORA-02277: invalid sequence name");
    s.name = pathText(t, i);
    bool started = false;
    for (i = nextSig(t, i + 1); i != npos; i = nextSig(t, i + 1)) {
        // Advances the loop's own index past an optional WITH, BY and "-", so the scan resumes
        // after the number; a value that is not an integer raises ORA-01722.
        auto number = [&](size_t& k) {
            k = nextSig(t, k + 1);
            if (k != npos && t[k].is("WITH")) k = nextSig(t, k + 1);
            if (k != npos && t[k].is("BY")) k = nextSig(t, k + 1);
            bool negative = false;
            if (k != npos && t[k].isOp("-")) { negative = true; k = nextSig(t, k + 1); }
            bool ok = false;
            const long long v = k == npos ? 0 : t[k].text.toLongLong(&ok);
            if (!ok) throw DatabaseError("ORA-01722: invalid number in CREATE SEQUENCE " + s.name);
            return negative ? -v : v;
        };
        if (t[i].is("START")) { s.start = number(i); started = true; }
        else if (t[i].is("INCREMENT")) s.increment = number(i);
        else if (t[i].is("MINVALUE") || t[i].is("MAXVALUE") || t[i].is("CACHE")) number(i);
    }
    // Without START, a sequence begins at 1 going up, or at -1 for a negative step such as
    // INCREMENT BY -5.
    if (!started) s.start = s.increment > 0 ? 1 : -1;
    if (s.increment == 0) throw DatabaseError("ORA-04002: INCREMENT must be a non-zero integer");
    return s;
}

// Skips GLOBAL TEMPORARY TABLE without checking those words again, since statement() already
// matched the first two.
Step createTempTable(const Tokens& t, size_t create) {
    // CREATE GLOBAL TEMPORARY TABLE x (...) [ON COMMIT ... ROWS]: a TEMP table per connection
    const size_t global = nextSig(t, create + 1);
    const size_t temporary = nextSig(t, global + 1);
    const size_t table = nextSig(t, temporary + 1);
    size_t nameAt = nextSig(t, table + 1);
    if (nameAt == npos) throw DatabaseError("ORA-00903: invalid table name");
    size_t nameEnd = nameAt;
    pathText(t, nameEnd);
    // Only the parenthesised column list is copied, so any ON COMMIT clause after it is dropped.
    Tokens body = slice(t, nameEnd + 1, t.size());
    size_t open = nextSig(body, 0);
    if (open == npos || !body[open].isOp("(")) throw DatabaseError("ORA-00906: missing left parenthesis");
    const size_t close = closingParen(body, open);
    if (close == npos) throw DatabaseError("ORA-00907: missing right parenthesis");
    Tokens ddl = tokenize("CREATE TEMP TABLE IF NOT EXISTS ");
    append(ddl, t, nameAt, nameEnd + 1);
    ddl.push_back(space());
    append(ddl, body, open, close + 1);
    // The column checks and the table mapping run as on a plain CREATE TABLE, so the temp table's
    // name is mapped the same way.
    passes::columnChecks(ddl);
    passes::tables(ddl);
    Step s;
    s.kind = Step::CreateTempTable;
    s.sql = join(ddl);
    const Tokens mapped = tokenize(s.sql);
    size_t k = 0;
    // Walks to the seventh significant token, CREATE TEMP TABLE IF NOT EXISTS being the first six,
    // so s.name is the name after the tables pass mapped it.
    for (int n = 0; n < 7; ++n) k = nextSig(mapped, n ? k + 1 : 0);  // the name after IF NOT EXISTS
    s.name = mapped[k].upper();
    return s;
}

// A routine's arguments, split at top-level commas; none for "()".
std::vector<Tokens> callArguments(const Tokens& t, size_t open, size_t close) {
    std::vector<Tokens> args;
    for (const auto& [start, end] : argumentSpans(t, open, close)) args.push_back(slice(t, start, end));
    return args;
}

// `name => value` names one; a lone parameter is passed as it is, anything else as a SELECT of it.
BlockStep::Argument callArgument(Tokens a, const Tokens& t, size_t first) {
    BlockStep::Argument arg;
    size_t s = nextSig(a, 0);
    if (s == npos) plsqlRefused(t, first);
    const size_t arrow = nextSig(a, s + 1);
    if (arrow != npos && a[arrow].isOp("=>")) {
        arg.name = a[s].upper();
        a.erase(a.begin(), a.begin() + static_cast<long>(arrow) + 1);
        s = nextSig(a, 0);
        if (s == npos) plsqlRefused(t, first);
    }
    // A lone bind such as ":id" is passed by name without its first character; any other
    // expression becomes a one-row SELECT rewritten by every pass.
    if (a[s].kind == Token::Param && nextSig(a, s + 1) == npos) {
        arg.param = a[s].text.mid(1);
    } else {
        Tokens select = tokenize("SELECT ");
        append(select, a, s, a.size());
        arg.sql = rewriteTokens(select);
    }
    return arg;
}

// Sorts one statement of a block's body: a bare COMMIT, COMMIT WORK, ROLLBACK or NULL is control;
// INSERT, UPDATE and DELETE are rewritten as DML; any other identifier outside the refused
// keywords is a procedure call.
BlockStep blockPiece(const Tokens& t) {
    BlockStep b;
    const size_t first = nextSig(t, 0);
    const Token& f = t[first];
    const size_t after = nextSig(t, first + 1);
    if ((f.is("COMMIT") || f.is("ROLLBACK") || f.is("NULL")) &&
        (after == npos || (f.is("COMMIT") && t[after].is("WORK") && nextSig(t, after + 1) == npos))) {
        b.kind = f.is("COMMIT") ? BlockStep::Commit : f.is("ROLLBACK") ? BlockStep::Rollback : BlockStep::Null;
        return b;
    }
    if (f.is("INSERT") || f.is("UPDATE") || f.is("DELETE")) {
        b.kind = BlockStep::Dml;
        b.sql = rewriteTokens(t);
        return b;
    }
    static const QSet<QString> plsql = {"DECLARE", "BEGIN", "IF", "LOOP", "FOR", "WHILE", "CURSOR", "OPEN",
                                        "FETCH", "CLOSE", "EXIT", "RETURN", "RAISE", "EXECUTE", "SELECT",
                                        "GOTO", "CASE", "MERGE", "SAVEPOINT", "SET", "LOCK", "END", "ELSE"};
    if (f.kind != Token::Ident || plsql.contains(f.upper())) plsqlRefused(t, first);
    size_t end = first;
    b.kind = BlockStep::Call;
    b.routine = pathText(t, end);
    const size_t open = nextSig(t, end + 1);
    // A call without parentheses has no arguments; after "(" the matching ")" must be the piece's
    // last token.
    if (open == npos) return b;
    if (!t[open].isOp("(")) plsqlRefused(t, first);
    const size_t close = closingParen(t, open);
    if (close == npos || nextSig(t, close + 1) != npos) plsqlRefused(t, first);
    for (Tokens& a : callArguments(t, open, close)) b.args.push_back(callArgument(std::move(a), t, first));
    return b;
}

// Requires the text to end with END and ";" after BEGIN, then splits what lies between them at
// top-level ";". For example, "BEGIN p(1); COMMIT; END;" gives a call and a commit.
Step block(const Tokens& t, size_t begin) {
    if (t[begin].is("DECLARE")) plsqlRefused(t, begin);
    size_t end = prevSig(t, t.size());
    const bool ended = end != npos && t[end].isOp(";");
    if (ended) end = prevSig(t, end);
    if (end == npos || !t[end].is("END") || end <= begin) throw DatabaseError("PLS-00103: block without END");
    // the host's compiler wants the ";" after END: a block that runs here must run there
    if (!ended) throw DatabaseError("PLS-00103: encountered the end of the text when expecting \";\" after END");
    Step s;
    s.kind = Step::Block;
    for (const Tokens& piece : splitStatements(slice(t, begin + 1, end))) s.block.push_back(blockPiece(piece));
    return s;
}

// Oracle names an unaliased expression column by its text, upper case and
// without blanks; a column reference keeps the column's name.
std::vector<QString> headings(const Tokens& t) {
    // Returns one entry per select item up to the first one that cannot be named. An empty entry
    // means the item's heading comes from its column or alias.
    std::vector<QString> out;
    size_t i = nextSig(t, 0);
    if (i == npos || !t[i].is("SELECT")) return out;
    i = nextSig(t, i + 1);
    if (i != npos && (t[i].is("DISTINCT") || t[i].is("ALL") || t[i].is("UNIQUE"))) i = nextSig(t, i + 1);
    std::vector<size_t> item;  // significant tokens of the current item
    // Gives nullopt for an empty item or a star, which stops the list there, so later positions
    // are never misnumbered.
    auto heading = [&]() -> std::optional<QString> {
        if (item.empty()) return std::nullopt;
        const Token& last = t[item.back()];
        if (last.isOp("*")) return std::nullopt;  // the columns after a star cannot be counted here
        bool path = last.kind == Token::Ident || last.kind == Token::QuotedIdent;
        for (size_t k = 0; k < item.size() && path; ++k)
            path = k % 2 == 0 ? (t[item[k]].kind == Token::Ident || t[item[k]].kind == Token::QuotedIdent)
                              : t[item[k]].isOp(".");
        // A pure dotted path keeps its column name unless it is SYSDATE, USER, seq.NEXTVAL or
        // seq.CURRVAL, or a dotted routine the extension knows, whose text is the heading.
        if (path) {
            // a pseudo-column, a sequence or a routine without parentheses is an expression too
            QString dotted;
            for (size_t k : item) dotted += t[k].upper();
            if (dotted == "SYSDATE" || dotted == "USER") return dotted;
            if (dotted.endsWith(".NEXTVAL") || dotted.endsWith(".CURRVAL")) return dotted.section('.', -1);
            const auto ext = extension();
            return ext && item.size() > 1 && ext->isFunction(dotted) ? dotted : QString();
        }
        // Tells `x.y z` or `f(a) total` from an expression: when a plain word follows an operand,
        // it is an alias.
        if (item.size() > 1 && (last.kind == Token::Ident || last.kind == Token::QuotedIdent) && !isReservedWord(last)) {
            const Token& before = t[item[item.size() - 2]];
            const bool operandEnd = before.is("AS") || before.isOp(")") || before.kind == Token::String ||
                                    before.kind == Token::Number || before.kind == Token::Param ||
                                    before.kind == Token::QuotedIdent || before.is("END") ||
                                    (before.kind == Token::Ident && !isReservedWord(before));
            if (operandEnd) return QString();  // an alias names it
        }
        QString text;
        // For example, `a + 1` gives "A+1", and quoted identifiers keep their own case and quotes.
        for (size_t k : item) text += t[k].kind == Token::QuotedIdent ? t[k].text : t[k].upper();
        return text;
    };
    Level level;
    for (; i < t.size(); ++i) {
        const Token& tok = t[i];
        if (!tok.significant()) continue;
        if (level.step(tok) && level.depth == 0 &&
            (tok.isOp(",") || tok.is("FROM") || tok.is("INTO") || tok.is("UNION") || tok.is("INTERSECT") ||
             tok.is("MINUS") || tok.is("EXCEPT") || tok.is("WHERE") || tok.is("GROUP") || tok.is("ORDER") ||
             tok.isOp(";"))) {
            const auto h = heading();
            // A star or an empty item ends the list, keeping only the headings before it.
            if (!h) return out;
            out.push_back(*h);
            item.clear();
            if (!tok.isOp(",")) break;
            continue;
        }
        item.push_back(i);
    }
    // An item not closed by a keyword, as in "SELECT 1+1", is still named.
    if (!item.empty())
        if (const auto h = heading()) out.push_back(*h);
    while (!out.empty() && out.back().isEmpty()) out.pop_back();
    // Trailing empty entries are dropped, so the list ends at the last item whose heading differs
    // from its column.
    return out;
}

// Anything other than SET ROLE, CREATE SEQUENCE or CREATE GLOBAL TEMPORARY is rewritten as plain
// SQL.
Step statement(const Tokens& t) {
    const size_t first = nextSig(t, 0);
    const size_t second = nextSig(t, first + 1);
    const Token& f = t[first];
    if (f.is("SET") && second != npos && t[second].is("ROLE")) return setRole(t, first);
    if (f.is("CREATE") && second != npos) {
        if (t[second].is("SEQUENCE")) return createSequence(t, first);
        const size_t third = nextSig(t, second + 1);
        if (t[second].is("GLOBAL") && third != npos && t[third].is("TEMPORARY")) return createTempTable(t, first);
    }
    Step s;
    s.sql = rewriteTokens(t);
    return s;
}

}  // namespace

Rewritten rewriteStatement(const QString& oracleSql) {
    const Tokens t = tokenize(oracleSql);
    Rewritten r;
    // Records each quoted name without its enclosing quote characters.
    for (const Token& tok : t)
        if (tok.kind == Token::QuotedIdent) r.quotedNames.insert(tok.text.mid(1, tok.text.size() - 2));
    const size_t first = nextSig(t, 0);
    if (first == npos) {
        r.steps.push_back(Step{Step::Empty, {}, {}, {}, 1, 1, {}});
        return r;
    }
    if (t[first].is("BEGIN") || t[first].is("DECLARE")) {
        r.steps.push_back(block(t, first));
        return r;
    }
    // one text, one statement, as on the host: a second one is never run unseen
    const std::vector<Tokens> pieces = splitStatements(t);
    if (pieces.empty()) {
        r.steps.push_back(Step{Step::Empty, {}, {}, {}, 1, 1, {}});
        return r;
    }
    if (pieces.size() > 1) {
        // a role's password holding ";" would be quoted in part
        if (mayHoldSecret(oracleSql))
            throw DatabaseError("ORA-00911: invalid character: a second statement follows \";\"");
        throw DatabaseError(QStringLiteral("ORA-00911: invalid character: a second statement follows \";\" (%1)")
                                .arg(join(pieces[1]).simplified().left(60)));
    }
    // the host's driver takes no terminator either: ";" ends only a PL/SQL block
    if (t[prevSig(t, t.size())].isOp(";"))
        throw DatabaseError("ORA-00911: invalid character: \";\" after the statement");
    r.steps.push_back(statement(pieces.front()));
    // A SET ROLE result is flagged so callers can treat its text as holding a password.
    if (r.steps.back().kind == Step::SetRole) r.secret = true;
    if (r.steps.back().kind == Step::Sql) r.headings = headings(pieces.front());
    return r;
}

// A plain scan: QString's case-blind search costs more than the statement itself.
bool mayHoldSecret(const QString& text) {
    static const char word[] = "IDENTIFIED";
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    for (qsizetype i = 0; i + 10 <= n; ++i) {
        if ((p[i].unicode() | 0x20) != 'i') continue;
        int k = 1;
        while (k < 10 && (p[i + k].unicode() & ~0x20) == word[k]) ++k;
        if (k == 10) return true;
    }
    return false;
}

// Replaces every password after IDENTIFIED BY with "***", keeping the text before it.
QString maskSecrets(const QString& text) {
    if (!mayHoldSecret(text)) return text;
    static const QRegularExpression by(QStringLiteral("IDENTIFIED\\s+BY\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString masked;
    qsizetype from = 0;
    for (auto m = by.match(text); m.hasMatch(); m = by.match(text, from)) {
        const qsizetype password = m.capturedEnd();
        // the password runs to the end of its statement, as the rewriter reads it (blanks,
        // quotes, ";" and all); a statement quoted by an error ends at the error's last "]"
        qsizetype end = text.size();
        // Inside a statement quoted by an error, the skip ends at the last "]" rather than at the
        // end of the text, provided that bracket lies after the password.
        if (text.lastIndexOf(QLatin1String(kStatementMark), m.capturedStart()) >= 0) {
            const qsizetype close = text.lastIndexOf(']');
            if (close >= password) end = close;
        }
        masked += QStringView(text).mid(from, password - from);
        masked += QStringLiteral("***");
        // Continuing the search from where the password ends, normally the end of the text, stops
        // the loop after the last masked password.
        from = end;
    }
    masked += QStringView(text).mid(from);
    return masked;
}

QString withoutSecret(QString message, const QString& secret) {
    if (secret.isEmpty()) return message;
    // only where it stands on its own: a "1" is not hidden out of "ORA-01979", which would
    // both spoil the text and tell the password
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
    const bool wordFirst = word(secret.front()), wordLast = word(secret.back());
    // A side counts as a boundary only where the secret's own end character is a word character,
    // so a secret starting with "#" matches after a letter too.
    for (qsizetype at = message.indexOf(secret); at >= 0; at = message.indexOf(secret, at)) {
        const qsizetype after = at + secret.size();
        const bool alone = !(wordFirst && at > 0 && word(message[at - 1])) &&
                           !(wordLast && after < message.size() && word(message[after]));
        if (!alone) {
            ++at;
            continue;
        }
        message.replace(at, secret.size(), QStringLiteral("***"));
        // Jumping past the inserted "***" keeps a secret that could match inside the replacement
        // from being found again.
        at += 3;
    }
    return message;
}

}  // namespace data::sqlite
