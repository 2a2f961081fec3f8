// The general list's layout and spreadsheet, from the options and rows
// alone: which slot each ticked item takes, how tall a block is, and the
// columns exported.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "printing/listreport.h"
#include "support/xlsxread.h"

using namespace qv;
using namespace qv::printing;
using members::ListField;
using members::ListOptions;

namespace {

// Starts from default options and ticks each field given; the order of the list does not matter,
// since the layout follows the checklist order.
ListOptions ticked(std::initializer_list<ListField> fields)
{
    ListOptions o;
    for (ListField f : fields)
        o.tick(f);
    return o;
}

// Writes each slot as "number label" and joins them with '|', so one string comparison checks
// numbers and labels together, e.g. "1 Nome:|2 CPF:".
QString layout(const QList<ListSlot>& cells)
{
    QStringList out;
    for (const ListSlot& s : cells)
        out << QStringLiteral("%1 %2").arg(s.slot).arg(s.label);
    return out.join(u'|');
}

// Nome always takes slot 1, even with nothing ticked, and every ticked item takes the next free
// slot.
TEST(ListLayout, TickedItemsTakeTheNextSlotsInChecklistOrder)
{
    struct Case {
        ListOptions options;
        const char* cells;
    };
    // Ticks every field index from 0 to kListFields - 1, which lays out as the thirteen slots of
    // the last case.
    ListOptions all;
    for (int f = 0; f < members::kListFields; ++f)
        all.tick(ListField(f));
    const Case cases[] = {
        {ListOptions(), "1 Nome:"},
        // Ticked in another order, laid out in the checklist's.
        {ticked({ListField::Email, ListField::CPF, ListField::Localidade}), "1 Nome:|2 CPF:|3 Localidade:|4 Email:"},
        {ticked({ListField::Assinatura, ListField::Telefone, ListField::Mensa}),
         "1 Nome:|2 Fone:|3 Ult. Men.:|4 Assinatura:"},
        {all, "1 Nome:|2 Matrícula:|3 CPF:|4 Endereço:|5 Localidade:|6 Fone:|7 Dta.Nasc.:|8 Dta.Assoc.:|9 Sexo:|"
              "10 Atividade:|11 Ult. Men.:|12 Email:|13 Assinatura:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout(listBlockSlots(c.options)), QString::fromUtf8(c.cells));
}

TEST(ListLayout, BlockHeightIsHalfACentimetrePerStartedPair)
{
    struct Case {
        int items;
        double block, band;
    };
    // The block grows by 5 mm for each started pair of items, and the band adds 1 mm once there is
    // more than one pair: 13 items make 7 pairs, so a 35 mm block in a 36 mm band, while 1 or 2
    // items give 5 and 5.
    for (const Case& c : {Case{1, 5, 5}, Case{2, 5, 5}, Case{3, 10, 11}, Case{4, 10, 11}, Case{13, 35, 36}}) {
        EXPECT_DOUBLE_EQ(listBlockHeightMm(c.items), c.block) << c.items;
        EXPECT_DOUBLE_EQ(listBandHeightMm(c.items), c.band) << c.items;
    }
    // The template's member band follows the ticked items.
    const report::Template t = rpLista(ticked({ListField::CPF, ListField::Sexo}), ListShow());
    // Guards the bands[1] access below.
    ASSERT_GE(t.bands.size(), 2);
    EXPECT_DOUBLE_EQ(t.bands[1].heightMm, 11);
    EXPECT_DOUBLE_EQ(t.bands[1].elements[0].mm.height(), 10);
}

TEST(ListSheet, TickedColumnsInColumnOrderReadBackFromTheFile)
{
    members::ListRow r;
    // A name that looks like a formula must come back as plain text: the file must hold no
    // formulas and the cell must read the literal string.
    r.nome = QStringLiteral("=HYPERLINK(\"x\")");
    r.cpf = QStringLiteral("123.456.789-09");
    r.localidade = QStringLiteral("SÃO JOÃO DO POLÊSINE");
    r.nascimento = QDate(1970, 3, 9);
    r.atividade = QStringLiteral("PROPRIETÁRIO(A) RURAL");
    QTemporaryDir dir;

    struct Case {
        ListOptions options;
        QList<QStringList> cells;
    };
    // Assinatura is ticked in the second case yet gets no column; the date is written day first,
    // so 9 March 1970 reads "09/03/1970".
    const Case cases[] = {
        {ListOptions(), {{"Nome"}, {"=HYPERLINK(\"x\")"}}},
        {ticked({ListField::Assinatura, ListField::Atividade, ListField::Nascimento, ListField::Localidade,
                 ListField::CPF}),
         {{"Nome", "CPF", "Localidade", "Nascimento", "Atividade"},
          {"=HYPERLINK(\"x\")", "123.456.789-09", "SÃO JOÃO DO POLÊSINE", "09/03/1970", "PROPRIETÁRIO(A) RURAL"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbering the files lista1.xlsx, lista2.xlsx keeps each case's output apart inside the
        // temporary directory, which is removed along with it.
        const QString path = dir.filePath(QStringLiteral("lista%1.xlsx").arg(++n));
        ASSERT_TRUE(writeSpreadsheet(path, listSheet(c.options, {r})));
        const test::SheetXml x = test::readSheet(path);
        EXPECT_EQ(x.rows, c.cells);
        EXPECT_EQ(x.formulas, 0);
        // One column width per header cell.
        EXPECT_EQ(x.widths.size(), c.cells[0].size());
        // Every header cell is bold.
        EXPECT_FALSE(x.bold[0].contains(false));
    }
}

}  // namespace
