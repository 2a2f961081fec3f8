// "Cadastro de Colaboradores" and "Relação detalhada de solicitações de
// cartões" driven offscreen by object name: the form typed as a clerk
// types it, the photo through the photo dialog's hand-over, the list's
// cursor, the update, the deletion, the attachments, and no model of the
// window ever holding the portal's password.

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/datamodule.h"
#include "cards/collaborators.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "support/xlsxread.h"
#include "ui/cardrequestswindow.h"
#include "ui/collaboratorswindow.h"
#include "ui/datefield.h"
#include "ui/photodialog.h"
#include "ui/photoframe.h"

using namespace qv;
namespace c = qv::cards;
using test::find;

namespace {

// A union code used only by this suite, with its own sentinel.
const QString kUnion = QStringLiteral("7275");
const QString kSentinel = QStringLiteral("SENHA-DO-PORTAL-7275");

// Reads one column's text for every row; each cell of that column must hold an item.
QStringList column(const QTableWidget* grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, col)->text();
    return out;
}

// A single click first makes the row current, as the first press of a real double click would,
// before the double click aims at the centre of column 0.
void doubleClickRow(QTableWidget* grid, int row)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// A plain 60×80 image, handed over as if chosen in the photo dialog.
QImage portrait()
{
    QImage img(60, 80, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 60));
    return img;
}

// Every text any model of the window holds.
QStringList modelTexts(QWidget* w)
{
    // Every cell of every child model is read in the display role and the two user roles, each
    // converted to a string.
    QStringList out;
    for (QAbstractItemModel* m : w->findChildren<QAbstractItemModel*>())
        for (int r = 0; r < m->rowCount(); ++r)
            for (int col = 0; col < m->columnCount(); ++col)
                for (int role : {int(Qt::DisplayRole), int(Qt::UserRole), int(Qt::UserRole + 1)})
                    out << m->data(m->index(r, col), role).toString();
    return out;
}

class CollaboratorsUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        // A master user of this union; the window is opened in its session.
        usa_ = test::addUser(kUnion, QStringLiteral("PESSOAL"), QStringLiteral("x"), {.master = true});
    }

    // Collaborators' CPFs are checked across unions: none is left behind
    // for the other suites.
    static void clear()
    {
        // Cards are reached through the collaborator, so they are deleted before the
        // collaborators' rows.
        test::adminExec(QStringLiteral("DELETE C FROM Portal.Cartoes C JOIN Portal.Funcionarios F ON F.id = C.idFunc "
                                       "WHERE F.CodStr = ?"),
                        {kUnion});
        test::adminExec(QStringLiteral("DELETE FROM Portal.Funcionarios WHERE CodStr = ?"), {kUnion});
    }
    void SetUp() override
    {
        // Clearing before login means the window's first reload finds an empty list.
        clear();
        dm_ = test::loggedIn(dialogs_, QStringLiteral("collaborators-ui"), kUnion, usa_);
        w_ = std::make_unique<CollaboratorsWindow>(*dm_, dialogs_);
        w_->show();
        // Clicks and visibility checks need the window shown on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
        w_->reload();
    }
    void TearDown() override
    {
        // The window is built on *dm_, so it is destroyed before the data module.
        w_.reset();
        dm_.reset();
        clear();
    }

    void type(const char* name, const QString& text)
    {
        auto* e = find<QLineEdit>(w_.get(), name);
        // Focus and a full selection make the typed text replace whatever the field held.
        e->setFocus();
        e->selectAll();
        // Key by key as typed; letters outside ASCII as a keyboard's
        // dead keys deliver them, one character at a time.
        for (const QChar ch : text) {
            // ASCII goes through key clicks so the field's per-key handling applies, such as
            // upper-casing and the length limit; other characters are inserted one at a time.
            if (ch.unicode() < 128)
                QTest::keyClicks(e, QString(ch));
            else
                e->insert(QString(ch));
        }
    }
    // The form of a new collaborator, typed; the photo chosen in the dialog.
    void fillForm(const QString& nome, const QString& cpfDigits)
    {
        type("edtNome", nome);
        auto* cpf = find<QLineEdit>(w_.get(), "edtCPF");
        cpf->setFocus();
        // With the cursor at 0, the digits fill the formatted CPF field from its first position.
        cpf->setCursorPosition(0);
        QTest::keyClicks(cpf, cpfDigits);
        // Sixteen characters are typed; the field keeps 11, as checked after the fill.
        type("edtRG", QStringLiteral("mg12345678901234"));
        type("edtEndereco", QStringLiteral("rua são joão, 5"));
        find<QComboBox>(w_.get(), "cbCidade")->setEditText(QStringLiteral("SANTA CLARA"));
        // Index 2 reads back as "Superior (Graduação)" and index 5 as "União Estável" in the
        // stored row checked later.
        find<QComboBox>(w_.get(), "cbEscolaridade")->setCurrentIndex(2);
        find<QComboBox>(w_.get(), "cbCivil")->setCurrentIndex(5);
        find<ui::DateField>(w_.get(), "dtAdmissao")->setDate(QDate(2020, 3, 2));
        type("edtEmail", QStringLiteral("Ana.Souza@Sindicato.ORG"));
        find<QRadioButton>(w_.get(), "rbFeminino")->setChecked(true);
        find<QCheckBox>(w_.get(), "chkAssessor")->setChecked(true);
        // The click must open the photo dialog; its selected signal is then emitted by hand, as
        // when a collaborator's photo is chosen.
        find<ui::PhotoFrame>(w_.get(), "imgFotoCadastro")->clicked();
        EXPECT_TRUE(w_->photoDialog()->isVisible());
        emit w_->photoDialog()->selected({members::PhotoKind::Collaborator, 0, 0}, portrait());
        w_->photoDialog()->hide();
    }
    QTableWidget* grid() { return find<QTableWidget>(w_.get(), "gridColaboradores"); }
    QPushButton* gravar() { return find<QPushButton>(w_.get(), "btnGravar"); }

    static inline int usa_ = 0;
    ScriptedDialogs dialogs_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<CollaboratorsWindow> w_;
};

TEST_F(CollaboratorsUi, ARegisterTypedAsAClerkDoesThenUpdatedAndDeleted)
{
    EXPECT_EQ(w_->windowTitle(), QStringLiteral("Cadastro de Colaboradores"));
    // The raffle button stays hidden on this window.
    EXPECT_FALSE(find<QPushButton>(w_.get(), "btnSorteio")->isVisible());
    // Nothing to act on with an empty list, and nothing said.
    for (const char* b : {"btnExcluirColaborador", "btnAnexos"})
        find<QPushButton>(w_.get(), b)->click();
    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_TRUE(dialogs_.questions.isEmpty());

    // An empty form is refused with the name message alone, since the name is checked first.
    gravar()->click();
    EXPECT_EQ(dialogs_.messages, QStringList{c::kCollaboratorName});

    fillForm(QStringLiteral("ana souza"), QStringLiteral("52998224725"));
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtNome")->text(), QStringLiteral("ANA SOUZA"));
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtRG")->text(), QStringLiteral("MG123456789"));  // 11 typed at most
    // The email is lower-cased as it is typed.
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtEmail")->text(), QStringLiteral("ana.souza@sindicato.org"));
    EXPECT_FALSE(find<ui::PhotoFrame>(w_.get(), "imgFotoCadastro")->isEmpty());
    gravar()->click();
    // Still one message: a successful save adds none.
    ASSERT_EQ(dialogs_.messages.size(), 1) << dialogs_.messages.join('|').toStdString();
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(column(grid(), 0), QStringList{QStringLiteral("ANA SOUZA")});
    EXPECT_EQ(column(grid(), 2), QStringList{QStringLiteral("529.982.247-25")});
    // The form is empty again and the list's frame shows the photo.
    EXPECT_EQ(gravar()->text(), QStringLiteral("Incluir"));
    EXPECT_TRUE(find<QLineEdit>(w_.get(), "edtNome")->text().isEmpty());
    EXPECT_TRUE(find<ui::PhotoFrame>(w_.get(), "imgFotoCadastro")->isEmpty());
    EXPECT_FALSE(find<ui::PhotoFrame>(w_.get(), "imgFotoConsulta")->isEmpty());
    // Untyped fields read back as stored: the telephone as its empty mask, and Nascimento IS NULL
    // as 1 because no birth date was set.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT CONCAT_WS('|', Nome, RG, Endereco, Municipio, Escolaridade, "
                                               "Civil, Admissao, Email, Sexo, assessor, Telefone, "
                                               "Nascimento IS NULL) FROM Portal.Funcionarios WHERE CodStr = ?"),
                                {kUnion})
                  .toString(),
              QStringLiteral("ANA SOUZA|MG123456789|RUA SÃO JOÃO, 5|SANTA CLARA|Superior (Graduação)|"
                             "União Estável|2020-03-02|ana.souza@sindicato.org|1|1|(  )     -    |1"));

    // The same CPF again: refused, the form kept as typed.
    fillForm(QStringLiteral("outra ana"), QStringLiteral("52998224725"));
    gravar()->click();
    EXPECT_EQ(dialogs_.messages.value(1), c::kCollaboratorCpfTaken);
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtNome")->text(), QStringLiteral("OUTRA ANA"));
    // "Novo cadastro" empties the form and the list's photo frame.
    find<QPushButton>(w_.get(), "btnNovoCadastro")->click();
    EXPECT_TRUE(find<QLineEdit>(w_.get(), "edtNome")->text().isEmpty());
    EXPECT_TRUE(find<ui::PhotoFrame>(w_.get(), "imgFotoConsulta")->isEmpty());
    fillForm(QStringLiteral("bruno lima"), QStringLiteral("11144477735"));
    gravar()->click();
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->currentRow(), 1);  // on the one written

    // A double click loads the row for "Atualizar", photo included.
    doubleClickRow(grid(), 0);
    EXPECT_EQ(gravar()->text(), QStringLiteral("Atualizar"));
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtNome")->text(), QStringLiteral("ANA SOUZA"));
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtCPF")->text(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(find<QComboBox>(w_.get(), "cbCivil")->currentText(), QStringLiteral("União Estável"));
    EXPECT_TRUE(find<QCheckBox>(w_.get(), "chkAssessor")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(w_.get(), "rbFeminino")->isChecked());
    EXPECT_FALSE(find<ui::PhotoFrame>(w_.get(), "imgFotoCadastro")->isEmpty());
    type("edtFuncao", QStringLiteral("secretária"));
    gravar()->click();
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT Funcao FROM Portal.Funcionarios WHERE CodStr = ? AND Nome = "
                                               "'ANA SOUZA'"),
                                {kUnion})
                  .toString(),
              QStringLiteral("SECRETÁRIA"));
    EXPECT_EQ(gravar()->text(), QStringLiteral("Incluir"));

    // Moving the cursor clears a form loaded for update.
    doubleClickRow(grid(), 1);
    EXPECT_EQ(find<QLineEdit>(w_.get(), "edtNome")->text(), QStringLiteral("BRUNO LIMA"));
    // Moving the cursor to row 0 leaves ANA SOUZA current for the attachments step below.
    grid()->setCurrentCell(0, 0);
    EXPECT_TRUE(find<QLineEdit>(w_.get(), "edtNome")->text().isEmpty());
    EXPECT_EQ(gravar()->text(), QStringLiteral("Incluir"));

    // Attachments of the collaborator under the cursor.
    QString title;
    // The zero-delay timer runs inside the modal dialog's event loop; it reads the title and
    // rejects, so the click returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    find<QPushButton>(w_.get(), "btnAnexos")->click();
    EXPECT_EQ(title, QStringLiteral("Controle de Anexos de ANA SOUZA"));

    // Deletion asks, then the list drops the row.
    QSignalSpy changed(w_.get(), &CollaboratorsWindow::collaboratorsChanged);
    // The first deletion is declined and the second confirmed; both ask about the row under the
    // cursor.
    dialogs_.answers = {false, true};
    find<QPushButton>(w_.get(), "btnExcluirColaborador")->click();
    EXPECT_EQ(grid()->rowCount(), 2);
    find<QPushButton>(w_.get(), "btnExcluirColaborador")->click();
    EXPECT_EQ(dialogs_.destructive, QStringList(2, c::removeCollaboratorQuestion(QStringLiteral("ANA SOUZA"))));
    EXPECT_EQ(column(grid(), 0), QStringList{QStringLiteral("BRUNO LIMA")});
    // Only the confirmed deletion emits the signal.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CollaboratorsUi, NoModelOfTheWindowHoldsThePortalPassword)
{
    fillForm(QStringLiteral("com senha"), QStringLiteral("52998224725"));
    gravar()->click();
    // The sentinel is written after the save, and the reload and double click bring it into the
    // list and form if anything reads it.
    test::adminExec(QStringLiteral("UPDATE Portal.Funcionarios SET senha = ? WHERE CodStr = ?"), {kSentinel, kUnion});
    w_->reload();
    ASSERT_EQ(grid()->rowCount(), 1);
    doubleClickRow(grid(), 0);
    const QStringList texts = modelTexts(w_.get());
    // The name must be found, so the scan does cover the loaded data.
    EXPECT_TRUE(texts.contains(QStringLiteral("COM SENHA")));
    for (const QString& t : texts)
        EXPECT_FALSE(t.contains(kSentinel)) << t.toStdString();
    // Line edits hold their text outside any model, so they are checked separately.
    for (QLineEdit* e : w_->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(kSentinel)) << e->objectName().toStdString();
}

TEST_F(CollaboratorsUi, RequestListFollowsTheChosenOrder)
{
    const int ana = test::addMember(kUnion, QStringLiteral("ANA"));
    const int bia = test::addMember(kUnion, QStringLiteral("BIA"));
    // Member cards of the union are removed through DADOS, so the grid holds only the two inserted
    // below.
    test::adminExec(QStringLiteral("DELETE C FROM Cartoes C JOIN DADOS D ON D.id = C.idSocio WHERE D.cod = ?"), {kUnion});
    // ANA gets status 3 and tipo 1 at the earlier time; BIA gets status 1 and tipo 4.
    test::adminExec(QStringLiteral("INSERT INTO Cartoes (codStr, idSocio, data, status, tipo) VALUES "
                                   "(?, ?, '2024-05-06 07:08:09', 3, 1), (?, ?, '2024-05-06 10:00:00', 1, 4)"),
                    {kUnion, ana, kUnion, bia});
    CardRequestsWindow r(*dm_);
    r.show();
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Relação detalhada de solicitações de cartões"));
    auto* g = find<QTableWidget>(&r, "gridSolicitacoes");
    auto* ordem = find<QComboBox>(&r, "cbOrdenar");
    EXPECT_EQ(ordem->currentText(), QStringLiteral("Nome do Sócio"));
    EXPECT_EQ(column(g, 2), (QStringList{QStringLiteral("ANA"), QStringLiteral("BIA")}));
    // The date column shows day/month/year and the time to the second.
    EXPECT_EQ(column(g, 5).value(0), QStringLiteral("06/05/2024 07:08:09"));
    ordem->setCurrentIndex(1);  // "Situação do cartão"
    // Ordered by situation, BIA's status 1 comes before ANA's status 3.
    EXPECT_EQ(column(g, 0), (QStringList{QStringLiteral("1. Solicitado"), QStringLiteral("3. Despachado")}));
    ordem->setCurrentIndex(2);  // "Tipo do Cartão"
    // Ordered by type, BIA's "Mulher" row (tipo 4) comes before ANA's "Padrão" (tipo 1).
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("Mulher"), QStringLiteral("Padrão")}));

    // "Exportar planilha": the list in the order shown, opened, the
    // message said, the window closed.
    QString opened;
    // The opener only records the path and reports success, so no program is launched.
    r.setFileOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    find<QPushButton>(&r, "btnExportar")->click();
    // The fixture's dialogs_ is the one passed to loggedIn, so the export's message is recorded
    // there.
    EXPECT_EQ(dialogs_.messages, QStringList{printing::kSheetOpened});
    EXPECT_FALSE(r.isVisible());
    ASSERT_FALSE(opened.isEmpty());
    const test::SheetXml x = test::readSheet(opened);
    // A header row and the two requests, in the last order chosen, which puts BIA before ANA.
    ASSERT_EQ(x.rows.size(), 3);
    EXPECT_EQ(x.rows[1].value(3), QStringLiteral("BIA"));
    EXPECT_EQ(x.rows[2].value(3), QStringLiteral("ANA"));
}

}  // namespace
