// The member search block and the member form, driven by object name
// through the real main window after a real login.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "app/datamodule.h"
#include "db/link.h"
#include "members/member.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/cardtab.h"
#include "ui/datefield.h"
#include "ui/searchblock.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"


using namespace qv;

namespace {

// All users and members of this suite live under this code, so the counts of 3 and 4 below assume
// no other rows share it.
const QString kUnion = QStringLiteral("7802");

using test::find;

// Typing as the keyboard does, accents included.
void type(QWidget* target, const QString& text)
{
    // Characters below 128 are sent as key clicks. The others have no key code, so they go as key
    // events that carry only their text.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QVariant scalar(const QString& sql, const QVariantList& v) { return test::adminScalar(sql, v); }

// The standing stored is the one the rule gives (type 1 and 2 are in good
// standing, type 0 without dues is not), so the refresh that the main
// window starts at its first show changes nothing under the test.
int member(const QString& nome, const QString& cpf, const QString& matricula, int tipoSocio)
{
    // Each member has sexo 0 and the same birth date. The stored flag is 0 only for tipoSocio 0.
    const int id = test::addMember(kUnion, nome, cpf);
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = ?, tipoSocio = ?, inadimplente = ?, sexo = 0, "
                                   "nascimento = '1960-01-01' WHERE id = ?"),
                    {matricula, tipoSocio, tipoSocio == 0 ? 0 : 1, id});
    return id;
}

class MembersUi : public ::testing::Test {
protected:
    // Four members are created. CARLA is then marked with status 'X', so the search lists hold
    // three.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        ana_ = member(QStringLiteral("ANA PAULA"), QStringLiteral("529.982.247-25"), QStringLiteral("5"), 1);
        antonio_ = member(QStringLiteral("ANTÔNIO"), QStringLiteral("907.483.378-06"), QStringLiteral("12"), 0);
        bruno_ = member(QStringLiteral("BRUNO"), QStringLiteral("304.011.980-06"), QStringLiteral("40"), 2);
        carla_ = member(QStringLiteral("CARLA"), QStringLiteral("129.040.479-80"), QStringLiteral("3"), 1);
        test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'X' WHERE id = ?"), {carla_});
    }

    // start is also called in the middle of CreateEditAndFindAfterRestart to run the program again
    // against the same database.
    void SetUp() override { start(); }

    // A whole run of the program up to the main window on "Sócios".
    void start()
    {
        ui.start();
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        // The block is looked up again after each start, because every start builds a new main
        // window.
        block = find<SearchBlock>(principal.get(), "buscaSocios");
    }

    template <class T = QWidget>
    T* w(const char* name) { return find<T>(principal.get(), name); }
    template <class T = QWidget>
    T* inBlock(const char* name) { return find<T>(block, name); }

    // The box is cleared and the text typed key by key, so the search runs as each key arrives, as
    // it does for a clerk.
    void search(const QString& typed)
    {
        auto* text = inBlock<QLineEdit>("edtBusca");
        text->clear();
        type(text, typed);
    }
    QString loadedName() { return w<QLineEdit>("edtNome")->text(); }
    void save() { QTest::mouseClick(w<QPushButton>("btnSalvarDados"), Qt::LeftButton); }

    static inline int ana_ = 0, antonio_ = 0, bruno_ = 0, carla_ = 0;
    test::UiSession ui;
    // These references point at the session's own members, so after a restart they see the new
    // window, data module and login.
    ScriptedDialogs& dialogs = ui.dialogs;
    std::unique_ptr<TDM>& dm = ui.dm;
    std::unique_ptr<TfPrincipal>& principal = ui.principal;
    std::unique_ptr<TfLogin>& login = ui.login;
    SearchBlock* block = nullptr;
};

TEST_F(MembersUi, SearchByNameCpfAndRegistrationNumber)
{
    // Four members were created and one was removed, so three remain.
    EXPECT_EQ(w<QLabel>("lblTotalCadastros")->text(), QStringLiteral("3"));
    EXPECT_EQ(block->list().size(), 3);
    EXPECT_EQ(block->list().rowOfId(carla_), -1);

    struct Step {
        const char* key;  // radio of the key, or nullptr to keep
        QString typed;    // typed key by key; pasted at once when `paste`
        int current;
        QString prompt;
        bool paste = false;
    };
    // Name order puts ANA PAULA first. The pasted digits do not match any stored CPF, so the
    // cursor stays on ANTÔNIO. "4" finds BRUNO through his "40".
    const Step steps[] = {
        {nullptr, QStringLiteral("an"), ana_, QStringLiteral("Digite o Nome abaixo para pesquisar")},
        {nullptr, QStringLiteral("carla"), ana_, {}},  // removed, so not listed: stays on the first row
        {nullptr, QStringLiteral("antô"), antonio_, {}},
        {nullptr, QString(), ana_, {}},                // empty name: first row
        {"rbCPF", QStringLiteral("304.011"), bruno_, QStringLiteral("Digite o CPF abaixo para pesquisar")},
        {nullptr, QStringLiteral("907.483"), antonio_, {}},
        {nullptr, QStringLiteral("304011"), antonio_, {}, true},  // digits without the punctuation
        {"rbMatricula", QStringLiteral("4"), bruno_, QStringLiteral("Digite a Matrícula abaixo para pesquisar")},
        {nullptr, QStringLiteral("12"), antonio_, {}},
        {nullptr, QString(), antonio_, {}},                 // erased: stays on the last found
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed.toStdString());
        if (s.key)
            QTest::mouseClick(inBlock<QRadioButton>(s.key), Qt::LeftButton);
        if (s.paste)
            inBlock<QLineEdit>("edtBusca")->setText(s.typed);
        else
            search(s.typed);
        // The box shows what was typed in capitals, however it was typed.
        EXPECT_EQ(inBlock<QLineEdit>("edtBusca")->text(), s.typed.toUpper());
        EXPECT_EQ(block->currentId(), s.current);
        if (!s.prompt.isEmpty()) {
            EXPECT_EQ(inBlock<QLabel>("lblPrompt")->text(), s.prompt);
        }
    }

    // Enter, a click and a navigation key each load the member under the cursor.
    QTest::keyClick(inBlock<QLineEdit>("edtBusca"), Qt::Key_Return);
    EXPECT_EQ(loadedName(), QStringLiteral("ANTÔNIO"));
    // ANTÔNIO has tipoSocio 0 and flag 0, so he is shown as in arrears. ANA PAULA, with tipoSocio
    // 1, is shown in good standing.
    EXPECT_EQ(w<QLabel>("pnlSituacao")->text(), QStringLiteral("Inadimplente"));

    QTest::mouseClick(inBlock<QRadioButton>("rbNome"), Qt::LeftButton);
    auto* grid = inBlock<QTableView>("grdBusca");
    // After switching back to name order, the first row is ANA PAULA. Her column-1 cell is clicked
    // at its centre, then Down moves the cursor to the next name.
    const QModelIndex first = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    EXPECT_EQ(loadedName(), QStringLiteral("ANA PAULA"));
    EXPECT_EQ(w<QLabel>("pnlSituacao")->text(), QStringLiteral("Adimplente"));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(loadedName(), QStringLiteral("ANTÔNIO"));
    EXPECT_EQ(w<QLineEdit>("edtMatricula")->text(), QStringLiteral("12"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(MembersUi, CreateEditAndFindAfterRestart)
{
    QTest::mouseClick(w<QPushButton>("btnNovoCadastro"), Qt::LeftButton);
    // A new record proposes a registration number above 40, the highest one stored.
    const QString proposed = w<QLineEdit>("edtMatricula")->text();
    EXPECT_GT(proposed.toInt(), 40);
    EXPECT_TRUE(w<QLineEdit>("edtCPF")->hasFocus());
    EXPECT_EQ(w<QLabel>("pnlSituacao")->text(), QString());

    // Only digits are typed into the CPF field. The stored value has the punctuation, as the query
    // below shows.
    type(w<QLineEdit>("edtCPF"), QStringLiteral("11144477735"));
    type(w<QLineEdit>("edtNome"), QStringLiteral("maria \"da\" conceição"));
    type(w<QLineEdit>("edtLocalidade"), QStringLiteral("linha são joão"));
    type(w<QLineEdit>("edtEmail"), QStringLiteral("Maria@Exemplo.COM"));
    // The birth date typed from its empty field, as a clerk does.
    w<ui::DateField>("dtNascimento")->setFocus(Qt::TabFocusReason);
    // The digits are typed as day, month and year into the empty date field, giving 3 April 1975.
    type(w<ui::DateField>("dtNascimento"), QStringLiteral("03041975"));
    QTest::mouseClick(w<QRadioButton>("rbFeminino"), Qt::LeftButton);
    // With activities 1 and 3 ticked, the main-activity radio 3 is selected. The save stores
    // atividade 3 and two Atividades rows, 1 and 3.
    w<QListWidget>("lstAtividades")->item(1)->setCheckState(Qt::Checked);
    w<QListWidget>("lstAtividades")->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w<QRadioButton>("rbAtividade3")->isChecked());
    type(w<QLineEdit>("edtConjNome"), QStringLiteral("josé"));
    type(w<QLineEdit>("edtConjCPF"), QStringLiteral("52998224725"));
    QTest::mouseClick(w<QCheckBox>("chkConjDependente"), Qt::LeftButton);
    save();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

    const int id =
        scalar(QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND matricula = ?"), {kUnion, proposed}).toInt();
    ASSERT_GT(id, 0);
    // Names and places are stored in capitals and the e-mail in lowercase. Empty CEP and phone are
    // stored as their blank masks, and sexo 1 means feminine.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', nome, cpf, localidade, email, cep, fone, atividade, sexo) "
                                    "FROM DADOS WHERE id = ?"),
                     {id})
                  .toString(),
              QStringLiteral("MARIA \"DA\" CONCEIÇÃO|111.444.777-35|LINHA SÃO JOÃO|maria@exemplo.com|     -   |"
                             "(  )     -    |3|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nascimento FROM DADOS WHERE id = ?"), {id}).toDate(), QDate(1975, 4, 3));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(Atividade ORDER BY Atividade) FROM Atividades "
                                    "WHERE id_Socio = ?"),
                     {id}).toString(),
              QStringLiteral("1,3"));
    // A spouse ticked as a dependent is also saved as a DEPENDENTES row with the same name and
    // CPF.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ? AND nome = 'JOSÉ' "
                                    "AND cpf = '529.982.247-25'"),
                     {id}).toInt(),
              1);
    EXPECT_EQ(w<QLabel>("pnlSituacao")->text(), QStringLiteral("Inadimplente"));
    EXPECT_EQ(block->currentId(), id);
    // The new member is added to the search list and becomes its cursor.
    EXPECT_EQ(block->list().size(), 4);

    // Edited, then found again by a fresh run of the program.
    auto* nome = w<QLineEdit>("edtNome");
    // The cursor moves to the end without selecting, so the typed text is appended to the name.
    nome->end(false);
    type(nome, QStringLiteral(" souza"));
    w<QComboBox>("cbEstCivil")->setCurrentIndex(0);
    save();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    // Each save adds one log row, so a creation and an edit leave two rows, in that order.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(acao ORDER BY id) FROM Log "
                                    "WHERE codstr = ? AND modulo = 'Sócios'"),
                     {kUnion}).toString(),
              QStringLiteral("Cadastrou,Alterou"));

    // A fresh run of the program has to read back from the database everything the form saved.
    start();
    search(QStringLiteral("maria"));
    QTest::keyClick(inBlock<QLineEdit>("edtBusca"), Qt::Key_Return);
    EXPECT_EQ(loadedName(), QStringLiteral("MARIA \"DA\" CONCEIÇÃO SOUZA"));
    EXPECT_EQ(w<QComboBox>("cbEstCivil")->currentText(), QStringLiteral("Casado(a)"));
    EXPECT_EQ(w<QLineEdit>("edtConjNome")->text(), QStringLiteral("JOSÉ"));
    EXPECT_TRUE(w<QCheckBox>("chkConjDependente")->isChecked());
    EXPECT_EQ(w<QListWidget>("lstAtividades")->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(w<QRadioButton>("rbAtividade3")->isChecked());

    // "Remover Conjuge": asked, then the spouse fields are emptied. The link
    // drops right after the answer: the removal runs again, unasked.
    dialogs.answers = {true};
    dialogs.questions.clear();
    bool cut = false;
    // std::exchange returns false only the first time, so the link is cut once, at the first
    // question. The single question asserted below shows that the removal ran again without
    // asking.
    dialogs.onAsk = [&](const QString&) {
        if (!std::exchange(cut, true))
            db::cutLink(dm->db());
    };
    QTest::mouseClick(w<QPushButton>("btnRemoverConjuge"), Qt::LeftButton);
    // The handler captures the local flag by reference, so it is removed before the assertions can
    // end the test.
    dialogs.onAsk = nullptr;
    EXPECT_EQ(dialogs.questions, QStringList{members::removeSpouseQuestion(QStringLiteral("JOSÉ"))});
    EXPECT_TRUE(w<QLineEdit>("edtConjNome")->text().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONJUGE WHERE idSocio = ?"), {id}).toInt(), 0);
}

TEST_F(MembersUi, LeavingCpfOffersTheMemberWhoHasIt)
{
    QTest::mouseClick(w<QPushButton>("btnNovoCadastro"), Qt::LeftButton);
    // This is BRUNO's CPF without punctuation. Moving the focus to the name field triggers the
    // check when the CPF field is left.
    type(w<QLineEdit>("edtCPF"), QStringLiteral("30401198006"));
    dialogs.answers = {true};
    w<QLineEdit>("edtNome")->setFocus();
    EXPECT_EQ(dialogs.questions, QStringList{members::kCpfRegistered});
    EXPECT_EQ(loadedName(), QStringLiteral("BRUNO"));

    QTest::mouseClick(w<QPushButton>("btnNovoCadastro"), Qt::LeftButton);
    type(w<QLineEdit>("edtCPF"), QStringLiteral("30401198006"));
    dialogs.answers = {false};
    w<QLineEdit>("edtNome")->setFocus();
    // Answering no clears the CPF field back to its blank mask.
    EXPECT_EQ(w<QLineEdit>("edtCPF")->displayText(), QStringLiteral("   .   .   -  "));

    w<QLineEdit>("edtCPF")->setFocus();
    // This number differs from BRUNO's only in its last digit and fails the check, so a message is
    // shown instead of a question.
    type(w<QLineEdit>("edtCPF"), QStringLiteral("30401198007"));
    w<QLineEdit>("edtNome")->setFocus();
    EXPECT_EQ(dialogs.messages, QStringList{members::kCheckCpf});

    // The caption "Matrícula:" names the database.
    dialogs.messages.clear();
    QTest::mouseClick(w<QLabel>("lblMatricula"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("SOCIOS2")});
}

TEST_F(MembersUi, FailedSavesShowTheMessageAndLeaveTheButtonWorking)
{
    QTest::mouseClick(w<QPushButton>("btnNovoCadastro"), Qt::LeftButton);
    type(w<QLineEdit>("edtCPF"), QStringLiteral("87623286030"));
    // A save with a CPF but no name stops with the blank-name message.
    save();
    EXPECT_EQ(dialogs.messages, QStringList{members::kNameBlank});

    type(w<QLineEdit>("edtNome"), QStringLiteral("falha 7802"));
    w<ui::DateField>("dtNascimento")->setDate(QDate(1990, 1, 1));
    QTest::mouseClick(w<QRadioButton>("rbMasculino"), Qt::LeftButton);
    type(w<QLineEdit>("edtConjNome"), QStringLiteral("falha 7802"));
    // The server refuses the spouse row, after the member row was sent.
    struct Trigger {
        Trigger()
        {
            test::adminDb().exec(QStringLiteral(
                "CREATE TRIGGER qv_falha_7802 BEFORE INSERT ON CONJUGE FOR EACH ROW BEGIN "
                "IF NEW.nome = 'FALHA 7802' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'; "
                "END IF; END"));
        }
        ~Trigger() { test::adminDb().exec(QStringLiteral("DROP TRIGGER IF EXISTS qv_falha_7802")); }
    };
    {
        Trigger t;
        dialogs.messages.clear();
        save();
        // The clerk is told in plain words, never the server's own text.
        EXPECT_EQ(dialogs.messages, QStringList{kDatabaseFailed});
        // The member row was sent before the spouse row failed, yet no row with that name remains.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE nome = 'FALHA 7802'"), {}).toInt(), 0);
    }
    dialogs.messages.clear();
    // The same form, saved again with the trigger gone, stores exactly one member.
    save();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE nome = 'FALHA 7802'"), {}).toInt(), 1);
}

TEST_F(MembersUi, PickerWarnsForMembersInArrearsAndMovesTheSearch)
{
    // A second SearchBlock over the same data module has its own list and cursor. reload fills
    // that list before the picker uses it.
    SearchBlock source(*dm, QStringLiteral("qryConsulta"), 0);
    source.reload();
    MemberPicker picker(source, dialogs);
    for (const auto& [id, warned] : {std::pair{antonio_, true}, std::pair{ana_, false}, std::pair{bruno_, false}}) {
        SCOPED_TRACE(id);
        dialogs.messages.clear();
        const int index = picker.findText(source.list().value(source.list().rowOfId(id), "nome").toString());
        ASSERT_GE(index, 0);
        picker.setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted here as a user's
        // choice would emit it.
        emit picker.activated(index);
        // Only ANTÔNIO, with flag 0, triggers the arrears warning. Each pick moves the source
        // block's cursor to that member.
        EXPECT_EQ(dialogs.messages, warned ? QStringList{members::kArrearsWarning} : QStringList{});
        EXPECT_EQ(source.currentId(), id);
        EXPECT_EQ(picker.pickedId(), id);
    }
}

TEST_F(MembersUi, StoredOddValuesSurviveAndTheCardTabFindsMembers)
{
    // Values of older records: a long other document, a phone of eight
    // digits, a main activity without activity rows.
    const int id = member(QStringLiteral("DIEGO ANTIGO"), QStringLiteral("111.444.777-35"), QStringLiteral("77"), 1);
    test::adminExec(QStringLiteral("UPDATE DADOS SET ci = '12345678901234567890', fone = '3333-4444', atividade = 2, "
                                   "cep = '12345678' WHERE id = ?"),
                    {id});
    // A spouse saved without a CPF, listed as a dependent.
    test::adminExec(QStringLiteral("INSERT INTO CONJUGE (idSocio, nome, cpf, dependente) VALUES (?, 'ANA ANTIGA', '', 0)"),
                    {id});
    auto stored = [&] {
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', D.ci, D.fone, D.atividade, D.cep, C.cpf) FROM DADOS D "
                                     "JOIN CONJUGE C ON C.idSocio = D.id WHERE D.id = ?"),
                      {id})
            .toString();
    };
    const QString before = stored();
    dm->run([&] { block->reload(); });
    search(QStringLiteral("DIEGO"));
    QTest::keyClick(inBlock<QLineEdit>("edtBusca"), Qt::Key_Return);
    ASSERT_EQ(loadedName(), QStringLiteral("DIEGO ANTIGO"));
    EXPECT_EQ(w<QLineEdit>("edtOutroDoc")->text(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(w<QLineEdit>("edtFone")->displayText(), QStringLiteral("3333-4444"));
    EXPECT_TRUE(w<QRadioButton>("rbAtividade2")->isChecked());
    save();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    // Loading and saving without edits writes the odd stored values back unchanged.
    EXPECT_EQ(stored(), before);

    // The income follows the amount rule of every money field.
    auto* renda = w<QLineEdit>("edtRenda");
    for (const char* bad : {"-10", "1.2.3"}) {
        renda->setText(QString::fromLatin1(bad));
        save();
        EXPECT_EQ(dialogs.messages, QStringList{kInvalidAmount}) << bad;
        dialogs.messages.clear();
    }
    // A thousands dot with one decimal digit is accepted. The value is stored as 1500.50 and shown
    // again as 1.500,50.
    renda->setText(QStringLiteral("1.500,5"));
    save();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT renda FROM DADOS WHERE id = ?"), {id}).toString(), QStringLiteral("1500.50"));
    EXPECT_EQ(w<QLineEdit>("edtRenda")->text(), QStringLiteral("1.500,50"));

    // The third search block, on "Carteirinha/Ficha de Sócio".
    w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Relatorios);
    auto* card = w<CardTab>("frmCarteirinha");
    // The card tab has its own search block and edit box.
    auto* busca = find<QLineEdit>(card->search(), "edtBusca");
    busca->clear();
    type(busca, QStringLiteral("DIE"));
    QTest::keyClick(busca, Qt::Key_Return);
    EXPECT_EQ(card->idSocio(), id);
    EXPECT_EQ(w<QLabel>("lblNomeSocioCarteirinha")->text(), QStringLiteral("DIEGO ANTIGO"));
    EXPECT_EQ(card->search()->list().rowOfId(carla_), -1) << "removed members are not listed";
    // Its cursor is its own: the members tab's block stays where it was.
    EXPECT_EQ(block->currentId(), id);
    // A miss, then a cleared box and a new search: the card's block moves to ANA PAULA.
    type(busca, QStringLiteral("X"));
    busca->clear();
    type(busca, QStringLiteral("ANA"));
    QTest::keyClick(busca, Qt::Key_Return);
    EXPECT_EQ(w<QLabel>("lblNomeSocioCarteirinha")->text(), QStringLiteral("ANA PAULA"));
    // The members tab's block is untouched by the card tab's searches.
    EXPECT_EQ(block->currentId(), id);
}

}  // namespace
