// Searches as a person types them: every word must start a word of the entry, whatever the
// case or the accents, and characters the full-text query language gives a meaning are text.
#include "HistoryFixture.h"
#include "history/HistorySearch.h"

#include <set>

namespace {

// Puts five known entries into a new database for each case, runs one search and compares the
// numbers of the entries found with the expected set. An entry's number travels in its sending
// time, so the result can be matched to the texts without comparing strings. A last test looks at
// the match expression itself, without a database.
struct SearchCase {
    const char* typed;
    std::set<int> found;  // the texts below, by number
};

// Texts as a Windows-1252 workstation writes them, accents included.
const char* const Texts[] = {
    "Ring Brown at six",                                     // 1
    "R\u00e9union \u00e0 l'h\u00f4tel, \u00e9t\u00e9 2027",  // 2
    "Budget AND forecast NEAR(the end)",                     // 3
    "say \"hello\" *now* minus-sign (bracket",               // 4
    "Telephone ORDER numbers",                               // 5
};
// Goes with Texts by position, so both need the five elements the loop below reads. Jones sent 1
// and 4, which is why "jon" finds both.
const char* const Senders[] = {"Jones", "M\u00fcller", "Smith", "Jones", "Fran\u00e7oise"};

// GoogleTest finds this through the type's namespace and names a case by its typed text instead of
// dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << "[" << c.typed << "]"; }

class HistorySearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HistorySearch, FindsEveryWordAsTheStartOfAWord)
{
    HistoryEnv h;
    HistoryStore store;
    ASSERT_TRUE(store.Open(h.env.hostPath(QStringLiteral("C:\\search.db"))).ok());
    for (int k = 0; k < 5; ++k) {
        SentMessage m;
        m.record = Record(QString::fromUtf8(Senders[k]), QString::fromUtf8(Texts[k]));
        // Carries the entry's number: text 3 has k = 2 and is sent at 1002, and 1002 - 1000 + 1
        // gives 3 again below.
        m.sentAt = 1000 + k;
        m.to = {2, QStringLiteral("SMITH"), QStringLiteral("SMIT0002.LMI"), int16_t(k + 1), 0};
        const Result<void, HistoryFailure> added = store.AddSent(m);
        ASSERT_TRUE(added.ok()) << added.error().failure.text.toStdString();
    }
    const SearchCase& c = GetParam();
    HistoryFilter filter;
    filter.search = QString::fromUtf8(c.typed);
    const Result<QList<HistoryEntry>, HistoryFailure> found = store.List(filter);
    ASSERT_TRUE(found.ok()) << c.typed << ": " << found.error().failure.text.toStdString();
    // A set, so the order of the list plays no part in the comparison.
    std::set<int> numbers;
    for (const HistoryEntry& e : found.value())
        numbers.insert(int(e.at - 1000 + 1));
    EXPECT_EQ(numbers, c.found) << "search [" << c.typed << "] as "
                                << History::MatchExpression(filter.search).toStdString();
}

// Words may match in different fields: "jones bro" takes the sender and the text of 1. "OR" finds
// 5 as the start of "ORDER", while "ring OR budget" finds nothing, as no entry has all three
// words. A search with no word in it, such as "*", leaves every entry in.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistorySearch,
    ::testing::Values(
        // Prefixes and several words.
        SearchCase{"ring", {1}}, SearchCase{"Rin", {1}}, SearchCase{"ring six", {1}},
        SearchCase{"six ring", {1}}, SearchCase{"ring seven", {}}, SearchCase{"ing", {}},
        SearchCase{"jon", {1, 4}}, SearchCase{"jones bro", {1}},
        // Case.
        SearchCase{"RING", {1}}, SearchCase{"tElEpHoNe", {5}},
        // Accents, either way round, in the text and in the sender.
        SearchCase{"reunion", {2}}, SearchCase{"R\u00c9UN", {2}}, SearchCase{"hotel", {2}},
        SearchCase{"ete", {2}}, SearchCase{"\u00e9t\u00e9", {2}}, SearchCase{"muller", {2}},
        SearchCase{"M\u00dcLL", {2}}, SearchCase{"francoise", {5}}, SearchCase{"fran\u00e7", {5}},
        // The query language's characters and words are text.
        SearchCase{"AND", {3}}, SearchCase{"and forecast", {3}}, SearchCase{"NEAR(", {3}},
        SearchCase{"near(the end", {3}}, SearchCase{"\"hello\"", {4}}, SearchCase{"hello\"", {4}},
        SearchCase{"\"", {1, 2, 3, 4, 5}}, SearchCase{"*now*", {4}},
        SearchCase{"*", {1, 2, 3, 4, 5}}, SearchCase{"-minus", {4}}, SearchCase{"minus-sign", {4}},
        SearchCase{"- ring", {1}}, SearchCase{"(bracket", {4}}, SearchCase{"bracket)", {4}},
        SearchCase{"(", {1, 2, 3, 4, 5}}, SearchCase{")", {1, 2, 3, 4, 5}}, SearchCase{"OR", {5}},
        SearchCase{"NOT", {}}, SearchCase{"ring OR budget", {}}, SearchCase{"ring NOT six", {}},
        SearchCase{"body:ring", {}}, SearchCase{"sender:Jones", {}}, SearchCase{"^ring", {1}},
        SearchCase{"ring*", {1}}, SearchCase{"{sender}: jones", {}},
        SearchCase{"'", {1, 2, 3, 4, 5}}, SearchCase{"l'hotel", {2}},
        SearchCase{"", {1, 2, 3, 4, 5}}, SearchCase{"   ", {1, 2, 3, 4, 5}}));

TEST(HistorySearchExpression, QuotesEveryWordAndNothingElse)
{
    // The typed star and quotes are dropped; each word gets quotes of its own, which make it plain
    // text, and a star outside them, which makes it a prefix.
    EXPECT_EQ(History::MatchExpression(QStringLiteral("NEAR( \"a\" b*")),
              QStringLiteral("\"NEAR\"* \"a\"* \"b\"*"));
    // With no word left the expression is empty, which goes with the cases above where bare
    // punctuation finds all five.
    EXPECT_EQ(History::MatchExpression(QStringLiteral("\"-*()^:")), QString());
}

}  // namespace
