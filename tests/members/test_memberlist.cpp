// The search lists in memory: the order of each key's index and the
// partial-key locate, checked case by case and against a plain scan.

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "members/memberlist.h"

using qv::members::MemberList;
using qv::members::SearchKey;

namespace {

// Rows 1 and 7 share a name to test the tie-break by id. The inadimplente values 1, 0, NULL and 2
// feed the arrears test, and the registration numbers are compared as text.
MemberList sample()
{
    // id, nome, cpf, matricula, inadimplente; in the server's order.
    const QVector<QVariantList> rows{
        {1, "ANA SOUZA", "529.982.247-25", "10", 1},
        {2, "ANTONIO LIMA", "111.444.777-35", "2", 0},
        {3, "ANTÔNIO BRANDÃO", "907.483.378-06", "1", 1},
        {4, "Ana minúscula", "304.011.980-06", "3", 1},
        {5, "ÁLVARO DIAS", "129.040.479-80", "21", QVariant()},
        {6, "ZULMIRA", "876.232.860-30", "A-7", 2},
        {7, "ANA SOUZA", "188.874.233-00", "100", 1},
    };
    // The column names tell fromRows which value of each row is the id, name, CPF, registration
    // number and flag.
    return MemberList::fromRows({"id", "nome", "cpf", "matricula", "inadimplente"}, rows);
}

// Walks the positions of the key's order, maps each position to its row and then to its id, which
// gives the whole index order as ids.
QVector<int> idsInOrder(const MemberList& l, SearchKey key)
{
    QVector<int> ids;
    for (int p = 0; p < l.size(); ++p)
        ids << l.id(l.rowAt(key, p));
    return ids;
}

TEST(MemberList, IndexesOrderByFoldedLettersAndRegistrationNumbersAsText)
{
    const MemberList l = sample();
    // As the server's collation orders names: accents and case aside
    // ("ÁLVARO" as ALVARO, "Ana minúscula" as ANA MINUSCULA), equal names by id.
    EXPECT_EQ(idsInOrder(l, SearchKey::Nome), (QVector<int>{5, 4, 1, 7, 3, 2, 6}));
    // Compared as text: "1"(3) < "10"(1) < "100"(7) < "2"(2) < "21"(5) < "3"(4) < "A-7"(6).
    EXPECT_EQ(idsInOrder(l, SearchKey::Matricula), (QVector<int>{3, 1, 7, 2, 5, 4, 6}));
    // CPFs are compared as plain strings by their leading digits: 111(2), 129(5), 188(7), 304(4),
    // 529(1), 876(6), 907(3).
    EXPECT_EQ(idsInOrder(l, SearchKey::Cpf), (QVector<int>{2, 5, 7, 4, 1, 6, 3}));
    // positionOf undoes rowAt for every row of the name index.
    for (int row = 0; row < l.size(); ++row)
        EXPECT_EQ(l.rowAt(SearchKey::Nome, l.positionOf(SearchKey::Nome, row)), row);
    // Rows are zero-based in load order, so id 6 is row 5. An unknown id gives -1.
    EXPECT_EQ(l.rowOfId(6), 5);
    EXPECT_EQ(l.rowOfId(99), -1);
}

TEST(MemberList, LocateFindsTheFirstMatchOfTheKeysOrder)
{
    const MemberList l = sample();
    struct Case {
        SearchKey key;
        QString text;
        int id;  // 0: nothing found
        const char* why;
    };
    const Case cases[] = {
        {SearchKey::Nome, "ANA", 4, "first in the order, whatever the case"},
        {SearchKey::Nome, "ANA SOUZA", 1, "whole name; of two equal names the lower id"},
        {SearchKey::Nome, "ANT", 3, "BRANDÃO before LIMA"},
        {SearchKey::Nome, "ANTÔ", 3, "accent typed finds the accented name"},
        {SearchKey::Nome, "ANTONIO B", 3, "without the accent the accented name is found"},
        {SearchKey::Nome, "ANTÓNIO L", 2, "another accent finds the plain name"},
        {SearchKey::Nome, "JOAO", 0, "no such name"},
        {SearchKey::Nome, "ALV", 5, "A finds Á"},
        {SearchKey::Nome, "ÁLV", 5, "accented first letter"},
        {SearchKey::Nome, "ANA M", 4, "letter case does not count"},
        {SearchKey::Nome, "ana m", 4, "nor in what is typed"},
        {SearchKey::Nome, "", 5, "empty name text: first row"},
        {SearchKey::Nome, "X", 0, "no match"},
        {SearchKey::Nome, "ZULMIRAS", 0, "longer than every name"},
        {SearchKey::Cpf, "907.483", 3, "CPF with its punctuation"},
        {SearchKey::Cpf, "907483", 0, "digits without punctuation find nothing"},
        {SearchKey::Cpf, "", 2, "empty CPF text: first row"},
        {SearchKey::Matricula, "1", 3, "registration numbers as text: 1 before 10 and 100"},
        {SearchKey::Matricula, "10", 1, "10 before 100"},
        {SearchKey::Matricula, "2", 2, "2 before 21"},
        {SearchKey::Matricula, "A", 6, "letters in a registration number"},
        {SearchKey::Matricula, "", 0, "empty registration number: no move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int at = l.locate(c.key, c.text);
        // locate returns a position in the key's order, or a negative value for no match. That
        // result is mapped to the id, with 0 meaning none, to compare with the table.
        EXPECT_EQ(at < 0 ? 0 : l.id(l.rowAt(c.key, at)), c.id);
    }
    // On an empty list even the empty text finds nothing.
    EXPECT_EQ(MemberList().locate(SearchKey::Nome, QString()), -1);
}

TEST(MemberList, FoldedTexts)
{
    const std::pair<QString, QString> cases[] = {
        {"JOÃO", "JOAO"}, {"Conceição", "CONCEICAO"}, {"ÂNGELA", "ANGELA"}, {"josé", "JOSE"},
        {"MÜLLER", "MULLER"}, {"907.483-06", "907.483-06"}, {"", ""},
    };
    // Folding uppercases and strips accents and cedillas, and keeps punctuation and digits as they
    // are.
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(qv::members::searchFold(text), folded) << text.toStdString();
}

TEST(MemberList, ArrearsWarningOnlyForFlagZero)
{
    const MemberList l = sample();
    // Only row 2, with flag 0, is warned. The flags 1, NULL and 2 give no warning.
    EXPECT_EQ(l.arrearsWarning(l.rowOfId(2)), qv::members::kArrearsWarning);
    for (int id : {1, 5, 6})  // 1, NULL and 2 give no warning
        EXPECT_FALSE(l.arrearsWarning(l.rowOfId(id))) << id;
}

// A scan of the key's order, comparing folded texts, is the definition;
// the binary search must agree with it on many lists and prefixes, accents
// and case included.
TEST(MemberList, LocateAgreesWithAScanOnRandomLists)
{
    // The fixed seed makes every run build the same lists, so a failure repeats.
    QRandomGenerator rng(4711);
    // "AN" appears twice to raise the share of common prefixes. Accented, lowercase, space and
    // cedilla pieces test the folding.
    const QStringList syllables{"A", "Á", "AN", "AN", "ÂN", "TO", "TÔ", "NI", "O", "a", "MA", "RIA", " ", "Ç", "C"};
    for (int round = 0; round < 20; ++round) {
        QVector<QVariantList> rows;
        const int n = 50 + int(rng.bounded(400));
        for (int i = 0; i < n; ++i) {
            QString name;
            for (int k = 1 + int(rng.bounded(5)); k > 0; --k)
                name += syllables[int(rng.bounded(syllables.size()))];
            // Ids run from 1 to n. CPFs and registration numbers are short number strings, so many
            // repeat. There is no inadimplente column.
            rows.push_back({i + 1, name, QString::number(rng.bounded(1000)), QString::number(rng.bounded(300))});
        }
        const MemberList l = MemberList::fromRows({"id", "nome", "cpf", "matricula"}, rows);
        for (int probe = 0; probe < 200; ++probe) {
            const auto key = SearchKey(rng.bounded(3));
            const QString source = l.text(int(rng.bounded(n)), key);
            // The probe is a prefix, 0 to full length, of a text actually in the list, so most
            // probes match.
            QString text = source.left(int(rng.bounded(source.size() + 1)));
            // One probe in four has one character replaced by the first character of a random
            // syllable, so misses and accent variants are also probed.
            if (rng.bounded(4) == 0 && !text.isEmpty())
                text[int(rng.bounded(text.size()))] = syllables[int(rng.bounded(syllables.size()))][0];
            int expected = -1;
            // An empty registration number is expected to find nothing, as in the case table,
            // while an empty name or CPF finds position 0.
            if (!(text.isEmpty() && key == SearchKey::Matricula)) {
                // The expected result is the first position whose folded text starts with the
                // folded probe.
                for (int p = 0; p < n && expected < 0; ++p)
                    if (qv::members::searchFold(l.text(l.rowAt(key, p), key))
                            .startsWith(qv::members::searchFold(text)))
                        expected = p;
            }
            ASSERT_EQ(l.locate(key, text), expected) << int(key) << " [" << text.toStdString() << "]";
        }
    }
}

}  // namespace
