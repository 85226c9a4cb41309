// The passes' shared toolkit: every piece is [from, to) as for join(), so a
// piece taken, appended or replaced is the same tokens that join() shows.

#include "platform/data/sqlite/token_tools.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace data::sqlite;

namespace {

// Counts down only on matching tokens, since the decrement sits after the text test in the &&;
// with nth = 2 the third exact match is returned, and npos when there are fewer matches than that.
size_t indexOf(const Tokens& t, const char* text, int nth = 0) {
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].text == QLatin1String(text) && nth-- == 0) return i;
    return npos;
}

}  // namespace

TEST(TokenTools, ParenthesesMatchBothWays) {
    const Tokens t = tokenize("f(a, (b), g(c)) + (d");
    // In "f(a, (b), g(c)) + (d" the first "(" is the outer one, and its partner is the third ")",
    // because the ones after b and c close first.
    const size_t outer = indexOf(t, "(");
    const size_t close = indexOf(t, ")", 2);
    EXPECT_EQ(closingParen(t, outer), close);
    EXPECT_EQ(openingParen(t, close), outer);
    EXPECT_EQ(closingParen(t, indexOf(t, "(", 1)), indexOf(t, ")"));
    EXPECT_EQ(openingParen(t, indexOf(t, ")", 1)), indexOf(t, "(", 2));
    // an unclosed one, and a close with nothing before it to open
    EXPECT_EQ(closingParen(t, indexOf(t, "(", 3)), npos);
    EXPECT_EQ(openingParen(tokenize("a)"), 1), npos);
}

TEST(TokenTools, LevelCountsCaseOnlyWhenAsked) {
    const Tokens t = tokenize("CASE WHEN (a) THEN CASE b END END");
    // The depth read after each step already counts that token: an opener raises it at once and a
    // closer lowers it at once, so "(" reads 1 and ")" reads 0. With cases set, CASE and END count
    // in the same depth as parentheses; going backwards, END and ")" raise it while CASE and "("
    // lower it.
    Level parens, cases{.cases = true}, back{.backwards = true, .cases = true};
    std::vector<int> parenDepths, caseDepths, backDepths;
    for (const Token& tok : t) {
        // Tokens that are not significant are skipped, so each vector has one entry per
        // significant token, ten here.
        if (!tok.significant()) continue;
        parens.step(tok);
        cases.step(tok);
        parenDepths.push_back(parens.depth);
        caseDepths.push_back(cases.depth);
    }
    for (size_t i = t.size(); i-- > 0;) {
        if (!t[i].significant()) continue;
        back.step(t[i]);
        // Inserting at the front lines the backward depths up with the forward positions, from the
        // last END (1) back to the first CASE (0).
        backDepths.insert(backDepths.begin(), back.depth);
    }
    EXPECT_EQ(parenDepths, (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(caseDepths, (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 1, 0}));
    EXPECT_EQ(backDepths, (std::vector<int>{0, 1, 1, 2, 2, 1, 1, 2, 2, 1}));
}

TEST(TokenTools, PiecesEndBeforeTheirEnd) {
    // Nine tokens, spaces included: a, space, +, space, b, space, *, space, c. So [2, 5) is "+ b",
    // a to of npos is cut at the size, and an empty, reversed or out-of-range range gives nothing.
    const Tokens t = tokenize("a + b * c");
    struct Case {
        size_t from, to;
        const char* piece;
    };
    // clang-format off
    const Case cases[] = {
        {2, 5, "+ b"},
        {0, t.size(), "a + b * c"},
        {4, npos, "b * c"},  // cut at the end
        {3, 3, ""},
        {5, 2, ""},
        {npos, 4, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(join(slice(t, c.from, c.to)), QString(c.piece));
        // Starting from "x " checks that append adds after the tokens already there.
        Tokens out = tokenize("x ");
        append(out, t, c.from, c.to);
        EXPECT_EQ(join(out), "x " + QString(c.piece));
    }
    Tokens edited = t;
    // replace takes the same [from, to) range: tokens 2 to 4 ("+ b") become "- d", and an empty
    // range at 0 inserts before the first token.
    replace(edited, 2, 5, {op("-"), space(), word("d")});
    EXPECT_EQ(join(edited), "a - d * c");
    replace(edited, 0, 0, {word("z"), space()});
    EXPECT_EQ(join(edited), "z a - d * c");
}

TEST(TokenTools, CaseAndEndMatchWhenAsked) {
    struct Case {
        const char* text;
        const char* at;  // the bracket searched from, its nth occurrence
        int atNth;
        const char* match;  // nullptr: none
        int matchNth;
    };
    // clang-format off
    const Case cases[] = {
        {"CASE WHEN (a) THEN CASE b END END + 1", "CASE", 0, "END", 1},
        {"CASE WHEN (a) THEN CASE b END END + 1", "CASE", 1, "END", 0},
        {"CASE WHEN f(a, (b)) THEN 1 END", "CASE", 0, "END", 0},
        {"(CASE WHEN a THEN ( 1 ) END)", "(", 0, ")", 1},
        {"(CASE WHEN a THEN ( 1 ) END)", "CASE", 0, "END", 0},
        {"CASE WHEN a THEN 1", "CASE", 0, nullptr, 0},
        {"a END / 2", "END", 0, nullptr, 0},
        {"(a END) / 2", "END", 0, nullptr, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + c.at + " #" + std::to_string(c.atNth));
        // In the nested case the outer CASE pairs with the second END and the inner CASE with the
        // first; a lone END, or one whose nearest opener is a "(", matches nothing.
        const Tokens t = tokenize(c.text);
        const size_t at = indexOf(t, c.at, c.atNth);
        const size_t want = c.match ? indexOf(t, c.match, c.matchNth) : npos;
        // The direction follows the token: an opener is matched forwards and anything else
        // backwards, both counting CASE and END as a pair.
        auto match = [&](size_t i) {
            const bool opens = t[i].isOp("(") || t[i].is("CASE");
            return opens ? closingParen(t, i, Brackets::ParensAndCase) : openingParen(t, i, Brackets::ParensAndCase);
        };
        EXPECT_EQ(match(at), want);
        if (want != npos) {
            // A match that was found must lead back to where the search began.
            EXPECT_EQ(match(want), at);
        }
    }
    // parentheses alone pass over CASE ... END
    const Tokens t = tokenize("(CASE WHEN a THEN 1 END)");
    // By default the CASE ... END inside does not count, so the first "(" closes at the last
    // token.
    EXPECT_EQ(closingParen(t, 0), t.size() - 1);
}

namespace {

// Turns each span into its joined text, so a whole split can be compared as one string list.
QStringList pieces(const Tokens& t, const std::vector<Span>& spans) {
    QStringList out;
    for (const Span& s : spans) out << join(t, s.from, s.to);
    return out;
}

}  // namespace

TEST(TokenTools, WhereSplitsIntoItsConditions) {
    struct Case {
        const char* sql;
        QStringList conditions;
        const char* after;  // what follows the clause
    };
    // clang-format off
    const Case cases[] = {
        {"SELECT 1 FROM t WHERE a = 1 AND (b = 2 AND c = 3)  AND d = f(x, (y))  ORDER BY a",
         {"a = 1", "(b = 2 AND c = 3)", "d = f(x, (y))"}, "ORDER BY a"},
        {"SELECT 1 FROM t WHERE a BETWEEN 1 AND 2 AND b = 3", {"a BETWEEN 1 AND 2", "b = 3"}, ""},
        {"SELECT 1 FROM t WHERE (CASE WHEN a = 1 THEN 2 END) = 2 AND b = 1",
         {"(CASE WHEN a = 1 THEN 2 END) = 2", "b = 1"}, ""},
        {"SELECT (SELECT 1 FROM t WHERE a = 1 AND b = 2 ) FROM u", {"a = 1", "b = 2"}, ") FROM u"},
        {"SELECT 1 FROM t WHERE a = 1 UNION SELECT 2 FROM u", {"a = 1"}, "UNION SELECT 2 FROM u"},
        {"SELECT 1 FROM t WHERE", {}, ""},
        {"SELECT 1 FROM t WHERE  GROUP BY a", {}, "GROUP BY a"},
        {"SELECT (SELECT 1 FROM t WHERE) FROM u", {}, ") FROM u"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const Tokens t = tokenize(c.sql);
        const size_t where = indexOf(t, "WHERE");
        // whereEndOf stops at the first token of what follows the clause (ORDER BY, GROUP BY,
        // UNION or a subquery's closing ")") or at the end, never at the spaces before it, as the
        // after texts show.
        const size_t end = whereEndOf(t, where);
        EXPECT_EQ(join(t, end, t.size()), QString(c.after));
        // conjuncts splits only at top-level ANDs: the AND of a BETWEEN and any AND inside
        // parentheses stay in their condition, the spaces around each condition are left out, and
        // an empty clause gives no condition at all.
        EXPECT_EQ(pieces(t, conjuncts(t, where + 1, end)), c.conditions);
    }
}

TEST(TokenTools, ArgumentsSplitAtTopLevelCommas) {
    struct Case {
        const char* call;
        QStringList arguments;
    };
    // clang-format off
    const Case cases[] = {
        {"f(a, g(b, c), (d, e))", {"a", " g(b, c)", " (d, e)"}},
        {"f(a)", {"a"}},
        {"f(a, )", {"a", " "}},  // an empty argument stays, to be refused
        {"f( , b)", {" ", " b"}},
        {"f()", {}},
        {"f( )", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const Tokens t = tokenize(c.call);
        const size_t open = indexOf(t, "(");
        // Each argument keeps the spaces after its comma; when only spaces lie between the
        // parentheses there is no argument, but a blank one beside others is kept.
        EXPECT_EQ(pieces(t, argumentSpans(t, open, closingParen(t, open))), c.arguments);
    }
}
